#include "settings/database.h"
#include "base/diagnostics.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <functional>

namespace quenlor::publicMethods {

namespace {

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() {
        if (st) sqlite3_finalize(st);
    }
};

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DbError(what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string()),
                  db ? sqlite3_extended_errcode(db) : 0);
}

// Holds the connection's longest string or blob to a bound while it lives.
class LengthLimit {
public:
    LengthLimit(sqlite3* db, std::size_t bytes) : db_(db) {
        const int limit = bytes >= static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
        old_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, limit);
    }
    ~LengthLimit() { sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, old_); }
    LengthLimit(const LengthLimit&) = delete;
    LengthLimit& operator=(const LengthLimit&) = delete;

private:
    sqlite3* db_;
    int old_;
};

DbValue columnValue(sqlite3_stmt* st, int c) {
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        int len = sqlite3_column_bytes(st, c);
        return std::string(p ? p : "", p ? static_cast<size_t>(len) : 0);
    }
    }
}

bool isProgramTable(std::string_view table) {
    return table == constant::STR_SETUP_TABLE || table == constant::STR_SCREEN_TABLE;
}

} // namespace

DbConnection::DbConnection(const std::filesystem::path& path) {
    // The engine takes file names as UTF-8 on every platform.
    const std::u8string name = path.u8string();
    int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open " + std::string(name.begin(), name.end()) + ": " + msg, rc);
    }
    sqlite3_busy_timeout(db_, INT_DB_BUSY_WAIT_MS);
}

DbConnection::~DbConnection() {
    if (db_) sqlite3_close_v2(db_);
}

