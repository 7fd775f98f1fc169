#pragma once
// Small helpers shared by the commands of quenlor-cli.
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// The command line as UTF-8 (on Windows read as UTF-16, whatever the code page), with
// standard input and output switched to binary there (no CR added to line ends).
std::vector<std::string> commandLine(int argc, char** argv);
// A file named on the command line (UTF-8) as a path, and opened for reading in binary.
std::filesystem::path pathArg(const std::string& utf8);
std::FILE* openFileArg(const std::string& utf8);

// The input: the file named, or standard input when none (or "-"). Raw bytes.
std::string readInput(const std::optional<std::string>& file);
// Input as text (UTF-8 decoded, invalid sequences replaced).
std::u32string readInputText(const std::optional<std::string>& file);
void writeOutput(const std::string& bytes);
void writeOutput(const std::u32string& text);

// One record line: fields escaped (\\ \t \n \r) and joined by TAB, ending in LF.
std::string recordLine(const std::vector<std::u32string>& fields);
// Records as a JSON array of objects with the given field names.
std::string jsonRecords(const std::vector<std::string>& names, const std::vector<std::vector<std::u32string>>& rows);
std::string jsonString(const std::u32string& s);
// Parses record lines back into fields (for dedup and export); usage error when a line
// has a different number of fields.
std::vector<std::vector<std::u32string>> parseRecords(const std::string& input, std::size_t fieldCount);
// The same split without decoding: take(fields) gets each record's fields as written (still
// escaped) as views into input. Lines end in LF (a CR before it is dropped); empty lines
// are skipped.
template <class Take> void forEachRecord(std::string_view input, std::size_t fieldCount, Take&& take) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0, lineNo = 0;
    while (pos < input.size()) {
        const std::size_t nl = input.find('\n', pos);
        std::string_view line = input.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? input.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        fields.clear();
        for (std::size_t s = 0;;) {
            const std::size_t t = line.find('\t', s);
            fields.push_back(line.substr(s, t == std::string_view::npos ? t : t - s));
            if (t == std::string_view::npos) break;
            s = t + 1;
        }
        if (fields.size() != fieldCount)
            throw usageError("line " + std::to_string(lineNo) + ": expected " + std::to_string(fieldCount) +
                             " fields, found " + std::to_string(fields.size()));
        take(std::as_const(fields));
    }
}

// Prints a help text when --help is among the arguments; true then.
bool helpRequested(const std::vector<std::string>& args, const std::string& text);

} // namespace quenlor::cli
