#pragma once
// The setting keys of the setup table with their defaults, and their parsing.
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::publicMethods {
class DbConnection;
}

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

// How a key's stored text is read.
enum class KeyKind {
    Number,   // decimal whole number, blanks and a sign allowed; anything else: the default
    Flag,     // a Number; on when not 0
    CheckBox, // exactly "1" ticks; any other text unticks; missing ticks
    Text,     // taken as stored
    IdList,   // ids joined by ","
    History,  // numbered key: the name is followed by n = 1..15, entry 1 the newest
};

// What a number outside its key's range becomes.
enum class OutOfRange {
    Clamp,   // the nearer end of the range
    Default, // the key's default
};

// One key of each form. Each key of the setup table is one constant below (settings::keys),
// so a mistyped key does not compile; its default stands there once, and the options, the
// start-up load and the settings dialog take it from there.
struct NumberKey {
    std::string_view name;
    int defaultValue;
    int min, max;
    OutOfRange outside;
    std::string_view storedForm;
    KeyKind kind = KeyKind::Number;
    // A stored whole number held to the key's range.
    constexpr int bounded(long long n) const {
        if (n >= min && n <= max) return static_cast<int>(n);
        if (outside == OutOfRange::Default) return defaultValue;
        return n < min ? min : max;
    }
};
struct FlagKey {
    std::string_view name;
    bool defaultValue;
    KeyKind kind; // Flag or CheckBox
    std::string_view storedForm = "flag";
};
struct TextKey {
    std::string_view name;
    std::string_view defaultValue;
    std::string_view storedForm;
    KeyKind kind = KeyKind::Text;
};
struct IdListKey {
    std::string_view name;
    std::string_view storedForm = "ids joined by \",\"";
    KeyKind kind = KeyKind::IdList;
};
// A numbered history key: the name is the prefix ("Find" for Find1 ... Find15); an entry
// exists only as far as its keys are stored, so there is no default.
struct HistoryKey {
    std::string_view prefix;
    std::string_view storedForm;
    KeyKind kind = KeyKind::History;
    std::string numbered(std::size_t n) const { return std::string(prefix) + std::to_string(n); }
};

namespace keys {
inline constexpr NumberKey TipTime{"TipTime", 8, 0, 60, OutOfRange::Clamp, "\"0\" or \"1\" to \"60\""};
inline constexpr FlagKey EditEnable{"EditEnable", false, KeyKind::Flag};
inline constexpr FlagKey AutoStart{"AutoStart", false, KeyKind::Flag};
inline constexpr FlagKey Capture{"Capture", false, KeyKind::Flag};
inline constexpr FlagKey AutoSave{"AutoSave", true, KeyKind::Flag};
inline constexpr TextKey TextCode{"TextCode", "UTF-8", "UTF-8, GB2312, GB18030, GBK, BIG5 or UTF-16"};
inline constexpr FlagKey BlankLink{"BlankLink", true, KeyKind::CheckBox};
inline constexpr FlagKey BlankIndent{"BlankIndent", true, KeyKind::CheckBox};
inline constexpr FlagKey CleanHtml{"CleanHtml", true, KeyKind::CheckBox};
inline constexpr IdListKey MulScreen{"MulScreen"};
// Position in the rule selector; held to the selector's length when the selector is filled.
inline constexpr NumberKey Screen{"Screen", 0, 0, INT_MAX, OutOfRange::Default, "number"};
inline constexpr NumberKey ConnectModel{"ConnectModel", 0, 0, 3, OutOfRange::Default, "number 0..3"};
// The separator text of the connect mode "插入字符" (backslash-n stands for a line break).
inline constexpr TextKey TextSeparator{"TextSeparator", "", "text"};
inline constexpr HistoryKey Find{"Find", "text"};
inline constexpr HistoryKey Replace{"Replace", "text"};
inline constexpr HistoryKey Regular{"Regular", "flag"};
inline constexpr HistoryKey Case{"Case", "flag"};
inline constexpr HistoryKey FilterCode{"FilterCode", "text"};
inline constexpr HistoryKey FilterModel{"FilterModel", "number 0..1"};
} // namespace keys

