#include "linkcapture/keywords.h"

#include "base/strings.h"
#include "linkcapture/names.h"
#include "transform/langconv.h"
#include "linkcapture/hinted.h"
#include "linkcapture/linksearch.h"
#include "linkcapture/linktext.h"

#include <algorithm>
#include <optional>

namespace quenlor::linkcapture::detail {

namespace {

// The keyword patterns. The keywords are one atomic group, so that a quantifier inside
// them cannot nest into the repetition of the keywords; a label number N before a colon
// may follow them; the separator (colons and blanks, then perhaps an opening bracket) is
// possessive, since a code never begins with it.
//   N:        (?:([0-9]{1,2}|[一二三四五六七八九十]{1,3}|[①-⑳])(?=[:：]))?+
//   code:     (?>(?:K)+)N[:：\s]*+[opener]?+([0-9a-z]+)
//   password: (?>(?:K)+)N(?:[:：\s]++[opener]?+|[opener]|(?=[0-9a-z]))([^\s<password ends>]+)
// A password written right after its keyword, with no separator, begins with a letter or
// a digit: "解压后即可观看" holds no password.

std::u32string classOf(std::u32string_view chars) {
    std::u32string s;
    for (char32_t c : chars) s += re::escape(std::u32string(1, c));
    return s;
}

// The words of a keyword text between its '|', or nothing when the text holds a character
// that means more than itself in an expression.
std::optional<std::vector<std::u32string_view>> wordsOf(std::u32string_view keywords) {
    if (keywords.find_first_of(U"\\^$.?*+()[]{}") != std::u32string_view::npos) return std::nullopt;
    std::vector<std::u32string_view> words;
    for (std::size_t from = 0;;) {
        const std::size_t bar = std::min(keywords.find(U'|', from), keywords.size());
        words.push_back(keywords.substr(from, bar - from));
        if (bar == keywords.size()) return words;
        from = bar + 1;
    }
}

// Keywords written as plain words between '|' ("解压|解压密码") in the order longest first:
// the keyword run is atomic, so a word in front of a longer one that it begins would hide
// the longer one ("解压密码：abc" would find no password). Any other keyword text stays as
// written.
std::u32string longestFirst(std::u32string_view keywords) {
    std::optional<std::vector<std::u32string_view>> words = wordsOf(keywords);
    if (!words) return std::u32string(keywords);
    std::stable_sort(words->begin(), words->end(), [](auto a, auto b) { return a.size() > b.size(); });
    std::u32string out;
    for (std::size_t i = 0; i < words->size(); ++i) {
        if (i) out.push_back(U'|');
        out.append((*words)[i]);
    }
    return out;
}

// A keyword text cut at its alternatives ('|' outside groups and classes).
std::vector<std::u32string_view> alternativesOf(std::u32string_view k) {
    std::vector<std::u32string_view> out;
    std::size_t from = 0, depth = 0;
    bool inClass = false;
    for (std::size_t i = 0; i < k.size(); ++i) {
        const char32_t c = k[i];
        if (c == U'\\') {
            ++i;
        } else if (inClass) {
            inClass = c != U']';
        } else if (c == U'[') {
            inClass = true;
        } else if (c == U'(') {
            ++depth;
        } else if (c == U')') {
            depth -= depth > 0;
        } else if (c == U'|' && depth == 0) {
            out.push_back(k.substr(from, i - from));
            from = i + 1;
        }
    }
    out.push_back(k.substr(from));
    return out;
}

bool isPlain(std::u32string_view w) { return w.find_first_of(U"\\^$.?*+()[]{}|") == std::u32string_view::npos; }

// A keyword that reads as words: a plain word, or plain words with lookarounds made of
// plain words in front of or behind them ("(?<!解压)密码").
bool readsAsWords(std::u32string_view a) {
    static constexpr std::u32string_view looks[] = {U"(?<!", U"(?<=", U"(?!", U"(?="};
    for (std::size_t i = 0; i < a.size();) {
        const auto look = std::find_if(std::begin(looks), std::end(looks),
                                       [&](auto l) { return a.substr(i).starts_with(l); });
        if (look == std::end(looks)) {
            if (!isPlain(a.substr(i, 1))) return false;
            ++i;
            continue;
        }
        const std::size_t close = a.find(U')', i);
        if (close == std::u32string_view::npos || !isPlain(a.substr(i + look->size(), close - i - look->size())))
            return false;
        i = close + 1;
    }
    return true;
}

} // namespace

std::vector<std::u32string> scriptForms(std::u32string_view word) {
    std::vector<std::u32string> out{std::u32string(word)};
    for (std::u32string f : {publicMethods::convertS2T(word), publicMethods::convertT2S(word)})
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
    return out;
}

std::u32string bothScripts(std::u32string_view keywords) {
    std::u32string out;
    bool first = true;
    for (std::u32string_view a : alternativesOf(keywords)) {
        for (const std::u32string& f :
             readsAsWords(a) ? scriptForms(a) : std::vector<std::u32string>{std::u32string(a)}) {
            if (!first) out.push_back(U'|');
            out.append(f);
            first = false;
        }
    }
    return out;
}

Keywords keywordsOf(std::u32string_view keywords, bool password) {
    Keywords kw;
    // The keywords must compile by themselves: "a)|(b" would otherwise turn the pattern
    // around them into another one.
    if (keywords.empty() || !re::Regex::isValid(keywords)) return kw;
    std::u32string p = U"(?>(?:";
    p.append(longestFirst(bothScripts(keywords)));
    p.append(U")+)");
    // A number right after the keyword and before a colon numbers it ("提取码1：1111",
    // "解压密码二：…", "提取码①："); it is not the code.
    p.append(U"(?:([0-9]{1,2}|[一二三四五六七八九十]{1,3}|[①-⑳])(?=[:：]))?+");
    const std::u32string opener = U"[" + classOf(kCodeOpeners) + U"]";
    if (password)
        p.append(U"(?:[:：\\s]++" + opener + U"?+|" + opener + U"|(?=[0-9a-z]))([^\\s" + classOf(kPasswordEnds) +
                 U"]+)");
    else
        p.append(U"[:：\\s]*+" + opener + U"?+([0-9a-z]+)");
    kw.rx = re::Regex(p, re::IgnoreCase | re::Multiline);
    kw.group = kw.rx.valid() ? kw.rx.groupCount() : 0;
    return kw;
}

std::size_t plainWordsLength(std::u32string_view k) {
    const std::optional<std::vector<std::u32string_view>> words = wordsOf(k);
    if (!words) return 0;
    std::size_t longest = 0;
    for (std::u32string_view w : *words) {
        if (w.empty() || std::any_of(w.begin(), w.end(), [](char32_t c) { return text::isSpace(c); })) return 0;
        longest = std::max(longest, w.size());
    }
    return longest;
}

KeywordHits::KeywordHits(const Keywords& kw, std::u32string_view t, re::Match& m) {
    const re::Status st = forEachMatch(kw.rx, t, m, [&](const re::Match& x) {
        const re::Span& g = x.groups[kw.group];
        if (!g.matched() || g.end <= g.start) return true;
        const std::u32string_view label = spanOf(t, x.groups[kw.group - 1]);
        const int number = label.empty() ? 0 : numberOf(label);
        hits_.push_back({x.start(), static_cast<std::size_t>(g.start), static_cast<std::size_t>(g.end), number});
        numbered_ += number != 0;
        return true;
    });
    limited_ = st != re::Status::Ok;
}

CodeSpan KeywordHits::first(std::size_t from, std::size_t end, std::size_t limit) const {
    const std::size_t i = firstFrom(from);
    if (i == hits_.size() || hits_[i].code >= limit || hits_[i].code >= end) return {};
    return {hits_[i].code, std::min(hits_[i].codeEnd, end), hits_[i].number};
}

CodeSpan KeywordHits::last(std::size_t from, std::size_t end) const {
    for (std::size_t i = firstFrom(end); i > 0;) {
        const H& h = hits_[--i];
        if (h.start < from) break;
        if (h.code < end) return {h.code, std::min(h.codeEnd, end), h.number};
    }
    return {};
}

std::size_t KeywordHits::from(std::size_t p) const {
    const auto it = std::lower_bound(hits_.begin(), hits_.end(), p,
                                     [](const H& h, std::size_t q) { return h.start < q; });
    return static_cast<std::size_t>(it - hits_.begin());
}

std::size_t KeywordHits::firstFrom(std::size_t p) const {
    return partitionFrom(hits_, hint_, [p](const H& h) { return h.start < p; });
}

} // namespace quenlor::linkcapture::detail
