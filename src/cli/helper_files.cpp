// quenlor-cli-files: quenlor-cli's read and write, with the encoding detector.
#include "cli/run.h"

int main(int argc, char** argv) {
    using namespace quenlor::cli;
    return helperMain(argc, argv,
                      {{"read", [](const Args& a, const std::filesystem::path&) { return cmdRead(a); }},
                       {"write", [](const Args& a, const std::filesystem::path&) { return cmdWrite(a); }}});
}
