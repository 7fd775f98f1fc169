#include "common/casetable.h"
#include "common/tempdir.h"
#include "settings/database.h"
#include "common/readonly.h"
#include "settings/settingkeys.h"
#include "settings/store.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <set>
#include <variant>

using namespace quenlor;
using namespace quenlor::settings;
using publicMethods::cellText;
using publicMethods::getDatabFromSQL;
using publicMethods::getDatabSetup;
using publicMethods::updateDbSetup;
using quenlor::test::TempDir;

namespace {

std::string joinIds(const std::vector<std::int64_t>& ids) {
    std::string s;
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s;
}

std::string describe(const FindEntry& e) {
    return text::toUtf8(e.find) + "\t" + text::toUtf8(e.replace) + "\t" + std::to_string(e.regular) + "\t" +
           std::to_string(e.caseSensitive);
}

std::string describe(const FilterEntry& e) { return text::toUtf8(e.code) + "\t" + std::to_string(e.model); }

} // namespace

TEST(SettingKeys, StoredTextGivesTheOptions) {
    const test::Keys keys{.optional = {"set *", "tipTime", "editEnable", "autoStart", "capture", "autoSave", "textCode",
                                       "blankLink", "blankIndent", "cleanHtml", "mulScreen", "screen", "connectModel",
                                       "textSeparator", "finds", "find#", "filters", "filter#"}};
    for (const auto& c : test::loadCases(test::dataFile("setting_cases.txt"), keys)) {
        const std::map<std::string, std::string> stored = c.withPrefix("set ");
        const Options o = parseOptions(stored);
        auto flag = [&](const char* key, bool value) {
            if (c.has(key)) {
                EXPECT_EQ(c.at(key) == "1", value) << key;
            }
        };
        if (c.has("tipTime")) {
            EXPECT_EQ(o.tipTime, c.integer("tipTime", -99));
        }
        flag("editEnable", o.editEnable);
        flag("autoStart", o.autoStart);
        flag("capture", o.capture);
        flag("autoSave", o.autoSave);
        flag("blankLink", o.blankLink);
        flag("blankIndent", o.blankIndent);
        flag("cleanHtml", o.cleanHtml);
        if (c.has("textCode")) {
            EXPECT_EQ(o.textCode, c.at("textCode"));
        }
        if (c.has("mulScreen")) {
            EXPECT_EQ(joinIds(o.mulScreen), c.at("mulScreen"));
        }
        if (c.has("screen")) {
            EXPECT_EQ(o.screen, c.integer("screen", -99));
        }
        if (c.has("connectModel")) {
            EXPECT_EQ(o.connectModel, c.integer("connectModel", -99));
        }
        if (c.has("textSeparator")) {
            EXPECT_EQ(text::toUtf8(o.textSeparator), c.at("textSeparator"));
        }
        if (c.has("finds")) {
            const int n = c.integer("finds", -1);
            EXPECT_EQ(o.finds.size(), static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const std::string key = "find" + std::to_string(i + 1);
                EXPECT_TRUE(c.has(key)) << "no " << key;
                if (static_cast<std::size_t>(i) < o.finds.size()) {
                    EXPECT_EQ(describe(o.finds[i]), c.get(key)) << key;
                }
            }
        }
        if (c.has("filters")) {
            const int n = c.integer("filters", -1);
            EXPECT_EQ(o.filters.size(), static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const std::string key = "filter" + std::to_string(i + 1);
                EXPECT_TRUE(c.has(key)) << "no " << key;
                if (static_cast<std::size_t>(i) < o.filters.size()) {
                    EXPECT_EQ(describe(o.filters[i]), c.get(key)) << key;
                }
            }
        }
    }
}

