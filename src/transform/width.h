#pragma once
// Full-width/half-width conversion, HTML escapes and display width.
#include <string>
#include <string_view>

namespace quenlor::publicMethods {

std::u32string convertQ2B(std::u32string_view text, std::u32string_view set = {});
std::u32string convertB2Q(std::u32string_view text, std::u32string_view set = {});
std::u32string convertHtmlChar(std::u32string_view text, int model = 0);
std::u32string convertHtmlEscape(std::u32string_view text);
std::size_t getTextRealLen(std::u32string_view text);
bool isChinese(char32_t c);

} // namespace quenlor::publicMethods
