// Writing the status line: runs, styles, embedded widgets and the append form.
#include "ui/statusline.h"
#include "base/strings.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace quenlor;

namespace {

std::string runs(const QTextEdit& e) {
    std::string out;
    for (const auto& r : publicMethods::readRuns(&e))
        out += "[" + std::string(markup::styleName(r.style)) + ":" + text::toUtf8(r.text) + "]";
    return out;
}

// The colour of the character at a position of the plain text.
QColor colourAt(QTextEdit& e, int pos) {
    QTextCursor c(e.document());
    c.setPosition(pos + 1);
    return c.charFormat().foreground().color();
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

TEST(StatusLine, RunsAndColours) {
    QTextEdit e;
    e.setReadOnly(true);
    publicMethods::setStatusContent(&e, QStringLiteral("已成功捕获到@13@1条链接！"));
    EXPECT_EQ("[plain:已成功捕获到][Empha1:3][plain:条链接！]", runs(e));
    EXPECT_EQ(QStringLiteral("已成功捕获到3条链接！"), e.toPlainText());
    EXPECT_EQ(QColor(Qt::red), colourAt(e, 6));
    EXPECT_TRUE(e.isReadOnly());

    publicMethods::setStatusContent(&e, QStringLiteral("当前已切换到【@2文本捕获模式@2】"));
    EXPECT_EQ("[plain:当前已切换到【][Empha2:文本捕获模式][plain:】]", runs(e));
    EXPECT_EQ(QColor(Qt::blue), colourAt(e, 7));

    publicMethods::setStatusContent(&e, QStringLiteral("前@1第一行\n第二行@1后"));
    EXPECT_EQ("[plain:前][Empha1:第一行\n第二行][plain:后]", runs(e));
    EXPECT_EQ(QColor(Qt::red), colourAt(e, 5)); // on the second line

    publicMethods::setStatusContent(&e, QStringLiteral("@1红@2蓝@2@1"));
    EXPECT_EQ("[Empha1:红@2蓝@2]", runs(e));

    // An empty message clears the line.
    publicMethods::setStatusContent(&e, QString());
    EXPECT_EQ("", runs(e));
    EXPECT_TRUE(e.toPlainText().isEmpty());
}

TEST(StatusLine, ConfiguredStylesAndAppend) {
    QTextEdit e;
    QTextCharFormat green;
    green.setForeground(QColor(Qt::darkGreen));
    publicMethods::defineStyle(&e, markup::Style::Empha1, green);
    publicMethods::setStatusContent(&e, QStringLiteral("@1a@1"));
    EXPECT_EQ(QColor(Qt::darkGreen), colourAt(e, 0));
    // The append form keeps what is there.
    publicMethods::setStatusContent(&e, QStringLiteral("，再@2加@2"), nullptr, nullptr, QString(), false);
    EXPECT_EQ("[Empha1:a][plain:，再][Empha2:加]", runs(e));
}

TEST(StatusLine, EmbeddedWidgetThenSecondMessage) {
    QTextEdit e;
    e.resize(600, 60);
    e.show();
    auto* button = new QPushButton(QStringLiteral(" 打开 "));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    publicMethods::setStatusContent(&e, QStringLiteral("已导出@13@1条"), nullptr, button,
                                    QStringLiteral("文件@2x.txt@2"));
    EXPECT_EQ("[plain:已导出][Empha1:3][plain:条\xef\xbf\xbc文件][Empha2:x.txt]", runs(e));
    ASSERT_EQ(1u, publicMethods::embeddedWidgets(&e).size());
    EXPECT_EQ(e.viewport(), button->parentWidget());
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(e.viewport()->rect().intersects(button->geometry()));
    button->click();
    EXPECT_EQ(1, clicks);

    // Appending keeps the widget; the next clearing message removes it.
    QPointer<QPushButton> alive(button);
    publicMethods::setStatusContent(&e, QStringLiteral("！"), nullptr, nullptr, QString(), false);
    flushDeletes();
    ASSERT_TRUE(alive);
    publicMethods::setStatusContent(&e, QStringLiteral("新消息"));
    flushDeletes();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(publicMethods::embeddedWidgets(&e).empty());
    EXPECT_EQ("[plain:新消息]", runs(e));
}

TEST(StatusLine, EmbeddedImage) {
    QTextEdit e;
    QPixmap pix(8, 8);
    pix.fill(Qt::green);
    publicMethods::setStatusContent(&e, QStringLiteral("图"), &pix, nullptr, QStringLiteral("@1后@1"));
    EXPECT_EQ("[plain:图\xef\xbf\xbc][Empha1:后]", runs(e));
    // Without an embedded object the second message is not written.
    publicMethods::setStatusContent(&e, QStringLiteral("只有"), nullptr, nullptr, QStringLiteral("第二"));
    EXPECT_EQ("[plain:只有]", runs(e));
}
