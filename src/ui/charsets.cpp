// Character sets of the width and HTML-escape conversions.
#include "ui/constant.h"

namespace quenlor::constant {

const std::array<std::u32string_view, 6> LIST_STR_HTML_CHARS = {U"", U"", U"", U"", U"", U""};
const std::array<std::u32string_view, 6> LIST_STR_HTML_ESCAPE_NAMES = {U"", U"", U"", U"", U"", U""};
const std::array<std::u32string_view, 6> LIST_STR_HTML_ESCAPE_CODES = {U"", U"", U"", U"", U"", U""};
const std::u32string_view STR_FULL_ANGLE_NUMBER = U"";
const std::u32string_view STR_FULL_ANGLE_LETTER01 = U"";
const std::u32string_view STR_FULL_ANGLE_LETTER02 = U"";
const std::u32string_view STR_FULL_ANGLE_HYPERLINK = U"";
const std::u32string_view STR_FULL_ANGLE_CONNECT = U"";
const std::u32string_view STR_FULL_ANGLE_PUNCTUATION = U"";
const std::u32string_view STR_HALF_ANGLE_PUNCTUATION = U"";

} // namespace quenlor::constant
