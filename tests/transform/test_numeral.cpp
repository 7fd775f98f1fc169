#include "transform/numeral.h"

#include "common/casetable.h"
#include "transform/casekeys.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quenlor {
namespace {

using publicMethods::convertDigit2Chinese;
using publicMethods::NumeralDomainError;

TEST(Numeral, CaseTable) {
    for (const auto& c : test::loadCases(test::dataFile("numeral.cases"), test::casekeys::numeral)) {
        const std::string& number = c.at("number");
        if (c.integer("error", 0)) {
            EXPECT_THROW(convertDigit2Chinese(number, 1), NumeralDomainError);
            EXPECT_THROW(convertDigit2Chinese(number, 0), NumeralDomainError);
            continue;
        }
        EXPECT_EQ(text::toUtf8(convertDigit2Chinese(number, 1)), c.at("everyday"));
        EXPECT_EQ(text::toUtf8(convertDigit2Chinese(number, 0)), c.at("formal"));
        EXPECT_EQ(text::toUtf8(publicMethods::withCommonTen(convertDigit2Chinese(number, 1))),
                  c.get("ten", c.at("everyday")));
        if (number.size() < 19 && number.find_first_not_of("0123456789") == std::string::npos) {
            std::int64_t n = std::stoll(number);
            EXPECT_EQ(text::toUtf8(convertDigit2Chinese(n, false)), c.at("everyday"));
            EXPECT_EQ(text::toUtf8(convertDigit2Chinese(n, true)), c.at("formal"));
        }
    }
}

TEST(Numeral, EveryStyleButOneIsFormal) {
    EXPECT_EQ(convertDigit2Chinese("12", 1), U"一十二");
    for (int style : {0, 2, -1, 100}) EXPECT_EQ(convertDigit2Chinese("12", style), U"壹拾贰") << style;
}

TEST(Numeral, IntegerOutsideDomain) {
    EXPECT_THROW(convertDigit2Chinese(std::int64_t{-1}), NumeralDomainError);
    EXPECT_THROW(convertDigit2Chinese(std::int64_t{10000000000000000}), NumeralDomainError);
    EXPECT_NO_THROW(convertDigit2Chinese(std::int64_t{9999999999999999}));
}

} // namespace
} // namespace quenlor
