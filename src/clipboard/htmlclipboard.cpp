#include "clipboard/htmlclipboard.h"
#include "base/diagnostics.h"

#include "base/strings.h"

#include <utf8.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <random>
#include <thread>

namespace quenlor::clipboard {

namespace {

constexpr std::string_view START_MARKER = "<!--StartFragment-->";
constexpr std::string_view END_MARKER = "<!--EndFragment-->";
constexpr std::size_t MAX_OFFSET = 999999999; // nine digits

// White space as \s sees it in a Unicode pattern.
bool isSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Walks the entry's bytes as UTF-8 code points (an invalid byte reads as U+FFFD and
// advances by one), matching the header patterns without copying the entry.
class Cursor {
public:
    explicit Cursor(std::string_view d) : d_(d) {}
    std::size_t pos() const { return p_; }
    bool atEnd() const { return p_ >= d_.size(); }
    char32_t peek(std::size_t* len) const {
        auto it = d_.begin() + static_cast<std::ptrdiff_t>(p_);
        auto start = it;
        std::uint32_t cp = 0;
        if (utf8::internal::validate_next(it, d_.end(), cp) != utf8::internal::UTF8_OK) {
            *len = 1;
            return 0xFFFD;
        }
        *len = static_cast<std::size_t>(it - start);
        return cp;
    }
    bool literal(std::string_view s) {
        if (d_.substr(p_, s.size()) != s) return false;
        p_ += s.size();
        return true;
    }
    // One or more characters that are (or are not) white space.
    bool run(bool space) {
        std::size_t begin = p_;
        while (!atEnd()) {
            std::size_t len = 0;
            char32_t c = peek(&len);
            if (isSpace(c) != space) break;
            p_ += len;
        }
        return p_ > begin;
    }
    std::optional<std::string_view> nonSpace() {
        std::size_t begin = p_;
        if (!run(false)) return std::nullopt;
        return d_.substr(begin, p_ - begin);
    }
    // ASCII digits as a number (saturating: a huge offset still lies beyond any entry).
    std::optional<std::size_t> number() {
        std::size_t begin = p_;
        std::size_t v = 0;
        while (p_ < d_.size() && d_[p_] >= '0' && d_[p_] <= '9') {
            std::size_t digit = static_cast<std::size_t>(d_[p_] - '0');
            v = v > (std::numeric_limits<std::size_t>::max() - digit) / 10 ? std::numeric_limits<std::size_t>::max()
                                                                           : v * 10 + digit;
            ++p_;
        }
        if (p_ == begin) return std::nullopt;
        return v;
    }

private:
    std::string_view d_;
    std::size_t p_ = 0;
};

// A header as programs write it: Version, the four offsets, optionally the selection's
// two, optionally SourceURL, separated by white space (so each line may end in CR LF, LF
// or CR). A negative offset (-1: no document) is kept as such.
struct Header {
    std::string_view version, source;
    long long startHtml = 0, endHtml = 0, startFragment = 0, endFragment = 0;
    std::optional<long long> startSelection, endSelection;
    std::size_t length = 0;
};

std::optional<long long> signedField(Cursor& c, std::string_view name) {
    if (!c.literal(name)) return std::nullopt;
    const bool negative = c.literal("-");
    auto v = c.number();
    // White space follows, unless the entry ends there.
    if (!v || (!c.atEnd() && !c.run(true))) return std::nullopt;
    const auto big = static_cast<std::size_t>(std::numeric_limits<long long>::max());
    const long long n = *v > big ? std::numeric_limits<long long>::max() : static_cast<long long>(*v);
    return negative ? -n : n;
}

std::optional<Header> parseHeader(std::string_view d) {
    Cursor c(d);
    Header h;
    if (!c.literal("Version:")) return std::nullopt;
    auto version = c.nonSpace();
    if (!version || !c.run(true)) return std::nullopt;
    h.version = *version;
    auto sh = signedField(c, "StartHTML:");
    auto eh = sh ? signedField(c, "EndHTML:") : std::nullopt;
    auto sf = eh ? signedField(c, "StartFragment:") : std::nullopt;
    auto ef = sf ? signedField(c, "EndFragment:") : std::nullopt;
    if (!ef) return std::nullopt;
    h.startHtml = *sh, h.endHtml = *eh, h.startFragment = *sf, h.endFragment = *ef;
    h.length = c.pos();
    Cursor selection = c;
    auto ss = signedField(selection, "StartSelection:");
    auto se = ss ? signedField(selection, "EndSelection:") : std::nullopt;
    if (se) {
        h.startSelection = ss, h.endSelection = se;
        c = selection;
        h.length = c.pos();
    }
    if (c.literal("SourceURL:")) {
        h.source = c.nonSpace().value_or(std::string_view());
        h.length = c.pos();
    }
    return h;
}

// A byte range of the entry. Offsets past the data are clamped to its end; a range that
// starts in the header, after its own end or past the data contradicts the entry.
struct Range {
    std::size_t start = 0, end = 0;
};
std::optional<Range> rangeOf(std::string_view d, std::size_t header, long long start, long long end) {
    if (start < 0 || end < 0 || start > end) return std::nullopt;
    const auto size = static_cast<long long>(d.size());
    if (start > size || static_cast<std::size_t>(start) < header) return std::nullopt;
    return Range{static_cast<std::size_t>(start), static_cast<std::size_t>(std::min(end, size))};
}

// The fragment between the document's markers, from the header on.
std::optional<Range> markedFragment(std::string_view d, std::size_t header) {
    std::size_t open = d.find("<!--StartFragment", header);
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t start = d.find("-->", open);
    if (start == std::string_view::npos) return std::nullopt;
    start += 3;
    std::size_t end = d.find("<!--EndFragment", start);
    if (end == std::string_view::npos) return std::nullopt;
    return Range{start, end};
}

std::string_view bytesOf(std::string_view d, Range r) { return d.substr(r.start, r.end - r.start); }

// The document when the header gives none: the data after the header's line end.
Range afterHeader(std::string_view d, std::size_t header) {
    std::size_t start = header;
    while (start < d.size() && (d[start] == '\r' || d[start] == '\n')) ++start;
    return {start, d.size()};
}

std::string nineDigits(std::size_t v) {
    std::string s = std::to_string(v);
    return s.size() < 9 ? std::string(9 - s.size(), '0') + s : s;
}

std::string fillHeader(std::size_t a, std::size_t b, std::size_t c, std::size_t d, std::size_t e, std::size_t f,
                       const std::string& source) {
    return "Version:1.0\r\nStartHTML:" + nineDigits(a) + "\r\nEndHTML:" + nineDigits(b) +
           "\r\nStartFragment:" + nineDigits(c) + "\r\nEndFragment:" + nineDigits(d) +
           "\r\nStartSelection:" + nineDigits(e) + "\r\nEndSelection:" + nineDigits(f) + "\r\nSourceURL:" + source +
           "\r\n";
}

std::string defaultDocument(std::string_view fragmentUtf8) {
    std::string_view body = HtmlClipboard::DEFAULT_HTML_BODY;
    std::size_t at = body.find("%s");
    std::string doc(body.substr(0, at));
    doc += fragmentUtf8;
    doc += body.substr(at + 2);
    return doc;
}

void randomPause() {
    thread_local std::minstd_rand rng{std::random_device{}()};
    std::uniform_int_distribution<int> ms(0, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(rng)));
}

} // namespace

