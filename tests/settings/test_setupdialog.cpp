#include "common/tempdir.h"
#include "settings/database.h"
#include "common/fakehost.h"
#include "settings/setupdialog.h"
#include "settings/store.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quenlor;
using publicMethods::getDatabFromSQL;
using publicMethods::getDatabSetup;
using publicMethods::updateDbSetup;
using quenlor::test::FakeHost;
using quenlor::test::TempDir;

namespace {

void typeAndLeave(setup& d, const QString& text, bool byFocus) {
    d.ctrl_spinTime->setEditText(text);
    if (byFocus) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d.ctrl_spinTime, &out);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(d.ctrl_spinTime, &leave);
    }
}

int setupRows(const std::filesystem::path& db) {
    return static_cast<int>(*publicMethods::cellInt(getDatabFromSQL(db, "SELECT COUNT(*) FROM setup")[0][0]));
}

struct SetupDialogTest : ::testing::Test {
    TempDir dir;
    FakeHost host;
    void SetUp() override {
        host.programFolders = dir.folders();
        host.attachTips = true;
        host.options.autoSave = true; // the stored default, so that unticking it shows
        ASSERT_TRUE(publicMethods::createTables(dir.db()));
    }
};

} // namespace

TEST_F(SetupDialogTest, OpenedWhileTooltipsAreOff) {
    setup d(host, nullptr, 0);
    EXPECT_FALSE(d.ctrl_chkTip->isChecked());
    EXPECT_FALSE(d.ctrl_spinTime->isEnabled());
    EXPECT_EQ(d.ctrl_spinTime->text(), "8");
    d.ctrl_chkTip->setChecked(true);
    EXPECT_TRUE(d.ctrl_spinTime->isEnabled());
}

TEST_F(SetupDialogTest, OpenedWithATime) {
    setup d(host, nullptr, 25);
    EXPECT_TRUE(d.ctrl_chkTip->isChecked());
    EXPECT_TRUE(d.ctrl_spinTime->isEnabled());
    EXPECT_EQ(d.ctrl_spinTime->text(), "25");
    EXPECT_EQ(d.windowTitle(), "软件设置");
    EXPECT_EQ(d.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // A fixed-size tool window: neither minimise nor maximise.
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(setup::centredOver(QRect(100, 50, 685, 550)), QPoint(327, 212));
    EXPECT_EQ(setup::centredOver(QRect(0, 0, 229, 100)), QPoint(0, -62)) << "cut toward zero";
    EXPECT_EQ(setup::centredOver(QRect(100, 50, 685, 550), QSize(240, 225)), QPoint(322, 212)) << "a wider dialog";
}

TEST_F(SetupDialogTest, HasItsFixedSize) {
    setup d(host, nullptr, 8);
    EXPECT_EQ(d.size(), QSize(230, 225));
}

// The rows begin at the top margin and follow each other closely; what the fixed height
// has to spare lies above the buttons, not above the first row.
TEST_F(SetupDialogTest, RowsStartAtTheTopWithTheButtonsAtTheBottom) {
    setup d(host, nullptr, 8);
    d.show();
    QApplication::processEvents();
    const int top = d.layout()->contentsMargins().top();
    const int firstRow = std::min(d.ctrl_chkTip->y(), d.ctrl_spinTime->y());
    EXPECT_EQ(firstRow, top);
    const int gap = d.layout()->spacing();
    EXPECT_LE(d.ctrl_chkAutoRun->y(), d.ctrl_spinTime->geometry().bottom() + 1 + gap);
    EXPECT_EQ(d.ctrl_btnOK->geometry().bottom() + 1, d.height() - d.layout()->contentsMargins().bottom());
}

TEST_F(SetupDialogTest, TheTimeTextIsNormalisedOnLeavingTheBox) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (Case c : {Case{"0", "1"}, Case{"99", "60"}, Case{"abc", "8"}, Case{"", "8"}, Case{" 12 ", "12"},
                   Case{"-5", "1"}, Case{"1.5", "8"}, Case{"99999999999999", "60"}}) {
        for (bool byFocus : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (byFocus ? " focus" : " pointer"));
            setup d(host, nullptr, 0);
            d.ctrl_chkTip->setChecked(true);
            typeAndLeave(d, QString::fromUtf8(c.typed), byFocus);
            EXPECT_EQ(d.ctrl_spinTime->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(d.intTipTime, QString::fromUtf8(c.shown).toInt()) << "the dialog's own tooltips use it";
        }
    }
}

