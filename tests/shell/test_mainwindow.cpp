// The main window: placement, title, icon, toolbar, tabs and images.
#include "fixture.h"
#include "common/events.h"
#include "common/tempdir.h"
#include "ui/asker.h"

#include "shell/chinese.h"
#include "ui/tooltip.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QAbstractButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quenlor;
using namespace quenlor::test;

namespace {
const QString kIdle = QStringLiteral("Quenlor    \u2014\u2014V1.0.0 ");
const QString kListening = QStringLiteral("Quenlor    \u2014\u2014V1.0.0 【监听中】");
const char* kButtons[] = {"新建", "捕获", "开始", "停止", "筛选", "设置", "关于"};
} // namespace

TEST(MainWindow, CentredFixedSize) {
    EXPECT_EQ(QPoint(617, 265), main::centredPosition(QSize(1920, 1080)));
    EXPECT_EQ(QPoint(-2, -1), main::centredPosition(QSize(680, 548))); // truncated towards zero
    ShellFixture f;
    MainDeps d = f.deps();
    d.screenSize = QSize(1920, 1080);
    main w(d);
    w.show();
    EXPECT_EQ(QPoint(617, 265), w.pos());
    EXPECT_EQ(QSize(685, 550), w.size());
    EXPECT_EQ(QSize(685, 550), w.minimumSize());
    EXPECT_EQ(QSize(685, 550), w.maximumSize());
}

TEST(MainWindow, LayoutAndToolbar) {
    ShellFixture f;
    copyImages(f.dir.path());
    main w(f.deps());
    w.show();
    // Toolbar: separator, four commands, separator, two windows, separator, About.
    QStringList order;
    for (QAction* a : w.toolBar()->actions()) {
        if (a->isSeparator())
            order << QStringLiteral("|");
        else if (auto* b = qobject_cast<QToolButton*>(w.toolBar()->widgetForAction(a)))
            order << b->text();
    }
    EXPECT_EQ(QStringLiteral("|,新建,捕获,开始,停止,|,筛选,设置,|,关于"), order.join(QLatin1Char(',')));
    for (const char* label : kButtons) {
        QToolButton* b = w.toolButton(QString::fromUtf8(label));
        ASSERT_NE(nullptr, b) << label;
        EXPECT_FALSE(b->icon().isNull()) << label;
        EXPECT_EQ(Qt::ToolButtonIconOnly, b->toolButtonStyle()) << label;
    }
    // Every button but "关于" has its tooltip.
    for (const char* label : kButtons) {
        bool hasTip = toolTipOf(w.toolButton(QString::fromUtf8(label))) != nullptr;
        EXPECT_EQ(std::string(label) != "关于", hasTip) << label;
    }
    ASSERT_EQ(2, w.tabs()->count());
    EXPECT_EQ(QStringLiteral(" 链接捕获 "), w.tabs()->tabText(0));
    EXPECT_EQ(QStringLiteral(" 文本捕获 "), w.tabs()->tabText(1));
    EXPECT_FALSE(w.tabs()->tabIcon(0).isNull());
    EXPECT_FALSE(w.tabs()->tabIcon(1).isNull());
    EXPECT_EQ(0, w.tabs()->currentIndex());
    EXPECT_EQ(0, w.intModel());
    // Status line: at the bottom, read-only, the two emphasis styles.
    QTextEdit* status = w.statusLine();
    EXPECT_TRUE(status->isReadOnly());
    EXPECT_EQ(w.height(), status->geometry().bottom() + 1);
    EXPECT_LT(status->height(), 60);
    EXPECT_EQ(kIdle, w.windowTitle());
    EXPECT_EQ(0, w.iconMode());
}

TEST(MainWindow, MissingImagesLeaveTextLabels) {
    ShellFixture f; // no images folder
    const quenlor::diagnostics::Recorder diagnosticLines;
    main w(f.deps());
    std::string out = diagnosticLines.text();
    w.show();
    for (const char* label : kButtons) {
        QToolButton* b = w.toolButton(QString::fromUtf8(label));
        EXPECT_TRUE(b->icon().isNull()) << label;
        EXPECT_EQ(Qt::ToolButtonTextOnly, b->toolButtonStyle()) << label;
        EXPECT_EQ(QString::fromUtf8(label), b->text());
    }
    EXPECT_TRUE(w.tabs()->tabIcon(0).isNull());
    EXPECT_EQ(QStringLiteral(" 链接捕获 "), w.tabs()->tabText(0));
    EXPECT_NE(std::string::npos, out.find("link.png"));
    // The built-in icon does not come from the folder; listening keeps it.
    EXPECT_EQ(0, w.iconMode());
    w.start(1);
    EXPECT_TRUE(w.isListening());
    EXPECT_EQ(kListening, w.windowTitle());
    EXPECT_EQ(0, w.iconMode()); // "start.ico" cannot be used: the icon stays
    w.stop(1);
}

