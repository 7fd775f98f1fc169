#pragma once
// Running one command of quenlor-cli, in its own process or in one of its helper programs.
#include "cli/commands.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace quenlor::cli {

// Runs one command and returns its exit code; a CliError is told on standard error as
// "quenlor-cli CMD: message" with its code, any other exception the same way with code 1.
int runCommand(const std::string& cmd, const std::function<int()>& run);

// The program folders quenlor-cli decides from the folder of its executable.
ProgramFolders foldersOf(const std::filesystem::path& executableFolder);

// On Linux the commands that need large libraries of their own (the workbook writer, the
// HTML parser, X11 and Wayland) run in helper programs, each linked with only what its
// commands need, so that the other commands start without loading those libraries.
// quenlor-cli replaces itself by the helper with the same command line (argv[0] too) and
// tells it its own folder in the environment (QUENLOR_CLI_FOLDER); the helper takes the
// process name back, so that output, messages, exit codes and the process (a clipboard
// server left behind is still "quenlor-cli") are the command's own.
//
// The helper NAME of quenlor-cli in FOLDER: FOLDER/lib/quenlor/NAME (a portable folder),
// else FOLDER/../lib/quenlor/NAME (installed in <prefix>/bin, or the build folder's bin);
// empty when neither exists.
std::filesystem::path findHelper(const std::filesystem::path& folder, const std::string& name);

// Replaces this process by helper NAME of quenlor-cli in FOLDER (without /proc: beside the
// program argv[0] names) running the command line ARGV (argv[1] the command CMD). Returns
// only when the helper cannot be started, after saying so: exit code 1.
int runInHelper(const std::filesystem::path& folder, const std::string& name, const std::string& cmd, char** argv);

// The main of a helper program: runs the command argv[1], one of COMMANDS, as quenlor-cli
// in the folder given would. Started otherwise, it says so (exit 2).
using HelperCommand = std::function<int(const Args&, const std::filesystem::path& folder)>;
int helperMain(int argc, char** argv, const std::map<std::string, HelperCommand>& commands);

} // namespace quenlor::cli
