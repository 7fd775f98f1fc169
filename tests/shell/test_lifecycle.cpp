// The main window's start-up load, its close sequence and the settings dialog's effect
// on the running window, read back from the widgets and from system.db.
#include "fixture.h"

#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "linkcapture/screeneditor.h"
#include "linkcapture/screenmanager.h"
#include "settings/database.h"
#include "common/readonly.h"
#include "settings/setupdialog.h"
#include "textcapture/textpanel.h"
#include "transform/stagepanel.h"
#include "ui/tooltip.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quenlor;
using namespace quenlor::test;
using publicMethods::getDatabFromSQL;
using publicMethods::setDatabFromSQL;
using publicMethods::updateDbSetup;

namespace {

template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(nullptr, c) << name;
    return c;
}

QStringList items(const QComboBox* box) {
    QStringList l;
    for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
    return l;
}

// Four rules with positions 1..4: ids 1..4, names r1..r4.
void seedRules(const std::filesystem::path& db) {
    ASSERT_TRUE(publicMethods::createTables(db));
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(setDatabFromSQL(
            db,
            "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, "
            "domain, remarks, sort, note) VALUES (?, ?, '', '', 0, 0, '', 0, ?, '')",
            {"r" + std::to_string(i), "https://r" + std::to_string(i) + ".example/*", std::int64_t{i}}));
}

// The setup table as "name=value" in row order.
std::vector<std::string> setupRows(const std::filesystem::path& db) {
    std::vector<std::string> out;
    for (const auto& r : getDatabFromSQL(db, "SELECT name, value FROM setup ORDER BY id"))
        out.push_back(publicMethods::cellText(r[0]) + "=" + publicMethods::cellText(r[1]));
    return out;
}

QPlainTextEdit* textBox(main& w) { return child<QPlainTextEdit>(w.textPanel(), "ctrl_textDatas"); }

} // namespace

TEST(Lifecycle, StartUpBringsBackWhatTheLastCloseStored) {
    ShellFixture f;
    seedRules(f.dir.db());
    for (auto [k, v] : std::vector<std::pair<const char*, const char*>>{{"BlankLink", "0"},
                                                                        {"BlankIndent", "0"},
                                                                        {"CleanHtml", "0"},
                                                                        {"MulScreen", "4,2"},
                                                                        {"Screen", "2"},
                                                                        {"ConnectModel", "3"},
                                                                        {"EditEnable", "1"},
                                                                        {"Find1", "新"},
                                                                        {"Replace1", "new"},
                                                                        {"Regular1", "0"},
                                                                        {"Case1", "1"},
                                                                        {"Find2", "旧"},
                                                                        {"Replace2", "old"},
                                                                        {"Regular2", "1"},
                                                                        {"Case2", "0"},
                                                                        {"FilterCode1", "★"},
                                                                        {"FilterModel1", "1"}})
        ASSERT_TRUE(updateDbSetup(f.dir.db(), k, v));
    main w(f.deps());
    w.show();

    RulePanel* rules = w.linkPanel()->rulePanel();
    EXPECT_EQ(2, rules->ctrl_comboScreen->currentIndex());
    EXPECT_EQ(QStringLiteral("r3"), rules->ctrl_comboScreen->currentText());
    EXPECT_EQ(QStringLiteral("https://r3.example/*"), rules->ctrl_entryExpression->text()) << "the rule is shown";
    ASSERT_EQ(4u, rules->listChkBoxes.size());
    std::vector<bool> ticked;
    for (QCheckBox* c : rules->listChkBoxes) ticked.push_back(c->isChecked());
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), ticked);
    EXPECT_EQ((std::vector<std::int64_t>{4, 2}), rules->listChkValue()) << "in the order they were ticked";
    EXPECT_EQ(0, rules->intScreenModel()) << "the single-rule mode at every start";

    EXPECT_FALSE(child<QCheckBox>(w.textPanel(), "int_chkBlankLink")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w.textPanel(), "int_chkBlankIndent")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w.textPanel(), "int_chkHtml")->isChecked());
    EXPECT_EQ(3, child<QComboBox>(w.textPanel(), "ctrl_comConnectModel")->currentIndex());
    QLineEdit* separator = child<QLineEdit>(w.textPanel(), "str_textSeparator");
    EXPECT_TRUE(separator->isEnabled());
    EXPECT_TRUE(separator->text().isEmpty());
    EXPECT_FALSE(textBox(w)->isReadOnly());

    EXPECT_EQ(QStringList({QStringLiteral("新"), QStringLiteral("旧")}),
              items(child<QComboBox>(w.stagePanel(), "ctrl_comboFind")));
    EXPECT_EQ(QStringList({QStringLiteral("new"), QStringLiteral("old")}),
              items(child<QComboBox>(w.stagePanel(), "ctrl_comboReplace")));
    EXPECT_EQ(QStringList({QStringLiteral("★")}), items(child<QComboBox>(w.stagePanel(), "ctrl_comboFilterCode")));

    EXPECT_EQ(0, w.intModel());
    EXPECT_TRUE(w.statusLine()->toPlainText().isEmpty()) << "the load writes no message";
    EXPECT_FALSE(w.isListening());
}

