#include "common/casetable.h"
#include "common/tempdir.h"
#include "linkcapture/linktable.h"
#include "linkcapture/ruledb.h"
#include "linkcapture/rulepreview.h"
#include "linkcapture/screeneditor.h"
#include "linkcapture/screenmanager.h"
#include "settings/database.h"
#include "common/fakehost.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quenlor;
using publicMethods::cellInt;
using publicMethods::cellText;
using publicMethods::getDatabFromSQL;
using publicMethods::setDatabFromSQL;
using quenlor::test::FakeHost;
using quenlor::test::TempDir;

namespace {

struct RulesTest : ::testing::Test {
    TempDir dir;
    FakeHost host;

    void SetUp() override {
        host.programFolders = dir.folders();
        host.attachTips = true;
        ASSERT_TRUE(publicMethods::createTables(dir.db()));
        std::error_code ec;
        std::filesystem::create_directory_symlink(QUENLOR_IMAGES_DIR, dir / "images", ec);
        // Where links cannot be made (Wine), a copy.
        if (ec) std::filesystem::copy(QUENLOR_IMAGES_DIR, dir / "images", std::filesystem::copy_options::recursive);
    }

    std::int64_t addRule(const std::string& name, publicMethods::DbValue sort = std::monostate{}) {
        EXPECT_TRUE(
            setDatabFromSQL(dir.db(),
                            "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, "
                            "domain, remarks, sort, note) VALUES (?, 'https://x.example/*', '提取码', '', 0, 0, "
                            "'', 0, ?, 'n')",
                            {name, sort}));
        return *publicMethods::getDataTableLastId(dir.db(), "screen");
    }
    // Names of the rules as a new manager lists them.
    QStringList listedNames() {
        screenManager m(host, nullptr, QSize(1280, 800));
        return names(m);
    }
    static QStringList names(const screenManager& m) {
        QStringList out;
        for (int i = 0; i < m.table()->topLevelItemCount(); ++i) out << m.table()->topLevelItem(i)->text(0);
        return out;
    }
    static void select(screenManager& m, std::initializer_list<int> rows) {
        m.table()->clearSelection();
        for (int r : rows) m.table()->topLevelItem(r)->setSelected(true);
    }
    std::size_t ruleCount() {
        return static_cast<std::size_t>(*cellInt(getDatabFromSQL(dir.db(), "SELECT COUNT(*) FROM screen")[0][0]));
    }
    // Drives the next editor: fills the new rule's fields and confirms.
    static void addThroughEditor(screenManager& m, const QString& name) {
        m.editorDriver = [name](screenEditer& e) {
            e.ctrl_entryName->setText(name);
            e.ctrl_entryExpression->setText("https://pan.example/s/*");
            e.OK();
        };
        m.onAddScreen();
        m.editorDriver = nullptr;
    }
};

} // namespace

TEST_F(RulesTest, ManagerListsRulesByPositionWithUnpositionedFirst) {
    addRule("second", std::int64_t(2));
    addRule("first", std::int64_t(1));
    addRule("unplaced");
    screenManager m(host, nullptr, QSize(1280, 800));
    EXPECT_EQ(names(m), QStringList({"unplaced", "first", "second"}));
    EXPECT_EQ(m.size(), QSize(650, 455));
    EXPECT_EQ(m.pos(), QPoint(315, 172));
    EXPECT_EQ(m.windowTitle(), "链接筛选规则管理窗口");
    EXPECT_EQ(m.table()->columnCount(), 6);
    EXPECT_TRUE(m.table()->isColumnHidden(5));
    EXPECT_EQ(m.table()->headerItem()->text(4), "可忽略的域名");
    EXPECT_EQ(m.table()->topLevelItem(1)->text(5), "n") << "the note in the hidden column";
    EXPECT_EQ(publicMethods::rowTag(m.table()->topLevelItem(0)), "odd");
    EXPECT_EQ(publicMethods::rowTag(m.table()->topLevelItem(1)), "");
    for (const char* c : {"添加", "修改", "删除", "置顶", "上移", "下移", "置底"})
        EXPECT_FALSE(m.toolButton(QString::fromUtf8(c))->icon().isNull()) << c;
    EXPECT_FALSE(m.isSortRequired);
}

