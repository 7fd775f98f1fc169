// The emphasis markup of status messages and tooltips.
#include "common/casetable.h"
#include "base/casekeys.h"
#include "base/markup.h"
#include "base/strings.h"

#include <gtest/gtest.h>

using namespace quenlor;
using markup::Run;
using markup::Style;

namespace {

// "P text\n1 text" → runs.
std::vector<Run> expectedRuns(const std::u32string& pattern) {
    std::vector<Run> runs;
    if (pattern.empty()) return runs;
    // Run lines are separated by LF; an LF inside a run's text cannot be told apart, so
    // a line that does not start with "P ", "1 " or "2 " continues the previous run.
    std::u32string line;
    auto flush = [&](const std::u32string& l) {
        if (l.size() >= 2 && l[1] == U' ' && (l[0] == U'P' || l[0] == U'1' || l[0] == U'2')) {
            Style s = l[0] == U'P' ? Style::Plain : (l[0] == U'1' ? Style::Empha1 : Style::Empha2);
            runs.push_back({s, l.substr(2)});
        } else {
            if (runs.empty()) throw std::runtime_error("run without style");
            runs.back().text += U"\n" + l;
        }
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i <= pattern.size(); ++i)
        if (i == pattern.size() || pattern[i] == U'\n') {
            flush(pattern.substr(start, i - start));
            start = i + 1;
        }
    return runs;
}

std::string show(const std::vector<Run>& runs) {
    std::string out;
    for (const auto& r : runs) out += "[" + std::string(markup::styleName(r.style)) + ":" + text::toUtf8(r.text) + "]";
    return out;
}

} // namespace

TEST(Markup, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("markup.cases"), test::casekeys::markup)) {
        auto message = c.u32("message");
        auto status = markup::parse(message);
        auto statusExpected = expectedRuns(c.u32("runs"));
        EXPECT_EQ(show(statusExpected), show(status));
        auto tip = markup::parseTooltip(message);
        auto tipExpected = c.has("tooltip") ? expectedRuns(c.u32("tooltip")) : statusExpected;
        EXPECT_EQ(show(tipExpected), show(tip));
        // Only markers that open or close a span disappear: two per styled run.
        std::size_t shown = 0, spans = 0;
        for (const auto& r : status) {
            shown += r.text.size();
            spans += r.style != Style::Plain;
        }
        EXPECT_EQ(message.size(), shown + 4 * spans);
    }
}

TEST(Markup, MeasuresForTooltips) {
    EXPECT_EQ(16, markup::realLen(U"打开@1软件设置@1窗口"));
    EXPECT_EQ(3, markup::realLen(U"abc"));
    EXPECT_EQ(2, markup::realLen(U"\t"));     // control characters count two
    EXPECT_EQ(2, markup::realLen(U"\u00e9")); // so does anything outside printable ASCII
    EXPECT_EQ(3, markup::countMarkers(U"打开@1软件设置@1窗口@2"));
    auto info = markup::textInfo(U"选择是否启用@1过滤功能@1\n可指定过滤与捕获的顺序");
    EXPECT_EQ(2, info.lines);
    EXPECT_EQ(22, info.width);
    // A final line break does not start another line.
    EXPECT_EQ(1, markup::textInfo(U"abc\n").lines);
    EXPECT_EQ(0, markup::textInfo(U"").lines);
}
