#pragma once
// UTF conversions for the clipboard module, which builds on the standard library and
// utfcpp alone (it is also cross-compiled for Windows). Every decoder replaces invalid
// input by U+FFFD.
#include <string>
#include <string_view>

namespace quenlor::clipboard::utf {

std::u32string fromUtf8(std::string_view bytes);
std::string toUtf8(std::u32string_view text);
std::u32string fromUtf16(std::u16string_view units);
std::u16string toUtf16(std::u32string_view text);
// Latin-1 (the X11 STRING target) both ways; characters outside it become '?'.
std::u32string fromLatin1(std::string_view bytes);
std::string toLatin1(std::u32string_view text);

} // namespace quenlor::clipboard::utf
