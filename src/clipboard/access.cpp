#include "clipboard/access.h"

namespace quenlor::clipboard {

std::u32string getClipboard(Backend& b) {
    if (!b.open()) return {};
    auto t = b.getUnicodeText();
    b.close();
    return t.value_or(std::u32string());
}

std::u32string getHtmlCliboard(Backend& b) { return getClipboard(b); }

std::u32string getClipboardText(Backend& b, bool formatted) {
    return formatted ? getHtmlCliboard(b) : getClipboard(b);
}

bool setClipboard(Backend& b, const std::u32string& text) {
    if (!b.open()) return false;
    bool ok = b.empty() && b.setUnicodeText(text);
    b.close();
    return ok;
}

} // namespace quenlor::clipboard