TEST_F(RulesTest, EmptyTableOpensEmptyAndSortingDoesNothing) {
    screenManager m(host, nullptr, QSize(1280, 800));
    EXPECT_EQ(m.table()->topLevelItemCount(), 0);
    m.sortScreen();
    m.editScreenInfo();
    m.deleteScreenInfo();
    EXPECT_TRUE(host.scripted.asked.empty());
    EXPECT_FALSE(m.rulesChanged());
}

TEST_F(RulesTest, DeleteAnsweredNoOrCancelKeepsBothRules) {
    addRule("r1", std::int64_t(1));
    addRule("r2", std::int64_t(2));
    addRule("r3", std::int64_t(3));
    screenManager m(host, nullptr, QSize(1280, 800));
    for (Answer a : {Answer::No, Answer::Cancel}) {
        select(m, {0, 2});
        host.scripted.answers = {a};
        m.deleteScreenInfo();
        EXPECT_EQ(ruleCount(), 3u);
        EXPECT_EQ(m.table()->topLevelItemCount(), 3);
    }
    auto q = host.asked("yesnocancel");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].title, "删除筛选信息");
    EXPECT_EQ(q[0].text, "当前已选中2条筛选信息，是否确定要删除？");

    select(m, {0, 2});
    host.scripted.answers = {Answer::Yes};
    m.deleteScreenInfo();
    EXPECT_EQ(names(m), QStringList({"r2"}));
    EXPECT_EQ(publicMethods::rowTag(m.table()->topLevelItem(0)), "odd") << "restriped";
    EXPECT_EQ(listedNames(), QStringList({"r2"}));
    EXPECT_FALSE(m.isSortRequired) << "deleting does not change the order";
    EXPECT_TRUE(m.rulesChanged());
}

TEST_F(RulesTest, AddThenCloseAnsweredNoLeavesTheNewRuleFirstAtTheNextOpening) {
    addRule("old1", std::int64_t(1));
    addRule("old2", std::int64_t(2));
    {
        screenManager m(host, nullptr, QSize(1280, 800));
        m.show();
        addThroughEditor(m, "fresh");
        EXPECT_EQ(names(m), QStringList({"old1", "old2", "fresh"})) << "shown at the end right after adding";
        EXPECT_TRUE(m.isSortRequired);
        EXPECT_EQ(publicMethods::rowTag(m.table()->topLevelItem(2)), "odd");

        host.scripted.answers = {Answer::Cancel};
        m.close();
        EXPECT_TRUE(m.isVisible()) << "cancel keeps the window open";
        host.scripted.answers = {Answer::No};
        m.close();
        EXPECT_FALSE(m.isVisible());
        auto q = host.asked("yesnocancel");
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[0].title, "筛选信息排序");
        EXPECT_EQ(
            q[0].text,
            "筛选信息顺序已有改变，需要保存当前顺序吗？\n【是】 排序后关闭窗口\n【否】不排序直接关闭窗口\n取消操作");
        EXPECT_TRUE(m.rulesChanged());
    }
    EXPECT_EQ(listedNames(), QStringList({"fresh", "old1", "old2"}));
}

TEST_F(RulesTest, AddThenSaveOrderLeavesItLastAndClosesWithoutAsking) {
    addRule("old1", std::int64_t(1));
    addRule("old2", std::int64_t(2));
    {
        screenManager m(host, nullptr, QSize(1280, 800));
        m.show();
        addThroughEditor(m, "fresh");
        m.ctrl_btnSort->click();
        EXPECT_FALSE(m.isSortRequired);
        m.ctrl_btnClose->click();
        EXPECT_FALSE(m.isVisible());
        EXPECT_TRUE(host.asked("yesnocancel").empty());
    }
    EXPECT_EQ(listedNames(), QStringList({"old1", "old2", "fresh"}));
    auto rows = getDatabFromSQL(dir.db(), "SELECT name, sort FROM screen ORDER BY sort");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(cellInt(rows[2][1]), 3);
}

