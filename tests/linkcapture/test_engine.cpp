// The link extraction engine: the case table, the windows around a link, several rules,
// positions under filtering, and hostile input.
#include "common/casetable.h"
#include "linkcapture/capture.h"
#include "linkcapture/casekeys.h"
#include "linkcapture/engine.h"
#include "linkcapture/linktext.h"
#include "base/strings.h"

#include <gtest/gtest.h>

using namespace quenlor;
using namespace quenlor::linkcapture;

namespace {

std::u32string U(const std::string& s) { return text::fromUtf8(s); }
std::string S(const std::u32string& s) { return text::toUtf8(s); }

std::string recordText(const LinkRecord& r) { return S(r.link) + "\t" + S(r.code) + "\t" + S(r.remarks); }

LinkRule ruleOf(const test::Case& c, const std::string& suffix = "") {
    LinkRule r;
    r.name = c.u32("name" + suffix, suffix.empty() ? U"R" : U"R" + text::fromUtf8(suffix));
    r.expression = c.u32("expr" + suffix);
    r.domain = c.u32("domain" + suffix, U"");
    r.extraction = c.u32("code" + suffix, U"");
    r.password = c.u32("password" + suffix, U"");
    r.excLocat = c.integer("code_at" + suffix, 0);
    r.pwLocat = c.integer("password_at" + suffix, 0);
    r.remarks = c.integer("remarks" + suffix, 0);
    return r;
}

// The records against count, rK ("link<TAB>code<TAB>remarks") and pK (position).
void expectRecords(const test::Case& c, const std::vector<LinkRecord>& got) {
    const int count = c.integer("count", -1);
    EXPECT_EQ(got.size(), static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const std::string key = "r" + std::to_string(k + 1);
        const std::string pk = "p" + std::to_string(k + 1);
        EXPECT_TRUE(c.has(key)) << "no " << key << " for a count of " << count;
        const std::string want = c.get(key);
        const int position = c.integer(pk, -1);
        if (k >= static_cast<int>(got.size())) continue;
        EXPECT_EQ(recordText(got[k]), want) << key;
        if (position >= 0) {
            EXPECT_EQ(got[k].position, static_cast<std::size_t>(position)) << pk;
        }
    }
}

std::u32string repeat(const std::u32string& s, std::size_t n) {
    std::u32string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

const std::u32string kLink = U"https://pan.example/s/abc"; // 25 characters
LinkRule panRule() {
    LinkRule r;
    r.name = U"盘";
    r.expression = U"https://pan.example/s/*";
    r.extraction = U"提取码";
    r.password = U"解压密码";
    return r;
}

} // namespace

TEST(Engine, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("engine_cases.cases"), test::casekeys::engine)) {
        const LinkCapture got = getHyperlinksInfo(c.u32("text"), ruleOf(c));
        EXPECT_FALSE(got.failed());
        expectRecords(c, got.records);
        for (const auto& r : got.records) EXPECT_EQ(r.type, c.u32("name", U"R"));
    }
}

// Share texts as users copy them, through the capture of one text (one rule, or two).
TEST(Engine, ShareTexts) {
    for (const auto& c : test::loadCases(test::dataFile("share_texts.cases"), test::casekeys::shareTexts)) {
        CaptureOptions options;
        options.formatted = c.integer("formatted", 0) != 0;
        LinkCapture got = c.has("expr2")
                              ? applyRules(stripLineIndent(c.u32("text")), {ruleOf(c), ruleOf(c, "2")}, options)
                              : captureLinks(c.u32("text"), RuleChoice::one(ruleOf(c)), options);
        EXPECT_FALSE(got.failed());
        expectRecords(c, got.records);
    }
}

// Keyword and code must lie in the 100 characters before the link or the 100 from its
// first character on (200 for passwords); a code that begins inside the window is taken whole.
TEST(Engine, CodeWindows) {
    auto codeAfter = [](std::size_t keywordOffset) {
        // link, filler up to keywordOffset (counted from the link's first character), keyword.
        std::u32string t = kLink + U" " + repeat(U"中", keywordOffset - kLink.size() - 1) + U"提取码：abcd";
        auto r = getHyperlinksInfo(t, panRule()).records;
        return r.size() == 1 ? S(r[0].code) : std::string("?");
    };
    EXPECT_EQ(codeAfter(92), "abcd"); // keyword 92..94, colon 95, code 96..99
    EXPECT_EQ(codeAfter(94), "abcd"); // code at 98..101: begins inside, taken whole
    EXPECT_EQ(codeAfter(96), "");     // code would start at 100

    auto codeBefore = [](std::size_t distance) {
        // keyword + code, filler, then the link; distance = characters from keyword start to link.
        std::u32string head = U"提取码：wxyz";
        std::u32string t = head + repeat(U"中", distance - head.size() - 1) + U"\n" + kLink;
        LinkRule r = panRule();
        r.excLocat = 1;
        auto recs = getHyperlinksInfo(t, r).records;
        return recs.size() == 1 ? S(recs[0].code) : std::string("?");
    };
    EXPECT_EQ(codeBefore(100), "wxyz");
    EXPECT_EQ(codeBefore(101), ""); // keyword cut: "取码：wxyz" no longer holds a keyword

    auto passwordAfter = [](std::size_t keywordOffset) {
        std::u32string t = kLink + U" " + repeat(U"中", keywordOffset - kLink.size() - 1) + U"解压密码：p4ss";
        auto r = getHyperlinksInfo(t, panRule()).records;
        return r.size() == 1 ? S(r[0].remarks) : std::string("?");
    };
    EXPECT_EQ(passwordAfter(190), "解压密码：【p4ss】");
    EXPECT_EQ(passwordAfter(193), "解压密码：【p4ss】"); // 198..201: begins inside, taken whole
    EXPECT_EQ(passwordAfter(196), "");
}