// What the user changed is written at close, in the close sequence's order, and comes
// back at the next start.
TEST(Lifecycle, CloseStoresTheWindowAndTheNextStartRestoresIt) {
    ShellFixture f;
    seedRules(f.dir.db());
    {
        main w(f.deps());
        w.show();
        child<QCheckBox>(w.textPanel(), "int_chkBlankLink")->setChecked(false);
        child<QCheckBox>(w.textPanel(), "int_chkHtml")->setChecked(false);
        QComboBox* connect = child<QComboBox>(w.textPanel(), "ctrl_comConnectModel");
        connect->setCurrentIndex(2);
        RulePanel* rules = w.linkPanel()->rulePanel();
        rules->listChkBoxes[3]->setChecked(true);
        rules->listChkBoxes[0]->setChecked(true);
        rules->ctrl_comboScreen->setCurrentIndex(1);
        child<QComboBox>(w.stagePanel(), "ctrl_comboReplaceOrder")->setCurrentIndex(1);
        child<QComboBox>(w.stagePanel(), "ctrl_comboFind")->setCurrentText(QStringLiteral("甲"));
        child<QComboBox>(w.stagePanel(), "ctrl_comboReplace")->setCurrentText(QStringLiteral("乙"));
        w.tabs()->setCurrentIndex(1);
        w.handleMethod(U"甲乙丙");
        ASSERT_FALSE(w.textPanel()->isEmpty());
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ((std::vector<std::string>{"Find1=甲",        "Replace1=乙",    "Regular1=0",       "Case1=0",
                                        "FilterCode1=",    "FilterModel1=0", "BlankLink=0",      "BlankIndent=1",
                                        "CleanHtml=0",     "MulScreen=4,1",  "Screen=1",         "ConnectModel=2",
                                        "TextSeparator=",  "ScreenId=2",     "ScreenModel=0",    "IndexModel=无序号",
                                        "IndexEnter=0",    "StartIndex=1",   "InterceptModel=0", "InterceptHandle=0",
                                        "IncludeHandle=0", "InterceptKey1=", "InterceptKey2=",   "Length1=50",
                                        "Length2=100",     "ExportFolder="}),
              setupRows(f.dir.db()));

    main again(f.deps());
    again.show();
    EXPECT_FALSE(child<QCheckBox>(again.textPanel(), "int_chkBlankLink")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(again.textPanel(), "int_chkBlankIndent")->isChecked());
    EXPECT_EQ(2, child<QComboBox>(again.textPanel(), "ctrl_comConnectModel")->currentIndex());
    EXPECT_FALSE(child<QLineEdit>(again.textPanel(), "str_textSeparator")->isEnabled());
    EXPECT_EQ(1, again.linkPanel()->rulePanel()->ctrl_comboScreen->currentIndex());
    EXPECT_EQ((std::vector<std::int64_t>{4, 1}), again.linkPanel()->rulePanel()->listChkValue());
    EXPECT_EQ(QStringList({QStringLiteral("甲")}), items(child<QComboBox>(again.stagePanel(), "ctrl_comboFind")));
}

// The separator text of "插入字符" is stored at close and comes back at the next start, so
// the captures of the next run are not glued together; a database of an older version,
// without the key, starts with the field empty.
TEST(Lifecycle, TheSeparatorTextIsRestored) {
    ShellFixture f;
    {
        main w(f.deps());
        w.show();
        child<QComboBox>(w.textPanel(), "ctrl_comConnectModel")->setCurrentIndex(3);
        child<QLineEdit>(w.textPanel(), "str_textSeparator")->setText(QStringLiteral("\\n※※\\n"));
        w.close();
    }
    {
        main w(f.deps());
        w.show();
        QLineEdit* separator = child<QLineEdit>(w.textPanel(), "str_textSeparator");
        EXPECT_EQ(QStringLiteral("\\n※※\\n"), separator->text());
        EXPECT_TRUE(separator->isEnabled());
        w.tabs()->setCurrentIndex(1);
        w.handleMethod(U"第一章");
        w.handleMethod(U"第二章");
        EXPECT_EQ(U"\n※※\n第一章\n※※\n第二章", w.textPanel()->collectedText())
            << "the separator goes before every piece";
        w.close();
    }
    ASSERT_TRUE(setDatabFromSQL(f.dir.db(), "DELETE FROM setup WHERE name = 'TextSeparator'"));
    main old(f.deps());
    old.show();
    EXPECT_TRUE(child<QLineEdit>(old.textPanel(), "str_textSeparator")->text().isEmpty());
    EXPECT_EQ(3, child<QComboBox>(old.textPanel(), "ctrl_comConnectModel")->currentIndex());
}

// Histories grow after every dispatch that reaches auto-save, captured or not, and not
// after the dispatches that end early.
TEST(Lifecycle, HistoriesAreRecordedOnlyByDispatchesThatReachAutoSave) {
    ShellFixture f;
    seedRules(f.dir.db());
    main w(f.deps());
    w.show();
    QComboBox* find = child<QComboBox>(w.stagePanel(), "ctrl_comboFind");
    child<QComboBox>(w.stagePanel(), "ctrl_comboReplaceOrder")->setCurrentIndex(1);
    RulePanel* rules = w.linkPanel()->rulePanel();
    rules->ctrl_comboScreen->setCurrentIndex(4); // 【自定义规则】: empty fields
    rules->onChangeScreen();

    find->setCurrentText(QStringLiteral("一"));
    w.handleMethod(U"https://r1.example/a");
    EXPECT_EQ(0, find->count()) << "an empty expression ends the dispatch";

    rules->setCurrentIndex(1); // several rules, none ticked
    w.handleMethod(U"https://r1.example/a");
    EXPECT_EQ(0, find->count()) << "no ticked rule ends the dispatch";

    rules->listChkBoxes[0]->setChecked(true);
    w.handleMethod(U"no link here");
    EXPECT_EQ(QStringList({QStringLiteral("一")}), items(find)) << "a capture of nothing still records";
    EXPECT_EQ(0, w.linkPanel()->rowCount());

    find->setCurrentText(QStringLiteral("二"));
    w.tabs()->setCurrentIndex(1);
    w.handleMethod(U"");
    EXPECT_TRUE(w.textPanel()->isEmpty());
    EXPECT_EQ(QStringList({QStringLiteral("二"), QStringLiteral("一")}), items(find));
}

// "确定" in the settings dialog acts on the running window at once: the text box's
// editing, the tooltip time at the next pointer entry, the encoding of the next auto-save.
TEST(Lifecycle, SettingsDialogTakesEffectInTheRunningWindow) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    ASSERT_TRUE(textBox(w)->isReadOnly());
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<setup*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, d);
        d->ctrl_chkEditable->setChecked(true);
        d->ctrl_chkTip->setChecked(false);
        d->ctrl_comboCode->setCurrentText(QStringLiteral("GBK"));
        d->ctrl_btnOK->click();
    });
    w.toolButton(QStringLiteral("设置"))->click();
    EXPECT_FALSE(textBox(w)->isReadOnly()) << "editable at once";
    EXPECT_EQ("GBK", w.strCode());

    QToolButton* b = w.toolButton(QStringLiteral("新建"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    ToolTip* tip = toolTipOf(b);
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(nullptr, tip->tipWindow()) << "tooltips are off from the next entry";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);

    ASSERT_FALSE(std::filesystem::exists(f.dir / "record.txt"));
    w.tabs()->setCurrentIndex(1);
    w.handleMethod(U"中文");
    ASSERT_TRUE(std::filesystem::exists(f.dir / "record.txt"));
    const std::string bytes = readBytes(f.dir / "record.txt");
    EXPECT_EQ(0u, bytes.rfind("\xD6\xD0\xCE\xC4", 0)) << "GBK bytes of 中文";
    EXPECT_EQ(std::string::npos, bytes.find("\xE4\xB8\xAD")) << "no UTF-8 中";
}

