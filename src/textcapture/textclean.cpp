#include "textcapture/textclean.h"

#include "textcapture/htmltext.h"

#include "transform/numeral.h"
#include "transform/stage.h"
#include "transform/width.h"
#include "base/outputcap.h"
#include "base/regex.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quenlor::textcapture {

namespace {

constexpr unsigned kKeyFlags = re::IgnoreCase | re::Multiline;

// ---- HTML cleaning --------------------------------------------------------------------

xmlNodePtr findBody(xmlNodePtr node) {
    // Iterative walk: deeply nested markup must not exhaust the stack.
    while (node) {
        if (node->type == XML_ELEMENT_NODE && node->name &&
            xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("body")) == 0)
            return node;
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && !node->next) {
            node = node->parent;
            if (node && node->type == XML_DOCUMENT_NODE) node = nullptr;
            if (node && node->type == XML_HTML_DOCUMENT_NODE) node = nullptr;
        }
        if (node) node = node->next;
    }
    return nullptr;
}

// The body element as the parser writes it back out, or nothing when the markup has
// no body element.
std::optional<std::u32string> serializedBody(std::u32string_view html) {
    std::string utf8 = text::toUtf8(html);
    if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    // Nothing can be a body element without this text; spares the parse of most fragments.
    if (!re::Regex(U"<body", re::IgnoreCase).search(html)) return std::nullopt;
    int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                  HTML_PARSE_NOIMPLIED | HTML_PARSE_IGNORE_ENC;
    std::unique_ptr<htmlParserCtxt, void (*)(htmlParserCtxtPtr)> ctxt(htmlNewParserCtxt(), htmlFreeParserCtxt);
    if (!ctxt) return std::nullopt;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        htmlCtxtReadMemory(ctxt.get(), utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", options),
        xmlFreeDoc);
    if (!doc) return std::nullopt;
    // A parser that stopped early (nesting deeper than it allows, out of memory) holds
    // only part of the document: the markup as it came loses nothing.
    if (ctxt->disableSAX) {
        diagnostics::Line() << "HTML parser stopped early; cleaning the markup as it came";
        return std::nullopt;
    }
    xmlNodePtr body = findBody(doc->children);
    if (!body) return std::nullopt;
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer) return std::nullopt;
    xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(buffer.get(), nullptr);
    if (!out) return std::nullopt;
    htmlNodeDumpFormatOutput(out, doc.get(), body, "UTF-8", 0);
    xmlOutputBufferClose(out);
    const xmlChar* content = xmlBufferContent(buffer.get());
    int length = xmlBufferLength(buffer.get());
    if (!content || length < 0) return std::nullopt;
    return text::fromUtf8(std::string_view(reinterpret_cast<const char*>(content), length));
}

// Removes every element of the name from its start tag ("<" + name + anything up to
// the next ">") to the nearest following end tag, letters in either case.
std::u32string removeElements(std::u32string_view text, std::u32string_view name) {
    re::Regex start(U"<" + std::u32string(name), re::IgnoreCase);
    re::Regex end(U"</" + std::u32string(name) + U">", re::IgnoreCase);
    std::u32string out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto s = start.search(text, pos);
        if (!s) break;
        std::size_t gt = text.find(U'>', s->end());
        if (gt == std::u32string_view::npos) break;
        auto e = end.search(text, gt + 1);
        // Without an end tag after this start tag, no later start tag has one either.
        if (!e) break;
        out.append(text.substr(pos, s->start() - pos));
        pos = e->end();
    }
    if (pos < text.size()) out.append(text.substr(pos));
    return out;
}

std::u32string collapseWhiteSpace(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    bool inSpace = false;
    for (char32_t c : text) {
        if (text::isSpace(c)) {
            if (!inSpace) out.push_back(U' ');
            inSpace = true;
        } else {
            out.push_back(c);
            inSpace = false;
        }
    }
    return out;
}

// Tag replacements only ever apply before the last ">": a "<" after it opens no tag.
// Cutting the subject there keeps every search linear.
template <class F> std::u32string onTagPart(std::u32string_view text, F&& f) {
    std::size_t lastGt = text.rfind(U'>');
    if (lastGt == std::u32string_view::npos) return std::u32string(text);
    std::u32string out = f(text.substr(0, lastGt + 1));
    out.append(text.substr(lastGt + 1));
    return out;
}

