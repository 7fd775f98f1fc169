#include "textcapture/textpanel.h"

#include "common/casetable.h"
#include "common/tempdir.h"
#include "common/fakehost.h"
#include "textcapture/textbox.h"
#include "base/files.h"
#include "base/strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>

namespace quenlor {
namespace {

using test::FakeHost;

// One letter per character of the box: S shaded, P plain. A block separator's format
// is the format the block after it starts with.
std::string shadingMask(const TextBox& box) {
    QTextDocument* doc = box.document();
    std::string mask;
    for (int p = 0; p < doc->characterCount() - 1; ++p) {
        QTextCharFormat f;
        if (doc->characterAt(p) == QChar::ParagraphSeparator) {
            f = doc->findBlock(p + 1).charFormat();
        } else {
            QTextCursor c(doc);
            c.setPosition(p + 1);
            f = c.charFormat();
        }
        bool shaded = f.background().style() != Qt::NoBrush && f.background().color() == TextBox::shadeColor();
        mask.push_back(shaded ? 'S' : 'P');
    }
    return mask;
}

class TextPanelTest : public ::testing::Test {
protected:
    FakeHost host;
    std::unique_ptr<TextPanel> panel;
    transform::StageOptions stage;

    void SetUp() override { panel = std::make_unique<TextPanel>(host); }

