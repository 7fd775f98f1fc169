#include "textcapture/textbox.h"

#include "base/constant.h"
#include "base/strings.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quenlor {

namespace {

QString toQString(const std::u32string& s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

bool isBreak(char32_t c) { return c == 0x2029 || text::isLineBreak(c); }

// Restores the read-only state on every way out.
class WritableScope {
public:
    explicit WritableScope(QPlainTextEdit* edit) : edit_(edit), readOnly_(edit->isReadOnly()) {
        if (readOnly_) edit_->setReadOnly(false);
    }
    ~WritableScope() {
        if (readOnly_) edit_->setReadOnly(true);
    }

private:
    QPlainTextEdit* edit_;
    bool readOnly_;
};

} // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("ctrl_textDatas"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(true);
}

QColor TextBox::shadeColor() {
    return QColor(QString::fromUtf8(constant::STR_COLOR_BACKGROUP_TABLE.data(),
                                    static_cast<qsizetype>(constant::STR_COLOR_BACKGROUP_TABLE.size())));
}

bool TextBox::isEmpty() const { return document()->characterCount() <= 1; }

bool TextBox::endsWithLineBreak() const {
    int count = document()->characterCount(); // includes the document's own final separator
    if (count <= 1) return false;
    QChar last = document()->characterAt(count - 2);
    if (last.isLowSurrogate()) return false;
    return isBreak(last.unicode());
}

std::u32string TextBox::collectedText() const {
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw.toStdU32String();
}

bool TextBox::insertTextContent(const std::u32string& text, int connectModel, const std::u32string& separator) {
    if (text.empty()) return false;
    QTextCharFormat shaded;
    shaded.setBackground(shadeColor());
    QTextCharFormat plain;
    plain.setBackground(Qt::NoBrush);
    const bool odd = counter_ % 2 == 1;
    const QTextCharFormat& current = odd ? shaded : plain;
    const QTextCharFormat& previous = odd ? plain : shaded;

    // The view follows new captures, as a terminal does, unless the user has scrolled away
    // from the end since the last one.
    QScrollBar* bar = verticalScrollBar();
    const bool follow = bar->value() >= bar->maximum();

    WritableScope writable(this);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    QString body = toQString(text);
    switch (connectModel) {
    case 1:
    case 2:
        if (!endsWithLineBreak() && !isBreak(text.front())) cursor.insertText(QStringLiteral("\n"), previous);
        if (connectModel == 2) cursor.insertText(QStringLiteral("\n"), current);
        break;
    case 3: body.prepend(toQString(text::replaceAll(separator, U"\\n", U"\n"))); break;
    default: break;
    }
    cursor.insertText(body, current);
    cursor.endEditBlock();
    ++counter_;
    if (follow) {
        // Moved with the viewport's updates off, the view jumps to the end without working
        // out the height of every line it passes (which lays out each of them and keeps the
        // layouts); the repaint when updates come back lays out only the lines on screen.
        QWidget* view = viewport();
        const bool updates = view->updatesEnabled();
        view->setUpdatesEnabled(false);
        bar->setValue(bar->maximum());
        view->setUpdatesEnabled(updates);
    }
    return true;
}

bool TextBox::undoCapture() {
    if (counter_ <= 0 || !document()->isUndoAvailable()) return false;
    WritableScope writable(this);
    document()->undo();
    --counter_;
    return true;
}

void TextBox::clearAll() {
    WritableScope writable(this);
    clear();
    document()->clearUndoRedoStacks();
    counter_ = 0;
}

} // namespace quenlor
