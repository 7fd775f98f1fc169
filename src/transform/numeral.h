#pragma once
// Chinese numerals.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenlor::publicMethods {

class NumeralDomainError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

// Everyday (一十万零一百) or formal (壹拾万零壹佰) Chinese numeral of a number from 0 to
// 16 digits; throws NumeralDomainError for a negative number or one of 17 digits or more.
// An all-zero group of four digits writes nothing (100000000: 一亿, 100000001: 一亿零一).
std::u32string convertDigit2Chinese(std::int64_t number, bool formal = false);
// The same for the decimal digits of a number: style 1 gives the everyday numeral, any
// other style the formal one. Leading zeros are dropped; throws NumeralDomainError for
// an empty text, any character other than 0-9, or more than 16 significant digits.
std::u32string convertDigit2Chinese(std::string_view digits, int style);
// The form most readers write: an everyday numeral that begins with 一十 drops the 一
// (十, 十九, 十万); any other numeral is returned as it is (一百一十 keeps its 一).
std::u32string withCommonTen(std::u32string numeral);

} // namespace quenlor::publicMethods
