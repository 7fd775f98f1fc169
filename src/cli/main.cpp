// quenlor-cli: the program's core for batch work on files and pipes.
#include "base/constant.h"
#include "base/datafolder.h"
#include "cli/cliutil.h"
#include "cli/commands.h"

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
    // The program's folders, decided once from where the executable is: the default export
    // template comes from its resources (beside the executable, or <prefix>/share/quenlor
    // for an installed program).
    const quenlor::ProgramFolders folders = quenlor::folders::chooseFolders(
        quenlor::folders::currentFacts(quenlor::constant::STR_SELF_PATH()));
    if (cmd == "--version") {
        writeOutput(std::string("Quenlor V1.0.0\n"));
        return 0;
    }
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        writeOutput(std::string(kUsage));
        return 0;
    }
    const std::map<std::string, std::function<int(const Args&)>> table = {
        {"read", cmdRead},           {"write", cmdWrite},
        {"markup", cmdMarkup},       {"cfhtml", cmdCfhtml},
        {"clipboard", cmdClipboard}, {"convert", cmdConvert},
        {"stage", cmdStage},         {"numeral", cmdNumeral},
        {"text", cmdText},           {"links", cmdLinks},
        {"dedup", cmdDedup},         {"export", [&folders](const Args& a) { return cmdExport(a, folders); }},
    };
    auto it = table.find(cmd);
    if (it == table.end()) {
        std::cerr << "quenlor-cli: unknown command '" << cmd << "' (try --help)" << std::endl;
        return 2;
    }
    try {
        return it->second(rest);
    } catch (const CliError& e) {
        std::cerr << "quenlor-cli " << cmd << ": " << e.what() << std::endl;
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "quenlor-cli " << cmd << ": " << e.what() << std::endl;
        return 1;
    }
}
