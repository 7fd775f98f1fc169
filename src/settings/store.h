#pragma once
// The settings store: the start-up load of the setup table, batch writes in one
// transaction, and the reads of the settings dialog.
#include "settings/settingkeys.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor::publicMethods {
class DbConnection;
}

namespace quenlor::settings {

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
    // Every key written at that moment, read into the defaults.
    Options read(Written when);
    bool locked() const { return locked_; }

private:
    std::optional<std::string> stored(std::string_view name);

    std::unique_ptr<publicMethods::DbConnection> conn_;
    bool locked_ = false;
};

} // namespace quenlor::settings