TEST_F(RulesTest, MoveWithNothingSelectedStillAsksAtClose) {
    addRule("a", std::int64_t(1));
    addRule("b", std::int64_t(2));
    screenManager m(host, nullptr, QSize(1280, 800));
    m.show();
    m.table()->clearSelection();
    m.toolButton("置顶")->click();
    EXPECT_EQ(names(m), QStringList({"a", "b"}));
    EXPECT_TRUE(m.isSortRequired);
    host.scripted.answers = {Answer::Yes};
    m.close();
    EXPECT_EQ(host.asked("yesnocancel").size(), 1u);
    EXPECT_FALSE(m.isVisible());
}

TEST_F(RulesTest, MovesAndYesAtCloseStoreTheShownOrder) {
    for (const char* n : {"a", "b", "c", "d"}) addRule(n, std::int64_t(n[0] - 'a' + 1));
    {
        screenManager m(host, nullptr, QSize(1280, 800));
        m.show();
        select(m, {3});
        m.moveTopScreenInfo();
        EXPECT_EQ(names(m), QStringList({"d", "a", "b", "c"}));
        select(m, {1});
        m.moveBottomScreenInfo();
        select(m, {1});
        m.moveDownScreenInfo();
        select(m, {0});
        m.moveUpScreenInfo();
        EXPECT_EQ(names(m), QStringList({"d", "c", "b", "a"}));
        host.scripted.answers = {Answer::Yes};
        m.close();
    }
    EXPECT_EQ(listedNames(), QStringList({"d", "c", "b", "a"}));
}

TEST_F(RulesTest, EditorRefusalsComeInOrderAndAcceptedRulesAreStoredAsTyped) {
    for (const auto& c : test::loadCases(test::dataFile("rule_editor_cases.txt"),
                                         {.required = {"name", "expr"}, .optional = {"domain", "refused"}})) {
        setDatabFromSQL(dir.db(), "DELETE FROM screen");
        host.scripted.asked.clear();
        screenManager m(host, nullptr, QSize(1280, 800));
        screenEditer e(host, &m, 8, 0);
        e.ctrl_entryName->setText(QString::fromStdString(c.get("name")));
        e.ctrl_entryExpression->setText(QString::fromStdString(c.get("expr")));
        e.ctrl_entryDomain->setText(QString::fromStdString(c.get("domain")));
        e.OK();
        auto errors = host.asked("error");
        if (c.has("refused")) {
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors.empty() ? std::string() : errors[0].title.toStdString(), c.at("refused"));
            EXPECT_FALSE(e.confirmed());
            EXPECT_EQ(ruleCount(), 0u);
            EXPECT_EQ(m.table()->topLevelItemCount(), 0);
            EXPECT_EQ(e.ctrl_entryName->text().toStdString(), c.get("name")) << "input kept";
        } else {
            EXPECT_TRUE(errors.empty());
            EXPECT_TRUE(e.confirmed());
            auto rows = getDatabFromSQL(dir.db(), "SELECT name, expression, domain, sort FROM screen");
            EXPECT_EQ(rows.size(), 1u);
            if (rows.size() != 1) continue;
            EXPECT_EQ(cellText(rows[0][0]), c.get("name"));
            EXPECT_EQ(cellText(rows[0][1]), c.get("expr"));
            EXPECT_EQ(cellText(rows[0][2]), c.get("domain")) << "stored as typed";
            EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[0][3])) << "no position";
            EXPECT_EQ(m.table()->topLevelItemCount(), 1);
            EXPECT_TRUE(m.isSortRequired);
        }
    }
}

