#pragma once
// Small helpers shared by the commands of quenlor-cli.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenlor::cli {

// Thrown by commands; main prints the message on one line and exits with code.
struct CliError : std::runtime_error {
    int code;
    CliError(int c, const std::string& m) : std::runtime_error(m), code(c) {}
};
inline CliError usageError(const std::string& m) { return CliError(2, m); }
inline CliError failure(const std::string& m) { return CliError(1, m); }

// Parses "--name value", "--name=value" and flags; anything else is positional.
class ArgParser {
public:
    ArgParser(const std::vector<std::string>& args, std::set<std::string> flags, std::set<std::string> valued);
    bool has(const std::string& flag) const;
    std::optional<std::string> value(const std::string& name) const;
    std::vector<std::string> values(const std::string& name) const;
    const std::vector<std::string>& positional() const { return positional_; }
    // An integer option within [lo, hi]; usage error otherwise.
    std::optional<long long> intValue(const std::string& name, long long lo, long long hi) const;

private:
    std::set<std::string> flagsSeen_;
    std::map<std::string, std::vector<std::string>> values_;
    std::vector<std::string> positional_;
};

// The command line after the program's name, as UTF-8: on Windows read as UTF-16 from the
// system (GetCommandLineW), whatever the code page, so argv is not read there.
std::vector<std::string> commandLine(int argc, char** argv);
// A file named on the command line (UTF-8) as a path: every file argument goes through it
// (on Windows the narrow path constructor would read the bytes in the ANSI code page).
std::filesystem::path pathArg(const std::string& utf8);

// Prints a help text when --help is among the arguments; true then.
bool helpRequested(const std::vector<std::string>& args, const std::string& text);

} // namespace quenlor::cli
