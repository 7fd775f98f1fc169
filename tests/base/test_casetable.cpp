#include "common/casetable.h"

#include <gtest/gtest.h>

using quenlor::test::parseCases;

TEST(CaseTable, ParsesBlocksAndEscapes) {
    auto cases = parseCases("# comment\n[one]\ntext: a\\nb\\u4e2d\nempty:\n[two]\nk: v\n", "t");
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].at("text"), "a\nb中");
    EXPECT_EQ(cases[0].at("empty"), "");
    EXPECT_EQ(cases[1].id, "two");
}

TEST(CaseTable, FailsLoudlyOnMalformedInput) {
    EXPECT_THROW(parseCases("k: v\n", "t"), std::runtime_error);              // outside a case
    EXPECT_THROW(parseCases("[a]\nno colon\n", "t"), std::runtime_error);     // not key: value
    EXPECT_THROW(parseCases("[a]\n[a]\n", "t"), std::runtime_error);          // duplicate id
    EXPECT_THROW(parseCases("[a]\nk: 1\nk: 2\n", "t"), std::runtime_error);   // duplicate key
    EXPECT_THROW(parseCases("[a]\nk: \\q\n", "t"), std::runtime_error);       // bad escape
    EXPECT_THROW(parseCases("[a]\nk: \\u12\n", "t"), std::runtime_error);     // short escape
}
