// quenlor-cli: the program's core for batch work on files and pipes.
#include "base/constant.h"
#include "base/datafolder.h"
#include "base/records.h"
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/output.h"

#include <functional>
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
                     "Every command takes --help.\n"
                     "Input is UTF-8 (FILE or standard input), output UTF-8 on standard output;\n"
                     "messages and diagnostics go to standard error. On Windows, standard output or\n"
                     "error that is a console is written as text through the console, so it shows in\n"
                     "any code page; to pipes and files the output is UTF-8 as everywhere.\n";

// Runs one command and returns its exit code; a CliError is told on standard error as
// "quenlor-cli CMD: message" with its code, a malformed record with code 2, any other
// exception with code 1.
int runCommand(const std::string& cmd, const std::function<int()>& run) {
    using namespace quenlor::cli;
    const auto tell = [&](const char* what) { writeErrorLine("quenlor-cli " + cmd + ": " + what); };
    try {
        return run();
    } catch (const CliError& e) {
        tell(e.what());
        return e.code;
    } catch (const quenlor::records::Malformed& e) {
        tell(e.what());
        return 2;
    } catch (const std::exception& e) {
        tell(e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace quenlor::cli;
    setUpStreams();
    std::vector<std::string> all = commandLine(argc, argv);
    if (all.empty()) {
        writeErrorLine("quenlor-cli: no command given (try --help)");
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
    // The export template's default comes from the program's resources, which depend on
    // where this executable is (beside it, or <prefix>/share/quenlor for an installed program).
    const std::map<std::string, std::function<int(const Args&)>> table = {
        {"markup", cmdMarkup},
        {"convert", cmdConvert},
        {"stage", cmdStage},
        {"links", cmdLinks},
        {"dedup", cmdDedup},
        {"read", cmdRead},
        {"write", cmdWrite},
        {"cfhtml", cmdCfhtml},
        {"clipboard", cmdClipboard},
        {"text", cmdText},
        {"numeral", cmdNumeral},
        {"export",
         [](const Args& a) {
             return cmdExport(a, quenlor::folders::chooseFolders(
                                     quenlor::folders::currentFacts(quenlor::constant::STR_SELF_PATH())));
         }},
    };
    auto it = table.find(cmd);
    if (it == table.end()) {
        writeErrorLine("quenlor-cli: unknown command '" + cmd + "' (try --help)");
        return 2;
    }
    return runCommand(cmd, [&] { return it->second(rest); });
}
