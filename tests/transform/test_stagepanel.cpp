// The "公共设置" group on the offscreen platform with a small fake host.
#include "transform/stagepanel.h"

#include "common/fakehost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using namespace quenlor;

class StagePanelTest : public ::testing::Test {
protected:
    test::FakeHost host;
    StagePanel panel{host};
    QComboBox* box(const char* name) { return panel.findChild<QComboBox*>(QString::fromLatin1(name)); }
    QCheckBox* check(const char* name) { return panel.findChild<QCheckBox*>(QString::fromLatin1(name)); }
    QStringList items(QComboBox* b) {
        QStringList out;
        for (int i = 0; i < b->count(); ++i) out << b->itemText(i);
        return out;
    }
    // A user typing into an editable box, character by character, then pressing a key
    // (Return) or leaving the box (no key).
    void type(QComboBox* b, const QString& text, int finalKey = 0) {
        QLineEdit* edit = b->lineEdit();
        edit->selectAll();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        if (finalKey != 0) {
            QKeyEvent press(QEvent::KeyPress, finalKey, Qt::NoModifier);
            QApplication::sendEvent(edit, &press);
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &out);
        }
    }
    // A user's pick in a drop-down list.
    void pick(QComboBox* b, int index) {
        b->setCurrentIndex(index);
        emit b->activated(index);
    }
};

