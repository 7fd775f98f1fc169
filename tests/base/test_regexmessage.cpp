#include "base/regexmessage.h"

#include "base/strings.h"
#include "common/casetable.h"

#include <gtest/gtest.h>

namespace quenlor {
namespace {

TEST(RegexMessage, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("regexmessage.cases"),
                                         {.required = {"text", "expect"}, .optional = {"before", "after"}})) {
        const std::u32string text = c.u32("text");
        const std::u32string before = c.u32("before", U"");
        re::Regex rx(before + text + c.u32("after", U""));
        EXPECT_FALSE(rx.valid());
        EXPECT_EQ(text::toUtf8(re::compileErrorMessage(rx, before.size(), text.size())), c.at("expect"));
    }
}

TEST(RegexMessage, CompiledPatternHasNoError) {
    re::Regex rx(U"a(b)");
    EXPECT_EQ(rx.errorCode(), 0);
    EXPECT_EQ(rx.errorOffset(), 0u);
}

} // namespace
} // namespace quenlor
