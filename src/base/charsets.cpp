// Character sets of the width and HTML-escape conversions. The order of each set is the
// order in which the status messages show it.
#include "base/constant.h"

namespace quenlor::constant {

const std::array<std::u32string_view, 6> LIST_STR_HTML_CHARS = {U"&", U" ", U"\u3000", U"<", U">", U"\""};
const std::array<std::u32string_view, 6> LIST_STR_HTML_ESCAPE_NAMES = {U"&amp;", U"&nbsp;", U"&emsp;",
                                                                       U"&lt;",  U"&gt;",   U"&quot;"};
const std::array<std::u32string_view, 6> LIST_STR_HTML_ESCAPE_CODES = {U"&#38;", U"&#160;", U"&#8195;",
                                                                       U"&#60;", U"&#62;",  U"&#34;"};
const std::u32string_view STR_FULL_ANGLE_NUMBER = U"１２３４５６７８９０";
const std::u32string_view STR_FULL_ANGLE_LETTER01 = U"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
const std::u32string_view STR_FULL_ANGLE_LETTER02 = U"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ";
const std::u32string_view STR_FULL_ANGLE_HYPERLINK =
    U"\uFF1D\uFF0B\uFF0D\u2014\u2014\uFF5E\uFF01\uFF20\uFF03\uFFE5\uFF05\uFF06\uFF1F\uFF3C\uFF0F\u3002\u00B7\u2236"
    U"\uFF07\uFF02\uFF5C";
const std::u32string_view STR_FULL_ANGLE_CONNECT =
    U"\uFF1D\uFF0B\uFF0D\u2014\u2014\uFF5E\uFF3C\uFF0F\u00B7\u2236\uFF07\uFF02\uFF5C\u2026\uFF08\uFF09\uFF3B\uFF3D"
    U"\uFF5B\uFF5D\uFF0A\u3000";
const std::u32string_view STR_FULL_ANGLE_PUNCTUATION =
    U"\u3002\uFF0C\u3001\uFF1B\uFF1A\uFF1F\uFF01\u2026\u2014\u00B7\u02C9\u00A8\uFF07\uFF40\uFF02\u2236\uFF0E\uFF20"
    U"\uFF03\uFFE5\uFF05\uFF06\uFF0A\uFF08\uFF09\uFF3B\uFF3D\uFF5B\uFF5D\u3000";
const std::u32string_view STR_HALF_ANGLE_PUNCTUATION = U" ,.;:\"[]{}-=+()<>?`~!@#$%&*_|";

} // namespace quenlor::constant