TEST(SettingKeys, EveryKeyOnceWithAParsableDefault) {
    std::set<std::string_view> names;
    for (const Setting& k : kSettings) {
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
        EXPECT_EQ(std::holds_alternative<std::monostate>(k.member), k.kind == KeyKind::History) << k.name;
        for (const Setting& other : kSettings)
            if (&other != &k && k.kind != KeyKind::History) {
                EXPECT_NE(other.member, k.member) << k.name << " and " << other.name << " fill one member";
            }
        if (k.kind == KeyKind::Number || k.kind == KeyKind::Flag) {
            EXPECT_TRUE(parseWholeNumber(storedText(k, Options{})).has_value()) << k.name;
        }
    }
    // The defaults of the options read back as themselves: an empty table, and a table
    // holding every default in its stored form, both give Options{}.
    EXPECT_EQ(parseOptions({}), Options{});
    std::map<std::string, std::string> defaults;
    for (const Setting& k : kSettings)
        if (k.kind != KeyKind::History) defaults[std::string(k.name)] = storedText(k, Options{});
    EXPECT_EQ(parseOptions(defaults), Options{});
    // Every key changes its own member: each member's value, changed and stored, comes
    // back from its own key alone.
    for (const Setting& k : kSettings) {
        if (k.kind == KeyKind::History) continue;
        Options changed;
        std::visit(
            [&](auto m) {
                using M = decltype(m);
                if constexpr (std::is_same_v<M, int Options::*>) changed.*m = Options{}.*m + 1;
                if constexpr (std::is_same_v<M, bool Options::*>) changed.*m = !(Options{}.*m);
                if constexpr (std::is_same_v<M, std::string Options::*>) changed.*m = "GBK";
                if constexpr (std::is_same_v<M, std::u32string Options::*>) changed.*m = U"变";
                if constexpr (std::is_same_v<M, std::vector<std::int64_t> Options::*>) changed.*m = {4, 2};
                if constexpr (std::is_same_v<M, std::int64_t Options::*>) changed.*m = 7;
            },
            k.member);
        EXPECT_NE(changed, Options{}) << k.name;
        EXPECT_EQ(parseOptions({{std::string(k.name), storedText(k, changed)}}), changed) << k.name;
    }
    // Whatever the program writes is a key of the table.
    Options o;
    o.finds = {{U"f", U"r", 0, 0}};
    o.filters = {{U"c", 0}};
    auto written = closeWrites(o);
    auto dialog = dialogWrites(o);
    written.insert(written.end(), dialog.begin(), dialog.end());
    for (const auto& [key, value] : written) {
        if (names.count(key)) continue;
        std::string prefix = key;
        while (!prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.back()))) prefix.pop_back();
        EXPECT_TRUE(names.count(prefix)) << key << " is written but not in the table";
    }
}

TEST(SettingKeys, NumbersOutsideTheirRange) {
    struct Case {
        const Setting& key;
        long long stored;
        int expected;
    };
    for (const Case& c :
         {Case{key("TipTime"), 61, 60}, Case{key("TipTime"), -1, 0}, Case{key("TipTime"), 0, 0},
          Case{key("ConnectModel"), 4, 0}, Case{key("ConnectModel"), -1, 0}, Case{key("ConnectModel"), 3, 3},
          Case{key("Screen"), -7, 0}, Case{key("Screen"), 100000, 100000}}) {
        const std::string text = std::to_string(c.stored);
        Options o;
        parseInto(c.key, &text, o);
        EXPECT_EQ(storedText(c.key, o), std::to_string(c.expected)) << c.key.name << " " << text;
    }
}

TEST(SettingKeys, HistoriesAtMostFifteenOnRestore) {
    std::map<std::string, std::string> stored;
    for (int n = 1; n <= 20; ++n) stored["Find" + std::to_string(n)] = "f" + std::to_string(n);
    auto o = parseOptions(stored);
    ASSERT_EQ(o.finds.size(), 15u);
    EXPECT_EQ(o.finds.front().find, U"f1") << "entry 1 is the newest";
    EXPECT_EQ(o.finds.back().find, U"f15");
}

TEST(SettingKeys, TenThousandIds) {
    std::string ids;
    for (int i = 1; i <= 10000; ++i) ids += (i > 1 ? "," : "") + std::to_string(i);
    auto o = parseOptions({{"MulScreen", ids}});
    ASSERT_EQ(o.mulScreen.size(), 10000u);
    EXPECT_EQ(o.mulScreen.back(), 10000);
    const auto written = closeWrites(o);
    const auto it = std::find_if(written.begin(), written.end(), [](const auto& w) { return w.first == "MulScreen"; });
    ASSERT_NE(it, written.end());
    EXPECT_EQ(it->second, ids) << "written back in the same form";
}

