// The link engine, UTF-8 decoding and indentation stripping against straightforward
// versions of the same rules, on random forum-like texts, random rules and random bytes.
// The engine takes shortcuts (the remainder searched alone, the pattern followed by hand,
// windows not searched twice); these must never change a record.
#include "linkcapture/engine.h"
#include "base/regex.h"
#include "base/strings.h"
#include "base/records.h"
#include "transform/langconv.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

using namespace quenlor;
using namespace quenlor::linkcapture;

namespace {

std::string S(std::u32string_view s) { return text::toUtf8(s); }

// Compiled once: the classes of the stop set take long to compile without regard to case.
const re::Regex& rx(const std::u32string& pattern, unsigned flags) {
    static std::map<std::pair<std::u32string, unsigned>, re::Regex> compiled;
    auto it = compiled.find({pattern, flags});
    if (it == compiled.end()) it = compiled.emplace(std::make_pair(pattern, flags), re::Regex(pattern, flags)).first;
    return it->second;
}

bool startsCaseless(std::u32string_view s, std::u32string_view literal, bool whole) {
    std::u32string p = U"\\A" + re::escape(literal) + (whole ? U"\\z" : U"");
    return re::Regex(p, re::IgnoreCase).search(s).has_value();
}

std::u32string refComplete(std::u32string_view m, const std::u32string& scheme, const std::u32string& host) {
    const std::u32string whole = scheme + U"://" + host;
    if (startsCaseless(m, whole, false)) return std::u32string(m);
    if (startsCaseless(m, host, false)) return scheme + U"://" + std::u32string(m);
    if (!m.empty() && m.front() == U'/') m.remove_prefix(1);
    return whole + U"/" + std::u32string(m);
}

// The stop set written out: where the run that '*' stands for ends, besides white space.
const std::u32string kStops = U"\"<>\\x{200B}-\\x{2027}\\x{2030}-\\x{205E}\\x{2060}-\\x{2064}\\x{2190}-\\x{21FF}"
                              U"\\x{2460}-\\x{27BF}\\x{2B00}-\\x{2BFF}\\x{2E80}-\\x{2FDF}\\x{3000}-\\x{303F}"
                              U"\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FE00}-\\x{FE6F}"
                              U"\\x{FEFF}-\\x{FFEF}\\x{1F000}-\\x{1FAFF}\\x{20000}-\\x{323AF}";
const std::u32string kHostChar = U"(?:\\.|[^\\W" + kStops + U"])";

struct Hit {
    std::u32string text;
    std::size_t at = std::u32string::npos; // where the code begins in the text
    bool found() const { return at != std::u32string::npos; }
};

// A number as written: 1 or 2 digits, 1 to 3 Chinese numerals up to 九十九, ① to ⑳.
int numberOf(std::u32string_view w) {
    static const std::u32string digits = U"一二三四五六七八九";
    if (w.size() == 1 && w[0] >= U'①' && w[0] <= U'⑳') return static_cast<int>(w[0] - U'①') + 1;
    if (rx(U"\\A[0-9０-９]{1,2}\\z", 0).search(w)) {
        int n = 0;
        for (char32_t c : w) n = n * 10 + static_cast<int>(c >= U'０' ? c - U'０' : c - U'0');
        return n;
    }
    const auto d = [&](char32_t c) { return static_cast<int>(digits.find(c)) + 1; };
    if (w.size() == 1) return w[0] == U'十' ? 10 : digits.find(w[0]) != std::u32string::npos ? d(w[0]) : 0;
    if (w.size() == 2 && w[0] == U'十' && digits.find(w[1]) != std::u32string::npos) return 10 + d(w[1]);
    if (w.size() == 2 && w[1] == U'十' && digits.find(w[0]) != std::u32string::npos) return 10 * d(w[0]);
    if (w.size() == 3 && w[1] == U'十' && digits.find(w[0]) != std::u32string::npos &&
        digits.find(w[2]) != std::u32string::npos)
        return 10 * d(w[0]) + d(w[2]);
    return 0;
}

// Keywords written as plain words read both scripts: each word with its Traditional and
// Simplified forms; anything else stays as written.
std::u32string bothScripts(const std::u32string& keywords) {
    if (keywords.find_first_of(U"\\^$.?*+()[]{}") != std::u32string::npos) return keywords;
    std::vector<std::u32string> words(1), out;
    for (char32_t c : keywords) {
        if (c == U'|')
            words.emplace_back();
        else
            words.back().push_back(c);
    }
    for (const auto& w : words) {
        std::vector<std::u32string> forms{w};
        for (std::u32string f : {publicMethods::convertS2T(w), publicMethods::convertT2S(w)})
            if (std::find(forms.begin(), forms.end(), f) == forms.end()) forms.push_back(f);
        out.insert(out.end(), forms.begin(), forms.end());
    }
    return text::join(out, U"|");
}

// Every keyword match of the whole text: where it starts, where its code begins and ends,
// and the number written before the colon.
struct Match3 {
    std::size_t start, code, end;
    int number;
};
std::vector<Match3> hits(std::u32string_view t, const std::u32string& keywords, bool password) {
    std::vector<Match3> out;
    if (keywords.empty() || !re::Regex::isValid(keywords)) return out;
    const std::u32string code = password ? U"([^\\s\"“”‘’「」『』【】《》（）〈〉〔〕〖〗，。；！？、]+)"
                                         : U"([0-9a-z]+)";
    const std::u32string open = U"[\"“‘「『【《（〈〔〖]";
    const std::u32string sep = password ? U"(?:[:：\\s]++" + open + U"?+|" + open + U"|(?=[0-9a-z]))"
                                        : U"[:：\\s]*+" + open + U"?+";
    const std::u32string label = U"(?:([0-9]{1,2}|[一二三四五六七八九十]{1,3}|[①-⑳])(?=[:：]))?+"; // 提取码1：
    // Plain words between '|' are tried longest first.
    std::u32string ordered = bothScripts(keywords);
    if (ordered.find_first_of(U"\\^$.?*+()[]{}") == std::u32string::npos) {
        std::vector<std::u32string> words(1);
        for (char32_t c : ordered) {
            if (c == U'|')
                words.emplace_back();
            else
                words.back().push_back(c);
        }
        std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
        ordered = text::join(words, U"|");
    }
    const re::Regex& k = rx(U"(?>(?:" + ordered + U")+)" + label + sep + code, re::IgnoreCase | re::Multiline);
    if (!k.valid()) return out;
    for (const re::Match& m : k.findAll(t)) {
        const re::Span& g = m.groups[k.groupCount()];
        const re::Span& n = m.groups[k.groupCount() - 1];
        const int number = n.matched() ? numberOf(t.substr(n.start, n.end - n.start)) : 0;
        out.push_back({m.start(), static_cast<std::size_t>(g.start), static_cast<std::size_t>(g.end), number});
    }
    return out;
}

// The first match from `from` on whose code begins before limit (cut at end), and the last
// match from `from` on whose code begins before end (cut there).
Hit firstCode(std::u32string_view t, const std::vector<Match3>& all, std::size_t from, std::size_t end,
              std::size_t limit) {
    for (const Match3& h : all) {
        if (h.start < from) continue;
        if (h.code >= limit || h.code >= end) return {};
        return {std::u32string(t.substr(h.code, std::min(h.end, end) - h.code)), h.code};
    }
    return {};
}
Hit lastCode(std::u32string_view t, const std::vector<Match3>& all, std::size_t from, std::size_t end) {
    Hit last;
    for (const Match3& h : all)
        if (h.start >= from && h.start < end && h.code < end)
            last = {std::u32string(t.substr(h.code, std::min(h.end, end) - h.code)), h.code};
    return last;
}

std::size_t lineStartOf(std::u32string_view t, std::size_t p) {
    while (p > 0 && !text::isLineBreak(t[p - 1])) --p;
    return p;
}
std::size_t lineEndOf(std::u32string_view t, std::size_t p) {
    while (p < t.size() && !text::isLineBreak(t[p])) ++p;
    return p;
}

// A floor header: the line holds only 沙发, 板凳, 地板, 地下室, #N, N#, N楼 or 第N楼, perhaps in
// one pair of brackets, and is short.
bool floorHeader(std::u32string_view line) {
    const std::u32string n = U"(?:[0-9０-９]{1,5}|[零一二三四五六七八九十百千两]{1,4})";
    const std::u32string h = U"\\s*(?:沙发|板凳|地板|地下室|[#＃]" + n + U"|" + n + U"[#＃]|第?" + n + U"楼)\\s*";
    return line.size() <= 16 &&
           rx(U"\\A\\s*(?:" + h + U"|【" + h + U"】|\\[" + h + U"\\]|（" + h + U"）|\\(" + h + U"\\))\\s*\\z", 0)
               .search(line);
}

// Where posts begin: the lines after blank lines, and floor headers.
std::vector<std::size_t> postStarts(std::u32string_view t) {
    std::vector<std::size_t> out;
    bool blank = false;
    for (std::size_t b = 0; b < t.size();) {
        const std::size_t e = lineEndOf(t, b);
        const std::u32string_view line = t.substr(b, e - b);
        if (std::all_of(line.begin(), line.end(), [](char32_t c) { return text::isSpace(c); })) {
            blank = true;
        } else {
            if (blank || floorHeader(line)) out.push_back(b);
            blank = false;
        }
        if (e == t.size()) break;
        b = e + (t[e] == U'\r' && e + 1 < t.size() && t[e + 1] == U'\n' ? 2 : 1);
    }
    return out;
}

// The words that announce links and the services' names: a label of them names no link.
bool onlyLinkWords(std::u32string_view w) {
    static const std::vector<std::u32string> words = {
        U"中国移动", U"和彩云", U"链接", U"网址", U"地址", U"下载", U"资源", U"网盘", U"云盘", U"分享",
        U"点击",     U"打开",   U"复制", U"提取", U"百度", U"度盘", U"夸克", U"阿里", U"迅雷", U"蓝奏",
        U"天翼",     U"城通",   U"微云", U"腾讯", U"移动", U"彩云", U"网易", U"备用", U"官方", U"在线",
        U"观看",     U"文件",   U"内容", U"这里", U"如下", U"UC",   U"uc",   U"云",   U"盘"};
    while (!w.empty()) {
        if (rx(U"\\A[0-9０-９①-⑳]", 0).search(w)) {
            w.remove_prefix(1);
            continue;
        }
        const auto it = std::find_if(words.begin(), words.end(), [&](const auto& k) { return w.starts_with(k); });
        if (it == words.end()) return false;
        w.remove_prefix(it->size());
    }
    return true;
}

// What a label's ends lose: blanks, signs, brackets, quotes and symbols (ideographs aside).
std::u32string_view trimLabel(std::u32string_view s) {
    const re::Regex& sign = rx(U"\\A(?:\\s|[!\"#$%&'()*+,/:;<=>?@\\[\\\\\\]^`{|}.\\-_~]|(?![\\x{3400}-\\x{9FFF}"
                               U"\\x{F900}-\\x{FAFF}\\x{20000}-\\x{323AF}①-⑳\\x{FF10}-\\x{FF19}\\x{FF21}-\\x{FF3A}"
                               U"\\x{FF41}-\\x{FF5A}])[" +
                                   kStops.substr(3) + U"])\\z",
                               0);
    while (!s.empty() && sign.search(s.substr(0, 1))) s.remove_prefix(1);
    while (!s.empty() && sign.search(s.substr(s.size() - 1))) s.remove_suffix(1);
    return s;
}

// The number a label gives its link: "链接1", "第一个", "1.", "①".
int labelNumber(std::u32string_view label) {
    const std::u32string suffix = U"[个條条部卷集季章册冊篇期]";
    if (auto m = rx(U"\\A(.*?)(①|②|③|④|⑤|⑥|⑦|⑧|⑨|⑩|⑪|⑫|⑬|⑭|⑮|⑯|⑰|⑱|⑲|⑳)[\\s:：、.．)）】\\]]*\\z", 0).search(label)) {
        const std::u32string prefix = m->str(label, 1);
        const std::u32string_view rest = trimLabel(prefix);
        return rest.empty() || onlyLinkWords(rest) ? numberOf(m->str(label, 2)) : 0;
    }
    const auto m = rx(U"\\A(.*?)(第?)([0-9０-９一二三四五六七八九十]{1,3})" + suffix + U"?[\\s:：、.．)）】\\]]*\\z", 0)
                       .search(label);
    if (!m) return 0;
    const std::u32string prefix = m->str(label, 1);
    if (!prefix.empty() && m->str(label, 2).empty() && rx(U"[0-9０-９一二三四五六七八九十]\\z", 0).search(prefix))
        return 0;
    const int n = numberOf(m->str(label, 3));
    const std::u32string_view rest = trimLabel(prefix);
    return n && (rest.empty() || onlyLinkWords(rest)) ? n : 0;
}

// One kind of what links take, link by link.
struct Kind {
    std::vector<Hit> after, before, chosen, numbered;
    std::vector<bool> assigned;
};

// Codes numbered like their links: in each post, when the numbered codes' and the links'
// numbers are each given once (a number given again with the same code counts once) and one
// number is on both, each link takes the code with its number and no other link takes a
// numbered code of that post.
void numberCodes(std::u32string_view t, const std::vector<Match3>& all, const std::vector<std::size_t>& starts,
                 const std::vector<int>& numbers, const std::vector<std::size_t>& post,
                 const std::vector<std::size_t>& posts, Kind& k, std::vector<std::pair<std::size_t, int>>& reserved) {
    const auto postOf = [&](std::size_t at) {
        return static_cast<std::size_t>(std::upper_bound(posts.begin(), posts.end(), at) - posts.begin());
    };
    std::map<std::size_t, std::pair<std::map<int, std::size_t>, std::map<int, Hit>>> groups;
    std::map<std::size_t, bool> broken;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (!numbers[i]) continue;
        auto& links = groups[post[i]].first;
        if (!links.emplace(numbers[i], i).second) broken[post[i]] = true;
    }
    for (const Match3& h : all) {
        if (!h.number || !groups.count(postOf(h.code))) continue;
        const Hit hit{std::u32string(t.substr(h.code, h.end - h.code)), h.code};
        auto& codes = groups[postOf(h.code)].second;
        const auto [it, added] = codes.emplace(h.number, hit);
        if (!added && it->second.text != hit.text) broken[postOf(h.code)] = true;
    }
    for (auto& [p, g] : groups) {
        if (broken[p]) continue;
        bool any = false;
        for (const auto& [number, i] : g.first)
            if (g.second.count(number)) {
                k.numbered[i] = g.second[number];
                k.assigned[i] = true;
                any = true;
            }
        if (any)
            for (const auto& [number, hit] : g.second) reserved.emplace_back(hit.at, number);
    }
}

