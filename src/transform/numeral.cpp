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

// One group of up to four digits, highest place first, holding at least one non-zero
// digit. Zeros before a non-zero digit are one 零 (also at the top of the group);
// zeros after the last non-zero digit are silent.
std::u32string writeGroup(std::string_view group, bool formal) {
    std::u32string_view digitChars = formal ? kFormalDigits : kEverydayDigits;
    std::u32string_view unitChars = formal ? kFormalUnits : kEverydayUnits;
    std::u32string out;
    bool pendingZero = false;
    for (std::size_t i = 0; i < group.size(); ++i) {
        int d = group[i] - '0';
        std::size_t place = group.size() - 1 - i;
        if (d == 0) {
            pendingZero = true;
            continue;
        }
        if (pendingZero) out += U'零';
        pendingZero = false;
        out += digitChars[d];
        if (place > 0) out += unitChars[place];
    }
    return out;
}

} // namespace

std::u32string convertDigit2Chinese(std::string_view digits, int style) {
    if (digits.empty()) throw NumeralDomainError("empty number");
    for (char c : digits)
        if (c < '0' || c > '9') throw NumeralDomainError("not a decimal number: " + std::string(digits));
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return U"零";
    digits = digits.substr(first);
    if (digits.size() > kMaxDigits) throw NumeralDomainError("more than 16 digits: " + std::string(digits));

    bool formal = style != 1;
    std::size_t groups = (digits.size() + 3) / 4;
    std::size_t headLen = digits.size() - (groups - 1) * 4;
    std::u32string out;
    // An all-zero group writes nothing, nor its unit; the next group that writes
    // something then begins with one 零 (the highest group is never all zeros).
    bool afterZeroGroup = false;
    std::size_t pos = 0;
    for (std::size_t g = groups; g-- > 0;) {
        std::size_t len = (g == groups - 1) ? headLen : 4;
        std::string_view group = digits.substr(pos, len);
        pos += len;
        if (group.find_first_not_of('0') == std::string_view::npos) {
            afterZeroGroup = true;
            continue;
        }
        std::u32string written = writeGroup(group, formal);
        if (afterZeroGroup && written.front() != U'零') out += U'零';
        afterZeroGroup = false;
        out += written;
        out += kGroupUnits[g];
    }
    return out;
}

std::u32string convertDigit2Chinese(std::int64_t number, bool formal) {
    if (number < 0) throw NumeralDomainError("negative number: " + std::to_string(number));
    return convertDigit2Chinese(std::to_string(number), formal ? 0 : 1);
}

std::u32string withCommonTen(std::u32string numeral) {
    if (numeral.size() >= 2 && numeral[0] == U'一' && numeral[1] == U'十') numeral.erase(0, 1);
    return numeral;
}

} // namespace quenlor::publicMethods
