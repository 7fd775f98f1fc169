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
// The pattern of a rule's keywords: the keyword text (in both scripts), an optional number
// before a colon (the code's label), the separator and the code or password.
Keywords keywordsOf(std::u32string_view keywords, bool password);

// A word in its own script and in the other: itself, its Traditional form and its
// Simplified form (by the program's converter), each once.
std::vector<std::u32string> scriptForms(std::u32string_view word);
// A keyword text that matches Simplified and Traditional posts alike: every alternative
// that reads as words (plain words, perhaps with lookarounds of plain words, as
// "(?<!解压)密码") is followed by its forms in the other script; anything else, an
// alternative written as an expression, stays as written.
std::u32string bothScripts(std::u32string_view keywords);

// Keywords written as words between '|', none empty, none holding a blank or a character
// that means more than itself in an expression: the longest word's length, else 0.
std::size_t plainWordsLength(std::u32string_view keywords);

// A code or password that a keyword announces: where it begins and ends in the text, and
// the number written between keyword and colon ("提取码2：…"; 0: none).
struct CodeSpan {
    std::size_t at = kNone, end = 0;
    int number = 0;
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
    // f(code) for every match that starts at or after from and whose code begins before
    // before, the code cut at cut.
    template <class F> void each(std::size_t from, std::size_t before, std::size_t cut, F&& f) const {
        for (std::size_t i = this->from(from); i < hits_.size() && hits_[i].code < before; ++i)
            f(CodeSpan{hits_[i].code, std::min(hits_[i].codeEnd, cut), hits_[i].number});
    }
    // f(code) for every match whose code is numbered, in text order.
    template <class F> void eachNumbered(F&& f) const {
        if (numbered_ == 0) return;
        for (const H& h : hits_)
            if (h.number) f(CodeSpan{h.code, h.codeEnd, h.number});
    }

private:
    struct H {
        std::size_t start, code, codeEnd;
        int number;
    };
    // The first match starting at or after p (by halves), and the same stepping on from the
    // last answer.
    std::size_t from(std::size_t p) const;
    std::size_t firstFrom(std::size_t p) const;
    std::vector<H> hits_;
    std::size_t numbered_ = 0;
    mutable std::size_t hint_ = 0;
    bool limited_ = false;
};

} // namespace quenlor::linkcapture::detail
