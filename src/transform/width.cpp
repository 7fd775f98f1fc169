#include "transform/width.h"

#include "base/constant.h"

namespace quenlor::publicMethods {

namespace {
constexpr char32_t kOffset = 0xFEE0;
bool allowed(std::u32string_view set, char32_t c) { return set.empty() || set.find(c) != std::u32string_view::npos; }
} // namespace

std::u32string convertQ2B(std::u32string_view text, std::u32string_view set) {
    std::u32string out(text);
    for (char32_t& c : out) {
        if (c == 0x3000) {
            if (allowed(set, c)) c = U' ';
        } else if (c >= 0xFF01 && c <= 0xFF5E && allowed(set, c)) {
            c -= kOffset;
        }
    }
    return out;
}

std::u32string convertB2Q(std::u32string_view text, std::u32string_view set) {
    std::u32string out(text);
    for (char32_t& c : out) {
        if (c == U' ') {
            if (allowed(set, c)) c = 0x3000;
        } else if (c >= 0x21 && c <= 0x7E && allowed(set, c)) {
            c += kOffset;
        }
    }
    return out;
}

std::u32string convertHtmlChar(std::u32string_view text, int model) {
    const auto& targets = model == 0 ? constant::LIST_STR_HTML_ESCAPE_NAMES : constant::LIST_STR_HTML_ESCAPE_CODES;
    // Rows applied one after another; doing it in one pass gives the same result because
    // row 0 (the ampersand) comes first and no later row produces a character of a later row.
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        bool done = false;
        for (std::size_t row = 0; row < constant::LIST_STR_HTML_CHARS.size(); ++row) {
            if (constant::LIST_STR_HTML_CHARS[row][0] == c) {
                out.append(targets[row]);
                done = true;
                break;
            }
        }
        if (!done) out.push_back(c);
    }
    return out;
}

std::u32string convertHtmlEscape(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool done = false;
        if (text[i] == U'&') {
            for (std::size_t row = 0; row < constant::LIST_STR_HTML_CHARS.size() && !done; ++row) {
                for (std::u32string_view esc :
                     {constant::LIST_STR_HTML_ESCAPE_NAMES[row], constant::LIST_STR_HTML_ESCAPE_CODES[row]}) {
                    if (text.substr(i, esc.size()) == esc) {
                        out.append(constant::LIST_STR_HTML_CHARS[row]);
                        i += esc.size();
                        done = true;
                        break;
                    }
                }
            }
        }
        if (!done) out.push_back(text[i++]);
    }
    return out;
}

bool isChinese(char32_t c) { return (c >= 0x4E00 && c <= 0x9FA5) || c < 32 || c > 126; }

std::size_t getTextRealLen(std::u32string_view text) {
    std::size_t n = 0;
    for (char32_t c : text) n += isChinese(c) ? 2 : 1;
    return n;
}

} // namespace quenlor::publicMethods
