#include "textcapture/capture.h"

#include "common/casetable.h"
#include "textcapture/casekeys.h"
#include "base/strings.h"

#include <gtest/gtest.h>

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
    }
}

} // namespace
} // namespace quenlor