TEST_F(RulesTest, ErrorTexts) {
    screenManager m(host, nullptr, QSize(1280, 800));
    screenEditer e(host, &m, 8, 0);
    e.OK();
    e.ctrl_entryName->setText("ok");
    e.OK(); // an empty expression is asked for, not blamed on its characters
    e.ctrl_entryExpression->setText("  ");
    e.OK();
    e.ctrl_entryExpression->setText("a(");
    e.OK();
    e.ctrl_entryExpression->setText("*");
    e.ctrl_entryDomain->setText("https://pan.example/s");
    e.OK();
    auto errors = host.asked("error");
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0].text, "请指定正确的筛选名称");
    for (int i : {1, 2}) {
        EXPECT_EQ(errors[i].title, "筛选表达式");
        EXPECT_EQ(errors[i].text, "请填写筛选表达式！\n用 * 代表链接中变化的部分，例如：https://pan.baidu.com/s/*");
    }
    EXPECT_EQ(errors[3].text, "筛选表达式编写出错，尽量不要使用【\\、(、)、[、]】等字符！");
    EXPECT_EQ(errors[4].text, "域名填写格式不正确！\n例：https://xxx.xxx.xxx");
}

TEST_F(RulesTest, DomainIsCheckedWhenItsEntryLosesFocus) {
    screenManager m(host, nullptr, QSize(1280, 800));
    screenEditer e(host, &m, 8, 0);
    auto leave = [&](Qt::FocusReason reason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(e.ctrl_entryDomain, &out);
    };
    e.ctrl_entryDomain->setText("pan.example");
    leave(Qt::TabFocusReason);
    EXPECT_TRUE(host.asked("error").empty());
    e.ctrl_entryDomain->setText("https://pan.example/s");
    leave(Qt::MouseFocusReason);
    EXPECT_EQ(host.asked("error").size(), 1u);
    leave(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(host.asked("error").size(), 1u) << "a box taking the focus does not bring the check up again";
}

TEST_F(RulesTest, NewEditorOffersTheSuggestedKeywordSets) {
    screenManager m(host, nullptr, QSize(1280, 800));
    screenEditer e(host, &m, 8, 0);
    EXPECT_EQ(e.windowTitle(), "添加链接筛选规则");
    EXPECT_EQ(e.size(), QSize(350 + 130, 250 + 200)); // the preview below the fields
    QStringList codes, passwords;
    for (int i = 0; i < e.ctrl_comboExtraction->count(); ++i) codes << e.ctrl_comboExtraction->itemText(i);
    for (int i = 0; i < e.ctrl_comboPassword->count(); ++i) passwords << e.ctrl_comboPassword->itemText(i);
    EXPECT_EQ(codes, QStringList({"", "提取码|密码", "提取密码|提取码|密码", "提取码", "密码"}));
    EXPECT_EQ(passwords, QStringList({"", "解压|密码", "解压密码|密码|解压", "解压密码", "密码"}));
    EXPECT_EQ(e.ctrl_comboExcLocat->currentText(), "自动");
    EXPECT_EQ(e.ctrl_comboRemarks->currentText(), "无");
    EXPECT_EQ(e.ctrl_comboRemarks->count(), 8); // 无 … 后三行, 名称
    EXPECT_TRUE(e.ctrl_entryName->text().isEmpty());
}

// The preview lists what the rule as typed captures from the sample, and names its problems.
TEST_F(RulesTest, PreviewFollowsTheFieldsAsTyped) {
    screenManager m(host, nullptr, QSize(1280, 800));
    screenEditer e(host, &m, 8, 0);
    RulePreview& p = *e.ctrl_preview;
    auto rows = [&p] {
        p.refresh();
        std::vector<std::string> out;
        for (int i = 0; i < p.ctrl_treeResult->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = p.ctrl_treeResult->topLevelItem(i);
            out.push_back((it->text(0) + "|" + it->text(1) + "|" + it->text(2)).toStdString());
        }
        return out;
    };
    p.ctrl_textSample->setPlainText(QStringLiteral(
        "链接1：pan.example/s/aaa\n提取码：1111\n链接2：https://pan.example/s/bbb提取码：2222\n以上解压密码：x.y@z"));
    e.ctrl_entryExpression->setText(QStringLiteral("/s/*"));
    e.ctrl_entryDomain->setText(QStringLiteral("https://pan.example"));
    e.ctrl_comboExtraction->setEditText(QStringLiteral("提取码"));
    e.ctrl_comboPassword->setEditText(QStringLiteral("解压密码"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"https://pan.example/s/aaa|1111|解压密码：【x.y@z】",
                                                "https://pan.example/s/bbb|2222|解压密码：【x.y@z】"}));
    EXPECT_EQ(p.ctrl_labelResult->text(), QStringLiteral("捕获到2条链接"));
    e.ctrl_comboExcLocat->setCurrentIndex(1); // 链接前: the first link has none before it
    EXPECT_EQ(rows()[0], "https://pan.example/s/aaa||解压密码：【x.y@z】");

    e.ctrl_comboExtraction->setEditText(QStringLiteral("提取码("));
    e.ctrl_entryDomain->setText(QStringLiteral("https://pan.example/s"));
    EXPECT_EQ(rows()[0], "/s/aaa||解压密码：【x.y@z】"); // the refused domain completes nothing
    EXPECT_EQ(p.ctrl_labelResult->text(),
              QStringLiteral("域名格式不正确，不会用来补全链接；提取码关键字有误：缺少右括号“)”（在末尾）"));
    e.ctrl_entryExpression->setText(QStringLiteral("/s/(*"));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(p.ctrl_labelResult->text().startsWith(QStringLiteral("表达式有误：缺少右括号“)”")))
        << p.ctrl_labelResult->text().toStdString();

    // A sample on which the rule runs out of its time says so.
    e.ctrl_comboExtraction->setEditText(QString());
    e.ctrl_entryDomain->setText(QString());
    e.ctrl_entryExpression->setText(QStringLiteral("(a+)\\1+b"));
    p.ctrl_textSample->setPlainText(QString(300000, QLatin1Char('a')) + QStringLiteral("bb"));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(p.ctrl_labelResult->text(), QStringLiteral("已放弃本次捕获：表达式匹配超出限制（用时超过0.8秒）！"));
}

