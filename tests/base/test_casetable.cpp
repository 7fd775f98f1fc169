#include "common/casetable.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

using quenlor::test::Keys;
using quenlor::test::parseCases;

namespace {

const Keys kAny{.optional = {"text", "empty", "k", "r#", "set *"}};

// The message of the loader's refusal ("" when it accepts the table).
std::string refusal(const std::string& content, const Keys& keys) {
    try {
        parseCases(content, "t.cases", keys);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(CaseTable, ParsesBlocksAndEscapes) {
    auto cases = parseCases("# comment\n[one]\ntext: a\\nb\\u4e2d\nempty:\n[two]\nk: v\n", "t", kAny);
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].at("text"), "a\nb中");
    EXPECT_EQ(cases[0].at("empty"), "");
    EXPECT_EQ(cases[1].id, "two");
    EXPECT_EQ(cases[1].where(), "t:5 [two]");
}

TEST(CaseTable, FailsLoudlyOnMalformedInput) {
    EXPECT_THROW(parseCases("k: v\n", "t", kAny), std::runtime_error);            // outside a case
    EXPECT_THROW(parseCases("[a]\nno colon\n", "t", kAny), std::runtime_error);   // not key: value
    EXPECT_THROW(parseCases("[a]\n[a]\n", "t", kAny), std::runtime_error);        // duplicate id
    EXPECT_THROW(parseCases("[a]\nk: 1\nk: 2\n", "t", kAny), std::runtime_error); // duplicate key
    EXPECT_THROW(parseCases("[a]\nk: \\q\n", "t", kAny), std::runtime_error);     // bad escape
    EXPECT_THROW(parseCases("[a]\nk: \\u12\n", "t", kAny), std::runtime_error);   // short escape
}

TEST(CaseTable, RefusesAKeyTheTableDoesNotDeclareNamingFileCaseAndKey) {
    const Keys engine{.required = {"count"}, .optional = {"r#", "p#"}};
    EXPECT_EQ(refusal("[one]\ncount: 1\nr1: x\np1: 3\n", engine), "");
    const std::string why = refusal("[one]\ncount: 1\nr1: x\n[two]\ncount: 1\nr1: x\npl: 999\n", engine);
    EXPECT_NE(why.find("t.cases:7"), std::string::npos) << why;
    EXPECT_NE(why.find("two"), std::string::npos) << why;
    EXPECT_NE(why.find("'pl'"), std::string::npos) << why;
    // '#' stands for a number only; '*' for any rest.
    EXPECT_NE(refusal("[a]\ncount: 1\nr: x\n", engine), "");
    EXPECT_NE(refusal("[a]\ncount: 1\nr1x: x\n", engine), "");
    EXPECT_EQ(refusal("[a]\nset TipTime: 3\nset Screen: 4\n", kAny), "");
    EXPECT_NE(refusal("[a]\nsetTipTime: 3\n", kAny), "");
}

TEST(CaseTable, RefusesACaseWithoutARequiredKey) {
    const std::string why = refusal("[a]\nk: 1\nexpect: 2\n[b]\nk: 1\n", {.required = {"k", "expect"}});
    EXPECT_NE(why.find("t.cases:4"), std::string::npos) << why;
    EXPECT_NE(why.find("'expect'"), std::string::npos) << why;
}

TEST(CaseTable, NumbersAreWholeNumbers) {
    auto cases = parseCases("[a]\nk: 12 \n[b]\nk: 12x\n[c]\nk:\n", "t", kAny);
    EXPECT_EQ(cases[0].integer("k", 0), 12);
    EXPECT_THROW(cases[1].integer("k", 0), std::runtime_error);
    EXPECT_THROW(cases[2].integer("k", 0), std::runtime_error);
    EXPECT_EQ(cases[2].integer("missing", 7), 7);
}

// Walking the table: every failure names the case, and a key the loop never looks at fails
// that case while the others still run.
TEST(CaseTable, WalkNamesTheCaseAndFailsOnKeysNobodyChecks) {
    const auto table = parseCases("[a]\ntext: x\nk: 1\n[b]\ntext: y\n[c]\ntext: z\nk: 2\n", "t.cases", kAny);
    int seen = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            for (const auto& c : table) {
                ++seen;
                if (c.id != "c") (void)c.get("k"); // c's k is left unread
                (void)c.at("text");
            }
        },
        "key 'k' is never looked at");
    EXPECT_EQ(seen, 3);
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        for (const auto& c : table) EXPECT_EQ(c.at("text"), "y");
    }
    ASSERT_EQ(results.size(), 4) << "a and c fail their expectation, and each has its k unread";
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("t.cases:1: case a"), std::string::npos)
        << results.GetTestPartResult(0).message();
}