// What the rule manager writes shows in the link tab at once: a rule added before the
// chosen one, an edit of another rule, and the chosen rule deleted (the first rule is
// chosen instead and the status line says so). Fields typed over a rule that did not
// change stay as typed.
TEST(Lifecycle, RuleManagerChangesShowAtOnce) {
    ShellFixture f;
    seedRules(f.dir.db());
    main w(f.deps());
    w.show();
    RulePanel* rules = w.linkPanel()->rulePanel();
    rules->ctrl_comboScreen->setCurrentIndex(1);
    rules->onChangeScreen();
    rules->ctrl_entryExpression->setText(QStringLiteral("https://edited.example/*"));

    // A new rule (no position: listed first) and an edit of r3, in one visit.
    QTimer::singleShot(0, [] {
        auto* m = qobject_cast<screenManager*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, m);
        m->editorDriver = [](screenEditer& e) {
            if (e.id() == 0) {
                e.ctrl_entryName->setText(QStringLiteral("新规则"));
                e.ctrl_entryExpression->setText(QStringLiteral("https://new.example/*"));
            } else {
                e.ctrl_entryName->setText(QStringLiteral("r3改"));
            }
            e.OK();
        };
        m->onAddScreen();
        m->openEditor(3);
        m->close();
    });
    f.asker.answers.push_back(Answer::No); // the order question: not saved
    w.toolButton(QStringLiteral("筛选"))->click();
    ASSERT_EQ(6, rules->ctrl_comboScreen->count());
    EXPECT_EQ(QStringLiteral("新规则"), rules->ctrl_comboScreen->itemText(0));
    EXPECT_EQ(QStringLiteral("r3改"), rules->ctrl_comboScreen->itemText(3));
    EXPECT_EQ(QStringLiteral("r2"), rules->ctrl_comboScreen->currentText()) << "the chosen rule stays chosen";
    EXPECT_EQ(QStringLiteral("https://edited.example/*"), rules->ctrl_entryExpression->text());
    ASSERT_EQ(5u, rules->listChkBoxes.size());
    EXPECT_EQ(QStringLiteral("新规则"), rules->listChkBoxes[0]->text());

    // The chosen rule deleted.
    f.asker.answers.push_back(Answer::Yes);
    QTimer::singleShot(0, [] {
        auto* m = qobject_cast<screenManager*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, m);
        for (int i = 0; i < m->table()->topLevelItemCount(); ++i)
            if (screenManager::rowId(m->table()->topLevelItem(i)) == 2) m->table()->topLevelItem(i)->setSelected(true);
        m->deleteScreenInfo();
        m->close();
    });
    w.toolButton(QStringLiteral("筛选"))->click();
    EXPECT_EQ(5, rules->ctrl_comboScreen->count());
    EXPECT_EQ(0, rules->ctrl_comboScreen->currentIndex()) << "the first rule instead";
    EXPECT_EQ(QStringLiteral("https://new.example/*"), rules->ctrl_entryExpression->text()) << "and its fields";
    EXPECT_TRUE(w.statusLine()->toPlainText().contains(QStringLiteral("所选的筛选规则已不存在")))
        << w.statusLine()->toPlainText().toStdString();
    EXPECT_EQ(4u, rules->listChkBoxes.size());
    w.close();
}

