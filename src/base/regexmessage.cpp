#include "base/regexmessage.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <algorithm>

namespace quenlor::re {

namespace {

std::u32string reasonOf(int code) {
    switch (code) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return U"缺少右括号“)”";
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS: return U"多了一个右括号“)”";
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return U"方括号“[”缺少对应的“]”";
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING: return U"注释“(?#”缺少右括号“)”";
    case PCRE2_ERROR_END_BACKSLASH: return U"末尾是单独的“\\”";
    case PCRE2_ERROR_END_BACKSLASH_C: return U"末尾的“\\c”后缺少字符";
    case PCRE2_ERROR_UNKNOWN_ESCAPE: return U"无法识别的转义“\\”";
    case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS: return U"方括号中的转义无效";
    case PCRE2_ERROR_QUANTIFIER_INVALID: return U"重复符号（*、+、?、{}）前没有可重复的内容";
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER: return U"{}中的次数前大后小";
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return U"{}中的次数太大";
    case PCRE2_ERROR_CLASS_RANGE_ORDER: return U"方括号中的范围前大后小";
    case PCRE2_ERROR_CLASS_INVALID_RANGE: return U"方括号中的范围无效";
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE: return U"引用了不存在的分组";
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS: return U"未知的字符类名称";
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH: return U"向后查找（?<=、?<!）的内容长度不固定";
    default: break;
    }
    std::u32string english;
    if (code != 0) {
        PCRE2_UCHAR buf[256];
        int n = pcre2_get_error_message(code, buf, 256);
        for (int i = 0; i < n; ++i) english.push_back(buf[i]);
    }
    if (english.empty()) return U"表达式无效";
    return U"表达式无效：" + english;
}

std::u32string decimal(std::size_t n) {
    std::string digits = std::to_string(n);
    return std::u32string(digits.begin(), digits.end());
}

} // namespace

std::u32string compileErrorMessage(int code, std::size_t offset, std::size_t shift, std::size_t length) {
    // An offset inside what the program added before the text is its first character;
    // one after the text (a closing part the program added) its end.
    std::size_t at = offset > shift ? offset - shift : 0;
    at = std::min(at, length);
    std::u32string where = at >= length ? U"（在末尾）" : U"（第" + decimal(at + 1) + U"个字符）";
    return reasonOf(code) + where;
}

std::u32string compileErrorMessage(const Regex& rx, std::size_t shift, std::size_t length) {
    return compileErrorMessage(rx.errorCode(), rx.errorOffset(), shift, length);
}

std::u32string limitMessage() { return U"匹配超出限制"; }

std::u32string budgetMessage(const std::u32string& entry) {
    const long long ms = kCaptureBudget.count();
    const std::u32string seconds = decimal(static_cast<std::size_t>(ms / 1000)) + U"." +
                                   decimal(static_cast<std::size_t>(ms % 1000 / 100));
    return U"@1已放弃本次捕获@1：" + (entry.empty() ? U"表达式" : entry) + limitMessage() + U"（用时超过" + seconds +
           U"秒）！";
}

} // namespace quenlor::re
