#include "linkcapture/engine.h"

#include "ui/regex.h"
#include "ui/strings.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <tuple>

namespace quenlor::linkcapture {

namespace {

constexpr char32_t kMarker = U'\uFDD0'; // a noncharacter: marks link positions through the filter

// Line starts and content ends of a text, for remarks and the link's own line.
class LineIndex {
public:
    explicit LineIndex(std::u32string_view t) : n_(t.size()) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char32_t c = t[i];
            if ((c >= 0x20 && c < 0x85) || (c > 0x85 && c < 0x2028) || c > 0x2029 || !text::isLineBreak(c)) continue;
            ends_.push_back(i);
            std::size_t next = i + 1;
            if (t[i] == U'\r' && next < t.size() && t[next] == U'\n') ++i, ++next;
            starts_.push_back(next);
        }
        ends_.push_back(t.size());
    }
    // The line holding pos (the last line whose start is <= pos).
    std::size_t lineOf(std::size_t pos) const {
        auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
        return static_cast<std::size_t>(it - starts_.begin()) - 1;
    }
    std::size_t start(std::size_t line) const { return starts_[line]; }
    std::size_t end(std::size_t line) const { return ends_[line]; }
    // A line exists when it starts before the end (a final break opens no empty line).
    bool exists(std::size_t line) const { return line < starts_.size() && starts_[line] < n_; }

private:
    std::size_t n_;
    std::vector<std::size_t> starts_, ends_;
};

int clampMode(int v, int hi) { return v < 0 || v > hi ? 0 : v; }

std::u32string remarksAt(const LineIndex& idx, std::u32string_view t, std::size_t p, int mode) {
    mode = clampMode(mode, 6);
    if (mode == 0) return {};
    p = std::min(p, t.size());
    std::vector<std::u32string_view> lines;
    const std::size_t L = idx.lineOf(p);
    if (mode <= 3) {
        const std::size_t want = static_cast<std::size_t>(mode);
        if (p == 0) return {};
        std::size_t j = L;
        if (idx.start(L) < p) {
            std::size_t e = std::min(p, idx.end(L));
            lines.push_back(t.substr(idx.start(L), e - idx.start(L)));
        }
        while (lines.size() < want && j > 0) {
            --j;
            lines.push_back(t.substr(idx.start(j), idx.end(j) - idx.start(j)));
        }
        std::reverse(lines.begin(), lines.end());
    } else {
        const std::size_t want = static_cast<std::size_t>(mode - 3);
        if (p >= t.size()) return {};
        std::size_t e = std::max(p, idx.end(L));
        lines.push_back(t.substr(p, e - p));
        for (std::size_t j = L + 1; lines.size() < want && idx.exists(j); ++j)
            lines.push_back(t.substr(idx.start(j), idx.end(j) - idx.start(j)));
    }
    std::u32string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out.push_back(U'\n');
        out.append(lines[i]);
    }
    return out;
}

// The keyword pattern; invalid when the keywords do not compile.
re::Regex codePattern(std::u32string_view keywords) {
    std::u32string p = U"\\s?(";
    p.append(keywords);
    p.append(U")+[:：\\s]*([0-9a-z]+)\\s*");
    return re::Regex(p, re::IgnoreCase | re::Multiline);
}

// Keywords made of plain words and '|' only. For them a window without a match has no
// match in any part of it either, so the searches of the nested windows can be skipped.
bool plainKeywords(std::u32string_view keywords) {
    static constexpr std::u32string_view meta = U"\\^$.?*+()[]{}#";
    for (char32_t c : keywords)
        if (meta.find(c) != std::u32string_view::npos) return false;
    return true;
}

struct Keywords {
    re::Regex rx;
    bool plain = false;
};

std::u32string codeIn(const re::Regex& rx, std::u32string_view window, bool first) {
    if (!rx.valid() || window.empty()) return {};
    const std::size_t g = rx.groupCount(); // the code is the last group of the pattern
    if (first) {
        auto m = rx.search(window);
        return m ? m->str(window, g) : std::u32string();
    }
    auto all = rx.findAll(window);
    return all.empty() ? std::u32string() : all.back().str(window, g);
}

