#include "textcapture/capture.h"

#include "common/casetable.h"
#include "textcapture/casekeys.h"
#include "base/outputcap.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quenlor {
namespace {

using namespace textcapture;

TextOptions textOptionsOf(const test::Case& c) {
    TextOptions o;
    o.cleanHtml = c.integer("html", 0) != 0;
    o.blankLink = c.integer("blank", 0) != 0;
    o.blankIndent = c.integer("indent", 0) != 0;
    o.intercept.model = c.integer("mode", 0);
    o.intercept.matchHandle = c.integer("match", 0);
    o.intercept.includeHandle = c.integer("keys", 0);
    o.intercept.key1 = c.u32("key1", U"");
    o.intercept.key2 = c.u32("key2", U"");
    o.intercept.length1 = c.integer("len1", 50);
    o.intercept.length2 = c.integer("len2", 100);
    o.index.style = c.u32("style", U"无序号");
    o.index.startIndex = c.integer("start", 1);
    o.index.counter = c.integer("counter", 0);
    o.index.enter = false;
    return o;
}

transform::StageOptions stageOf(const test::Case& c) {
    transform::StageOptions s;
    s.filterOrder = c.integer("filter", 0);
    s.filterCode = c.u32("code", U"");
    s.filterMode = c.integer("filtermode", 0);
    s.convertOrder = c.integer("convert", 0);
    s.conversion = c.integer("conversion", 0);
    s.replaceOrder = c.integer("replace", 0);
    s.find = c.u32("find", U"");
    s.replacement = c.u32("with", U"");
    s.regular = c.integer("regex", 0) != 0;
    s.caseSensitive = c.integer("case", 0) != 0;
    return s;
}

TEST(CaptureRoad, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("capture.cases"), test::casekeys::capture)) {
        CaptureResult r = captureText(c.u32("text"), textOptionsOf(c), stageOf(c));
        EXPECT_EQ(text::toUtf8(r.piece), c.at("expect"));
        EXPECT_EQ(static_cast<int>(r.problems.size()), c.integer("problems", 0));
        EXPECT_EQ(text::toUtf8(r.emptyCause), c.get("message"));
        EXPECT_EQ(r.numberOnly, c.integer("numberonly", 0) != 0);
    }
}

// Each transformation that can grow a text stops at the output cap: the capture is given up
// with a message naming the step, appending nothing.
TEST(CaptureRoad, OutputCapCaseTable) {
    test::Keys keys = test::casekeys::capture;
    keys.required = {"text", "floor", "factor"};
    keys.optional.insert(keys.optional.end(), {"expect", "abandoned"});
    for (const auto& c : test::loadCases(test::dataFile("outputcap.cases"), keys)) {
        const text::OutputCapScope cap(static_cast<std::size_t>(c.integer("floor", 0)),
                                       static_cast<std::size_t>(c.integer("factor", 0)));
        CaptureResult r = captureText(c.u32("text"), textOptionsOf(c), stageOf(c));
        EXPECT_EQ(text::toUtf8(r.abandoned), c.get("abandoned"));
        EXPECT_EQ(text::toUtf8(r.piece), c.get("expect"));
    }
    EXPECT_EQ(text::OutputTooLarge::countText(text::kOutputCapFloor), U"6710万");
    EXPECT_EQ(text::OutputTooLarge::countText(9999), U"9999");
    EXPECT_EQ(text::outputCap(1000), text::kOutputCapFloor);
    EXPECT_EQ(text::outputCap(100'000'000), 800'000'000u);
}

// Catastrophic entries: each capture is given up with its message, well within a bound far
// above the budget (the time itself is measured in bench/bench_budget.cpp).
TEST(CaptureRoad, CatastrophicEntriesGiveTheCaptureUp) {
    test::Keys keys = test::casekeys::capture;
    keys.required = {"unit", "count", "expect"};
    keys.optional.push_back("tail");
    std::erase(keys.optional, std::string("text"));
    for (const auto& c : test::loadCases(test::dataFile("budget.cases"), keys)) {
        std::u32string text;
        const std::u32string unit = c.u32("unit");
        for (int i = 0; i < c.integer("count", 0); ++i) text += unit;
        text += c.u32("tail", U"");
        const auto t0 = std::chrono::steady_clock::now();
        CaptureResult r = captureText(text, textOptionsOf(c), stageOf(c));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        EXPECT_EQ(text::toUtf8(r.abandoned), c.at("expect"));
        EXPECT_TRUE(r.piece.empty());
        EXPECT_TRUE(r.problems.empty());
    }
}

// A keyword whose search runs over the engine's limits is named as the cause.
TEST(CaptureRoad, KeywordOverTheLimitsIsTheCause) {
    const std::u32string line(40, U'a');
    const std::u32string key = U"(a|aa)+[^a]";
    TextOptions o;
    o.blankLink = o.blankIndent = false;
    o.intercept.model = 1;
    o.intercept.key1 = key;
    CaptureResult r = captureText(line, o, {});
    EXPECT_TRUE(r.piece.empty());
    EXPECT_EQ(text::toUtf8(r.emptyCause), "关键字1“@2(a|aa)+[^a]@2”匹配超出限制");
    EXPECT_EQ(text::toUtf8(nothingCapturedMessage(r)), "@1未捕获到内容@1：关键字1“@2(a|aa)+[^a]@2”匹配超出限制！");
    EXPECT_TRUE(r.problems.empty());

    // Lines without the keyword: the lines stay, and the overrun is a problem of the capture.
    std::u32string text;
    for (int i = 0; i < 50; ++i) text += line + U"\n";
    o.intercept.model = 6;
    r = captureText(text, o, {});
    EXPECT_EQ(r.piece, text.substr(0, text.size() - 1));
    EXPECT_TRUE(r.emptyCause.empty());
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(text::toUtf8(r.problems[0]), "关键字1“@2(a|aa)+[^a]@2”匹配超出限制，按未找到处理");
}

} // namespace
} // namespace quenlor
