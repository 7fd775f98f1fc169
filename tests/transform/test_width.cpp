#include "common/casetable.h"
#include "transform/casekeys.h"
#include "transform/width.h"
#include "base/constant.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace quenlor;

std::u32string namedSets(const std::string& names) {
    static const std::map<std::string, std::u32string_view> sets = {
        {"NUMBER", constant::STR_FULL_ANGLE_NUMBER},         {"LETTER01", constant::STR_FULL_ANGLE_LETTER01},
        {"LETTER02", constant::STR_FULL_ANGLE_LETTER02},     {"HYPERLINK", constant::STR_FULL_ANGLE_HYPERLINK},
        {"CONNECT", constant::STR_FULL_ANGLE_CONNECT},       {"PUNCTUATION", constant::STR_FULL_ANGLE_PUNCTUATION},
        {"HALFPUNCT", constant::STR_HALF_ANGLE_PUNCTUATION},
    };
    std::u32string out;
    std::size_t pos = 0;
    while (pos < names.size()) {
        std::size_t plus = names.find('+', pos);
        if (plus == std::string::npos) plus = names.size();
        out += std::u32string(sets.at(names.substr(pos, plus - pos)));
        pos = plus + 1;
    }
    return out;
}

TEST(Width, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("width.cases"), test::casekeys::width)) {
        const std::string op = c.at("op");
        const std::u32string in = c.u32("input");
        const std::u32string set = c.has("set") ? namedSets(c.at("set")) : std::u32string();
        std::string got;
        if (op == "q2b")
            got = text::toUtf8(publicMethods::convertQ2B(in, set));
        else if (op == "b2q")
            got = text::toUtf8(publicMethods::convertB2Q(in, set));
        else if (op == "html-name")
            got = text::toUtf8(publicMethods::convertHtmlChar(in, 0));
        else if (op == "html-code")
            got = text::toUtf8(publicMethods::convertHtmlChar(in, 1));
        else if (op == "unescape")
            got = text::toUtf8(publicMethods::convertHtmlEscape(in));
        else if (op == "width")
            got = std::to_string(publicMethods::getTextRealLen(in));
        else
            ADD_FAILURE() << "unknown op " << op;
        EXPECT_EQ(got, c.at("expect"));
    }
}

// The sets are shown verbatim in status messages: their exact members and order matter.
TEST(Width, NamedSetsHaveTheirLengthsAndOrder) {
    EXPECT_EQ(constant::STR_FULL_ANGLE_NUMBER.size(), 10u);
    EXPECT_EQ(constant::STR_FULL_ANGLE_NUMBER.back(), U'０');
    EXPECT_EQ(constant::STR_FULL_ANGLE_LETTER01.size(), 26u);
    EXPECT_EQ(constant::STR_FULL_ANGLE_LETTER02.size(), 26u);
    EXPECT_EQ(constant::STR_FULL_ANGLE_HYPERLINK.size(), 21u);
    EXPECT_EQ(constant::STR_FULL_ANGLE_CONNECT.size(), 22u);
    EXPECT_EQ(constant::STR_FULL_ANGLE_PUNCTUATION.size(), 30u);
    EXPECT_EQ(constant::STR_HALF_ANGLE_PUNCTUATION.size(), 29u);
    EXPECT_EQ(constant::STR_FULL_ANGLE_CONNECT.back(), U'\u3000');
    EXPECT_EQ(constant::STR_FULL_ANGLE_PUNCTUATION.substr(0, 3), U"。，、");
}

// Every escape turns back into its character, in both spellings, and escaping by name
// then unescaping gives back any text.
TEST(Width, EscapeRoundTrip) {
    const std::u32string text = U"a & b <tag attr=\"v\">\u3000中&amp;";
    EXPECT_EQ(publicMethods::convertHtmlEscape(publicMethods::convertHtmlChar(text, 0)), text);
    EXPECT_EQ(publicMethods::convertHtmlEscape(publicMethods::convertHtmlChar(text, 1)), text);
}

TEST(Width, IsChinese) {
    EXPECT_FALSE(publicMethods::isChinese(U' '));
    EXPECT_FALSE(publicMethods::isChinese(U'~'));
    EXPECT_TRUE(publicMethods::isChinese(U'\x7F'));
    EXPECT_TRUE(publicMethods::isChinese(U'\x1F'));
    EXPECT_TRUE(publicMethods::isChinese(U'中'));
    EXPECT_TRUE(publicMethods::isChinese(U'\U000217B5'));
}

} // namespace