// Code or password near the link at p of the searched copy t.
std::u32string locate(const Keywords& kw, std::u32string_view t, const LineIndex& idx, std::size_t p,
                      std::size_t size, int where) {
    const re::Regex& rx = kw.rx;
    if (!rx.valid()) return {};
    p = std::min(p, t.size());
    const std::size_t bStart = p > size ? p - size : 0;
    const std::u32string_view before = t.substr(bStart, p - bStart);
    const std::u32string_view after = t.substr(p, std::min(size, t.size() - p));
    switch (clampMode(where, 2)) {
    case 1:
        return codeIn(rx, before, false);
    case 2:
        return codeIn(rx, after, true);
    default: {
        // The link's own line first (after the link, then in front of it), then the
        // after-window, then the before-window.
        const std::size_t L = idx.lineOf(p);
        const std::size_t lineEnd = std::max(p, idx.end(L));
        const std::size_t lineStart = std::min(p, idx.start(L));
        auto ownAfter = after.substr(0, std::min(after.size(), lineEnd - p));
        const std::size_t ownFrom = std::max(bStart, lineStart);
        auto ownBefore = t.substr(ownFrom, p - ownFrom);
        std::optional<std::u32string> whole[2]; // after-window, before-window
        if (kw.plain) {
            whole[0] = codeIn(rx, after, true);
            whole[1] = codeIn(rx, before, false);
            if (whole[0]->empty() && whole[1]->empty()) return {};
        }
        std::u32string c;
        if (!kw.plain || !whole[0]->empty()) {
            c = ownAfter.size() == after.size() && whole[0] ? *whole[0] : codeIn(rx, ownAfter, true);
            if (!c.empty()) return c;
        }
        if (!kw.plain || !whole[1]->empty()) {
            c = ownBefore.size() == before.size() && whole[1] ? *whole[1] : codeIn(rx, ownBefore, false);
            if (!c.empty()) return c;
        }
        c = whole[0] ? *whole[0] : codeIn(rx, after, true);
        if (!c.empty()) return c;
        return whole[1] ? *whole[1] : codeIn(rx, before, false);
    }
    }
}

// A regex that tells whether a text begins with a literal, ignoring case.
re::Regex prefixPattern(std::u32string_view literal, bool whole = false) {
    std::u32string p = U"\\A";
    p.append(re::escape(literal));
    if (whole) p.append(U"\\z");
    return re::Regex(p, re::IgnoreCase);
}

bool matchesAt0(const re::Regex& rx, std::u32string_view s) {
    if (!rx.valid()) return false;
    return rx.search(s).has_value();
}

struct Domain {
    std::u32string whole, scheme, host; // whole: scheme://host
    re::Regex startsWhole, startsHost;
};

std::optional<Domain> splitDomain(std::u32string_view domain) {
    std::u32string d(domain);
    if (d.empty()) return std::nullopt;
    auto sep = d.find(U"://");
    if (sep == std::u32string::npos) {
        d = U"http://" + d;
        sep = 4;
    }
    Domain out;
    out.scheme = d.substr(0, sep);
    std::u32string rest = d.substr(sep + 3);
    auto sep2 = rest.find(U"://");
    out.host = sep2 == std::u32string::npos ? rest : rest.substr(0, sep2);
    out.whole = d;
    out.startsWhole = prefixPattern(out.whole);
    out.startsHost = prefixPattern(out.host);
    return out;
}

std::u32string complete(const Domain& d, std::u32string_view link) {
    if (matchesAt0(d.startsWhole, link)) return std::u32string(link);
    if (matchesAt0(d.startsHost, link)) return d.scheme + U"://" + std::u32string(link);
    std::u32string_view rest = link;
    if (!rest.empty() && rest.front() == U'/') rest.remove_prefix(1);
    return d.whole + U"/" + std::u32string(rest);
}

