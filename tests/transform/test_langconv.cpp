#include "common/casetable.h"
#include "transform/casekeys.h"
#include "transform/langconv.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>
#include <random>

namespace {

using namespace quenlor;
using langconv::ConvertMap;
using langconv::Node;

TEST(Langconv, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("langconv.cases"), test::casekeys::langconv)) {
        const std::u32string in = c.u32("input");
        const std::string& dir = c.at("dir");
        EXPECT_TRUE(dir == "s2t" || dir == "t2s") << "unknown dir " << dir;
        const std::u32string got = dir == "s2t" ? publicMethods::convertS2T(in) : publicMethods::convertT2S(in);
        EXPECT_EQ(text::toUtf8(got), c.at("expect"));
        EXPECT_EQ(got.size(), in.size());
    }
}

// The converter as the rules state it, with every path kept and its text copied:
// the reference for the bounded converter.
class ReferenceConverter {
public:
    explicit ReferenceConverter(const ConvertMap& map) : map_(map) {}
    std::u32string convert(std::u32string_view text) {
        result_.clear();
        machines_.assign(1, Path{});
        for (char32_t c : text) feed(c);
        machines_.erase(
            std::remove_if(machines_.begin(), machines_.end(), [](const Path& p) { return p.state != END; }),
            machines_.end());
        if (!machines_.empty()) clean();
        return result_;
    }

private:
    enum State { START, END, WAIT_TAIL, FAIL };
    struct Path {
        State state = START;
        std::u32string final, pool;
        int len = 0;
    };
    enum Kind { MATCHED_SWITCH, CONNECTOR, TAIL };
    static Kind kind(const Node& n) {
        if (n.have_child) return n.is_tail ? MATCHED_SWITCH : CONNECTOR;
        return TAIL;
    }
    void feed(char32_t c) {
        std::vector<Path> copies;
        for (Path& p : machines_) {
            const Node n = map_.lookup(p.pool + c);
            const Kind k = kind(n);
            const Path before = p;
            auto copy = [&] {
                Path q = before;
                q.state = WAIT_TAIL;
                q.pool = n.from_word;
                copies.push_back(q);
            };
            if (p.state == START || p.state == END) {
                if (k != TAIL) copy();
                p.final += n.to_word;
                p.len += 1;
                p.state = END;
            } else {
                ASSERT_EQ(p.state, WAIT_TAIL);
                if (k == TAIL && n.is_original) {
                    p.state = FAIL;
                } else if (k == CONNECTOR) {
                    p.pool = n.from_word;
                } else {
                    if (k == MATCHED_SWITCH) copy();
                    p.final += n.to_word;
                    p.len += 1;
                    p.pool.clear();
                    p.state = END;
                }
            }
        }
        machines_.insert(machines_.end(), copies.begin(), copies.end());
        machines_.erase(
            std::remove_if(machines_.begin(), machines_.end(), [](const Path& p) { return p.state == FAIL; }),
            machines_.end());
        if (std::all_of(machines_.begin(), machines_.end(), [](const Path& p) { return p.state == END; })) clean();
    }
    void clean() {
        std::stable_sort(machines_.begin(), machines_.end(),
                         [](const Path& a, const Path& b) { return a.len < b.len; });
        result_ += machines_.front().final;
        machines_.assign(1, Path{});
    }

    const ConvertMap& map_;
    std::vector<Path> machines_;
    std::u32string result_;
};

std::u32string randomText(std::mt19937& rng, std::u32string_view alphabet, std::size_t maxLen) {
    std::uniform_int_distribution<std::size_t> len(0, maxLen), pick(0, alphabet.size() - 1);
    std::u32string s(len(rng), U' ');
    for (char32_t& c : s) c = alphabet[pick(rng)];
    return s;
}

// A small dictionary whose words overlap in every way, with targets that tell the cuts
// apart: prefixes that are words and prefixes that are not, words that map to themselves.
TEST(Langconv, BoundedEqualsReferenceOnOverlappingWords) {
    const langconv::Dictionary dict = {
        {U"a", U"A"},       {U"ab", U"xy"}, {U"abc", U"123"}, {U"b", U"B"},   {U"bc", U"pq"},
        {U"bcd", U"789"},   {U"cd", U"CD"}, {U"c", U"c"},     {U"da", U"ee"}, {U"dab", U"fgh"},
        {U"abcd", U"wxyz"}, {U"ba", U"ba"}, {U"eab", U"EAB"}, {U"ee", U"ff"}, {U"bca", U"uvw"},
    };
    const ConvertMap map("test-overlap", dict);
    ReferenceConverter ref(map);
    std::mt19937 rng(7);
    for (int i = 0; i < 4000; ++i) {
        const std::u32string t = randomText(rng, U"abcdef", 16);
        langconv::Converter conv(map);
        ASSERT_EQ(text::toUtf8(conv.convert(t)), text::toUtf8(ref.convert(t))) << text::toUtf8(t);
    }
}