// The text tab's buttons show their image alone; without the images, their labels.
TEST(MainWindow, TextTabButtonsShowTheImageAlone) {
    const std::pair<const char*, const char*> buttons[] = {
        {"ctrl_butUndo", "撤消"}, {"ctrl_butCopy", "复制"}, {"ctrl_butClean", "清空"}, {"ctrl_butExport", "导出"}};
    for (bool images : {true, false}) {
        ShellFixture f;
        if (images) copyImages(f.dir.path());
        const quenlor::diagnostics::Recorder diagnosticLines;
        main w(f.deps());
        for (const auto& [name, label] : buttons) {
            auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name));
            ASSERT_NE(nullptr, b) << name;
            EXPECT_EQ(images, !b->icon().isNull()) << name;
            EXPECT_EQ(images ? QString() : QString::fromUtf8(label), b->text()) << name;
        }
    }
}

TEST(MainWindow, ListeningStates) {
    ShellFixture f;
    copyImages(f.dir.path());
    main w(f.deps());
    w.show();
    QToolButton* cap = w.toolButton(QStringLiteral("捕获"));
    EXPECT_TRUE(cap->isEnabled());

    w.toolButton(QStringLiteral("开始"))->click();
    EXPECT_TRUE(w.isListening());
    EXPECT_FALSE(cap->isEnabled());
    EXPECT_EQ(kListening, w.windowTitle());
    EXPECT_EQ(1, w.iconMode());
    EXPECT_EQ("[plain:已经开始对系统剪切板进行][Empha1:监听中][plain:！]", statusRuns(w.statusLine()));

    // "开始" while listening does nothing, not even a message.
    w.setStatusContent(QStringLiteral("其他"));
    w.start(1);
    EXPECT_EQ(QStringLiteral("其他"), statusText(w.statusLine()));
    EXPECT_TRUE(w.isListening());

    w.toolButton(QStringLiteral("停止"))->click();
    EXPECT_FALSE(w.isListening());
    EXPECT_TRUE(cap->isEnabled());
    EXPECT_EQ(kIdle, w.windowTitle());
    EXPECT_EQ(0, w.iconMode());
    EXPECT_EQ("[plain:已对系统剪切板][Empha1:停止监听][plain:！]", statusRuns(w.statusLine()));
    // Stopping again shows the idle state and the message again.
    w.setStatusContent(QStringLiteral("其他"));
    w.stop(1);
    EXPECT_EQ(QStringLiteral("已对系统剪切板停止监听！"), statusText(w.statusLine()));
    EXPECT_EQ(kIdle, w.windowTitle());
    // The silent forms leave the status line alone.
    w.start(0);
    w.stop(0);
    EXPECT_EQ(QStringLiteral("已对系统剪切板停止监听！"), statusText(w.statusLine()));
}

TEST(MainWindow, StopBeforeStart) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    w.stop(1);
    EXPECT_FALSE(w.isListening());
    EXPECT_EQ(kIdle, w.windowTitle());
    EXPECT_EQ(QStringLiteral("已对系统剪切板停止监听！"), statusText(w.statusLine()));
}

TEST(MainWindow, TabMessagesAndListeningGoesOn) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    w.start(0);
    w.tabs()->setCurrentIndex(1);
    EXPECT_EQ(1, w.intModel());
    EXPECT_EQ("[plain:当前已切换到【][Empha2:文本捕获模式][plain:】]", statusRuns(w.statusLine()));
    w.tabs()->setCurrentIndex(0);
    EXPECT_EQ(0, w.intModel());
    EXPECT_EQ("[plain:当前已切换到【][Empha2:链接捕获模式][plain:】]", statusRuns(w.statusLine()));
    EXPECT_TRUE(w.isListening());
    w.stop(0);
}

