#pragma once
// The lines of the text the link engine reads: line breaks found a few characters at a
// time, the index of line starts that a link's own line and its remarks are taken from,
// and the remarks themselves. Used by the engine only.
#include "linkcapture/hinted.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture::detail {

// A rule's mode (remarks 0..6, locations 0..2): out-of-range values count as 0.
inline int clampMode(int v, int hi) { return v < 0 || v > hi ? 0 : v; }

// A cheap test that lets through every line break (and a few other controls).
inline bool mayBreak(char32_t c) { return (c <= 0x1E) | (c == 0x85) | ((c | 1u) == 0x2029); }
// The first position from i on that may hold a line break (mayBreak), or n.
std::size_t nextMayBreak(const char32_t* p, std::size_t i, std::size_t n);
// A cheap test that lets through every character of \s.
inline bool mayBeSpace(char32_t c) { return c <= 0x20 || (c >= 0x85 && c <= 0x3000); }

// Line starts of a text. Line ends follow from the next line's start, so only the starts
// are kept.
class LineIndex {
public:
    LineIndex() = default;
    explicit LineIndex(std::u32string_view t);
    // The line holding pos (the last line whose start is <= pos). Positions asked for in
    // increasing order are found by stepping on from the last answer.
    std::size_t lineOf(std::size_t pos) const {
        return partitionFrom(starts_, hint_, [pos](std::size_t s) { return s <= pos; }) - 1;
    }
    std::size_t start(std::size_t line) const { return starts_[line]; }
    // Where the line's content ends: at its break, or at the end of the text.
    std::size_t end(std::size_t line) const {
        if (line + 1 >= starts_.size()) return t_.size();
        const std::size_t s = starts_[line + 1];
        return s >= 2 && t_[s - 1] == U'\n' && t_[s - 2] == U'\r' ? s - 2 : s - 1;
    }
    // A line exists when it starts before the end (a final break opens no empty line).
    bool exists(std::size_t line) const { return line < starts_.size() && starts_[line] < t_.size(); }

private:
    std::u32string_view t_;
    std::vector<std::size_t> starts_;
    mutable std::size_t hint_ = 0;
};

// The indentation removal of stripLineIndentInPlace; where a blank line went (a line of
// white space only), the place in the result of the line after it is added to blankLines.
void stripIndent(std::u32string& s, std::vector<std::size_t>* blankLines);
// The same places in a text as it is: the starts of the lines that follow a blank line (a
// line of white space only, or empty), by the text's line index.
std::vector<std::size_t> blankLinesOf(std::u32string_view t, const LineIndex& lines);

// Appends the remarks of the link at p (mode 0..6, see getRemarks) to out.
void appendRemarks(std::u32string& out, const LineIndex& idx, std::u32string_view t, std::size_t p, int mode);

} // namespace quenlor::linkcapture::detail