TEST(Langconv, BoundedEqualsReferenceOnTheDictionaries) {
    ReferenceConverter s2t(langconv::mapNamed("zh-hant")), t2s(langconv::mapNamed("zh-hans"));
    std::mt19937 rng(11);
    const std::u32string_view simplified = U"后台参与制作干涉杯打印机帮助文件头发很长一只猫龙里面条关系中国人民";
    const std::u32string_view traditional = U"後臺乾坤杯印表機說明檔案頭髮餘畫鍾著名覆蓋翻來覆去顯";
    for (int i = 0; i < 2000; ++i) {
        const std::u32string a = randomText(rng, simplified, 12);
        ASSERT_EQ(text::toUtf8(publicMethods::convertS2T(a)), text::toUtf8(s2t.convert(a))) << text::toUtf8(a);
        const std::u32string b = randomText(rng, traditional, 12);
        ASSERT_EQ(text::toUtf8(publicMethods::convertT2S(b)), text::toUtf8(t2s.convert(b))) << text::toUtf8(b);
    }
}

// Without a commit point for the whole text the paths would double with every character.
TEST(Langconv, LongRunWithoutCommitPointStaysLinear) {
    std::u32string in, expect;
    for (int i = 0; i < 100000; ++i) {
        in += U"后台";
        expect += U"後臺";
    }
    EXPECT_EQ(publicMethods::convertS2T(in), expect);
}

// The tables compiled in are the maps of the dictionary files, laid out as the converter
// lays out a dictionary given at run time.
TEST(Langconv, BuiltInTablesAreTheDictionaries) {
    for (const auto& [name, file] : {std::pair{"zh-hant", "zh2hant.txt"}, std::pair{"zh-hans", "zh2hans.txt"}}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QUENLOR_DICT_DIR) + "/" + file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const ConvertMap built("built", langconv::parseDictionary(bytes));
        const langconv::Table& a = built.table();
        const langconv::Table& b = langconv::mapNamed(name).table();
        ASSERT_EQ(a.nodeCount, b.nodeCount);
        ASSERT_EQ(a.poolSize, b.poolSize);
        ASSERT_EQ(a.pageCount, b.pageCount);
        const auto same = [](const auto* x, const auto* y, std::size_t n) {
            return std::ranges::equal(std::span(x, n), std::span(y, n));
        };
        EXPECT_TRUE(same(a.childBegin, b.childBegin, a.nodeCount + 1));
        EXPECT_TRUE(same(a.label, b.label, a.nodeCount));
        EXPECT_TRUE(same(a.targetBegin, b.targetBegin, a.nodeCount + 1));
        EXPECT_TRUE(same(a.pool, b.pool, a.poolSize));
        EXPECT_TRUE(same(a.rootPage, b.rootPage, 0x1100));
        EXPECT_TRUE(same(a.rootNode, b.rootNode, std::size_t(a.pageCount) * 256));
    }
}

TEST(Langconv, LookupFollowsTheEntryRules) {
    const ConvertMap& map = langconv::mapNamed("zh-hant");
    const Node word = map.lookup(U"头发");
    EXPECT_FALSE(word.is_original);
    EXPECT_TRUE(word.is_tail);
    EXPECT_EQ(word.to_word, U"頭髮");
    const Node absent = map.lookup(U"ABC");
    EXPECT_TRUE(absent.is_original);
    EXPECT_TRUE(absent.is_tail);
    EXPECT_FALSE(absent.have_child);
    EXPECT_TRUE(absent.is_original_long_word());
    EXPECT_EQ(absent.to_word, U"ABC");
    // 帮助文 only begins 帮助文件: an entry that is no word keeps its own text.
    const Node prefix = map.lookup(U"帮助文");
    EXPECT_FALSE(prefix.is_original);
    EXPECT_FALSE(prefix.is_tail);
    EXPECT_TRUE(prefix.have_child);
    EXPECT_EQ(prefix.to_word, U"帮助文");
}

TEST(Langconv, LaterListingOfAKeyCounts) {
    const ConvertMap map("test-dup", {{U"x", U"1"}, {U"x", U"2"}, {U"xy", U"ab"}, {U"xy", U"cd"}});
    EXPECT_EQ(langconv::Converter(map).convert(U"x xy"), U"2 cd");
    EXPECT_EQ(map.size(), 2u);
}

TEST(Langconv, OddCharactersPassThrough) {
    // U+FFFD stands for what the decoders could not read; astral characters are one each.
    const std::u32string in = U"\uFFFD\U0001F600后\U0010FFFF";
    const std::u32string out = publicMethods::convertS2T(in);
    EXPECT_EQ(out, U"\uFFFD\U0001F600後\U0010FFFF");
    // Values beyond Unicode never come from the decoders; they still pass unchanged.
    const std::u32string odd = {char32_t(0xD800), char32_t(0x110000), char32_t(0xFFFFFFFF)};
    EXPECT_EQ(publicMethods::convertT2S(odd), odd);
}

} // namespace
