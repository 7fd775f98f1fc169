#include "textcapture/htmltext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace quenlor::textcapture {

namespace {

// ---- markup ------------------------------------------------------------------------------

// The elements of HTML (with the obsolete ones browsers still know), lower case, sorted.
constexpr std::array<std::string_view, 144> kElements = {
    "a",        "abbr",     "acronym",  "address",  "applet",  "area",     "article",    "aside",    "audio",
    "b",        "base",     "basefont", "bdi",      "bdo",     "bgsound",  "big",        "blink",    "blockquote",
    "body",     "br",       "button",   "canvas",   "caption", "center",   "cite",       "code",     "col",
    "colgroup", "data",     "datalist", "dd",       "del",     "details",  "dfn",        "dialog",   "dir",
    "div",      "dl",       "dt",       "em",       "embed",   "fieldset", "figcaption", "figure",   "font",
    "footer",   "form",     "frame",    "frameset", "h1",      "h2",       "h3",         "h4",       "h5",
    "h6",       "head",     "header",   "hgroup",   "hr",      "html",     "i",          "iframe",   "image",
    "img",      "input",    "ins",      "isindex",  "kbd",     "keygen",   "label",      "legend",   "li",
    "link",     "listing",  "main",     "map",      "mark",    "marquee",  "math",       "menu",     "menuitem",
    "meta",     "meter",    "multicol", "nav",      "nextid",  "nobr",     "noembed",    "noframes", "noscript",
    "object",   "ol",       "optgroup", "option",   "output",  "p",        "param",      "picture",  "plaintext",
    "pre",      "progress", "q",        "rb",       "rp",      "rt",       "rtc",        "ruby",     "s",
    "samp",     "script",   "search",   "section",  "select",  "slot",     "small",      "source",   "spacer",
    "span",     "strike",   "strong",   "style",    "sub",     "summary",  "sup",        "svg",      "table",
    "tbody",    "td",       "template", "textarea", "tfoot",   "th",       "thead",      "time",     "title",
    "tr",       "track",    "tt",       "u",        "ul",      "var",      "video",      "wbr",      "xmp"};
static_assert(std::is_sorted(kElements.begin(), kElements.end()));

bool isAsciiAlpha(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isAsciiAlnum(char32_t c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
bool isHexDigit(char32_t c) { return isAsciiDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }
// White space between a tag's name and its attributes.
bool isTagSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f'; }
char lower(char32_t c) { return static_cast<char>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c); }

bool isElementName(std::u32string_view name) {
    if (name.empty() || name.size() > 12) return false;
    std::string n;
    for (char32_t c : name) n.push_back(lower(c));
    return std::binary_search(kElements.begin(), kElements.end(), std::string_view(n));
}

bool startsWithNoCase(std::u32string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lower(text[at + k]) != word[k]) return false;
    return true;
}

std::size_t skipSpace(std::u32string_view text, std::size_t i) {
    while (i < text.size() && isTagSpace(text[i])) ++i;
    return i;
}

// Whether an element tag of HTML begins at text[lt] == '<'.
bool tagAt(std::u32string_view text, std::size_t lt) {
    std::size_t i = lt + 1;
    if (startsWithNoCase(text, i, "!--") || startsWithNoCase(text, i, "!doctype")) return true;
    const bool endTag = i < text.size() && text[i] == U'/';
    if (endTag) ++i;
    std::size_t nameStart = i;
    while (i < text.size() && isAsciiAlnum(text[i])) ++i;
    if (nameStart == i || !isAsciiAlpha(text[nameStart]) || !isElementName(text.substr(nameStart, i - nameStart)))
        return false;
    i = skipSpace(text, i);
    if (i >= text.size()) return false;
    if (text[i] == U'>') return true;
    if (endTag) return false;
    if (text[i] == U'/') return i + 1 < text.size() && text[i + 1] == U'>';
    if (i == nameStart || !isTagSpace(text[i - 1])) return false;
    // An attribute with a value: name, optional blanks, "=".
    std::size_t attrStart = i;
    while (i < text.size() &&
           (isAsciiAlnum(text[i]) || text[i] == U'-' || text[i] == U'_' || text[i] == U':' || text[i] == U'.'))
        ++i;
    if (i == attrStart || !(isAsciiAlpha(text[attrStart]) || text[attrStart] == U'_' || text[attrStart] == U':'))
        return false;
    i = skipSpace(text, i);
    return i < text.size() && text[i] == U'=';
}

// ---- character references ------------------------------------------------------------------

struct NamedReference {
    std::string_view name;
    char32_t first, second;
};

constexpr NamedReference kNamed[] = {
#include "textcapture/entities.inc"
};
constexpr std::size_t kLongestName = 32;

const NamedReference* findNamed(std::string_view name) {
    auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                               [](const NamedReference& r, std::string_view n) { return r.name < n; });
    if (it == std::end(kNamed) || it->name != name) return nullptr;
    return it;
}

