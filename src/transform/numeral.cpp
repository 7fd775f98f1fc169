#include "transform/numeral.h"

#include <array>
#include <string>

namespace quenlor::publicMethods {

namespace {

constexpr std::u32string_view kEverydayDigits = U"零一二三四五六七八九";
constexpr std::u32string_view kFormalDigits = U"零壹贰叁肆伍陆柒捌玖";
constexpr std::u32string_view kEverydayUnits = U" 十百千";
constexpr std::u32string_view kFormalUnits = U" 拾佰仟";
constexpr std::array<std::u32string_view, 4> kGroupUnits = {U"", U"万", U"亿", U"兆"};
constexpr std::size_t kMaxDigits = 16;

// One group of up to four digits, highest place first.
std::u32string writeGroup(std::string_view group, bool formal) {
    std::u32string_view digitChars = formal ? kFormalDigits : kEverydayDigits;
    std::u32string_view unitChars = formal ? kFormalUnits : kEverydayUnits;
    std::u32string out;
    bool pendingZero = false;
    bool anyNonZero = false;
    for (std::size_t i = 0; i < group.size(); ++i) {
        int d = group[i] - '0';
        std::size_t place = group.size() - 1 - i;
        if (d == 0) {
            pendingZero = true;
            continue;
        }
        // A run of zeros followed by a non-zero digit inside the group is one 零.
        if (pendingZero) out += U'零';
        pendingZero = false;
        anyNonZero = true;
        out += digitChars[d];
        if (place > 0) out += unitChars[place];
    }
    if (!anyNonZero) return U"零";
    return out;
}

} // namespace

std::u32string convertDigit2Chinese(std::string_view digits, int style) {
    if (digits.empty()) throw NumeralDomainError("empty number");
    for (char c : digits)
        if (c < '0' || c > '9') throw NumeralDomainError("not a decimal number: " + std::string(digits));
    std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
    if (digits.size() > kMaxDigits) throw NumeralDomainError("more than 16 digits: " + std::string(digits));

    bool formal = style != 1;
    std::size_t groups = (digits.size() + 3) / 4;
    std::size_t headLen = digits.size() - (groups - 1) * 4;
    std::u32string out;
    std::size_t pos = 0;
    for (std::size_t g = groups; g-- > 0;) {
        std::size_t len = (g == groups - 1) ? headLen : 4;
        out += writeGroup(digits.substr(pos, len), formal);
        out += kGroupUnits[g];
        pos += len;
    }
    // The 零 of an all-zero lowest group goes.
    if (out.size() > 1 && out.back() == U'零') out.pop_back();
    return out;
}

std::u32string convertDigit2Chinese(std::int64_t number, bool formal) {
    if (number < 0) throw NumeralDomainError("negative number: " + std::to_string(number));
    return convertDigit2Chinese(std::to_string(number), formal ? 0 : 1);
}

} // namespace quenlor::publicMethods
