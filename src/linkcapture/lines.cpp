#include "linkcapture/lines.h"

#include "base/strings.h"
#include "linkcapture/engine.h"
#include "linkcapture/hinted.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenlor::linkcapture {

namespace detail {

std::size_t nextMayBreak(const char32_t* p, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    // Four characters at a time; the signed compare also lets values above 0x7FFFFFFF through.
    const __m128i below = _mm_set1_epi32(0x1F), nel = _mm_set1_epi32(0x85), sep = _mm_set1_epi32(0x2029),
                  one = _mm_set1_epi32(1);
    auto hit = [&](__m128i v) {
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(v, below), _mm_cmpeq_epi32(v, nel)),
                                       _mm_cmpeq_epi32(_mm_or_si128(v, one), sep));
        return _mm_movemask_epi8(m);
    };
    while (i + 8 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 4));
        if (hit(a) | hit(b)) break;
        i += 8;
    }
#endif
    while (i < n && !mayBreak(p[i])) ++i;
    return i;
}

LineIndex::LineIndex(std::u32string_view t) : t_(t) {
    starts_.push_back(0);
    const char32_t* p = t.data();
    const std::size_t n = t.size();
    for (std::size_t i = nextMayBreak(p, 0, n); i < n; i = nextMayBreak(p, i + 1, n)) {
        const char32_t c = p[i];
        if (!text::isLineBreak(c)) continue;
        std::size_t next = i + 1;
        if (c == U'\r' && next < n && p[next] == U'\n') ++i, ++next;
        starts_.push_back(next);
    }
}

void appendRemarks(std::u32string& out, const LineIndex& idx, std::u32string_view t, std::size_t p, int mode) {
    mode = clampMode(mode, 6);
    if (mode == 0) return;
    p = std::min(p, t.size());
    std::u32string_view lines[3];
    std::size_t count = 0;
    const std::size_t L = idx.lineOf(p);
    if (mode <= 3) {
        const std::size_t want = static_cast<std::size_t>(mode);
        if (p == 0) return;
        std::size_t j = L;
        if (idx.start(L) < p) {
            std::size_t e = std::min(p, idx.end(L));
            lines[count++] = t.substr(idx.start(L), e - idx.start(L));
        }
        while (count < want && j > 0) {
            --j;
            lines[count++] = t.substr(idx.start(j), idx.end(j) - idx.start(j));
        }
        std::reverse(lines, lines + count);
    } else {
        const std::size_t want = static_cast<std::size_t>(mode - 3);
        if (p >= t.size()) return;
        std::size_t e = std::max(p, idx.end(L));
        lines[count++] = t.substr(p, e - p);
        for (std::size_t j = L + 1; count < want && idx.exists(j); ++j)
            lines[count++] = t.substr(idx.start(j), idx.end(j) - idx.start(j));
    }
    std::size_t size = count ? count - 1 : 0;
    for (std::size_t i = 0; i < count; ++i) size += lines[i].size();
    out.reserve(out.size() + size);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out.push_back(U'\n');
        out.append(lines[i]);
    }
}

} // namespace detail

std::u32string getRemarks(std::u32string_view text, std::size_t position, int mode) {
    std::u32string out;
    if (detail::clampMode(mode, 6) == 0) return out;
    detail::appendRemarks(out, detail::LineIndex(text), text, position, mode);
    return out;
}

std::u32string stripLineIndent(std::u32string_view t) {
    std::u32string out(t);
    stripLineIndentInPlace(out);
    return out;
}

void stripLineIndentInPlace(std::u32string& s) { detail::stripIndent(s, nullptr); }

namespace detail {

void stripIndent(std::u32string& s, std::vector<std::size_t>* blankLines) {
    // One pass that moves each line, without its leading white space, behind the reading
    // position; line breaks are found a few characters at a time.
    char32_t* const d = s.data();
    const std::size_t n = s.size();
    std::size_t w = 0, i = 0;
    bool empty = false; // the line kept last was empty (a break that is not white space)
    while (i < n) {
        bool blank = empty; // the white space holds a line break: a blank line went
        while (i < n && mayBeSpace(d[i]) && text::isSpace(d[i])) blank |= text::isLineBreak(d[i++]);
        if (i == n) break;
        if (blank && blankLines) blankLines->push_back(w);
        // The rest of the line up to and including its break.
        std::size_t e = i;
        for (;;) {
            e = nextMayBreak(d, e, n);
            if (e == n || text::isLineBreak(d[e])) break;
            ++e;
        }
        empty = e == i;
        if (e < n) e += d[e] == U'\r' && e + 1 < n && d[e + 1] == U'\n' ? 2 : 1; // CR LF is one break
        if (w != i) std::memmove(d + w, d + i, (e - i) * sizeof(char32_t));
        w += e - i;
        i = e;
    }
    s.resize(w);
}

std::vector<std::size_t> blankLinesOf(std::u32string_view t, const LineIndex& lines) {
    std::vector<std::size_t> out;
    bool blank = false;
    for (std::size_t l = 0; lines.exists(l); ++l) {
        const std::size_t b = lines.start(l), e = lines.end(l);
        if (std::all_of(t.begin() + b, t.begin() + e, [](char32_t c) { return text::isSpace(c); })) {
            blank = true;
            continue;
        }
        if (blank) out.push_back(b);
        blank = false;
    }
    return out;
}

} // namespace detail

} // namespace quenlor::linkcapture
