#pragma once
// The setting keys of the setup table with their defaults, and their parsing.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::settings {

struct FindEntry {
    std::u32string find, replace;
    int regular = 0; // 0 or 1
    int caseSensitive = 0;
    bool operator==(const FindEntry&) const = default;
};

struct FilterEntry {
    std::u32string code;
    int model = 0; // 0 组合, 1 并列
    bool operator==(const FilterEntry&) const = default;
};

// Everything that lives in the setup table, as the program uses it.
struct Options {
    int tipTime = 8;
    bool editEnable = false;
    bool autoStart = false;
    bool capture = false;
    bool autoSave = true;
    std::string textCode = "UTF-8";
    bool blankLink = true;
    bool blankIndent = true;
    bool cleanHtml = true;
    std::vector<std::int64_t> mulScreen;
    int screen = 0;       // position in the rule selector (not yet clamped to its length)
    int connectModel = 0; // 0..3 (not yet clamped)
    std::vector<FindEntry> finds;     // newest first
    std::vector<FilterEntry> filters; // newest first
    bool operator==(const Options&) const = default;
};

// One row of the key table: name, default text (empty name marks a numbered history key).
struct KeyInfo {
    std::string_view name;
    std::string_view defaultValue;
    std::string_view storedForm;
};
const std::vector<KeyInfo>& keyTable();

// Parses the settings map read from the setup table.
Options parseOptions(const std::map<std::string, std::string>& stored);
// The key/value pairs written at close, in the order they are written.
std::vector<std::pair<std::string, std::string>> closeWrites(const Options& o);
// The key/value pairs written by the settings dialog's OK.
std::vector<std::pair<std::string, std::string>> dialogWrites(const Options& o);

// Start-up load: creates the setup table when missing, reads every row (the last row of
// a key wins) and parses it. Never throws: an unreadable database gives the defaults.
Options initSetup();
// Close sequence: one connection, each key committed on its own; a failing key prints
// its diagnostic line and the sequence goes on. False when the database could not be opened.
bool saveAtClose(const Options& o);

} // namespace quenlor::settings
