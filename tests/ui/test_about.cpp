// The About window.
#include "common/openrecorder.h"
#include "common/tempdir.h"
#include "ui/about.h"
#include "base/files.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace quenlor;
using quenlor::test::OpenRecorder;
using quenlor::test::readBytes;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

namespace {

// Centre of the character at a document position, in viewport coordinates.
QPoint charCentre(QTextEdit* edit, int position) {
    QTextCursor c(edit->document());
    c.setPosition(position);
    const QRect before = edit->cursorRect(c);
    c.setPosition(position + 1);
    const QRect after = edit->cursorRect(c);
    if (after.top() != before.top()) return before.center() + QPoint(3, 0);
    return QPoint((before.left() + after.left()) / 2, before.center().y());
}

void sendMouse(QWidget* viewport, QEvent::Type type, QPoint pos) {
    QMouseEvent e(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

TEST(AboutWindow, EveryControlAtItsPlace) {
    QWidget owner;
    owner.move(100, 60);
    about w(&owner);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("关于..."));
    EXPECT_EQ(w.size(), QSize(550, 350));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.pos(), owner.pos() + QPoint(50, 20));
    EXPECT_TRUE(w.isModal());
    EXPECT_FALSE(w.windowIcon().isNull());

    EXPECT_EQ(w.logo()->geometry(), QRect(30, 10, 80, 80));
    EXPECT_EQ(w.logo()->pixmap().size(), QSize(58, 64));
    EXPECT_EQ(w.productName()->pos(), QPoint(220, 18));
    EXPECT_EQ(w.productName()->height(), 29);
    EXPECT_EQ(w.productName()->text(), QStringLiteral("Quenlor"));
    EXPECT_TRUE(w.productName()->font().bold());
    EXPECT_EQ(w.productName()->font().pointSize(), 14);
    EXPECT_EQ(w.version()->pos(), QPoint(245, 55));
    EXPECT_EQ(w.version()->height(), 23);
    EXPECT_EQ(w.version()->text(), QStringLiteral("版本号：V1.0.0"));
    EXPECT_TRUE(w.version()->styleSheet().contains(QStringLiteral("#C000C0")));
    EXPECT_EQ(w.date()->pos(), QPoint(420, 80));
    EXPECT_EQ(w.date()->text(), QStringLiteral("2022年7月14日"));
    EXPECT_EQ(w.date()->font().pointSize(), 9);
    EXPECT_EQ(w.group()->geometry(), QRect(14, 95, 520, 200));
    EXPECT_EQ(w.group()->title(), QStringLiteral("支持作者"));
    EXPECT_EQ(w.qrCode()->parentWidget(), w.group());
    EXPECT_EQ(w.qrCode()->geometry(), QRect(2, 18, 140, 140));
    EXPECT_EQ(w.qrCode()->pixmap().size(), QSize(125, 125));
    EXPECT_EQ(w.donationText()->parentWidget(), w.group());
    EXPECT_EQ(w.donationText()->geometry(), QRect(142, 1, 366, 170));
    EXPECT_EQ(w.closeButton()->geometry(), QRect(230, 305, 77, 30));
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("关闭"));
}

TEST(AboutWindow, DonationTextWithItsStyles) {
    about w(nullptr);
    QTextEdit* t = w.donationText();
    EXPECT_TRUE(t->isReadOnly());
    EXPECT_EQ(t->font().pointSize(), 9);
    EXPECT_TRUE(t->styleSheet().contains(QStringLiteral("#FFFFEE")));
    EXPECT_EQ(t->lineWrapMode(), QTextEdit::WidgetWidth);
    const QString expected =
        QStringLiteral(
            "    软件说明。\n\n    如觉得本软件对您有帮助，可微信扫左侧二维码捐赠，捐赠为自愿行为，不强求！\n\n"
            "    本软件为免费软件，捐赠与否均不影响正常使用！捐赠目的仅为了给家人证明爱好编程不是坏毛病，"
            "一样能获得回报！^_^\n\n    本软件的最新版也可以从下方链接获得！\n    下载地址：") +
        w.url() + QStringLiteral(" 密码:" QUENLOR_ACCESS_CODE "\n");
    EXPECT_EQ(t->toPlainText(), expected);
    EXPECT_EQ(w.url(), QStringLiteral(QUENLOR_DOWNLOAD_URL));
    QString empha, link;
    for (QTextBlock b = t->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const auto f = it.fragment().charFormat();
            const QString style = f.property(QTextFormat::UserProperty).toString();
            if (style == QStringLiteral("empha")) {
                empha += it.fragment().text();
                EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
            } else if (style == QStringLiteral("link")) {
                link += it.fragment().text();
                EXPECT_EQ(f.foreground().color(), QColor(Qt::blue));
                EXPECT_TRUE(f.fontUnderline());
            }
        }
    EXPECT_EQ(empha, QStringLiteral("仅为了给家人证明爱好编程不是坏毛病，一样能获得回报"));
    EXPECT_EQ(link, w.url());
}

