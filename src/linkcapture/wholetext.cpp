// The capture of rules over one whole text: the links of every rule are found first, the
// text is read around them into facts, the pairing decides, and the records are written.
#include "linkcapture/wholetext.h"

#include "base/strings.h"
#include "linkcapture/facts.h"
#include "linkcapture/names.h"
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
// one in the tag goes (its place into dropped).
void dropTagRepeats(std::u32string_view t, std::vector<FoundLink>& links, std::vector<Place>& places,
                    std::vector<std::pair<std::size_t, std::size_t>>& dropped) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const Place& p = places[i];
        const bool inTag = p.start == p.end;
        if (inTag && i + 1 < links.size() && links[i + 1].link == links[i].link &&
            std::all_of(t.begin() + p.end, t.begin() + std::max(p.end, places[i + 1].start),
                        [](char32_t c) { return text::isSpace(c); })) {
            dropped.emplace_back(links[i].start, links[i].end);
            continue;
        }
        if (w != i) {
            links[w] = std::move(links[i]);
            places[w] = places[i];
        }
        ++w;
    }
    links.resize(w);
    places.resize(w);
}

// Each rule's keywords and what they announce in the searched text; the places of its links.
std::vector<RuleReading> readRules(SearchedText& st, const std::vector<LinkRule>& rules,
                                   std::vector<std::vector<FoundLink>>& found,
                                   std::vector<std::vector<Place>>& places) {
    const std::u32string_view t = st.text();
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
    for (std::size_t r = 0; r < places.size(); ++r) {
        for (const FoundLink& f : found[r]) places[r].push_back(st.place(f.start, f.end));
        if (st.formatted()) dropTagRepeats(t, found[r], places[r], dropped);
    }
    // The links that went bound no window.
    if (!dropped.empty()) {
        st.forget(dropped);
        for (std::size_t r = 0; r < places.size(); ++r)
            for (std::size_t i = 0; i < found[r].size(); ++i)
                places[r][i] = st.place(found[r][i].start, found[r][i].end);
    }
    std::vector<RuleReading> readings(places.size());
    re::Match m;
    for (std::size_t r = 0; r < places.size(); ++r) {
        RuleReading& rr = readings[r];
        rr.code = keywordsOf(rules[r].extraction, false);
        rr.password = keywordsOf(rules[r].password, true);
        rr.seeking = {rr.code.valid(), rr.password.valid(), clampMode(rules[r].excLocat, 2),
                      clampMode(rules[r].pwLocat, 2)};
        if (places[r].empty()) continue;
        if (rr.code.valid()) rr.codeHits = KeywordHits(rr.code, t, m);
        if (rr.password.valid()) rr.passwordHits = KeywordHits(rr.password, t, m);
    }
    return readings;
}

// The records of the links, rule by rule: link, code, password in front of the remarks.
CaptureFailure writeRecords(const SearchedText& st, const std::vector<LinkRule>& rules,
                            std::vector<std::vector<FoundLink>>& found, const std::vector<std::vector<Place>>& places,
                            const std::vector<RuleReading>& readings, const FactReader& reader,
                            const std::vector<LinkFacts>& facts, const Decision& chosen, std::u32string_view pool,
                            std::vector<LinkRecord>& out) {
    RemarksCap cap;
    out.reserve(facts.size());
    std::size_t k = 0;
    for (std::size_t r = 0; r < places.size(); ++r) {
        const int remarks = clampMode(rules[r].remarks, kNameMode);
        for (std::size_t i = 0; i < found[r].size(); ++i, ++k) {
            LinkRecord& rec = out.emplace_back();
            rec.position = found[r][i].start;
            rec.link = std::move(found[r][i].link);
            const Code code = chosen.code(facts[k], k, pool), password = chosen.password(facts[k], k, pool);
            rec.code = code.text;
            appendPassword(rec.remarks, password);
            const Place& p = places[r][i];
            if (remarks == kNameMode) {
                std::u32string name;
                appendName(name, st, p, reader.labelStart(p, &readings[r].codeHits, &readings[r].passwordHits));
                if (namesNothingElse(name, rec.link, code.text, password.text)) rec.remarks.append(name);
            } else if (remarks) {
                appendRemarks(rec.remarks, st.lines(), st.text(), p.start, remarks);
            }
            if (!cap.add(rec.remarks.size())) return CaptureFailure::TooLarge;
            rec.type = rules[r].name;
        }
    }
    return CaptureFailure::None;
}

} // namespace

CaptureFailure wholeRecords(const std::u32string& text, const std::vector<LinkRule>& rules,
                            std::vector<std::vector<FoundLink>> found, const CaptureOptions& options,
                            transform::StageReport* report, std::vector<LinkRecord>& out,
                            const std::vector<std::size_t>* blankLines, std::size_t& failedRule) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const auto& links : found)
        for (const FoundLink& f : links) spans.emplace_back(f.start, f.end);
    if (spans.empty()) return CaptureFailure::None;
    SearchedText st(text, spans, options, report, blankLines);
    const std::u32string_view t = st.text();
    const std::size_t n = std::min(rules.size(), found.size());
    std::vector<std::vector<Place>> places(n);
    const std::vector<RuleReading> readings = readRules(st, rules, found, places);
    for (std::size_t r = 0; r < n; ++r)
        if (readings[r].codeHits.limited() || readings[r].passwordHits.limited()) {
            failedRule = r;
            return CaptureFailure::OverLimit;
        }

    std::u32string pool;
    const FactReader reader(st, pool);
    std::vector<LinkFacts> facts;
    std::vector<const Place*> placeOf;
    std::vector<NumberedCode> numbered[2];
    std::vector<Seeking> seeking;
    for (std::size_t r = 0; r < n; ++r) {
        const RuleReading& rr = readings[r];
        seeking.push_back(rr.seeking);
        for (std::size_t i = 0; i < found[r].size(); ++i) {
            facts.push_back(reader.read(places[r][i], static_cast<std::uint32_t>(r), rr.seeking, &rr.codeHits,
                                        &rr.passwordHits, found[r][i].code));
            placeOf.push_back(&places[r][i]);
        }
        const auto keep = [&, r](std::vector<NumberedCode>& to) {
            return [&, r](const CodeSpan& c) {
                to.push_back({reader.keep(c), 0, static_cast<std::uint16_t>(r), static_cast<std::uint8_t>(c.number)});
            };
        };
        if (rr.seeking.codes) rr.codeHits.eachNumbered(keep(numbered[0]));
        if (rr.seeking.passwords) rr.passwordHits.eachNumbered(keep(numbered[1]));
    }
    for (auto& list : numbered)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.code.at < b.code.at; });
    // The passwords for all of rule r around a post's first and last link, whichever rule
    // found those.
    const auto shared = [&](std::uint32_t r, std::size_t first, std::size_t last) {
        const auto code = [&](CodeSpan s) { return s.found() ? Code{t.substr(s.at, s.end - s.at), s.at} : Code{}; };
        const KeywordHits& hits = readings[r].passwordHits;
        const PasswordsNear head = reader.headOf(*placeOf[first], hits), tail = reader.tailOf(*placeOf[last], hits);
        return SharedPassword{code(head.value), code(tail.value), head.mixed || tail.mixed};
    };
    FactList all;
    all.add(facts);
    const Decision chosen = decide({all, {pool}, seeking, st.posts(), {&numbered[0], &numbered[1]}, shared, 1});

    return writeRecords(st, rules, found, places, readings, reader, facts, chosen, pool, out);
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
