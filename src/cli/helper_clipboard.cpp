// quenlor-cli-clipboard: quenlor-cli's clipboard and cfhtml, with the X11 and Wayland clients.
#include "cli/run.h"

int main(int argc, char** argv) {
    using namespace quenlor::cli;
    return helperMain(argc, argv,
                      {{"clipboard", [](const Args& a, const std::filesystem::path&) { return cmdClipboard(a); }},
                       {"cfhtml", [](const Args& a, const std::filesystem::path&) { return cmdCfhtml(a); }}});
}
