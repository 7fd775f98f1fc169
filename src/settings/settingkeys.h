#pragma once
// The setting keys of the setup table with their defaults, and their parsing.
#include <cstdint>
#include <map>
#include <optional>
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
    int tipTime = 8; // seconds, 0 = tooltips off; held to 0..60
    bool editEnable = false;
    bool autoStart = false;
    bool capture = false;
    bool autoSave = true;
    std::string textCode = "UTF-8";
    bool blankLink = true;
    bool blankIndent = true;
    bool cleanHtml = true;
    std::vector<std::int64_t> mulScreen; // in ticking order, each id once
    int screen = 0;       // position in the rule selector, >= 0 (not yet clamped to its length)
    int connectModel = 0; // 0..3
    std::vector<FindEntry> finds;     // newest first
    std::vector<FilterEntry> filters; // newest first
    bool operator==(const Options&) const = default;
};

// How a key's stored text is read.
enum class KeyKind {
    Number,   // decimal whole number, blanks and a sign allowed; anything else: the default
    Flag,     // a Number; on when not 0
    CheckBox, // exactly "1" ticks; any other text unticks; missing ticks
    Text,     // taken as stored
    IdList,   // ids joined by ","
    History,  // numbered key: the name is followed by n = 1..15, entry 1 the newest
};

// One row of the key table. For history keys the name is the prefix ("Find" for Find1...)
// and there is no default (an entry exists only as far as its keys are stored).
struct KeyInfo {
    std::string_view name;
    std::string_view defaultValue;
    std::string_view storedForm;
    KeyKind kind = KeyKind::Text;
};
// Every key of the setup table, once, in the order of the start-up load.
const std::vector<KeyInfo>& keyTable();
// The row of a key (history keys by their prefix); null when unknown.
const KeyInfo* keyInfo(std::string_view name);

// The encodings of saved and exported text files (the settings dialog's list).
const std::vector<std::string>& textCodes();
// A stored encoding name as the list spells it (letter case ignored); "UTF-8" for a name
// that is not in the list, since saving with it would fail.
std::string canonicalTextCode(const std::string& stored);

// Reading one stored text: a decimal whole number with optional surrounding blanks and a
// sign, saturated to the int range; nullopt for anything else ("1.5", "x", "").
std::optional<long long> parseWholeNumber(std::string_view text);

// Parses the settings map read from the setup table.
Options parseOptions(const std::map<std::string, std::string>& stored);
// The key/value pairs written at close, in the order they are written.
std::vector<std::pair<std::string, std::string>> closeWrites(const Options& o);
// The key/value pairs written by the settings dialog's OK, in the order they are written.
std::vector<std::pair<std::string, std::string>> dialogWrites(const Options& o);

// What the start-up load found out about system.db.
enum class DbState {
    Usable,     // read, and writable as far as the engine can tell
    ReadOnly,   // read; the file or its folder cannot be written, so nothing will be stored
    Unreadable, // not a database, a foreign schema, or not openable: the defaults apply
};

// Start-up load: creates the setup table when missing, reads every row (the last row of
// a key wins) and parses it. Never throws: an unreadable database gives the defaults.
// When state is given it tells whether the database could be read and written.
Options initSetup(DbState* state = nullptr);
// Writes pairs on one connection, each key committed on its own; a failing key prints its
// diagnostic line and the batch goes on. False when the database could not be opened or
// any key failed.
bool writeBatch(const std::vector<std::pair<std::string, std::string>>& pairs);
// Close sequence: writeBatch(closeWrites(o)).
bool saveAtClose(const Options& o);

} // namespace quenlor::settings
