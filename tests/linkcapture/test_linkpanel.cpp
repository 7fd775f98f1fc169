// The link tab on the offscreen platform: rules from a real system.db, the field checks,
// the capture branch, and the table commands.
#include "base/diagnostics.h"
#include "common/tempdir.h"
#include "common/events.h"
#include "common/fakehost.h"
#include "common/openrecorder.h"
#include "linkcapture/linkpanel.h"
#include "linkcapture/linktable.h"
#include "linkcapture/rulepanel.h"
#include "settings/database.h"
#include "base/constant.h"
#include "base/files.h"
#include "ui/launch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QKeySequence>
#include <QScrollBar>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>

using namespace quenlor;
namespace pm = quenlor::publicMethods;

namespace {

void addRule(const std::filesystem::path& db, const std::string& name, const std::string& expr, pm::DbValue sort,
             const std::string& code = "", const std::string& domain = "", int remarks = 0,
             const std::string& note = "") {
    ASSERT_TRUE(pm::setDatabFromSQL(db,
                                    "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, "
                                    "domain, remarks, sort, note) VALUES (?, ?, ?, '', 0, 0, ?, ?, ?, ?)",
                                    {name, expr, code, domain, std::int64_t(remarks), sort, note}));
}

struct Fixture : ::testing::Test {
    test::TempDir dir;
    test::FakeHost host;
    std::unique_ptr<LinkPanel> panel;

    void SetUp() override {
        host.programFolders = dir.folders();
        ASSERT_TRUE(pm::createTables(dir.db()));
        // Only the launcher's end tells how opening went, however long it takes to start.
        setLaunchGrace(std::chrono::hours(1));
    }
    void TearDown() override { setLaunchGrace(LAUNCH_GRACE); }
    void build(int screen = 0, std::vector<std::int64_t> mul = {}) {
        panel = std::make_unique<LinkPanel>(host);
        settings::Options o;
        o.screen = screen;
        o.mulScreen = std::move(mul);
        panel->applyOptions(o);
        panel->loadRules();
        panel->showSelectedRule();
    }
    RulePanel& rules() { return *panel->rulePanel(); }
    QTreeWidget& table() { return *panel->table(); }
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int i = 0; i < table().topLevelItemCount(); ++i)
            out.push_back(table().topLevelItem(i)->text(c).toStdString());
        return out;
    }
    void fill(const std::vector<std::string>& links) {
        rules().ctrl_comboScreen->setCurrentIndex(rules().ctrl_comboScreen->count() - 1);
        rules().onChangeScreen();
        rules().ctrl_entryExpression->setText(QStringLiteral("https://*"));
        std::string t;
        for (const auto& l : links) t += "https://" + l + "\n";
        ASSERT_TRUE(panel->captureLinks(QString::fromStdString(t).toStdU32String(), {}, nullptr));
    }
    void select(std::vector<std::size_t> places) { pm::selectRows(&table(), places); }
};

} // namespace

TEST_F(Fixture, SelectorFollowsSortWithCustomRuleLast) {
    addRule(dir.db(), "乙", "b*", std::int64_t(2));
    addRule(dir.db(), "甲", "a*", std::int64_t(1));
    addRule(dir.db(), "未排序", "c*", pm::DbValue{});
    build();
    auto* box = rules().ctrl_comboScreen;
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(0), QStringLiteral("未排序"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("甲"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("乙"));
    EXPECT_EQ(box->itemText(3), QStringLiteral("【自定义规则】"));
    EXPECT_EQ(rules().listIds(), (std::vector<std::int64_t>{3, 2, 1, 0}));
    EXPECT_EQ(rules().ctrl_entryExpression->text(), QStringLiteral("c*"));
}

TEST_F(Fixture, SavedScreenOutOfRangeSelectsTheFirstEntry) {
    for (const char* n : {"一", "二", "三"}) addRule(dir.db(), n, "x*", std::int64_t(1));
    for (int saved : {-1, 7, 4}) {
        build(saved);
        EXPECT_EQ(rules().ctrl_comboScreen->currentIndex(), 0) << saved;
    }
    build(3); // the custom entry
    EXPECT_EQ(rules().ctrl_comboScreen->currentIndex(), 3);
    EXPECT_TRUE(rules().ctrl_entryExpression->text().isEmpty());
}

TEST_F(Fixture, FreshDatabaseWithoutRuleTable) {
    std::filesystem::remove(dir / "system.db");
    build();
    EXPECT_EQ(rules().ctrl_comboScreen->count(), 1);
    EXPECT_TRUE(rules().listChkBoxes.empty());
}

TEST_F(Fixture, MultiRuleListThreeALineAndTickedFromSavedIds) {
    for (const char* n : {"一号", "二号", "三号", "四号", "五号"}) addRule(dir.db(), n, "x*", std::int64_t(1));
    build(0, {2, 5, 42});
    ASSERT_EQ(rules().listChkBoxes.size(), 5u);
    auto* grid = static_cast<QGridLayout*>(rules().listChkBoxes[0]->parentWidget()->layout());
    int row, col, rs, cs;
    grid->getItemPosition(grid->indexOf(rules().listChkBoxes[3]), &row, &col, &rs, &cs);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    grid->getItemPosition(grid->indexOf(rules().listChkBoxes[2]), &row, &col, &rs, &cs);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 2);
    EXPECT_FALSE(rules().listChkBoxes[0]->isChecked());
    EXPECT_TRUE(rules().listChkBoxes[1]->isChecked());
    EXPECT_TRUE(rules().listChkBoxes[4]->isChecked());
    EXPECT_EQ(rules().listChkBoxes[0]->cursor().shape(), Qt::PointingHandCursor);
    rules().listChkBoxes[0]->setChecked(true);
    rules().listChkBoxes[1]->setChecked(false);
    settings::Options o;
    panel->collectOptions(o);
    EXPECT_EQ(o.mulScreen, (std::vector<std::int64_t>{5, 42, 1})); // an id without a rule stays
}