// Cuts the copy for codes and remarks: the stage's filter runs over the text with every
// link position marked, so each link keeps its place even when the filter changes the
// length of the text in front of it.
std::u32string filteredCopy(const std::u32string& text, const std::vector<std::size_t>& positions,
                            const transform::StageOptions& stage, transform::StageReport* report,
                            std::vector<std::size_t>& mapped) {
    mapped.clear();
    if (text.find(kMarker) == std::u32string::npos) {
        std::u32string marked;
        marked.reserve(text.size() + positions.size());
        std::size_t from = 0;
        for (std::size_t p : positions) {
            marked.append(text, from, p - from);
            marked.push_back(kMarker);
            from = p;
        }
        marked.append(text, from, std::u32string::npos);
        std::u32string filtered = transform::filterText(marked, stage, report);
        std::u32string copy;
        copy.reserve(filtered.size());
        for (char32_t c : filtered) {
            if (c == kMarker)
                mapped.push_back(copy.size());
            else
                copy.push_back(c);
        }
        if (mapped.size() == positions.size()) return copy;
        mapped.clear();
    }
    // The filter took markers away (or the text holds the marker itself): filter the
    // pieces between the links one by one.
    std::u32string copy;
    std::size_t from = 0;
    for (std::size_t p : positions) {
        copy += transform::filterText(text.substr(from, p - from), stage, report);
        mapped.push_back(copy.size());
        from = p;
    }
    copy += transform::filterText(text.substr(from), stage, report);
    return copy;
}

} // namespace

std::u32string convertExpression(std::u32string_view expression) {
    return text::replaceAll(expression, U"*", U"[^\\s]+");
}

bool isCorrectRegular(std::u32string_view pattern) { return re::Regex::isValid(pattern); }

std::u32string rectifyDomain(std::u32string_view domain) {
    static const re::Regex withScheme(U"\\A((?:http|https|ftp)://\\w+\\.[-\\.\\w]+)/?\\z");
    static const re::Regex bareHost(U"\\A(\\w+\\.[-\\.\\w]+)/?");
    if (auto m = withScheme.search(domain)) return m->str(domain, 1);
    if (auto m = bareHost.search(domain)) return U"http://" + m->str(domain, 1);
    return {};
}

std::u32string supplementWhole(std::u32string_view link, std::u32string_view domain) {
    auto d = splitDomain(domain);
    if (!d) return std::u32string(link);
    return complete(*d, link);
}

std::u32string getRemarks(std::u32string_view text, std::size_t position, int mode) {
    if (clampMode(mode, 6) == 0) return {};
    LineIndex idx(text);
    return remarksAt(idx, text, position, mode);
}

std::u32string findCode(std::u32string_view window, std::u32string_view keywords, bool first) {
    if (keywords.empty()) return {};
    return codeIn(codePattern(keywords), window, first);
}

