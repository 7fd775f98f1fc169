#pragma once
// Finding the links of one rule in a text: the link pattern, the host check and the
// completion with the rule's domain. Used by the engine only.
#include "base/regex.h"
#include "linkcapture/engine.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture::detail {

// A link of one rule: its place in the text and the link as it goes into the table
// (completed, references decoded in formatted text, after-capture steps applied), with the
// code written in it when the rule seeks codes.
struct FoundLink {
    std::size_t start = 0, end = 0;
    std::u32string link, code;
};

// One character of a host as written in the text: a word character or a dot that is not
// in the stop set (so "链接pan.example/s/abc" holds the host pan.example).
const std::u32string& hostChar();

// Visits the matches of rx in s as Regex::findAll finds them (an empty match is followed by
// an anchored non-empty attempt at the same place, then the search moves on by one), without
// building the list. f(match) returns false to stop. A limit overrun ends the visit and is
// returned; otherwise Ok.
template <class F> re::Status forEachMatch(const re::Regex& rx, std::u32string_view s, re::Match& m, F&& f) {
    std::size_t pos = 0;
    unsigned options = 0;
    re::Status st = re::Status::Ok;
    while (pos <= s.size()) {
        if (!rx.find(s, pos, m, options, &st)) {
            if (st != re::Status::NoMatch) return st;
            if (options == 0) break;
            options = 0;
            ++pos;
            continue;
        }
        const std::size_t b = m.start(), e = m.end();
        if (!f(m)) break;
        options = e == b ? re::Regex::Anchored | re::Regex::NotEmptyAtStart : 0u;
        pos = e;
    }
    return re::Status::Ok;
}

inline std::u32string_view spanOf(std::u32string_view s, const re::Span& g) {
    if (!g.matched()) return {};
    return s.substr(static_cast<std::size_t>(g.start), static_cast<std::size_t>(g.end - g.start));
}

class LinkFinder {
public:
    // The rule's expression (with its '*') and domain; a domain that fails the domain check
    // is not applied.
    LinkFinder(std::u32string_view expression, std::u32string_view domain);
    ~LinkFinder();
    LinkFinder(const LinkFinder&) = delete;
    LinkFinder& operator=(const LinkFinder&) = delete;
    // False when the expression does not compile.
    bool valid() const;
    // Every accepted link in text order: its place and the link as completed. A limit
    // overrun ends the search; status then says so (Ok otherwise).
    std::vector<FoundLink> find(std::u32string_view text, re::Status& status) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quenlor::linkcapture::detail
