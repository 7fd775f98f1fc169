#pragma once
// Runs quenlor-cli as a child process: arguments, bytes on standard input, and what it
// printed on standard output and standard error, with its exit code.
#include <string>
#include <vector>

namespace quenlor::test {

struct CliRun {
    int exit = -1; // the exit code; -1 when it did not exit normally
    std::string out;
    std::string err;
};

CliRun runCli(const std::vector<std::string>& args, const std::string& input = {});

// The record lines quenlor-cli prints (TAB between fields; backslash, TAB, LF and CR
// escaped inside a field) split into fields and unescaped.
std::vector<std::vector<std::string>> recordsOf(const std::string& out);

} // namespace quenlor::test