// The characters 0x80-0x9F stand for in windows-1252 (0: no character, the value stays).
constexpr std::array<char32_t, 32> kC1 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t numericValue(std::uint32_t v, bool overflow) {
    if (overflow || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
    if (v >= 0x80 && v <= 0x9F && kC1[v - 0x80]) return kC1[v - 0x80];
    return static_cast<char32_t>(v);
}

} // namespace

bool isMarkup(std::u32string_view text) {
    for (std::size_t i = text.find(U'<'); i != std::u32string_view::npos; i = text.find(U'<', i + 1))
        if (tagAt(text, i)) return true;
    return false;
}

std::u32string decodeCharacterReferences(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t amp = text.find(U'&', i);
        if (amp == std::u32string_view::npos) break;
        out.append(text.substr(i, amp - i));
        std::size_t j = amp + 1;
        if (j < text.size() && text[j] == U'#') {
            // Numeric: decimal, or hexadecimal after x; without a digit it is no reference.
            std::size_t k = j + 1;
            bool hex = k < text.size() && (text[k] == U'x' || text[k] == U'X');
            if (hex) ++k;
            std::size_t digits = k;
            std::uint32_t value = 0;
            bool overflow = false;
            while (k < text.size() && (hex ? isHexDigit(text[k]) : isAsciiDigit(text[k]))) {
                char32_t c = text[k];
                std::uint32_t d = isAsciiDigit(c) ? c - U'0' : (lower(c) - 'a' + 10);
                value = value * (hex ? 16 : 10) + d;
                if (value > 0x10FFFF) overflow = true, value = 0x110000;
                ++k;
            }
            if (k == digits) {
                out.push_back(U'&');
                i = j;
                continue;
            }
            if (k < text.size() && text[k] == U';') ++k;
            out.push_back(numericValue(value, overflow));
            i = k;
            continue;
        }
        // Named: the longest name of the table that the text continues with.
        std::size_t run = 0;
        while (run < kLongestName && j + run < text.size() && isAsciiAlnum(text[j + run])) ++run;
        std::string name;
        for (std::size_t k = 0; k < run; ++k) name.push_back(static_cast<char>(text[j + k]));
        const NamedReference* found = nullptr;
        std::size_t used = 0;
        if (j + run < text.size() && text[j + run] == U';') {
            found = findNamed(name + ';');
            used = run + 1;
        }
        for (std::size_t len = run; !found && len > 0; --len) {
            found = findNamed(std::string_view(name).substr(0, len));
            used = len;
        }
        if (!found) {
            out.push_back(U'&');
            i = j;
            continue;
        }
        out.push_back(found->first);
        if (found->second) out.push_back(found->second);
        i = j + used;
    }
    if (i < text.size()) out.append(text.substr(i));
    return out;
}

} // namespace quenlor::textcapture