// A rule name is shown as typed: an "&" is no mnemonic marker.
TEST_F(Fixture, AmpersandInARuleNameIsShownAsTyped) {
    addRule(dir.db(), "A&B网盘", "x*", std::int64_t(1));
    addRule(dir.db(), "&&双", "y*", std::int64_t(2));
    build();
    ASSERT_EQ(rules().listChkBoxes.size(), 2u);
    // What a button shows of its text: "&&" is one "&", a lone "&" marks the next letter.
    auto shown = [](const QString& t) {
        QString out;
        for (int i = 0; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
            out += t[i];
        }
        return out;
    };
    for (auto [box, name] : {std::pair{rules().listChkBoxes[0], QStringLiteral("A&B网盘")},
                             std::pair{rules().listChkBoxes[1], QStringLiteral("&&双")}}) {
        EXPECT_EQ(shown(box->text()), name);
        EXPECT_TRUE(QKeySequence::mnemonic(box->text()).isEmpty());
    }
    EXPECT_EQ(rules().ctrl_comboScreen->itemText(0), QStringLiteral("A&B网盘"));
}

TEST_F(Fixture, ChoosingRulesFillsAndClearsTheFields) {
    addRule(dir.db(), "网盘", "/s/*", std::int64_t(1), "提取码|密码", "https://pan.example", 2, "网盘的说明");
    build();
    EXPECT_EQ(rules().ctrl_entryExpression->text(), QStringLiteral("/s/*"));
    EXPECT_EQ(rules().ctrl_entryDomain->text(), QStringLiteral("https://pan.example"));
    EXPECT_EQ(rules().ctrl_entryCode->text(), QStringLiteral("提取码|密码"));
    EXPECT_EQ(rules().ctrl_comboRemarks->currentIndex(), 2);
    EXPECT_EQ(rules().ctrl_labelNote->text(), QStringLiteral("网盘的说明"));

    rules().ctrl_comboScreen->setCurrentIndex(1);
    rules().onChangeScreen();
    EXPECT_TRUE(rules().ctrl_entryExpression->text().isEmpty());
    EXPECT_TRUE(rules().ctrl_entryCode->text().isEmpty());
    EXPECT_EQ(rules().ctrl_comboCodeLocat->currentText(), QStringLiteral("自动"));
    EXPECT_EQ(rules().ctrl_comboRemarks->currentText(), QStringLiteral("无"));
    EXPECT_TRUE(rules().ctrl_labelNote->text().startsWith(QStringLiteral("表达式中输入的“*”号")));

    // A rule deleted after the selector was built: fields emptied, the user is told.
    ASSERT_TRUE(pm::setDatabFromSQL(dir.db(), "DELETE FROM screen"));
    rules().ctrl_comboScreen->setCurrentIndex(0);
    rules().onChangeScreen();
    EXPECT_TRUE(rules().ctrl_entryExpression->text().isEmpty());
    EXPECT_TRUE(host.last().contains(QStringLiteral("已不存在")));
}