bool reservedElsewhere(const std::vector<std::pair<std::size_t, int>>& reserved, std::size_t at, int number) {
    for (const auto& [a, n] : reserved)
        if (a == at && n != number) return true;
    return false;
}

// Codes of the links at [starts[i], ends[i]) in windows [lo[i], hi[i]): 链接前 / 链接后 take one
// side, 自动 the side on which more links find one (after on a tie); numbered codes go to
// their links; a link of 自动 without a code there takes its other side's code unless that is
// the code its neighbour in its post ends up with, or one numbered for another link (own[i]:
// the code written in link i, which counts first).
std::vector<Hit> refCodes(std::u32string_view t, const std::vector<std::size_t>& starts,
                          const std::vector<std::size_t>& lo, const std::vector<std::size_t>& hi, std::size_t size,
                          int where, const std::vector<Match3>& all, const std::vector<std::u32string>& own,
                          const std::vector<int>& numbers, const std::vector<std::size_t>& post,
                          const std::vector<std::size_t>& posts) {
    const std::size_t n = starts.size();
    Kind k{std::vector<Hit>(n), std::vector<Hit>(n), std::vector<Hit>(n), std::vector<Hit>(n), std::vector<bool>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t s = starts[i];
        k.after[i] = firstCode(t, all, s, hi[i], std::min(hi[i], s + size));
        k.before[i] = lastCode(t, all, std::max(lo[i], s >= size ? s - size : 0), s);
    }
    std::size_t a = 0, b = 0;
    for (std::size_t i = 0; i < n; ++i) a += k.after[i].found(), b += k.before[i].found();
    const bool beforeSide = where == 1 || (where == 0 && b > a);
    k.chosen = beforeSide ? k.before : k.after;
    std::vector<std::pair<std::size_t, int>> reserved;
    numberCodes(t, all, starts, numbers, post, posts, k, reserved);
    for (std::size_t i = 0; i < n; ++i)
        if (!k.assigned[i] && k.chosen[i].found() && reservedElsewhere(reserved, k.chosen[i].at, numbers[i]))
            k.chosen[i] = {};
    const auto finalCode = [&](std::size_t i) {
        return !own[i].empty() ? own[i] : k.assigned[i] ? k.numbered[i].text : k.chosen[i].text;
    };
    if (where == 0)
        for (std::size_t m = 0; m < n; ++m) {
            const std::size_t i = beforeSide ? n - 1 - m : m; // the neighbour first
            const Hit& other = beforeSide ? k.after[i] : k.before[i];
            if (k.assigned[i] || k.chosen[i].found() || !other.found()) continue;
            if (reservedElsewhere(reserved, other.at, numbers[i])) continue;
            const std::size_t near = beforeSide ? i + 1 : i - 1; // i - 1 wraps for the first link
            if (near < n && post[near] == post[i] && finalCode(near) == other.text) continue;
            k.chosen[i] = other;
        }
    for (std::size_t i = 0; i < n; ++i)
        if (k.assigned[i]) k.chosen[i] = k.numbered[i];
    return k.chosen;
}
std::u32string refLinkCode(const std::u32string& link) {
    re::Regex rx(U"[?&#](?i:pwd|password)=([0-9A-Za-z]+)");
    for (const re::Match& m : rx.findAll(link)) {
        // the names are ASCII: a letter that folds to one (ſ, K) does not count
        const std::u32string name = link.substr(m.start() + 1, link.find(U'=', m.start()) - m.start() - 1);
        bool ascii = true;
        for (char32_t c : name) ascii = ascii && c < 0x80;
        if (ascii) return m.str(link, 1);
    }
    return {};
}

