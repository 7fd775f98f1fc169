#pragma once
// Chinese numerals.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quenlor::publicMethods {

class NumeralDomainError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

// Everyday (一十万零一百) or formal (壹拾萬...) Chinese numeral of a number; throws
// NumeralDomainError outside the supported range.
std::u32string convertDigit2Chinese(std::int64_t number, bool formal = false);

} // namespace quenlor::publicMethods
