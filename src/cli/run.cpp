#include "cli/run.h"

#include "base/datafolder.h"
#include "base/platform.h"
#include "cli/cliutil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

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

namespace {

// The folder of the executable argv[0] names (symbolic links resolved): a path, or a name
// found in PATH as a shell finds it. Empty when there is none.
std::filesystem::path startedFolder(const char* argv0) {
    if (!argv0 || !*argv0) return {};
    const std::string name = argv0;
    std::error_code ec;
    auto folderOf = [&](const std::filesystem::path& exe) {
        const auto real = std::filesystem::canonical(exe, ec);
        return ec ? std::filesystem::path() : real.parent_path();
    };
    if (name.find('/') != std::string::npos) return folderOf(name);
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    for (;;) {
        const std::size_t colon = rest.find(':');
        std::filesystem::path dir(std::string(rest.substr(0, colon)));
        if (dir.empty()) dir = ".";
        if (access((dir / name).c_str(), X_OK) == 0) return folderOf(dir / name);
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace

int runInHelper(const std::filesystem::path& folder, const std::string& name, const std::string& cmd, char** argv) {
    std::filesystem::path helper = findHelper(folder, name);
    // Without /proc the executable's folder is not known (the working folder stands in):
    // the helper is then looked for beside the program argv[0] names.
    if (helper.empty() && platform::executablePath().empty()) {
        const std::filesystem::path started = startedFolder(argv[0]);
        if (!started.empty()) helper = findHelper(started, name);
    }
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
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    prctl(PR_SET_NAME, name.empty() ? "quenlor-cli" : name.c_str());
    const Args rest(argv + 2, argv + argc);
    return runCommand(it->first, [&] { return it->second(rest, programFolder); });
}

#endif

} // namespace quenlor::cli
