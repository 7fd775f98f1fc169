#include "base/gb18030.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace quenlor::platform::gb18030 {

namespace {

// Where GB18030 (as glibc has it) differs from code page 936: the two-byte code, the
// private-use character code page 936 gives it, the standard character it is in GB18030,
// and when that changed. Era 0: in GB18030 from the start (the private-use character has a
// four-byte code). Era 1: swapped later (the standard character gives its four-byte code
// to the private-use one). Era 2: added later (the private-use character loses its code and
// the standard character's old four-byte code decodes to nothing).
struct Fix {
    std::uint16_t code;
    char16_t pua;
    char32_t real;
    int era;
};
constexpr Fix kFixes[] = {
#include "gb18030_fixes.inc"
};

constexpr std::uint32_t kBmpFourByteCodes = 39420;    // 0x81308130 .. 0x8431A439
constexpr std::uint32_t kSupplementaryStart = 189000; // linear index of 0x90308130
constexpr std::uint16_t kNone = 0xFFFF;

struct Tables {
    bool ok = false;
    std::vector<char32_t> fromTwo = std::vector<char32_t>(0x10000, 0);         // two-byte code -> character
    std::vector<std::uint16_t> toTwo = std::vector<std::uint16_t>(0x10000, 0); // BMP character -> code
    std::vector<char16_t> fromFour;                                            // linear index -> BMP character
    std::vector<std::uint16_t> toFour = std::vector<std::uint16_t>(0x10000, kNone);
    std::vector<std::pair<char32_t, std::uint16_t>> supplementaryTwo; // era-2 characters beyond the BMP
};

bool validTrail(unsigned t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE); }

Tables build() {
    Tables t;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (!validTrail(trail)) continue;
            const char b[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            wchar_t w[2] = {};
            if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, b, 2, w, 2) != 1) continue;
            char back[4] = {};
            BOOL used = FALSE;
            if (WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, w, 1, back, 4, nullptr, &used) != 2 || used ||
                back[0] != b[0] || back[1] != b[1])
                continue;
            const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            t.fromTwo[code] = static_cast<char32_t>(w[0]);
            t.toTwo[static_cast<char16_t>(w[0])] = code;
        }
    }
    for (const Fix& f : kFixes)
        if (t.fromTwo[f.code] != f.pua) return t; // not the code page 936 this was made for
    for (const Fix& f : kFixes) {
        if (f.era != 0) continue;
        t.toTwo[f.pua] = 0;
        t.fromTwo[f.code] = f.real;
        t.toTwo[f.real] = f.code;
    }
    // The four-byte codes of the BMP go, in order, to every character without a shorter one.
    for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || t.toTwo[c] != 0) continue;
        t.toFour[c] = static_cast<std::uint16_t>(t.fromFour.size());
        t.fromFour.push_back(static_cast<char16_t>(c));
    }
    if (t.fromFour.size() != kBmpFourByteCodes) return t;
    for (const Fix& f : kFixes) {
        if (f.era == 0) continue;
        t.toTwo[f.pua] = 0;
        t.fromTwo[f.code] = f.real;
        if (f.real > 0xFFFF) {
            t.supplementaryTwo.emplace_back(f.real, f.code);
            t.toFour[f.pua] = kNone;
            continue;
        }
        const std::uint16_t slot = t.toFour[f.real];
        t.toTwo[f.real] = f.code;
        t.toFour[f.real] = kNone;
        if (f.era == 1) {
            t.toFour[f.pua] = slot;
            t.fromFour[slot] = f.pua;
        } else {
            t.toFour[f.pua] = kNone;
            t.fromFour[slot] = 0;
        }
    }
    t.ok = true;
    return t;
}

const Tables& tables() {
    static const Tables t = build();
    return t;
}

