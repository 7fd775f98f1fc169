#pragma once
// The settings of the setup table: what the program keeps (Options, with the defaults) and
// the table that says, one row a key, under which name each is stored, how its text is
// read and written, and when. Parsing, the lists of writes and the listing of keys all
// work from the table, so a new setting is its Options member and one row.
#include "base/constant.h"

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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

// Everything that lives in the setup table, as the program uses it. The initial values
// are the defaults: a key that is missing, or not of its form, gives its member's value here.
struct Options {
    int tipTime = 8; // seconds, 0 = tooltips off
    bool autoStart = false;
    bool capture = false;
    bool editEnable = false;
    bool autoSave = true;
    std::string textCode{constant::STR_CONVER_CODE};
    bool blankLink = true;
    bool blankIndent = true;
    bool cleanHtml = true;
    std::vector<std::int64_t> mulScreen; // in ticking order, each id once
    int screen = 0;                      // position in the rule selector (not yet held to its length)
    std::int64_t screenId = -1;          // id of the selected rule (0 the custom rule, -1 none stored)
    int screenModel = 0;                 // 0 单一筛选, 1 复合筛选
    int connectModel = 0;
    std::u32string textSeparator; // as typed
    std::u32string indexModel;    // the numbering style as typed; empty: the first entry ("无序号")
    bool indexEnter = false;
    int startIndex = 1;
    int interceptModel = 0;
    int interceptHandle = 0;
    int includeHandle = 0;
    std::u32string interceptKey1, interceptKey2;
    int length1 = 50, length2 = 100;
    std::string exportFolder;         // folder of the last export (UTF-8); empty: the data folder
    std::vector<FindEntry> finds;     // newest first
    std::vector<FilterEntry> filters; // newest first
    bool operator==(const Options&) const = default;
};

// The defaults, for code that needs one of them outside a settings load.
const Options& defaults();

// How a key's stored text is read.
enum class KeyKind {
    Number,   // decimal whole number, blanks and a sign allowed; anything else: the default
    Flag,     // a Number; on when not 0
    CheckBox, // exactly "1" ticks; any other text unticks; missing ticks
    Text,     // taken as stored (UTF-8, or as UTF-32 for a text member)
    IdList,   // ids joined by ","
    Id,       // one id: a whole number of 0 or more; anything else leaves the default
    History,  // numbered key: the name is followed by n = 1..15, entry 1 the newest
};

// What a number outside its key's range becomes.
enum class OutOfRange {
    Clamp,   // the nearer end of the range
    Default, // the key's default
};

// When the program writes a key.
enum class Written {
    AtClose,  // the close sequence (and whenever the settings are stored on the way)
    ByDialog, // the settings dialog's OK
};

// The range of a Number key.
struct Range {
    long long min = 0, max = INT_MAX;
    OutOfRange outside = OutOfRange::Default;
    constexpr int bounded(long long n, int defaultValue) const {
        if (n >= min && n <= max) return static_cast<int>(n);
        if (outside == OutOfRange::Default) return defaultValue;
        return static_cast<int>(n < min ? min : max);
    }
};

// The member of Options a key fills; the history keys fill none (their groups are read
// and written together, see parseOptions and closeWrites).
using Member = std::variant<std::monostate, int Options::*, bool Options::*, std::string Options::*,
                            std::u32string Options::*, std::vector<std::int64_t> Options::*, std::int64_t Options::*>;

// One key of the setup table.
struct Setting {
    std::string_view name; // the prefix for a numbered history key
    KeyKind kind;
    Member member;
    Written written;
    std::string_view storedForm; // in words, for listings
    Range range{};               // Number keys
    // Text keys: the stored text as the program takes it (null: as stored).
    std::string (*normalise)(const std::string&) = nullptr;
    // A numbered history key's name for entry n.
    std::string numbered(std::size_t n) const { return std::string(name) + std::to_string(n); }
};

// A stored encoding name as the list spells it (letter case ignored); "UTF-8" for a name
// that is not in the list, since saving with it would fail.
std::string canonicalTextCode(const std::string& stored);