// ---- interception ---------------------------------------------------------------------

std::optional<KeyMatch> toKey(const std::optional<re::Match>& m) {
    if (!m) return std::nullopt;
    return KeyMatch{m->start(), m->end()};
}

// A keyword of one capture, searched from a position on. A keyword that does not
// compile counts as not found; one whose search runs over the engine's limits counts as
// not found from then on, so a pathological expression costs the limit once per capture.
// What became of it goes into its state when one is given.
class Keyword {
public:
    Keyword(int which, std::u32string_view pattern, KeywordState* state)
        : rx_(pattern, kKeyFlags), name_(keywordName(which, pattern)), state_(state) {
        if (!state_) return;
        state_->used = true;
        state_->valid = rx_.valid();
        state_->errorCode = rx_.errorCode();
        state_->errorOffset = rx_.errorOffset();
    }
    std::optional<KeyMatch> find(std::u32string_view text, std::size_t from = 0) const {
        if (overrun_ || !rx_.valid() || from > text.size()) return std::nullopt;
        re::Status status = re::Status::Ok;
        const re::BudgetEntry entry(name_);
        auto m = rx_.search(text, from, &status);
        if (!m && status == re::Status::LimitExceeded) {
            diagnostics::Line() << "keyword search over the limits, taken as not found";
            overrun_ = true;
            if (state_) state_->overrun = true;
        }
        if (m && state_) state_->found = true;
        return toKey(m);
    }
    bool valid() const { return rx_.valid(); }

private:
    re::Regex rx_;
    std::u32string name_; // for the message of a capture that runs out of time
    KeywordState* state_;
    mutable bool overrun_ = false;
};

std::u32string joinLines(const std::vector<std::u32string_view>& lines) {
    std::size_t total = 0;
    for (auto l : lines) total += l.size() + 1;
    std::u32string out;
    out.reserve(total);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out.push_back(U'\n');
        out.append(lines[i]);
    }
    return out;
}

std::u32string interceptBlocks(std::u32string_view text, const InterceptOptions& o, InterceptReport& r) {
    Keyword k1(1, o.key1, &r.key1), k2(2, o.key2, &r.key2);
    // Keyword 1's first match at or after a position; the set of positions where a
    // keyword matches does not depend on where the search starts, so a match found
    // further on stays the answer until the scan passes it.
    std::optional<KeyMatch> k1Cached;
    bool k1Exhausted = false;
    auto firstK1 = [&](std::size_t from) -> std::optional<KeyMatch> {
        if (k1Exhausted) return std::nullopt;
        if (k1Cached && k1Cached->start >= from) return k1Cached;
        k1Cached = k1.find(text, from);
        if (!k1Cached) k1Exhausted = true;
        return k1Cached;
    };

    std::u32string out;
    bool anyBlock = false;
    std::size_t pos = 0;
    std::size_t skip = 0; // 1 after an empty match of keyword 2, so the scan moves on
    while (pos + skip <= text.size()) {
        auto closing = k2.find(text, pos + skip);
        if (!closing) break;
        std::u32string_view block = text.substr(pos, closing->end - pos);
        std::optional<KeyMatch> opening = firstK1(pos);
        if (opening) opening = KeyMatch{opening->start - pos, opening->end - pos};
        KeyMatch close{closing->start - pos, closing->end - pos};
        if (anyBlock) out.push_back(U'\n');
        out += interceptMatchingKey(block, opening, close, o.includeHandle, o.matchHandle, true);
        anyBlock = true;
        skip = closing->start == closing->end ? 1 : 0;
        pos = closing->end;
    }
    if (anyBlock) return out;
    return interceptMatchingKey(text, firstK1(0), std::nullopt, o.includeHandle, o.matchHandle, true);
}

// Every line (LF-delimited) in which keyword 1 finds a match, each line once.
std::u32string interceptMatchingLines(std::u32string_view text, const Keyword& key) {
    std::vector<std::u32string_view> lines;
    if (!key.valid()) return {};
    std::size_t from = 0;
    while (from <= text.size()) {
        auto m = key.find(text, from);
        if (!m) break;
        std::size_t s = m->start;
        std::size_t lineStart = 0;
        if (s > 0) {
            std::size_t lf = text.rfind(U'\n', s - 1);
            if (lf != std::u32string_view::npos) lineStart = lf + 1;
        }
        std::size_t lineEnd = text.find(U'\n', s);
        if (lineEnd == std::u32string_view::npos) lineEnd = text.size();
        lines.push_back(text.substr(lineStart, lineEnd - lineStart));
        // Further matches in the same line add nothing; go on with the next line.
        from = std::max(m->end, lineEnd + 1);
    }
    return joinLines(lines);
}

} // namespace

