// The link engine, UTF-8 decoding and indentation stripping against straightforward
// versions of the same rules, on random forum-like texts, random rules and random bytes.
// The engine takes shortcuts (the remainder searched alone, the pattern followed by hand,
// windows not searched twice); these must never change a record.
#include "linkcapture/engine.h"
#include "base/regex.h"
#include "base/strings.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <random>

using namespace quenlor;
using namespace quenlor::linkcapture;

namespace {

std::string S(std::u32string_view s) { return text::toUtf8(s); }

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

std::u32string refCode(std::u32string_view w, const std::u32string& keywords, bool first) {
    if (keywords.empty() || w.empty()) return {};
    re::Regex rx(U"\\s?(" + keywords + U")+[:：\\s]*([0-9a-z]+)\\s*", re::IgnoreCase | re::Multiline);
    if (!rx.valid()) return {};
    auto all = rx.findAll(w);
    if (all.empty()) return {};
    return (first ? all.front() : all.back()).str(w, rx.groupCount());
}

// Own line first (after the link, then in front of it), then the after- and the before-window.
std::u32string refLocate(std::u32string_view t, std::size_t p, std::size_t size, int where,
                         const std::u32string& keywords) {
    const std::size_t b0 = p > size ? p - size : 0;
    const auto before = t.substr(b0, p - b0), after = t.substr(p, size);
    if (where == 1) return refCode(before, keywords, false);
    if (where == 2) return refCode(after, keywords, true);
    std::size_t ls = p, le = p;
    while (ls > 0 && !text::isLineBreak(t[ls - 1])) --ls;
    while (le < t.size() && !text::isLineBreak(t[le])) ++le;
    for (auto c : {refCode(after.substr(0, le - p), keywords, true),
                   refCode(t.substr(std::max(ls, b0), p - std::max(ls, b0)), keywords, false),
                   refCode(after, keywords, true), refCode(before, keywords, false)})
        if (!c.empty()) return c;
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
    const std::u32string e = convertExpression(rule.expression);
    const std::u32string d = rule.domain.empty() ? std::u32string() : rectifyDomain(rule.domain);
    std::u32string scheme, host, rest;
    re::Regex linkRx, hostRx;
    if (d.empty()) {
        linkRx = re::Regex(e, re::IgnoreCase | re::Multiline);
    } else {
        const auto sep = d.find(U"://");
        scheme = d.substr(0, sep);
        host = d.substr(sep + 3);
        re::Regex split(U"(" + scheme + U"://)?(" + re::escape(host) + U")?(.*)/?", re::IgnoreCase);
        rest = e;
        if (auto m = split.search(e)) rest = m->str(e, 3);
        linkRx = re::Regex(U"(" + scheme + U"://)?([\\w\\.]*)(?:" + rest + U")", re::IgnoreCase | re::Multiline);
        hostRx = re::Regex(U"([\\w\\.]+)(?:" + rest + U")", re::IgnoreCase);
    }
    std::vector<LinkRecord> out;
    for (const re::Match& m : linkRx.findAll(t)) {
        if (m.end() == m.start()) continue;
        const std::u32string_view mv = std::u32string_view(t).substr(m.start(), m.end() - m.start());
        LinkRecord r;
        r.position = m.start();
        if (!d.empty()) {
            if (auto h = hostRx.search(mv); h && !startsCaseless(h->str(mv, 1), host, true)) continue;
            r.link = refComplete(mv, scheme, host);
        } else {
            r.link = std::u32string(mv);
        }
        const int codeAt = rule.excLocat < 0 || rule.excLocat > 2 ? 0 : rule.excLocat;
        const int pwAt = rule.pwLocat < 0 || rule.pwLocat > 2 ? 0 : rule.pwLocat;
        r.code = refLocate(t, r.position, INT_CODE_WINDOW, codeAt, rule.extraction);
        const std::u32string pw = refLocate(t, r.position, INT_PASSWORD_WINDOW, pwAt, rule.password);
        if (!pw.empty()) r.remarks = U"解压密码：【" + pw + U"】";
        r.remarks += refRemarks(t, r.position, rule.remarks);
        r.type = rule.name;
        out.push_back(std::move(r));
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
    static const std::u32string pieces[] = {
        U"资源分享", U"下载", U"提取码", U"提取码：", U"提取码: ", U"提取码提取码", U"提取密码：", U"密码", U"解压密码：",
        U"解压", U"https://pan.example/s/", U"http://pan.example/s/", U"HTTPS://PAN.Example/S/", U"pan.example/s/",
        U"/s/", U"s/", U"www.pan.example/s/", U"other.example/s/", U"pan.example.evil/s/", U"https://", U"ab12",
        U"Xy9Q", U"abcdefgh", U"k", U"\u212A", U"\u017F", U"httpſ://", U" ", U"\t", U"\u3000", U"\n", U"\r\n", U"\r",
        U"\u2028", U"\u0085", U"\x1C", U"：", U":", U".", U"_", U"/", U"中", U"\U0002A6A5", U"\U0001F600", U"链接：",
        U"\n  ", U"\n\n", U"ftp://files.example.org/", U"files.example.org/x/", U"(", U"#"};
    std::u32string t;
    for (unsigned i = 0, n = g() % 160; i < n; ++i) t += pick(g, pieces);
    return t;
}

LinkRule randomRule(std::mt19937& g) {
    static const std::u32string exprs[] = {U"https://pan.example/s/*", U"/s/*", U"s/*", U"pan.example/s/*",
                                           U"https://*", U"*", U"/s/*|/t/*", U"/S/*", U"\\.example/s/*",
                                           U"(?=/s/)/s/*", U"[a-z.]*", U"/s/*$", U"^/s/*", U"(/s/)\\1*",
                                           U"/s/\\K*", U"ftp://files.example.org/x/*", U"/x/*", U"x?"};
    static const std::u32string domains[] = {U"", U"https://pan.example", U"pan.example", U"https://PAN.example",
                                             U"ftp://files.example.org", U"k.example", U"HTTPS://pan.example"};
    static const std::u32string keywords[] = {U"", U"提取码|密码", U"提取码", U"解压密码|解压", U"提取码(",
                                              U"提取|", U"提取 码", U"[提密]码", U"k", U"\\s*码"};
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
        bool ok = false;
        const auto got = getHyperlinksInfo(t, rule, {}, nullptr, &ok);
        ASSERT_TRUE(ok);
        const auto want = reference(t, rule);
        ASSERT_EQ(show(got), show(want)) << "case " << i << ": text '" << text::escapeField(S(t)) << "', expr "
                                         << S(rule.expression) << ", domain " << S(rule.domain) << ", code "
                                         << S(rule.extraction) << " at " << rule.excLocat << ", password "
                                         << S(rule.password) << " at " << rule.pwLocat << ", remarks " << rule.remarks;
    }
}

TEST(EngineDiff, StripLineIndentMatchesACharacterByCharacterVersion) {
    std::mt19937 g(7);
    const std::u32string pieces[] = {U" ", U"\t", U"\u3000", U"\u2003", U"\n", U"\r", U"\r\n", U"\x1C", U"\u0085",
                                     U"\u2028", U"a", U"中", U"\x0B", U"\x0C", U"b c"};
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
    const std::string pieces[] = {"a",          "abcdefgh",     "中文",     "\xF0\x9F\x98\x80", "\xC3\xA9", "\x80",
                                  "\xC0\xAF",   "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8",  "\xFF",
                                  "\xE4\xB8",   "\xF0\x9F",     "\n",       "\xEF\xBB\xBF"};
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
