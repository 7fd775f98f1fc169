// quenlor-cli-text: quenlor-cli's text and numeral, with the HTML parser.
#include "cli/run.h"

int main(int argc, char** argv) {
    using namespace quenlor::cli;
    return helperMain(argc, argv,
                      {{"text", [](const Args& a, const std::filesystem::path&) { return cmdText(a); }},
                       {"numeral", [](const Args& a, const std::filesystem::path&) { return cmdNumeral(a); }}});
}
