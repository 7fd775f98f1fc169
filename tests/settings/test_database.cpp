#include "common/tempdir.h"
#include "settings/database.h"
#include "common/readonly.h"
#include "base/diagnostics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quenlor;
using namespace quenlor::publicMethods;
using quenlor::test::readBytes;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

TEST(Database, FirstUseCreatesBothTables) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    auto rows = getDatabFromSQL(dir.db(),
                                "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('setup', 'screen') "
                                "ORDER BY name");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(cellText(rows[0][0]), "screen");
    EXPECT_EQ(cellText(rows[1][0]), "setup");
    EXPECT_TRUE(createTables(dir.db())) << "running the creation again is harmless";
}

TEST(Database, SettingValuesRoundTripExactly) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    for (std::string v :
         {std::string("it's"), std::string("say \"hi\""), std::string("back\\slash"), std::string("two\nlines\r\n"),
          std::string("'); DROP TABLE setup; --"), std::string(""), std::string("中文")}) {
        ASSERT_TRUE(updateDbSetup(dir.db(), "Key", v));
        EXPECT_EQ(getDatabSetup(dir.db(), "Key"), v);
    }
    auto rows = getDatabFromSQL(dir.db(), "SELECT COUNT(*) FROM setup WHERE name = ?", {std::string("Key")});
    EXPECT_EQ(cellInt(rows[0][0]), 1) << "one row per key";
}

TEST(Database, SameKeyTwiceKeepsOneRowWithSecondValue) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    ASSERT_TRUE(updateDbSetup(dir.db(), "TipTime", 5));
    ASSERT_TRUE(updateDbSetup(dir.db(), "TipTime", 9));
    EXPECT_EQ(getDatabSetup(dir.db(), "TipTime"), "9");
    auto rows = getDatabFromSQL(dir.db(), "SELECT value FROM setup");
    EXPECT_EQ(rows.size(), 1u);
}

TEST(Database, MissingKeyGivesDefault) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    EXPECT_EQ(getDatabSetup(dir.db(), "Never"), "");
    EXPECT_EQ(getDatabSetup(dir.db(), "Never", "8"), "8");
}

TEST(Database, BatchConnectionCommitsEachWrite) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    {
        DbConnection conn(dir.db());
        EXPECT_TRUE(updateDbSetup(conn, "A", "1"));
        EXPECT_TRUE(updateDbSetup(conn, "B", "2"));
        // Visible to another connection while the batch connection is still open.
        EXPECT_EQ(getDatabSetup(dir.db(), "A"), "1");
        EXPECT_EQ(getDatabSetup(conn, "B"), "2");
    }
}

TEST(Database, LastIdOfEmptyTableIsNull) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    EXPECT_FALSE(getDataTableLastId(dir.db(), "screen").has_value());
    ASSERT_TRUE(setDatabFromSQL(dir.db(), "INSERT INTO screen (name, expression) VALUES (?, ?)",
                                {std::string("a'b"), std::string("x*")}));
    ASSERT_TRUE(setDatabFromSQL(dir.db(), "INSERT INTO screen (name, expression) VALUES (?, ?)",
                                {std::string("c"), std::string("y*")}));
    EXPECT_EQ(getDataTableLastId(dir.db(), "screen"), 2);
    EXPECT_FALSE(getDataTableLastId(dir.db(), "screen; DROP TABLE screen").has_value()) << "only the program's tables";
}

TEST(Database, CorruptFileGivesDefaultsAndIsNeverReplaced) {
    TempDir dir;
    std::string junk = "this is not a database, just some bytes of a text file\n";
    junk += std::string(2000, 'x');
    writeBytes(dir / "system.db", junk);
    const quenlor::diagnostics::Recorder diagnosticLines;
    EXPECT_EQ(getDatabSetup(dir.db(), "TipTime", "8"), "8");
    EXPECT_FALSE(updateDbSetup(dir.db(), "TipTime", 3));
    std::string out = diagnosticLines.text();
    EXPECT_NE(out.find("getDatabSetup:"), std::string::npos);
    EXPECT_NE(out.find("updateDbSetup:"), std::string::npos);
    EXPECT_FALSE(setDatabFromSQL(dir.db(), "INSERT INTO setup (name, value) VALUES (?, ?)",
                                 {std::string("a"), std::string("b")}));
    EXPECT_FALSE(createTables(dir.db()));
    EXPECT_THROW(getDatabFromSQL(dir.db(), "SELECT * FROM setup"), DbError);
    EXPECT_EQ(readBytes(dir / "system.db"), junk);
}

TEST(Database, ReadOnlyFileGivesFalseOnWriteAndKeepsData) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    ASSERT_TRUE(updateDbSetup(dir.db(), "K", "v"));
    const std::string before = readBytes(dir / "system.db");
    test::ReadOnlyFile guard(dir / "system.db");
    if (!guard.ok()) GTEST_SKIP() << "this file system cannot protect a file";
    const quenlor::diagnostics::Recorder diagnosticLines;
    EXPECT_FALSE(updateDbSetup(dir.db(), "K", "w"));
    EXPECT_EQ(getDatabSetup(dir.db(), "K"), "v");
    EXPECT_EQ(readBytes(dir / "system.db"), before);
}

