#include "clipboard/access.h"

#include "clipboard/htmlclipboard.h"

namespace quenlor::clipboard {

namespace {
thread_local ReadBound* tlsBound = nullptr;
}

ReadBound::ReadBound(std::chrono::milliseconds total, const std::atomic<bool>* keepGoing)
    : deadline_(std::chrono::steady_clock::now() + total), keepGoing_(keepGoing), outer_(tlsBound) {
    if (outer_ && outer_->deadline_ < deadline_) deadline_ = outer_->deadline_;
    tlsBound = this;
}

ReadBound::~ReadBound() { tlsBound = outer_; }

std::chrono::steady_clock::time_point ReadBound::deadline() {
    return tlsBound ? tlsBound->deadline_ : std::chrono::steady_clock::time_point::max();
}

bool ReadBound::abandoned() {
    if (!tlsBound) return false;
    auto note = [](Why why) {
        for (ReadBound* b = tlsBound; b; b = b->outer_)
            if (b->why_ == Why::No) b->why_ = why;
        return true;
    };
    if (std::chrono::steady_clock::now() >= tlsBound->deadline_) return note(Why::Deadline);
    for (const ReadBound* b = tlsBound; b; b = b->outer_)
        if (b->keepGoing_ && !b->keepGoing_->load()) return note(Why::Stopped);
    return false;
}

namespace {

ReadResult plainRead(Backend& b) {
    if (!b.open()) return {};
    std::optional<std::u32string> text = b.getUnicodeText();
    // No text format (a picture) is a read like any other; an error is not.
    bool fetched = text || b.lastError() == 0;
    if (!b.close() || !fetched) return {};
    return {text.value_or(std::u32string()), true};
}

} // namespace

namespace {

ReadResult htmlRead(Backend& b, const std::atomic<bool>* keepGoing) {
    if (!HasHtml(b)) return plainRead(b);
    HtmlClipboard hc(b);
    hc.setKeepGoing(keepGoing);
    if (!hc.GetFromClipboard()) return {};
    // An entry that matches no header pattern: the plain text instead.
    if (!hc.fragment) return plainRead(b);
    return {*hc.fragment, true, true};
}

ReadResult bounded(ReadResult (*read)(Backend&, const std::atomic<bool>*), Backend& b,
                   const std::atomic<bool>* keepGoing) {
    ReadBound bound(READ_BOUND, keepGoing);
    ReadResult r = read(b, keepGoing);
    r.stopped = !r.ok && bound.stopped();
    r.lost = !r.ok && !r.stopped && !b.connected();
    return r;
}

} // namespace

ReadResult readClipboard(Backend& b, const std::atomic<bool>* keepGoing) {
    return bounded([](Backend& b, const std::atomic<bool>*) { return plainRead(b); }, b, keepGoing);
}

ReadResult readHtmlClipboard(Backend& b, const std::atomic<bool>* keepGoing) { return bounded(htmlRead, b, keepGoing); }

ReadResult readClipboardText(Backend& b, bool formatted, const std::atomic<bool>* keepGoing) {
    return formatted ? readHtmlClipboard(b, keepGoing) : readClipboard(b, keepGoing);
}

std::u32string getClipboard(Backend& b) { return readClipboard(b).text; }

std::u32string getHtmlCliboard(Backend& b) { return readHtmlClipboard(b).text; }

std::u32string getClipboardText(Backend& b, bool formatted) { return readClipboardText(b, formatted).text; }

bool setClipboard(Backend& b, const std::u32string& text) {
    if (!b.open()) return false;
    bool ok = b.empty() && b.setUnicodeText(text);
    ok = b.close() && ok;
    return ok;
}

} // namespace quenlor::clipboard
