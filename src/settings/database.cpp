#include "settings/database.h"

#include <sqlite3.h>

#include <charconv>
#include <iostream>

namespace quenlor::publicMethods {

namespace {

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() {
        if (st) sqlite3_finalize(st);
    }
};

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DbError(what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string()));
}

bool isProgramTable(std::string_view table) {
    return table == constant::STR_SETUP_TABLE || table == constant::STR_SCREEN_TABLE;
}

} // namespace

std::filesystem::path databasePath(std::string_view dbFile) { return constant::programFile(dbFile); }

DbConnection::DbConnection(std::string_view dbFile) {
    auto path = databasePath(dbFile);
    int rc = sqlite3_open_v2(reinterpret_cast<const char*>(path.u8string().c_str()), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open " + path.string() + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 500);
}

DbConnection::~DbConnection() {
    if (db_) sqlite3_close_v2(db_);
}

std::vector<DbRow> DbConnection::query(std::string_view sql, const std::vector<DbValue>& values) {
    Statement s;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s.st, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    if (!s.st) return {}; // empty statement
    for (size_t i = 0; i < values.size(); ++i) {
        int idx = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        const DbValue& v = values[i];
        if (std::holds_alternative<std::monostate>(v)) rc = sqlite3_bind_null(s.st, idx);
        else if (auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(s.st, idx, *n);
        else if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(s.st, idx, *d);
        else {
            const std::string& t = std::get<std::string>(v);
            rc = sqlite3_bind_text(s.st, idx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(db_, "bind");
    }
    std::vector<DbRow> rows;
    while (true) {
        int rc = sqlite3_step(s.st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(db_, "step");
        int n = sqlite3_column_count(s.st);
        DbRow row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s.st, c)) {
            case SQLITE_NULL: row.emplace_back(std::monostate{}); break;
            case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s.st, c))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(s.st, c)); break;
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.st, c));
                int len = sqlite3_column_bytes(s.st, c);
                row.emplace_back(std::string(p ? p : "", p ? static_cast<size_t>(len) : 0));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DbRow> getDatabFromSQL(std::string_view sql, const std::vector<DbValue>& values, std::string_view dbFile) {
    DbConnection c(dbFile);
    return c.query(sql, values);
}

bool setDatabFromSQL(std::string_view sql, const std::vector<DbValue>& values, std::string_view dbFile) {
    try {
        DbConnection c(dbFile);
        c.query(sql, values); // autocommit: committed when it returns
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::int64_t> getDataTableLastId(std::string_view table, std::string_view dbFile) {
    if (!isProgramTable(table)) return std::nullopt;
    try {
        auto rows = getDatabFromSQL("SELECT MAX(id) FROM " + std::string(table), {}, dbFile);
        if (rows.empty() || rows[0].empty()) return std::nullopt;
        return cellInt(rows[0][0]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {
bool updateSetupImpl(std::string_view key, const std::string& value, DbConnection* conn) {
    try {
        std::optional<DbConnection> own;
        if (!conn) conn = &own.emplace();
        std::string k(key);
        auto rows = conn->query("SELECT id FROM setup WHERE name = ?", {k});
        if (!rows.empty())
            conn->query("UPDATE setup SET value = ? WHERE name = ?", {value, k});
        else
            conn->query("INSERT INTO setup (name, value) VALUES (?, ?)", {k, value});
        return true;
    } catch (const std::exception& e) {
        std::cout << "updateDbSetup:" << e.what() << std::endl;
        return false;
    }
}
} // namespace

bool updateDbSetup(std::string_view key, const std::string& value, DbConnection* conn) {
    return updateSetupImpl(key, value, conn);
}

bool updateDbSetup(std::string_view key, std::int64_t value, DbConnection* conn) {
    return updateSetupImpl(key, std::to_string(value), conn);
}

std::string getDatabSetup(std::string_view key, DbConnection* conn, const std::string& defaultValue) {
    try {
        std::optional<DbConnection> own;
        if (!conn) conn = &own.emplace();
        auto rows = conn->query("SELECT value FROM setup WHERE name = ?", {std::string(key)});
        if (rows.empty() || rows[0].empty()) return defaultValue;
        return cellText(rows[0][0]);
    } catch (const std::exception& e) {
        std::cout << "getDatabSetup:" << e.what() << std::endl;
        return defaultValue;
    }
}

bool createTables(std::string_view dbFile) {
    return setDatabFromSQL(constant::STR_DATADASS_CREATE_TABLE_SETUP, {}, dbFile) &&
           setDatabFromSQL(constant::STR_DATADASS_CREATE_TABLE_SCREEN, {}, dbFile);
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
