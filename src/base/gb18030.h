#pragma once
// GB18030 and GB2312 for Windows, built on code page 936 (GBK) the way glibc's iconv
// converts them, so files come out byte for byte as on Linux. Wine has neither code page
// 54936 nor 20936, and Windows' own differ from glibc in places.
#include <string>
#include <string_view>

namespace quenlor::platform::gb18030 {

// False on an invalid sequence (or when code page 936 is not the one expected).
bool decode(std::string_view bytes, std::u32string& text);
// False when a character has no code (a private-use character whose code went to a
// standard character, a surrogate) or code page 936 is not the one expected.
bool encode(std::u32string_view text, std::string& bytes);

// GB2312 as EUC-CN: the 7445 characters of the standard, A1A4 being U+30FB and A1AA
// U+2015 (where GBK has U+00B7 and U+2014).
bool decodeGb2312(std::string_view bytes, std::u32string& text);
bool encodeGb2312(std::u32string_view text, std::string& bytes);

} // namespace quenlor::platform::gb18030
