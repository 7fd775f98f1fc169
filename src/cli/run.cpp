#include "cli/run.h"

#include "base/datafolder.h"
#include "cli/cliutil.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#ifndef _WIN32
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

} // namespace

std::filesystem::path findHelper(const std::filesystem::path& folder, const std::string& name) {
    for (const std::filesystem::path& candidate :
         {folder / kHelperFolder / name, folder.parent_path() / kHelperFolder / name}) {
        if (access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    return {};
}

int runInHelper(const std::filesystem::path& folder, const std::string& name, const std::string& cmd,
                const Args& args) {
    const std::filesystem::path helper = findHelper(folder, name);
    if (helper.empty()) {
        std::cerr << "quenlor-cli " << cmd << ": the helper program " << name << " is missing (looked in "
                  << (folder / kHelperFolder).string() << " and " << (folder.parent_path() / kHelperFolder).string()
                  << "); reinstall quenlor-cli" << std::endl;
        return 1;
    }
    std::vector<std::string> line = {helper.string(), folder.string(), cmd};
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : line) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    const int err = errno;
    std::cerr << "quenlor-cli " << cmd << ": cannot start " << helper.string() << ": " << std::strerror(err)
              << std::endl;
    return 1;
}

int helperMain(int argc, char** argv, const std::map<std::string, HelperCommand>& commands) {
    const auto it = argc >= 3 ? commands.find(argv[2]) : commands.end();
    if (it == commands.end()) {
        std::cerr << (argc > 0 ? argv[0] : "quenlor-cli helper") << ": a helper of quenlor-cli, started by it"
                  << std::endl;
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const Args rest(argv + 3, argv + argc);
    return runCommand(it->first, [&] { return it->second(rest, folder); });
}

#endif

} // namespace quenlor::cli
