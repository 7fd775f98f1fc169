#include "base/regex.h"
#include "base/strings.h"
#include "common/casetable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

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
    EXPECT_EQ(text::fromUtf8("a\xFF"
                             "b"),
              U"a\uFFFDb");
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

// Catastrophic searches under a capture budget: many cheap-looking attempts (one per start
// position of a text of short lines), one attempt whose back reference compares for
// seconds, and a nested quantifier of a keyword. Each ends by throwing with the name of
// the entry searching, within a bound far above the budget (the budget itself is
// measured in bench/bench_budget.cpp).
TEST(RegexBudget, CatastrophicSearchesEndWithTheEntry) {
    std::u32string lines;
    for (int i = 0; i < 3000; ++i) lines += std::u32string(20, U'a') + U"\n";
    const std::u32string run = std::u32string(1000000, U'a') + U"bb";
    struct Search {
        const char32_t* pattern;
        const std::u32string* subject;
    };
    std::u32string zhong;
    for (int i = 0; i < 3000; ++i) zhong += std::u32string(18, U'中') + U"\n";
    for (const Search& s : {Search{U"(.*)*x", &lines}, Search{U"(a*)*b", &lines}, Search{U"(a*)\\1*c", &run},
                            Search{U"(a+)\\1+b", &run}, Search{U"\\s?(中+)+[:：\\s]*([0-9a-z]+)", &zhong}}) {
        SCOPED_TRACE(text::toUtf8(s.pattern));
        // The text ends with what the pattern needs last, so no search stops early.
        std::u32string subject = *s.subject;
        subject.back() = s.pattern[std::char_traits<char32_t>::length(s.pattern) - 1];
        re::Regex rx(s.pattern, re::Multiline | re::IgnoreCase);
        ASSERT_TRUE(rx.valid());
        const std::u32string name = U"干扰码“@2x@2”";
        const auto t0 = std::chrono::steady_clock::now();
        std::u32string caught;
        try {
            const re::Budget budget(std::chrono::milliseconds(100));
            const re::BudgetEntry entry(name);
            (void)rx.findAll(subject);
        } catch (const re::BudgetExceeded& e) {
            caught = e.entry();
        }
        EXPECT_EQ(caught, name);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    }
}

// A long pattern (an input the fuzzer found: 14 KB of alternatives, groups and back
// references, searched in itself) spent seconds in one attempt without reaching the match
// limit; its alternatives and groups are checked too.
TEST(RegexBudget, LongPatternEndsWithinOneAttempt) {
    std::ifstream in(test::dataFile("long-pattern.bin"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 10000u);
    const std::u32string text = text::fromUtf8(bytes.substr(1));
    re::Regex rx(U"(" + text + U")", re::Multiline);
    ASSERT_TRUE(rx.valid()) << rx.error();
    const auto t0 = std::chrono::steady_clock::now();
    const re::Budget budget(std::chrono::milliseconds(50));
    EXPECT_THROW((void)rx.findAll(text), re::BudgetExceeded);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
}

// Outside a budget nothing throws; an inner budget never lengthens the outer one, the
// thread's budget ends with its scope, and only searching spends it.
TEST(RegexBudget, ScopesNestAndEnd) {
    re::Regex rx(U"(a+)\\1+b");
    const std::u32string run = std::u32string(100000, U'a') + U"b";
    EXPECT_TRUE(rx.search(U"aab"));
    {
        const re::Budget outer(std::chrono::milliseconds(0));
        const re::Budget inner(std::chrono::seconds(100));
        EXPECT_THROW((void)rx.search(U"aab"), re::BudgetExceeded);
    }
    EXPECT_TRUE(rx.search(U"aab"));
    try {
        const re::Budget budget(std::chrono::milliseconds(0));
        (void)rx.search(U"aab");
        ADD_FAILURE() << "no throw past the deadline";
    } catch (const re::BudgetExceeded& e) {
        EXPECT_TRUE(e.entry().empty());
    }
    // Only search time counts: the rest of a capture's work spends none of it.
    {
        const re::Budget budget(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_TRUE(rx.search(U"aab"));
    }
    // A budget that does not run out changes no result.
    const re::Budget roomy(std::chrono::seconds(100));
    const auto m = rx.search(U"xaaaab");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start(), 1u);
    EXPECT_EQ(re::Regex(U"(?P<w>a)(?P=w)\\k<w>\\g1[\\1]").search(U"aaaa\x01")->end(), 5u);
}
