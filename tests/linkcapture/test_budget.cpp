// Catastrophic expressions and keywords on the link road: each capture ends within a bound
// far above the capture budget, given up with its message or with its links (the time
// itself is measured in bench/bench_budget.cpp).
#include "common/casetable.h"
#include "linkcapture/capture.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quenlor;
using namespace quenlor::linkcapture;

TEST(LinkBudget, CatastrophicRulesEndInTime) {
    for (const auto& c : test::loadCases(test::dataFile("budget.cases"),
                                         {.required = {"unit", "count", "expr", "expect"},
                                         .optional = {"tail", "code", "password", "records", "either"}})) {
        std::u32string text;
        const std::u32string unit = c.u32("unit");
        for (int i = 0; i < c.integer("count", 0); ++i) text += unit;
        text += c.u32("tail", U"");
        LinkRule rule;
        rule.name = U"规则";
        rule.expression = c.u32("expr");
        rule.extraction = c.u32("code", U"");
        rule.password = c.u32("password", U"");
        const auto t0 = std::chrono::steady_clock::now();
        const LinkCapture got = captureLinks(std::move(text), RuleChoice::one(rule));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        const std::string expect = c.at("expect");
        const auto records = static_cast<std::size_t>(c.integer("records", 0));
        // A capture that ends whole here in about half its budget may run out of it on a
        // slower or busier machine (a build without JIT under Wine, two loaded cores); then
        // it must be given up with the budget's own message.
        if (c.get("either") == "yes" && got.failure == CaptureFailure::OverBudget) {
            EXPECT_NE(text::toUtf8(got.message).find("匹配超出限制"), std::string::npos);
            EXPECT_TRUE(got.records.empty());
            continue;
        }
        EXPECT_EQ(text::toUtf8(got.message), expect);
        EXPECT_EQ(got.failure, expect.empty() ? CaptureFailure::None : CaptureFailure::OverBudget);
        EXPECT_EQ(got.records.size(), records);
    }
}

// A search that reaches PCRE2's match limit gives the capture up whole, naming the rule, as
// the budget does: never the links found before it (the link search) or the codes before it
// (the keywords' search). Deterministic: the limit counts steps, not time.
TEST(LinkBudget, SearchesThatReachTheMatchLimitGiveTheCaptureUp) {
    const std::u32string text = U"http://ok1.example/a 提取码：ab12\n" + std::u32string(100000, U'a') +
                                U"\nhttp://ok2.example/b 提取码：cd34\n";
    const std::u32string message = U"@1已放弃本次捕获@1：筛选规则“@2规则@2”匹配超出限制（单次匹配的步数超过上限）！";
    LinkRule linkSearch;
    linkSearch.name = U"规则";
    linkSearch.expression = U"http://[^ \\n]+|(a|aa)+x";
    LinkRule keywordSearch;
    keywordSearch.name = U"规则";
    keywordSearch.expression = U"http://*";
    keywordSearch.extraction = U"提取码|(a|aa)+x";
    for (const LinkRule& rule : {linkSearch, keywordSearch}) {
        const LinkCapture got = captureLinks(text, RuleChoice::one(rule));
        EXPECT_EQ(got.failure, CaptureFailure::OverLimit) << text::toUtf8(rule.expression);
        EXPECT_EQ(got.message, message);
        EXPECT_TRUE(got.records.empty());
    }
    // Of several rules, the one whose search could not go on is named.
    LinkRule other;
    other.name = U"另一个";
    other.expression = U"http://ok1*";
    const LinkCapture several = applyRules(text, {other, keywordSearch});
    EXPECT_EQ(several.failure, CaptureFailure::OverLimit);
    EXPECT_EQ(several.message, message);
    // The same rules on a text that does not drive them into the limit capture as usual.
    const LinkCapture ordinary = captureLinks(U"http://ok1.example/a 提取码：ab12", RuleChoice::one(keywordSearch));
    ASSERT_EQ(ordinary.records.size(), 1u);
    EXPECT_EQ(ordinary.records[0].code, U"ab12");
}

// A rule that makes a link of every character, each with the rest of its line as remarks,
// would need memory in the square of the text (30,000 characters: some 2 GB); the capture
// is given up with its message instead. Without remarks the same capture is whole.
TEST(LinkBudget, RemarksThatWouldTakeAllTheMemoryGiveTheCaptureUp) {
    const std::u32string text(30000, U'a');
    LinkRule rule;
    rule.name = U"规则";
    rule.expression = U".";
    rule.remarks = 4;
    const LinkCapture given = captureLinks(text, RuleChoice::one(rule));
    EXPECT_EQ(given.failure, CaptureFailure::TooLarge);
    EXPECT_TRUE(given.records.empty());
    EXPECT_NE(text::toUtf8(given.message).find("备注合计超过"), std::string::npos);
    rule.remarks = 0;
    const LinkCapture whole = captureLinks(text, RuleChoice::one(rule));
    EXPECT_EQ(whole.failure, CaptureFailure::None);
    EXPECT_EQ(whole.records.size(), text.size());
}
