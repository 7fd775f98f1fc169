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

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string flagText(bool on) { return on ? "1" : "0"; }

class Reader {
public:
    explicit Reader(const std::map<std::string, std::string>& stored) : stored_(stored) {}

    const std::string* find(std::string_view key) const {
        auto it = stored_.find(std::string(key));
        return it == stored_.end() ? nullptr : &it->second;
    }
    int get(const NumberKey& key) const { return parseStored(key, find(key.name)); }
    bool get(const FlagKey& key) const { return parseStored(key, find(key.name)); }
    std::string get(const TextKey& key) const { return parseStored(key, find(key.name)); }
    const std::string* entry(const HistoryKey& key, std::size_t n) const { return find(key.numbered(n)); }

private:
    const std::map<std::string, std::string>& stored_;
};

using Pair = std::pair<std::string, std::string>;
Pair put(const NumberKey& key, int value) { return {std::string(key.name), std::to_string(value)}; }
Pair put(const FlagKey& key, bool value) { return {std::string(key.name), flagText(value)}; }
Pair put(const TextKey& key, std::string value) { return {std::string(key.name), std::move(value)}; }
Pair put(const IdListKey& key, std::string value) { return {std::string(key.name), std::move(value)}; }
Pair put(const HistoryKey& key, std::size_t n, std::string value) { return {key.numbered(n), std::move(value)}; }

KeyInfo info(const NumberKey& k) { return {k.name, std::to_string(k.defaultValue), k.storedForm, k.kind}; }
KeyInfo info(const FlagKey& k) { return {k.name, flagText(k.defaultValue), k.storedForm, k.kind}; }
KeyInfo info(const TextKey& k) { return {k.name, std::string(k.defaultValue), k.storedForm, k.kind}; }
KeyInfo info(const IdListKey& k) { return {k.name, {}, k.storedForm, k.kind}; }
KeyInfo info(const HistoryKey& k) { return {k.prefix, {}, k.storedForm, k.kind}; }

} // namespace

