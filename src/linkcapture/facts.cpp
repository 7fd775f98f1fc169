#include "linkcapture/facts.h"

#include "linkcapture/engine.h"
#include "linkcapture/hinted.h"

#include <algorithm>

namespace quenlor::linkcapture::detail {

void shiftPlaces(Held& h, std::size_t shift) {
    if (h.found()) h.at += shift;
}

void shiftPlaces(LinkFacts& f, std::size_t shift) {
    f.start += shift;
    for (Held* h : {&f.codeAfter, &f.codeBefore, &f.passwordAfter, &f.passwordBefore}) shiftPlaces(*h, shift);
}

Held FactReader::keep(std::u32string_view text, std::size_t at) const {
    Held h;
    h.at = at;
    h.off = static_cast<std::uint32_t>(pool_.size());
    h.len = static_cast<std::uint32_t>(text.size());
    pool_.append(text);
    return h;
}

Held FactReader::keep(CodeSpan s) const { return s.found() ? keep(t_.substr(s.at, s.end - s.at), s.at) : Held{}; }

CodeSpan FactReader::headOf(const Place& p, const KeywordHits& passwords) const {
    const LineIndex& lines = st_.lines();
    const std::size_t headEnd = std::min(p.start, lines.start(lines.lineOf(p.start)));
    const std::size_t headFrom = std::max(p.lo, p.start > INT_PASSWORD_WINDOW ? p.start - INT_PASSWORD_WINDOW : 0);
    return passwords.last(headFrom, headEnd);
}

CodeSpan FactReader::tailOf(const Place& p, const KeywordHits& passwords) const {
    const LineIndex& lines = st_.lines();
    const std::size_t tailFrom = std::max(p.end, lines.end(lines.lineOf(p.end)));
    const std::size_t tailLimit = std::min(p.hi, p.start + INT_PASSWORD_WINDOW);
    return passwords.first(tailFrom, p.hi, tailLimit);
}

LinkFacts FactReader::read(const Place& p, std::uint32_t rule, const Seeking& seeking, const KeywordHits* codes,
                           const KeywordHits* passwords, std::u32string_view own) const {
    LinkFacts f;
    f.start = p.start;
    f.rule = rule;
    // The first hit in the after-window and the last in the before-window, on the sides the
    // rule's location asks for.
    const auto sides = [&](const KeywordHits& hits, std::size_t size, int where, Held& after, Held& before) {
        if (where != 1) after = keep(hits.first(p.start, p.hi, std::min(p.hi, p.start + size)));
        if (where != 2) before = keep(hits.last(std::max(p.lo, p.start > size ? p.start - size : 0), p.start));
    };
    if (codes && seeking.codes) sides(*codes, INT_CODE_WINDOW, seeking.codeAt, f.codeAfter, f.codeBefore);
    if (passwords && seeking.passwords)
        sides(*passwords, INT_PASSWORD_WINDOW, seeking.passwordAt, f.passwordAfter, f.passwordBefore);
    f.own = {static_cast<std::uint32_t>(pool_.size()), static_cast<std::uint32_t>(own.size())};
    pool_.append(own);
    return f;
}

void FactList::add(const std::vector<LinkFacts>& links) {
    if (links.empty()) return;
    lists_.push_back(&links);
    starts_.push_back(starts_.back() + links.size());
}

const LinkFacts& FactList::operator[](std::size_t i) const {
    std::size_t k = hint_;
    if (k >= lists_.size() || i < starts_[k] || i >= starts_[k + 1])
        k = hint_ = partitionFrom(starts_, hint_, [i](std::size_t s) { return s <= i; }) - 1;
    return (*lists_[k])[i - starts_[k]];
}

} // namespace quenlor::linkcapture::detail
