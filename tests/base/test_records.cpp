// The text form of records: what is written reads back as the same text, the two ways of
// writing a field (from its text, from its UTF-8) agree, and a field as read is written
// back unchanged when it is plain.
#include "base/records.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <random>

using namespace quenlor;

namespace {

// Texts with every character the form escapes, unknown escapes written as text, CJK and a
// character outside the BMP.
std::u32string randomText(std::mt19937& g) {
    static const std::u32string alphabet = U"ab\\\t\n\r 提取码\U0001F600ntr\"\x01\x7f";
    std::u32string s(g() % 12, U' ');
    for (char32_t& c : s) c = alphabet[g() % alphabet.size()];
    return s;
}

} // namespace

TEST(Records, WrittenFieldsReadBackAsTheirText) {
    std::mt19937 g(7);
    for (int i = 0; i < 2000; ++i) {
        const std::vector<std::u32string> fields = {randomText(g), randomText(g), randomText(g)};
        const std::string line = records::line(fields);
        ASSERT_EQ(line.back(), '\n');
        ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line";
        const auto rows = records::parse(line, 3);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], fields);
        // From the UTF-8 bytes the same line comes out.
        std::string fromBytes;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (f) fromBytes += '\t';
            records::appendField(fromBytes, std::string_view(text::toUtf8(fields[f])));
        }
        EXPECT_EQ(fromBytes + "\n", line);
        // A written field is plain or is written back the same way.
        std::u32string scratch;
        for (const auto& f : fields) {
            std::string written;
            records::appendField(written, f);
            std::string again;
            records::appendNormalized(again, written, scratch);
            EXPECT_EQ(again, written);
            EXPECT_EQ(records::fieldLength(written, scratch), f.size());
        }
    }
}

TEST(Records, FieldsAsReadFromOtherWriters) {
    struct Case {
        std::string field, normalized;
        std::u32string text;
    } cases[] = {
        {"plain 提取码", "plain 提取码", U"plain 提取码"},
        {"a\\x", "a\\\\x", U"a\\x"},             // an unknown escape is text
        {"end\\", "end\\\\", U"end\\"},          // so is a backslash at the end
        {"a\\\\x", "a\\\\x", U"a\\x"},           // the same text written escaped
        {"cr\rlf", "cr\\rlf", U"cr\rlf"},        // a CR as it came
        {"\xff", "\xef\xbf\xbd", U"\uFFFD"},     // invalid UTF-8
        {"\xe4\xb8", "\xef\xbf\xbd", U"\uFFFD"}, // a cut sequence
        {"\\t\\n\\r", "\\t\\n\\r", U"\t\n\r"},
    };
    std::u32string scratch;
    for (const Case& c : cases) {
        std::u32string decoded;
        records::decodeField(c.field, decoded);
        EXPECT_EQ(decoded, c.text) << c.field;
        std::string out;
        records::appendNormalized(out, c.field, scratch);
        EXPECT_EQ(out, c.normalized) << c.field;
        EXPECT_EQ(records::fieldLength(c.field, scratch), c.text.size()) << c.field;
    }
}

TEST(Records, LinesAndTheirFaults) {
    std::vector<std::vector<std::string>> seen;
    records::forEachRecord("1\ta\r\n\n2\tb\n3\t\n", 2, [&](const std::vector<std::string_view>& f) {
        seen.push_back({std::string(f[0]), std::string(f[1])});
    });
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"1", "a"}, {"2", "b"}, {"3", ""}}));
    try {
        records::parse("1\ta\tb\n\n1\tonly\n", 3);
        FAIL() << "a line with two fields";
    } catch (const records::Malformed& e) {
        EXPECT_STREQ(e.what(), "line 3: expected 3 fields, found 2");
    }
    EXPECT_EQ(records::parseIndex(U"-12"), -12);
    for (const std::u32string bad : {U"", U"+1", U" 1", U"1x", U"99999999999999999999"})
        EXPECT_FALSE(records::parseIndex(bad)) << text::toUtf8(bad);
    std::string numbered;
    records::appendNumbered(numbered, 3, {std::u32string_view(U"a\tb"), U"码"});
    records::appendNumbered(numbered, 4, {std::string_view("c\\"), "码"});
    EXPECT_EQ(numbered, "3\ta\\tb\t码\n4\tc\\\\\t码\n");
}

TEST(Records, Json) {
    EXPECT_EQ(records::jsonString(U"q\"b\\n\n\x01\x1f\x7f码\U0001F600"), "\"q\\\"b\\\\n\\n\\u0001\\u001f\x7f码😀\"");
    EXPECT_EQ(records::json({"a", "b"}, {}), "[]\n");
    EXPECT_EQ(records::json({"a", "b"}, {{U"1", U"x"}, {U"2", U""}}),
              "[\n {\"a\": \"1\", \"b\": \"x\"},\n {\"a\": \"2\", \"b\": \"\"}\n]\n");
}