TEST_F(SetupDialogTest, StoredOptionsAreShown) {
    ASSERT_TRUE(updateDbSetup(dir.db(), "AutoStart", "1"));
    ASSERT_TRUE(updateDbSetup(dir.db(), "Capture", "x"));
    ASSERT_TRUE(updateDbSetup(dir.db(), "EditEnable", " 2 "));
    ASSERT_TRUE(updateDbSetup(dir.db(), "AutoSave", "0"));
    ASSERT_TRUE(updateDbSetup(dir.db(), "TextCode", "GB18030"));
    setup d(host, nullptr, 8);
    EXPECT_TRUE(d.ctrl_chkAutoRun->isChecked());
    EXPECT_FALSE(d.ctrl_chkCapture->isChecked()) << "not a number: the default";
    EXPECT_TRUE(d.ctrl_chkEditable->isChecked());
    EXPECT_FALSE(d.ctrl_chkAutoSave->isChecked());
    EXPECT_EQ(d.ctrl_comboCode->currentText(), "GB18030");

    ASSERT_TRUE(updateDbSetup(dir.db(), "TextCode", "KOI8-R"));
    ASSERT_TRUE(updateDbSetup(dir.db(), "AutoSave", "maybe"));
    setup e(host, nullptr, 8);
    EXPECT_EQ(e.ctrl_comboCode->currentText(), "UTF-8");
    EXPECT_TRUE(e.ctrl_chkAutoSave->isChecked());
}

TEST_F(SetupDialogTest, EmptyTableShowsTheDefaults) {
    setup d(host, nullptr, 8);
    EXPECT_FALSE(d.ctrl_chkAutoRun->isChecked());
    EXPECT_FALSE(d.ctrl_chkCapture->isChecked());
    EXPECT_FALSE(d.ctrl_chkEditable->isChecked());
    EXPECT_TRUE(d.ctrl_chkAutoSave->isChecked());
    EXPECT_EQ(d.ctrl_comboCode->currentText(), "UTF-8");
    QStringList codes;
    for (int i = 0; i < d.ctrl_comboCode->count(); ++i) codes << d.ctrl_comboCode->itemText(i);
    EXPECT_EQ(codes, QStringList({"UTF-8", "GB2312", "GB18030", "GBK", "BIG5", "UTF-16"}));
}

TEST_F(SetupDialogTest, ConfirmingStoresAndHandsOverAndTheNextStartReadsIt) {
    host.options.tipTime = 8;
    host.options.screen = 3; // not one of the dialog's options: must stay
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<setup*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->ctrl_chkTip->setChecked(false);
        d->ctrl_chkEditable->setChecked(true);
        d->ctrl_chkAutoSave->setChecked(false);
        d->ctrl_comboCode->setCurrentText("GBK");
        d->ctrl_btnOK->click();
    });
    ASSERT_TRUE(openSetupWindow(host, nullptr, host.options));
    EXPECT_EQ(host.options.tipTime, 0);
    EXPECT_TRUE(host.options.editEnable);
    EXPECT_FALSE(host.options.autoSave);
    EXPECT_EQ(host.options.textCode, "GBK");
    EXPECT_EQ(host.strCode(), "GBK") << "the next save uses it";
    EXPECT_EQ(host.options.screen, 3);

    EXPECT_EQ(getDatabSetup(dir.db(), "TipTime"), "0");
    EXPECT_EQ(getDatabSetup(dir.db(), "EditEnable"), "1");
    EXPECT_EQ(getDatabSetup(dir.db(), "AutoSave"), "0");
    EXPECT_EQ(getDatabSetup(dir.db(), "TextCode"), "GBK");
    auto next = settings::initSetup(dir.db());
    EXPECT_EQ(next.tipTime, 0);
    EXPECT_EQ(next.textCode, "GBK");
    EXPECT_FALSE(next.autoSave);

    setup again(host, nullptr, host.options.tipTime);
    EXPECT_EQ(again.ctrl_comboCode->currentText(), "GBK");
    EXPECT_FALSE(again.ctrl_chkTip->isChecked());
}