// Typed keywords are stored as typed: no suggestion completes them, neither while typing
// (the suggestion 提取码|密码 begins with 提取码) nor when the box is left (a suggestion
// that differs from the typed text only in case).
TEST_F(RulesTest, KeywordBoxesStoreExactlyWhatWasTyped) {
    screenManager m(host, nullptr, QSize(1280, 800));
    screenEditer e(host, &m, 8, 0);
    e.show();
    e.activateWindow();
    QApplication::processEvents();
    auto type = [](QComboBox* box, const QString& text) {
        box->setFocus();
        QApplication::processEvents();
        QLineEdit* edit = box->lineEdit();
        edit->selectAll();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    };
    e.ctrl_comboPassword->addItem(QStringLiteral("PWD|code"));
    type(e.ctrl_comboExtraction, QStringLiteral("提取码"));
    type(e.ctrl_comboPassword, QStringLiteral("pwd|CODE"));
    EXPECT_EQ(e.ctrl_comboExtraction->currentText(), QStringLiteral("提取码"));
    EXPECT_EQ(e.ctrl_comboPassword->currentText(), QStringLiteral("pwd|CODE"));
    e.ctrl_entryName->setText(QStringLiteral("网盘"));
    e.ctrl_entryExpression->setText(QStringLiteral("https://pan.example/s/*"));
    e.OK();
    auto rows = getDatabFromSQL(dir.db(), "SELECT extraction, password FROM screen");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cellText(rows[0][0]), "提取码");
    EXPECT_EQ(cellText(rows[0][1]), "pwd|CODE");
}

// The editor is a fixed-size tool window with a close button and neither minimise nor
// maximise.
TEST_F(RulesTest, EditorIsAFixedToolWindow) {
    screenManager m(host, nullptr, QSize(1280, 800));
    screenEditer e(host, &m, 8, 0);
    const Qt::WindowFlags f = e.windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(e.minimumSize(), e.maximumSize());
    EXPECT_TRUE(e.isModal());
}

