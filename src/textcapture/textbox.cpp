#include "textcapture/textbox.h"

#include "base/constant.h"
#include "base/strings.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace quenlor {

namespace {

QString toQString(const std::u32string& s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

bool isBreak(char32_t c) { return c == 0x2029 || text::isLineBreak(c); }

// A capture's own line breaks go into the box as soft breaks (U+2028, drawn as a line
// break inside one block) rather than one block per line: every block costs its piece of
// the document, its undo commands and, once shown, a layout kept for good. A real block
// is started at a break once the block holds this many lines or characters, so a huge
// capture is not laid out as one block.
constexpr int kBlockLines = 32;
constexpr int kBlockChars = 4096;
// Qt lays out a line that has no break opportunity in time quadratic in its length (1 MB
// of "a" took 17 s, 4 MB over 4 minutes). A block that reaches this many characters
// inside a line goes on in a block of its own marked as a continuation: the line is
// shown wrapped there, and read back as the one line it is. The cut is made after the
// last blank or CJK character of the last kWrapLookBack characters when there is one.
constexpr int kWrapChars = 8192;
constexpr int kWrapLookBack = 512;

// Marks a U+2028 that stands for itself (captured, typed or pasted as U+2028); every other
// U+2028 in the box is a soft break and is read back as LF.
constexpr int kOwnSeparator = QTextFormat::UserProperty;
// Marks a block that continues the line of the block before it (the separator between
// them is shown, never read back).
constexpr int kContinuation = QTextFormat::UserProperty + 1;

QTextCharFormat ownSeparatorFormat(QTextCharFormat f) {
    f.setProperty(kOwnSeparator, true);
    return f;
}

bool continues(const QTextBlock& block) { return block.blockFormat().boolProperty(kContinuation); }

QTextBlockFormat blockFormat(QTextBlockFormat f, bool continuation) {
    if (continuation)
        f.setProperty(kContinuation, true);
    else
        f.clearProperty(kContinuation);
    return f;
}

// Starts a new block at the cursor: a real line break, or a continuation of the line.
void newBlock(QTextCursor& cursor, const QTextCharFormat& format, bool continuation = false) {
    cursor.insertBlock(blockFormat(cursor.blockFormat(), continuation), format);
}

// Where a line may be shown wrapped: after a blank or a CJK character.
bool wrapsAfter(QChar c) {
    const char16_t u = c.unicode();
    return c.isSpace() || (u >= 0x2E80 && u < 0xD800) || (u >= 0xF900 && u < 0xFFF0);
}

// What QTextCursor::insertText turns into a block separator.
bool startsBlock(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == u'\xFDD0' || c == u'\xFDD1';
}

// Inserts a capture's text at the cursor in the given format: each line break (CR LF
// counts as one) becomes a soft break or, when the block is full, a new block; a line
// that fills a block by itself goes on in a continuation block. A U+2028 of the text is
// kept and marked as its own. A stretch of text that holds such a U+2028 but no soft break
// goes in marked as a whole, so that a text of many U+2028 is not inserted piece by piece.
void insertLines(QTextCursor& cursor, const QString& body, const QTextCharFormat& format) {
    const QTextBlock block = cursor.block();
    int chars = cursor.positionInBlock();
    int lines = chars < kBlockChars ? static_cast<int>(block.text().left(chars).count(QChar::LineSeparator)) : 0;
    const QTextCharFormat own = ownSeparatorFormat(format);
    QString run;
    bool runOwn = false;  // the run holds a U+2028 of the text (and no soft break)
    bool runSoft = false; // the run holds a soft break
    auto flush = [&] {
        if (!run.isEmpty()) cursor.insertText(run, runOwn ? own : format);
        run.clear();
        runOwn = runSoft = false;
    };
    // Ends the block inside a line: the run up to the wrap point stays, the rest goes on
    // in a continuation block.
    auto wrap = [&] {
        qsizetype cut = run.size();
        const qsizetype lineStart = std::max(run.lastIndexOf(QChar::LineSeparator) + 1, run.size() - kWrapLookBack);
        for (qsizetype k = run.size(); k > lineStart; --k) {
            if (wrapsAfter(run.at(k - 1))) {
                cut = k;
                break;
            }
        }
        const QString rest = run.mid(cut);
        run.truncate(cut);
        flush();
        newBlock(cursor, format, true);
        run = rest;
        runOwn = rest.contains(QChar::LineSeparator);
        chars = static_cast<int>(rest.size());
        lines = 0;
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QChar::LineSeparator) {
            if (runSoft) flush();
            runOwn = true;
            run.append(c);
            ++chars;
            ++lines;
        } else if (startsBlock(c)) {
            if (c == u'\r' && i + 1 < body.size() && body.at(i + 1) == u'\n') ++i;
            if (lines + 1 >= kBlockLines || chars >= kBlockChars) {
                flush();
                newBlock(cursor, format);
                chars = lines = 0;
            } else {
                if (runOwn) flush();
                runSoft = true;
                run.append(QChar::LineSeparator);
                ++chars;
                ++lines;
            }
        } else {
            // Never between the halves of a surrogate pair or before a combining mark.
            if (chars >= kWrapChars && !c.isLowSurrogate() && !c.isMark()) wrap();
            run.append(c);
            ++chars;
        }
    }
    flush();
}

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
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
        changedFrom_ = std::min(changedFrom_, static_cast<std::size_t>(std::max(position, 0)));
    });
}

