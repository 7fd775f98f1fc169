#include "settings/settingkeys.h"

#include "settings/database.h"
#include "base/constant.h"
#include "base/strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iostream>
#include <set>

namespace quenlor::settings {

namespace {

constexpr int INT_TIPTIME_LIMIT = 60;
constexpr int INT_CONNECT_MODELS = 4; // 直接连接, 确保换行, 添加空行, 插入字符

const std::vector<KeyInfo> kKeys = {
    {"TipTime", "8", "\"0\" or \"1\" to \"60\"", KeyKind::Number},
    {"EditEnable", "0", "flag", KeyKind::Flag},
    {"AutoStart", "0", "flag", KeyKind::Flag},
    {"Capture", "0", "flag", KeyKind::Flag},
    {"AutoSave", "1", "flag", KeyKind::Flag},
    {"TextCode", "UTF-8", "UTF-8, GB2312, GB18030, GBK, BIG5 or UTF-16", KeyKind::Text},
    {"BlankLink", "1", "flag", KeyKind::CheckBox},
    {"BlankIndent", "1", "flag", KeyKind::CheckBox},
    {"CleanHtml", "1", "flag", KeyKind::CheckBox},
    {"MulScreen", "", "ids joined by \",\"", KeyKind::IdList},
    {"Screen", "0", "number", KeyKind::Number},
    {"ConnectModel", "0", "number 0..3", KeyKind::Number},
    {"Find", "", "text", KeyKind::History},
    {"Replace", "", "text", KeyKind::History},
    {"Regular", "", "flag", KeyKind::History},
    {"Case", "", "flag", KeyKind::History},
    {"FilterCode", "", "text", KeyKind::History},
    {"FilterModel", "", "number 0..1", KeyKind::History},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

class Reader {
public:
    explicit Reader(const std::map<std::string, std::string>& stored) : stored_(stored) {}

    const std::string* find(const std::string& key) const {
        auto it = stored_.find(key);
        return it == stored_.end() ? nullptr : &it->second;
    }
    // A number key; missing or unreadable text gives the table's default.
    long long number(std::string_view key) const {
        if (const std::string* v = find(std::string(key)))
            if (auto n = parseWholeNumber(*v)) return *n;
        return *parseWholeNumber(keyInfo(key)->defaultValue);
    }
    bool flag(std::string_view key) const { return number(key) != 0; }
    bool checkBox(std::string_view key) const {
        const std::string* v = find(std::string(key));
        return v ? *v == "1" : keyInfo(key)->defaultValue == "1";
    }
    std::string text(std::string_view key) const {
        const std::string* v = find(std::string(key));
        return v ? *v : std::string(keyInfo(key)->defaultValue);
    }

private:
    const std::map<std::string, std::string>& stored_;
};

std::string numbered(std::string_view prefix, std::size_t n) { return std::string(prefix) + std::to_string(n); }

} // namespace

const std::vector<KeyInfo>& keyTable() { return kKeys; }

const KeyInfo* keyInfo(std::string_view name) {
    for (const KeyInfo& k : kKeys)
        if (k.name == name) return &k;
    return nullptr;
}

const std::vector<std::string>& textCodes() {
    static const std::vector<std::string> codes = {"UTF-8", "GB2312", "GB18030", "GBK", "BIG5", "UTF-16"};
    return codes;
}

std::string canonicalTextCode(const std::string& stored) {
    for (const std::string& c : textCodes()) {
        if (c.size() != stored.size()) continue;
        bool same = std::equal(c.begin(), c.end(), stored.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
        if (same) return c;
    }
    return std::string(constant::STR_CONVER_CODE);
}

std::optional<long long> parseWholeNumber(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    if (b == e) return std::nullopt;
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (std::size_t i = b; i < e; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        if (value < limit) value = std::min(limit, value * 10 + (c - '0'));
    }
    return negative ? -value : value;
}

Options parseOptions(const std::map<std::string, std::string>& stored) {
    Reader r(stored);
    Options o;
    // Tooltip time: 0 switches tooltips off; the tip itself counts milliseconds, so the
    // value is held to what the settings dialog can set.
    o.tipTime = static_cast<int>(std::clamp<long long>(r.number("TipTime"), 0, INT_TIPTIME_LIMIT));
    o.editEnable = r.flag("EditEnable");
    o.autoStart = r.flag("AutoStart");
    o.capture = r.flag("Capture");
    o.autoSave = r.flag("AutoSave");
    o.textCode = canonicalTextCode(r.text("TextCode"));
    o.blankLink = r.checkBox("BlankLink");
    o.blankIndent = r.checkBox("BlankIndent");
    o.cleanHtml = r.checkBox("CleanHtml");

    const std::string ids = r.text("MulScreen");
    std::set<std::int64_t> seen;
    std::size_t start = 0;
    while (!ids.empty() && start <= ids.size()) {
        std::size_t comma = ids.find(',', start);
        if (comma == std::string::npos) comma = ids.size();
        if (auto id = parseWholeNumber(std::string_view(ids).substr(start, comma - start)))
            if (seen.insert(*id).second) o.mulScreen.push_back(*id);
        start = comma + 1;
    }

    long long screen = r.number("Screen");
    o.screen = screen < 0 ? 0 : static_cast<int>(screen);
    long long model = r.number("ConnectModel");
    o.connectModel = model < 0 || model >= INT_CONNECT_MODELS ? 0 : static_cast<int>(model);

    // Histories, as far as they are stored consecutively from entry 1.
    for (std::size_t n = 1; n <= static_cast<std::size_t>(constant::INT_RECORD_COUNT); ++n) {
        const std::string* find = r.find(numbered("Find", n));
        if (!find) break;
        FindEntry e;
        e.find = text::fromUtf8(*find);
        if (const std::string* rep = r.find(numbered("Replace", n))) e.replace = text::fromUtf8(*rep);
        const std::string* reg = r.find(numbered("Regular", n));
        const std::string* cas = r.find(numbered("Case", n));
        e.regular = reg && parseWholeNumber(*reg).value_or(0) != 0 ? 1 : 0;
        e.caseSensitive = cas && parseWholeNumber(*cas).value_or(0) != 0 ? 1 : 0;
        o.finds.push_back(std::move(e));
    }
    for (std::size_t n = 1; n <= static_cast<std::size_t>(constant::INT_RECORD_COUNT); ++n) {
        const std::string* code = r.find(numbered("FilterCode", n));
        if (!code) break;
        FilterEntry e;
        e.code = text::fromUtf8(*code);
        const std::string* model = r.find(numbered("FilterModel", n));
        e.model = model && parseWholeNumber(*model).value_or(0) == 1 ? 1 : 0;
        o.filters.push_back(std::move(e));
    }
    return o;
}

std::vector<std::pair<std::string, std::string>> closeWrites(const Options& o) {
    std::vector<std::pair<std::string, std::string>> w;
    const std::size_t limit = static_cast<std::size_t>(constant::INT_RECORD_COUNT);
    for (std::size_t i = 0; i < o.finds.size() && i < limit; ++i) {
        const FindEntry& e = o.finds[i];
        w.emplace_back(numbered("Find", i + 1), text::toUtf8(e.find));
        w.emplace_back(numbered("Replace", i + 1), text::toUtf8(e.replace));
        w.emplace_back(numbered("Regular", i + 1), e.regular ? "1" : "0");
        w.emplace_back(numbered("Case", i + 1), e.caseSensitive ? "1" : "0");
    }
    for (std::size_t i = 0; i < o.filters.size() && i < limit; ++i) {
        w.emplace_back(numbered("FilterCode", i + 1), text::toUtf8(o.filters[i].code));
        w.emplace_back(numbered("FilterModel", i + 1), std::to_string(o.filters[i].model));
    }
    w.emplace_back("BlankLink", o.blankLink ? "1" : "0");
    w.emplace_back("BlankIndent", o.blankIndent ? "1" : "0");
    w.emplace_back("CleanHtml", o.cleanHtml ? "1" : "0");
    std::string ids;
    for (std::size_t i = 0; i < o.mulScreen.size(); ++i) {
        if (i) ids += ',';
        ids += std::to_string(o.mulScreen[i]);
    }
    w.emplace_back("MulScreen", ids);
    w.emplace_back("Screen", std::to_string(o.screen));
    w.emplace_back("ConnectModel", std::to_string(o.connectModel));
    return w;
}

std::vector<std::pair<std::string, std::string>> dialogWrites(const Options& o) {
    return {
        {"TipTime", std::to_string(o.tipTime)},  {"AutoStart", o.autoStart ? "1" : "0"},
        {"Capture", o.capture ? "1" : "0"},      {"EditEnable", o.editEnable ? "1" : "0"},
        {"AutoSave", o.autoSave ? "1" : "0"},    {"TextCode", o.textCode},
    };
}

Options initSetup(DbState* state) {
    std::map<std::string, std::string> stored;
    DbState found = DbState::Unreadable;
    try {
        publicMethods::DbConnection conn;
        // A database that cannot be written still gets read: the table may well exist.
        try {
            conn.query(constant::STR_DATADASS_CREATE_TABLE_SETUP);
        } catch (const std::exception& e) {
            std::cout << "initSetup:" << e.what() << std::endl;
        }
        for (const auto& row : conn.query("SELECT name, value FROM setup ORDER BY id")) {
            if (row.size() < 2) continue;
            if (std::holds_alternative<std::monostate>(row[0])) continue;
            stored[publicMethods::cellText(row[0])] = publicMethods::cellText(row[1]); // the last row wins
        }
        found = sqlite3_db_readonly(conn.handle(), "main") == 1 ? DbState::ReadOnly : DbState::Usable;
    } catch (const std::exception& e) {
        std::cout << "initSetup:" << e.what() << std::endl;
    }
    if (state) *state = found;
    return parseOptions(stored);
}

bool writeBatch(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::optional<publicMethods::DbConnection> conn;
    try {
        conn.emplace();
        conn->query(constant::STR_DATADASS_CREATE_TABLE_SETUP);
    } catch (const std::exception& e) {
        std::cout << "writeBatch:" << e.what() << std::endl;
        if (!conn) return false;
    }
    bool all = true;
    for (const auto& [key, value] : pairs)
        all = publicMethods::updateDbSetup(key, value, &*conn) && all; // autocommit: one commit per key
    return all;
}

bool saveAtClose(const Options& o) { return writeBatch(closeWrites(o)); }

} // namespace quenlor::settings