HtmlClipboard::HtmlClipboard(Backend& backend) : backend_(backend) {}

std::uint32_t HtmlClipboard::GetCfHtml() {
    if (cfHtml_ == 0) cfHtml_ = backend_.registerFormat("HTML Format");
    return cfHtml_;
}

std::vector<std::uint32_t> HtmlClipboard::GetAvailableFormats() {
    if (!backend_.open()) return {};
    std::vector<std::uint32_t> list = backend_.formats();
    backend_.close();
    return list;
}

bool HtmlClipboard::HasHtmlFormat() {
    std::uint32_t id = GetCfHtml();
    if (id == 0) return false;
    for (std::uint32_t f : GetAvailableFormats())
        if (f == id) return true;
    return false;
}

bool HtmlClipboard::GetFromClipboard() {
    std::uint32_t id = GetCfHtml();
    if (id == 0) return false;
    const auto deadline = std::min(std::chrono::steady_clock::now() + RETRY_BUDGET, ReadBound::deadline());
    int immediateRetries = 0;
    while (true) {
        std::uint32_t error = 0;
        if (backend_.open()) {
            std::optional<std::string> data = backend_.getData(id);
            if (!data) error = backend_.lastError();
            backend_.close();
            if (data) {
                DecodeClipboardSource(*data);
                return true;
            }
        } else {
            error = backend_.lastError();
        }
        if (ReadBound::abandoned() || (keepGoing_ && !keepGoing_->load())) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (error == ERROR_ACCESS_DENIED) {
            randomPause();
        } else if (error == ERROR_CLIPBOARD_NOT_OPEN || error == 0) {
            // A vanished format also reads as error 0: give it a few tries, not a
            // second of spinning.
            if (++immediateRetries > 10) return false;
        } else {
            return false;
        }
    }
}