TEST_F(Fixture, FieldChecksOnlyWarn) {
    build();
    struct Case {
        QLineEdit* entry;
        QString text, message; // empty message: nothing written
    };
    auto& r = rules();
    const Case cases[] = {
        {r.ctrl_entryExpression, "ab", "表达式太短，请参考@2正则表达式@2格式！"},
        {r.ctrl_entryExpression, "", "表达式太短，请参考@2正则表达式@2格式！"},
        {r.ctrl_entryExpression, "http://(*",
         "表达式填写不正确，请参考@2正则表达式@2格式！\n本工具的 @1*@1 号会匹配多个任何链接中的字符，即会替换为正则式的：@1[^\\s]+@1（遇到汉字、中文标点、引号和表情符号即结束）"},
        {r.ctrl_entryExpression, "https://pan.example/s/*", "表达式填写无语法问题"},
        {r.ctrl_entryDomain, "pan.example", ""},
        {r.ctrl_entryDomain, "", ""},
        {r.ctrl_entryDomain, "https://pan.example/s", "域名填写格式不正确！例：@2https://xxx.xxx.xxx@2"},
        {r.ctrl_entryCode, "提取码(",
         "提取码/解压密码填写@1格式不正确@1，请参考正则表达的@2并列格式@2，如：@2XX|XX|XX@2。"},
        {r.ctrl_entryPassword, "解压|密码", ""},
        {r.ctrl_entryPassword, "", ""},
    };
    for (const Case& c : cases) {
        host.statuses.clear();
        c.entry->setText(c.text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(c.entry, &out);
        EXPECT_EQ(host.last(), c.message) << c.text.toStdString();
        EXPECT_EQ(c.entry->text(), c.text);
    }
}

TEST_F(Fixture, SingleRuleCaptureUsesTheEditedFieldsAndTheRuleName) {
    addRule(dir.db(), "网盘", "/s/*", std::int64_t(1), "提取码", "https://pan.example");
    build();
    rules().ctrl_entryCode->setText(QStringLiteral("密码"));
    const std::u32string post = U"  资源\n\n  /s/abc 提取码：ab12 密码：zz99\n\thttps://pan.example/s/def";
    ASSERT_TRUE(panel->captureLinks(post, {}, nullptr));
    EXPECT_EQ(host.last(), QStringLiteral("已成功捕获到@12@1条链接！"));
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://pan.example/s/abc", "https://pan.example/s/def"}));
    // zz99 is the first link's: the second link, with no code of its own, gets none.
    EXPECT_EQ(column(2), (std::vector<std::string>{"zz99", ""}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"网盘", "网盘"}));
    // A second capture continues the numbering; stripes follow the place.
    ASSERT_TRUE(panel->captureLinks(U"/s/ghi", {}, nullptr));
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(pm::rowTag(table().topLevelItem(2)), QStringLiteral("odd"));
    EXPECT_EQ(pm::rowTag(table().topLevelItem(1)), QString());
    EXPECT_EQ(table().topLevelItem(0)->background(1).color(), QColor("#FFFFBB"));
    // No link: 0 is reported.
    ASSERT_TRUE(panel->captureLinks(U"没有链接", {}, nullptr));
    EXPECT_EQ(host.last(), QStringLiteral("已成功捕获到@10@1条链接！"));

    for (const char* bad : {"", "/s/(*"}) {
        rules().ctrl_entryExpression->setText(QString::fromUtf8(bad));
        host.statuses.clear();
        EXPECT_FALSE(panel->captureLinks(U"/s/x", {}, nullptr));
        EXPECT_EQ(host.last(), QStringLiteral("表达式为@2空@2或填写不正确！"));
    }
    EXPECT_EQ(panel->rowCount(), 3);
}

TEST_F(Fixture, AnInvalidStageEntryIsReportedOncePerCapture) {
    build();
    rules().ctrl_comboScreen->setCurrentIndex(rules().ctrl_comboScreen->count() - 1);
    rules().onChangeScreen();
    rules().ctrl_entryExpression->setText(QStringLiteral("https://*"));
    rules().ctrl_entryCode->setText(QStringLiteral("提取码"));
    transform::StageOptions stage;
    stage.filterOrder = 2; // per link, and again for the text the codes are read from
    stage.filterCode = U"(";
    stage.replaceOrder = 2;
    stage.find = U"(a)";
    stage.replacement = U"\\2";
    stage.regular = true;
    transform::StageReport report;
    report.problems.push_back(U"earlier");
    ASSERT_TRUE(panel->captureLinks(U"https://a.example/1 提取码：ab12\nhttps://a.example/2\nhttps://a.example/3",
                                    stage, &report));
    EXPECT_EQ(panel->rowCount(), 3);
    ASSERT_EQ(report.problems.size(), 3u); // what was there, the filter, the replacement
    EXPECT_EQ(report.problems[0], U"earlier");
    EXPECT_NE(report.problems[1], report.problems[2]);
    EXPECT_EQ(column(2)[0], "ab12");
}

TEST_F(Fixture, CustomRuleIsNamedCustom) {
    build();
    rules().ctrl_entryExpression->setText(QStringLiteral("https://*"));
    ASSERT_TRUE(panel->captureLinks(U"https://a.example/1", {}, nullptr));
    EXPECT_EQ(column(4), (std::vector<std::string>{"自定义"}));
}

TEST_F(Fixture, SeveralRulesMergeInTextOrderAndSkipMissingOnes) {
    addRule(dir.db(), "全部", "https://*", std::int64_t(1));
    addRule(dir.db(), "网盘", "https://pan.example/s/*", std::int64_t(2), "提取码");
    build();
    rules().setCurrentIndex(1);
    EXPECT_EQ(host.last(), QStringLiteral("当前已切换到【@2链接复合筛选模式@2】"));
    host.statuses.clear();
    EXPECT_FALSE(panel->captureLinks(U"https://pan.example/s/abc", {}, nullptr)); // nothing ticked
    EXPECT_TRUE(host.statuses.empty());
    rules().listChkBoxes[1]->setChecked(true);
    rules().listChkBoxes[0]->setChecked(true);
    rules().modifyScreenSelecte(2, 77, true); // a rule id that no longer exists
    ASSERT_TRUE(panel->captureLinks(U"https://x.example/1\nhttps://pan.example/s/abc 提取码：ab12", {}, nullptr));
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://x.example/1", "https://pan.example/s/abc",
                                                   "https://pan.example/s/abc"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"全部", "全部", "网盘"}));
    EXPECT_EQ(host.last(), QStringLiteral("已成功捕获到@13@1条链接！"));
    rules().setCurrentIndex(0);
    EXPECT_EQ(host.last(), QStringLiteral("当前已切换到【@2链接单个筛选模式@2】"));
}

