#pragma once
// The bound of what one transformation (a replacement, a conversion, a chapter number)
// may make of a text. A capture's search time is bounded by the budget (regex.h); this
// bounds what it writes: an empty match replaced by a long text over a large copy would
// otherwise take gigabytes. The bound is 64 Mi characters (256 MB as UTF-32: far more
// than the text box or a workbook can show, far less than the memory of any machine the
// program runs on) or 8 times the input, whichever is more: the largest growth a
// conversion can make in one pass is 7 times (U+3000 as "&#8195;"), so no conversion and
// no ordinary replacement of a large file (a line break made two, a word made a phrase)
// ever reaches it.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace quenlor::text {

inline constexpr std::size_t kOutputCapFloor = std::size_t(64) << 20; // characters
inline constexpr std::size_t kOutputCapFactor = 8;

namespace detail {
// The bound in force on this thread (tests make it small with OutputCapScope).
struct OutputCapSetting {
    std::size_t floor = kOutputCapFloor;
    std::size_t factor = kOutputCapFactor;
};
inline thread_local OutputCapSetting t_outputCap;
// What the transformations of the capture under way on this thread have made.
struct OutputTally {
    bool active = false;
    std::size_t made = 0, cap = 0;
};
inline thread_local OutputTally t_outputTally;
} // namespace detail

// The most characters a transformation may make of a text of inputLength characters.
inline std::size_t outputCap(std::size_t inputLength) {
    const detail::OutputCapSetting& s = detail::t_outputCap;
    const std::size_t most = static_cast<std::size_t>(-1);
    return std::max(s.floor, s.factor != 0 && inputLength > most / s.factor ? most : inputLength * s.factor);
}

// Thrown by a transformation whose result would pass the cap: the capture (or the
// command) is given up, as a capture whose searches run out of the budget is.
class OutputTooLarge : public std::runtime_error {
public:
    // what: the result that grew too large, in the status line's markup
    // ("查找内容“@2a*@2”的替换结果"); cap: the bound it would have passed.
    OutputTooLarge(std::u32string what, std::size_t cap)
        : std::runtime_error("output over its cap"), what_(std::move(what)), cap_(cap) {}
    const std::u32string& result() const { return what_; }
    std::size_t cap() const { return cap_; }
    // "查找内容“@2a*@2”的替换结果超过@26710万@2字，@1已放弃本次捕获@1！"
    std::u32string message() const { return what_ + U"超过@2" + countText(cap_) + U"@2字，@1已放弃本次捕获@1！"; }
    // A number of characters as the messages write it: in 万 from ten thousand on
    // (rounded down, so "超过" stays true).
    static std::u32string countText(std::size_t n) {
        const std::string digits = std::to_string(n >= 10000 ? n / 10000 : n);
        return std::u32string(digits.begin(), digits.end()) + (n >= 10000 ? U"万" : U"");
    }

private:
    std::u32string what_;
    std::size_t cap_;
};

// The transformations of one capture together: a capture of links runs its after-capture
// steps once per link, each far below the cap, but a thousand of them could still make
// gigabytes. While the scope lives, what the transformations on this thread make is added
// up, and together it may be text::outputCap of the capture's input. An inner scope adds
// to the outer one.
class OutputBudget {
public:
    explicit OutputBudget(std::size_t inputLength) : outer_(detail::t_outputTally.active) {
        if (!outer_) detail::t_outputTally = {true, 0, outputCap(inputLength)};
    }
    ~OutputBudget() {
        if (!outer_) detail::t_outputTally = {};
    }
    OutputBudget(const OutputBudget&) = delete;
    OutputBudget& operator=(const OutputBudget&) = delete;

private:
    bool outer_;
};

// Counts what a transformation made against the capture's budget, when there is one;
// past it, throws OutputTooLarge with what() naming the result.
template <class Name> void countOutput(std::size_t made, Name&& what) {
    detail::OutputTally& t = detail::t_outputTally;
    if (!t.active) return;
    t.made += made;
    if (t.made > t.cap) throw OutputTooLarge(what(), t.cap);
}

// Sets a smaller bound for this thread while it lives (tests).
class OutputCapScope {
public:
    OutputCapScope(std::size_t floor, std::size_t factor) : saved_(detail::t_outputCap) {
        detail::t_outputCap = {floor, factor};
    }
    ~OutputCapScope() { detail::t_outputCap = saved_; }
    OutputCapScope(const OutputCapScope&) = delete;
    OutputCapScope& operator=(const OutputCapScope&) = delete;

private:
    detail::OutputCapSetting saved_;
};

} // namespace quenlor::text