std::u32string refRemarks(std::u32string_view t, std::size_t p, int mode) {
    if (mode < 1 || mode > 6) return {};
    std::vector<std::u32string> lines = text::splitLines(mode <= 3 ? t.substr(0, p) : t.substr(p));
    const std::size_t want = static_cast<std::size_t>(mode <= 3 ? mode : mode - 3);
    if (lines.size() > want) {
        if (mode <= 3)
            lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(want));
        else
            lines.resize(want);
    }
    return text::join(lines, U"\n");
}

struct Found {
    std::size_t start, end;
    std::u32string link;
};

// The links of the rule as written out: the link pattern and the host check searched from
// anywhere, then each link's end: it loses the ASCII sentence punctuation at its end, an
// opening ASCII bracket at its end, a closing one while it holds more of that closer than of
// its opener, and the closing single quote of a quote in front of it unless it holds
// another; it is then sought again in what is left.
std::vector<Found> refLinks(const std::u32string& t, const LinkRule& rule) {
    std::u32string e;
    for (char32_t c : rule.expression) e += c == U'*' ? U"[^\\s" + kStops + U"]+" : std::u32string(1, c);
    const std::u32string d = rule.domain.empty() ? std::u32string() : rectifyDomain(rule.domain);
    std::u32string scheme, host, rest;
    const re::Regex* linkRx = nullptr;
    const re::Regex* hostRx = nullptr;
    if (d.empty()) {
        linkRx = &rx(e, re::IgnoreCase | re::Multiline);
    } else {
        const auto sep = d.find(U"://");
        scheme = d.substr(0, sep);
        host = d.substr(sep + 3);
        re::Regex split(U"(" + scheme + U"://)?(" + re::escape(host) + U")?(.*)/?", re::IgnoreCase);
        rest = e;
        if (auto m = split.search(e)) rest = m->str(e, 3);
        linkRx = &rx(U"(" + scheme + U"://)?(" + kHostChar + U"*)(?:" + rest + U")", re::IgnoreCase | re::Multiline);
        hostRx = &rx(U"(" + kHostChar + U"+)(?:" + rest + U")", re::IgnoreCase);
    }
    const auto links = [&](std::u32string_view text) {
        std::vector<Found> found;
        for (const re::Match& m : linkRx->findAll(text)) {
            if (m.end() == m.start()) continue;
            const std::u32string_view mv = text.substr(m.start(), m.end() - m.start());
            if (d.empty()) {
                found.push_back({m.start(), m.end(), std::u32string(mv)});
                continue;
            }
            if (auto h = hostRx->search(mv); h && !startsCaseless(h->str(mv, 1), host, true)) continue;
            found.push_back({m.start(), m.end(), refComplete(mv, scheme, host)});
        }
        return found;
    };
    std::vector<Found> found = links(t);
    for (Found& f : found) {
        std::size_t end = f.end;
        bool quote = f.start && t[f.start - 1] == U'\'';
        while (end - f.start >= 2) {
            const char32_t last = t[end - 1];
            const std::u32string held = t.substr(f.start, end - f.start);
            const std::size_t closer = std::u32string_view(U")]}").find(last);
            if (std::u32string_view(U".,;:!?([{").find(last) != std::u32string_view::npos) {
                --end;
            } else if (closer != std::u32string_view::npos) {
                const char32_t opener = U"([{"[closer];
                if (std::count(held.begin(), held.end(), last) <= std::count(held.begin(), held.end(), opener)) break;
                --end;
            } else if (quote && last == U'\'' && std::count(held.begin(), held.end(), U'\'') == 1) {
                --end;
                quote = false;
            } else {
                break;
            }
        }
        if (end == f.end) continue;
        const std::vector<Found> again = links(t.substr(f.start, end - f.start));
        if (again.empty() || again.front().start != 0) continue;
        f.end = f.start + again.front().end;
        f.link = again.front().link;
    }
    return found;
}