TEST_F(Fixture, CommandsWithoutSelection) {
    build();
    fill({"a", "b"});
    for (QToolButton* b : {panel->buttons()[0], panel->buttons()[1], panel->buttons()[2]}) {
        host.statuses.clear();
        b->click();
        EXPECT_EQ(host.last(), QStringLiteral("请选择链接后再进行操作！"));
    }
    EXPECT_TRUE(host.clipboard.empty());
    EXPECT_EQ(host.stops, 0);
    panel->deleteHyperlink();
    EXPECT_EQ(host.last(), QStringLiteral("请选择要删除的链接！"));
    EXPECT_TRUE(host.scripted.asked.empty());
    panel->moveTopHyperlink();
    EXPECT_EQ(host.last(), QStringLiteral("已成功将@20@2个链接置顶！"));
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://a", "https://b"}));
}

TEST_F(Fixture, MovesKeepTheSelectionAndRenumber) {
    build();
    fill({"1", "2", "3", "4", "5"});
    select({1, 3});
    panel->moveTopHyperlink();
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://2", "https://4", "https://1", "https://3", "https://5"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(pm::selectedRows(&table()), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(host.last(), QStringLiteral("已成功将@22@2个链接置顶！"));
    panel->moveBottomHyperlink();
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://1", "https://3", "https://5", "https://2", "https://4"}));
    EXPECT_EQ(pm::rowTag(table().topLevelItem(3)), QString());
    EXPECT_EQ(pm::rowTag(table().topLevelItem(4)), QStringLiteral("odd"));
    select({0, 1, 3});
    panel->moveUpHyperlink();
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://1", "https://3", "https://2", "https://5", "https://4"}));
    EXPECT_EQ(host.last(), QStringLiteral("已成功将@23@2个链接上移一格！"));
    select({1, 3, 4});
    panel->moveDownHyperlink();
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://1", "https://2", "https://3", "https://5", "https://4"}));
    EXPECT_EQ(host.last(), QStringLiteral("已成功将@23@2个链接下移一格！"));
}

TEST_F(Fixture, DeleteAsksAndRestripes) {
    build();
    fill({"1", "2", "3", "4", "5"});
    select({1, 2});
    host.scripted.answers = {Answer::No};
    panel->deleteHyperlink();
    EXPECT_EQ(panel->rowCount(), 5);
    ASSERT_EQ(host.scripted.asked.size(), 1u);
    EXPECT_EQ(host.scripted.asked[0].title, QStringLiteral("删除链接"));
    EXPECT_EQ(host.scripted.asked[0].text, QStringLiteral("是否确定要删除选中的链接？\n当前已选中2条链接！"));
    host.scripted.answers = {Answer::Yes};
    panel->deleteHyperlink();
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://1", "https://4", "https://5"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(pm::rowTag(table().topLevelItem(0)), QStringLiteral("odd"));
    EXPECT_EQ(pm::rowTag(table().topLevelItem(1)), QString());
    EXPECT_EQ(pm::rowTag(table().topLevelItem(2)), QStringLiteral("odd"));
    EXPECT_EQ(host.last(), QStringLiteral("已成功删除@12@1条捕获到的链接信息！"));

    host.scripted.answers = {Answer::No};
    panel->cleanAllHyperlinks();
    EXPECT_EQ(panel->rowCount(), 3);
    host.scripted.answers = {Answer::Yes};
    panel->cleanAllHyperlinks();
    EXPECT_EQ(panel->rowCount(), 0);
    EXPECT_EQ(host.last(), QStringLiteral("已成功清空@13@1条捕获到的链接信息！"));
    EXPECT_EQ(host.scripted.asked.back().text, QStringLiteral("是否确定要清空所有链接？"));
}

