#include "clipboard/utf.h"

#include <utf8.h>

#include <iterator>

namespace quenlor::clipboard::utf {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;
bool isScalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }
} // namespace

std::u32string fromUtf8(std::string_view bytes) {
    std::u32string out;
    if (utf8::find_invalid(bytes.begin(), bytes.end()) == bytes.end()) {
        out.resize(bytes.size());
        auto end = utf8::unchecked::utf8to32(bytes.begin(), bytes.end(), out.begin());
        out.resize(static_cast<std::size_t>(end - out.begin()));
        return out;
    }
    std::string clean;
    clean.reserve(bytes.size());
    utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(clean), REPLACEMENT);
    out.reserve(clean.size());
    utf8::unchecked::utf8to32(clean.begin(), clean.end(), std::back_inserter(out));
    return out;
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) utf8::unchecked::append(isScalar(c) ? c : REPLACEMENT, std::back_inserter(out));
    return out;
}

std::u32string fromUtf16(std::u16string_view units) {
    std::u32string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(REPLACEMENT);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::u16string toUtf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (!isScalar(c)) c = REPLACEMENT;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::u32string fromLatin1(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) out.push_back(b);
    return out;
}

std::string toLatin1(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

} // namespace quenlor::clipboard::utf
