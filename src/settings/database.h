#pragma once
// Access to system.db: one connection per call unless a batch connection is passed;
// every value bound as a parameter, only the fixed table names in statement text. Every
// helper is told which database file to use (ProgramFolders::database() in the program).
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

// An open connection to a database file.
class DbConnection {
public:
    // Throws DbError when the file cannot be opened.
    explicit DbConnection(const std::filesystem::path& db);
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

// All result rows; a failure is passed on as DbError.
std::vector<DbRow> getDatabFromSQL(const std::filesystem::path& db, std::string_view sql,
                                   const std::vector<DbValue>& values = {});
// True after the statement ran and was committed; false on any failure (prints nothing).
bool setDatabFromSQL(const std::filesystem::path& db, std::string_view sql, const std::vector<DbValue>& values = {});
// Largest id of one of the program's tables; nullopt for an empty table or a failure.
std::optional<std::int64_t> getDataTableLastId(const std::filesystem::path& db, std::string_view table);
// Insert-or-update of one setting on an open connection; throws DbError.
void putDbSetup(DbConnection& conn, std::string_view key, const std::string& value);
// Insert-or-update of one setting, on its own connection or on a batch connection; prints
// "updateDbSetup:" and the engine's message on failure. Whole numbers are stored as their
// digits.
bool updateDbSetup(const std::filesystem::path& db, std::string_view key, const std::string& value);
bool updateDbSetup(DbConnection& conn, std::string_view key, const std::string& value);
inline bool updateDbSetup(const std::filesystem::path& db, std::string_view key, std::int64_t value) {
    return updateDbSetup(db, key, std::to_string(value));
}
inline bool updateDbSetup(const std::filesystem::path& db, std::string_view key, int value) {
    return updateDbSetup(db, key, std::to_string(value));
}
inline bool updateDbSetup(const std::filesystem::path& db, std::string_view key, const char* value) {
    return updateDbSetup(db, key, std::string(value));
}
inline bool updateDbSetup(DbConnection& conn, std::string_view key, const char* value) {
    return updateDbSetup(conn, key, std::string(value));
}
// The stored value of a key (the first row that has it); nullopt when no row has it or its
// value is longer than INT_MAX_STORED_VALUE_BYTES (that one named by a "getDatabSetup:" line,
// never read). A failure is passed on as DbError.
std::optional<std::string> readDbSetup(DbConnection& conn, std::string_view key);
// The stored value, or the default when missing, longer than INT_MAX_STORED_VALUE_BYTES or on
// failure (with a "getDatabSetup:" line for the last two).
std::string getDatabSetup(const std::filesystem::path& db, std::string_view key, const std::string& defaultValue = {});
std::string getDatabSetup(DbConnection& conn, std::string_view key, const std::string& defaultValue = {});

// Both tables, created when missing; false on failure.
bool createTables(const std::filesystem::path& db);

// Helpers to read a cell.
std::string cellText(const DbValue& v);                // NULL gives empty text
std::optional<std::int64_t> cellInt(const DbValue& v); // text holding a whole number counts

} // namespace quenlor::publicMethods