TEST_F(Fixture, CleanRepeatKeepsTheRichestRow) {
    addRule(dir.db(), "网盘", "https://pan.example/s/*", std::int64_t(1), "提取码");
    build();
    rules().ctrl_comboRemarks->setCurrentIndex(1);
    // L without code, M, L with a code and a short remark, L with an equally long code and
    // the longer remark (the line above it).
    ASSERT_TRUE(panel->captureLinks(U"https://pan.example/s/L\n其它\nhttps://pan.example/s/M 提取码：efgh\n"
                                    U"x https://pan.example/s/L 提取码：abcd\nhttps://pan.example/s/L 提取码：wxyz",
                                    {}, nullptr));
    ASSERT_EQ(panel->rowCount(), 4);
    EXPECT_EQ(column(2), (std::vector<std::string>{"", "efgh", "abcd", "wxyz"}));
    panel->cleanRepeat();
    EXPECT_EQ(host.last(), QStringLiteral("已经删除@1 2 @1个重复的链接！"));
    EXPECT_EQ(column(1), (std::vector<std::string>{"https://pan.example/s/M", "https://pan.example/s/L"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column(3)[1], "x https://pan.example/s/L 提取码：abcd");
    panel->cleanRepeat();
    EXPECT_EQ(host.last(), QStringLiteral("未发现存在重复的链接！"));
}

TEST_F(Fixture, CopyOpenAndOpenAndCopy) {
    test::TempDir bin;
    const test::OpenRecorder opener(bin);
    addRule(dir.db(), "网址", "[a-z]+:*", std::int64_t(1), "提取码");
    build();
    // The link without a code stands more than 100 characters away from the other's code.
    const std::u32string filler(120, U'中');
    ASSERT_TRUE(panel->captureLinks(U"https://pan.example/s/a 提取码：ab12\n" + filler +
                                        U"\nhttps://pan.example/s/b\njavascript:alert(1)",
                                    {}, nullptr));
    ASSERT_EQ(panel->rowCount(), 3);
    select({1});
    panel->copyCode2Clipboard();
    EXPECT_EQ(host.clipboard.back(), U"");
    EXPECT_EQ(host.last(), QStringLiteral("已将提取码：“@2@2”复制到剪切板中。"));

    select({2, 0}); // the topmost selected row counts
    auto code = panel->openUrl();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, U"ab12");
    EXPECT_EQ(host.last(), QStringLiteral("正在用浏览器打开“@1https://pan.example/s/a@1”网址。"));
    test::runEventsUntil([&] { return !host.last().startsWith(QStringLiteral("正在")); });
    EXPECT_EQ(host.last(), QStringLiteral("已在浏览器中打开“@1https://pan.example/s/a@1”网址。"))
        << "once the launcher has ended with success";
    EXPECT_EQ(opener.opened(), "https://pan.example/s/a\n");

    host.listening = true;
    host.statuses.clear();
    select({0});
    panel->openAndCopy();
    EXPECT_EQ(host.stops, 1);
    EXPECT_FALSE(host.listening);
    EXPECT_EQ(host.clipboard.back(), U"ab12");
    ASSERT_EQ(host.statuses.size(), 3u);
    EXPECT_EQ(host.statuses[1].message, QStringLiteral("已对系统剪切板@1停止监听@1！"));
    EXPECT_TRUE(host.statuses[2].append);
    EXPECT_EQ(host.statuses[2].message, QStringLiteral("同时将提取码：“@2ab12@2”复制到剪切板中。"));
    test::runEventsUntil([&] { return host.statuses.size() >= 5u; });
    ASSERT_EQ(host.statuses.size(), 5u);
    EXPECT_EQ(host.statuses[3].message, QStringLiteral("已在浏览器中打开“@1https://pan.example/s/a@1”网址。"));
    EXPECT_EQ(host.statuses[4].message, QStringLiteral("同时将提取码：“@2ab12@2”复制到剪切板中。"));
    EXPECT_EQ(host.clipboard.back(), U"ab12");

    // Not a web address: nothing is opened, nothing copied, listening untouched.
    host.listening = true;
    const auto copies = host.clipboard.size();
    select({2});
    panel->openAndCopy();
    EXPECT_TRUE(host.last().contains(QStringLiteral("javascript:alert(1)")));
    EXPECT_EQ(host.clipboard.size(), copies);
    EXPECT_TRUE(host.listening);
}

// A launcher that fails (no browser, or one that refuses to start: xdg-open then ends with
// a failure) is never reported as success: the status line says so and what to do, and
// the link goes on the clipboard; open-and-copy names the code as well. A launcher that
// cannot even be started is the same.
TEST_F(Fixture, AFailingLauncherIsReportedAndTheLinkCopied) {
    test::TempDir bin;
    const test::OpenRecorder failing(bin, 3, "no-browser");
    const std::string missing = test::OpenRecorder::utf8(bin / "missing-launcher");
    addRule(dir.db(), "网址", "https://*", std::int64_t(1), "提取码");
    build();
    ASSERT_TRUE(panel->captureLinks(U"https://pan.example/s/a 提取码：ab12", {}, nullptr));
    select({0});
    struct Case {
        std::string launcher;
        QString reason;
    };
    for (const Case& c : {Case{failing.command, QString::fromStdString(failing.command) + QStringLiteral(" 返回 3")},
                          Case{missing, QStringLiteral("无法启动 ") + QString::fromStdString(missing)}}) {
        SCOPED_TRACE(c.launcher);
        pm::setOpenCommand(c.launcher);
        host.statuses.clear();
        host.clipboard.clear();
        panel->openUrl();
        test::runEventsUntil([&] { return !host.last().startsWith(QStringLiteral("正在")); });
        EXPECT_EQ(host.last(),
                  QStringLiteral("@1未能打开浏览器@1（%1），链接已复制到剪切板，请粘贴到浏览器的地址栏中打开。")
                      .arg(c.reason));
        ASSERT_FALSE(host.clipboard.empty());
        EXPECT_EQ(host.clipboard.back(), U"https://pan.example/s/a");
        for (const auto& s : host.statuses) EXPECT_FALSE(s.message.startsWith(QStringLiteral("已在浏览器中打开")));

        host.statuses.clear();
        panel->openAndCopy();
        EXPECT_EQ(host.clipboard.back(), U"ab12") << "the code first, as when it opens";
        test::runEventsUntil([&] { return host.last().contains(QStringLiteral("未能打开浏览器")); });
        EXPECT_TRUE(host.last().endsWith(QStringLiteral("，提取码：“@2ab12@2”。"))) << host.last().toStdString();
        EXPECT_EQ(host.clipboard.back(), U"https://pan.example/s/a") << "then the link replaces it";
    }
    EXPECT_EQ(failing.opened(), "https://pan.example/s/a\nhttps://pan.example/s/a\n")
        << "the failing launcher was handed the link";
}

// The reason in the failure message says what the desktop's launcher said, in words where
// its answer has a documented meaning.
TEST(LaunchFailureReason, SaysWhatTheLauncherAnswered) {
    using K = pm::OpenOutcome::Kind;
    struct Case {
        pm::OpenOutcome outcome;
        const char* reason;
    };
    const Case cases[] = {
        {{K::Failed, "xdg-open", 3, false}, "xdg-open 返回 3：没有找到可用的浏览器或打开程序"},
        {{K::Failed, "xdg-open", 4, false}, "xdg-open 返回 4：浏览器或打开程序运行失败"},
        {{K::Failed, "xdg-open", 1, false}, "xdg-open 返回 1"},
        {{K::Failed, "/opt/my-opener", 3, false}, "/opt/my-opener 返回 3"},
        {{K::Failed, "xdg-open", 9, true}, "xdg-open 被信号 9 终止"},
        {{K::NotStarted, "xdg-open", 2, false}, "无法启动 xdg-open"},
        // The Windows shell (no launcher of ours): ShellExecute's answers.
        {{K::NotStarted, "", 31, false}, "系统中没有与之关联的打开程序"},
        {{K::NotStarted, "", 5, false}, "系统拒绝访问"},
        {{K::NotStarted, "", 29, false}, "系统的打开程序出错，错误 29"},
    };
    for (const Case& c : cases) EXPECT_EQ(launchFailureReason(c.outcome), QString::fromUtf8(c.reason));
}

TEST_F(Fixture, CtrlAThenEscape) {
    build();
    fill({"a", "b", "c"});
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QApplication::sendEvent(&table(), &ctrlA);
    EXPECT_EQ(pm::selectedRows(&table()).size(), 3u);
    QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&table(), &esc);
    EXPECT_TRUE(pm::selectedRows(&table()).empty());
}

