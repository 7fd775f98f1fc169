#pragma once
// What the reading of a text says about each of its links: where it stands, the codes and
// passwords its windows hold on either side, the code written in it, and the passwords
// above and below it that may be one password for all. The whole text and each piece of a
// large one are read into these alike; the pairing decides from them. Used by the engine
// only.
#include "linkcapture/keywords.h"
#include "linkcapture/lines.h"
#include "linkcapture/searchedtext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture::detail {

// A code or password as a reading keeps it: its text in the pool of the reading, and where
// it begins in the searched text (kNone: there is none).
struct Held {
    std::size_t at = kNone;
    std::uint32_t off = 0, len = 0;
    bool found() const { return at != kNone; }
};

// The same resolved: its text, and where it begins.
struct Code {
    std::u32string_view text;
    std::size_t at = kNone;
    bool found() const { return at != kNone; }
};

// How a rule seeks codes and passwords: whether its keywords are sought at all, and the
// location chosen for each (0 自动, 1 链接前, 2 链接后).
struct Seeking {
    bool codes = false, passwords = false;
    int codeAt = 0, passwordAt = 0;
};

// The code written in a link, in the pool (empty: none).
struct Own {
    std::uint32_t off = 0, len = 0;
    bool found() const { return len != 0; }
};

// Kept for every link of a large text at once, so kept small.
struct LinkFacts {
    std::size_t start = 0;     // where the link begins in the searched text
    std::uint32_t reading = 0; // the reading whose pool holds its texts
    std::uint16_t rule = 0;    // the rule that found it (its place in the capture's list)
    std::uint8_t number = 0;   // the number the post gives it ("链接2"), or 0 (names.h)
    Own own;
    Held codeAfter, codeBefore; // the first code in the after-window, the last in the before-window
    Held passwordAfter, passwordBefore;
};

// A numbered code or password ("提取码2：…") as a reading keeps it, for the links of its post
// that carry the same number.
struct NumberedCode {
    Held code;
    std::uint32_t reading = 0;
    std::uint16_t rule = 0;
    std::uint8_t number = 0;
};

// The passwords a reading finds above the line of a link or below it: the first of them,
// and whether they are not all the same (mixed).
struct PasswordsNear {
    CodeSpan value;
    bool mixed = false;
};

// Puts a reading's places forward by shift (a piece of a large text is read on its own and
// counts from its place in the whole afterwards; the sum wraps like any size_t).
void shiftPlaces(LinkFacts& f, std::size_t shift);
void shiftPlaces(Held& h, std::size_t shift);

// The links of a capture, in the lists of the readings that found them (a large text holds
// many, in the lists of its pieces; they stay where they are).
class FactList {
public:
    void add(const std::vector<LinkFacts>& links);
    std::size_t size() const { return starts_.back(); }
    // Link i of all; links asked for in order are found by stepping on from the last.
    const LinkFacts& operator[](std::size_t i) const;
    // The lists, and f(i, link) for every link of list k in turn.
    std::size_t lists() const { return lists_.size(); }
    template <class F> void each(std::size_t k, F&& f) const {
        std::size_t i = starts_[k];
        for (const LinkFacts& link : *lists_[k]) f(i++, link);
    }

private:
    std::vector<const std::vector<LinkFacts>*> lists_;
    std::vector<std::size_t> starts_{0}; // where each list's links begin, and the end
    mutable std::size_t hint_ = 0;
};
// A code of text t kept in pool.
Held keepCode(std::u32string& pool, std::u32string_view t, const CodeSpan& s);

// Reads the facts of links from one searched text; their texts go into pool.
class FactReader {
public:
    FactReader(const SearchedText& text, std::u32string& pool) : st_(text), t_(text.text()), pool_(pool) {}
    // The facts of the link at p found by a rule that seeks as given, with its keywords'
    // hits (null when not sought) and the code written in the link.
    LinkFacts read(const Place& p, std::uint32_t rule, const Seeking& seeking, const KeywordHits* codes,
                   const KeywordHits* passwords, std::u32string_view own) const;
    // Where the label of the link at p begins: on its line, after the link before it and
    // after the last keyword and code in front of it (names.h).
    std::size_t labelStart(const Place& p, const KeywordHits* codes, const KeywordHits* passwords) const;
    // The passwords above the line of the link at p (within 200 characters before it) and
    // below it (from the end of its line to 200 characters from its start), within its post
    // and its neighbours: one password for all when p is its post's first or last link.
    PasswordsNear headOf(const Place& p, const KeywordHits& passwords) const;
    PasswordsNear tailOf(const Place& p, const KeywordHits& passwords) const;
    // A code of the searched text, kept in the pool.
    Held keep(CodeSpan s) const;

private:
    PasswordsNear near(const KeywordHits& passwords, std::size_t from, std::size_t before, std::size_t cut) const;

    const SearchedText& st_;
    std::u32string_view t_;
    std::u32string& pool_;
};

// The text of a held code in its pool.
inline Code resolve(const Held& h, std::u32string_view pool) {
    if (!h.found()) return {};
    return {pool.substr(h.off, h.len), h.at};
}
inline std::u32string_view resolve(const Own& o, std::u32string_view pool) { return pool.substr(o.off, o.len); }

} // namespace quenlor::linkcapture::detail
