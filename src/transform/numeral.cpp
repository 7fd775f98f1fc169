#include "transform/numeral.h"

#include <string>

namespace quenlor::publicMethods {

std::u32string convertDigit2Chinese(std::int64_t number, bool) {
    std::string s = std::to_string(number);
    return std::u32string(s.begin(), s.end());
}

} // namespace quenlor::publicMethods