TEST_F(Fixture, TableLayoutAndButtons) {
    build();
    EXPECT_EQ(table().columnCount(), 5);
    EXPECT_EQ(table().headerItem()->text(3), QStringLiteral("备注"));
    EXPECT_EQ(table().columnWidth(0), 30);
    EXPECT_EQ(table().columnWidth(1), 300);
    EXPECT_EQ(table().columnWidth(4), 80);
    EXPECT_EQ(table().selectionMode(), QAbstractItemView::ExtendedSelection);
    ASSERT_EQ(panel->buttons().size(), 13u);
    EXPECT_EQ(host.tooltips[panel->buttons()[3]],
              QStringLiteral("@1删除@1捕获到的@1重复@1链接\n将保留捕获信息最多的记录"));
    EXPECT_EQ(host.tooltips[rules().ctrl_comboScreen],
              QStringLiteral("选择要套用的@1链接筛选@1模式\n【@2自定义@2】时可手动设定\n各模式下均支持@2临时改动@2"));
    fill({"a"});
    EXPECT_EQ(table().visualItemRect(table().topLevelItem(0)).height(), 18);
}

TEST_F(Fixture, TheWholeNoteIsReachableBesideTheFirstTwoRows) {
    const std::string longNote = "这条规则的说明很长：提取码在链接后面，备注取链接前一行的标题文字，域名可以省略，"
                                 "<b>标记</b>按原样显示。最后一句。";
    addRule(dir.db(), "网盘", "/s/*", std::int64_t(1), "", "", 0, longNote);
    build();
    panel->resize(675, 440); // the link tab inside the fixed main window
    panel->show();
    QApplication::processEvents();
    QLabel* note = rules().ctrl_labelNote;
    QScrollArea* area = rules().ctrl_scrollNote;
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_EQ(note->text(), QString::fromStdString(longNote));
    for (int entry : {0, 1}) { // the stored rule, then the custom rule
        rules().ctrl_comboScreen->setCurrentIndex(entry);
        rules().onChangeScreen();
        QApplication::processEvents();
        // Beside the first two rows, above the third.
        const QPoint areaBottom = area->mapTo(panel.get(), QPoint(0, area->height()));
        const QPoint thirdTop = rules().ctrl_entryCode->mapTo(panel.get(), QPoint(0, 0));
        EXPECT_LE(areaBottom.y(), thirdTop.y()) << entry;
        const QPoint areaTop = area->mapTo(panel.get(), QPoint(0, 0));
        const QPoint firstTop = rules().ctrl_entryExpression->mapTo(panel.get(), QPoint(0, 0));
        EXPECT_LE(std::abs(areaTop.y() - firstTop.y()), 4) << entry;
        // Every line is laid out, and the lines below the visible part can be scrolled to.
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << entry;
        EXPECT_EQ(area->verticalScrollBar()->maximum(), std::max(0, note->height() - area->viewport()->height()))
            << entry;
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << entry; // both notes are longer than two rows
        EXPECT_LE(note->width(), 214) << entry;
    }
}