    template <class T> T* child(const char* name) {
        T* w = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void choose(const char* combo, int index) {
        auto* c = child<QComboBox>(combo);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    void capture(const std::u32string& text) { panel->captureText(text, stage, nullptr); }
    // Plain captures: no cleaning, so the text arrives as it is.
    void noCleaning() {
        child<QCheckBox>("int_chkHtml")->setChecked(false);
        child<QCheckBox>("int_chkBlankLink")->setChecked(false);
        child<QCheckBox>("int_chkBlankIndent")->setChecked(false);
    }
    void leave(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w, &out);
    }
};

TEST_F(TextPanelTest, AppendTable) {
    for (const auto& c :
         test::loadCases(test::dataFile("append.cases"),
                         {.required = {"captures", "expect"}, .optional = {"connect", "separator", "counter"}})) {
        panel->clearAll();
        choose("ctrl_comConnectModel", c.integer("connect", 0));
        child<QLineEdit>("str_textSeparator")->setText(QString::fromStdU32String(c.u32("separator", U"")));
        for (const auto& piece : c.u32Pieces("captures")) EXPECT_EQ(panel->insertTextContent(piece), !piece.empty());
        EXPECT_EQ(text::toUtf8(panel->collectedText()), c.at("expect"));
        EXPECT_EQ(panel->textCounter(), c.integer("counter", -1));
    }
}

TEST_F(TextPanelTest, CapturesAlternateShadingAndMode1BreakTakesPreviousStyle) {
    choose("ctrl_comConnectModel", 1);
    for (auto t : {U"a", U"b", U"c", U"d"}) panel->insertTextContent(t);
    EXPECT_EQ(panel->collectedText(), U"\na\nb\nc\nd");
    // first capture plain, second shaded, third plain, fourth shaded; the break that
    // ends a shaded capture is shaded as well
    EXPECT_EQ(shadingMask(*panel->textBox()), "SPPSSPPS");
}

TEST_F(TextPanelTest, BlankLineModeShadesSecondBreakWithNewCapture) {
    choose("ctrl_comConnectModel", 2);
    panel->insertTextContent(U"a");
    panel->insertTextContent(U"b");
    EXPECT_EQ(panel->collectedText(), U"\n\na\n\nb");
    EXPECT_EQ(shadingMask(*panel->textBox()), "SPPPSS");
}

TEST_F(TextPanelTest, CaptureNumbersAndReportsLengthWithoutConnectingBreaks) {
    noCleaning();
    choose("ctrl_comConnectModel", 2);
    choose("ctrl_comIndexModel", 1);
    EXPECT_TRUE(child<QSpinBox>("str_spbStartIndex")->isEnabled());
    capture(U"abc");
    EXPECT_EQ(host.last(), QStringLiteral("已成功追加@16@1字的文本信息，累计捕获信息@11@1处！"));
    capture(U"de");
    EXPECT_EQ(host.last(), QStringLiteral("已成功追加@15@1字的文本信息，累计捕获信息@12@1处！"));
    EXPECT_EQ(panel->collectedText(), U"\n\n第1章abc\n\n第2章de");
}

// A capture that appends nothing changes nothing but says why, naming the keyword.
TEST_F(TextPanelTest, EmptyCaptureKeepsCounterAndSaysWhy) {
    noCleaning();
    choose("ctrl_comInterceptModel", 1);
    child<QLineEdit>("str_textInterceptKey1")->setText(QStringLiteral("zzz"));
    host.statuses.clear();
    capture(U"abc");
    EXPECT_EQ(host.last(), QStringLiteral("@1未捕获到内容@1：关键字1“@2zzz@2”未找到！"));
    EXPECT_EQ(panel->textCounter(), 0);
    EXPECT_TRUE(panel->isEmpty());
}

// With numbering on, the number alone is appended and counted, and the message says that
// the text itself was not found.
TEST_F(TextPanelTest, NumberAloneIsAppendedAndSaid) {
    noCleaning();
    choose("ctrl_comIndexModel", 1);
    choose("ctrl_comInterceptModel", 1);
    child<QLineEdit>("str_textInterceptKey1")->setText(QStringLiteral("zzz"));
    capture(U"abc");
    EXPECT_EQ(panel->collectedText(), U"第1章");
    EXPECT_EQ(host.last(),
              QStringLiteral("只追加了序号“@2第1章@2”，没有正文：关键字1“@2zzz@2”未找到！累计捕获信息@11@1处。"));
}

// An invalid keyword is reported at capture, like the stage's own entries, when the
// capture still appends something.
TEST_F(TextPanelTest, InvalidKeywordIsReportedAtCapture) {
    noCleaning();
    choose("ctrl_comInterceptModel", 1);
    choose("ctrl_comInterceptHandle", 1); // the text when nothing matches
    child<QLineEdit>("str_textInterceptKey1")->setText(QStringLiteral("(第"));
    transform::StageReport report;
    panel->captureText(U"abc", stage, &report);
    EXPECT_EQ(panel->collectedText(), U"abc");
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(text::toUtf8(report.problems[0]), "关键字1“@2(第@2”无效：缺少右括号“)”（在末尾），按未找到处理");
}

// Nine captures of four lines into a box that shows a few lines: the view shows the end
// of the newest capture after each of them.
TEST_F(TextPanelTest, ViewFollowsNewCaptures) {
    noCleaning();
    choose("ctrl_comConnectModel", 1);
    panel->resize(685, 420);
    panel->show();
    QScrollBar* bar = panel->textBox()->verticalScrollBar();
    for (int i = 1; i <= 9; ++i) {
        capture(text::fromUtf8("第" + std::to_string(i) + "段\n二\n三\n末" + std::to_string(i)));
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bar->maximum()) << i;
    }
    EXPECT_GT(bar->maximum(), 10);
    // The last line of the newest capture is on screen.
    TextBox* box = panel->textBox();
    const int lineHeight = box->fontMetrics().height();
    QTextCursor shown = box->cursorForPosition(QPoint(5, box->viewport()->height() - lineHeight));
    shown.select(QTextCursor::LineUnderCursor);
    EXPECT_EQ(shown.selectedText(), QStringLiteral("末9"));
}

// A user who scrolled away from the end keeps the view where it is; back at the end, the
// view follows again.
TEST_F(TextPanelTest, ViewStaysWhereTheUserScrolled) {
    noCleaning();
    choose("ctrl_comConnectModel", 1);
    panel->resize(685, 420);
    panel->show();
    QScrollBar* bar = panel->textBox()->verticalScrollBar();
    for (int i = 0; i < 9; ++i) {
        capture(U"一\n二\n三\n四");
        QApplication::processEvents();
    }
    ASSERT_GT(bar->maximum(), 5);
    bar->setValue(2);
    capture(U"新\n的\n一\n段");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 2);
    bar->setValue(bar->maximum());
    capture(U"再\n一\n段");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(TextPanelTest, UndoTwiceAfterThreeCapturesThenNextGetsSecondNumber) {
    noCleaning();
    choose("ctrl_comConnectModel", 1);
    choose("ctrl_comIndexModel", 1);
    for (auto t : {U"x", U"y", U"z"}) capture(t);
    EXPECT_EQ(panel->collectedText(), U"\n第1章x\n第2章y\n第3章z");
    panel->undoTextBox();
    panel->undoTextBox();
    EXPECT_EQ(host.last(), QStringLiteral("已恢复到上一次捕获的状态！"));
    EXPECT_EQ(panel->collectedText(), U"\n第1章x");
    EXPECT_EQ(panel->textCounter(), 1);
    capture(U"w");
    EXPECT_EQ(panel->collectedText(), U"\n第1章x\n第2章w");
    EXPECT_EQ(shadingMask(*panel->textBox()), "SPPPPPSSSS");
}

TEST_F(TextPanelTest, UndoAtStartAndAfterClearDoesNothing) {
    panel->undoTextBox();
    EXPECT_TRUE(host.statuses.empty());
    panel->insertTextContent(U"a");
    panel->insertTextContent(U"b");
    host.scripted.answers = {Answer::Yes};
    panel->cleanTextBox();
    EXPECT_EQ(host.last(), QStringLiteral("已将文本框的内容清空。"));
    EXPECT_EQ(panel->textCounter(), 0);
    EXPECT_FALSE(panel->textBox()->document()->isUndoAvailable());
    panel->undoTextBox();
    EXPECT_TRUE(panel->isEmpty());
    EXPECT_EQ(host.last(), QStringLiteral("已将文本框的内容清空。"));
}

TEST_F(TextPanelTest, UndoWithEmptyHistoryKeepsCounter) {
    host.options.editEnable = true;
    panel->setEditable(true);
    panel->insertTextContent(U"a");
    panel->textBox()->document()->undo(); // the user's own undo in an editable box
    ASSERT_EQ(panel->textCounter(), 1);
    host.statuses.clear();
    panel->undoTextBox();
    EXPECT_EQ(panel->textCounter(), 1);
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(TextPanelTest, UndoRemovesOnlyTheCaptureAfterTyping) {
    panel->setEditable(true);
    panel->insertTextContent(U"a");
    QTextCursor c(panel->textBox()->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("typed"));
    panel->insertTextContent(U"b");
    panel->undoTextBox();
    EXPECT_EQ(panel->collectedText(), U"atyped");
}

TEST_F(TextPanelTest, CleanAnsweredNoOrCancelChangesNothing) {
    panel->cleanTextBox(); // empty box: no question
    EXPECT_TRUE(host.scripted.asked.empty());
    panel->insertTextContent(U"a");
    for (Answer a : {Answer::No, Answer::Cancel}) {
        host.scripted.answers = {a};
        panel->cleanTextBox();
        EXPECT_EQ(panel->collectedText(), U"a");
        EXPECT_EQ(panel->textCounter(), 1);
    }
    ASSERT_EQ(host.scripted.asked.size(), 2u);
    EXPECT_EQ(host.scripted.asked[0].kind, QStringLiteral("yesnocancel"));
    EXPECT_EQ(host.scripted.asked[0].title, QStringLiteral("清空捕获文本内容"));
    panel->undoTextBox();
    EXPECT_TRUE(panel->isEmpty());
}

TEST_F(TextPanelTest, ClearAllAsksNothing) {
    panel->insertTextContent(U"a");
    panel->clearAll();
    EXPECT_TRUE(panel->isEmpty());
    EXPECT_EQ(panel->textCounter(), 0);
    EXPECT_TRUE(host.scripted.asked.empty());
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(TextPanelTest, CopyPutsWholeTextOnClipboard) {
    panel->copyTextBox();
    ASSERT_EQ(host.clipboard.size(), 1u);
    EXPECT_EQ(host.clipboard[0], U"");
    EXPECT_EQ(host.last(), QStringLiteral("已将文本框内的@2捕获内容@2复制到剪切板中。"));
    choose("ctrl_comConnectModel", 1);
    panel->insertTextContent(U"一\u00a0");
    panel->insertTextContent(U"二");
    panel->copyTextBox();
    EXPECT_EQ(host.clipboard.back(), U"\n一\u00a0\n二");
    host.clipboardWorks = false;
    panel->copyTextBox();
    EXPECT_NE(host.last(), QStringLiteral("已将文本框内的@2捕获内容@2复制到剪切板中。"));
}

TEST_F(TextPanelTest, ExportWritesTextFile) {
    test::TempDir dir;
    panel->exportTextBox();
    EXPECT_EQ(host.last(), QStringLiteral("请先捕获到内容后再导出。"));
    EXPECT_TRUE(host.scripted.saveCalls.empty());

    panel->insertTextContent(U"第一行\n第二行");
    host.options.textCode = "GBK";
    auto file = dir / "out.txt";
    host.scripted.savePaths = {QString::fromStdString(file.string())};
    panel->exportTextBox();
    ASSERT_EQ(host.scripted.saveCalls.size(), 1u);
    EXPECT_EQ(host.scripted.saveCalls[0].suggestedName, QStringLiteral("捕获数据.txt"));
    EXPECT_EQ(publicMethods::getTextfileContent(file), U"第一行\n第二行");
    EXPECT_EQ(test::readBytes(file).size(), 14u); // GBK, CR LF
    EXPECT_TRUE(host.last().contains(QString::fromStdString(file.string())));
    EXPECT_EQ(host.embeddedWidgets, 1);

    // cancelled dialog: nothing at all
    host.statuses.clear();
    panel->exportTextBox();
    EXPECT_TRUE(host.statuses.empty());

    // a folder that does not exist: the status line says it failed
    host.scripted.savePaths = {QString::fromStdString((dir / "no" / "such.txt").string())};
    panel->exportTextBox();
    EXPECT_TRUE(host.last().contains(QStringLiteral("失败")));
    EXPECT_EQ(host.embeddedWidgets, 1);
}

TEST_F(TextPanelTest, ConnectModeEnablesSeparatorAndKeepsItsText) {
    auto* sep = child<QLineEdit>("str_textSeparator");
    EXPECT_FALSE(sep->isEnabled());
    choose("ctrl_comConnectModel", 3);
    EXPECT_TRUE(sep->isEnabled());
    EXPECT_EQ(host.last(), QStringLiteral("可用来添加每段数据间的分隔符，如常见的@2-------------------------@2！"));
    sep->setText(QStringLiteral("--"));
    choose("ctrl_comConnectModel", 0);
    EXPECT_FALSE(sep->isEnabled());
    EXPECT_EQ(sep->text(), QStringLiteral("--"));
}

TEST_F(TextPanelTest, IndexStyleChoiceEnablesItsControls) {
    auto* enter = child<QCheckBox>("int_chkIndexEnter");
    auto* start = child<QSpinBox>("str_spbStartIndex");
    EXPECT_FALSE(enter->isEnabled());
    EXPECT_FALSE(start->isEnabled());
    choose("ctrl_comIndexModel", 2);
    EXPECT_TRUE(enter->isEnabled() && start->isEnabled());
    EXPECT_TRUE(host.last().startsWith(QStringLiteral("可以选用现有模板样式")));
    choose("ctrl_comIndexModel", 0);
    EXPECT_FALSE(enter->isEnabled() || start->isEnabled());
}

TEST_F(TextPanelTest, LeavingIndexStyleChecksIt) {
    auto* combo = child<QComboBox>("ctrl_comIndexModel");
    leave(combo);
    EXPECT_TRUE(host.statuses.empty()); // 无序号
    combo->setEditText(QStringLiteral("第章"));
    leave(combo);
    EXPECT_TRUE(host.last().startsWith(QStringLiteral("当前输入的序号格式@1不正确@1")));
    combo->setEditText(QStringLiteral("第1节"));
    leave(combo);
    EXPECT_EQ(host.last(), QStringLiteral("序号表达式正确！"));
}

TEST_F(TextPanelTest, LeavingKeywordChecksExpression) {
    auto* key = child<QLineEdit>("str_textInterceptKey2");
    key->setText(QStringLiteral("(第"));
    leave(key);
    EXPECT_EQ(host.last(), QStringLiteral("关键字的表达式@1格式不正确@1，请参考正则表达，“@2(第@2”！"));
    host.statuses.clear();
    key->setText(QStringLiteral("第.*章"));
    leave(key);
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(TextPanelTest, InterceptModeEnablesItsControls) {
    // mode: key1 key2 len1 len2 handles, message start
    struct Row {
        int mode;
        const char* on;
        const char* message;
    };
    const Row rows[] = {{1, "10001", "在整个数据中"},
                        {2, "01001", "在整个数据中"},
                        {3, "11001", "在整个数据中"},
                        {4, "11001", "在整个数据中"},
                        {5, "10000", "根据关键字表达式的@2匹配@2"},
                        {6, "10000", "根据关键字表达式的@2不匹配@2"},
                        {7, "00100", nullptr},
                        {9, "00100", nullptr},
                        {10, "00110", nullptr},
                        {0, "00000", nullptr}};
    QWidget* controls[] = {child<QLineEdit>("str_textInterceptKey1"), child<QLineEdit>("str_textInterceptKey2"),
                           child<QSpinBox>("str_spbLenght1"), child<QSpinBox>("str_spbLenght2"),
                           child<QComboBox>("ctrl_comInterceptHandle")};
    auto* include = child<QComboBox>("ctrl_comIncludeHandle");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        host.statuses.clear();
        choose("ctrl_comInterceptModel", r.mode);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(controls[i]->isEnabled(), r.on[i] == '1') << i;
        EXPECT_EQ(include->isEnabled(), r.on[4] == '1');
        if (r.message)
            EXPECT_TRUE(host.last().startsWith(QString::fromUtf8(r.message)));
        else
            EXPECT_TRUE(host.statuses.empty());
    }
}

TEST_F(TextPanelTest, OptionsRoundTripAndConnectModeFromSettings) {
    settings::Options o;
    o.blankLink = false;
    o.blankIndent = true;
    o.cleanHtml = false;
    o.connectModel = 3;
    panel->applyOptions(o);
    EXPECT_TRUE(child<QLineEdit>("str_textSeparator")->isEnabled());
    settings::Options back;
    panel->collectOptions(back);
    EXPECT_EQ(back.blankLink, false);
    EXPECT_EQ(back.blankIndent, true);
    EXPECT_EQ(back.cleanHtml, false);
    EXPECT_EQ(back.connectModel, 3);
    o.connectModel = 17;
    panel->applyOptions(o);
    panel->collectOptions(back);
    EXPECT_EQ(back.connectModel, 3);
    o.connectModel = -2;
    panel->applyOptions(o);
    panel->collectOptions(back);
    EXPECT_EQ(back.connectModel, 0);
    EXPECT_FALSE(child<QLineEdit>("str_textSeparator")->isEnabled());
}

TEST_F(TextPanelTest, ReadOnlyUnlessEditable) {
    EXPECT_TRUE(panel->textBox()->isReadOnly());
    panel->insertTextContent(U"a");
    EXPECT_TRUE(panel->textBox()->isReadOnly());
    panel->undoTextBox();
    EXPECT_TRUE(panel->textBox()->isReadOnly());
    panel->setEditable(true);
    EXPECT_FALSE(panel->textBox()->isReadOnly());
    host.options.editEnable = true;
    TextPanel editablePanel(host);
    EXPECT_FALSE(editablePanel.textBox()->isReadOnly());
}

TEST_F(TextPanelTest, EveryEntryOfEveryListFitsItsBoxInTheWindow) {
    panel->setFixedSize(675, 350); // the text tab inside the fixed main window
    panel->show();
    QApplication::processEvents();
    for (QComboBox* c : panel->findChildren<QComboBox*>()) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i)
            EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(i)), field.width())
                << c->objectName().toStdString() << ": " << c->itemText(i).toStdString();
    }
    // Nothing of the option rows is pushed out of the window, no control reaches into its
    // neighbour (every drop-down shows its arrow), none is squeezed below its own size.
    QWidget* group = panel->findChild<QWidget*>(QStringLiteral("ctrl_groupSetting"));
    QList<QWidget*> row;
    for (QWidget* w : group->findChildren<QWidget*>())
        if (w->isVisible() && w->parentWidget() == group) row << w;
    for (QWidget* w : row) {
        const std::string name = w->metaObject()->className() + std::string(" ") + w->objectName().toStdString();
        EXPECT_LE(w->mapTo(panel.get(), QPoint(w->width(), 0)).x(), panel->width()) << name;
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
        for (QWidget* other : row) {
            if (other == w) continue;
            EXPECT_FALSE(w->geometry().intersects(other->geometry())) << name;
        }
    }
    // The separator has the spare width of its row: more than the four characters asked.
    auto* separator = child<QLineEdit>("str_textSeparator");
    EXPECT_GE(separator->width(), separator->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
}

} // namespace
} // namespace quenlor