// The rules as written out.
std::vector<LinkRecord> reference(const std::u32string& t, const LinkRule& rule) {
    const std::vector<Found> found = refLinks(t, rule);
    const std::vector<std::size_t> posts = postStarts(t);
    const auto postOf = [&](std::size_t at) {
        return static_cast<std::size_t>(std::upper_bound(posts.begin(), posts.end(), at) - posts.begin());
    };
    const std::size_t n = found.size();
    std::vector<LinkRecord> out;
    std::vector<std::size_t> starts, lo(n), hi(n), post(n);
    for (const Found& f : found) {
        LinkRecord r;
        r.position = f.start;
        r.link = f.link;
        r.type = rule.name;
        out.push_back(std::move(r));
        starts.push_back(f.start);
    }
    // Each link's windows end at its neighbours and at its post's ends.
    for (std::size_t i = 0; i < n; ++i) {
        post[i] = postOf(starts[i]);
        const std::size_t postStart = post[i] ? posts[post[i] - 1] : 0;
        const auto next = std::lower_bound(posts.begin(), posts.end(), std::max(found[i].end, starts[i] + 1));
        lo[i] = std::max(i ? found[i - 1].end : 0, postStart);
        hi[i] = std::min(i + 1 < n ? starts[i + 1] : t.size(), next == posts.end() ? t.size() : *next);
    }
    const int codeAt = rule.excLocat < 0 || rule.excLocat > 2 ? 0 : rule.excLocat;
    const int pwAt = rule.pwLocat < 0 || rule.pwLocat > 2 ? 0 : rule.pwLocat;
    const auto codeHits = hits(t, rule.extraction, false), pwHits = hits(t, rule.password, true);
    // A link's number: its label, from the start of its line, its neighbour and the keywords
    // and codes in front of it.
    std::vector<int> numbers(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t from = std::max(lineStartOf(t, starts[i]), lo[i]);
        for (const auto* all : {&codeHits, &pwHits}) {
            std::optional<std::size_t> end;
            for (const Match3& h : *all)
                if (h.start >= from && h.code < starts[i]) end = std::min(h.end, starts[i]);
            if (end) from = std::max(from, *end);
        }
        from = std::min(from, starts[i]);
        numbers[i] = labelNumber(t.substr(from, starts[i] - from));
    }
    std::vector<std::u32string> own(n), none(n);
    if (!rule.extraction.empty())
        for (std::size_t i = 0; i < n; ++i) own[i] = refLinkCode(out[i].link);
    const auto codes = refCodes(t, starts, lo, hi, INT_CODE_WINDOW, codeAt, codeHits, own, numbers, post, posts);
    auto pws = refCodes(t, starts, lo, hi, INT_PASSWORD_WINDOW, pwAt, pwHits, none, numbers, post, posts);
    // One password for all in each post of two links or more: the passwords above its first
    // link's line and below its last one's, when they hold exactly one value.
    const std::size_t W = INT_PASSWORD_WINDOW;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j + 1 < n && post[j + 1] == post[i]) ++j;
        if (j > i) {
            std::vector<std::u32string> values;
            const std::size_t s0 = starts[i], headEnd = lineStartOf(t, s0),
                              headFrom = std::max(lo[i], s0 >= W ? s0 - W : 0);
            const std::size_t tailFrom = lineEndOf(t, found[j].end), tailLimit = std::min(hi[j], starts[j] + W);
            for (const Match3& h : pwHits) {
                if (h.start >= headFrom && h.code < headEnd)
                    values.push_back(t.substr(h.code, std::min(h.end, headEnd) - h.code));
                if (h.start >= tailFrom && h.code < tailLimit)
                    values.push_back(t.substr(h.code, std::min(h.end, hi[j]) - h.code));
            }
            std::sort(values.begin(), values.end());
            values.erase(std::unique(values.begin(), values.end()), values.end());
            if (values.size() == 1)
                for (std::size_t k = i; k <= j; ++k)
                    if (!pws[k].found()) pws[k] = {values[0], 0};
        }
        i = j + 1;
    }
    const bool seeks = !rule.extraction.empty() && re::Regex::isValid(rule.extraction);
    for (std::size_t i = 0; i < n; ++i) {
        LinkRecord& r = out[i];
        if (seeks) r.code = !own[i].empty() ? own[i] : codes[i].text;
        if (pws[i].found()) r.remarks = U"解压密码：【" + pws[i].text + U"】";
        r.remarks += refRemarks(t, r.position, rule.remarks);
    }
    return out;
}

