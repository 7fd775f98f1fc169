// quenlor-cli: the program's core for batch work on files and pipes.
#include "base/constant.h"
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/run.h"

#include <cstring>
#include <functional>
#include <iostream>
#include <map>

namespace {

const char* kUsage = "Usage: quenlor-cli COMMAND [OPTIONS] [ARGS]\n"
                     "Commands:\n"
                     "  --version                 print the version\n"
                     "  read FILE                 a text file as the program reads it\n"
                     "  write [--encoding NAME] FILE   standard input saved as the program saves text files\n"
                     "  markup [--tooltip] MESSAGE     the emphasis runs of a message\n"
                     "  cfhtml [--part P] [FILE]  decode an \"HTML Format\" entry; --encode to build one\n"
                     "  clipboard get [--html] | set [TEXT]   the system clipboard\n"
                     "  convert NAME [FILE]       one conversion (q2b ... t2s, width)\n"
                     "  stage --moment 1|2 ...    the processing stage at one moment\n"
                     "  numeral [--formal] NUMBER the Chinese numeral of a number\n"
                     "  text [options] [FILE]     the text-capture piece of one input\n"
                     "  links [rule options] [FILE]   link capture of one text\n"
                     "  dedup                     de-duplicate link records read from standard input\n"
                     "  export --format txt|xlsx|html OUT   export link records read from standard input\n"
                     "Every command takes --help.\n";

} // namespace

int main(int argc, char** argv) {
    using namespace quenlor::cli;
    std::vector<std::string> all = commandLine(argc, argv);
    if (all.empty()) {
        std::cerr << "quenlor-cli: no command given (try --help)" << std::endl;
        return 2;
    }
    const std::string cmd = all.front();
    Args rest(all.begin() + 1, all.end());
    if (cmd == "--version") {
        writeOutput(std::string("Quenlor V1.0.0\n"));
        return 0;
    }
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        writeOutput(std::string(kUsage));
        return 0;
    }
    // A command runs here or in the helper program named (see run.h). The export template's
    // default comes from the program's resources, which depend on where this executable is
    // (beside it, or <prefix>/share/quenlor for an installed program).
    struct Command {
        std::function<int(const Args&)> run; // runs here
        const char* helper = nullptr;        // otherwise runs in this helper
    };
    const std::map<std::string, Command> table = {
        {"markup", {cmdMarkup}},
        {"convert", {cmdConvert}},
        {"stage", {cmdStage}},
        {"links", {cmdLinks}},
        {"dedup", {cmdDedup}},
#ifdef QUENLOR_CLI_HELPERS
        {"read", {nullptr, "quenlor-cli-files"}},
        {"write", {nullptr, "quenlor-cli-files"}},
        {"cfhtml", {nullptr, "quenlor-cli-clipboard"}},
        {"clipboard", {nullptr, "quenlor-cli-clipboard"}},
        {"text", {nullptr, "quenlor-cli-text"}},
        {"numeral", {nullptr, "quenlor-cli-text"}},
        {"export", {nullptr, "quenlor-cli-export"}},
#else
        {"read", {cmdRead}},
        {"write", {cmdWrite}},
        {"cfhtml", {cmdCfhtml}},
        {"clipboard", {cmdClipboard}},
        {"text", {cmdText}},
        {"numeral", {cmdNumeral}},
        {"export", {[](const Args& a) { return cmdExport(a, foldersOf(quenlor::constant::STR_SELF_PATH())); }}},
#endif
    };
    auto it = table.find(cmd);
    if (it == table.end()) {
        std::cerr << "quenlor-cli: unknown command '" << cmd << "' (try --help)" << std::endl;
        return 2;
    }
#ifdef QUENLOR_CLI_HELPERS
    if (it->second.helper) return runInHelper(quenlor::constant::STR_SELF_PATH(), it->second.helper, cmd, argv);
#endif
    return runCommand(cmd, [&] { return it->second.run(rest); });
}