TEST(Engine, TwoRulesOnOneLinkGiveTwoRecordsInTextOrder) {
    std::u32string t = U"第一 https://pan.example/s/abc 提取码：1234\n第二 https://pan.example/s/def";
    LinkRule a = panRule();
    a.name = U"甲";
    LinkRule b;
    b.name = U"乙";
    b.expression = U"https://*";
    auto all = getHyperlinksInfo(t, b).records;
    auto ra = getHyperlinksInfo(t, a).records;
    all.insert(all.end(), ra.begin(), ra.end());
    sortRecords(all);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].position, all[1].position);
    EXPECT_EQ(all[0].link, U"https://pan.example/s/abc");
    EXPECT_EQ(all[0].code, U""); // rule 乙 has no keywords; "" sorts first
    EXPECT_EQ(all[1].code, U"1234");
    EXPECT_EQ(all[1].type, U"甲");
    EXPECT_EQ(all[2].position, all[3].position);
    EXPECT_LT(all[1].position, all[2].position);
}

TEST(Engine, ExpressionThatDoesNotCompileFailsTheCall) {
    LinkRule r;
    r.expression = U"https://pan.example/s/(*";
    const LinkCapture got = getHyperlinksInfo(U"https://pan.example/s/abc", r);
    EXPECT_EQ(got.failure, CaptureFailure::BadExpression);
    EXPECT_TRUE(got.records.empty());
}

TEST(Engine, RuleOperations) {
    const std::u32string cls = U"[^\\s" + linkStopClass() + U"]";
    EXPECT_EQ(convertExpression(U"a*b*"), U"a(?-i:" + cls + U"+)b(?-i:" + cls + U"+)");
    EXPECT_EQ(convertExpression(U"a*?b*+"), U"a(?-i:" + cls + U"+?)b(?-i:" + cls + U"++)");
    EXPECT_EQ(convertExpression(U"a*{2}"), U"a(?-i:" + cls + U")+{2}");
    EXPECT_TRUE(isCorrectRegular(U"提取码|密码"));
    EXPECT_TRUE(isCorrectRegular(U""));
    EXPECT_FALSE(isCorrectRegular(U"提取码("));
    const std::pair<const char*, const char*> domains[] = {
        {"https://pan.example", "https://pan.example"},
        {"https://pan.example/", "https://pan.example"},
        {"ftp://files.example.org", "ftp://files.example.org"},
        {"pan.example", "http://pan.example"},
        {"pan.example/s/abc", "http://pan.example"},
        {"https://pan.example/s", ""},
        {"HTTPS://pan.example", ""},
        {"https://pan.example:8080", ""},
        {"https://localhost", ""},
        {"localhost", ""},
        {"", ""},
    };
    for (auto [in, out] : domains) EXPECT_EQ(S(rectifyDomain(U(in))), out) << in;
    EXPECT_EQ(supplementWhole(U"/s/abc", U"https://pan.example"), U"https://pan.example/s/abc");
    EXPECT_EQ(supplementWhole(U"pan.example/s/abc", U"https://pan.example"), U"https://pan.example/s/abc");
    EXPECT_EQ(supplementWhole(U"HTTPS://Pan.Example/s", U"https://pan.example"), U"HTTPS://Pan.Example/s");
    EXPECT_EQ(supplementWhole(U"s/abc", U""), U"s/abc");
    EXPECT_EQ(getRemarks(U"a\nb\nc", 4, 2), U"a\nb");
    EXPECT_EQ(getRemarks(U"a\nb\nc", 99, 1), U"c"); // a position past the end counts as the end
    EXPECT_EQ(stripLineIndent(U"  a\n\n\t\u3000b\r\n   \r\nc  \n"), U"a\nb\r\nc  \n");
}

TEST(Engine, HostileInputReturns) {
    // A 1 MB line, a 10 MB text, and a pattern prone to catastrophic backtracking.
    std::u32string oneLine = repeat(U"中a", 500'000);
    LinkRule domainRule;
    domainRule.expression = U"/s/*";
    domainRule.domain = U"https://pan.example";
    domainRule.extraction = U"提取码";
    domainRule.remarks = 3;
    EXPECT_TRUE(getHyperlinksInfo(oneLine, domainRule).records.empty());

    std::u32string big;
    while (big.size() < 10'000'000)
        big += U"某个论坛帖子的正文。https://pan.example/s/x" + std::u32string(1, U'a' + big.size() % 26) +
               U" 提取码：ab12\n";
    auto recs = getHyperlinksInfo(big, panRule()).records;
    EXPECT_GT(recs.size(), 200'000u);
    EXPECT_EQ(recs.back().code, U"ab12");

    LinkRule evil;
    evil.expression = U"(a+)+$";
    // It compiles; its search runs into the match limit, and the capture is given up whole.
    EXPECT_EQ(getHyperlinksInfo(repeat(U"a", 5000) + U"b", evil).failure, CaptureFailure::OverLimit);
}
