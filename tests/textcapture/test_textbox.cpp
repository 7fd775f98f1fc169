#include "textcapture/textbox.h"

#include "common/casetable.h"
#include "base/strings.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlor {
namespace {

std::string shown(const std::u32string& s) { return text::toUtf8(s); }

// Long texts compared: equal, or where they part and how long each is.
::testing::AssertionResult sameText(const std::u32string& got, const std::u32string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    auto around = [&](const std::u32string& t) { return shown(t.substr(at, 12)); };
    return ::testing::AssertionFailure() << "the texts part at " << at << " (" << got.size() << " and " << want.size()
                                         << " characters): got [" << around(got) << "], want [" << around(want) << "]";
}

// Appends the captures one by one, then undoes them one by one: every undo gives back
// exactly the text before that capture.
void appendAndUndo(TextBox& box, const std::vector<std::u32string>& captures, int connect,
                   const std::u32string& separator, const std::u32string& expect) {
    const int counter = box.counter();
    std::vector<std::u32string> before;
    for (const auto& c : captures) {
        before.push_back(box.collectedText());
        EXPECT_TRUE(box.insertTextContent(c, connect, separator));
        const std::u32string now = box.collectedText();
        EXPECT_EQ(box.endsWithLineBreak(), !now.empty() && (now.back() == U'\n' || now.back() == 0x2028)) << shown(now);
    }
    EXPECT_EQ(shown(box.collectedText()), shown(expect));
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        EXPECT_TRUE(box.undoCapture());
        EXPECT_EQ(shown(box.collectedText()), shown(*it));
    }
    EXPECT_EQ(box.counter(), counter);
}

TEST(TextBoxTest, CollectedTextAndUndoInEveryConnectMode) {
    for (const auto& c : test::loadCases(test::dataFile("textbox.cases"),
                                         {.required = {"connect", "captures", "expect"}, .optional = {"separator"}})) {
        TextBox box;
        appendAndUndo(box, c.u32Pieces("captures"), c.integer("connect", 0), c.u32("separator", U""), c.u32("expect"));
    }
}

// Captures of many lines, long enough to fill several blocks of the box: every line and
// break comes back, behind what the box held before.
TEST(TextBoxTest, LongCapturesKeepEveryLine) {
    std::u32string lines;
    for (int i = 0; i < 300; ++i) {
        lines += text::fromUtf8("第" + std::to_string(i) + "行 " + std::string(i % 7 * 10, 'x'));
        lines += i % 3 == 0 ? U"\r\n" : (i % 50 == 0 ? U"\u2028" : U"\n");
    }
    const std::u32string expect = text::replaceAll(lines, U"\r\n", U"\n");
    const std::u32string oneLine(9000, U'长');
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        TextBox box;
        box.insertTextContent(U"头", mode, U"|");
        const std::u32string head = box.collectedText();
        std::u32string joined = head;
        if (mode == 1 || mode == 2) joined += U"\n";
        if (mode == 2) joined += U"\n";
        if (mode == 3) joined += U"|";
        joined += expect;
        appendAndUndo(box, {lines}, mode, U"|", joined);
        box.insertTextContent(oneLine + U"\n" + oneLine, mode, U"|");
        EXPECT_EQ(box.collectedText().substr(box.collectedText().size() - 18001), oneLine + U"\n" + oneLine);
    }
}

// Every character of a capture, its line breaks included, takes the capture's shading.
TEST(TextBoxTest, MultiLineCaptureIsShadedThroughout) {
    TextBox box;
    box.insertTextContent(U"a\nb\r\nc", 0, U"");
    box.insertTextContent(U"d\ne\u2028f\n", 0, U"");
    box.insertTextContent(U"g\nh", 0, U"");
    const std::string expect = "PPPPPSSSSSSPPP";
    QTextDocument* doc = box.document();
    ASSERT_EQ(doc->characterCount() - 1, static_cast<int>(expect.size()));
    for (int p = 0; p < doc->characterCount() - 1; ++p) {
        QTextCursor c(doc);
        c.setPosition(p);
        c.setPosition(p + 1, QTextCursor::KeepAnchor);
        // A block separator's own format is the format its block's characters carry.
        const QTextCharFormat f = doc->characterAt(p) == QChar::ParagraphSeparator ? c.block().charFormat()
                                                                                   : c.charFormat();
        const bool shaded = f.background().style() != Qt::NoBrush && f.background().color() == TextBox::shadeColor();
        EXPECT_EQ(shaded ? 'S' : 'P', expect[p]) << p;
    }
}

