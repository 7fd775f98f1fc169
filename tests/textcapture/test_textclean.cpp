#include "textcapture/textclean.h"

#include "textcapture/htmltext.h"

#include "common/casetable.h"
#include "textcapture/casekeys.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlor {
namespace {

using namespace textcapture;

std::string utf8(const std::u32string& s) { return text::toUtf8(s); }

TEST(Intercept, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("intercept.cases"), test::casekeys::intercept)) {
        InterceptOptions o;
        o.model = c.integer("mode", 0);
        o.matchHandle = c.integer("match", 0);
        o.includeHandle = c.integer("keys", 0);
        o.key1 = c.u32("key1", U"");
        o.key2 = c.u32("key2", U"");
        o.length1 = c.integer("len1", 50);
        o.length2 = c.integer("len2", 100);
        EXPECT_EQ(utf8(interceptText(c.u32("text"), o)), c.at("expect"));
    }
}

TEST(HtmlCleaning, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("html.cases"), test::casekeys::html)) {
        EXPECT_EQ(utf8(getHtml2Text(c.u32("html"))), c.at("expect"));
    }
}

TEST(IsMarkup, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("ismarkup.cases"), {.required = {"text", "expect"}})) {
        EXPECT_EQ(isMarkup(c.u32("text")), c.integer("expect", -1) == 1);
    }
}

TEST(CharacterReferences, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("references.cases"), {.required = {"text", "expect"}})) {
        EXPECT_EQ(utf8(decodeCharacterReferences(c.u32("text"))), c.at("expect"));
    }
}

// Every name of the table is found, the legacy ones also without ";".
TEST(CharacterReferences, WholeTableDecodes) {
    EXPECT_EQ(decodeCharacterReferences(U"&zwnj;&Aacute;&Aacute&CounterClockwiseContourIntegral;"),
              U"\u200C\u00C1\u00C1\u2233");
}

TEST(TextContent, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("content.cases"), test::casekeys::content)) {
        if (c.has("blankline0") || c.has("blankline1")) {
            int form = c.has("blankline1") ? 1 : 0;
            EXPECT_EQ(utf8(publicMethods::deleteBlankLine(c.u32("text"), form)), c.at("expect"));
            continue;
        }
        TextOptions o;
        o.cleanHtml = c.integer("html", 0) != 0;
        o.formatted = c.integer("formatted", 0) != 0;
        o.blankLink = c.integer("blank", 0) != 0;
        o.blankIndent = c.integer("indent", 0) != 0;
        o.intercept.model = c.integer("mode", 0);
        o.intercept.matchHandle = c.integer("match", 0);
        o.intercept.includeHandle = c.integer("keys", 0);
        o.intercept.key1 = c.u32("key1", U"");
        o.intercept.key2 = c.u32("key2", U"");
        o.index.style = c.u32("style", U"无序号");
        o.index.startIndex = c.integer("start", 1);
        o.index.counter = c.integer("counter", 0);
        o.index.enter = c.integer("enter", 0) != 0;
        EXPECT_EQ(utf8(getTextContent(c.u32("text"), o)), c.at("expect"));
    }
}

TEST(IndexFormat, Placeholders) {
    EXPECT_TRUE(isCorrectIndexFormat(U"第1节"));
    EXPECT_TRUE(isCorrectIndexFormat(U"一"));
    EXPECT_TRUE(isCorrectIndexFormat(U"壹"));
    EXPECT_TRUE(isCorrectIndexFormat(U"第十章"));
    EXPECT_TRUE(isCorrectIndexFormat(U"１"));
    EXPECT_FALSE(isCorrectIndexFormat(U"第章"));
    EXPECT_FALSE(isCorrectIndexFormat(U"第2章"));
    EXPECT_FALSE(isCorrectIndexFormat(U""));
}

TEST(KeyHandling, OpeningAndClosing) {
    EXPECT_TRUE(keyLenght(0).opening && keyLenght(0).closing);
    EXPECT_TRUE(!keyLenght(1).opening && !keyLenght(1).closing);
    EXPECT_TRUE(keyLenght(2).opening && !keyLenght(2).closing);
    EXPECT_TRUE(!keyLenght(3).opening && keyLenght(3).closing);
}

// Text that is not markup at all survives the cleaning unchanged apart from its white space.
TEST(HtmlCleaning, PlainTextKeepsEveryCharacter) {
    std::u32string plain = U"第一章 a&amp;b \u00e9\U0001F600 x<y\n\n  \t第二段 <b then c>";
    TextOptions o;
    o.blankLink = o.blankIndent = false;
    EXPECT_EQ(getTextContent(plain, o), plain);
}

// Inputs that would take quadratic time in a naive scan finish (the test runner's
// timeout catches a hang); the results keep the text.
TEST(BadInput, LargeAndPathologicalInputs) {
    std::u32string manyStarts;
    for (int i = 0; i < 200000; ++i) manyStarts += U"<script x";
    EXPECT_EQ(getHtml2Text(manyStarts), manyStarts);

    std::u32string brs;
    for (int i = 0; i < 200000; ++i) brs += U"</p ";
    brs += U">tail<br";
    EXPECT_EQ(getHtml2Text(brs), U"\ntail<br");

    std::u32string chapters;
    for (int i = 0; i < 200000; ++i) chapters += U"ab。";
    InterceptOptions o;
    o.model = 4;
    o.key1 = U"zzz";
    o.key2 = U"。";
    std::u32string r = interceptText(chapters, o);
    EXPECT_EQ(r.size(), 200000u * 4 - 1);
    o.key1 = U"ab";
    o.key2 = U"";
    EXPECT_FALSE(interceptText(chapters.substr(0, 30000), o).empty());
    o.model = 5;
    o.key1 = U"";
    EXPECT_EQ(interceptText(chapters, o), chapters);
}

// A keyword whose search runs over the engine's limits counts as not found: every line
// is kept.
TEST(BadInput, BacktrackingKeywordCountsAsNotFound) {
    std::u32string line(40, U'a');
    std::u32string text;
    for (int i = 0; i < 2000; ++i) text += line + U"\n";
    InterceptOptions o;
    o.model = 6;
    o.key1 = U"(a|aa)+[^a]";
    EXPECT_EQ(interceptText(text, o), text.substr(0, text.size() - 1));
}

TEST(BadInput, HugeDocumentWithBody) {
    std::u32string html = U"<html><body>";
    std::u32string para = U"<p>" + std::u32string(200, U'字') + U"</p>";
    while (html.size() < 10'000'000 / 4) html += para;
    html += U"</body></html>";
    std::u32string out = getHtml2Text(html);
    EXPECT_EQ(out.size(), (html.size() - 26) / para.size() * 201);
}

TEST(BadInput, DeeplyNestedAndUnbalancedMarkup) {
    std::u32string html = U"<body>";
    for (int i = 0; i < 100000; ++i) html += U"<div><span>";
    html += U"x";
    std::u32string out = getHtml2Text(html);
    EXPECT_NE(out.find(U'x'), std::u32string::npos);
    EXPECT_NO_THROW(getHtml2Text(U"<body><<<>>>&&&;</b</body"));
    EXPECT_NO_THROW(getHtml2Text(std::u32string(U"<body>a\0b</body>", 16)));
}

} // namespace
} // namespace quenlor
