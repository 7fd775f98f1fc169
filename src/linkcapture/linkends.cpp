#include "linkcapture/linkends.h"

#include "linkcapture/linktext.h"

#include <algorithm>

namespace quenlor::linkcapture {

namespace detail {

// Where a link found as the run of its expression really ends, and the link sought again
// there when that is earlier:
// - ASCII punctuation that ends a sentence or clause (. , ; : ! ?) at its end belongs to the
//   text ("见 https://…/abc." and "https://…/abc, 提取码…"), though an address may hold it;
// - a closing ASCII bracket at its end that the link does not open, as in "(https://…)",
//   "[https://…]", "{https://…}" or "https://…/abc) 提取码…", belongs to the text; one the
//   link opens stays ("https://…/A_(b)");
// - an opening ASCII bracket at its end opens what follows the link ("https://…/abc(提取码…");
// - a link written in single quotes, "'https://…'", takes the closing one into its run: when
//   the character in front of the link is a quote and the link holds no other, the last one
//   is not part of the link.
// The link is kept as found when nothing is found in the shorter text.
void trimLinkEnds(std::u32string_view t, const LinkFinder& finder, std::vector<FoundLink>& links) {
    const auto punctuation = [](char32_t c) {
        return c == U'.' || c == U',' || c == U';' || c == U':' || c == U'!' || c == U'?';
    };
    for (FoundLink& f : links) {
        std::size_t end = f.end;
        bool quoted = f.start > 0 && t[f.start - 1] == U'\'';
        while (end > f.start + 1) {
            const char32_t last = t[end - 1];
            if (punctuation(last)) {
                --end;
                continue;
            }
            const std::u32string_view link = t.substr(f.start, end - f.start);
            if (last == U'(' || last == U'[' || last == U'{') {
                --end;
                continue;
            }
            if (last == U')' || last == U']' || last == U'}') {
                const char32_t opener = last == U')' ? U'(' : last == U']' ? U'[' : U'{';
                if (std::count(link.begin(), link.end(), opener) >= std::count(link.begin(), link.end(), last)) break;
                --end;
                continue;
            }
            if (!quoted || last != U'\'' || std::count(link.begin(), link.end(), U'\'') != 1) break;
            --end;
            quoted = false; // one quote stands in front of the link
        }
        if (end == f.end) continue;
        re::Status st = re::Status::Ok;
        std::vector<FoundLink> again = finder.find(t.substr(f.start, end - f.start), st);
        if (again.empty() || again.front().start != 0) continue;
        f.end = f.start + again.front().end;
        f.link = std::move(again.front().link);
    }
}

CaptureFailure findLinks(const std::u32string& text, const LinkRule& rule, const CaptureOptions& options,
                         std::vector<FoundLink>& out, transform::StageReport* report) {
    out.clear();
    const LinkFinder finder(rule.expression, rule.domain);
    if (!finder.valid()) return CaptureFailure::BadExpression;
    // In formatted text a reference to a blank or a stop character ends a link.
    const std::u32string blanked = options.formatted ? markupForLinks(text) : std::u32string();
    const std::u32string_view searched = blanked.empty() ? std::u32string_view(text) : std::u32string_view(blanked);
    re::Status status = re::Status::Ok;
    out = finder.find(searched, status);
    // A search that could not go on would leave the links after it out: no links then.
    if (status != re::Status::Ok) {
        out.clear();
        return CaptureFailure::OverLimit;
    }
    trimLinkEnds(searched, finder, out);
    const transform::StageOptions& stage = options.stage;
    const bool afterCapture = stage.filterOrder == 2 || stage.convertOrder == 2 || stage.replaceOrder == 2;
    for (FoundLink& f : out) {
        if (options.formatted) f.link = decodeCharacterReferences(f.link);
        if (!rule.extraction.empty()) f.code = linkCode(f.link);
        if (afterCapture) f.link = transform::baseSetupChange(f.link, 2, stage, report);
    }
    return CaptureFailure::None;
}

} // namespace detail

std::u32string linkCode(std::u32string_view link) {
    static constexpr std::u32string_view names[] = {U"pwd=", U"password="};
    const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; };
    for (std::size_t i = 0; i < link.size(); ++i) {
        const char32_t c = link[i];
        if (c != U'?' && c != U'&' && c != U'#') continue;
        for (std::u32string_view name : names) {
            if (link.size() - i - 1 < name.size()) continue;
            std::size_t k = 0;
            while (k < name.size() && lower(link[i + 1 + k]) == name[k]) ++k;
            if (k < name.size()) continue;
            // The code is letters and digits, as every code: the link may go on with other
            // characters ("?pwd=ab12--来自…" holds the code ab12).
            const std::size_t from = i + 1 + k;
            std::size_t to = from;
            while (to < link.size() &&
                   ((link[to] >= U'0' && link[to] <= U'9') || (lower(link[to]) >= U'a' && lower(link[to]) <= U'z')))
                ++to;
            if (to > from) return std::u32string(link.substr(from, to - from));
        }
    }
    return {};
}

} // namespace quenlor::linkcapture