// A link or remark of megabytes: the cell paints a shortened text, the row keeps the whole
// value for copy, open, de-duplication and export, the status line quotes it short.
TEST_F(Fixture, LongValuesArePaintedShortAndKeptWhole) {
    test::TempDir bin;
    const test::OpenRecorder opener(bin);
    addRule(dir.db(), "网址", "https://*", std::int64_t(1), "提取码", "", 1);
    build();
    const std::u32string longLink = U"https://pan.example/s/" + std::u32string(2 * 1024 * 1024, U'a');
    const std::u32string longRemark = std::u32string(100000, U'注') + U"\U0001F600";
    ASSERT_TRUE(
        panel->captureLinks(longRemark + U"\n" + longLink + U" 提取码：ab12\n" + longLink + U"\n", {}, nullptr));
    ASSERT_EQ(panel->rowCount(), 2);
    EXPECT_EQ(table().topLevelItem(0)->text(1).size(), static_cast<qsizetype>(longLink.size()));

    auto shown = [&](int column) {
        auto* d = qobject_cast<QStyledItemDelegate*>(table().itemDelegateForIndex(table().model()->index(0, column)));
        EXPECT_NE(d, nullptr);
        return d ? d->displayText(table().topLevelItem(0)->text(column), QLocale()) : QString();
    };
    for (int column : {1, 3}) {
        SCOPED_TRACE(column);
        const QString text = shown(column);
        EXPECT_EQ(text.size(), pm::INT_MAX_PAINTED_CHARS + 1);
        EXPECT_EQ(text.back(), QChar(0x2026));
    }
    // The narrow code column has a delegate of its own, shortening as well.
    table().topLevelItem(0)->setText(2, QString(50000, QLatin1Char('c')));
    EXPECT_EQ(shown(2).size(), pm::INT_MAX_PAINTED_CHARS + 1);
    table().topLevelItem(0)->setText(2, QStringLiteral("ab12"));
    EXPECT_EQ(shown(2), QStringLiteral("ab12"));
    EXPECT_EQ(pm::paintedText(QStringLiteral("short")), QStringLiteral("short"));
    const QString pair = QString(pm::INT_MAX_PAINTED_CHARS - 1, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(pm::paintedText(pair + QStringLiteral("tail")).size(), pm::INT_MAX_PAINTED_CHARS)
        << "the pair is not split";

    const auto rows = panel->rows();
    EXPECT_TRUE(rows[0].link == longLink);
    EXPECT_TRUE(rows[0].remarks == longRemark);
    select({0});
    panel->openUrl(); // the status line quotes the link, opened or not
    EXPECT_LT(host.last().size(), pm::INT_MAX_QUOTED_CHARS + 40);
    EXPECT_TRUE(host.last().contains(QChar(0x2026)));
    panel->cleanRepeat();
    ASSERT_EQ(panel->rowCount(), 1) << "the two rows are one link";
    EXPECT_EQ(panel->rows()[0].code, U"ab12") << "the row with the code stays";
    EXPECT_TRUE(panel->rows()[0].link == longLink);
}

// Once the table is longer than the window, the row of a new capture is scrolled into
// view; a user who scrolled up keeps the view.
TEST_F(Fixture, TableFollowsNewRowsUnlessScrolledAway) {
    build();
    panel->resize(675, 440);
    panel->show();
    QApplication::processEvents();
    QScrollBar* bar = table().verticalScrollBar();
    for (int i = 0; i < 12; ++i) {
        fill({"a.example/" + std::to_string(3 * i), "a.example/" + std::to_string(3 * i + 1),
              "a.example/" + std::to_string(3 * i + 2)});
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bar->maximum()) << i;
    }
    ASSERT_GT(bar->maximum(), 0);
    QTreeWidgetItem* newest = table().topLevelItem(table().topLevelItemCount() - 1);
    EXPECT_TRUE(table().viewport()->rect().contains(table().visualItemRect(newest)));

    bar->setValue(0);
    fill({"b.example/1"});
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    newest = table().topLevelItem(table().topLevelItemCount() - 1);
    EXPECT_FALSE(table().viewport()->rect().intersects(table().visualItemRect(newest)));
}

// A long expression or keyword set put into its field by choosing a rule shows its start;
// what the user types still scrolls with the cursor.
TEST_F(Fixture, FieldsShowTheStartOfAChosenRule) {
    const std::string longExpr = "https://pan.example/(?:s|share|init)/" + std::string(120, 'x') + "*";
    addRule(dir.db(), "网盘", longExpr, std::int64_t(1), "提取码|访问码|(?<!解压)密码|pwd=" + std::string(60, 'k'),
            "https://pan.example/" + std::string(80, 'd'));
    build();
    panel->resize(675, 440);
    panel->show();
    QApplication::processEvents();
    for (QLineEdit* e : {rules().ctrl_entryExpression, rules().ctrl_entryCode, rules().ctrl_entryDomain}) {
        ASSERT_GT(e->fontMetrics().horizontalAdvance(e->text()), e->width()) << "the text must not fit";
        EXPECT_EQ(e->cursorPosition(), 0) << e->text().left(20).toStdString();
    }
    QLineEdit* e = rules().ctrl_entryExpression;
    QApplication::setActiveWindow(panel.get());
    e->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(e->hasFocus());
    e->end(false);
    e->insert(QStringLiteral("yz"));
    EXPECT_EQ(e->cursorPosition(), e->text().size()) << "typing keeps the cursor where it types";
}

