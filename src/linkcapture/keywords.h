#pragma once
// The keywords of a rule that announce an extraction code or an archive password: the
// pattern a keyword text becomes, and every code it announces in a text, found once and
// then looked up by place. Used by the engine only.
#include "base/regex.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture::detail {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The pattern of a keyword text. invalid: no keywords, or keywords that do not compile.
struct Keywords {
    re::Regex rx;
    std::size_t group = 0; // the code: the last group of the pattern
    bool valid() const { return rx.valid(); }
};
Keywords keywordsOf(std::u32string_view keywords, bool password);

// Keywords written as words between '|', none empty, none holding a blank or a character
// that means more than itself in an expression: the longest word's length, else 0.
std::size_t plainWordsLength(std::u32string_view keywords);

// A code or password that a keyword announces: where it begins and ends in the text.
struct CodeSpan {
    std::size_t at = kNone, end = 0;
    bool found() const { return at != kNone; }
};

// Every keyword match of a text, found once from the left; each link takes its codes from
// these by their places.
class KeywordHits {
public:
    KeywordHits() = default;
    KeywordHits(const Keywords& kw, std::u32string_view t, re::Match& m);
    // The search ended at a limit overrun: the hits after it are missing.
    bool limited() const { return limited_; }
    // The first match that starts at or after from and whose code begins before limit; the
    // code is cut at end (the next link) at the latest.
    CodeSpan first(std::size_t from, std::size_t end, std::size_t limit) const;
    // The last match that starts at or after from and whose code begins before end (the
    // link); the code is cut there.
    CodeSpan last(std::size_t from, std::size_t end) const;

private:
    struct H {
        std::size_t start, code, codeEnd;
    };
    // The first match starting at or after p.
    std::size_t firstFrom(std::size_t p) const;
    std::vector<H> hits_;
    mutable std::size_t hint_ = 0;
    bool limited_ = false;
};

} // namespace quenlor::linkcapture::detail