std::vector<LinkRecord> getHyperlinksInfo(const std::u32string& text, const LinkRule& rule,
                                          const transform::StageOptions& stage, transform::StageReport* report,
                                          bool* ok) {
    if (ok) *ok = true;
    const std::u32string expr = convertExpression(rule.expression);
    // A domain that fails the check is not applied.
    const std::u32string domainText = rule.domain.empty() ? std::u32string() : rectifyDomain(rule.domain);
    std::optional<Domain> domain = splitDomain(domainText);

    re::Regex linkRx, hostRx, hostEquals;
    if (!domain) {
        linkRx = re::Regex(expr, re::IgnoreCase | re::Multiline);
    } else {
        // The remainder of the expression after an optional scheme:// and host.
        std::u32string split = U"(" + domain->scheme + U"://)?(" + re::escape(domain->host) + U")?(.*)/?";
        re::Regex splitRx(split, re::IgnoreCase);
        std::u32string rest = expr;
        if (auto m = splitRx.search(expr)) rest = m->str(expr, 3);
        // A match may only start where a run of word characters and dots starts, at the
        // scheme, or where the previous match ended (\\G). This finds the same leftmost
        // matches as starting anywhere, since a start inside a run can only be matched by
        // the run's own start too, but it keeps a long line of word characters linear.
        const std::u32string start = U"(?:\\G|(?<![\\w\\.])|(?=" + domain->scheme + U"://))";
        linkRx = re::Regex(start + U"(" + domain->scheme + U"://)?([\\w\\.]*)(?:" + rest + U")",
                           re::IgnoreCase | re::Multiline);
        hostRx = re::Regex(U"(?:\\G|(?<![\\w\\.]))([\\w\\.]+)(?:" + rest + U")", re::IgnoreCase);
        hostEquals = prefixPattern(domain->host, true);
    }
    if (!linkRx.valid() || (domain && !hostRx.valid())) {
        if (ok) *ok = false;
        return {};
    }

    re::Status status = re::Status::Ok;
    std::vector<re::Match> matches = linkRx.findAll(text, &status);
    if (status == re::Status::LimitExceeded)
        std::cout << "getHyperlinksInfo: match limit reached, " << matches.size() << " links kept" << std::endl;

    struct Hit {
        std::size_t pos;
        std::u32string link;
    };
    std::vector<Hit> hits;
    hits.reserve(matches.size());
    for (const re::Match& m : matches) {
        if (m.end() == m.start()) continue;
        std::u32string_view mv = std::u32string_view(text).substr(m.start(), m.end() - m.start());
        if (domain) {
            // A host written in front of the remainder must be the domain's own host;
            // another host, a sub-domain or a longer name is dropped.
            if (auto h = hostRx.search(mv)) {
                std::u32string_view run = mv.substr(h->groups[1].start, h->groups[1].end - h->groups[1].start);
                if (!matchesAt0(hostEquals, run)) continue;
            }
            hits.push_back({m.start(), complete(*domain, mv)});
        } else {
            hits.push_back({m.start(), std::u32string(mv)});
        }
    }
    if (hits.empty()) return {};

    std::vector<std::size_t> positions;
    positions.reserve(hits.size());
    for (const Hit& h : hits) positions.push_back(h.pos);
    // Without the filter step the text itself serves for codes and remarks.
    std::vector<std::size_t> mapped;
    std::u32string filtered;
    std::u32string_view copy = text;
    if (stage.filterOrder != 0) {
        filtered = filteredCopy(text, positions, stage, report, mapped);
        copy = filtered;
    } else {
        mapped = positions;
    }
    const bool needLines = clampMode(rule.remarks, 6) != 0 || clampMode(rule.excLocat, 2) == 0 ||
                           clampMode(rule.pwLocat, 2) == 0;
    const LineIndex idx(needLines ? copy : std::u32string_view());
    Keywords codeKw, pwKw;
    if (!rule.extraction.empty()) codeKw = {codePattern(rule.extraction), plainKeywords(rule.extraction)};
    if (!rule.password.empty()) pwKw = {codePattern(rule.password), plainKeywords(rule.password)};

    std::vector<LinkRecord> out;
    out.reserve(hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const std::size_t p = mapped[i];
        LinkRecord r;
        r.position = hits[i].pos;
        r.link = transform::baseSetupChange(hits[i].link, 2, stage, report);
        r.code = locate(codeKw, copy, idx, p, INT_CODE_WINDOW, rule.excLocat);
        std::u32string pw = locate(pwKw, copy, idx, p, INT_PASSWORD_WINDOW, rule.pwLocat);
        if (!pw.empty()) r.remarks = U"解压密码：【" + pw + U"】";
        r.remarks += remarksAt(idx, copy, p, rule.remarks);
        r.type = rule.name;
        out.push_back(std::move(r));
    }
    return out;
}

void sortRecords(std::vector<LinkRecord>& records) {
    std::stable_sort(records.begin(), records.end(), [](const LinkRecord& a, const LinkRecord& b) {
        return std::tie(a.position, a.link, a.code, a.remarks, a.type) <
               std::tie(b.position, b.link, b.code, b.remarks, b.type);
    });
}

std::u32string stripLineIndent(std::u32string_view t) {
    std::u32string out;
    out.reserve(t.size());
    bool lineStart = true;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char32_t c = t[i];
        if (lineStart && text::isSpace(c)) continue;
        out.push_back(c);
        if (c == U'\r' && i + 1 < t.size() && t[i + 1] == U'\n') out.push_back(t[++i]); // CR LF is one break
        lineStart = text::isLineBreak(c);
    }
    return out;
}

} // namespace quenlor::linkcapture
