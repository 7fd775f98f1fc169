#include "settings/store.h"
#include "base/diagnostics.h"

#include "settings/database.h"
#include "base/constant.h"

#include <sqlite3.h>

#include <map>
#include <set>

namespace quenlor::settings {

namespace {

namespace pm = publicMethods;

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
Options StoredReader::read(Written when) {
    Options o;
    for (const Setting& s : kSettings) {
        if (s.written != when || s.kind == KeyKind::History) continue;
        const auto v = stored(s.name);
        parseInto(s, v ? &*v : nullptr, o);
    }
    return o;
}

} // namespace quenlor::settings
