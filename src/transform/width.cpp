#include "transform/width.h"

namespace quenlor::publicMethods {

std::u32string convertQ2B(std::u32string_view text, std::u32string_view) { return std::u32string(text); }
std::u32string convertB2Q(std::u32string_view text, std::u32string_view) { return std::u32string(text); }
std::u32string convertHtmlChar(std::u32string_view text, int) { return std::u32string(text); }
std::u32string convertHtmlEscape(std::u32string_view text) { return std::u32string(text); }
std::size_t getTextRealLen(std::u32string_view text) { return text.size(); }
bool isChinese(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

} // namespace quenlor::publicMethods