void HtmlClipboard::DecodeClipboardSource(std::string_view data) {
    std::optional<Header> h = parseHeader(data);
    if (!h) return;
    // The document: its offsets, or everything after the header when they are absent (-1)
    // or contradict the entry.
    const std::optional<Range> document = rangeOf(data, h->length, h->startHtml, h->endHtml);
    std::optional<Range> frag = rangeOf(data, h->length, h->startFragment, h->endFragment);
    if (frag && document && (frag->start < document->start || frag->end > document->end)) frag.reset();
    if (!frag) {
        // Offsets that contradict each other: the fragment markers, else nothing (the
        // formatted read then gives the plain text).
        frag = markedFragment(data, h->length);
        diagnostics::Line() << "HTML Format: StartFragment " << h->startFragment << " and EndFragment "
                            << h->endFragment << " contradict the entry (" << data.size() << " bytes, header "
                            << h->length << "); "
                            << (frag ? "the fragment markers are used" : "no fragment markers, the plain text is used");
        if (!frag) return;
    }
    prefix = text::fromUtf8(data.substr(0, h->length));
    htmlClipboardVersion = text::fromUtf8(h->version);
    html = text::fromUtf8(bytesOf(data, document.value_or(afterHeader(data, h->length))));
    fragment = text::fromUtf8(bytesOf(data, *frag));
    std::optional<Range> sel;
    if (h->startSelection) sel = rangeOf(data, h->length, *h->startSelection, *h->endSelection);
    selection = sel ? text::fromUtf8(bytesOf(data, *sel)) : *fragment;
    source = text::fromUtf8(h->source);
}

std::optional<std::u32string> HtmlClipboard::getField(std::optional<std::u32string> HtmlClipboard::*field,
                                                      bool refresh) {
    if (refresh || !(this->*field) || (this->*field)->empty()) GetFromClipboard();
    return this->*field;
}

std::optional<std::u32string> HtmlClipboard::GetHtml(bool refresh) { return getField(&HtmlClipboard::html, refresh); }
std::optional<std::u32string> HtmlClipboard::GetFragment(bool refresh) {
    return getField(&HtmlClipboard::fragment, refresh);
}
std::optional<std::u32string> HtmlClipboard::GetSelection(bool refresh) {
    return getField(&HtmlClipboard::selection, refresh);
}
std::optional<std::u32string> HtmlClipboard::GetSource(bool refresh) {
    return getField(&HtmlClipboard::source, refresh);
}

namespace {
struct Placed {
    std::string doc, source;
    std::size_t fs = 0, fe = 0, ss = 0, se = 0;
};
std::optional<Placed> place(const std::u32string& fragmentText, const std::optional<std::u32string>& selectionText,
                            const std::optional<std::u32string>& htmlText,
                            const std::optional<std::u32string>& sourceText) {
    Placed p;
    std::string frag = text::toUtf8(fragmentText);
    std::string sel = selectionText ? text::toUtf8(*selectionText) : frag;
    p.doc = htmlText ? text::toUtf8(*htmlText) : defaultDocument(frag);
    p.source = sourceText ? text::toUtf8(*sourceText) : std::string(HtmlClipboard::DEFAULT_SOURCE);
    p.fs = p.doc.find(frag);
    p.ss = p.doc.find(sel);
    if (p.fs == std::string::npos || p.ss == std::string::npos) return std::nullopt;
    p.fe = p.fs + frag.size();
    p.se = p.ss + sel.size();
    return p;
}
} // namespace

bool HtmlClipboard::PutFragment(const std::u32string& fragmentText, const std::optional<std::u32string>& selectionText,
                                const std::optional<std::u32string>& htmlText,
                                const std::optional<std::u32string>& sourceText) {
    std::optional<Placed> p = place(fragmentText, selectionText, htmlText, sourceText);
    if (!p) return false;
    return PutToClipboard(p->doc, p->fs, p->fe, p->ss, p->se, p->source);
}

std::string HtmlClipboard::EncodeFragment(const std::u32string& fragmentText,
                                          const std::optional<std::u32string>& selectionText,
                                          const std::optional<std::u32string>& htmlText,
                                          const std::optional<std::u32string>& sourceText) {
    std::optional<Placed> p = place(fragmentText, selectionText, htmlText, sourceText);
    if (!p) return {};
    return EncodeClipboardSource(p->doc, p->fs, p->fe, p->ss, p->se, p->source);
}

