#include "ui/about.h"

#include "base/constant.h"
#include "base/files.h"

#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

#ifndef QUENLOR_DOWNLOAD_URL
#define QUENLOR_DOWNLOAD_URL "https://quenlor.example.org/download"
#endif
#ifndef QUENLOR_ACCESS_CODE
#define QUENLOR_ACCESS_CODE "qnlr"
#endif

// The built-in images live in a static library, so their resource is registered by hand.
static void initAboutResources() { Q_INIT_RESOURCE(about); }

namespace quenlor {

namespace {

QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Marks the characters of the download link in the donation text.
constexpr int kLinkProperty = QTextFormat::UserProperty + 1;

// The donation text: read-only, with a hand pointer over the link and a left click on
// the link opening it.
class DonationText : public QTextEdit {
public:
    DonationText(QWidget* parent, std::function<void()> onLink) : QTextEdit(parent), onLink_(std::move(onLink)) {
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }
    void rememberTextCursor() { textCursorShape_ = viewport()->cursor().shape(); }
    // True when the pointer (viewport coordinates) is over a character of the link.
    bool isLinkAt(const QPoint& viewportPos) const { return !anchorAt(viewportPos).isEmpty(); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        QTextEdit::mouseMoveEvent(e);
        viewport()->setCursor(isLinkAt(e->position().toPoint()) ? Qt::PointingHandCursor : textCursorShape_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        QTextEdit::mousePressEvent(e);
        if (e->button() == Qt::LeftButton && isLinkAt(e->position().toPoint()) && onLink_) onLink_();
    }
    void leaveEvent(QEvent* e) override {
        QTextEdit::leaveEvent(e);
        viewport()->setCursor(textCursorShape_);
    }

private:
    std::function<void()> onLink_;
    Qt::CursorShape textCursorShape_ = Qt::IBeamCursor;
};

// A text built into the program (about.qrc): the licence, the notices.
QString builtInText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QLabel* label(QWidget* parent, const QString& text, const QString& family, int size, bool bold = false) {
    auto* l = new QLabel(text, parent);
    QFont f(family, size);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

about::about(QWidget* owner, const QString& dataFolder) : QDialog(owner) {
    initAboutResources();
    strUrl = QStringLiteral(QUENLOR_DOWNLOAD_URL);
    strPW = QStringLiteral(" 密码:%1\n").arg(QStringLiteral(QUENLOR_ACCESS_CODE));

    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(550, 350);
    // The main window's built-in icon when it is there, otherwise this window's own copy.
    const QString iconPath = QFile::exists(QStringLiteral(":/quenlor/quenlor.ico"))
                                 ? QStringLiteral(":/quenlor/quenlor.ico")
                                 : QStringLiteral(":/about/icon.ico");
    setWindowIcon(QIcon(iconPath));
    if (owner) move(owner->pos() + QPoint(50, 20));

    ctrl_labLogo = new QLabel(this);
    ctrl_labLogo->setObjectName(QStringLiteral("ctrl_labLogo"));
    ctrl_labLogo->setGeometry(30, 10, 80, 80);
    ctrl_labLogo->setAlignment(Qt::AlignCenter);
    ctrl_labLogo->setPixmap(QPixmap(QStringLiteral(":/about/logo.png")));

    ctrl_labName = label(this, fromView(constant::STR_SOFTWARE_NAME), QStringLiteral("宋体"), 14, true);
    ctrl_labName->setGeometry(220, 18, ctrl_labName->sizeHint().width(), 29);

    ctrl_labVersion = label(this, QStringLiteral("版本号：%1").arg(fromView(constant::STR_VERSION_NUMBER)),
                            QStringLiteral("宋体"), 11);
    ctrl_labVersion->setStyleSheet(QStringLiteral("color: #C000C0;"));
    ctrl_labVersion->setGeometry(245, 55, ctrl_labVersion->sizeHint().width(), 23);

    ctrl_labDate = label(this, fromView(constant::STR_PUBLICATION_DATE), QStringLiteral("宋体"), 9);
    ctrl_labDate->setGeometry(420, 80, ctrl_labDate->sizeHint().width(), 23);

    ctrl_groupDonate = new QGroupBox(QStringLiteral("支持作者"), this);
    ctrl_groupDonate->setObjectName(QStringLiteral("ctrl_groupDonate"));
    ctrl_groupDonate->setGeometry(14, 95, 520, 200);

    ctrl_labQrCode = new QLabel(ctrl_groupDonate);
    ctrl_labQrCode->setObjectName(QStringLiteral("ctrl_labQrCode"));
    ctrl_labQrCode->setGeometry(2, 18, 140, 140);
    ctrl_labQrCode->setAlignment(Qt::AlignCenter);
    ctrl_labQrCode->setPixmap(QPixmap(QStringLiteral(":/about/qrcode.png")));

    auto* text = new DonationText(ctrl_groupDonate, [this] { link_clicked(); });
    ctrl_textDonate = text;
    ctrl_textDonate->setObjectName(QStringLiteral("ctrl_textDonate"));
    ctrl_textDonate->setGeometry(142, 1, 366, 170);
    ctrl_textDonate->setFont(QFont(QStringLiteral("宋体"), 9));
    ctrl_textDonate->document()->setDefaultFont(QFont(QStringLiteral("宋体"), 9));
    ctrl_textDonate->setStyleSheet(QStringLiteral("QTextEdit { background-color: #FFFFEE; }"));
    ctrl_textDonate->setLineWrapMode(QTextEdit::WidgetWidth);

    QTextCharFormat plain;
    QTextCharFormat empha;
    empha.setProperty(QTextFormat::UserProperty, QStringLiteral("empha"));
    empha.setForeground(QColor(Qt::red));
    QTextCharFormat link;
    link.setProperty(QTextFormat::UserProperty, QStringLiteral("link"));
    link.setProperty(kLinkProperty, true);
    link.setForeground(QColor(Qt::blue));
    link.setFontUnderline(true);
    link.setAnchor(true);
    link.setAnchorHref(strUrl);

    QTextCursor c(ctrl_textDonate->document());
    c.insertText(QStringLiteral("    软件说明。\n\n"), plain);
    c.insertText(QStringLiteral("    如觉得本软件对您有帮助，可微信扫左侧二维码捐赠，捐赠为自愿行为，不强求！\n\n"),
                 plain);
    c.insertText(QStringLiteral("    本软件为免费软件，捐赠与否均不影响正常使用！捐赠目的"), plain);
    c.insertText(QStringLiteral("仅为了给家人证明爱好编程不是坏毛病，一样能获得回报"), empha);
    c.insertText(QStringLiteral("！^_^\n\n    本软件的最新版也可以从下方链接获得！\n"), plain);
    c.insertText(QStringLiteral("    下载地址："), plain);
    c.insertText(strUrl, link);
    c.insertText(strPW, plain);
    ctrl_textDonate->setReadOnly(true);
    ctrl_textDonate->moveCursor(QTextCursor::Start);
    text->rememberTextCursor();

    ctrl_butClose = new QPushButton(QStringLiteral("关闭"), this);
    ctrl_butClose->setObjectName(QStringLiteral("ctrl_butClose"));
    ctrl_butClose->setFont(QFont(QStringLiteral("宋体"), 9));
    ctrl_butClose->setGeometry(230, 305, 77, 30);
    connect(ctrl_butClose, &QPushButton::clicked, this, [this] { ctrl_butClose_clicked(); });

    // Where this run keeps system.db and the records: a long path is shortened in the
    // middle, the whole path is in the tooltip and can be selected and copied.
    if (!dataFolder.isEmpty()) {
        ctrl_labDataFolder = label(this, QString(), QStringLiteral("宋体"), 9);
        ctrl_labDataFolder->setObjectName(QStringLiteral("ctrl_labDataFolder"));
        ctrl_labDataFolder->setGeometry(16, 300, 206, 44);
        ctrl_labDataFolder->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ctrl_labDataFolder->setTextFormat(Qt::PlainText);
        ctrl_labDataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const QString shown = ctrl_labDataFolder->fontMetrics().elidedText(dataFolder, Qt::ElideMiddle, 204);
        ctrl_labDataFolder->setText(QStringLiteral("数据文件夹：\n") + shown);
        ctrl_labDataFolder->setToolTip(dataFolder);
    }
    addLicenceLine();
}

// Right of the close button: the program's licence and the third-party parts (Qt among
// them, whose LGPL asks for its notice wherever the program shows its own), each a link to
// its text.
void about::addLicenceLine() {
    ctrl_labLicence = label(this, QString(), QStringLiteral("宋体"), 9);
    ctrl_labLicence->setObjectName(QStringLiteral("ctrl_labLicence"));
    ctrl_labLicence->setGeometry(314, 300, 230, 44);
    ctrl_labLicence->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ctrl_labLicence->setTextFormat(Qt::RichText);
    ctrl_labLicence->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ctrl_labLicence->setText(QStringLiteral("以 <a href=\"licence\">GPL-3.0-or-later</a> 许可发布<br>"
                                            "含 Qt %1（LGPL-3.0）等<a href=\"notices\">第三方组件</a>")
                                 .arg(QString::fromLatin1(qVersion())));
    connect(ctrl_labLicence, &QLabel::linkActivated, this, [this](const QString& which) { showLicence(which); });
}

QDialog* about::showLicence(const QString& which) {
    const bool notices = which == QStringLiteral("notices");
    auto* window = new QDialog(this);
    window->setObjectName(QStringLiteral("licenceWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(notices ? QStringLiteral("第三方组件及其许可证") : QStringLiteral("许可证"));
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->resize(680, 500);
    auto* text = new QTextEdit(window);
    text->setObjectName(QStringLiteral("licenceText"));
    text->setReadOnly(true);
    if (notices) {
        // The notices as the Markdown they are written in, Qt's LGPL below them as it stands.
        text->setMarkdown(builtInText(QStringLiteral(":/about/THIRD-PARTY.md")) + QStringLiteral("\n\n```\n") +
                          builtInText(QStringLiteral(":/about/LGPL-3.0.txt")) + QStringLiteral("\n```\n"));
    } else {
        // The licence's own line breaks, in a fixed-width font.
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        text->setLineWrapMode(QTextEdit::NoWrap);
        text->setPlainText(builtInText(QStringLiteral(":/about/LICENSE")));
    }
    auto* close = new QPushButton(QStringLiteral("关闭"), window);
    connect(close, &QPushButton::clicked, window, &QDialog::accept);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    window->open();
    return window;
}

void about::link_clicked() { publicMethods::openWebPage(strUrl.toStdU32String()); }

void about::ctrl_butClose_clicked() { accept(); }

void openAboutWindow(QWidget* owner, const QString& dataFolder) {
    about window(owner, dataFolder);
    window.exec();
}

} // namespace quenlor
