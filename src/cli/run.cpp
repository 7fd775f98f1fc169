#include "cli/run.h"

#include "base/datafolder.h"
#include "cli/cliutil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifndef _WIN32
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace quenlor::cli {

int runCommand(const std::string& cmd, const std::function<int()>& run) {
    try {
        return run();
    } catch (const CliError& e) {
        std::cerr << "quenlor-cli " << cmd << ": " << e.what() << std::endl;
        return e.code;
    } catch (const std::exception& e) {
        std::cerr << "quenlor-cli " << cmd << ": " << e.what() << std::endl;
        return 1;
    }
}

ProgramFolders foldersOf(const std::filesystem::path& executableFolder) {
    return folders::chooseFolders(folders::currentFacts(executableFolder));
}

#ifndef _WIN32

namespace {

const char* kHelperFolder = "lib/quenlor";
const char* kFolderVariable = "QUENLOR_CLI_FOLDER";

} // namespace

std::filesystem::path findHelper(const std::filesystem::path& folder, const std::string& name) {
    for (const std::filesystem::path& candidate :
         {folder / kHelperFolder / name, folder.parent_path() / kHelperFolder / name}) {
        if (access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    return {};
}

int runInHelper(const std::filesystem::path& folder, const std::string& name, const std::string& cmd, char** argv) {
    const std::filesystem::path helper = findHelper(folder, name);
    if (helper.empty()) {
        std::cerr << "quenlor-cli " << cmd << ": the helper program " << name << " is missing (looked in "
                  << (folder / kHelperFolder).string() << " and " << (folder.parent_path() / kHelperFolder).string()
                  << "); reinstall quenlor-cli" << std::endl;
        return 1;
    }
    if (setenv(kFolderVariable, folder.c_str(), 1) == 0) execv(helper.c_str(), argv);
    const int err = errno;
    std::cerr << "quenlor-cli " << cmd << ": cannot start " << helper.string() << ": " << std::strerror(err)
              << std::endl;
    return 1;
}

int helperMain(int argc, char** argv, const std::map<std::string, HelperCommand>& commands) {
    const char* folder = std::getenv(kFolderVariable);
    const auto it = folder && argc >= 2 ? commands.find(argv[1]) : commands.end();
    if (it == commands.end()) {
        std::cerr << "a helper program of quenlor-cli: run the command through quenlor-cli" << std::endl;
        return 2;
    }
    const std::filesystem::path programFolder = folder;
    unsetenv(kFolderVariable);
    // The process name quenlor-cli had (the name it was started by), not the helper's.
    prctl(PR_SET_NAME, std::filesystem::path(argv[0]).filename().c_str());
    const Args rest(argv + 2, argv + argc);
    return runCommand(it->first, [&] { return it->second(rest, programFolder); });
}

#endif

} // namespace quenlor::cli