TEST_F(RulesTest, EditingStoresEveryFieldExactlyAndUpdatesTheRow) {
    std::int64_t id = addRule("before", std::int64_t(1));
    screenManager m(host, nullptr, QSize(1280, 800));
    const QString name = "say \"hi\" it's \\ ok";
    const QString note = QString("line 1\nline 2 'quoted' \"double\" \\n\n") + QString(10000, QChar(0x4E2D));
    m.editorDriver = [&](screenEditer& e) {
        EXPECT_EQ(e.windowTitle(), "编辑链接筛选规则");
        EXPECT_EQ(e.ctrl_entryName->text(), "before");
        EXPECT_EQ(e.ctrl_comboExtraction->itemText(0), "提取码") << "the rule's own keywords first";
        EXPECT_EQ(e.ctrl_comboExtraction->currentText(), "提取码");
        EXPECT_EQ(e.ctrl_comboExtraction->count(), 6);
        e.ctrl_entryName->setText(name);
        e.ctrl_entryExpression->setText("https://pan.example/s/*?x='1'");
        e.ctrl_comboExtraction->setEditText("提取码|code\"s");
        e.ctrl_comboPassword->setEditText("解压'pw");
        e.ctrl_comboExcLocat->setCurrentText("链接前");
        e.ctrl_comboPwLocat->setCurrentText("链接后");
        e.ctrl_comboRemarks->setCurrentText("后两行");
        e.ctrl_entryDomain->setText("pan.example");
        e.ctrl_textNote->setPlainText(note);
        e.OK();
        EXPECT_TRUE(e.confirmed());
    };
    select(m, {0});
    m.toolButton("修改")->click();
    auto rows = getDatabFromSQL(dir.db(),
                                "SELECT name, expression, extraction, password, excLocat, pwLocat, domain, remarks, "
                                "note, sort FROM screen WHERE id = ?",
                                {id});
    ASSERT_EQ(rows.size(), 1u);
    const auto& r = rows[0];
    EXPECT_EQ(QString::fromStdString(cellText(r[0])), name);
    EXPECT_EQ(cellText(r[1]), "https://pan.example/s/*?x='1'");
    EXPECT_EQ(cellText(r[2]), "提取码|code\"s");
    EXPECT_EQ(cellText(r[3]), "解压'pw");
    EXPECT_EQ(cellInt(r[4]), 1);
    EXPECT_EQ(cellInt(r[5]), 2);
    EXPECT_EQ(cellText(r[6]), "pan.example");
    EXPECT_EQ(cellInt(r[7]), 5);
    EXPECT_EQ(QString::fromStdString(cellText(r[8])), note);
    EXPECT_EQ(cellInt(r[9]), 1) << "the position is untouched";
    EXPECT_EQ(ruleCount(), 1u);
    EXPECT_EQ(m.table()->topLevelItem(0)->text(0), name);
    EXPECT_EQ(m.table()->topLevelItem(0)->text(2), "提取码|code\"s");
    EXPECT_EQ(m.table()->topLevelItem(0)->text(4), "pan.example");
    EXPECT_FALSE(m.isSortRequired) << "editing does not change the order";

    // Read back exactly by the next editor.
    screenEditer again(host, &m, 8, id);
    EXPECT_EQ(again.ctrl_entryName->text(), name);
    EXPECT_EQ(again.ctrl_textNote->toPlainText(), note);
    EXPECT_EQ(again.ctrl_comboExcLocat->currentIndex(), 1);
    EXPECT_EQ(again.ctrl_comboPwLocat->currentIndex(), 2);
    EXPECT_EQ(again.ctrl_comboPassword->currentText(), "解压'pw");
}

