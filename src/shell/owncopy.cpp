#include "shell/owncopy.h"

#include "base/strings.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/memory/memorybackend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quenlor {

namespace {

// The fragment the listener reads from markup offered as HTML.
std::u32string fragmentOf(const QString& markup) {
    clipboard::MemoryBackend unused;
    clipboard::HtmlClipboard hc(unused);
    hc.DecodeClipboardSource(clipboard::HtmlClipboard::EntryFromMarkup(markup.toStdString()));
    return hc.fragment.value_or(std::u32string());
}

} // namespace

bool isOwnQtCopy(const std::u32string& text, bool html) {
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb || !cb->ownsClipboard()) return false;
    const QMimeData* data = cb->mimeData(QClipboard::Clipboard);
    if (!data) return false;
    if (html) return data->hasHtml() && fragmentOf(data->html()) == text;
    return data->hasText() && data->text().toStdU32String() == text;
}

} // namespace quenlor
