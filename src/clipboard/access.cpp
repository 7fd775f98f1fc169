#include "clipboard/access.h"

#include "clipboard/htmlclipboard.h"

namespace quenlor::clipboard {

ReadResult readClipboard(Backend& b) {
    if (!b.open()) return {};
    std::optional<std::u32string> text = b.getUnicodeText();
    // No text format (a picture) is a read like any other; an error is not.
    bool fetched = text || b.lastError() == 0;
    if (!b.close() || !fetched) return {};
    return {text.value_or(std::u32string()), true};
}

ReadResult readHtmlClipboard(Backend& b, const std::atomic<bool>* keepGoing) {
    if (!HasHtml(b)) return readClipboard(b);
    HtmlClipboard hc(b);
    hc.setKeepGoing(keepGoing);
    if (!hc.GetFromClipboard()) return {};
    // An entry that matches no header pattern: the plain text instead.
    if (!hc.fragment) return readClipboard(b);
    return {*hc.fragment, true};
}

ReadResult readClipboardText(Backend& b, bool formatted, const std::atomic<bool>* keepGoing) {
    return formatted ? readHtmlClipboard(b, keepGoing) : readClipboard(b);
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
