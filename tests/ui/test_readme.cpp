// The start-up notice window.
#include "common/casetable.h"
#include "common/tempdir.h"
#include "ui/readme.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quenlor;
using quenlor::test::readBytes;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

namespace {

std::string describe(const std::vector<NoticePiece>& pieces) {
    std::string out;
    for (const auto& p : pieces) {
        if (p.styleName.isEmpty())
            out += "[]";
        else if (!p.style)
            out += "[" + p.styleName.toStdString() + " -]";
        else
            out += "[" + p.styleName.toStdString() + " " + p.style->family.toStdString() + " " +
                   std::to_string(p.style->size) + " " + p.style->color.toStdString() + " " +
                   (p.style->bold ? "1" : "0") + "]";
        out += p.text.toStdString();
    }
    return out;
}

// The character formats of the text area, fragment by fragment.
std::vector<std::pair<QString, QTextCharFormat>> fragments(QTextEdit* edit) {
    std::vector<std::pair<QString, QTextCharFormat>> out;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) out.push_back({it.fragment().text(), it.fragment().charFormat()});
    return out;
}

} // namespace

TEST(NoticeParsing, Cases) {
    for (const auto& c :
         test::loadCases(test::dataFile("notice.cases"), {.required = {"notice", "pieces"}, .optional = {"diag"}})) {
        const quenlor::diagnostics::Recorder diagnosticLines;
        const auto pieces = parseNotice(c.u32("notice"));
        const std::string diag = diagnosticLines.text();
        EXPECT_EQ(describe(pieces), c.at("pieces"));
        EXPECT_EQ(diag, c.get("diag"));
    }
}

TEST(NoticeParsing, EmptyAndBinaryNoticesDoNotFail) {
    EXPECT_TRUE(parseNotice(U"").empty());
    const auto pieces = parseNotice(std::u32string(U"\u0001\u0002<<<>>>&&&\uFFFD", 11));
    EXPECT_FALSE(pieces.empty());
}

TEST(ReadmeWindow, LayoutAndLook) {
    TempDir dir;
    readme w(dir.path());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("“Quenlor”说明"));
    EXPECT_EQ(w.size(), QSize(650, 455));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resizable";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.pos(), QPoint((screen.width() - 650) / 2, (screen.height() - 455) / 2));
    EXPECT_EQ(w.textArea()->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(w.textArea()->font().pointSize(), 11);
    EXPECT_TRUE(w.textArea()->styleSheet().contains(QStringLiteral("#FFFFEE")));
    EXPECT_EQ(w.textArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w.textArea()->verticalScrollBar()->width(), 16);
    EXPECT_EQ(w.checkBox()->text(), QStringLiteral("不再显示本窗口"));
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(w.isModal());
}

TEST(ReadmeWindow, NoticeIsShownWithItsStyles) {
    TempDir dir;
    // Written in GBK: the notice's encoding is guessed.
    std::string gbk;
    ASSERT_TRUE(publicMethods::encodeText(
        U"说明文字，请仔细阅读。<font size=\"80\" color=\"red\" bold=\"1\">重要提示</font>末尾", "GBK", gbk));
    writeBytes(dir / "readme.txt", gbk);
    readme w(dir.path());
    ASSERT_TRUE(w.loadNotice());
    EXPECT_TRUE(w.textArea()->isReadOnly());
    EXPECT_EQ(w.textArea()->toPlainText(), QStringLiteral("说明文字，请仔细阅读。重要提示末尾"));
    bool seenStyled = false;
    for (const auto& [text, fmt] : fragments(w.textArea())) {
        if (text == QStringLiteral("重要提示")) {
            seenStyled = true;
            EXPECT_EQ(fmt.property(QTextFormat::UserProperty).toString(), QStringLiteral("TAG2"));
            EXPECT_EQ(fmt.fontPointSize(), 50);
            EXPECT_EQ(fmt.fontWeight(), QFont::Bold);
            EXPECT_EQ(fmt.foreground().color(), QColor(Qt::red));
            EXPECT_EQ(fmt.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
        } else {
            EXPECT_FALSE(fmt.hasProperty(QTextFormat::FontPointSize)) << "plain text keeps the area's 11 points";
        }
    }
    EXPECT_TRUE(seenStyled);
    EXPECT_EQ(w.textArea()->document()->defaultFont().pointSize(), 11);
}

TEST(ReadmeWindow, ClosingTickedRenamesReplacingAnOldMeread) {
    TempDir dir;
    writeBytes(dir / "readme.txt", "new notice");
    writeBytes(dir / "meread.txt", "old notice");
    readme w(dir.path());
    ASSERT_TRUE(w.loadNotice());
    w.checkBox()->setChecked(true);
    w.closeButton()->click();
    EXPECT_FALSE(std::filesystem::exists(dir / "readme.txt"));
    EXPECT_EQ(readBytes(dir / "meread.txt"), "new notice");
}

TEST(ReadmeWindow, ClosingUntickedKeepsTheNotice) {
    TempDir dir;
    writeBytes(dir / "readme.txt", "notice");
    readme w(dir.path());
    ASSERT_TRUE(w.loadNotice());
    w.show();
    w.close(); // the window's close button
    EXPECT_EQ(readBytes(dir / "readme.txt"), "notice");
    EXPECT_FALSE(std::filesystem::exists(dir / "meread.txt"));
}

TEST(ReadmeWindow, WindowCloseButtonAlsoRenamesWhenTicked) {
    TempDir dir;
    writeBytes(dir / "readme.txt", "notice");
    readme w(dir.path());
    ASSERT_TRUE(w.loadNotice());
    w.show();
    w.checkBox()->setChecked(true);
    w.close();
    EXPECT_TRUE(std::filesystem::exists(dir / "meread.txt"));
}

TEST(ReadmeWindow, StartUpShowsTheNoticeOnceTickedThenNoMore) {
    TempDir dir;
    writeBytes(dir / "readme.txt", "<b>第一次启动</b>");
    int shown = 0;
    auto answer = [&] {
        auto* r = dynamic_cast<readme*>(QApplication::activeModalWidget());
        ASSERT_TRUE(r);
        ++shown;
        EXPECT_EQ(r->textArea()->toPlainText(), QStringLiteral("第一次启动"));
        r->checkBox()->setChecked(true);
        r->closeButton()->click();
    };
    QTimer::singleShot(0, answer);
    showReadmeIfPresent(dir.path());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "meread.txt"));
    // The next start: no readme.txt, so no window and an immediate return.
    showReadmeIfPresent(dir.path());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ReadmeWindow, MissingOrUnreadableNoticeShowsNothing) {
    TempDir dir;
    readme w(dir.path());
    EXPECT_FALSE(w.loadNotice());
    std::filesystem::create_directory(dir / "readme.txt");
    EXPECT_FALSE(w.loadNotice());
    showReadmeIfPresent(dir.path()); // a folder named readme.txt is no notice
}