TEST_F(SetupDialogTest, ConfirmingNormalisesTheTimeFirst) {
    setup d(host, nullptr, 8);
    d.ctrl_spinTime->setEditText("250");
    d.OK();
    ASSERT_TRUE(d.confirmed());
    EXPECT_EQ(d.values().tipTime, 60);
    EXPECT_EQ(getDatabSetup(dir.db(), "TipTime"), "60");
}

TEST_F(SetupDialogTest, CancelChangesNothing) {
    ASSERT_TRUE(updateDbSetup(dir.db(), "TextCode", "BIG5"));
    host.options.textCode = "BIG5";
    host.options.tipTime = 5;
    const settings::Options before = host.options;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<setup*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->ctrl_chkTip->setChecked(false);
        d->ctrl_chkAutoRun->setChecked(true);
        d->ctrl_comboCode->setCurrentText("UTF-16");
        d->ctrl_btnCancel->click();
    });
    EXPECT_FALSE(openSetupWindow(host, nullptr, host.options));
    EXPECT_EQ(host.options, before);
    EXPECT_EQ(getDatabSetup(dir.db(), "TextCode"), "BIG5");
    EXPECT_EQ(setupRows(dir.db()), 1) << "nothing else was written";

    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<setup*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->ctrl_chkCapture->setChecked(true);
        d->close();
    });
    EXPECT_FALSE(openSetupWindow(host, nullptr, host.options));
    EXPECT_EQ(setupRows(dir.db()), 1);
}

TEST_F(SetupDialogTest, AnUnwritableDatabaseStillHandsTheValuesOver) {
    ASSERT_TRUE(publicMethods::setDatabFromSQL(dir.db(), "CREATE TRIGGER refuse BEFORE INSERT ON setup "
                                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    setup d(host, nullptr, 8);
    d.ctrl_comboCode->setCurrentText("GBK");
    d.OK();
    EXPECT_TRUE(d.confirmed());
    EXPECT_EQ(d.values().textCode, "GBK");
    EXPECT_EQ(setupRows(dir.db()), 0);
}

// A database another program holds: the dialog opens with the defaults, meeting the lock
// once (one failed read and its lock line, not one wait per key), and OK still hands the
// values over.
TEST_F(SetupDialogTest, ALockedDatabaseIsMetOnceWhenTheDialogOpens) {
    ASSERT_TRUE(updateDbSetup(dir.db(), "AutoSave", "0"));
    ASSERT_TRUE(updateDbSetup(dir.db(), "TextCode", "GBK"));
    publicMethods::DbConnection holder(dir.db());
    holder.query("BEGIN EXCLUSIVE");
    const quenlor::diagnostics::Recorder diagnosticLines;
    {
        setup d(host, nullptr, 8);
        EXPECT_TRUE(d.ctrl_chkAutoSave->isChecked()) << "the default, not the stored 0";
        EXPECT_EQ(d.ctrl_comboCode->currentText(), QStringLiteral("UTF-8"));
        d.ctrl_chkCapture->setChecked(true);
        d.OK();
        EXPECT_TRUE(d.confirmed());
        EXPECT_TRUE(d.values().capture);
    }
    const std::string out = diagnosticLines.text();
    std::size_t reads = 0;
    for (std::size_t at = out.find("getDatabSetup:"); at != std::string::npos; at = out.find("getDatabSetup:", at + 1))
        ++reads;
    EXPECT_EQ(reads, 2u) << out;
    EXPECT_NE(out.find("getDatabSetup: system.db is locked by another program"), std::string::npos) << out;
    holder.query("ROLLBACK");
    EXPECT_EQ(getDatabSetup(dir.db(), "AutoSave"), "0") << "nothing was written through the lock";
}