std::size_t TextBox::end() const { return static_cast<std::size_t>(document()->characterCount() - 1); }

std::u32string TextBox::textFrom(std::size_t position) const { return collectedText(static_cast<int>(position)); }

QColor TextBox::shadeColor() {
    return QColor(QString::fromUtf8(constant::STR_COLOR_BACKGROUP_TABLE.data(),
                                    static_cast<qsizetype>(constant::STR_COLOR_BACKGROUP_TABLE.size())));
}

bool TextBox::isEmpty() const { return document()->characterCount() <= 1; }

bool TextBox::endsWithLineBreak() const {
    // The last character read back: an empty block ends with the break before it, unless
    // it continues its line (then the block before it counts).
    for (QTextBlock block = document()->lastBlock(); block.isValid(); block = block.previous()) {
        if (block.length() > 1) {
            const QChar last = document()->characterAt(block.position() + block.length() - 2);
            return !last.isLowSurrogate() && isBreak(last.unicode());
        }
        if (!continues(block)) return block.previous().isValid();
    }
    return false;
}

QString TextBox::textBetween(int from, int to, bool separatorsAsLf) const {
    QString out;
    const QTextDocument* doc = document();
    to = std::min(to, doc->characterCount() - 1);
    if (from >= to) return out;
    out.reserve(to - from);
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            const int start = std::max(from, piece.position()), end = std::min(to, piece.position() + piece.length());
            if (start >= end) continue;
            const qsizetype at = out.size();
            out.append(QStringView(piece.text()).mid(start - piece.position(), end - start));
            if (separatorsAsLf || !piece.charFormat().boolProperty(kOwnSeparator))
                std::replace(out.begin() + at, out.end(), QChar(QChar::LineSeparator), QChar(u'\n'));
        }
        // The separator after the block, unless the next block continues its line.
        const int separator = block.position() + block.length() - 1;
        const QTextBlock next = block.next();
        if (separator >= from && separator < to && next.isValid() && !continues(next)) out.append(u'\n');
    }
    return out;
}

std::u32string TextBox::collectedText() const {
    return textBetween(0, document()->characterCount(), false).toStdU32String();
}

std::u32string TextBox::collectedText(int from) const {
    return textBetween(from, document()->characterCount(), false).toStdU32String();
}

QMimeData* TextBox::createMimeDataFromSelection() const {
    // As the plain box copies a selection (every line break as LF), without the breaks
    // that only show a long line wrapped.
    const QTextCursor selection = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(selection.selectionStart(), selection.selectionEnd(), true));
    return data;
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
    // Moved inside the edit block, the cursor leaves its horizontal position to be worked
    // out later instead of laying out the last block now (and keeping its layout data).
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    QString body = toQString(text);
    switch (connectModel) {
    case 1:
    case 2:
        if (!endsWithLineBreak() && !isBreak(text.front())) newBlock(cursor, previous);
        if (connectModel == 2) newBlock(cursor, current);
        break;
    case 3: body.prepend(toQString(text::replaceAll(separator, U"\\n", U"\n"))); break;
    default: break;
    }
    insertLines(cursor, body, current);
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

