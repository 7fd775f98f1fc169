// The link engine, UTF-8 decoding and indentation stripping against straightforward
// versions of the same rules, on random forum-like texts, random rules and random bytes.
// The engine takes shortcuts (the remainder searched alone, the pattern followed by hand,
// windows not searched twice); these must never change a record.
#include "linkcapture/engine.h"
#include "base/regex.h"
#include "base/strings.h"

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

// Every keyword match of the whole text: where it starts, where its code begins and ends.
struct Match3 {
    std::size_t start, code, end;
};
std::vector<Match3> hits(std::u32string_view t, const std::u32string& keywords, bool password) {
    std::vector<Match3> out;
    if (keywords.empty() || !re::Regex::isValid(keywords)) return out;
    const std::u32string code = password ? U"([^\\s\"“”‘’「」『』【】《》（）〈〉〔〕〖〗，。；！？、]+)"
                                         : U"([0-9a-z]+)";
    const std::u32string open = U"[\"“‘「『【《（〈〔〖]";
    const std::u32string sep = password ? U"(?:[:：\\s]++" + open + U"?+|" + open + U"|(?=[0-9a-z]))"
                                        : U"[:：\\s]*+" + open + U"?+";
    const std::u32string label = U"(?:(?:[0-9]{1,2}|[一二三四五六七八九十]{1,3})(?=[:：]))?+"; // 提取码1：
    // Plain words between '|' are tried longest first.
    std::u32string ordered = keywords;
    if (keywords.find_first_of(U"\\^$.?*+()[]{}") == std::u32string::npos) {
        std::vector<std::u32string> words(1);
        for (char32_t c : keywords) {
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
        out.push_back({m.start(), static_cast<std::size_t>(g.start), static_cast<std::size_t>(g.end)});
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

// Codes of the links at [starts[i], ends[i]): each window ends at the neighbouring links;
// 链接前 / 链接后 take one side, 自动 the side on which more links find one (after on a tie),
// a link without one there the other side's code if no link took that one and it is not the
// code of the neighbouring link on that side (own[i]: the code written in link i, or empty).
std::vector<Hit> refCodes(std::u32string_view t, const std::vector<std::size_t>& starts,
                          const std::vector<std::size_t>& ends, std::size_t size, int where,
                          const std::vector<Match3>& all, const std::vector<std::u32string>& own) {
    const std::size_t n = starts.size();
    std::vector<Hit> after(n), before(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t lo = i ? ends[i - 1] : 0, hi = i + 1 < n ? starts[i + 1] : t.size();
        const std::size_t s = starts[i];
        after[i] = firstCode(t, all, s, hi, std::min(hi, s + size));
        before[i] = lastCode(t, all, std::max(lo, s >= size ? s - size : 0), s);
    }
    if (where == 1) return before;
    if (where == 2) return after;
    std::size_t a = 0, b = 0;
    for (std::size_t i = 0; i < n; ++i) a += after[i].found(), b += before[i].found();
    const std::vector<Hit> main = b > a ? before : after, other = b > a ? after : before;
    std::vector<std::size_t> taken;
    for (const Hit& h : main)
        if (h.found()) taken.push_back(h.at);
    std::vector<Hit> side = main;
    for (std::size_t i = 0; i < n; ++i) {
        if (main[i].found() || !other[i].found()) continue;
        if (std::find(taken.begin(), taken.end(), other[i].at) != taken.end()) continue;
        const std::size_t near = b > a ? i + 1 : i - 1; // i - 1 wraps for the first link
        if (near < n && (!own[near].empty() ? own[near] : main[near].text) == other[i].text) continue;
        side[i] = other[i];
    }
    return side;
}

std::size_t lineStartOf(std::u32string_view t, std::size_t p) {
    while (p > 0 && !text::isLineBreak(t[p - 1])) --p;
    return p;
}
std::size_t lineEndOf(std::u32string_view t, std::size_t p) {
    while (p < t.size() && !text::isLineBreak(t[p])) ++p;
    return p;
}

std::u32string refLinkCode(const std::u32string& link) {
    re::Regex rx(U"[?&#](?:pwd|password)=([^&#]+)", re::IgnoreCase);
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

// The rules as written out: the link pattern and the host check searched from anywhere.
std::vector<LinkRecord> reference(const std::u32string& t, const LinkRule& rule) {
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
    struct Found {
        std::size_t start, end;
        std::u32string link;
    };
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
    // A link loses the ASCII sentence punctuation at its end, a closing ASCII bracket at its
    // end while it holds more of that closer than of its opener, and the closing single quote
    // of a quote in front of it unless it holds another; it is then sought again in what is
    // left.
    for (Found& f : found) {
        std::size_t end = f.end;
        bool quote = f.start && t[f.start - 1] == U'\'';
        while (end - f.start >= 2) {
            const char32_t last = t[end - 1];
            const std::u32string held = t.substr(f.start, end - f.start);
            if (std::u32string_view(U".,;:!?").find(last) != std::u32string_view::npos) {
                --end;
            } else if (last == U')' || last == U']') {
                const char32_t opener = last == U')' ? U'(' : U'[';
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
    std::vector<LinkRecord> out;
    std::vector<std::size_t> starts, ends;
    for (Found& f : found) {
        LinkRecord r;
        r.position = f.start;
        r.link = std::move(f.link);
        r.type = rule.name;
        out.push_back(std::move(r));
        starts.push_back(f.start);
        ends.push_back(f.end);
    }
    const int codeAt = rule.excLocat < 0 || rule.excLocat > 2 ? 0 : rule.excLocat;
    const int pwAt = rule.pwLocat < 0 || rule.pwLocat > 2 ? 0 : rule.pwLocat;
    const auto codeHits = hits(t, rule.extraction, false), pwHits = hits(t, rule.password, true);
    std::vector<std::u32string> own(out.size()), none(out.size());
    if (!rule.extraction.empty())
        for (std::size_t i = 0; i < out.size(); ++i) own[i] = refLinkCode(out[i].link);
    const auto codes = refCodes(t, starts, ends, INT_CODE_WINDOW, codeAt, codeHits, own);
    auto pws = refCodes(t, starts, ends, INT_PASSWORD_WINDOW, pwAt, pwHits, none);
    if (out.size() >= 2) {
        // one password above the first link's line or below the last link's line: for all
        const std::size_t W = INT_PASSWORD_WINDOW, s0 = starts.front(), sl = starts.back();
        const Hit head = lastCode(t, pwHits, s0 >= W ? s0 - W : 0, lineStartOf(t, s0));
        const std::size_t tailFrom = lineEndOf(t, ends.back());
        const Hit tail = firstCode(t, pwHits, tailFrom, t.size(), sl + W);
        std::optional<Hit> all;
        if (head.found() && tail.found()) {
            if (head.text == tail.text) all = head;
        } else if (head.found() || tail.found()) {
            all = head.found() ? head : tail;
        }
        if (all)
            for (Hit& h : pws)
                if (!h.found()) h = *all;
    }
    const bool seeks = !rule.extraction.empty() && re::Regex::isValid(rule.extraction);
    for (std::size_t i = 0; i < out.size(); ++i) {
        LinkRecord& r = out[i];
        if (seeks) {
            const std::u32string own = refLinkCode(r.link);
            r.code = !own.empty() ? own : codes[i].text;
        }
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
        U"/s/x. ", U"?", U"提取码1：", U"解压密码二：", U"12：", U"\u200B", U"👈", U"★", U"→", U"\uFEFF", U"\uFF21", U"\u3400", U"\U00020001", U"é", U"%E4%B8%AD", U"-"};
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
    static const std::u32string keywords[] = {U"",        U"提取码|密码",   U"提取码",          U"解压密码|解压",
                                              U"提取码(", U"提取|",         U"提取 码",         U"[提密]码",
                                              U"k",       U"\\s*码",        U"解压码|解压密码", U"码+",
                                              U"a)|(b",   U"解压|解压密码", U"提取|提取码|码"};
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
        ASSERT_EQ(show(got), show(want)) << "case " << i << ": text '" << text::escapeField(S(t)) << "', expr "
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
