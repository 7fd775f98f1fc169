#include "common/casetable.h"
#include "transform/casekeys.h"
#include "transform/stage.h"
#include "base/strings.h"

#include <gtest/gtest.h>

namespace {

using namespace quenlor;
using transform::StageOptions;
using transform::StageReport;

StageOptions optionsOf(const test::Case& c) {
    StageOptions o;
    o.filterOrder = c.integer("filter", 0);
    o.filterCode = c.u32("code", U"");
    o.filterMode = c.integer("mode", 0);
    o.convertOrder = c.integer("convert", 0);
    o.conversion = c.integer("conversion", 0);
    o.replaceOrder = c.integer("replace", 0);
    o.find = c.u32("find", U"");
    o.replacement = c.u32("replacement", U"");
    o.regular = c.integer("regex", 0) != 0;
    o.caseSensitive = c.integer("case", 0) != 0;
    return o;
}

TEST(Stage, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("stage.cases"), test::casekeys::stage)) {
        StageReport report;
        const std::u32string got = transform::baseSetupChange(c.u32("input"), c.integer("moment", 1), optionsOf(c),
                                                              &report);
        EXPECT_EQ(text::toUtf8(got), c.at("expect"));
        EXPECT_EQ(static_cast<int>(report.problems.size()), c.integer("problems", 0));
    }
}

TEST(Stage, TemplateCaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("template.cases"), test::casekeys::stageTemplate)) {
        std::u32string error;
        const std::u32string got = transform::regexReplace(c.u32("input"), c.u32("find"), c.u32("template"), true,
                                                           &error);
        EXPECT_EQ(text::toUtf8(got), c.at("expect"));
        EXPECT_EQ(!error.empty(), c.integer("error", 0) != 0) << text::toUtf8(error);
    }
}

// The filter entry is named in the problem so that the user can find it.
TEST(Stage, ProblemNamesTheEntry) {
    StageOptions o;
    o.filterOrder = 1;
    o.filterCode = U"[坏";
    StageReport r;
    transform::filterText(U"x", o, &r);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find(U"[坏"), std::u32string::npos);
    o = {};
    o.replaceOrder = 2;
    o.regular = true;
    o.find = U"(a";
    r = {};
    transform::replaceText(U"a", o, &r);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find(U"(a"), std::u32string::npos);
}

// The reason is given in Chinese, at a position in the entry as the user typed it (not in
// the pattern the program built around it).
TEST(Stage, ProblemSaysWhyAndWhereInTheEntry) {
    StageOptions o;
    o.filterOrder = 1;
    o.filterCode = U"ab)";
    StageReport r;
    transform::filterText(U"x", o, &r);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(text::toUtf8(r.problems[0]), "干扰码@1ab)@1无效：多了一个右括号“)”（第3个字符），未过滤");
    o.filterMode = 1;
    o.filterCode = U"z-a";
    r = {};
    transform::filterText(U"x", o, &r);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(text::toUtf8(r.problems[0]), "干扰码@1z-a@1无效：方括号中的范围前大后小（第3个字符），未过滤");
    o = {};
    o.replaceOrder = 1;
    o.regular = true;
    o.find = U"(章";
    r = {};
    transform::replaceText(U"x", o, &r);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(text::toUtf8(r.problems[0]), "查找内容@1(章@1不是有效的正则表达式：缺少右括号“)”（在末尾），未替换");
}

TEST(Stage, FilterAtOneMomentConvertsAtBoth) {
    StageOptions o;
    o.filterOrder = 1;
    o.convertOrder = 2;
    o.conversion = 7; // half-width to full-width
    EXPECT_EQ(transform::baseSetupChange(U"a", 1, o), U"ａ");
    EXPECT_EQ(transform::baseSetupChange(U"a", 2, o), U"ａ");
}

TEST(Stage, IgnoreCaseReplace) {
    using publicMethods::ignoreCaseReplace;
    EXPECT_EQ(ignoreCaseReplace(U"abc", U"x", U"abcABCAbc"), U"xxx");
    EXPECT_EQ(ignoreCaseReplace(U"abc", U"x", U"abcABCAbc", 1), U"xABCAbc");
    EXPECT_EQ(ignoreCaseReplace(U"aa", U"b", U"AaAaA"), U"bbA");
    EXPECT_EQ(ignoreCaseReplace(U"Σ", U"s", U"σΣ"), U"ss");
    EXPECT_EQ(ignoreCaseReplace(U"", U"x", U"abc"), U"abc");
    EXPECT_EQ(ignoreCaseReplace(U"[.*]", U"", U"a[.*]b"), U"ab");
}