bool DbError::locked() const {
    const int primary = code_ & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

namespace {

// Runs one statement, handing every result row to onRow.
void runStatement(sqlite3* db, std::string_view sql, const std::vector<DbValue>& values,
                  const std::function<void(DbRow&&)>& onRow) {
    Statement s;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s.st, nullptr) != SQLITE_OK)
        fail(db, "prepare");
    if (!s.st) return; // empty statement
    for (size_t i = 0; i < values.size(); ++i) {
        int idx = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        const DbValue& v = values[i];
        if (std::holds_alternative<std::monostate>(v))
            rc = sqlite3_bind_null(s.st, idx);
        else if (auto* n = std::get_if<std::int64_t>(&v))
            rc = sqlite3_bind_int64(s.st, idx, *n);
        else if (auto* d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(s.st, idx, *d);
        else {
            const std::string& t = std::get<std::string>(v);
            rc = sqlite3_bind_text(s.st, idx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(db, "bind");
    }
    while (true) {
        int rc = sqlite3_step(s.st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(db, "step");
        int n = sqlite3_column_count(s.st);
        DbRow row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) row.push_back(columnValue(s.st, c));
        onRow(std::move(row));
    }
}

// The size of one text or blob value, read from the record without loading the value;
// -1 when it cannot be told.
std::int64_t valueBytes(sqlite3* db, std::string_view table, const std::string& column, std::int64_t id) {
    sqlite3_blob* blob = nullptr;
    const std::string t(table);
    std::int64_t bytes = -1;
    if (sqlite3_blob_open(db, "main", t.c_str(), column.c_str(), id, 0, &blob) == SQLITE_OK)
        bytes = sqlite3_blob_bytes(blob);
    if (blob) sqlite3_blob_close(blob);
    return bytes;
}

} // namespace

std::vector<DbRow> DbConnection::query(std::string_view sql, const std::vector<DbValue>& values) {
    std::vector<DbRow> rows;
    runStatement(db_, sql, values, [&rows](DbRow&& r) { rows.push_back(std::move(r)); });
    return rows;
}

std::vector<DbRow> DbConnection::boundedRows(std::string_view table, const std::vector<std::string_view>& columns,
                                             std::string_view where, const std::vector<DbValue>& values,
                                             std::size_t maxBytes, std::vector<OversizedValue>* oversized) {
    if (!isProgramTable(table)) throw DbError("boundedRows: not a table of the program");
    const std::string t(table);
    const std::string cond = where.empty() ? std::string("id > ?") : "(" + std::string(where) + ") AND id > ?";
    std::string cols = "id";
    for (std::string_view c : columns) cols += ", " + std::string(c);
    // A scan in id order, so that the value the engine refuses belongs to the row after the
    // last one read.
    const std::string all = "SELECT " + cols + " FROM " + t + " NOT INDEXED WHERE " + cond + " ORDER BY id";
    const std::string next = "SELECT id FROM " + t + " NOT INDEXED WHERE " + cond + " ORDER BY id LIMIT 1";

    LengthLimit limit(db_, maxBytes);
    std::vector<DbRow> rows;
    std::int64_t after = INT64_MIN;
    auto withAfter = [&values](std::int64_t id) {
        std::vector<DbValue> v = values;
        v.emplace_back(id);
        return v;
    };
    while (true) {
        try {
            runStatement(db_, all, withAfter(after), [&](DbRow&& r) {
                if (auto id = cellInt(r[0])) after = *id;
                rows.push_back(std::move(r));
            });
            return rows;
        } catch (const DbError& e) {
            if ((e.code() & 0xFF) != SQLITE_TOOBIG) throw;
        }
        // The next row holds a value over the bound: its columns one at a time.
        std::optional<std::int64_t> id;
        for (auto& r : query(next, withAfter(after))) id = cellInt(r[0]);
        if (!id) return rows; // the refusal came from elsewhere; what was read stands
        DbRow row{*id};
        for (std::string_view c : columns) {
            const std::string column(c);
            try {
                auto got = query("SELECT " + column + " FROM " + t + " WHERE id = ?", {*id});
                row.push_back(got.empty() ? DbValue{} : std::move(got[0][0]));
            } catch (const DbError& e) {
                if ((e.code() & 0xFF) != SQLITE_TOOBIG) throw;
                row.emplace_back(std::monostate{});
                if (oversized) oversized->push_back({*id, column, valueBytes(db_, table, column, *id)});
            }
        }
        rows.push_back(std::move(row));
        after = *id;
    }
}

std::vector<DbRow> getDatabFromSQL(const std::filesystem::path& db, std::string_view sql,
                                   const std::vector<DbValue>& values) {
    DbConnection c(db);
    return c.query(sql, values);
}

bool setDatabFromSQL(const std::filesystem::path& db, std::string_view sql, const std::vector<DbValue>& values) {
    try {
        DbConnection c(db);
        c.query(sql, values); // autocommit: committed when it returns
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::int64_t> getDataTableLastId(const std::filesystem::path& db, std::string_view table) {
    if (!isProgramTable(table)) return std::nullopt;
    try {
        auto rows = getDatabFromSQL(db, "SELECT MAX(id) FROM " + std::string(table));
        if (rows.empty() || rows[0].empty()) return std::nullopt;
        return cellInt(rows[0][0]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void putDbSetup(DbConnection& conn, std::string_view key, const std::string& value) {
    std::string k(key);
    auto rows = conn.query("SELECT id FROM setup WHERE name = ?", {k});
    if (!rows.empty())
        conn.query("UPDATE setup SET value = ? WHERE name = ?", {value, k});
    else
        conn.query("INSERT INTO setup (name, value) VALUES (?, ?)", {k, value});
}

bool updateDbSetup(DbConnection& conn, std::string_view key, const std::string& value) {
    try {
        putDbSetup(conn, key, value);
        return true;
    } catch (const std::exception& e) {
        diagnostics::Line() << "updateDbSetup:" << e.what();
        return false;
    }
}

bool updateDbSetup(const std::filesystem::path& db, std::string_view key, const std::string& value) {
    try {
        DbConnection conn(db);
        return updateDbSetup(conn, key, value);
    } catch (const std::exception& e) {
        diagnostics::Line() << "updateDbSetup:" << e.what();
        return false;
    }
}

std::optional<std::string> readDbSetup(DbConnection& conn, std::string_view key) {
    std::vector<OversizedValue> oversized;
    auto rows = conn.boundedRows(constant::STR_SETUP_TABLE, {"value"}, "name = ?", {std::string(key)},
                                 INT_MAX_STORED_VALUE_BYTES, &oversized);
    if (rows.empty() || rows[0].size() < 2) return std::nullopt;
    if (!oversized.empty() && oversized[0].id == cellInt(rows[0][0])) {
        diagnostics::Line() << "getDatabSetup: the value of " << key << " holds " << oversized[0].bytes
                            << " bytes, more than " << INT_MAX_STORED_VALUE_BYTES << "; the default is used";
        return std::nullopt;
    }
    return cellText(rows[0][1]);
}

std::string getDatabSetup(DbConnection& conn, std::string_view key, const std::string& defaultValue) {
    try {
        // A value over the bound is never read: the key then stands at its default.
        return readDbSetup(conn, key).value_or(defaultValue);
    } catch (const std::exception& e) {
        diagnostics::Line() << "getDatabSetup:" << e.what();
        return defaultValue;
    }
}

std::string getDatabSetup(const std::filesystem::path& db, std::string_view key, const std::string& defaultValue) {
    try {
        DbConnection conn(db);
        return getDatabSetup(conn, key, defaultValue);
    } catch (const std::exception& e) {
        diagnostics::Line() << "getDatabSetup:" << e.what();
        return defaultValue;
    }
}

bool createTables(const std::filesystem::path& db) {
    return setDatabFromSQL(db, constant::STR_DATADASS_CREATE_TABLE_SETUP) &&
           setDatabFromSQL(db, constant::STR_DATADASS_CREATE_TABLE_SCREEN);
}

std::string cellText(const DbValue& v) {
    if (auto* t = std::get_if<std::string>(&v)) return *t;
    if (auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    if (auto* d = std::get_if<double>(&v)) {
        std::string s = std::to_string(*d);
        return s;
    }
    return {};
}

std::optional<std::int64_t> cellInt(const DbValue& v) {
    if (auto* n = std::get_if<std::int64_t>(&v)) return *n;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (auto* t = std::get_if<std::string>(&v)) {
        std::int64_t out = 0;
        auto* b = t->data();
        auto* e = t->data() + t->size();
        auto r = std::from_chars(b, e, out);
        if (r.ec == std::errc() && r.ptr == e && b != e) return out;
    }
    return std::nullopt;
}

} // namespace quenlor::publicMethods