// Pixels that differ between two images of one size, other than in rows of one pixel
// (where a line boundary falls at a fraction of a pixel, the shading of the line above or
// below may take the row).
int differingBeyondSingleRows(const QImage& a, const QImage& b) {
    auto differs = [&](int x, int y) { return y >= 0 && y < a.height() && a.pixel(x, y) != b.pixel(x, y); };
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (differs(x, y) && (differs(x, y - 1) || differs(x, y + 1))) ++count;
    return count;
}

// The box looks as a box does that holds every line of the captures as a block of its
// own: shaded captures, blanks at line ends, empty lines, a line that wraps, a selection.
TEST(TextBoxTest, LooksAsWithOneBlockPerLine) {
    const std::vector<std::u32string> captures = {
        U"第1段 trailing   \n\tindented\t\nend  \n\n  x", U"第2段 trailing \t\r\nend  \n\n\n",
        U"第3段 " + std::u32string(80, U'长') + U"  \nend ", U"第4段  \n  \n末"};
    TextBox box;
    QPlainTextEdit reference;
    QTextCharFormat plain, shaded;
    plain.setBackground(Qt::NoBrush);
    shaded.setBackground(TextBox::shadeColor());
    QTextCursor end(reference.document());
    for (std::size_t k = 0; k < captures.size(); ++k) {
        box.insertTextContent(captures[k], 0, U"");
        end.insertText(QString::fromStdU32String(captures[k]), k % 2 ? shaded : plain);
    }
    for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&box), &reference}) {
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->resize(400, 420);
        edit->show();
    }
    QApplication::processEvents();
    ASSERT_EQ(box.collectedText(),
              reference.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n').toStdU32String());
    EXPECT_EQ(differingBeyondSingleRows(box.viewport()->grab().toImage(), reference.viewport()->grab().toImage()), 0);
    for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&box), &reference}) {
        QTextCursor selection(edit->document());
        selection.setPosition(3);
        selection.setPosition(edit->document()->characterCount() - 4, QTextCursor::KeepAnchor);
        edit->setTextCursor(selection);
    }
    QApplication::processEvents();
    EXPECT_EQ(differingBeyondSingleRows(box.viewport()->grab().toImage(), reference.viewport()->grab().toImage()), 0);
}

void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

