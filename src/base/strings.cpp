#include "base/strings.h"

#include <utf8.h>

#include <cstring>

namespace quenlor::text {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
inline bool validCodePoint(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }
} // namespace

namespace {
// The exact path for invalid input: every invalid sequence becomes one U+FFFD.
std::u32string fromInvalidUtf8(std::string_view utf8) {
    std::string fixed;
    fixed.reserve(utf8.size());
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(fixed), kReplacement);
    std::u32string out;
    out.reserve(fixed.size());
    utf8::unchecked::utf8to32(fixed.begin(), fixed.end(), std::back_inserter(out));
    return out;
}

// Decodes valid UTF-8 into out (sized to the number of code points) in one pass; false at
// the first invalid sequence (lead byte, continuation, overlong form, surrogate, range).
// Without Write only the check is made (o is not used).
template <bool Write = true> bool decodeValidUtf8(std::string_view utf8, [[maybe_unused]] char32_t* o) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    // A continuation byte has the form 10xxxxxx.
    auto bad = [](unsigned b) { return (b & 0xC0u) != 0x80u; };
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (end - p >= 8) { // a run of ASCII, eight bytes at a time
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                if ((w & 0x8080808080808080ull) == 0) {
                    if constexpr (Write) {
                        for (int k = 0; k < 8; ++k) o[k] = p[k];
                        o += 8;
                    }
                    p += 8;
                    continue;
                }
            }
            if constexpr (Write) *o++ = c;
            ++p;
        } else if ((c & 0xF0u) == 0xE0u) { // three bytes: most of CJK
            if (end - p < 3 || bad(p[1]) || bad(p[2])) return false;
            const char32_t cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
            if constexpr (Write) *o++ = cp;
            p += 3;
        } else if ((c & 0xE0u) == 0xC0u) {
            if (c < 0xC2 || end - p < 2 || bad(p[1])) return false;
            if constexpr (Write) *o++ = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            p += 2;
        } else if (c >= 0xF0 && c < 0xF5) {
            if (end - p < 4 || bad(p[1]) || bad(p[2]) || bad(p[3])) return false;
            const char32_t cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            if (cp < 0x10000 || cp > 0x10FFFF) return false;
            if constexpr (Write) *o++ = cp;
            p += 4;
        } else {
            return false; // a continuation byte without lead, or a lead byte that UTF-8 does not use
        }
    }
    return true;
}
} // namespace

void assignFromUtf8(std::u32string& out, std::string_view utf8) {
    // In valid UTF-8 every byte that is not a continuation byte starts one code point.
    std::size_t count = 0;
    for (unsigned char b : utf8) count += (b & 0xC0) != 0x80;
    out.resize(count);
    if (!decodeValidUtf8(utf8, out.data())) out = fromInvalidUtf8(utf8);
}

bool isValidUtf8(std::string_view utf8) { return decodeValidUtf8<false>(utf8, nullptr); }

std::u32string fromUtf8(std::string_view utf8) {
    std::u32string out;
    assignFromUtf8(out, utf8);
    return out;
}

Utf8Decoder::Utf8Decoder(std::size_t expectedBytes) { out_.reserve(expectedBytes); }

void Utf8Decoder::giveUp(std::string_view piece) {
    invalid_ = true;
    bytes_ = toUtf8(out_); // valid text: the bytes it came from
    bytes_ += pending_;
    bytes_.append(piece);
    out_ = std::u32string();
    pending_.clear();
}

std::size_t completeUtf8Length(std::string_view piece) {
    for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
        const auto b = static_cast<unsigned char>(piece[piece.size() - back]);
        if ((b & 0xC0) == 0x80) continue;
        const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return need > back ? piece.size() - back : piece.size();
    }
    return piece.size();
}

void Utf8Decoder::append(std::string_view piece) {
    if (invalid_) {
        bytes_.append(piece);
        return;
    }
    std::string joined;
    if (!pending_.empty()) { // complete the sequence cut at the end of the last piece
        joined = pending_;
        joined.append(piece);
        piece = joined;
        pending_.clear();
    }
    // Keep back a lead byte (and its continuation bytes) whose sequence runs past the end.
    const std::size_t cut = completeUtf8Length(piece);
    const std::string_view whole = piece.substr(0, cut);
    std::size_t count = 0;
    for (unsigned char b : whole) count += (b & 0xC0) != 0x80;
    const std::size_t old = out_.size();
    out_.resize(old + count);
    if (!decodeValidUtf8(whole, out_.data() + old)) {
        out_.resize(old);
        giveUp(piece);
        return;
    }
    pending_.assign(piece.substr(cut));
}

std::u32string Utf8Decoder::take() {
    if (!invalid_ && !pending_.empty()) giveUp({}); // the text ends inside a sequence
    std::u32string out = invalid_ ? fromUtf8(bytes_) : std::move(out_);
    *this = Utf8Decoder();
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

void appendUtf8(std::string& out, std::u32string_view text) {
    const std::size_t at = out.size();
    out.resize(at + 4 * text.size()); // room for the longest form, cut to size at the end
    auto* const begin = reinterpret_cast<unsigned char*>(out.data() + at);
    unsigned char* o = begin;
    for (char32_t c : text) {
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            o += 2;
        } else if (c < 0x10000 || c > 0x10FFFF) {
            if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
            o[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            o += 3;
        } else {
            o[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            o[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            o += 4;
        }
    }
    out.resize(at + static_cast<std::size_t>(o - begin));
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    appendUtf8(out, text);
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
    return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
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
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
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

} // namespace quenlor::text
