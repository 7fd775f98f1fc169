#pragma once
// Why a regular expression the user wrote cannot be used, in Chinese, for the status line.
#include "base/regex.h"

#include <cstddef>
#include <string>

namespace quenlor::re {

// The reason a pattern did not compile, with the position counted in the user's own
// text: the program built the pattern by putting `shift` characters in front of that
// text of `length` characters (a keyword used as it is has shift 0). The common errors
// (parentheses, brackets, escapes, repeats, ranges) are worded in Chinese; any other
// gives PCRE2's English text after a Chinese lead. Example: "缺少右括号“)”（在末尾）".
std::u32string compileErrorMessage(const Regex& rx, std::size_t shift, std::size_t length);
// The same from an error number and the offset in the program's pattern.
std::u32string compileErrorMessage(int code, std::size_t offset, std::size_t shift, std::size_t length);

// A search that ran over the engine's limits.
std::u32string limitMessage();
// The status line's message of a capture given up when its searches ran out of the
// capture budget (re::Budget); entry names what was searching (may be empty). Example:
// "@1已放弃本次捕获@1：关键字1“@2中+@2”匹配超出限制（用时超过0.8秒）！".
std::u32string budgetMessage(const std::u32string& entry);

} // namespace quenlor::re