// Every key of the setup table, once. Numbered history keys come last: the close
// sequence writes them first (entry by entry), then the AtClose keys in table order.
inline constexpr std::array kSettings = {
    Setting{"TipTime",
            KeyKind::Number,
            &Options::tipTime,
            Written::ByDialog,
            "\"0\" or \"1\" to \"60\"",
            {0, 60, OutOfRange::Clamp}},
    Setting{"AutoStart", KeyKind::Flag, &Options::autoStart, Written::ByDialog, "flag"},
    Setting{"Capture", KeyKind::Flag, &Options::capture, Written::ByDialog, "flag"},
    Setting{"EditEnable", KeyKind::Flag, &Options::editEnable, Written::ByDialog, "flag"},
    Setting{"AutoSave", KeyKind::Flag, &Options::autoSave, Written::ByDialog, "flag"},
    Setting{"TextCode",
            KeyKind::Text,
            &Options::textCode,
            Written::ByDialog,
            "UTF-8, GB2312, GB18030, GBK, BIG5 or UTF-16",
            {},
            &canonicalTextCode},
    Setting{"BlankLink", KeyKind::CheckBox, &Options::blankLink, Written::AtClose, "flag"},
    Setting{"BlankIndent", KeyKind::CheckBox, &Options::blankIndent, Written::AtClose, "flag"},
    Setting{"CleanHtml", KeyKind::CheckBox, &Options::cleanHtml, Written::AtClose, "flag"},
    Setting{"MulScreen", KeyKind::IdList, &Options::mulScreen, Written::AtClose, "ids joined by \",\""},
    // Position in the rule selector; held to the selector's length when the selector is filled.
    Setting{"Screen", KeyKind::Number, &Options::screen, Written::AtClose, "number"},
    Setting{"ConnectModel", KeyKind::Number, &Options::connectModel, Written::AtClose, "number 0..3", {0, 3}},
    // The separator text of the connect mode "插入字符" (backslash-n stands for a line break).
    Setting{"TextSeparator", KeyKind::Text, &Options::textSeparator, Written::AtClose, "text"},
    // The selected rule by what it is; Screen stays beside it for databases that have only it.
    Setting{"ScreenId", KeyKind::Id, &Options::screenId, Written::AtClose, "rule id, 0 the custom rule"},
    Setting{"ScreenModel", KeyKind::Number, &Options::screenModel, Written::AtClose, "number 0..1", {0, 1}},
    // The text tab's numbering, interception and line lengths.
    Setting{"IndexModel", KeyKind::Text, &Options::indexModel, Written::AtClose, "text"},
    Setting{"IndexEnter", KeyKind::Flag, &Options::indexEnter, Written::AtClose, "flag"},
    Setting{"StartIndex", KeyKind::Number, &Options::startIndex, Written::AtClose, "number 0..9999", {0, 9999}},
    Setting{"InterceptModel", KeyKind::Number, &Options::interceptModel, Written::AtClose, "number 0..10", {0, 10}},
    Setting{"InterceptHandle", KeyKind::Number, &Options::interceptHandle, Written::AtClose, "number 0..3", {0, 3}},
    Setting{"IncludeHandle", KeyKind::Number, &Options::includeHandle, Written::AtClose, "number 0..3", {0, 3}},
    Setting{"InterceptKey1", KeyKind::Text, &Options::interceptKey1, Written::AtClose, "text"},
    Setting{"InterceptKey2", KeyKind::Text, &Options::interceptKey2, Written::AtClose, "text"},
    Setting{"Length1", KeyKind::Number, &Options::length1, Written::AtClose, "number 1..9999", {1, 9999}},
    Setting{"Length2", KeyKind::Number, &Options::length2, Written::AtClose, "number 1..9999", {1, 9999}},
    // The folder the save dialog starts in.
    Setting{"ExportFolder", KeyKind::Text, &Options::exportFolder, Written::AtClose, "folder (UTF-8)"},
    Setting{"Find", KeyKind::History, {}, Written::AtClose, "text"},
    Setting{"Replace", KeyKind::History, {}, Written::AtClose, "text"},
    Setting{"Regular", KeyKind::History, {}, Written::AtClose, "flag"},
    Setting{"Case", KeyKind::History, {}, Written::AtClose, "flag"},
    Setting{"FilterCode", KeyKind::History, {}, Written::AtClose, "text"},
    Setting{"FilterModel", KeyKind::History, {}, Written::AtClose, "number 0..1"},
};

// The row of a key, found when compiling: a mistyped key name does not compile.
consteval const Setting& key(std::string_view name) {
    for (const Setting& s : kSettings)
        if (s.name == name) return s;
    throw "no such setting key";
}

// The encodings of saved and exported text files (the settings dialog's list).
const std::vector<std::string>& textCodes();

// Reading one stored text: a decimal whole number with optional surrounding blanks and a
// sign, saturated to the int range; nullopt for anything else ("1.5", "x", "").
std::optional<long long> parseWholeNumber(std::string_view text);

// Puts a key's stored text (null: no row) into its member of o as the start-up load reads
// it; a missing text, or one not of the key's form, leaves the member as it is.
void parseInto(const Setting& s, const std::string* stored, Options& o);
// The text a key's member of o is stored as.
std::string storedText(const Setting& s, const Options& o);
// Copies the members of the keys written at one moment from one Options to another.
void copyMembers(Written when, const Options& from, Options& to);

// Parses the settings map read from the setup table.
Options parseOptions(const std::map<std::string, std::string>& stored);
// Whether the program reads a stored name: a key of the table, or a history key numbered
// 1 to INT_RECORD_COUNT.
bool isReadKey(const std::string& name);
// The key/value pairs written at close, in the order they are written.
std::vector<std::pair<std::string, std::string>> closeWrites(const Options& o);
// The key/value pairs written by the settings dialog's OK, in the order they are written.
std::vector<std::pair<std::string, std::string>> dialogWrites(const Options& o);

} // namespace quenlor::settings