bool HtmlClipboard::PutToClipboard(const std::string& htmlUtf8, std::size_t fragmentStart, std::size_t fragmentEnd,
                                   std::size_t selectionStart, std::size_t selectionEnd,
                                   const std::string& sourceUtf8) {
    std::string entry = EncodeClipboardSource(htmlUtf8, fragmentStart, fragmentEnd, selectionStart, selectionEnd,
                                              sourceUtf8);
    std::uint32_t id = GetCfHtml();
    if (entry.empty() || id == 0) return false;
    if (!backend_.open()) return false;
    bool ok = backend_.empty() && backend_.setData(id, entry);
    ok = backend_.close() && ok;
    return ok;
}

std::string HtmlClipboard::EncodeClipboardSource(const std::string& htmlUtf8, std::size_t fragmentStart,
                                                 std::size_t fragmentEnd, std::size_t selectionStart,
                                                 std::size_t selectionEnd, const std::string& sourceUtf8) {
    const std::size_t n = htmlUtf8.size();
    if (fragmentStart > fragmentEnd || fragmentEnd > n || selectionStart > selectionEnd || selectionEnd > n) return {};
    // An empty source, or one with white space, would make a header no reader accepts.
    if (sourceUtf8.empty()) return {};
    for (char ch : sourceUtf8)
        if (ch == ' ' || (ch >= '\t' && ch <= '\r')) return {};
    const std::size_t L = fillHeader(0, 0, 0, 0, 0, 0, sourceUtf8).size();
    if (L + n > MAX_OFFSET) return {};
    std::string entry = fillHeader(L, L + n, fragmentStart + L, fragmentEnd + L, selectionStart + L, selectionEnd + L,
                                   sourceUtf8);
    entry += htmlUtf8;
    return entry;
}

std::string HtmlClipboard::EntryFromMarkup(std::string_view markup, const std::string& sourceUtf8) {
    std::string doc;
    auto u8 = [](std::string_view s) { return static_cast<unsigned char>(s[0]); };
    if (markup.size() >= 2 && ((u8(markup) == 0xFF && u8(markup.substr(1)) == 0xFE) ||
                               (u8(markup) == 0xFE && u8(markup.substr(1)) == 0xFF))) {
        bool little = u8(markup) == 0xFF;
        std::u16string units;
        for (std::size_t i = 2; i + 1 < markup.size(); i += 2) {
            unsigned a = u8(markup.substr(i)), b = u8(markup.substr(i + 1));
            units.push_back(static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b));
        }
        doc = text::toUtf8(text::fromUtf16(units));
    } else {
        if (markup.substr(0, 3) == "\xEF\xBB\xBF") markup.remove_prefix(3);
        doc = text::toUtf8(text::fromUtf8(markup));
    }
    // Browsers put <meta charset='utf-8'> before the copied markup on X11.
    if (doc.compare(0, 5, "<meta") == 0) {
        std::size_t close = doc.find('>');
        if (close != std::string::npos && doc.substr(0, close).find("charset") != std::string::npos)
            doc.erase(0, close + 1);
    }
    std::size_t fs = doc.find(START_MARKER);
    std::size_t fe = fs == std::string::npos ? fs : doc.find(END_MARKER, fs + START_MARKER.size());
    if (fs == std::string::npos || fe == std::string::npos) {
        std::size_t inner = std::string_view(DEFAULT_HTML_BODY).find("%s");
        std::size_t len = doc.size();
        doc = defaultDocument(doc);
        return EncodeClipboardSource(doc, inner, inner + len, inner, inner + len, sourceUtf8);
    }
    fs += START_MARKER.size();
    return EncodeClipboardSource(doc, fs, fe, fs, fe, sourceUtf8);
}

std::string HtmlClipboard::DocumentOfEntry(std::string_view entry) {
    std::optional<Header> h = parseHeader(entry);
    if (!h) return {};
    std::optional<Range> document = rangeOf(entry, h->length, h->startHtml, h->endHtml);
    return std::string(bytesOf(entry, document.value_or(afterHeader(entry, h->length))));
}

bool HasHtml(Backend& backend) { return HtmlClipboard(backend).HasHtmlFormat(); }

std::optional<std::u32string> GetHtml(Backend& backend, const std::atomic<bool>* keepGoing) {
    HtmlClipboard hc(backend);
    hc.setKeepGoing(keepGoing);
    if (!hc.GetFromClipboard()) return std::nullopt;
    return hc.fragment;
}

bool PutHtml(Backend& backend, const std::u32string& fragment) { return HtmlClipboard(backend).PutFragment(fragment); }

} // namespace quenlor::clipboard