void putTwo(std::uint16_t code, std::string& out) {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

void putFour(std::uint32_t linear, std::string& out) {
    out.push_back(static_cast<char>(0x81 + linear / 12600));
    out.push_back(static_cast<char>(0x30 + linear / 1260 % 10));
    out.push_back(static_cast<char>(0x81 + linear / 10 % 126));
    out.push_back(static_cast<char>(0x30 + linear % 10));
}

// The standard's assigned positions of GB2312 (rows A1..F7), as [first, last] per range.
bool inGb2312(std::uint16_t code) {
    static const std::uint16_t kRanges[][2] = {{0xA1A1, 0xA1FE}, {0xA2B1, 0xA2E2}, {0xA2E5, 0xA2EE}, {0xA2F1, 0xA2FC},
                                               {0xA3A1, 0xA3FE}, {0xA4A1, 0xA4F3}, {0xA5A1, 0xA5F6}, {0xA6A1, 0xA6B8},
                                               {0xA6C1, 0xA6D8}, {0xA7A1, 0xA7C1}, {0xA7D1, 0xA7F1}, {0xA8A1, 0xA8BA},
                                               {0xA8C5, 0xA8E9}, {0xA9A4, 0xA9EF}};
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (trail < 0xA1 || trail > 0xFE) return false;
    if (lead >= 0xB0 && lead <= 0xF7) return code < 0xD7FA || code > 0xD7FE;
    for (const auto& r : kRanges)
        if (code >= r[0] && code <= r[1]) return true;
    return false;
}

} // namespace

bool decode(std::string_view bytes, std::u32string& text) {
    const Tables& t = tables();
    text.clear();
    if (!t.ok) return false;
    auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned b1 = at(i);
        if (b1 < 0x80) {
            text.push_back(b1);
            ++i;
            continue;
        }
        if (b1 == 0x80 || b1 == 0xFF || i + 1 >= bytes.size()) return false;
        const unsigned b2 = at(i + 1);
        if (b2 >= 0x30 && b2 <= 0x39) {
            if (i + 3 >= bytes.size()) return false;
            const unsigned b3 = at(i + 2), b4 = at(i + 3);
            if (b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39) return false;
            const std::uint32_t linear = (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
            if (linear < kBmpFourByteCodes) {
                const char16_t c = t.fromFour[linear];
                if (c == 0) return false;
                text.push_back(c);
            } else if (linear >= kSupplementaryStart && linear - kSupplementaryStart <= 0x10FFFF - 0x10000) {
                text.push_back(0x10000 + (linear - kSupplementaryStart));
            } else {
                return false;
            }
            i += 4;
            continue;
        }
        if (!validTrail(b2)) return false;
        const char32_t c = t.fromTwo[b1 << 8 | b2];
        if (c == 0) return false;
        text.push_back(c);
        i += 2;
    }
    return true;
}

bool encode(std::u32string_view text, std::string& bytes) {
    const Tables& t = tables();
    bytes.clear();
    if (!t.ok) return false;
    for (char32_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c <= 0xFFFF) {
            if (c >= 0xD800 && c <= 0xDFFF) return false;
            if (const std::uint16_t code = t.toTwo[c]) {
                putTwo(code, bytes);
            } else if (t.toFour[c] != kNone) {
                putFour(t.toFour[c], bytes);
            } else {
                return false;
            }
        } else if (c <= 0x10FFFF) {
            std::uint16_t code = 0;
            for (const auto& [ch, two] : t.supplementaryTwo)
                if (ch == c) code = two;
            if (code) {
                putTwo(code, bytes);
            } else {
                putFour(kSupplementaryStart + (c - 0x10000), bytes);
            }
        } else {
            return false;
        }
    }
    return true;
}

bool decodeGb2312(std::string_view bytes, std::u32string& text) {
    const Tables& t = tables();
    text.clear();
    if (!t.ok) return false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b1 = static_cast<unsigned char>(bytes[i]);
        if (b1 < 0x80) {
            text.push_back(b1);
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size()) return false;
        const auto code = static_cast<std::uint16_t>(b1 << 8 | static_cast<unsigned char>(bytes[i + 1]));
        if (!inGb2312(code)) return false;
        text.push_back(code == 0xA1A4 ? U'\u30FB' : code == 0xA1AA ? U'\u2015' : t.fromTwo[code]);
        i += 2;
    }
    return true;
}

bool encodeGb2312(std::u32string_view text, std::string& bytes) {
    const Tables& t = tables();
    bytes.clear();
    if (!t.ok) return false;
    for (char32_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        std::uint16_t code = 0;
        if (c == U'\u30FB')
            code = 0xA1A4;
        else if (c == U'\u2015')
            code = 0xA1AA;
        else if (c <= 0xFFFF && c != U'\u00B7' && c != U'\u2014')
            code = t.toTwo[c];
        if (code == 0 || !inGb2312(code)) return false;
        putTwo(code, bytes);
    }
    return true;
}

} // namespace quenlor::platform::gb18030