std::u32string keywordName(int which, std::u32string_view key) {
    return (which == 1 ? U"关键字1“@2" : U"关键字2“@2") + transform::shownEntry(key) + U"@2”";
}

std::u32string getHtml2Text(std::u32string_view html) {
    std::u32string text;
    if (auto body = serializedBody(html))
        text = std::move(*body);
    else
        text.assign(html);
    for (auto name : STRS_HTML_TAGS_NOT_TEXT) text = removeElements(text, name);
    text = collapseWhiteSpace(text);
    for (auto entry : STRS_HTML_TAGS_ENTER) {
        re::Regex tag(U"<" + std::u32string(entry) + U"[^>]*>", re::IgnoreCase);
        text = onTagPart(text, [&](std::u32string_view part) { return tag.replaceLiteral(part, U"\n"); });
    }
    static const re::Regex anyTag(U"<[^>]*>");
    text = onTagPart(text, [&](std::u32string_view part) { return anyTag.replaceLiteral(part, U""); });
    // The text as the page showed it: the references left in the text (all of them in a
    // fragment; "&amp;", "&lt;" and "&gt;" from the body's re-serialisation) decoded once.
    return decodeCharacterReferences(text);
}

KeyKeep keyLenght(int includeHandle) {
    switch (includeHandle) {
    case 1: return {false, false};
    case 2: return {true, false};
    case 3: return {false, true};
    default: return {true, true};
    }
}

std::u32string interceptMatchingKey(std::u32string_view text, const std::optional<KeyMatch>& opening,
                                    const std::optional<KeyMatch>& closing, int includeHandle, int matchHandle,
                                    bool pairMode) {
    KeyKeep keep = keyLenght(includeHandle);
    auto openAt = [&] { return keep.opening ? opening->start : opening->end; };
    auto closeAt = [&] { return std::min(text.size(), keep.closing ? closing->end : closing->start); };
    if (opening && closing) {
        std::size_t from = openAt(), to = closeAt();
        if (to < from) return {};
        return std::u32string(text.substr(from, to - from));
    }
    if ((opening || closing) && pairMode && matchHandle == 2) return {};
    if (opening) {
        std::size_t from = openAt();
        return from >= text.size() ? std::u32string() : std::u32string(text.substr(from));
    }
    if (closing) return std::u32string(text.substr(0, closeAt()));
    if (matchHandle == 1 || matchHandle == 3) return std::u32string(text);
    return {};
}

std::u32string interceptText(std::u32string_view text, const InterceptOptions& o, InterceptReport* report) {
    InterceptReport local;
    InterceptReport& r = report ? *report : local;
    switch (o.model) {
    case 1: {
        return interceptMatchingKey(text, Keyword(1, o.key1, &r.key1).find(text), std::nullopt, o.includeHandle,
                                    o.matchHandle);
    }
    case 2: {
        return interceptMatchingKey(text, std::nullopt, Keyword(2, o.key2, &r.key2).find(text), o.includeHandle,
                                    o.matchHandle);
    }
    case 3: {
        return interceptMatchingKey(text, Keyword(1, o.key1, &r.key1).find(text),
                                    Keyword(2, o.key2, &r.key2).find(text), o.includeHandle, o.matchHandle, true);
    }
    case 4: return interceptBlocks(text, o, r);
    case 5: return interceptMatchingLines(text, Keyword(1, o.key1, &r.key1));
    case 6: {
        Keyword k1(1, o.key1, &r.key1);
        std::vector<std::u32string> lines = text::splitLines(text);
        std::vector<std::u32string_view> kept;
        for (const auto& line : lines)
            if (!k1.find(line)) kept.push_back(line);
        return joinLines(kept);
    }
    case 7:
    case 8:
    case 9:
    case 10: {
        auto qualifies = [&](std::size_t n) {
            long long len = static_cast<long long>(n);
            switch (o.model) {
            case 7: return len < o.length1;
            case 8: return len > o.length1;
            case 9: return len == o.length1;
            default: return len > o.length1 && len < o.length2;
            }
        };
        std::vector<std::u32string> lines = text::splitLines(text);
        std::vector<std::u32string_view> kept;
        for (const auto& line : lines)
            if (qualifies(line.size())) kept.push_back(line);
        return joinLines(kept);
    }
    default: return std::u32string(text);
    }
}

