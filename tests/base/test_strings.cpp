#include "base/regex.h"
#include "base/strings.h"

#include <gtest/gtest.h>

using namespace quenlor;

TEST(SplitLines, EveryLineBreakKind) {
    std::u32string t = U"a\nb\rc\r\nd\ve\ff\x1cg\x1dh\x1ei\x85j\u2028k\u2029l";
    auto lines = text::splitLines(t);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), U"a");
    EXPECT_EQ(lines[3], U"d");
    EXPECT_EQ(lines.back(), U"l");
    EXPECT_EQ(text::splitLines(U"x\n").size(), 1u);
    EXPECT_EQ(text::splitLines(U"x\n", true).size(), 2u);
    EXPECT_TRUE(text::splitLines(U"").empty());
}

TEST(Utf, InvalidInputIsReplaced) {
    EXPECT_EQ(text::fromUtf8("a\xFF" "b"), U"a\uFFFDb");
    std::u16string lone = u"x";
    lone.push_back(char16_t(0xD800));
    EXPECT_EQ(text::fromUtf16(lone), U"x\uFFFD");
    EXPECT_EQ(text::fromUtf16(text::toUtf16(U"\U000217B5中")), U"\U000217B5中");
    EXPECT_EQ(text::toUtf8(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Regex, UnicodeClassesAndFlags) {
    re::Regex ws(U"\\s+");
    auto all = ws.findAll(U"a\u3000b\u00a0c");
    EXPECT_EQ(all.size(), 2u);
    re::Regex word(U"^\\w+$");
    EXPECT_TRUE(word.search(U"中文abc"));
    re::Regex ci(U"ÄBC", re::IgnoreCase);
    EXPECT_TRUE(ci.search(U"xäbc"));
    EXPECT_FALSE(re::Regex(U"a(").valid());
    EXPECT_FALSE(re::Regex(U"a(").error().empty());
}

TEST(Regex, EmptyMatchesAdvance) {
    re::Regex r(U"x*");
    auto m = r.findAll(U"axxb");
    // "", "xx", "", "" as Python's re.findall does.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[1].start(), 1u);
    EXPECT_EQ(m[1].end(), 3u);
    EXPECT_EQ(r.replaceLiteral(U"ab", U"-"), U"-a-b-");
}

TEST(Regex, CatastrophicPatternEndsWithLimit) {
    re::Regex r(U"(a+)+$");
    std::u32string subject(40, U'a');
    subject += U'b';
    re::Status st = re::Status::Ok;
    auto m = r.search(subject, 0, &st);
    EXPECT_FALSE(m);
    EXPECT_EQ(st, re::Status::LimitExceeded);
}

TEST(Regex, EscapeMakesLiteral) {
    std::u32string lit = U"a.b*c(d)[e]|f\\g";
    re::Regex r(re::escape(lit));
    ASSERT_TRUE(r.valid());
    auto m = r.search(U"xx" + lit + U"yy");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start(), 2u);
}

TEST(Regex, LiteralFlagMatchesPlainText) {
    re::Regex r(U"a.b(", re::Literal | re::IgnoreCase);
    ASSERT_TRUE(r.valid()) << r.error();
    EXPECT_TRUE(r.search(U"xA.B("));
    EXPECT_FALSE(r.search(U"axb("));
}