void TextBox::keyPressEvent(QKeyEvent* e) {
    if (!isReadOnly() && e == QKeySequence::InsertParagraphSeparator && continues(textCursor().block())) {
        // Qt's own Enter would give the new block the format of this one, which only
        // continues its line: the break typed would not be read back.
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        newBlock(cursor, cursor.charFormat());
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        e->accept();
        return;
    }
    if (!isReadOnly() && !textCursor().hasSelection() &&
        (e->key() == Qt::Key_Backspace || e->matches(QKeySequence::Delete))) {
        // A wrap point is no character of the line: Backspace or Delete there takes the
        // character beyond it as well.
        QTextCursor cursor = textCursor();
        const bool back = e->key() == Qt::Key_Backspace;
        const bool atWrap = back ? cursor.atBlockStart() && continues(cursor.block())
                                 : cursor.atBlockEnd() && continues(cursor.block().next());
        if (atWrap) {
            cursor.beginEditBlock();
            if (back) {
                cursor.deletePreviousChar();
                cursor.deletePreviousChar();
            } else {
                cursor.deleteChar();
                cursor.deleteChar();
            }
            cursor.endEditBlock();
            setTextCursor(cursor);
            e->accept();
            return;
        }
    }
    if (!isReadOnly() && e == QKeySequence::InsertLineSeparator) {
        QTextCursor cursor = textCursor();
        cursor.insertText(QString(QChar::LineSeparator), ownSeparatorFormat(cursor.charFormat()));
        setTextCursor(cursor);
        ensureCursorVisible();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    const QString pasted = source && !isReadOnly() ? source->text() : QString();
    if (!pasted.contains(QChar::LineSeparator)) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // As the plain box pastes it, piece by piece, each U+2028 between the pieces marked.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QStringList pieces = pasted.split(QChar::LineSeparator);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) cursor.insertText(QString(QChar::LineSeparator), ownSeparatorFormat(cursor.charFormat()));
        if (!pieces[i].isEmpty()) cursor.insertFragment(QTextDocumentFragment::fromPlainText(pieces[i]));
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

namespace {

// Calls f(block, line, blanks, sep, topLeft) for each line that ends in a U+2028 and meets
// the rows from `top` to `bottom` of the viewport, in the blocks from `block` on: sep is
// the break's place in the block, blanks where the line's trailing blanks start, topLeft
// the block's corner in the viewport.
template <class Geometry, class F>
void forEachSoftLineEnd(QTextBlock block, qreal top, qreal bottom, const Geometry& geometry, F&& f) {
    const QTextDocument* doc = block.document();
    for (; block.isValid(); block = block.next()) {
        const QRectF box = geometry(block);
        if (box.top() > bottom) break;
        const QTextLayout* layout = block.layout();
        if (!block.isVisible() || layout->lineCount() < 2 || box.bottom() < top) continue;
        const int pos = block.position();
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (box.top() + line.y() > bottom) break;
            if (box.top() + line.y() + line.height() < top) continue;
            const int sep = line.textStart() + line.textLength() - 1;
            if (sep < 0 || doc->characterAt(pos + sep) != QChar::LineSeparator) continue;
            int blanks = sep;
            for (QChar c;
                 blanks > line.textStart() && ((c = doc->characterAt(pos + blanks - 1)) == u' ' || c == u'\t');)
                --blanks;
            f(block, line, blanks, sep, box.topLeft());
        }
    }
}

// The part of the line from position `from` to `to` (block positions), `extra` wider; as
// Qt fills a character's background, `aligned` widens it to whole pixels.
QRectF lineRect(const QTextLine& line, QPointF topLeft, int from, int to, qreal extra, bool aligned) {
    const qreal x = line.cursorToX(from);
    const QRectF r(topLeft.x() + x, topLeft.y() + line.y(), line.cursorToX(to) - x + extra, line.height());
    return aligned ? QRectF(r.toAlignedRect()) : r;
}

} // namespace

void TextBox::paintEvent(QPaintEvent* e) {
    // Qt draws neither the background of the blanks before a soft break nor a selection
    // over them and over the break itself; they are painted as at a block's end. The
    // backgrounds go under the text, the selection over it.
    const QPointF origin = contentOffset();
    const qreal top = e->rect().top(), bottom = e->rect().bottom() + 1;
    auto geometry = [&](const QTextBlock& b) { return blockBoundingGeometry(b).translated(origin); };
    {
        QPainter painter(viewport());
        forEachSoftLineEnd(firstVisibleBlock(), top, bottom, geometry,
                           [&](const QTextBlock& block, const QTextLine& line, int blanks, int sep, QPointF topLeft) {
                               if (blanks == sep) return;
                               const int pos = block.position();
                               for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                                   const QTextFragment piece = it.fragment();
                                   const int from = std::max(blanks, piece.position() - pos);
                                   const int to = std::min(sep, piece.position() - pos + piece.length());
                                   const QBrush background = piece.charFormat().background();
                                   if (from < to && background.style() != Qt::NoBrush)
                                       painter.fillRect(lineRect(line, topLeft, from, to, 0, true), background);
                               }
                           });
    }
    QPlainTextEdit::paintEvent(e);
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) return;
    const int selStart = selection.selectionStart(), selEnd = selection.selectionEnd();
    const QBrush highlight = palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    QPainter painter(viewport());
    forEachSoftLineEnd(firstVisibleBlock(), top, bottom, geometry,
                       [&](const QTextBlock& block, const QTextLine& line, int blanks, int sep, QPointF topLeft) {
                           const int pos = block.position();
                           const int from = std::max(blanks, selStart - pos), to = std::min(sep, selEnd - pos);
                           const bool breakSelected = pos + sep >= selStart && pos + sep < selEnd;
                           if (from < to || (breakSelected && from <= to))
                               painter.fillRect(lineRect(line, topLeft, from, std::max(from, to),
                                                         breakSelected ? line.height() / 4 : 0, false),
                                                highlight);
                       });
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
