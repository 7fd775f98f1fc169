#pragma once
// Access to system.db: one connection per call unless a batch connection is passed;
// every value bound as a parameter, only the fixed table names in statement text.
#include "base/constant.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace quenlor::publicMethods {

using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>; // text is UTF-8
using DbRow = std::vector<DbValue>;

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
    // The engine's result code (0 when none).
    int code() const { return code_; }
    // Another connection (usually another program) holds a lock the statement needed.
    bool locked() const;

private:
    int code_;
};

// The longest text the program takes from system.db into the window (bytes of UTF-8): a
// longer setting, history entry or rule field is ignored with a diagnostic line.
inline constexpr std::size_t INT_MAX_STORED_VALUE_BYTES = 64 * 1024;
// How long one statement waits for another connection's lock before it gives up.
inline constexpr int INT_DB_BUSY_WAIT_MS = 200;

// A value that a bounded read left out.
struct OversizedValue {
    std::int64_t id = 0; // the row's id
    std::string column;
    std::int64_t bytes = 0;
};

// An open connection to a database file in the program folder.
class DbConnection {
public:
    // Throws DbError when the file cannot be opened.
    explicit DbConnection(std::string_view dbFile = constant::STR_SETUP_DB);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;
    sqlite3* handle() const { return db_; }
    // Runs one statement with bound values and returns its rows; throws DbError.
    std::vector<DbRow> query(std::string_view sql, const std::vector<DbValue>& values = {});
    // The rows of one of the program's tables that match `where` (a condition on `id` alone,
    // with bound values; empty for every row), in id order, each as its id followed by the
    // given columns. A text or blob value longer than maxBytes is never read: its cell is
    // NULL and it is listed in oversized (when given). Throws DbError.
    std::vector<DbRow> boundedRows(std::string_view table, const std::vector<std::string_view>& columns,
                                   std::string_view where, const std::vector<DbValue>& values, std::size_t maxBytes,
                                   std::vector<OversizedValue>* oversized = nullptr);

private:
    sqlite3* db_ = nullptr;
};

std::filesystem::path databasePath(std::string_view dbFile = constant::STR_SETUP_DB);

// All result rows; a failure is passed on as DbError.
std::vector<DbRow> getDatabFromSQL(std::string_view sql, const std::vector<DbValue>& values = {},
                                   std::string_view dbFile = constant::STR_SETUP_DB);
// True after the statement ran and was committed; false on any failure (prints nothing).
bool setDatabFromSQL(std::string_view sql, const std::vector<DbValue>& values = {},
                     std::string_view dbFile = constant::STR_SETUP_DB);
// Largest id of one of the program's tables; nullopt for an empty table or a failure.
std::optional<std::int64_t> getDataTableLastId(std::string_view table,
                                               std::string_view dbFile = constant::STR_SETUP_DB);
// Insert-or-update of one setting on an open connection; throws DbError.
void putDbSetup(DbConnection& conn, std::string_view key, const std::string& value);
// Insert-or-update of one setting; prints "updateDbSetup:" and the engine's message on failure.
bool updateDbSetup(std::string_view key, const std::string& value, DbConnection* conn = nullptr);
bool updateDbSetup(std::string_view key, std::int64_t value, DbConnection* conn = nullptr);
inline bool updateDbSetup(std::string_view key, int value, DbConnection* conn = nullptr) {
    return updateDbSetup(key, static_cast<std::int64_t>(value), conn);
}
inline bool updateDbSetup(std::string_view key, const char* value, DbConnection* conn = nullptr) {
    return updateDbSetup(key, std::string(value), conn);
}
// The stored value, or the default when missing or on failure ("getDatabSetup:" line).
std::string getDatabSetup(std::string_view key, DbConnection* conn = nullptr, const std::string& defaultValue = {});

// Both tables, created when missing; false on failure.
bool createTables(std::string_view dbFile = constant::STR_SETUP_DB);

// Helpers to read a cell.
std::string cellText(const DbValue& v);                 // NULL gives empty text
std::optional<std::int64_t> cellInt(const DbValue& v); // text holding a whole number counts

} // namespace quenlor::publicMethods
