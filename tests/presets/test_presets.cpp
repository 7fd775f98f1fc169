// The shipped system.db: its schema is the program's own, every preset rule loads and
// compiles, and all of them together capture each share text of the table exactly once.
#include "base/constant.h"
#include "base/strings.h"
#include "common/casetable.h"
#include "common/tempdir.h"
#include "linkcapture/capture.h"
#include "linkcapture/ruledb.h"
#include "settings/database.h"

#include <gtest/gtest.h>
#include <set>

using namespace quenlor;
using namespace quenlor::linkcapture;

namespace {

std::string S(const std::u32string& s) { return text::toUtf8(s); }

// A copy of the shipped database in a fresh program folder, so that no test can change
// the file the build installs.
class Presets : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(QUENLOR_PRESET_DB, dir_.db());
        for (const RuleEntry& e : listRules(dir_.db())) ids_.push_back(e.id);
    }
    test::TempDir dir_;
    std::vector<std::int64_t> ids_;
};

} // namespace

TEST_F(Presets, SchemaIsTheProgramsOwn) {
    using publicMethods::cellText;
    auto rows = publicMethods::getDatabFromSQL(dir_.db(),
                                               "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name IN "
                                               "('setup', 'screen') ORDER BY name");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(cellText(rows[0][0]), "screen");
    // The stored statement is the one the program runs, less IF NOT EXISTS.
    auto plain = [](std::string_view s) {
        std::string t(s);
        t.erase(t.find("IF NOT EXISTS "), 14);
        return t;
    };
    EXPECT_EQ(cellText(rows[0][1]), plain(constant::STR_DATADASS_CREATE_TABLE_SCREEN));
    EXPECT_EQ(cellText(rows[1][1]), plain(constant::STR_DATADASS_CREATE_TABLE_SETUP));
    // No settings: a first start takes every default.
    EXPECT_TRUE(publicMethods::getDatabFromSQL(dir_.db(), "SELECT * FROM setup").empty());
}

TEST_F(Presets, EveryRuleLoadsAndCompilesInDisplayOrder) {
    const std::vector<std::string> expected = {"百度网盘", "阿里云盘", "夸克网盘", "蓝奏云",
                                               "123云盘",  "天翼云盘", "迅雷云盘", "115网盘",
                                               "腾讯微云", "UC网盘",   "城通网盘", "中国移动云盘"};
    auto entries = listRules(dir_.db());
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(S(entries[i].name), expected[i]);
        auto stored = readRule(dir_.db(), entries[i].id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_FALSE(stored->note.empty());
        const LinkRule& r = stored->rule;
        EXPECT_TRUE(isCorrectRegular(convertExpression(r.expression)));
        EXPECT_FALSE(r.extraction.empty());
        EXPECT_TRUE(isCorrectRegular(r.extraction));
        EXPECT_TRUE(isCorrectRegular(r.password));
        // A domain, when set, passes the same check as in the rule editor.
        if (!r.domain.empty()) {
            EXPECT_FALSE(rectifyDomain(r.domain).empty());
        }
        EXPECT_FALSE(getHyperlinksInfo(U"x", r).failed());
    }
}

TEST_F(Presets, ShareTextsOfEveryService) {
    ASSERT_FALSE(ids_.empty());
    std::set<std::string> servicesSeen;
    const test::Keys keys{.required = {"text", "count"}, .optional = {"r#"}};
    for (const auto& c : test::loadCases(test::dataFile("shares.cases"), keys)) {
        // The road of the link tab with every preset rule ticked.
        auto got = captureLinks(c.u32("text"), RuleChoice::stored(ids_, dir_.db()));
        EXPECT_FALSE(got.failed()) << S(got.message);
        const int count = c.integer("count", -1);
        std::string all;
        for (const auto& r : got.records)
            all += S(r.link) + "\t" + S(r.code) + "\t" + S(r.remarks) + "\t" + S(r.type) + "\n";
        EXPECT_EQ(got.records.size(), static_cast<std::size_t>(count)) << all;
        for (int k = 0; k < count && k < static_cast<int>(got.records.size()); ++k) {
            const auto& r = got.records[static_cast<std::size_t>(k)];
            EXPECT_EQ(S(r.link) + "\t" + S(r.code) + "\t" + S(r.remarks) + "\t" + S(r.type),
                      c.get("r" + std::to_string(k + 1)));
            servicesSeen.insert(S(r.type));
        }
    }
    // Every preset rule is checked by at least one share text.
    for (const auto& e : listRules(dir_.db()))
        EXPECT_TRUE(servicesSeen.count(S(e.name))) << S(e.name) << " has no share text";
}