TEST(AboutWindow, PointerOverTheLinkIsAHandAndAClickOpensIt) {
    TempDir dir;
    OpenRecorder recorder(dir);
    about w(nullptr);
    w.show();
    QTextEdit* t = w.donationText();
    QWidget* vp = t->viewport();
    const Qt::CursorShape textShape = vp->cursor().shape();
    const int linkAt = t->toPlainText().indexOf(w.url()) + 3;
    const QPoint onLink = charCentre(t, linkAt);
    const QPoint offLink = charCentre(t, 6); // inside "软件说明"

    sendMouse(vp, QEvent::MouseMove, onLink);
    EXPECT_EQ(vp->cursor().shape(), Qt::PointingHandCursor);
    sendMouse(vp, QEvent::MouseMove, offLink);
    EXPECT_EQ(vp->cursor().shape(), textShape);

    // A click outside the link does nothing and the text stays as it is.
    const QString before = t->toPlainText();
    sendMouse(vp, QEvent::MouseButtonPress, offLink);
    sendMouse(vp, QEvent::MouseButtonRelease, offLink);
    EXPECT_EQ(recorder.opened(300), "");
    EXPECT_EQ(t->toPlainText(), before);

    sendMouse(vp, QEvent::MouseMove, onLink);
    sendMouse(vp, QEvent::MouseButtonPress, onLink);
    sendMouse(vp, QEvent::MouseButtonRelease, onLink);
    EXPECT_EQ(recorder.opened(), w.url().toStdString() + "\n");
    EXPECT_TRUE(w.isVisible()) << "the window stays open after the click";
}

TEST(AboutWindow, CloseButtonEndsTheModalWindow) {
    QWidget owner;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<about*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        w->closeButton()->click();
        closed = true;
    });
    openAboutWindow(&owner);
    EXPECT_TRUE(closed);
}

TEST(AboutWindow, ShowsTheDataFolder) {
    about none(nullptr);
    EXPECT_EQ(none.dataFolder(), nullptr);

    const QString shortPath = QStringLiteral("/home/li/.local/share/quenlor");
    about w(nullptr, shortPath);
    ASSERT_NE(w.dataFolder(), nullptr);
    EXPECT_EQ(w.dataFolder()->text(), QStringLiteral("数据文件夹：\n") + shortPath);
    EXPECT_EQ(w.dataFolder()->toolTip(), shortPath);
    // Below the donation group, left of the close button, clear of both.
    EXPECT_GE(w.dataFolder()->geometry().top(), w.group()->geometry().bottom());
    EXPECT_LT(w.dataFolder()->geometry().right(), w.closeButton()->geometry().left());
    EXPECT_LE(w.dataFolder()->geometry().bottom(), w.height());

    // A long path keeps both ends in the label and whole in the tooltip.
    const QString longPath = QStringLiteral("/home/li/") + QString(200, QLatin1Char('x')) + QStringLiteral("/quenlor");
    about l(nullptr, longPath);
    const QString shown = l.dataFolder()->text().section(QLatin1Char('\n'), 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/li/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/quenlor"))) << shown.toStdString();
    EXPECT_LT(shown.size(), longPath.size());
    EXPECT_EQ(l.dataFolder()->toolTip(), longPath);
}

// The licence line: right of the close button, its two links open the licence and the
// notices (with Qt's LGPL) from the texts built into the program.
TEST(AboutWindow, LicenceLineLinksToTheLicenceAndTheNotices) {
    about w(nullptr);
    w.show();
    QLabel* l = w.licence();
    ASSERT_NE(l, nullptr);
    EXPECT_GT(l->geometry().left(), w.closeButton()->geometry().right());
    EXPECT_GE(l->geometry().top(), w.group()->geometry().bottom());
    EXPECT_LE(l->geometry().right(), w.width());
    EXPECT_LE(l->geometry().bottom(), w.height());
#ifndef _WIN32
    // Under Wine the offscreen platform measures every character one em wide.
    EXPECT_LE(l->sizeHint().width(), l->width()) << "the licence line is cut";
#endif
    EXPECT_TRUE(l->text().contains(QStringLiteral("GPL-3.0-or-later")));
    EXPECT_TRUE(l->text().contains(QString::fromLatin1(qVersion())));

    struct Case {
        const char* link;
        QString title;
        std::vector<QString> contains;
    };
    const Case cases[] = {
        {"licence",
         QStringLiteral("许可证"),
         {QStringLiteral("GNU GENERAL PUBLIC LICENSE"), QStringLiteral("Version 3, 29 June 2007")}},
        {"notices",
         QStringLiteral("第三方组件及其许可证"),
         {QStringLiteral("GPL-3.0-or-later"), QStringLiteral("OpenCC"), QStringLiteral("Qt"),
          QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        emit l->linkActivated(QString::fromLatin1(c.link));
        auto* window = w.findChild<QDialog*>(QStringLiteral("licenceWindow"));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowModality(), Qt::WindowModal);
        EXPECT_EQ(window->windowTitle(), c.title);
        auto* text = window->findChild<QTextEdit*>(QStringLiteral("licenceText"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isReadOnly());
        for (const QString& part : c.contains) EXPECT_TRUE(text->toPlainText().contains(part)) << part.toStdString();
        delete window;
    }
}