TEST(Stage, HugeTextsAndPatterns) {
    // 20 MB of text through a filter, a conversion and a replace.
    std::u32string big;
    big.reserve(7'000'000);
    while (big.size() < 7'000'000) big += U"百度#网盘 链接：ＡＢＣ\n";
    StageOptions o;
    o.filterOrder = 1;
    o.filterMode = 1;
    o.filterCode = U"#";
    o.convertOrder = 1;
    o.conversion = 0;
    o.replaceOrder = 1;
    o.find = U"abc";
    o.replacement = U"X";
    StageReport r;
    const std::u32string out = transform::baseSetupChange(big, 1, o, &r);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(out.substr(0, 10), U"百度网盘 链接:X\n");

    // An interference code of 10,000 alternatives.
    std::u32string code;
    for (int i = 0; i < 10000; ++i) code += (i ? U"|" : U"") + text::fromUtf8("x" + std::to_string(i) + "y");
    o = {};
    o.filterOrder = 2;
    o.filterCode = code;
    r = {};
    EXPECT_EQ(transform::filterText(U"ax9999ybx0yc", o, &r), U"abc");
    EXPECT_TRUE(r.problems.empty());
}

TEST(Stage, LoneSurrogatesAreReplacedNotMatched) {
    StageOptions o;
    o.replaceOrder = 1;
    o.regular = true;
    o.find = U".";
    o.replacement = U"-";
    const std::u32string bad = {U'a', char32_t(0xD800), U'b'};
    StageReport r;
    EXPECT_EQ(transform::replaceText(bad, o, &r), U"---");
    o.regular = false;
    o.find = U"A";
    EXPECT_EQ(transform::replaceText(bad, o, &r), U"-\uFFFDb");
}

TEST(History, RecordsMovesAndDrops) {
    transform::FindHistory h;
    for (int i = 0; i < 16; ++i) transform::reorderFindes(h, text::fromUtf8(std::to_string(i)), U"r", 0, 0);
    ASSERT_EQ(h.listFinds.size(), 15u);
    EXPECT_EQ(h.listFinds.front(), U"15");
    EXPECT_EQ(h.listFinds.back(), U"1"); // 0, the oldest, went
    transform::reorderFindes(h, U"7", U"new", 1, 1);
    ASSERT_EQ(h.listFinds.size(), 15u);
    EXPECT_EQ(h.listFinds.front(), U"7");
    EXPECT_EQ(h.listReplaces.front(), U"new");
    EXPECT_EQ(h.listRegs.front(), 1);
    EXPECT_EQ(h.listCases.front(), 1);
    EXPECT_EQ(std::count(h.listFinds.begin(), h.listFinds.end(), U"7"), 1);
    EXPECT_EQ(h.listReplaces.size(), 15u);
    EXPECT_EQ(h.listRegs.size(), 15u);
    EXPECT_EQ(h.listCases.size(), 15u);
    // Keys compare exactly: case counts, an empty key is an entry like any other.
    transform::reorderFindes(h, U"", U"", 0, 0);
    transform::reorderFindes(h, U"A", U"", 0, 0);
    transform::reorderFindes(h, U"a", U"", 0, 0);
    EXPECT_EQ(h.listFinds[0], U"a");
    EXPECT_EQ(h.listFinds[1], U"A");
    EXPECT_EQ(h.listFinds[2], U"");

    transform::FilterHistory f;
    transform::reorderFilgers(f, U"ab|cd", 0);
    transform::reorderFilgers(f, U"#", 1);
    transform::reorderFilgers(f, U"ab|cd", 1);
    ASSERT_EQ(f.listFilterCodes.size(), 2u);
    EXPECT_EQ(f.listFilterCodes[0], U"ab|cd");
    EXPECT_EQ(f.listFilterModel[0], 1);
    EXPECT_EQ(f.listFilterModel[1], 1);
    // A smaller limit is honoured.
    transform::reorderFilgers(f, U"x", 0, 2);
    EXPECT_EQ(f.listFilterCodes.size(), 2u);
    EXPECT_EQ(f.listFilterCodes[0], U"x");
}

} // namespace