const std::vector<KeyInfo>& keyTable() {
    using namespace keys;
    static const std::vector<KeyInfo> table = {
        info(TipTime),      info(EditEnable), info(AutoStart),   info(Capture),     info(AutoSave),
        info(TextCode),     info(BlankLink),  info(BlankIndent), info(CleanHtml),   info(MulScreen),
        info(Screen),       info(ConnectModel), info(TextSeparator), info(Find),    info(Replace),
        info(Regular),      info(Case),       info(FilterCode),  info(FilterModel),
    };
    return table;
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

int parseStored(const NumberKey& key, const std::string* stored) {
    if (stored)
        if (auto n = parseWholeNumber(*stored)) return key.bounded(*n);
    return key.defaultValue;
}

bool parseStored(const FlagKey& key, const std::string* stored) {
    if (!stored) return key.defaultValue;
    if (key.kind == KeyKind::CheckBox) return *stored == "1";
    auto n = parseWholeNumber(*stored);
    return n ? *n != 0 : key.defaultValue;
}

std::string parseStored(const TextKey& key, const std::string* stored) {
    return stored ? *stored : std::string(key.defaultValue);
}

Options parseOptions(const std::map<std::string, std::string>& stored) {
    using namespace keys;
    Reader r(stored);
    Options o;
    // Tooltip time: 0 switches tooltips off; the tip itself counts milliseconds, so the
    // value is held to what the settings dialog can set.
    o.tipTime = r.get(TipTime);
    o.editEnable = r.get(EditEnable);
    o.autoStart = r.get(AutoStart);
    o.capture = r.get(Capture);
    o.autoSave = r.get(AutoSave);
    o.textCode = canonicalTextCode(r.get(TextCode));
    o.blankLink = r.get(BlankLink);
    o.blankIndent = r.get(BlankIndent);
    o.cleanHtml = r.get(CleanHtml);

    const std::string* ids = r.find(MulScreen.name);
    std::set<std::int64_t> seen;
    std::size_t start = 0;
    while (ids && !ids->empty() && start <= ids->size()) {
        std::size_t comma = ids->find(',', start);
        if (comma == std::string::npos) comma = ids->size();
        if (auto id = parseWholeNumber(std::string_view(*ids).substr(start, comma - start)))
            if (seen.insert(*id).second) o.mulScreen.push_back(*id);
        start = comma + 1;
    }

    o.screen = r.get(Screen);
    o.connectModel = r.get(ConnectModel);
    o.textSeparator = text::fromUtf8(r.get(TextSeparator));

    // Histories, as far as they are stored consecutively from entry 1.
    auto flag = [](const std::string* v) { return v && parseWholeNumber(*v).value_or(0) != 0 ? 1 : 0; };
    for (std::size_t n = 1; n <= static_cast<std::size_t>(constant::INT_RECORD_COUNT); ++n) {
        const std::string* find = r.entry(Find, n);
        if (!find) break;
        FindEntry e;
        e.find = text::fromUtf8(*find);
        if (const std::string* rep = r.entry(Replace, n)) e.replace = text::fromUtf8(*rep);
        e.regular = flag(r.entry(Regular, n));
        e.caseSensitive = flag(r.entry(Case, n));
        o.finds.push_back(std::move(e));
    }
    for (std::size_t n = 1; n <= static_cast<std::size_t>(constant::INT_RECORD_COUNT); ++n) {
        const std::string* code = r.entry(FilterCode, n);
        if (!code) break;
        FilterEntry e;
        e.code = text::fromUtf8(*code);
        const std::string* model = r.entry(FilterModel, n);
        e.model = model && parseWholeNumber(*model).value_or(0) == 1 ? 1 : 0;
        o.filters.push_back(std::move(e));
    }
    return o;
}

std::vector<std::pair<std::string, std::string>> closeWrites(const Options& o) {
    using namespace keys;
    std::vector<Pair> w;
    const std::size_t limit = static_cast<std::size_t>(constant::INT_RECORD_COUNT);
    for (std::size_t i = 0; i < o.finds.size() && i < limit; ++i) {
        const FindEntry& e = o.finds[i];
        w.push_back(put(Find, i + 1, text::toUtf8(e.find)));
        w.push_back(put(Replace, i + 1, text::toUtf8(e.replace)));
        w.push_back(put(Regular, i + 1, flagText(e.regular != 0)));
        w.push_back(put(Case, i + 1, flagText(e.caseSensitive != 0)));
    }
    for (std::size_t i = 0; i < o.filters.size() && i < limit; ++i) {
        w.push_back(put(FilterCode, i + 1, text::toUtf8(o.filters[i].code)));
        w.push_back(put(FilterModel, i + 1, std::to_string(o.filters[i].model)));
    }
    w.push_back(put(BlankLink, o.blankLink));
    w.push_back(put(BlankIndent, o.blankIndent));
    w.push_back(put(CleanHtml, o.cleanHtml));
    std::string ids;
    for (std::size_t i = 0; i < o.mulScreen.size(); ++i) {
        if (i) ids += ',';
        ids += std::to_string(o.mulScreen[i]);
    }
    w.push_back(put(MulScreen, ids));
    w.push_back(put(Screen, o.screen));
    w.push_back(put(ConnectModel, o.connectModel));
    w.push_back(put(TextSeparator, text::toUtf8(o.textSeparator)));
    return w;
}

std::vector<std::pair<std::string, std::string>> dialogWrites(const Options& o) {
    using namespace keys;
    return {put(TipTime, o.tipTime),       put(AutoStart, o.autoStart), put(Capture, o.capture),
            put(EditEnable, o.editEnable), put(AutoSave, o.autoSave),   put(TextCode, o.textCode)};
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

// A missing key reads as its default's stored form, which parses to the default.
bool readStored(const FlagKey& key) {
    const std::string v = publicMethods::getDatabSetup(key.name, nullptr, flagText(key.defaultValue));
    return parseStored(key, &v);
}

std::string readStored(const TextKey& key) {
    const std::string v = publicMethods::getDatabSetup(key.name, nullptr, std::string(key.defaultValue));
    return parseStored(key, &v);
}

} // namespace quenlor::settings
