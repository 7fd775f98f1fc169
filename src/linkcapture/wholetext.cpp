// The capture of rules over one whole text: the links of every rule are found first, the
// text is read around them into facts, the pairing decides, and the records are written.
#include "linkcapture/wholetext.h"

#include "base/strings.h"
#include "linkcapture/facts.h"
#include "linkcapture/pairing.h"
#include "linkcapture/records.h"
#include "linkcapture/searchedtext.h"

#include <algorithm>
#include <tuple>

namespace quenlor::linkcapture {

namespace detail {

namespace {

// A rule as the reading of the text holds it: its keywords and what they announce.
struct RuleReading {
    Keywords code, password;
    KeywordHits codeHits, passwordHits;
    Seeking seeking;
};

// A link written in a tag (href="…") and again as the text of its element is one link: the
// one in the tag goes.
void dropTagRepeats(std::u32string_view t, std::vector<FoundLink>& links, std::vector<Place>& places) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const Place& p = places[i];
        const bool inTag = p.start == p.end;
        if (inTag && i + 1 < links.size() && links[i + 1].link == links[i].link &&
            std::all_of(t.begin() + p.end, t.begin() + std::max(p.end, places[i + 1].start),
                        [](char32_t c) { return text::isSpace(c); }))
            continue;
        if (w != i) {
            links[w] = std::move(links[i]);
            places[w] = places[i];
        }
        ++w;
    }
    links.resize(w);
    places.resize(w);
}

} // namespace

CaptureFailure wholeRecords(const std::u32string& text, const std::vector<LinkRule>& rules,
                            std::vector<std::vector<FoundLink>> found, const CaptureOptions& options,
                            transform::StageReport* report, std::vector<LinkRecord>& out) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const auto& links : found)
        for (const FoundLink& f : links) spans.emplace_back(f.start, f.end);
    if (spans.empty()) return CaptureFailure::None;
    const SearchedText st(text, spans, options, report);
    const std::u32string_view t = st.text();
    const std::size_t n = std::min(rules.size(), found.size());

    std::vector<std::vector<Place>> places(n);
    std::vector<RuleReading> readings(n);
    re::Match m;
    for (std::size_t r = 0; r < n; ++r) {
        for (const FoundLink& f : found[r]) places[r].push_back(st.place(f.start, f.end));
        if (st.formatted()) dropTagRepeats(t, found[r], places[r]);
        RuleReading& rr = readings[r];
        rr.code = keywordsOf(rules[r].extraction, false);
        rr.password = keywordsOf(rules[r].password, true);
        rr.seeking = {rr.code.valid(), rr.password.valid(), clampMode(rules[r].excLocat, 2),
                      clampMode(rules[r].pwLocat, 2)};
        if (places[r].empty()) continue;
        if (rr.code.valid()) rr.codeHits = KeywordHits(rr.code, t, m);
        if (rr.password.valid()) rr.passwordHits = KeywordHits(rr.password, t, m);
    }

    std::u32string pool;
    const FactReader reader(st, pool);
    std::vector<LinkFacts> facts;
    std::vector<const Place*> placeOf;
    std::vector<Seeking> seeking;
    for (std::size_t r = 0; r < n; ++r) {
        const RuleReading& rr = readings[r];
        seeking.push_back(rr.seeking);
        for (std::size_t i = 0; i < found[r].size(); ++i) {
            facts.push_back(reader.read(places[r][i], static_cast<std::uint32_t>(r), rr.seeking, &rr.codeHits,
                                        &rr.passwordHits, found[r][i].code));
            placeOf.push_back(&places[r][i]);
        }
    }
    // The passwords for all of rule r around the capture's first and last link, whichever
    // rule found those.
    const auto shared = [&](std::uint32_t r, std::size_t first, std::size_t last) {
        const auto code = [&](CodeSpan s) { return s.found() ? Code{t.substr(s.at, s.end - s.at), s.at} : Code{}; };
        const KeywordHits& hits = readings[r].passwordHits;
        return SharedPassword{code(reader.headOf(*placeOf[first], hits)), code(reader.tailOf(*placeOf[last], hits))};
    };
    FactList all;
    all.add(facts);
    const Decision chosen = decide(all, {pool}, seeking, shared);

    RemarksCap cap;
    out.reserve(facts.size());
    std::size_t k = 0;
    for (std::size_t r = 0; r < n; ++r) {
        const int remarks = clampMode(rules[r].remarks, 6);
        for (std::size_t i = 0; i < found[r].size(); ++i, ++k) {
            FoundLink& f = found[r][i];
            LinkRecord& rec = out.emplace_back();
            rec.position = f.start;
            rec.link = std::move(f.link);
            rec.code = chosen.code(facts[k], k, pool).text;
            appendPassword(rec.remarks, chosen.password(facts[k], k, pool));
            if (remarks) appendRemarks(rec.remarks, st.lines(), t, places[r][i].start, remarks);
            if (!cap.add(rec.remarks.size())) return CaptureFailure::TooLarge;
            rec.type = rules[r].name;
        }
    }
    return CaptureFailure::None;
}

} // namespace detail

void sortRecords(std::vector<LinkRecord>& records) {
    const auto less = [](const LinkRecord& a, const LinkRecord& b) {
        return std::tie(a.position, a.link, a.code, a.remarks, a.type) <
               std::tie(b.position, b.link, b.code, b.remarks, b.type);
    };
    // The records of one rule come in order already.
    if (std::is_sorted(records.begin(), records.end(), less)) return;
    std::stable_sort(records.begin(), records.end(), less);
}

} // namespace quenlor::linkcapture