// The chosen rule is remembered by what it is: a rule inserted before it at the next start
// (it sorts first, having no position) does not move the selection; the mode and the
// ticked rules of 复合筛选 come back too. A remembered rule that is gone gives the first
// rule and a notice.
TEST(Lifecycle, TheChosenRuleSurvivesARuleInsertedBeforeIt) {
    ShellFixture f;
    seedRules(f.dir.db());
    {
        main w(f.deps());
        w.show();
        RulePanel* rules = w.linkPanel()->rulePanel();
        rules->ctrl_comboScreen->setCurrentIndex(2); // r3
        rules->onChangeScreen();
        rules->listChkBoxes[1]->setChecked(true);
        rules->listChkBoxes[3]->setChecked(true);
        rules->setCurrentIndex(1);
        w.close();
    }
    ASSERT_TRUE(setDatabFromSQL(f.dir.db(),
                                "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, "
                                "domain, remarks, note) VALUES ('前插', 'https://first.example/*', '', '', 0, 0, '', "
                                "0, '')"));
    {
        main w(f.deps());
        w.show();
        RulePanel* rules = w.linkPanel()->rulePanel();
        EXPECT_EQ(QStringLiteral("前插"), rules->ctrl_comboScreen->itemText(0));
        EXPECT_EQ(QStringLiteral("r3"), rules->ctrl_comboScreen->currentText());
        EXPECT_EQ(QStringLiteral("https://r3.example/*"), rules->ctrl_entryExpression->text());
        EXPECT_EQ(1, rules->intScreenModel()) << "复合筛选 again";
        std::vector<bool> ticked;
        for (QCheckBox* c : rules->listChkBoxes) ticked.push_back(c->isChecked());
        EXPECT_EQ((std::vector<bool>{false, false, true, false, true}), ticked);
        EXPECT_TRUE(w.statusLine()->toPlainText().isEmpty()) << "nothing to say";
        w.close();
    }
    ASSERT_TRUE(setDatabFromSQL(f.dir.db(), "DELETE FROM screen WHERE id = 3"));
    main w(f.deps());
    w.show();
    RulePanel* rules = w.linkPanel()->rulePanel();
    EXPECT_EQ(0, rules->ctrl_comboScreen->currentIndex());
    EXPECT_EQ(QStringLiteral("https://first.example/*"), rules->ctrl_entryExpression->text());
    EXPECT_TRUE(w.statusLine()->toPlainText().contains(QStringLiteral("所选的筛选规则已不存在，已改为“前插”")))
        << w.statusLine()->toPlainText().toStdString();
}