// In an editable box the user's own Enter, Shift+Enter, typing and pasting read back as
// they were put in; copying a selection gives its line breaks as LF.
TEST(TextBoxTest, UserEditsReadBackAsTyped) {
    TextBox box;
    box.setReadOnly(false);
    box.insertTextContent(U"一二\n三四", 0, U"");
    QTextCursor at(box.document());
    at.setPosition(1);
    box.setTextCursor(at);
    press(&box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(shown(box.collectedText()), shown(U"一\n二\n三四"));
    press(&box, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    EXPECT_EQ(shown(box.collectedText()), shown(U"一\n\u2028二\n三四"));
    press(&box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(shown(box.collectedText()), shown(U"一\n\u2028x二\n三四"));

    QGuiApplication::clipboard()->setText(QStringLiteral("p\u2028q\nr"));
    at = box.textCursor();
    at.movePosition(QTextCursor::End);
    box.setTextCursor(at);
    box.paste();
    EXPECT_EQ(shown(box.collectedText()), shown(U"一\n\u2028x二\n三四p\u2028q\nr"));

    box.insertTextContent(U"五\n六", 0, U"");
    box.selectAll();
    box.copy();
    EXPECT_EQ(shown(QGuiApplication::clipboard()->text().toStdU32String()), shown(U"一\n\nx二\n三四p\nq\nr五\n六"));
    EXPECT_EQ(shown(box.collectedText()), shown(U"一\n\u2028x二\n三四p\u2028q\nr五\n六"));
    EXPECT_TRUE(box.undoCapture());
    EXPECT_EQ(shown(box.collectedText()), shown(U"一\n\u2028x二\n三四p\u2028q\nr"));
}

// Lines too long to be laid out whole are shown wrapped in blocks of their own and read
// back as they were captured, whatever they hold where they are cut, in every connect mode,
// after an undo and when a selection is copied.
TEST(TextBoxTest, LongLinesReadBackWhole) {
    auto repeated = [](std::u32string_view unit, std::size_t n) {
        std::u32string out;
        while (out.size() < n) out += unit;
        out.resize(n);
        return out;
    };
    const std::vector<std::u32string> lines = {
        std::u32string(20000, U'a'),  // no break opportunity at all
        repeated(U"word ", 30000),    // blanks to wrap after
        repeated(U"汉字", 17000),     // CJK
        repeated(U"😀", 20000) + U"x", // surrogate pairs everywhere
        repeated(U"e\u0301", 20000),  // combining marks everywhere
        std::u32string(8191, U'b') + U"\u2028" + std::u32string(9000, U'c') + U"\n" + std::u32string(8192, U'd'),
    };
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        TextBox box;
        std::u32string expect;
        for (const auto& line : lines) {
            const std::u32string before = box.collectedText();
            ASSERT_TRUE(box.insertTextContent(line, mode, U"|"));
            const std::u32string now = box.collectedText();
            ASSERT_TRUE(sameText(now.substr(now.size() - line.size()), line));
            ASSERT_TRUE(box.undoCapture());
            ASSERT_TRUE(sameText(box.collectedText(), before));
            ASSERT_TRUE(box.insertTextContent(line, mode, U"|"));
            expect = box.collectedText();
        }
        EXPECT_GT(box.document()->blockCount(), 12) << "the long lines are shown in blocks of their own";
        box.selectAll();
        box.copy();
        EXPECT_TRUE(sameText(QGuiApplication::clipboard()->text().toStdU32String(),
                             text::replaceAll(expect, U"\u2028", U"\n")));
    }
}

// In an editable box a line shown wrapped edits as the one line it is: Enter inside its
// continuation starts a line, pasted lines arrive as they were, Backspace at a wrap point
// takes the character before it.
TEST(TextBoxTest, EditingAWrappedLine) {
    const std::u32string line(20000, U'a');
    TextBox box;
    box.setReadOnly(false);
    box.insertTextContent(line, 0, U"");
    ASSERT_GT(box.document()->blockCount(), 1);
    const int second = box.document()->begin().next().position(); // the first continuation
    QTextCursor at(box.document());
    at.setPosition(second + 10);
    box.setTextCursor(at);
    press(&box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    const std::size_t cut = box.document()->begin().length() - 1 + 10; // characters before the Enter
    EXPECT_TRUE(sameText(box.collectedText(), line.substr(0, cut) + U"\n" + line.substr(cut)));

    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    box.paste();
    EXPECT_TRUE(sameText(box.collectedText(), line.substr(0, cut) + U"\nx\ny" + line.substr(cut)));

    // Backspace at the start of a continuation block.
    box.clearAll();
    box.insertTextContent(line, 0, U"");
    at = QTextCursor(box.document());
    at.setPosition(box.document()->begin().next().position());
    box.setTextCursor(at);
    press(&box, Qt::Key_Backspace);
    EXPECT_TRUE(sameText(box.collectedText(), std::u32string(line.size() - 1, U'a')));
    // Delete at the end of a block that the next one continues.
    at = QTextCursor(box.document());
    at.setPosition(box.document()->begin().next().position() - 1);
    box.setTextCursor(at);
    press(&box, Qt::Key_Delete);
    EXPECT_TRUE(sameText(box.collectedText(), std::u32string(line.size() - 2, U'a')));
    EXPECT_FALSE(box.endsWithLineBreak());
}

// A long unbreakable line is laid out in bounded time: the box, shown, answers the event
// loop soon after the append (a bound far above the target of 1 s; once 17 s for 1 MB;
// bench/bench_textbox measures it).
TEST(TextBoxTest, AMegabyteLineWithoutBreaksLeavesTheEventLoopAnswering) {
    TextBox box;
    box.resize(660, 380);
    box.show();
    QApplication::processEvents();
    const std::u32string line(1 << 20, U'a');
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(box.insertTextContent(line, 0, U""));
    bool answered = false;
    QTimer::singleShot(0, &box, [&] { answered = true; });
    box.repaint(); // lays out what is on screen, the end of the line
    while (!answered) QApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(sameText(box.collectedText(), line));
}

} // namespace
} // namespace quenlor