std::string show(const std::vector<LinkRecord>& rs) {
    std::string s;
    for (const auto& r : rs)
        s += std::to_string(r.position) + " " + S(r.link) + " | " + S(r.code) + " | " + S(r.remarks) + "\n";
    return s;
}

template <class T, std::size_t N> const T& pick(std::mt19937& g, const T (&a)[N]) { return a[g() % N]; }

std::u32string forumText(std::mt19937& g) {
    // Prose, links in their spellings, keywords, codes, blanks and every kind of line break,
    // and characters that ignoring case or the character tables treat specially.
    // clang-format off
    static const std::u32string pieces[] = {
        U"资源分享", U"下载", U"提取码", U"提取码：", U"提取码: ", U"提取码提取码", U"提取密码：", U"密码", U"解压密码：",
        U"解压", U"https://pan.example/s/", U"http://pan.example/s/", U"HTTPS://PAN.Example/S/", U"pan.example/s/",
        U"/s/", U"s/", U"www.pan.example/s/", U"other.example/s/", U"pan.example.evil/s/", U"https://", U"ab12",
        U"Xy9Q", U"abcdefgh", U"k", U"\u212A", U"\u017F", U"httpſ://", U" ", U"\t", U"\u3000", U"\n", U"\r\n", U"\r",
        U"\u2028", U"\u0085", U"\x1C", U"：", U":", U".", U"_", U"/", U"中", U"\U0002A6A5", U"\U0001F600", U"链接：",
        U"\n  ", U"\n\n", U"ftp://files.example.org/", U"files.example.org/x/", U"(", U"#", U"?pwd=", U"&pwd=ab12",
        U"#password=x9", U"?PWD=", U"解压码：res@2024_v2", U"以上全部解压密码：", U"“", U"”", U"【", U"】", U"（", U"）",
        U"，", U"。", U"\"", U"<", U">", U"…", U")", U"[", U"]", U"'", U"_(",
        U"(https://pan.example/s/ab12)", U"[pan.example/s/k]", U"'/s/x'", U"(s/a_(b))", U",", U"!",
        U"/s/x. ", U"?", U"提取码1：", U"解压密码二：", U"12：", U"\u200B", U"👈", U"★", U"→", U"\uFEFF", U"\uFF21", U"\u3400", U"\U00020001", U"é", U"%E4%B8%AD", U"-",
        // posts, numbers, both scripts, brackets after links
        U"\n\n", U"\n \t\n", U"\n2楼\n", U"\n沙发\n", U"\n#3\n", U"\n【4楼】\n", U"链接1：", U"链接2：", U"第二个：", U"①", U"②",
        U"1. ", U"提取码2：", U"提取码②：", U"解压密码1：", U"提取碼：", U"密碼", U"解壓密碼：", U"{", U"}", U"--来自", U"~"};
    // clang-format on
    std::u32string t;
    for (unsigned i = 0, n = g() % 160; i < n; ++i) t += pick(g, pieces);
    return t;
}

