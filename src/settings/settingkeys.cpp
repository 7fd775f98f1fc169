#include "settings/settingkeys.h"

#include "settings/database.h"
#include "base/constant.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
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
        info(TipTime),  info(EditEnable),   info(AutoStart),     info(Capture),     info(AutoSave),
        info(TextCode), info(BlankLink),    info(BlankIndent),   info(CleanHtml),   info(MulScreen),
        info(Screen),   info(ConnectModel), info(TextSeparator), info(Find),        info(Replace),
        info(Regular),  info(Case),         info(FilterCode),    info(FilterModel),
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

namespace {

namespace pm = publicMethods;

// The stored names the program reads: every key of the table, the history keys numbered
// 1 to INT_RECORD_COUNT.
bool isReadKey(const std::string& name) {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const KeyInfo& k : keyTable()) {
            if (k.kind != KeyKind::History) {
                out.emplace(k.name);
                continue;
            }
            for (int n = 1; n <= constant::INT_RECORD_COUNT; ++n) out.insert(std::string(k.name) + std::to_string(n));
        }
        return out;
    }();
    return names.count(name) > 0;
}

void reportLocked(const char* where) { diagnostics::Line() << where << ": system.db is locked by another program"; }

} // namespace

Options initSetup(const std::filesystem::path& db, DbState* state) {
    std::map<std::string, std::string> stored;
    DbState found = DbState::Unreadable;
    try {
        pm::DbConnection conn(db);
        // A database that cannot be written still gets read: the table may well exist. A
        // lock held by another program is met once: nothing else is tried.
        try {
            conn.query(constant::STR_DATADASS_CREATE_TABLE_SETUP);
        } catch (const pm::DbError& e) {
            diagnostics::Line() << "initSetup:" << e.what();
            if (e.locked()) throw;
        }
        std::vector<pm::OversizedValue> oversized;
        const auto rows = conn.boundedRows(constant::STR_SETUP_TABLE, {"name", "value"}, {}, {},
                                           pm::INT_MAX_STORED_VALUE_BYTES, &oversized);
        std::set<std::int64_t> ignored;
        for (const auto& o : oversized) {
            ignored.insert(o.id);
            diagnostics::Line() << "initSetup: row " << o.id << ": the " << o.column << " holds "
                                << (o.bytes >= 0 ? std::to_string(o.bytes) : std::string("more than"))
                                << " bytes (at most " << pm::INT_MAX_STORED_VALUE_BYTES << " are read); ignored";
        }
        for (const auto& row : rows) {
            if (row.size() < 3 || std::holds_alternative<std::monostate>(row[1])) continue;
            if (auto id = pm::cellInt(row[0]); id && ignored.count(*id)) continue;
            std::string name = pm::cellText(row[1]);
            if (isReadKey(name)) stored[std::move(name)] = pm::cellText(row[2]); // the last row wins
        }
        found = sqlite3_db_readonly(conn.handle(), "main") == 1 ? DbState::ReadOnly : DbState::Usable;
    } catch (const pm::DbError& e) {
        if (e.locked()) {
            reportLocked("initSetup");
            stored.clear();
            found = DbState::Locked;
        } else {
            diagnostics::Line() << "initSetup:" << e.what();
        }
    } catch (const std::exception& e) {
        diagnostics::Line() << "initSetup:" << e.what();
    }
    if (state) *state = found;
    return parseOptions(stored);
}