// The text tab's numbering, start number, interception mode with its handlings, keywords
// and line lengths come back at the next start, with the controls they enable.
TEST(Lifecycle, TheTextTabChoicesAreRestored) {
    ShellFixture f;
    {
        main w(f.deps());
        w.show();
        child<QComboBox>(w.textPanel(), "ctrl_comIndexModel")->setCurrentText(QStringLiteral("第1节"));
        child<QCheckBox>(w.textPanel(), "int_chkIndexEnter")->setChecked(true);
        child<QSpinBox>(w.textPanel(), "str_spbStartIndex")->setValue(12);
        child<QComboBox>(w.textPanel(), "ctrl_comInterceptModel")->setCurrentIndex(3);
        child<QComboBox>(w.textPanel(), "ctrl_comInterceptHandle")->setCurrentIndex(1);
        child<QComboBox>(w.textPanel(), "ctrl_comIncludeHandle")->setCurrentIndex(2);
        child<QLineEdit>(w.textPanel(), "str_textInterceptKey1")->setText(QStringLiteral("第.章"));
        child<QLineEdit>(w.textPanel(), "str_textInterceptKey2")->setText(QStringLiteral("完"));
        child<QSpinBox>(w.textPanel(), "str_spbLenght1")->setValue(30);
        child<QSpinBox>(w.textPanel(), "str_spbLenght2")->setValue(300);
        w.close();
    }
    main w(f.deps());
    w.show();
    EXPECT_EQ(QStringLiteral("第1节"), child<QComboBox>(w.textPanel(), "ctrl_comIndexModel")->currentText());
    EXPECT_TRUE(child<QCheckBox>(w.textPanel(), "int_chkIndexEnter")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(w.textPanel(), "int_chkIndexEnter")->isEnabled());
    EXPECT_EQ(12, child<QSpinBox>(w.textPanel(), "str_spbStartIndex")->value());
    EXPECT_TRUE(child<QSpinBox>(w.textPanel(), "str_spbStartIndex")->isEnabled());
    EXPECT_EQ(3, child<QComboBox>(w.textPanel(), "ctrl_comInterceptModel")->currentIndex());
    EXPECT_EQ(1, child<QComboBox>(w.textPanel(), "ctrl_comInterceptHandle")->currentIndex());
    EXPECT_TRUE(child<QComboBox>(w.textPanel(), "ctrl_comInterceptHandle")->isEnabled());
    EXPECT_EQ(2, child<QComboBox>(w.textPanel(), "ctrl_comIncludeHandle")->currentIndex());
    EXPECT_EQ(QStringLiteral("第.章"), child<QLineEdit>(w.textPanel(), "str_textInterceptKey1")->text());
    EXPECT_TRUE(child<QLineEdit>(w.textPanel(), "str_textInterceptKey2")->isEnabled());
    EXPECT_EQ(QStringLiteral("完"), child<QLineEdit>(w.textPanel(), "str_textInterceptKey2")->text());
    EXPECT_EQ(30, child<QSpinBox>(w.textPanel(), "str_spbLenght1")->value());
    EXPECT_FALSE(child<QSpinBox>(w.textPanel(), "str_spbLenght1")->isEnabled()) << "mode 3 uses no lengths";
    EXPECT_EQ(300, child<QSpinBox>(w.textPanel(), "str_spbLenght2")->value());
    EXPECT_TRUE(w.statusLine()->toPlainText().isEmpty()) << "restoring shows no message";
    w.tabs()->setCurrentIndex(1);
    w.handleMethod(U"序\n第一章 正文完 后记");
    EXPECT_EQ(U"第12节\n第一章 正文", w.textPanel()->collectedText()) << "a capture uses what came back";
}