TEST(SettingKeys, CloseWritesInSequence) {
    Options o;
    o.finds = {{U"a", U"b", 1, 0}, {U"c", U"", 0, 1}};
    o.filters = {{U"★", 1}};
    o.blankLink = false;
    o.mulScreen = {3, 5};
    o.screen = 2;
    o.connectModel = 3;
    o.textSeparator = U"\\n——\\n";
    o.screenId = 12;
    o.screenModel = 1;
    o.indexModel = U"第1节";
    o.indexEnter = true;
    o.startIndex = 9;
    o.interceptModel = 10;
    o.includeHandle = 2;
    o.interceptKey1 = U"第.*章";
    o.length2 = 120;
    o.exportFolder = "/home/用户/下载";
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Find1", "a"},
        {"Replace1", "b"},
        {"Regular1", "1"},
        {"Case1", "0"},
        {"Find2", "c"},
        {"Replace2", ""},
        {"Regular2", "0"},
        {"Case2", "1"},
        {"FilterCode1", "★"},
        {"FilterModel1", "1"},
        {"BlankLink", "0"},
        {"BlankIndent", "1"},
        {"CleanHtml", "1"},
        {"MulScreen", "3,5"},
        {"Screen", "2"},
        {"ConnectModel", "3"},
        {"TextSeparator", "\\n——\\n"},
        {"ScreenId", "12"},
        {"ScreenModel", "1"},
        {"IndexModel", "第1节"},
        {"IndexEnter", "1"},
        {"StartIndex", "9"},
        {"InterceptModel", "10"},
        {"InterceptHandle", "0"},
        {"IncludeHandle", "2"},
        {"InterceptKey1", "第.*章"},
        {"InterceptKey2", ""},
        {"Length1", "50"},
        {"Length2", "120"},
        {"ExportFolder", "/home/用户/下载"},
    };
    EXPECT_EQ(closeWrites(o), expected);
    o.finds.resize(20);
    EXPECT_EQ(closeWrites(o).size(), expected.size() + 4 * 13) << "at most 15 history entries";
}

TEST(SettingKeys, DialogWritesInSequence) {
    Options o;
    o.tipTime = 0;
    o.autoStart = true;
    o.textCode = "GBK";
    std::vector<std::pair<std::string, std::string>> expected = {
        {"TipTime", "0"},    {"AutoStart", "1"}, {"Capture", "0"},
        {"EditEnable", "0"}, {"AutoSave", "1"},  {"TextCode", "GBK"},
    };
    EXPECT_EQ(dialogWrites(o), expected);
}

TEST(SettingsPersistence, FirstStartInAnEmptyFolderGivesDefaults) {
    TempDir dir;
    EXPECT_EQ(initSetup(dir.db()), Options{});
    EXPECT_TRUE(std::filesystem::exists(dir / "system.db"));
    auto rows = getDatabFromSQL(dir.db(), "SELECT COUNT(*) FROM setup");
    EXPECT_EQ(cellText(rows[0][0]), "0");
}

TEST(SettingsPersistence, HistoriesWrittenAtCloseAreRestoredAtTheNextStart) {
    TempDir dir;
    initSetup(dir.db());
    // Keys of an earlier, longer run stay as they were.
    ASSERT_TRUE(updateDbSetup(dir.db(), "Find5", "older"));
    Options o;
    o.finds = {{U"新", U"new", 1, 1}, {U"it's \"q\"", U"a\\b\nc", 0, 0}, {U"third", U"", 0, 1}};
    o.filters = {{U"广告", 1}, {U"@#", 0}};
    o.mulScreen = {7, 2};
    o.screen = 1;
    o.connectModel = 3;
    o.blankIndent = false;
    o.textSeparator = U"\\n※ 'x' \\n";
    ASSERT_TRUE(saveAtClose(dir.db(), o));
    EXPECT_EQ(getDatabSetup(dir.db(), "Find3"), "third");
    EXPECT_EQ(getDatabSetup(dir.db(), "Case3"), "1");
    EXPECT_EQ(getDatabSetup(dir.db(), "Find4", "<none>"), "<none>");
    EXPECT_EQ(getDatabSetup(dir.db(), "Find5"), "older");

    Options next = initSetup(dir.db());
    EXPECT_EQ(next.finds, o.finds);
    EXPECT_EQ(next.filters, o.filters);
    EXPECT_EQ(next.mulScreen, o.mulScreen);
    EXPECT_EQ(next.screen, 1);
    EXPECT_EQ(next.connectModel, 3);
    EXPECT_EQ(next.textSeparator, o.textSeparator);
    EXPECT_FALSE(next.blankIndent);
    EXPECT_TRUE(next.blankLink);
}