TEST(Database, FailingQueryIsPassedOn) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    EXPECT_THROW(getDatabFromSQL(dir.db(), "SELECT nope FROM setup"), DbError);
    EXPECT_FALSE(setDatabFromSQL(dir.db(), "INSERT INTO nowhere VALUES (1)"));
}

// Values over the bound are never read: their cells come back NULL and are named, and the
// rows around them are read whole, also when the long value stands in the middle.
TEST(Database, BoundedRowsLeaveOutLongValues) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    const std::string big(20 * 1024 * 1024, 'x');
    const std::string edge(INT_MAX_STORED_VALUE_BYTES, 'y');
    ASSERT_TRUE(setDatabFromSQL(
        dir.db(), "INSERT INTO setup (name, value) VALUES ('a', '1'), ('b', ?), ('c', ?), ('d', 4)", {big, edge}));
    ASSERT_TRUE(setDatabFromSQL(dir.db(), "INSERT INTO setup (name, value) VALUES (?, 'v')", {big}));
    DbConnection conn(dir.db());
    std::vector<OversizedValue> oversized;
    auto rows = conn.boundedRows("setup", {"name", "value"}, {}, {}, INT_MAX_STORED_VALUE_BYTES, &oversized);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(cellText(rows[0][1]), "a");
    EXPECT_EQ(cellText(rows[0][2]), "1");
    EXPECT_EQ(cellText(rows[1][1]), "b");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[1][2]));
    EXPECT_EQ(cellText(rows[2][2]), edge) << "a value of exactly the bound is read";
    EXPECT_EQ(cellInt(rows[3][2]), 4);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[4][1]));
    EXPECT_EQ(cellText(rows[4][2]), "v");
    ASSERT_EQ(oversized.size(), 2u);
    EXPECT_EQ(oversized[0].id, 2);
    EXPECT_EQ(oversized[0].column, "value");
    EXPECT_EQ(oversized[0].bytes, static_cast<std::int64_t>(big.size()));
    EXPECT_EQ(oversized[1].id, 5);
    EXPECT_EQ(oversized[1].column, "name");

    auto some = conn.boundedRows("setup", {"value"}, "id IN (?, ?)", {std::int64_t{2}, std::int64_t{4}},
                                 INT_MAX_STORED_VALUE_BYTES);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(cellInt(some[1][1]), 4);
    EXPECT_THROW(conn.boundedRows("setup; DROP TABLE setup", {"value"}, {}, {}, 10), DbError);
    EXPECT_EQ(cellText(conn.query("SELECT value FROM setup WHERE id = 2")[0][0]).size(), big.size())
        << "the connection reads whole values again afterwards";
}

// One key read on its own (the settings dialog's reads): a value over the bound is not read,
// the default stands for it and the line names it; the keys around it read as stored.
TEST(Database, OneKeyOverTheBoundGivesItsDefault) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    ASSERT_TRUE(updateDbSetup(dir.db(), "A", "1"));
    ASSERT_TRUE(updateDbSetup(dir.db(), "TextCode", std::string(20 * 1024 * 1024, 'G')));
    ASSERT_TRUE(updateDbSetup(dir.db(), "Edge", std::string(INT_MAX_STORED_VALUE_BYTES, 'e')));
    const quenlor::diagnostics::Recorder diagnosticLines;
    EXPECT_EQ(getDatabSetup(dir.db(), "TextCode", "UTF-8"), "UTF-8");
    const std::string out = diagnosticLines.text();
    EXPECT_NE(out.find("getDatabSetup: the value of TextCode holds 20971520 bytes"), std::string::npos) << out;
    EXPECT_EQ(getDatabSetup(dir.db(), "A"), "1");
    EXPECT_EQ(getDatabSetup(dir.db(), "Edge").size(), INT_MAX_STORED_VALUE_BYTES);
    ASSERT_TRUE(setDatabFromSQL(dir.db(), "INSERT INTO setup (name, value) VALUES ('Null', NULL)"));
    EXPECT_EQ(getDatabSetup(dir.db(), "Null", "d"), "") << "a stored NULL reads as empty text, as before";
}

TEST(Database, ALockHeldByAnotherConnectionIsNamed) {
    TempDir dir;
    ASSERT_TRUE(createTables(dir.db()));
    DbConnection holder(dir.db());
    holder.query("BEGIN EXCLUSIVE");
    DbConnection other(dir.db());
    try {
        other.query("SELECT COUNT(*) FROM setup");
        FAIL() << "the read went through an exclusive lock";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.locked()) << e.what();
    }
    holder.query("ROLLBACK");
    EXPECT_NO_THROW(other.query("SELECT COUNT(*) FROM setup"));
}