// A changed setting is stored soon after the change, without the window being closed:
// an end of the process that runs no close sequence at all keeps it.
TEST(Lifecycle, AChangedSettingIsStoredWithoutClosing) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    EXPECT_TRUE(setupRows(f.dir.db()).empty()) << "nothing is written at start";
    child<QCheckBox>(w.textPanel(), "int_chkBlankLink")->setChecked(false);
    auto stored = [&] {
        const auto rows = setupRows(f.dir.db());
        return std::find(rows.begin(), rows.end(), "BlankLink=0") != rows.end();
    };
    EXPECT_TRUE(spinUntil(stored, 20000));
}

// A database that is not one, or cannot be written: the window starts, says so, works,
// closes, and the file stays byte for byte.
TEST(Lifecycle, AnUnusableDatabaseIsReportedAndLeftAsItWas) {
    ShellFixture f;
    const std::string junk = "这不是数据库 not a database\n";
    writeBytes(f.dir / "system.db", junk);
    const quenlor::diagnostics::Recorder diagnosticLines;
    {
        main w(f.deps());
        w.show();
        EXPECT_TRUE(w.statusLine()->toPlainText().startsWith(QStringLiteral("数据库文件system.db无法读取")))
            << w.statusLine()->toPlainText().toStdString();
        w.tabs()->setCurrentIndex(1);
        w.handleMethod(U"照常捕获");
        EXPECT_FALSE(w.textPanel()->isEmpty());
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(junk, readBytes(f.dir / "system.db"));
}

TEST(Lifecycle, AReadOnlyDatabaseIsReadReportedAndLeftAsItWas) {
    ShellFixture f;
    seedRules(f.dir.db());
    ASSERT_TRUE(updateDbSetup(f.dir.db(), "Screen", "3"));
    ASSERT_TRUE(updateDbSetup(f.dir.db(), "AutoStart", "1"));
    const std::string before = readBytes(f.dir / "system.db");
    ReadOnlyFile guard(f.dir / "system.db");
    if (!guard.ok()) GTEST_SKIP() << "this file system cannot protect a file";
    const quenlor::diagnostics::Recorder diagnosticLines;
    {
        main w(f.deps());
        w.show();
        EXPECT_EQ(QStringLiteral("r4"), w.linkPanel()->rulePanel()->ctrl_comboScreen->currentText());
        EXPECT_TRUE(w.isListening()) << "auto-start as the stored option says";
        const QString status = w.statusLine()->toPlainText();
        EXPECT_TRUE(status.startsWith(QStringLiteral("已经开始对系统剪切板进行监听中！"))) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("\n数据库文件system.db为只读"))) << status.toStdString();
        w.close();
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.isListening());
    }
    EXPECT_EQ(before, readBytes(f.dir / "system.db"));
}