TEST(SettingsPersistence, LastRowOfARepeatedKeyWins) {
    TempDir dir;
    initSetup(dir.db());
    ASSERT_TRUE(publicMethods::setDatabFromSQL(dir.db(), "INSERT INTO setup (name, value) VALUES ('TipTime', '3'), "
                                                         "('TipTime', '5'), (NULL, '1'), ('AutoSave', NULL)"));
    Options o = initSetup(dir.db());
    EXPECT_EQ(o.tipTime, 5);
    EXPECT_TRUE(o.autoSave) << "a NULL value reads as empty text: not a number, so the default";
}

TEST(SettingsPersistence, AFailingKeyDoesNotStopTheCloseSequence) {
    TempDir dir;
    initSetup(dir.db());
    ASSERT_TRUE(updateDbSetup(dir.db(), "MulScreen", "1,2"));
    ASSERT_TRUE(publicMethods::setDatabFromSQL(
        dir.db(), "CREATE TRIGGER refuse_ids BEFORE UPDATE ON setup WHEN NEW.name = 'MulScreen' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Options o;
    o.mulScreen = {9};
    o.connectModel = 2;
    EXPECT_FALSE(saveAtClose(dir.db(), o)) << "a failed key is not reported as success";
    EXPECT_EQ(getDatabSetup(dir.db(), "MulScreen"), "1,2") << "what was stored before stays";
    EXPECT_EQ(getDatabSetup(dir.db(), "BlankLink"), "1") << "keys before the failure are written";
    EXPECT_EQ(getDatabSetup(dir.db(), "ConnectModel"), "2") << "keys after the failure are written";
}

TEST(SettingsPersistence, ADatabaseThatCannotBeOpenedGivesDefaultsAndSavesNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir / "system.db"); // not a database file
    EXPECT_EQ(initSetup(dir.db()), Options{});
    Options o;
    o.screen = 4;
    EXPECT_FALSE(saveAtClose(dir.db(), o));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "system.db"));
}

TEST(SettingsPersistence, ACorruptFileGivesDefaultsAndIsNotOverwritten) {
    TempDir dir;
    test::writeBytes(dir / "system.db", std::string("this is not a database, but the user's file\n"));
    EXPECT_EQ(initSetup(dir.db()), Options{});
    EXPECT_FALSE(saveAtClose(dir.db(), Options{}));
    EXPECT_EQ(test::readBytes(dir / "system.db"), "this is not a database, but the user's file\n");
}

TEST(SettingsPersistence, TheLoadTellsWhetherTheDatabaseCanBeUsed) {
    TempDir dir;
    DbState state = DbState::Unreadable;
    initSetup(dir.db(), &state);
    EXPECT_EQ(state, DbState::Usable) << "a fresh folder gets a usable database";

    test::writeBytes(dir / "system.db", std::string("no database\n"));
    initSetup(dir.db(), &state);
    EXPECT_EQ(state, DbState::Unreadable);

    std::filesystem::remove(dir / "system.db");
    ASSERT_TRUE(publicMethods::setDatabFromSQL(dir.db(), "CREATE TABLE setup (name TEXT)"));
    initSetup(dir.db(), &state);
    EXPECT_EQ(state, DbState::Unreadable) << "a setup table without values cannot be read";
}

// A write-protected database is still read: the stored options apply, nothing is written
// and the file stays as it was.
TEST(SettingsPersistence, AReadOnlyDatabaseIsReadAndLeftAlone) {
    TempDir dir;
    initSetup(dir.db());
    ASSERT_TRUE(updateDbSetup(dir.db(), "ConnectModel", "2"));
    ASSERT_TRUE(updateDbSetup(dir.db(), "Find1", "foo"));
    const std::string before = test::readBytes(dir / "system.db");
    test::ReadOnlyFile guard(dir / "system.db");
    if (!guard.ok()) GTEST_SKIP() << "this file system cannot protect a file";
    const quenlor::diagnostics::Recorder diagnosticLines;
    DbState state = DbState::Usable;
    Options o = initSetup(dir.db(), &state);
    EXPECT_EQ(state, DbState::ReadOnly);
    EXPECT_EQ(o.connectModel, 2);
    ASSERT_EQ(o.finds.size(), 1u);
    o.connectModel = 3;
    EXPECT_FALSE(saveAtClose(dir.db(), o));
    EXPECT_EQ(test::readBytes(dir / "system.db"), before);
}