TEST_F(RulesTest, CancellingAfterChangesLeavesRuleAndRow) {
    std::int64_t id = addRule("keep", std::int64_t(1));
    screenManager m(host, nullptr, QSize(1280, 800));
    const auto before = getDatabFromSQL(dir.db(), "SELECT * FROM screen");
    m.editorDriver = [](screenEditer& e) {
        e.ctrl_entryName->setText("changed");
        e.ctrl_comboExcLocat->setCurrentIndex(2);
        e.ctrl_textNote->setPlainText("other");
        e.ctrl_btnCancel->click();
        EXPECT_FALSE(e.confirmed());
    };
    m.onDoubleItem(m.table()->topLevelItem(0));
    EXPECT_EQ(getDatabFromSQL(dir.db(), "SELECT * FROM screen"), before);
    EXPECT_EQ(m.table()->topLevelItem(0)->text(0), "keep");
    EXPECT_FALSE(m.rulesChanged());
    (void)id;
}

TEST_F(RulesTest, FailedUpdateIsReportedAndTheDialogStaysOpen) {
    std::int64_t id = addRule("locked", std::int64_t(1));
    ASSERT_TRUE(setDatabFromSQL(dir.db(),
                                "CREATE TRIGGER refuse BEFORE UPDATE ON screen BEGIN SELECT RAISE(ABORT, 'no'); END"));
    screenManager m(host, nullptr, QSize(1280, 800));
    screenEditer e(host, &m, 8, id);
    e.ctrl_entryName->setText("renamed");
    e.OK();
    auto errors = host.asked("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "修改筛选信息");
    EXPECT_EQ(errors[0].text, "筛选信息修改失败！");
    EXPECT_FALSE(e.confirmed());
    EXPECT_EQ(m.table()->topLevelItem(0)->text(0), "locked");
}

TEST_F(RulesTest, BadStoredRowsOpenWithoutHarm) {
    ASSERT_TRUE(setDatabFromSQL(dir.db(),
                                "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, "
                                "domain, remarks, sort, note) VALUES (NULL, NULL, NULL, NULL, 'x', 9, NULL, "
                                "-3, 'top', NULL)"));
    addRule("fine", std::int64_t(1));
    screenManager m(host, nullptr, QSize(1280, 800));
    ASSERT_EQ(m.table()->topLevelItemCount(), 2);
    QTreeWidgetItem* bad = nullptr;
    for (int i = 0; i < 2; ++i)
        if (m.table()->topLevelItem(i)->text(0).isEmpty()) bad = m.table()->topLevelItem(i);
    ASSERT_NE(bad, nullptr);
    screenEditer e(host, &m, 8, screenManager::rowId(bad));
    EXPECT_EQ(e.ctrl_comboExcLocat->currentIndex(), 0);
    EXPECT_EQ(e.ctrl_comboPwLocat->currentIndex(), 0);
    EXPECT_EQ(e.ctrl_comboRemarks->currentIndex(), 0);
    EXPECT_TRUE(e.ctrl_entryName->text().isEmpty());
}

// A hostile database: a rule named with 1 MB and noted with 20 MB opens in the manager and
// the editor with those fields empty (named on the diagnostic output), its other fields and
// the other rules as stored; the link tab's readers leave them out the same way.
TEST_F(RulesTest, FieldsOverTheBoundAreLeftOut) {
    ASSERT_TRUE(setDatabFromSQL(dir.db(),
                                "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, "
                                "domain, remarks, sort, note) VALUES (?, 'https://big.example/*', '提取码', '', 2, "
                                "0, '', 1, 1, ?)",
                                {std::string(1024 * 1024, 'n'), std::string(20 * 1024 * 1024, 'o')}));
    const std::int64_t big = *publicMethods::getDataTableLastId(dir.db(), "screen");
    addRule("fine", std::int64_t(2));
    const quenlor::diagnostics::Recorder diagnosticLines;
    screenManager m(host, nullptr, QSize(1280, 800));
    ASSERT_EQ(m.table()->topLevelItemCount(), 2);
    EXPECT_TRUE(m.table()->topLevelItem(0)->text(0).isEmpty());
    EXPECT_EQ(m.table()->topLevelItem(0)->text(1), "https://big.example/*");
    EXPECT_TRUE(m.table()->topLevelItem(0)->text(5).isEmpty());
    EXPECT_EQ(m.table()->topLevelItem(1)->text(0), "fine");
    screenEditer e(host, &m, 8, big);
    EXPECT_TRUE(e.ctrl_entryName->text().isEmpty());
    EXPECT_EQ(e.ctrl_entryExpression->text(), "https://big.example/*");
    EXPECT_EQ(e.ctrl_comboExcLocat->currentIndex(), 2);
    EXPECT_TRUE(e.ctrl_textNote->toPlainText().isEmpty());

    auto listed = linkcapture::listRules(dir.db());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].name.empty());
    auto one = linkcapture::readRule(dir.db(), big);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->rule.expression, U"https://big.example/*");
    EXPECT_TRUE(one->note.empty());
    EXPECT_EQ(linkcapture::readRules(dir.db(), {big, big + 1}).size(), 2u);
    const std::string out = diagnosticLines.text();
    EXPECT_NE(out.find("the name holds 1048576 bytes"), std::string::npos) << out.substr(0, 2000);
    EXPECT_NE(out.find("the note holds 20971520 bytes"), std::string::npos);
}

