// The tooltip window: size, place, markup, display time and its hide timer.
#include "ui/statusline.h"
#include "base/strings.h"
#include "ui/tooltip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextEdit>
#include <QThread>
#include <gtest/gtest.h>

using namespace quenlor;

namespace {

std::string runsOf(ToolTip& t) {
    std::string out;
    auto* area = qobject_cast<QTextEdit*>(t.textArea());
    if (!area) return "<none>";
    for (const auto& r : publicMethods::readRuns(area))
        out += "[" + std::string(markup::styleName(r.style)) + ":" + text::toUtf8(r.text) + "]";
    return out;
}

void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

struct Placed {
    QWidget window;
    QWidget* target;
    Placed() {
        window.setGeometry(100, 200, 300, 200);
        target = new QWidget(&window);
        target->setGeometry(10, 40, 50, 20);
        window.show();
    }
};

void send(QWidget* w, QEvent::Type type) {
    QEvent e(type);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(ToolTip, SizesPlaceAndRuns) {
    struct Case {
        const char* id;
        QString text;
        QSize size;
        std::string runs;
    } cases[] = {
        {"one-line-red",
         QStringLiteral("打开@1软件设置@1窗口"),
         {105, 17},
         "[plain:打开][Empha1:软件设置][plain:窗口]"},
        {"two-lines",
         QStringLiteral("选择是否启用@1过滤功能@1\n可指定过滤与捕获的顺序"),
         {141, 29},
         "[plain:选择是否启用][Empha1:过滤功能][plain:\n可指定过滤与捕获的顺序]"},
        {"ascii", QStringLiteral("abc"), {23, 17}, "[plain:abc]"},
        {"unclosed-on-its-line", QStringLiteral("a@1b\nc@1"), {2 * 6 + 4 + 4 + 1, 29}, "[plain:a@1b\nc@1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Placed p;
        ToolTip t(p.target, 8000);
        t.showtip(c.text);
        EXPECT_NE(nullptr, t.tipWindow());
        if (!t.tipWindow()) continue;
        EXPECT_EQ(c.size, t.tipWindow()->size());
        QPoint anchor = p.target->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(QPoint(anchor.x(), anchor.y() - c.size.height()), t.tipWindow()->pos());
        EXPECT_TRUE(t.tipWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(t.tipWindow()->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(c.runs, runsOf(t));
        t.hidetip();
        EXPECT_EQ(nullptr, t.tipWindow());
    }
}

TEST(ToolTip, TopOfScreenIsNotMoved) {
    QWidget top;
    top.setWindowFlags(Qt::FramelessWindowHint);
    top.setGeometry(0, 0, 80, 30);
    top.show();
    ToolTip t(&top);
    t.showtip(QStringLiteral("abc"));
    ASSERT_NE(nullptr, t.tipWindow());
    EXPECT_EQ(top.mapToGlobal(QPoint(0, 0)).y() - 17, t.tipWindow()->pos().y());
}

TEST(ToolTip, NothingForEmptyTextOrTimeZero) {
    Placed p;
    ToolTip t(p.target);
    t.showtip(QString());
    EXPECT_EQ(nullptr, t.tipWindow());
    t.setTime(0);
    t.showtip(QStringLiteral("abc"));
    EXPECT_EQ(nullptr, t.tipWindow());
    EXPECT_EQ(nullptr, p.target->findChild<QWidget*>(QStringLiteral("quenlorToolTip")));
}

TEST(ToolTip, OpenTipIgnoresFurtherShowtip) {
    Placed p;
    ToolTip t(p.target);
    t.showtip(QStringLiteral("abc"));
    QWidget* first = t.tipWindow();
    t.showtip(QStringLiteral("另一个很长的提示"));
    EXPECT_EQ(first, t.tipWindow());
    EXPECT_EQ(QSize(23, 17), t.tipWindow()->size());
    EXPECT_EQ("[plain:abc]", runsOf(t));
}

TEST(ToolTip, HideTimerBelongsToItsTip) {
    Placed p;
    ToolTip t(p.target);
    // The display time closes the tip.
    t.setTime(60);
    t.showtip(QStringLiteral("abc"));
    ASSERT_NE(nullptr, t.tipWindow());
    spinFor(400);
    EXPECT_EQ(nullptr, t.tipWindow());
    // A tip closed early cancels its timer: it cannot close the next tip.
    t.setTime(150);
    t.showtip(QStringLiteral("abc"));
    t.hidetip();
    t.setTime(60000);
    t.showtip(QStringLiteral("abc"));
    QWidget* second = t.tipWindow();
    spinFor(400);
    EXPECT_EQ(second, t.tipWindow());
}

TEST(ToolTip, HookReadsTheTimeAtEveryEntry) {
    Placed p;
    int seconds = 3;
    int otherEnters = 0;
    struct Counter : QObject {
        int& n;
        explicit Counter(int& c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Enter) ++n;
            return false;
        }
    } counter(otherEnters);
    p.target->installEventFilter(&counter);
    createToolTip(p.target, QStringLiteral("第一"), [&] { return seconds; });
    send(p.target, QEvent::Enter);
    ToolTip* t = toolTipOf(p.target);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(3000, t->time());
    EXPECT_NE(nullptr, t->tipWindow());
    send(p.target, QEvent::Leave);
    EXPECT_EQ(nullptr, t->tipWindow());
    // A changed setting applies from the next entry; 0 shows nothing.
    seconds = 0;
    send(p.target, QEvent::Enter);
    EXPECT_EQ(0, t->time());
    EXPECT_EQ(nullptr, t->tipWindow());
    send(p.target, QEvent::Leave);
    // The other handler of the widget still sees its events.
    EXPECT_EQ(2, otherEnters);
    // A second tooltip replaces the first.
    seconds = 5;
    createToolTip(p.target, QStringLiteral("abc"), [&] { return seconds; });
    send(p.target, QEvent::Enter);
    ToolTip* t2 = toolTipOf(p.target);
    ASSERT_NE(nullptr, t2);
    ASSERT_NE(nullptr, t2->tipWindow());
    EXPECT_EQ(QSize(23, 17), t2->tipWindow()->size());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(1, static_cast<int>(p.target->findChildren<QWidget*>(QStringLiteral("quenlorToolTip")).size()));
    // Hiding the window closes its tip.
    p.window.hide();
    EXPECT_EQ(nullptr, t2->tipWindow());
    p.target->removeEventFilter(&counter);
}

TEST(ToolTip, PressHidesTheTipBeforeAPopupTakesThePointer) {
    Placed p;
    createToolTip(p.target, QStringLiteral("选择"), [] { return 8; });
    send(p.target, QEvent::Enter);
    ToolTip* t = toolTipOf(p.target);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, t->tipWindow());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), p.target->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p.target, &press);
    EXPECT_EQ(nullptr, t->tipWindow());
}
