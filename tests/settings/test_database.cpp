#include "common/tempdir.h"
#include "settings/database.h"
#include "common/readonly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quenlor;
using namespace quenlor::publicMethods;
using quenlor::test::readBytes;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

TEST(Database, FirstUseCreatesBothTables) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    auto rows = getDatabFromSQL("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('setup', 'screen') "
                                "ORDER BY name");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(cellText(rows[0][0]), "screen");
    EXPECT_EQ(cellText(rows[1][0]), "setup");
    EXPECT_TRUE(createTables()) << "running the creation again is harmless";
}

TEST(Database, SettingValuesRoundTripExactly) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    for (std::string v : {std::string("it's"), std::string("say \"hi\""), std::string("back\\slash"),
                          std::string("two\nlines\r\n"), std::string("'); DROP TABLE setup; --"), std::string(""),
                          std::string("中文")}) {
        ASSERT_TRUE(updateDbSetup("Key", v));
        EXPECT_EQ(getDatabSetup("Key"), v);
    }
    auto rows = getDatabFromSQL("SELECT COUNT(*) FROM setup WHERE name = ?", {std::string("Key")});
    EXPECT_EQ(cellInt(rows[0][0]), 1) << "one row per key";
}

TEST(Database, SameKeyTwiceKeepsOneRowWithSecondValue) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    ASSERT_TRUE(updateDbSetup("TipTime", 5));
    ASSERT_TRUE(updateDbSetup("TipTime", 9));
    EXPECT_EQ(getDatabSetup("TipTime"), "9");
    auto rows = getDatabFromSQL("SELECT value FROM setup");
    EXPECT_EQ(rows.size(), 1u);
}

TEST(Database, MissingKeyGivesDefault) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    EXPECT_EQ(getDatabSetup("Never"), "");
    EXPECT_EQ(getDatabSetup("Never", nullptr, "8"), "8");
}

TEST(Database, BatchConnectionCommitsEachWrite) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    {
        DbConnection conn;
        EXPECT_TRUE(updateDbSetup("A", "1", &conn));
        EXPECT_TRUE(updateDbSetup("B", "2", &conn));
        // Visible to another connection while the batch connection is still open.
        EXPECT_EQ(getDatabSetup("A"), "1");
        EXPECT_EQ(getDatabSetup("B", &conn), "2");
    }
}

TEST(Database, LastIdOfEmptyTableIsNull) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    EXPECT_FALSE(getDataTableLastId("screen").has_value());
    ASSERT_TRUE(setDatabFromSQL("INSERT INTO screen (name, expression) VALUES (?, ?)",
                                {std::string("a'b"), std::string("x*")}));
    ASSERT_TRUE(setDatabFromSQL("INSERT INTO screen (name, expression) VALUES (?, ?)",
                                {std::string("c"), std::string("y*")}));
    EXPECT_EQ(getDataTableLastId("screen"), 2);
    EXPECT_FALSE(getDataTableLastId("screen; DROP TABLE screen").has_value()) << "only the program's tables";
}

TEST(Database, CorruptFileGivesDefaultsAndIsNeverReplaced) {
    TempDir dir;
    std::string junk = "this is not a database, just some bytes of a text file\n";
    junk += std::string(2000, 'x');
    writeBytes(dir / "system.db", junk);
    testing::internal::CaptureStdout();
    EXPECT_EQ(getDatabSetup("TipTime", nullptr, "8"), "8");
    EXPECT_FALSE(updateDbSetup("TipTime", 3));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("getDatabSetup:"), std::string::npos);
    EXPECT_NE(out.find("updateDbSetup:"), std::string::npos);
    EXPECT_FALSE(setDatabFromSQL("INSERT INTO setup (name, value) VALUES (?, ?)", {std::string("a"), std::string("b")}));
    EXPECT_FALSE(createTables());
    EXPECT_THROW(getDatabFromSQL("SELECT * FROM setup"), DbError);
    EXPECT_EQ(readBytes(dir / "system.db"), junk);
}

TEST(Database, ReadOnlyFileGivesFalseOnWriteAndKeepsData) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    ASSERT_TRUE(updateDbSetup("K", "v"));
    const std::string before = readBytes(dir / "system.db");
    test::ReadOnlyFile guard(dir / "system.db");
    if (!guard.ok()) GTEST_SKIP() << "this file system cannot protect a file";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(updateDbSetup("K", "w"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(getDatabSetup("K"), "v");
    EXPECT_EQ(readBytes(dir / "system.db"), before);
}

TEST(Database, FailingQueryIsPassedOn) {
    TempDir dir;
    ASSERT_TRUE(createTables());
    EXPECT_THROW(getDatabFromSQL("SELECT nope FROM setup"), DbError);
    EXPECT_FALSE(setDatabFromSQL("INSERT INTO nowhere VALUES (1)"));
}