TEST_F(StagePanelTest, StartsWithEverythingOffAndDisabled) {
    EXPECT_EQ(panel.title(), QStringLiteral("公共设置"));
    EXPECT_EQ(items(box("ctrl_comboFilterOrder")), QStringList({"不过滤", "先过滤", "先捕获"}));
    EXPECT_EQ(items(box("ctrl_comboConvertOrder")), QStringList({"不转换", "先转换", "先捕获"}));
    EXPECT_EQ(items(box("ctrl_comboReplaceOrder")), QStringList({"不替换", "先替换", "先捕获"}));
    EXPECT_EQ(items(box("ctrl_comboFilterModel")), QStringList({"组合", "并列"}));
    ASSERT_EQ(box("ctrl_comboConvert")->count(), 14);
    EXPECT_EQ(box("ctrl_comboConvert")->itemText(0), QStringLiteral("全角转半角"));
    EXPECT_EQ(box("ctrl_comboConvert")->itemText(13), QStringLiteral("繁体转简体"));
    for (const char* name : {"ctrl_comboFilterOrder", "ctrl_comboConvertOrder", "ctrl_comboReplaceOrder",
                             "ctrl_comboFilterModel", "ctrl_comboConvert"}) {
        EXPECT_EQ(box(name)->currentIndex(), 0) << name;
        EXPECT_FALSE(box(name)->isEditable()) << name;
    }
    for (const char* name : {"ctrl_comboFilterCode", "ctrl_comboFind", "ctrl_comboReplace"}) {
        EXPECT_TRUE(box(name)->isEditable()) << name;
        EXPECT_TRUE(box(name)->currentText().isEmpty()) << name;
        EXPECT_EQ(box(name)->count(), 0) << name;
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(box("ctrl_comboFilterModel")->isEnabled());
    EXPECT_FALSE(box("ctrl_comboConvert")->isEnabled());
    EXPECT_FALSE(check("ctrl_chkReg")->isEnabled());
    EXPECT_FALSE(check("ctrl_chkCase")->isEnabled());
    EXPECT_TRUE(check("ctrl_chkFormatText")->isEnabled());
    EXPECT_FALSE(check("ctrl_chkFormatText")->isChecked());
    EXPECT_EQ(host.tooltips.value(check("ctrl_chkFormatText")),
              QStringLiteral("剪切板内容支持@2带格式的文本@2\n即将带格式的内容转换为@2HTML@2代码\n"
                             "常见为从@2网页@2、@2Word@2中复制的数据\n@2文本模式@2时不建议启用"));
    EXPECT_EQ(host.tooltips.value(box("ctrl_comboFilterOrder")),
              QStringLiteral("选择是否启用@1过滤功能@1\n可指定过滤与捕获的顺序"));
    EXPECT_EQ(host.tooltips.size(), 11);
    const auto o = panel.snapshot();
    EXPECT_EQ(o.filterOrder + o.convertOrder + o.replaceOrder, 0);
}

TEST_F(StagePanelTest, OrderBoxesEnableTheirWidgetsAndKeepContent) {
    pick(box("ctrl_comboFilterOrder"), 1);
    EXPECT_TRUE(box("ctrl_comboFilterCode")->isEnabled());
    EXPECT_TRUE(box("ctrl_comboFilterModel")->isEnabled());
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_TRUE(host.last().startsWith(QStringLiteral("干扰码大多是为了防网站屏蔽")));
    box("ctrl_comboFilterCode")->setEditText(QStringLiteral("ab|cd"));
    pick(box("ctrl_comboFilterOrder"), 0);
    EXPECT_FALSE(box("ctrl_comboFilterCode")->isEnabled());
    EXPECT_EQ(box("ctrl_comboFilterCode")->currentText(), QStringLiteral("ab|cd"));

    pick(box("ctrl_comboReplaceOrder"), 2);
    for (QWidget* w : {static_cast<QWidget*>(box("ctrl_comboFind")), static_cast<QWidget*>(box("ctrl_comboReplace")),
                       static_cast<QWidget*>(check("ctrl_chkReg")), static_cast<QWidget*>(check("ctrl_chkCase"))})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(host.last(),
              QStringLiteral("替换功能可以很方便地清除内容中的@1广告@1和@1无用信息@1，也能更灵活地清除干扰码！"));
    check("ctrl_chkReg")->setChecked(true);
    pick(box("ctrl_comboReplaceOrder"), 0);
    EXPECT_FALSE(check("ctrl_chkReg")->isEnabled());
    EXPECT_TRUE(check("ctrl_chkReg")->isChecked());
}

TEST_F(StagePanelTest, ConversionMessages) {
    pick(box("ctrl_comboConvertOrder"), 1);
    EXPECT_TRUE(box("ctrl_comboConvert")->isEnabled());
    EXPECT_EQ(host.last(), QStringLiteral("先将剪切板中所有@1全角@1@2字符@2转换为@1半角@1@2字符@2后，再进行捕获。"));
    pick(box("ctrl_comboConvertOrder"), 2);
    pick(box("ctrl_comboConvert"), 4);
    EXPECT_EQ(host.last(), QStringLiteral("先从剪切板中捕获数据，捕获到后再将所有@1全角@1符合的@2链接字符@2"
                                          "（＝＋－——～！＠＃￥％＆？＼／。·∶＇＂｜）转换为@1半角@1字符。"));
    pick(box("ctrl_comboConvert"), 13);
    EXPECT_EQ(host.last(), QStringLiteral("先从剪切板中捕获数据，捕获到后再将全部@1繁体中文@1转换为@2简体中文@2。"));
    EXPECT_EQ(panel.snapshot().conversion, 13);
    EXPECT_EQ(panel.snapshot().convertOrder, 2);
    pick(box("ctrl_comboConvertOrder"), 0);
    EXPECT_FALSE(box("ctrl_comboConvert")->isEnabled());
    EXPECT_EQ(box("ctrl_comboConvert")->currentIndex(), 13);
}

TEST_F(StagePanelTest, FormatFlagFollowsTheCheckBox) {
    check("ctrl_chkFormatText")->setChecked(true);
    EXPECT_TRUE(panel.formatFlag().load());
    check("ctrl_chkFormatText")->setChecked(false);
    EXPECT_FALSE(panel.formatFlag().load());
}

TEST_F(StagePanelTest, HistoriesFillTheDropDownListsAndPicksRestoreEntries) {
    pick(box("ctrl_comboReplaceOrder"), 1);
    // The first capture with empty boxes records empty entries.
    panel.recordLogs();
    EXPECT_EQ(items(box("ctrl_comboFind")), QStringList({""}));
    EXPECT_EQ(items(box("ctrl_comboFilterCode")), QStringList({""}));

    box("ctrl_comboFind")->setEditText(QStringLiteral("(\\d+)元"));
    box("ctrl_comboReplace")->setEditText(QStringLiteral("\\1 yuan"));
    check("ctrl_chkReg")->setChecked(true);
    panel.recordLogs();
    box("ctrl_comboFind")->setEditText(QStringLiteral("广告"));
    box("ctrl_comboReplace")->setEditText(QString());
    check("ctrl_chkReg")->setChecked(false);
    check("ctrl_chkCase")->setChecked(true);
    box("ctrl_comboFilterCode")->setEditText(QStringLiteral("#"));
    box("ctrl_comboFilterModel")->setCurrentIndex(1);
    panel.recordLogs();
    EXPECT_EQ(items(box("ctrl_comboFind")), QStringList({"广告", "(\\d+)元", ""}));
    EXPECT_EQ(items(box("ctrl_comboReplace")), QStringList({"", "\\1 yuan", ""}));
    EXPECT_EQ(items(box("ctrl_comboFilterCode")), QStringList({"#", ""}));
    // Recording leaves the texts the boxes show.
    EXPECT_EQ(box("ctrl_comboFind")->currentText(), QStringLiteral("广告"));

    pick(box("ctrl_comboFind"), 1);
    EXPECT_EQ(box("ctrl_comboFind")->currentText(), QStringLiteral("(\\d+)元"));
    EXPECT_EQ(box("ctrl_comboReplace")->currentText(), QStringLiteral("\\1 yuan"));
    EXPECT_TRUE(check("ctrl_chkReg")->isChecked());
    EXPECT_FALSE(check("ctrl_chkCase")->isChecked());
    const auto o = panel.snapshot();
    EXPECT_EQ(o.find, U"(\\d+)元");
    EXPECT_EQ(o.replacement, U"\\1 yuan");
    EXPECT_TRUE(o.regular);

    box("ctrl_comboFilterModel")->setCurrentIndex(0);
    pick(box("ctrl_comboFilterCode"), 0);
    EXPECT_EQ(box("ctrl_comboFilterModel")->currentIndex(), 1);

    // Sixteen different entries: the oldest goes, lists stay equal to the history.
    for (int i = 0; i < 16; ++i) {
        box("ctrl_comboFind")->setEditText(QString::number(i));
        panel.recordReplaceLog();
    }
    EXPECT_EQ(box("ctrl_comboFind")->count(), 15);
    EXPECT_EQ(box("ctrl_comboFind")->itemText(0), QStringLiteral("15"));
    EXPECT_EQ(box("ctrl_comboReplace")->count(), 15);
}

TEST_F(StagePanelTest, TypingAnEntryOfTheHistoryChangesNothingElse) {
    settings::Options in;
    in.finds = {{U"abc", U"from history", 1, 1}};
    in.filters = {{U"x|y", 1}};
    panel.applyOptions(in);
    pick(box("ctrl_comboReplaceOrder"), 1);
    pick(box("ctrl_comboFilterOrder"), 1);
    for (int key : {0, int(Qt::Key_Return)}) {
        box("ctrl_comboReplace")->setEditText(QStringLiteral("mine"));
        check("ctrl_chkReg")->setChecked(false);
        check("ctrl_chkCase")->setChecked(false);
        type(box("ctrl_comboFind"), QStringLiteral("abc"), key);
        EXPECT_EQ(box("ctrl_comboFind")->currentText(), QStringLiteral("abc")) << key;
        EXPECT_EQ(box("ctrl_comboReplace")->currentText(), QStringLiteral("mine")) << key;
        EXPECT_FALSE(check("ctrl_chkReg")->isChecked()) << key;
        EXPECT_FALSE(check("ctrl_chkCase")->isChecked()) << key;
        // Another case is another text: it is kept as typed, not replaced by the entry.
        type(box("ctrl_comboFind"), QStringLiteral("ABC"), key);
        EXPECT_EQ(box("ctrl_comboFind")->currentText(), QStringLiteral("ABC")) << key;
        // A part of an entry is not completed to the entry.
        type(box("ctrl_comboFind"), QStringLiteral("ab"), key);
        EXPECT_EQ(box("ctrl_comboFind")->currentText(), QStringLiteral("ab")) << key;

        box("ctrl_comboFilterModel")->setCurrentIndex(0);
        type(box("ctrl_comboFilterCode"), QStringLiteral("x|y"), key);
        EXPECT_EQ(box("ctrl_comboFilterModel")->currentIndex(), 0) << key;
    }
    // Picking from the list still restores the entry.
    pick(box("ctrl_comboFind"), 0);
    EXPECT_EQ(box("ctrl_comboReplace")->currentText(), QStringLiteral("from history"));
    EXPECT_TRUE(check("ctrl_chkReg")->isChecked());
    pick(box("ctrl_comboFilterCode"), 0);
    EXPECT_EQ(box("ctrl_comboFilterModel")->currentIndex(), 1);
}

TEST_F(StagePanelTest, HistoriesRoundTripThroughTheOptions) {
    settings::Options in;
    in.finds = {{U"a", U"1", 1, 0}, {U"b", U"2", 0, 1}};
    in.filters = {{U"x|y", 0}, {U"#*", 1}};
    panel.applyOptions(in);
    EXPECT_EQ(items(box("ctrl_comboFind")), QStringList({"a", "b"}));
    EXPECT_EQ(items(box("ctrl_comboReplace")), QStringList({"1", "2"}));
    EXPECT_EQ(items(box("ctrl_comboFilterCode")), QStringList({"x|y", "#*"}));
    EXPECT_TRUE(box("ctrl_comboFind")->currentText().isEmpty());
    settings::Options out;
    panel.collectOptions(out);
    EXPECT_EQ(out.finds, in.finds);
    EXPECT_EQ(out.filters, in.filters);
}

} // namespace

// The two rows fit the fixed main window (685 pixels, 3 of margin on either side): no box
// reaches into its neighbour, so every drop-down shows its arrow, and the history boxes
// take the spare width.
TEST_F(StagePanelTest, RowsFitTheWindowWithoutOverlap) {
    panel.setFixedWidth(679);
    panel.show();
    QApplication::processEvents();
    QList<QWidget*> widgets;
    for (QWidget* w : panel.findChildren<QWidget*>())
        if (w->parentWidget() == &panel && w->isVisible()) widgets << w;
    ASSERT_EQ(widgets.size(), 17);
    for (QWidget* a : widgets) {
        const std::string name = a->metaObject()->className() + std::string(" ") + a->objectName().toStdString();
        EXPECT_LE(a->geometry().right(), panel.contentsRect().right()) << name;
        EXPECT_GE(a->width(), a->minimumSizeHint().width()) << name;
        for (QWidget* b : widgets) {
            if (a == b) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry())) << name << " / " << b->objectName().toStdString();
        }
    }
    for (const char* name : {"ctrl_comboFilterCode", "ctrl_comboFind", "ctrl_comboReplace"})
        EXPECT_GE(box(name)->width(), 110) << name;
}