LinkRule randomRule(std::mt19937& g) {
    static const std::u32string exprs[] = {U"https://pan.example/s/*",
                                           U"/s/*",
                                           U"s/*",
                                           U"pan.example/s/*",
                                           U"https://*",
                                           U"*",
                                           U"/s/*|/t/*",
                                           U"/S/*",
                                           U"\\.example/s/*",
                                           U"(?=/s/)/s/*",
                                           U"[a-z.]*",
                                           U"/s/*$",
                                           U"^/s/*",
                                           U"(/s/)\\1*",
                                           U"/s/\\K*",
                                           U"ftp://files.example.org/x/*",
                                           U"/x/*",
                                           U"x?"};
    static const std::u32string domains[] = {
        U"",          U"https://pan.example", U"pan.example", U"https://PAN.example", U"ftp://files.example.org",
        U"k.example", U"HTTPS://pan.example"};
    static const std::u32string keywords[] = {U"",
                                              U"提取码|密码",
                                              U"提取码",
                                              U"解压密码|解压",
                                              U"提取码(",
                                              U"提取|",
                                              U"提取 码",
                                              U"[提密]码",
                                              U"k",
                                              U"\\s*码",
                                              U"解压码|解压密码",
                                              U"码+",
                                              U"a)|(b",
                                              U"解压|解压密码",
                                              U"提取|提取码|码",
                                              U"提取碼|密碼",
                                              U"解壓密碼|解压"};
    LinkRule r;
    r.name = U"R";
    r.expression = pick(g, exprs);
    r.domain = pick(g, domains);
    r.extraction = pick(g, keywords);
    r.password = pick(g, keywords);
    r.excLocat = static_cast<int>(g() % 4);
    r.pwLocat = static_cast<int>(g() % 3);
    r.remarks = static_cast<int>(g() % 8) - 1;
    return r;
}

} // namespace

