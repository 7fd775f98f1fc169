// The tray: its toggle goes through the toolbar's commands, its icon follows the window,
// a capture while the window is out of sight gives one plain-text notice, quit runs the
// close sequence.
#include "fixture.h"
#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "shell/tray.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quenlor;
using namespace quenlor::test;

namespace {
struct Notice {
    QString title, message;
};
} // namespace

TEST(Tray, ToggleRunsTheToolbarCommands) {
    ShellFixture f;
    copyImages(f.dir.path());
    main w(f.deps());
    w.show();
    Tray tray(w, true);
    ASSERT_TRUE(tray.icon());
    EXPECT_EQ(tray.toggleAction()->text(), QStringLiteral("开始"));
    EXPECT_EQ(w.iconMode(), 0);

    tray.toggleAction()->trigger();
    EXPECT_TRUE(w.isListening());
    EXPECT_EQ(tray.toggleAction()->text(), QStringLiteral("停止"));
    // Title, window icon, status line and the 捕获 button as after a press of 开始.
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("【监听中】")));
    EXPECT_EQ(w.iconMode(), 1);
    EXPECT_EQ(statusText(w.statusLine()), QStringLiteral("已经开始对系统剪切板进行监听中！"));
    EXPECT_FALSE(w.toolButton(QStringLiteral("捕获"))->isEnabled());
    EXPECT_EQ(tray.icon()->icon().cacheKey(), w.windowIcon().cacheKey());
    EXPECT_TRUE(tray.icon()->toolTip().contains(QStringLiteral("监听中")));

    tray.toggleAction()->trigger();
    EXPECT_FALSE(w.isListening());
    EXPECT_EQ(tray.toggleAction()->text(), QStringLiteral("开始"));
    EXPECT_EQ(w.iconMode(), 0);
    EXPECT_EQ(statusText(w.statusLine()), QStringLiteral("已对系统剪切板停止监听！"));
    EXPECT_EQ(tray.icon()->icon().cacheKey(), w.windowIcon().cacheKey());

    // The toolbar's own button moves the tray's label as well.
    w.toolButton(QStringLiteral("开始"))->click();
    EXPECT_EQ(tray.toggleAction()->text(), QStringLiteral("停止"));
    w.toolButton(QStringLiteral("停止"))->click();
    EXPECT_EQ(tray.toggleAction()->text(), QStringLiteral("开始"));
}

TEST(Tray, CaptureOutOfSightGivesOnePlainNotice) {
    ShellFixture f;
    copyImages(f.dir.path());
    main w(f.deps());
    w.show();
    w.linkPanel()->rulePanel()->ctrl_entryExpression->setText(QStringLiteral("https://pan.example/s/*"));
    Tray tray(w, true);
    std::vector<Notice> notices;
    tray.setNotifier([&](const QString& t, const QString& m) { notices.push_back({t, m}); });

    // In sight: the status line says it, no notice.
    f.clip.putText(U"https://pan.example/s/a1 提取码: 1111");
    ASSERT_TRUE(captureAndWait(w));
    EXPECT_TRUE(notices.empty());

    w.showMinimized();
    f.clip.putText(U"https://pan.example/s/b2 https://pan.example/s/c3");
    ASSERT_TRUE(captureAndWait(w));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Quenlor"));
    EXPECT_EQ(notices[0].message, QStringLiteral("已成功捕获到2条链接！")); // markers removed

    // Nothing found: no notice.
    f.clip.putText(U"没有链接");
    ASSERT_TRUE(captureAndWait(w));
    EXPECT_EQ(notices.size(), 1u);

    // Hidden counts as out of sight; the text tab's message is used there.
    w.hide();
    w.tabs()->setCurrentIndex(1);
    f.clip.putText(U"第一段");
    ASSERT_TRUE(captureAndWait(w));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[1].message.startsWith(QStringLiteral("已成功追加"))) << notices[1].message.toStdString();
    EXPECT_FALSE(notices[1].message.contains(QStringLiteral("@1")));

    tray.showAction()->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}

TEST(Tray, QuitRunsTheCloseSequence) {
    ShellFixture f;
    copyImages(f.dir.path());
    main w(f.deps());
    w.show();
    Tray tray(w, true);
    tray.toggleAction()->trigger();
    ASSERT_TRUE(w.isListening());
    tray.quitAction()->trigger();
    EXPECT_FALSE(w.isListening()); // the listener was ended by the close sequence
    EXPECT_FALSE(w.isVisible());
}