// The rule fields take what the database and quenlor-cli take: a 40,028-character
// expression is typed, stored and read back whole (QLineEdit's own bound cut it at 32,767);
// what the database could not give back is refused with a message; a stored field too
// long to be read is named on the status line, and left empty in the editor it keeps its
// stored value.
TEST_F(RulesTest, LongFieldsAreTakenRefusedOrNamed) {
    QString expression = QStringLiteral("https://pan.example/s/*(");
    while (expression.size() < 40000) expression += QStringLiteral("a|");
    expression += QStringLiteral("b)");
    std::int64_t id = addRule("long", std::int64_t(1));
    screenManager m(host, nullptr, QSize(1280, 800));
    m.editorDriver = [&](screenEditer& e) {
        e.ctrl_entryExpression->setText(expression);
        EXPECT_EQ(e.ctrl_entryExpression->text().size(), expression.size());
        // A note of 100,000 Chinese characters: 300 KB of UTF-8, more than a read takes.
        e.ctrl_textNote->setPlainText(QString(100000, QChar(0x4E2D)));
        e.OK();
        EXPECT_FALSE(e.confirmed());
        ASSERT_FALSE(host.scripted.asked.empty());
        EXPECT_EQ(host.scripted.asked.back().text,
                  QStringLiteral("说明有293KB，超过了可以保存的64KB，请缩短后再保存！"));
        e.ctrl_textNote->setPlainText(QStringLiteral("短说明"));
        e.OK();
        EXPECT_TRUE(e.confirmed());
    };
    select(m, {0});
    m.toolButton("修改")->click();
    EXPECT_EQ(QString::fromStdString(
                  cellText(getDatabFromSQL(dir.db(), "SELECT expression FROM screen WHERE id = ?", {id})[0][0])),
              expression);
    screenEditer again(host, &m, 8, id);
    EXPECT_EQ(again.ctrl_entryExpression->text(), expression);

    // A stored expression of 1 MB: named, and kept when its empty field is left alone.
    const std::string huge = "https://big.example/*" + std::string(1024 * 1024, 'x');
    ASSERT_TRUE(setDatabFromSQL(dir.db(), "UPDATE screen SET expression = ? WHERE id = ?", {huge, id}));
    diagnostics::Recorder quiet;
    host.statuses.clear();
    screenEditer e(host, &m, 8, id);
    EXPECT_TRUE(e.ctrl_entryExpression->text().isEmpty());
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_EQ(host.statuses.back().message,
              QStringLiteral("筛选规则“@2long@2”的@1表达式@1有@21025KB@2，超过了可以读取的@264KB@2，未能显示！"));
    e.ctrl_entryName->setText(QStringLiteral("renamed"));
    e.OK();
    EXPECT_TRUE(e.confirmed());
    const auto row = getDatabFromSQL(dir.db(), "SELECT name, expression FROM screen WHERE id = ?", {id});
    EXPECT_EQ(cellText(row[0][0]), "renamed");
    EXPECT_EQ(cellText(row[0][1]), huge) << "the expression it could not show is kept";
}
