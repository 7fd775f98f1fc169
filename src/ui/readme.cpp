#include "ui/readme.h"

#include "base/constant.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace quenlor {

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 455;

std::filesystem::path noticeFile(const std::filesystem::path& folder) {
    return folder / std::string(constant::STR_README_FILENAME);
}

QString attribute(xmlNodePtr node, const char* name, bool& present) {
    present = false;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (xmlStrcasecmp(a->name, BAD_CAST name) != 0) continue;
        present = true;
        xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
        QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
        if (v) xmlFree(v);
        return s;
    }
    return {};
}

// A whole number (blanks around it and a sign allowed), clamped to 4..50.
std::optional<int> parseSize(const QString& value) {
    const QString s = value.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    if (i >= s.size()) return std::nullopt;
    long long n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
        if (n < 1000) n = n * 10 + (s[i].unicode() - u'0');
    }
    if (negative) n = -n;
    return static_cast<int>(std::clamp<long long>(n, 4, 50));
}

QString nodeText(xmlNodePtr node) {
    xmlChar* c = xmlNodeGetContent(node);
    QString s = c ? QString::fromUtf8(reinterpret_cast<const char*>(c)) : QString();
    if (c) xmlFree(c);
    return s;
}

} // namespace

std::vector<NoticePiece> parseNotice(const std::u32string& notice) {
    std::vector<NoticePiece> pieces;
    // The notice is parsed inside a body of its own, so its top-level text stays text
    // (the parser would otherwise wrap it in an implied paragraph).
    const std::string doc = "<html><body>" + text::toUtf8(notice);
    htmlDocPtr d = htmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    if (!d) return pieces;
    xmlNodePtr top = xmlDocGetRootElement(d);
    xmlNodePtr body = nullptr;
    for (xmlNodePtr n = top ? top->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST "body") == 0) body = n;
    int number = 0;
    for (xmlNodePtr n = body ? body->children : nullptr; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            ++number;
            pieces.push_back({nodeText(n), QString(), std::nullopt});
            continue;
        }
        if (n->type != XML_ELEMENT_NODE) {
            ++number;
            continue;
        }
        ++number;
        NoticePiece piece;
        piece.text = nodeText(n);
        piece.styleName = QStringLiteral("TAG%1").arg(number);
        NoticeStyle style;
        bool present = false;
        QString v = attribute(n, "name", present);
        if (present) style.family = v;
        bool valid = true;
        v = attribute(n, "size", present);
        if (present) {
            if (auto size = parseSize(v))
                style.size = *size;
            else
                valid = false;
        }
        v = attribute(n, "color", present);
        if (present) style.color = v;
        if (!QColor::isValidColorName(style.color)) valid = false;
        v = attribute(n, "bold", present);
        style.bold = present && !v.isEmpty();
        if (valid)
            piece.style = style;
        else
            diagnostics::Line() << "颜色设置出错：" << style.color.toStdString();
        pieces.push_back(std::move(piece));
    }
    xmlFreeDoc(d);
    return pieces;
}

readme::readme(std::filesystem::path programFolder, QWidget* parent)
    : QDialog(parent), folder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("readme"));
    setWindowTitle(QStringLiteral("“%1”说明")
                       .arg(QString::fromUtf8(constant::STR_SOFTWARE_NAME.data(), constant::STR_SOFTWARE_NAME.size())));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.x() + (g.width() - kWidth) / 2, g.y() + (g.height() - kHeight) / 2);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(3, 2, 3, 2);
    ctrl_textContent = new QTextEdit(this);
    ctrl_textContent->setObjectName(QStringLiteral("ctrl_textContent"));
    ctrl_textContent->setFont(QFont(QStringLiteral("宋体"), 11));
    ctrl_textContent->setStyleSheet(QStringLiteral("QTextEdit { background-color: #FFFFEE; }"));
    ctrl_textContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ctrl_textContent->verticalScrollBar()->setFixedWidth(16);
    ctrl_textContent->setLineWrapMode(QTextEdit::WidgetWidth);
    ctrl_textContent->document()->setDefaultFont(QFont(QStringLiteral("宋体"), 11));
    textRow->addWidget(ctrl_textContent);
    layout->addLayout(textRow, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(90, 10, 90, 10);
    bottom->setSpacing(0);
    ctrl_chkNoShow = new QCheckBox(QStringLiteral("不再显示本窗口"), this);
    ctrl_chkNoShow->setObjectName(QStringLiteral("ctrl_chkNoShow"));
    ctrl_butClose = new QPushButton(QStringLiteral("关闭"), this);
    ctrl_butClose->setObjectName(QStringLiteral("ctrl_butClose"));
    ctrl_butClose->setFixedWidth(ctrl_butClose->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 12);
    bottom->addStretch(1);
    bottom->addSpacing(30);
    bottom->addWidget(ctrl_chkNoShow);
    bottom->addSpacing(30);
    bottom->addWidget(ctrl_butClose);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    connect(ctrl_butClose, &QPushButton::clicked, this, [this] { closeNotice(); });
}

bool readme::loadNotice() {
    const auto file = noticeFile(folder_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::u32string content;
    try {
        content = publicMethods::getTextfileContent(file);
    } catch (const std::exception& e) {
        diagnostics::Line() << "readme: " << e.what();
        return false;
    }
    ctrl_textContent->clear();
    QTextCursor cursor(ctrl_textContent->document());
    const QTextCharFormat plain; // the text area's own font and colour
    for (const auto& piece : parseNotice(content)) {
        if (!piece.style) {
            QTextCharFormat f = plain;
            if (!piece.styleName.isEmpty()) f.setProperty(QTextFormat::UserProperty, piece.styleName);
            cursor.insertText(piece.text, f);
            continue;
        }
        QTextCharFormat f;
        f.setProperty(QTextFormat::UserProperty, piece.styleName);
        f.setFontFamilies({piece.style->family});
        f.setFontPointSize(piece.style->size);
        f.setFontWeight(piece.style->bold ? QFont::Bold : QFont::Normal);
        f.setForeground(QColor(piece.style->color));
        cursor.insertText(piece.text, f);
    }
    ctrl_textContent->setReadOnly(true);
    ctrl_textContent->moveCursor(QTextCursor::Start);
    return true;
}

void readme::showWindow() {
    if (!loadNotice()) return;
    exec();
}

void readme::closeNotice() {
    if (closing_) return;
    closing_ = true;
    if (ctrl_chkNoShow->isChecked()) {
        const auto from = noticeFile(folder_);
        const auto to = folder_ / std::string(constant::STR_EMREAD_FILENAME);
        std::error_code ec;
        // An older meread.txt is replaced by the notice just dismissed.
        std::filesystem::rename(from, to, ec);
        if (ec && std::filesystem::exists(to)) {
            std::filesystem::remove(to, ec);
            std::filesystem::rename(from, to, ec);
        }
        if (ec)
            diagnostics::Line() << "readme: cannot rename " << publicMethods::displayPath(from) << ": " << ec.message();
    }
    QDialog::reject();
}

void readme::closeEvent(QCloseEvent* event) {
    if (!closing_) closeNotice();
    event->accept();
}

void readme::reject() { closeNotice(); }

void showReadmeIfPresent(const std::filesystem::path& programFolder) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(noticeFile(programFolder), ec)) return;
    readme window(programFolder);
    window.showWindow();
}

} // namespace quenlor