// A hostile database: values of 20 MB in a setting and in a history entry are ignored (named
// on the diagnostic output), the other keys are read as usual.
TEST(SettingsPersistence, ValuesOverTheBoundAreIgnored) {
    TempDir dir;
    initSetup(dir.db());
    const std::string big(20 * 1024 * 1024, '9');
    ASSERT_TRUE(updateDbSetup(dir.db(), "TipTime", big));
    ASSERT_TRUE(updateDbSetup(dir.db(), "Find1", std::string(20 * 1024 * 1024, 'f')));
    ASSERT_TRUE(
        updateDbSetup(dir.db(), "TextSeparator", std::string(publicMethods::INT_MAX_STORED_VALUE_BYTES + 1, '-')));
    ASSERT_TRUE(updateDbSetup(dir.db(), "ConnectModel", "2"));
    const quenlor::diagnostics::Recorder diagnosticLines;
    DbState state = DbState::Unreadable;
    Options o = initSetup(dir.db(), &state);
    const std::string out = diagnosticLines.text();
    EXPECT_EQ(state, DbState::Usable);
    EXPECT_EQ(o.tipTime, 8);
    EXPECT_TRUE(o.finds.empty());
    EXPECT_TRUE(o.textSeparator.empty());
    EXPECT_EQ(o.connectModel, 2);
    EXPECT_NE(out.find("20971520 bytes"), std::string::npos) << out;
    EXPECT_NE(out.find("65537 bytes"), std::string::npos) << out;
}

// A database another program holds locked: the start-up load gives the defaults and says
// so, the close sequence stops at the lock instead of waiting for it key by key, and once
// the lock is gone both work again.
TEST(SettingsPersistence, ALockedDatabaseIsMetOnce) {
    TempDir dir;
    initSetup(dir.db());
    ASSERT_TRUE(updateDbSetup(dir.db(), "ConnectModel", "2"));
    publicMethods::DbConnection holder(dir.db());
    holder.query("BEGIN EXCLUSIVE");
    const quenlor::diagnostics::Recorder diagnosticLines;
    DbState state = DbState::Usable;
    EXPECT_EQ(initSetup(dir.db(), &state), Options{});
    EXPECT_EQ(state, DbState::Locked);
    Options o;
    o.finds.resize(15, FindEntry{U"f", U"r", 0, 0});
    o.filters.resize(15, FilterEntry{U"c", 0});
    bool locked = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(saveAtClose(dir.db(), o, &locked));
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string out = diagnosticLines.text();
    EXPECT_TRUE(locked);
    // 106 keys waiting for the lock one by one would take over 20 s.
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_NE(out.find("locked by another program"), std::string::npos) << out;
    holder.query("ROLLBACK");
    EXPECT_EQ(initSetup(dir.db(), &state).connectModel, 2);
    EXPECT_EQ(state, DbState::Usable);
    EXPECT_TRUE(saveAtClose(dir.db(), o, &locked));
    EXPECT_FALSE(locked);
    EXPECT_EQ(initSetup(dir.db()).finds.size(), 15u);
}

// A key whose failure takes the whole transaction with it (a trigger that rolls back) does
// not cost the other keys: the batch is written again key by key.
TEST(SettingsPersistence, AKeyThatRollsBackTheBatchCostsOnlyItself) {
    TempDir dir;
    initSetup(dir.db());
    ASSERT_TRUE(publicMethods::setDatabFromSQL(
        dir.db(), "CREATE TRIGGER undo_all BEFORE INSERT ON setup WHEN NEW.name = 'Screen' "
                  "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END"));
    Options o;
    o.connectModel = 3;
    o.blankLink = false;
    const quenlor::diagnostics::Recorder diagnosticLines;
    EXPECT_FALSE(saveAtClose(dir.db(), o));
    EXPECT_EQ(getDatabSetup(dir.db(), "BlankLink"), "0");
    EXPECT_EQ(getDatabSetup(dir.db(), "ConnectModel"), "3");
    EXPECT_EQ(getDatabSetup(dir.db(), "Screen", "<none>"), "<none>");
}