TEST(EngineDiff, RandomForumTextsGiveTheRecordsOfTheWrittenOutRules) {
    std::mt19937 g(20240611);
    for (int i = 0; i < 4000; ++i) {
        std::u32string t = forumText(g);
        if (g() % 3 == 0) t = stripLineIndent(t);
        const LinkRule rule = randomRule(g);
        const LinkCapture capture = getHyperlinksInfo(t, rule);
        ASSERT_FALSE(capture.failed());
        const auto& got = capture.records;
        const auto want = reference(t, rule);
        ASSERT_EQ(show(got), show(want)) << "case " << i << ": text '" << records::escape(S(t)) << "', expr "
                                         << S(rule.expression) << ", domain " << S(rule.domain) << ", code "
                                         << S(rule.extraction) << " at " << rule.excLocat << ", password "
                                         << S(rule.password) << " at " << rule.pwLocat << ", remarks " << rule.remarks;
    }
}

TEST(EngineDiff, StripLineIndentMatchesACharacterByCharacterVersion) {
    std::mt19937 g(7);
    const std::u32string pieces[] = {U" ",      U"\t",     U"\u3000", U"\u2003", U"\n",   U"\r",   U"\r\n", U"\x1C",
                                     U"\u0085", U"\u2028", U"a",      U"中",     U"\x0B", U"\x0C", U"b c"};
    for (int i = 0; i < 3000; ++i) {
        std::u32string t;
        for (unsigned k = 0, n = g() % 60; k < n; ++k) t += pick(g, pieces);
        std::u32string want;
        bool lineStart = true;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (lineStart && text::isSpace(t[k])) continue;
            want.push_back(t[k]);
            if (t[k] == U'\r' && k + 1 < t.size() && t[k + 1] == U'\n') want.push_back(t[++k]);
            lineStart = text::isLineBreak(t[k]);
        }
        ASSERT_EQ(S(stripLineIndent(t)), S(want)) << "case " << i;
    }
}

TEST(EngineDiff, Utf8DecodingWholeAndInPiecesMatchesReplaceInvalid) {
    std::mt19937 g(11);
    const std::string pieces[] = {"a",        "abcdefgh",     "中文",         "\xF0\x9F\x98\x80", "\xC3\xA9", "\x80",
                                  "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8",     "\xFF",
                                  "\xE4\xB8", "\xF0\x9F",     "\n",           "\xEF\xBB\xBF"};
    for (int i = 0; i < 5000; ++i) {
        std::string bytes;
        for (unsigned k = 0, n = g() % 40; k < n; ++k) bytes += pick(g, pieces);
        std::string fixed;
        utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(fixed), 0xFFFD);
        std::u32string want;
        utf8::unchecked::utf8to32(fixed.begin(), fixed.end(), std::back_inserter(want));
        ASSERT_EQ(text::fromUtf8(bytes), want) << "case " << i;
        text::Utf8Decoder d;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = 1 + g() % 5;
            d.append(std::string_view(bytes).substr(at, n));
            at += n;
        }
        ASSERT_EQ(d.take(), want) << "case " << i << " in pieces";
    }
}
