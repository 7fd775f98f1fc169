#pragma once
// The collecting text box of the text tab: appends captures joined in one of four ways,
// shades every second capture, keeps one undo step per capture and counts the captures.
#include <QColor>
#include "base/textrecord.h"

#include <QPlainTextEdit>
#include <string>

namespace quenlor {

class TextBox : public QPlainTextEdit, public publicMethods::RecordSource {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    // The box as the source of record.txt: positions are the document's.
    std::size_t end() const override;
    std::u32string textFrom(std::size_t position) const override;
    // The first position that changed since markSaved() (by a capture, an undo, an edit, a
    // clearing); npos when none did.
    std::size_t changedFrom() const { return changedFrom_; }
    void markSaved() { changedFrom_ = npos; }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Appends one capture (connect modes 0 直接连接, 1 确保换行, 2 添加空行, 3 插入字符 with
    // the separator, in which backslash-n stands for a line break). Empty text: false,
    // and nothing changes. The view then shows the end of the new capture, unless the
    // user had scrolled away from the end.
    bool insertTextContent(const std::u32string& text, int connectModel, const std::u32string& separator);
    // Undoes the last step of the box's history and counts one capture less. Nothing
    // happens (false) when the counter is 0 or the history is empty.
    bool undoCapture();
    // Deletes the whole text, the counter and the undo history.
    void clearAll();

    bool isEmpty() const;
    int counter() const { return counter_; }
    // The whole content, line breaks as LF; a U+2028 captured, typed or pasted as such stays
    // U+2028. A line too long to be laid out whole is shown wrapped (in blocks of its own),
    // and read back as the one line it is.
    std::u32string collectedText() const;
    // The content from a position of the document on, as collectedText() reads it.
    std::u32string collectedText(int from) const;
    // Whether the content ends with a line break.
    bool endsWithLineBreak() const;

    // Background of the shaded captures ("ODD").
    static QColor shadeColor();

protected:
    // Shift+Enter and pasted text keep a U+2028 they put in the box as U+2028.
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    // A copied selection reads as collectedText() does, with every U+2028 as LF.
    QMimeData* createMimeDataFromSelection() const override;
    // Paints the blanks before a soft break and a selection over them as at a block's end.
    void paintEvent(QPaintEvent* e) override;

private:
    // The content between two positions of the document; separatorsAsLf: every U+2028 as LF.
    QString textBetween(int from, int to, bool separatorsAsLf) const;

    int counter_ = 0;
    std::size_t changedFrom_ = 0;
};

} // namespace quenlor