// A cell cut off by its column shows its whole value as a tooltip; a cell shown whole
// has none, nor has any cell when tooltips are off.
TEST_F(Fixture, CutCellsHaveTheirWholeValueAsTooltip) {
    build();
    panel->resize(675, 440);
    panel->show();
    const std::string tail(150, 'q');
    fill({"short.example/a", "long.example/" + tail});
    QApplication::processEvents();
    const QModelIndex cut = table().model()->index(1, 1);
    const QModelIndex whole = table().model()->index(0, 1);
    EXPECT_EQ(panel->cutCellText(cut), QString::fromStdString("https://long.example/" + tail));
    EXPECT_TRUE(panel->cutCellText(whole).isEmpty());
    EXPECT_TRUE(panel->cutCellText(table().model()->index(0, 0)).isEmpty()) << "the index 1";

    host.options.tipTime = 8;
    const QString tip = panel->cellToolTipText(cut);
    EXPECT_EQ(QString(tip).remove(QLatin1Char('\n')), QString::fromStdString("https://long.example/" + tail));
    for (const QString& line : tip.split(QLatin1Char('\n'))) EXPECT_LE(line.size(), 80);
    EXPECT_TRUE(panel->cellToolTipText(whole).isEmpty());
    host.options.tipTime = 0;
    EXPECT_TRUE(panel->cellToolTipText(cut).isEmpty()) << "tooltips are off";

    // The pointer resting on the cut cell brings the tooltip up.
    host.options.tipTime = 8;
    const QPoint pos = table().visualRect(cut).center();
    QHelpEvent help(QEvent::ToolTip, pos, table().viewport()->mapToGlobal(pos));
    QApplication::sendEvent(table().viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), tip);
    QToolTip::hideText();
}

// The multi-rule list shows whole lines, however it is scrolled, and ticks all or none.
TEST_F(Fixture, MultiRuleListShowsWholeLinesAndTicksAllOrNone) {
    for (int i = 1; i <= 11; ++i) addRule(dir.db(), "规则" + std::to_string(i), "x*", std::int64_t(i));
    build(0, {3});
    panel->resize(675, 440);
    panel->show();
    rules().setCurrentIndex(1);
    QApplication::processEvents();
    QScrollArea* area = rules().ctrl_scrollMulti();
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "four lines do not fit";
    const int pitch = rules().linePitch();
    for (int v : {0, 1, pitch / 2 + 1, pitch, pitch + 3, bar->maximum() - 1, bar->maximum()}) {
        bar->setValue(v);
        QApplication::processEvents();
        EXPECT_EQ(bar->value() % pitch, 0) << "scrolled to " << v;
        int shown = 0;
        for (QCheckBox* box : rules().listChkBoxes) {
            const QRect r(box->mapTo(area->viewport(), QPoint(0, 0)), box->size());
            const QRect view = area->viewport()->rect();
            EXPECT_TRUE(view.contains(r) || !view.intersects(r)) << box->text().toStdString() << " at " << v;
            shown += view.contains(r);
        }
        EXPECT_GE(shown, 3) << "at least one whole line at " << v;
    }
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(area->viewport()->rect().contains(
        QRect(rules().listChkBoxes.back()->mapTo(area->viewport(), QPoint(0, 0)), rules().listChkBoxes.back()->size())))
        << "the last line is reached";

    rules().ctrl_butTickAll->click();
    std::vector<std::int64_t> all{3};
    for (std::int64_t id = 1; id <= 11; ++id)
        if (id != 3) all.push_back(id);
    EXPECT_EQ(rules().listChkValue(), all) << "the ticked one first, then the others in list order";
    for (QCheckBox* box : rules().listChkBoxes) EXPECT_TRUE(box->isChecked());
    rules().ctrl_butTickNone->click();
    EXPECT_TRUE(rules().listChkValue().empty());
    for (QCheckBox* box : rules().listChkBoxes) EXPECT_FALSE(box->isChecked());
}

// The link tab's fields take a 40,028-character expression whole, stored or typed, and the
// capture applies it; a stored expression too long to be read is named on the status line
// instead of showing as an empty field without a word.
TEST_F(Fixture, LongExpressionsAreShownWholeOrNamed) {
    std::string expression = "https://pan.example/s/*(";
    while (expression.size() < 40000) expression += "a|";
    expression += "b)";
    addRule(dir.db(), "长表达式", expression, std::int64_t(1));
    addRule(dir.db(), "太长", "https://x.example/*" + std::string(1024 * 1024, 'x'), std::int64_t(2));
    diagnostics::Recorder quiet;
    build(0);
    EXPECT_EQ(rules().ctrl_entryExpression->text().toStdString(), expression);
    ASSERT_TRUE(panel->captureLinks(U"看 https://pan.example/s/k1b 这里", {}, nullptr));
    EXPECT_EQ(column(1), std::vector<std::string>{"https://pan.example/s/k1b"});
    host.statuses.clear();
    rules().ctrl_comboScreen->setCurrentIndex(1);
    rules().onChangeScreen();
    EXPECT_TRUE(rules().ctrl_entryExpression->text().isEmpty());
    ASSERT_FALSE(host.statuses.empty());
    EXPECT_EQ(host.statuses.back().message,
              QStringLiteral("筛选规则“@2太长@2”的@1表达式@1有@21025KB@2，超过了可以读取的@264KB@2，未能显示！"));
    // Typed into the custom rule's field, as long as quenlor-cli's --expr can be.
    rules().ctrl_comboScreen->setCurrentIndex(rules().ctrl_comboScreen->count() - 1);
    rules().onChangeScreen();
    const QString typed = QString::fromStdString(expression) + QString(60000, u'c');
    rules().ctrl_entryExpression->setText(typed);
    EXPECT_EQ(rules().ctrl_entryExpression->text(), typed);
}
