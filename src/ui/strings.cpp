#include "ui/strings.h"

#include <utf8.h>

namespace quenlor::text {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
inline bool validCodePoint(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }
} // namespace

std::u32string fromUtf8(std::string_view utf8) {
    std::string fixed;
    if (!utf8::is_valid(utf8.begin(), utf8.end())) {
        fixed.reserve(utf8.size());
        utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(fixed), kReplacement);
        utf8 = fixed;
    }
    std::u32string out;
    out.reserve(utf8.size());
    utf8::unchecked::utf8to32(utf8.begin(), utf8.end(), std::back_inserter(out));
    return out;
}

std::u32string fromUtf8DropInvalid(std::string_view bytes) {
    std::string fixed;
    fixed.reserve(bytes.size());
    // Walk sequence by sequence and keep only the valid ones.
    auto it = bytes.begin();
    while (it != bytes.end()) {
        auto start = it;
        uint32_t cp = 0;
        auto err = utf8::internal::validate_next(it, bytes.end(), cp);
        if (err == utf8::internal::UTF8_OK) {
            fixed.append(start, it);
        } else {
            it = start + 1;
        }
    }
    return fromUtf8(fixed);
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (!validCodePoint(c)) c = kReplacement;
        utf8::unchecked::append(static_cast<uint32_t>(c), std::back_inserter(out));
    }
    return out;
}

std::u32string fromUtf16(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
                ++i;
            } else {
                out.push_back(kReplacement);
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            out.push_back(kReplacement);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string toUtf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (!validCodePoint(c)) c = kReplacement;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

std::u32string sanitize(std::u32string_view text) {
    std::u32string out(text);
    for (auto& c : out)
        if (!validCodePoint(c)) c = kReplacement;
    return out;
}

bool isValid(std::u32string_view text) {
    for (char32_t c : text)
        if (!validCodePoint(c)) return false;
    return true;
}

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

std::vector<std::u32string> splitLines(std::u32string_view text, bool keepTrailingEmpty) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = text[i];
        if (isLineBreak(c)) {
            lines.emplace_back(text.substr(start, i - start));
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size() || (keepTrailingEmpty && !text.empty() && start == text.size()))
        lines.emplace_back(text.substr(start));
    return lines;
}

std::u32string join(const std::vector<std::u32string>& parts, std::u32string_view separator) {
    std::u32string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

bool isSpace(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::u32string replaceAll(std::u32string_view text, std::u32string_view from, std::u32string_view to) {
    if (from.empty()) return std::u32string(text);
    std::u32string out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::u32string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

bool startsWith(std::u32string_view text, std::u32string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string escapeField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescapeField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            switch (n) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default: out += '\\'; out += n;
            }
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace quenlor::text
