#include "linkcapture/facts.h"

#include "linkcapture/engine.h"
#include "linkcapture/hinted.h"
#include "linkcapture/names.h"

#include <algorithm>

namespace quenlor::linkcapture::detail {

void shiftPlaces(Held& h, std::size_t shift) {
    if (h.found()) h.at += shift;
}

void shiftPlaces(LinkFacts& f, std::size_t shift) {
    f.start += shift;
    for (Held* h : {&f.codeAfter, &f.codeBefore, &f.passwordAfter, &f.passwordBefore}) shiftPlaces(*h, shift);
}

Held keepCode(std::u32string& pool, std::u32string_view t, const CodeSpan& s) {
    if (!s.found()) return {};
    Held h;
    h.at = s.at;
    h.off = static_cast<std::uint32_t>(pool.size());
    h.len = static_cast<std::uint32_t>(s.end - s.at);
    pool.append(t.substr(s.at, s.end - s.at));
    return h;
}

Held FactReader::keep(CodeSpan s) const { return keepCode(pool_, t_, s); }

PasswordsNear FactReader::near(const KeywordHits& passwords, std::size_t from, std::size_t before,
                               std::size_t cut) const {
    PasswordsNear out;
    passwords.each(from, before, cut, [&](const CodeSpan& s) {
        const std::u32string_view v = t_.substr(s.at, s.end - s.at);
        if (!out.value.found())
            out.value = s;
        else if (v != t_.substr(out.value.at, out.value.end - out.value.at))
            out.mixed = true;
    });
    return out;
}

PasswordsNear FactReader::headOf(const Place& p, const KeywordHits& passwords) const {
    const LineIndex& lines = st_.lines();
    const std::size_t headEnd = std::min(p.start, lines.start(lines.lineOf(p.start)));
    const std::size_t headFrom = std::max(p.lo, p.start > INT_PASSWORD_WINDOW ? p.start - INT_PASSWORD_WINDOW : 0);
    return near(passwords, headFrom, headEnd, headEnd);
}

PasswordsNear FactReader::tailOf(const Place& p, const KeywordHits& passwords) const {
    const LineIndex& lines = st_.lines();
    const std::size_t tailFrom = std::max(p.end, lines.end(lines.lineOf(p.end)));
    return near(passwords, tailFrom, std::min(p.hi, p.start + INT_PASSWORD_WINDOW), p.hi);
}

std::size_t FactReader::labelStart(const Place& p, const KeywordHits* codes, const KeywordHits* passwords) const {
    const LineIndex& lines = st_.lines();
    std::size_t from = std::max(lines.start(lines.lineOf(p.start)), p.lo);
    for (const KeywordHits* hits : {codes, passwords})
        if (hits) {
            const CodeSpan last = hits->last(from, p.start);
            if (last.found()) from = std::max(from, last.end);
        }
    return std::min(from, p.start);
}

LinkFacts FactReader::read(const Place& p, std::uint32_t rule, const Seeking& seeking, const KeywordHits* codes,
                           const KeywordHits* passwords, std::u32string_view own) const {
    LinkFacts f;
    f.start = p.start;
    f.rule = static_cast<std::uint16_t>(rule);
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
    const std::size_t label = labelStart(p, seeking.codes ? codes : nullptr, seeking.passwords ? passwords : nullptr);
    f.number = static_cast<std::uint8_t>(linkNumber(t_.substr(label, p.start - label)));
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