namespace {

enum class BatchEnd {
    Done,       // every key was tried (some may have failed)
    Locked,     // another program holds the database: the batch stopped
    RolledBack, // a failing key ended the transaction, and with it the earlier keys
};

// Writes the pairs on the connection, inside one transaction when `transaction` is set.
BatchEnd writePairs(pm::DbConnection& conn, const std::vector<std::pair<std::string, std::string>>& pairs,
                    bool transaction, bool& all) {
    // Where the rows of the batch's keys are, found in one pass over the table.
    std::map<std::string, std::vector<std::int64_t>> rowsOf;
    bool known = false;
    if (transaction) {
        std::set<std::string> batch;
        for (const auto& p : pairs) batch.insert(p.first);
        try {
            for (const auto& r :
                 conn.boundedRows(constant::STR_SETUP_TABLE, {"name"}, {}, {}, pm::INT_MAX_STORED_VALUE_BYTES)) {
                auto id = pm::cellInt(r[0]);
                if (!id || std::holds_alternative<std::monostate>(r[1])) continue;
                std::string name = pm::cellText(r[1]);
                if (batch.count(name)) rowsOf[name].push_back(*id);
            }
            known = true;
        } catch (const pm::DbError& e) {
            if (e.locked()) return BatchEnd::Locked;
        }
    }
    for (const auto& [key, value] : pairs) {
        try {
            if (!known) {
                pm::putDbSetup(conn, key, value);
                continue;
            }
            auto& ids = rowsOf[key];
            if (ids.empty()) {
                conn.query("INSERT INTO setup (name, value) VALUES (?, ?)", {key, value});
                ids.push_back(sqlite3_last_insert_rowid(conn.handle()));
            } else {
                for (std::int64_t id : ids) conn.query("UPDATE setup SET value = ? WHERE id = ?", {value, id});
            }
        } catch (const pm::DbError& e) {
            diagnostics::Line() << "updateDbSetup:" << e.what();
            all = false;
            if (e.locked()) return BatchEnd::Locked;
            if (transaction && sqlite3_get_autocommit(conn.handle())) return BatchEnd::RolledBack;
        }
    }
    return BatchEnd::Done;
}

void rollback(pm::DbConnection& conn) {
    if (sqlite3_get_autocommit(conn.handle())) return;
    try {
        conn.query("ROLLBACK");
    } catch (const std::exception&) {
    }
}

} // namespace

bool writeBatch(const std::filesystem::path& db, const std::vector<std::pair<std::string, std::string>>& pairs,
                bool* locked) {
    if (locked) *locked = false;
    auto lockedEnd = [&](pm::DbConnection* conn) {
        if (conn) rollback(*conn);
        reportLocked("writeBatch");
        if (locked) *locked = true;
        return false;
    };
    std::optional<pm::DbConnection> conn;
    try {
        conn.emplace(db);
    } catch (const std::exception& e) {
        diagnostics::Line() << "writeBatch:" << e.what();
        return false;
    }
    try {
        conn->query(constant::STR_DATADASS_CREATE_TABLE_SETUP);
    } catch (const pm::DbError& e) {
        diagnostics::Line() << "writeBatch:" << e.what();
        if (e.locked()) return lockedEnd(nullptr);
    }
    // One transaction: the write lock is taken (or found held by another program) once,
    // and the batch is committed once. Each key is still its own statement, so a key
    // that fails leaves the others written.
    bool transaction = false;
    try {
        conn->query("BEGIN IMMEDIATE");
        transaction = true;
    } catch (const pm::DbError& e) {
        if (e.locked()) return lockedEnd(nullptr);
        // Not writable at all (read-only file): each key below reports its own failure.
    }
    bool all = true;
    BatchEnd end = writePairs(*conn, pairs, transaction, all);
    if (end == BatchEnd::Locked) return lockedEnd(&*conn);
    if (end == BatchEnd::RolledBack) {
        // What the transaction held is gone: write the batch again, each key on its own.
        all = true;
        end = writePairs(*conn, pairs, false, all);
        if (end == BatchEnd::Locked) return lockedEnd(&*conn);
        return all;
    }
    if (transaction) {
        try {
            conn->query("COMMIT");
        } catch (const pm::DbError& e) {
            diagnostics::Line() << "writeBatch:" << e.what();
            if (e.locked()) return lockedEnd(&*conn);
            rollback(*conn);
            return false;
        }
    }
    return all;
}

bool saveAtClose(const std::filesystem::path& db, const Options& o, bool* locked) {
    return writeBatch(db, closeWrites(o), locked);
}

StoredReader::StoredReader(const std::filesystem::path& db) {
    try {
        conn_ = std::make_unique<pm::DbConnection>(db);
    } catch (const std::exception& e) {
        diagnostics::Line() << "getDatabSetup:" << e.what();
    }
}

StoredReader::~StoredReader() = default;

std::optional<std::string> StoredReader::stored(std::string_view name) {
    if (!conn_ || locked_) return std::nullopt;
    try {
        return pm::readDbSetup(*conn_, name);
    } catch (const pm::DbError& e) {
        diagnostics::Line() << "getDatabSetup:" << e.what();
        if (e.locked()) {
            locked_ = true;
            reportLocked("getDatabSetup");
        }
    }
    return std::nullopt;
}

// A key that is not read parses as missing, which gives its default.
bool StoredReader::read(const FlagKey& key) {
    const auto v = stored(key.name);
    return parseStored(key, v ? &*v : nullptr);
}

std::string StoredReader::read(const TextKey& key) {
    const auto v = stored(key.name);
    return parseStored(key, v ? &*v : nullptr);
}

} // namespace quenlor::settings