// A database held locked by another program: the window starts with the defaults and names
// the lock, reads no rule, captures as usual, and closes without waiting key by key; the
// file is left as it was.
TEST(Lifecycle, ALockedDatabaseIsNamedAndLeftAsItWas) {
    ShellFixture f;
    seedRules(f.dir.db());
    ASSERT_TRUE(updateDbSetup(f.dir.db(), "ConnectModel", "2"));
    const std::string before = readBytes(f.dir / "system.db");
    publicMethods::DbConnection holder(f.dir.db());
    holder.query("BEGIN EXCLUSIVE");
    const quenlor::diagnostics::Recorder diagnosticLines;
    {
        main w(f.deps());
        w.show();
        const QString status = w.statusLine()->toPlainText();
        EXPECT_TRUE(status.contains(QStringLiteral("system.db被其他程序占用"))) << status.toStdString();
        EXPECT_EQ(1, w.linkPanel()->rulePanel()->ctrl_comboScreen->count()) << "only 【自定义规则】";
        EXPECT_EQ(0, child<QComboBox>(w.textPanel(), "ctrl_comConnectModel")->currentIndex());
        w.tabs()->setCurrentIndex(1);
        w.handleMethod(U"照常捕获");
        EXPECT_FALSE(w.textPanel()->isEmpty());
        w.close();
    }
    const std::string out = diagnosticLines.text();
    EXPECT_NE(out.find("colse: the settings could not be stored (system.db is locked)"), std::string::npos) << out;
    holder.query("ROLLBACK");
    EXPECT_EQ(before, readBytes(f.dir / "system.db"));
}

// A Wayland desktop without data-control: the start says once that copies made in Wayland
// programs may be missed, after the listening message when the option starts listening.
TEST(Lifecycle, AWaylandSessionWithoutDataControlIsToldOnceAtStart) {
    const QString note = QStringLiteral("Wayland 桌面未提供 data-control：经 XWayland 监听剪切板，程序在后台时可能漏掉 "
                                        "Wayland 程序中的复制。");
    for (bool autoStart : {false, true}) {
        SCOPED_TRACE(autoStart ? "listening at start" : "idle at start");
        ShellFixture f;
        ASSERT_TRUE(publicMethods::createTables(f.dir.db()));
        ASSERT_TRUE(updateDbSetup(f.dir.db(), "AutoStart", autoStart ? "1" : "0"));
        MainDeps deps = f.deps();
        int asked = 0;
        deps.sessionNote = [&] {
            ++asked;
            return clipboard::SessionNote::WaylandWithoutDataControl;
        };
        main w(deps);
        w.show();
        const QString expected = autoStart ? QStringLiteral("已经开始对系统剪切板进行监听中！\n") + note : note;
        EXPECT_EQ(expected, w.statusLine()->toPlainText()) << w.statusLine()->toPlainText().toStdString();
        EXPECT_NE(std::string::npos, statusRuns(w.statusLine()).find("[Empha1:可能漏掉]"))
            << statusRuns(w.statusLine());
        // Stopping and starting again says nothing more about it.
        w.stop();
        w.start();
        EXPECT_FALSE(w.statusLine()->toPlainText().contains(QStringLiteral("XWayland")));
        EXPECT_EQ(1, asked);
        w.close();
    }
}
