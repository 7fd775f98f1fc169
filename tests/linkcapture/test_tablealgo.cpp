// Row algorithms: the four moves (case table) and de-duplication, checked against a
// direct rendering of the pairwise rule on random tables.
#include "common/casetable.h"
#include "linkcapture/tablealgo.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace quenlor;
using namespace quenlor::linkcapture;

namespace {

std::vector<std::size_t> places(const std::string& s) { // "2,4" -> {1, 3}
    std::vector<std::size_t> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(std::stoul(item) - 1);
    return out;
}

// The pairwise rule as stated for the table: rows visited in order, each compared with
// every other remaining row; the one with less information goes (R itself on a tie).
std::vector<std::size_t> pairwiseDedup(const std::vector<DedupKey>& rows) {
    std::vector<bool> gone(rows.size(), false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (gone[r]) continue;
        for (std::size_t s = 0; s < rows.size(); ++s) {
            if (s == r || gone[s] || rows[r].link != rows[s].link) continue;
            std::size_t loser = r;
            if (rows[r].codeLength != rows[s].codeLength)
                loser = rows[r].codeLength < rows[s].codeLength ? r : s;
            else if (rows[r].remarksLength != rows[s].remarksLength)
                loser = rows[r].remarksLength < rows[s].remarksLength ? r : s;
            gone[loser] = true;
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!gone[i]) kept.push_back(i);
    return kept;
}

LinkRow row(const char32_t* link, const char32_t* code, const char32_t* remarks) {
    return LinkRow{0, link, code, remarks, U"R"};
}

} // namespace

TEST(TableAlgo, MovesCaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("moves.cases"),
                                         {.required = {"rows", "move", "selected", "order", "after", "count"}})) {
        const std::size_t n = static_cast<std::size_t>(c.integer("rows", 0));
        const std::string move = c.at("move");
        auto sel = places(c.at("selected"));
        if (move != "top" && move != "up" && move != "down" && move != "bottom") {
            ADD_FAILURE() << "unknown move " << move;
            continue;
        }
        MoveResult r = move == "top"    ? moveTop(n, sel)
                       : move == "up"   ? moveUp(n, sel)
                       : move == "down" ? moveDown(n, sel)
                                        : moveBottom(n, sel);
        EXPECT_EQ(r.order, places(c.at("order")));
        EXPECT_EQ(r.selected, places(c.at("after")));
        EXPECT_EQ(r.count, static_cast<std::size_t>(c.integer("count", -1)));
    }
}

TEST(TableAlgo, DedupKeepsTheRowWithMostInformation) {
    // A without code, B with a four-character code, C as long a code and a remark: C stays.
    std::vector<LinkRow> rows = {row(U"L", U"", U""), row(U"M", U"", U""), row(U"L", U"abcd", U""),
                                 row(U"L", U"efgh", U"x")};
    EXPECT_EQ(cleanRepeat(rows), (std::vector<std::size_t>{1, 3}));
    // Equal information: the lower row stays.
    EXPECT_EQ(cleanRepeat(std::vector<LinkRow>{row(U"L", U"ab", U"c"), row(U"L", U"xy", U"z")}),
              (std::vector<std::size_t>{1}));
    // Letter case matters.
    EXPECT_EQ(cleanRepeat(std::vector<LinkRow>{row(U"http://a/B", U"", U""), row(U"http://a/b", U"", U"")}),
              (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(cleanRepeat(std::vector<LinkRow>{}).empty());
}

TEST(TableAlgo, DedupAgreesWithThePairwiseRule) {
    std::mt19937 rng(7);
    const std::u32string links[] = {U"a", U"b", U"c", U"d"};
    for (int round = 0; round < 3000; ++round) {
        std::vector<DedupKey> rows(rng() % 9);
        for (auto& k : rows) k = {links[rng() % 4], rng() % 3, rng() % 3};
        ASSERT_EQ(cleanRepeat(rows), pairwiseDedup(rows)) << "round " << round;
    }
}

TEST(TableAlgo, Renumbering) {
    std::vector<LinkRow> rows = {row(U"a", U"", U""), row(U"b", U"", U"")};
    rows[0].index = 9;
    updateItemIndex(rows);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[1].index, 2);
}
