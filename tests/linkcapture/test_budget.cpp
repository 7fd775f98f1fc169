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