TEST(MainWindow, ToolbarTooltip) {
    ShellFixture f;
    copyImages(f.dir.path());
    main w(f.deps());
    w.show();
    QToolButton* b = w.toolButton(QStringLiteral("设置"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    ToolTip* tip = toolTipOf(b);
    ASSERT_NE(nullptr, tip);
    ASSERT_NE(nullptr, tip->tipWindow());
    EXPECT_EQ(QSize(105, 17), tip->tipWindow()->size());
    EXPECT_EQ(8000, tip->time()); // the window's tooltip time, in milliseconds
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(nullptr, tip->tipWindow());
}

// The export's save dialog (Qt's own where the platform has none, as here): it starts in
// the folder it is given, and all of it is in Chinese, the file list too: the column
// titles, the type of a folder, sizes and dates.
TEST(MainWindow, TheSaveDialogIsChineseAndStartsInTheGivenFolder) {
    ASSERT_TRUE(shell::installChineseTranslations(*QCoreApplication::instance()));
    const test::TempDir dir;
    const QString folder = QDir::fromNativeSeparators(QString::fromStdU16String(dir.path().u16string()));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("导出")));
    test::writeBytes(dir / "links.txt", std::string(138, 'x'));
    const auto dlg = makeSaveDialog(nullptr, QStringLiteral("保存为文本文件"), folder + QStringLiteral("/捕获数据.txt"),
                                    {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*.*)")});
    dlg->show();
    EXPECT_EQ(QDir(dlg->directory()).canonicalPath(), QDir(folder).canonicalPath());
    auto* view = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* model = view->model();
    test::runEventsUntil([&] { return model->rowCount(view->rootIndex()) == 2; });
    auto entryNamed = [&](const QString& name) {
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
            if (const QModelIndex i = model->index(r, 0, view->rootIndex()); i.data().toString() == name) return i;
        return QModelIndex();
    };
    const QModelIndex entry = entryNamed(QStringLiteral("导出"));
    ASSERT_TRUE(entry.isValid());
    EXPECT_EQ(entry.siblingAtColumn(2).data().toString(), QStringLiteral("文件夹"))
        << entry.siblingAtColumn(2).data().toString().toStdString();
    const QDateTime modified = QFileInfo(folder + QStringLiteral("/导出")).lastModified();
    EXPECT_EQ(entry.siblingAtColumn(3).data().toString(),
              QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat))
        << entry.siblingAtColumn(3).data().toString().toStdString();
    const QModelIndex file = entryNamed(QStringLiteral("links.txt"));
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(file.siblingAtColumn(1).data().toString(), QStringLiteral("138 字节"))
        << file.siblingAtColumn(1).data().toString().toStdString();
    QStringList titles;
    for (int c = 0; c < 4; ++c) titles << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("名称"), QStringLiteral("体积"), QStringLiteral("类型"),
                                   QStringLiteral("修改日期")}));
    auto* buttons = dlg->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* b : buttons->buttons())
        EXPECT_TRUE(b->text().startsWith(QStringLiteral("保存")) || b->text().startsWith(QStringLiteral("取消")))
            << b->text().toStdString();
    auto* lookIn = dlg->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("查找范围："));
}

TEST(MainWindow, ChineseButtonsAndFonts) {
    ASSERT_TRUE(shell::installChineseTranslations(*QCoreApplication::instance()));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));

    shell::installFontSubstitutions();
    // Qt keeps the substitutes in lower case.
    auto lower = [](QStringList l) {
        for (auto& s : l) s = s.toLower();
        return l;
    };
    QStringList song = lower(QFont::substitutes(QStringLiteral("宋体")));
    ASSERT_GE(song.size(), 2);
    EXPECT_EQ(QStringLiteral("simsun"), song[0]);
    EXPECT_EQ(QStringLiteral("nsimsun"), song[1]);
    QStringList yuan = lower(QFont::substitutes(QStringLiteral("幼圆")));
    ASSERT_GE(yuan.size(), 1);
    EXPECT_EQ(QStringLiteral("youyuan"), yuan[0]);
    for (const QString& family : shell::installedCjkFamilies()) {
        EXPECT_TRUE(song.contains(family.toLower()));
        EXPECT_TRUE(yuan.contains(family.toLower()));
    }
}

TEST(MainWindow, ChineseFamiliesSimSunFirstThenItsMetrics) {
    // Metrics at 48 pixels: digit, Chinese character, average character.
    const std::vector<shell::FamilyMetrics> families = {
        {QStringLiteral("Droid Sans Fallback"), 26, 48, 48},
        {QStringLiteral("文泉驿微米黑"), 27, 48, 32},
        {QStringLiteral("黑体"), 24, 48, 24},   // SimHei: Latin half as wide as Chinese
        {QStringLiteral("宋体"), 24, 48, 24},   // SimSun by its Chinese name
        {QStringLiteral("楷体"), 24.5, 48, 24}, // within rounding of half
        {QStringLiteral("Microsoft YaHei"), 26, 48, 30},
    };
    EXPECT_EQ(QStringList({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                           QStringLiteral("Microsoft YaHei"), QStringLiteral("文泉驿微米黑"),
                           QStringLiteral("Droid Sans Fallback")}),
              shell::orderChineseFamilies(families));
    EXPECT_EQ(
        QStringList({QStringLiteral("SimSun"), QStringLiteral("NSimSun")}),
        shell::orderChineseFamilies({{QStringLiteral("NSimSun"), 24, 48, 24}, {QStringLiteral("SimSun"), 24, 48, 24}}));
}

TEST(MainWindow, ChineseFamiliesAreThoseThatWriteChinese) {
    // Whatever their names: the font database's writing systems decide.
    const QStringList found = shell::installedCjkFamilies();
    for (const QString& f : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!f.startsWith(QLatin1Char('@')) && !QFontDatabase::isPrivateFamily(f)) {
            EXPECT_TRUE(found.contains(f)) << f.toStdString();
        }
    }
    for (const QString& f : found)
        EXPECT_TRUE(QFontDatabase::writingSystems(f).contains(QFontDatabase::SimplifiedChinese)) << f.toStdString();
    // The font of double-width Latin comes after the narrower one.
    const auto wide = found.indexOf(QStringLiteral("Droid Sans Fallback"));
    const auto narrow = found.indexOf(QStringLiteral("WenQuanYi Micro Hei"));
    if (wide >= 0 && narrow >= 0) {
        EXPECT_LT(narrow, wide);
    }
}