bool isCorrectIndexFormat(std::u32string_view style) {
    return style.find_first_of(INDEX_PLACEHOLDERS) != std::u32string_view::npos;
}

std::u32string getCurrentIndexText(std::u32string_view style, long long counter, long long startIndex) {
    long long n = counter + startIndex;
    std::string digits = std::to_string(n);
    std::u32string arabic(digits.begin(), digits.end());
    std::u32string everyday = arabic, formal = arabic;
    try {
        everyday = publicMethods::convertDigit2Chinese(static_cast<std::int64_t>(n), false);
        formal = publicMethods::convertDigit2Chinese(static_cast<std::int64_t>(n), true);
    } catch (const publicMethods::NumeralDomainError& e) {
        // Outside the numerals' range the Chinese forms fall back to Arabic digits.
        diagnostics::Line() << "index " << n << " has no Chinese numeral: " << e.what();
    }
    const std::u32string common = publicMethods::withCommonTen(everyday);
    const std::u32string fullWidth = publicMethods::convertB2Q(arabic);
    // One pass over the style: a numeral written in holds 一 and 十 itself, and those
    // must stay as they are.
    // A style of many placeholders makes a number many times its own length: the number
    // may hold text::outputCap of the style.
    const std::size_t cap = text::outputCap(style.size());
    auto name = [&] { return U"序号样式“@2" + transform::shownEntry(style) + U"@2”的序号"; };
    std::u32string out;
    for (char32_t c : style) {
        switch (c) {
        case U'1': out += arabic; break;
        case U'一': out += everyday; break;
        case U'十': out += common; break;
        case U'壹': out += formal; break;
        case U'１': out += fullWidth; break;
        default: out.push_back(c); break;
        }
        if (out.size() > cap) throw text::OutputTooLarge(name(), cap);
    }
    text::countOutput(out.size(), name);
    return out;
}

std::optional<std::u32string> indexPrefix(const IndexOptions& o) {
    if (o.style == LIST_STR_INDEX_MODELS[0] || !isCorrectIndexFormat(o.style)) return std::nullopt;
    long long start = std::clamp(o.startIndex, INT_START_INDEX_MIN, INT_START_INDEX_MAX);
    long long counter = std::max(0, o.counter);
    std::u32string prefix = text::replaceAll(getCurrentIndexText(o.style, counter, start), U"\\n", U"\n");
    if (o.enter) prefix.push_back(U'\n');
    return prefix;
}

std::u32string getTextContent(std::u32string_view input, const TextOptions& o, PreparationReport* report) {
    std::u32string text(input);
    // Only markup is cleaned: collapsing the white space of a plain text would run a
    // copied chapter's paragraphs into one line.
    if (o.cleanHtml && (o.formatted || isMarkup(text))) text = getHtml2Text(text);
    if (o.blankLink) text = publicMethods::deleteBlankLine(text, 0);
    if (o.blankIndent) {
        static const re::Regex indent(U"^\\s+", re::Multiline);
        text = indent.replaceLiteral(text, U"");
    }
    if (report) report->cleanedEmpty = text.empty();
    text = interceptText(text, o.intercept, report ? &report->intercept : nullptr);
    if (report) report->interceptedEmpty = text.empty();
    if (auto prefix = indexPrefix(o.index)) {
        text.insert(0, *prefix);
        if (report) report->number = *prefix;
    }
    return text;
}

} // namespace quenlor::textcapture

namespace quenlor::publicMethods {

std::u32string deleteBlankLine(std::u32string_view text, int form) {
    if (form == 1) {
        static const re::Regex indent(U"^[ \u3000\\s]+", re::Multiline);
        return indent.replaceLiteral(text, U"");
    }
    static const re::Regex blank(U"^\\s*$\\n", re::Multiline);
    return blank.replaceLiteral(text, U"");
}

} // namespace quenlor::publicMethods