// Everything that lives in the setup table, as the program uses it.
struct Options {
    int tipTime = keys::TipTime.defaultValue; // seconds, 0 = tooltips off
    bool editEnable = keys::EditEnable.defaultValue;
    bool autoStart = keys::AutoStart.defaultValue;
    bool capture = keys::Capture.defaultValue;
    bool autoSave = keys::AutoSave.defaultValue;
    std::string textCode{keys::TextCode.defaultValue};
    bool blankLink = keys::BlankLink.defaultValue;
    bool blankIndent = keys::BlankIndent.defaultValue;
    bool cleanHtml = keys::CleanHtml.defaultValue;
    std::vector<std::int64_t> mulScreen;    // in ticking order, each id once
    int screen = keys::Screen.defaultValue; // position in the rule selector (not yet held to its length)
    int connectModel = keys::ConnectModel.defaultValue;
    std::u32string textSeparator;     // as typed
    std::vector<FindEntry> finds;     // newest first
    std::vector<FilterEntry> filters; // newest first
    bool operator==(const Options&) const = default;
};

// One row of the key table, for listing every key (diagnostics, tests).
struct KeyInfo {
    std::string_view name;    // the prefix for history keys
    std::string defaultValue; // stored form of the default; empty for id lists and histories
    std::string_view storedForm;
    KeyKind kind = KeyKind::Text;
};
// Every key of the setup table, once, in the order of the start-up load.
const std::vector<KeyInfo>& keyTable();

// The encodings of saved and exported text files (the settings dialog's list).
const std::vector<std::string>& textCodes();
// A stored encoding name as the list spells it (letter case ignored); "UTF-8" for a name
// that is not in the list, since saving with it would fail.
std::string canonicalTextCode(const std::string& stored);

// Reading one stored text: a decimal whole number with optional surrounding blanks and a
// sign, saturated to the int range; nullopt for anything else ("1.5", "x", "").
std::optional<long long> parseWholeNumber(std::string_view text);

// A key's stored text as the start-up load reads it (null: no row); the key's default
// when missing or not of the key's form.
int parseStored(const NumberKey& key, const std::string* stored);
bool parseStored(const FlagKey& key, const std::string* stored);
std::string parseStored(const TextKey& key, const std::string* stored);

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
    Locked,     // another program holds a lock on it: the defaults apply
};

// Start-up load: creates the setup table when missing, reads every row (the last row of
// a key wins) and parses it. Never throws: an unreadable or locked database gives the
// defaults, after one wait for the lock at most. A value longer than
// INT_MAX_STORED_VALUE_BYTES is ignored with a diagnostic line. When state is given it
// tells whether the database could be read and written.
Options initSetup(const std::filesystem::path& db, DbState* state = nullptr);
// Writes pairs on one connection in one transaction, each key its own statement: a failing
// key prints its diagnostic line and the batch goes on. A database locked by another
// program stops the batch at once, after one wait (locked is then set). False when the
// database could not be opened, was locked, or any key failed.
bool writeBatch(const std::filesystem::path& db, const std::vector<std::pair<std::string, std::string>>& pairs,
                bool* locked = nullptr);
// Close sequence: writeBatch(closeWrites(o)).
bool saveAtClose(const std::filesystem::path& db, const Options& o, bool* locked = nullptr);
// The keys the settings dialog reads when it opens, one after the other on one connection.
// Each reads as the start-up load reads it (not of its form, missing, over the bound or
// unreadable: its default; a failed read prints its diagnostic line). A lock held by
// another program is met once: the keys after it give their defaults without a wait.
class StoredReader {
public:
    explicit StoredReader(const std::filesystem::path& db);
    ~StoredReader();
    StoredReader(const StoredReader&) = delete;
    StoredReader& operator=(const StoredReader&) = delete;
    bool read(const FlagKey& key);
    std::string read(const TextKey& key);
    bool locked() const { return locked_; }

private:
    std::optional<std::string> stored(std::string_view name);

    std::unique_ptr<publicMethods::DbConnection> conn_;
    bool locked_ = false;
};

} // namespace quenlor::settings
