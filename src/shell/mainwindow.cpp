#include "shell/mainwindow.h"

#include "linkcapture/export.h"
#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "linkcapture/screenmanager.h"
#include "settings/setupdialog.h"
#include "settings/store.h"
#include "shell/poster.h"
#include "textcapture/textpanel.h"
#include "transform/stagepanel.h"
#include "ui/about.h"
#include "ui/asker.h"
#include "base/constant.h"
#include "base/files.h"
#include "ui/images.h"
#include "ui/statusline.h"
#include "ui/tooltip.h"
#include "base/diagnostics.h"
#include "ui/widgetfit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quenlor {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

main::main(MainDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
    if (!deps_.backendFactory) {
        deps_.backendFactory = [] { return clipboard::createBackend(); };
        if (!deps_.sessionNote) deps_.sessionNote = [] { return clipboard::sessionNote(); };
        if (!deps_.probeSession) deps_.probeSession = [] { return clipboard::probeSession(); };
    }
    if (!deps_.asker) {
        ownAsker_ = std::make_unique<DialogAsker>();
        deps_.asker = ownAsker_.get();
    }
    backend_ = deps_.backendFactory();
    if (!backend_) diagnostics::Line() << "main: no clipboard backend; the clipboard cannot be read";
    poster_ = std::make_unique<GuiPoster>(this);
    autoSaver_ = std::make_unique<linkcapture::AutoSaver>(folders().data);
    queue_ = std::make_shared<clipboard::CaptureQueue>(deps_.queueLimits);
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(AUTO_SAVE_DELAY);
    connect(saveTimer_, &QTimer::timeout, this, [this] { flushAutoSave(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    buildToolbar();
    root->addWidget(ctrl_toolbar);

    auto* groupBox = new QWidget(this);
    auto* groupLay = new QVBoxLayout(groupBox);
    groupLay->setContentsMargins(3, 2, 3, 2);
    stagePanel_ = new StagePanel(*this, groupBox);
    groupLay->addWidget(stagePanel_);
    // A running listener re-reads the clipboard in the other form at once.
    connect(stagePanel_, &StagePanel::formatFlagChanged, this, [this](bool) {
        if (listener_) listener_->formatChanged();
    });
    root->addWidget(groupBox);

    auto* tabsBox = new QWidget(this);
    auto* tabsLay = new QVBoxLayout(tabsBox);
    tabsLay->setContentsMargins(0, 2, 0, 2);
    ctrl_tabs = new QTabWidget(tabsBox);
    ctrl_tabs->setObjectName(QStringLiteral("ctrl_tabs"));
    linkPanel_ = new LinkPanel(*this);
    textPanel_ = new TextPanel(*this);
    ctrl_tabs->addTab(linkPanel_, QStringLiteral(" 链接捕获 "));
    ctrl_tabs->addTab(textPanel_, QStringLiteral(" 文本捕获 "));
    ctrl_tabs->setCurrentIndex(0);
    tabsLay->addWidget(ctrl_tabs);
    root->addWidget(tabsBox, 1);

    buildStatusLine();
    root->addWidget(ctrl_textStatus);

    connect(ctrl_tabs, &QTabWidget::currentChanged, this, &main::onClickChangeModel);
    connect(textPanel_, &TextPanel::undone, this, [this] { saveAfterUndo(); });

    // Fixed size (larger only when the font's rows need it), centred on the screen.
    const QSize size = publicMethods::fixSizeAtLeast(
        this, QSize(constant::INT_MAIN_WINDOW_WIDTH, constant::INT_MAIN_WINDOW_HEIGHT));
    QSize screen = deps_.screenSize;
    if (!screen.isValid())
        if (auto* s = QGuiApplication::primaryScreen()) screen = s->geometry().size();
    if (screen.isValid()) move(centredPosition(screen, size));

    loadImages();
    setTitle(QString());
    setIcon(0);
    watchSettingControls();
}

main::~main() {
    // A listener still running (the window was destroyed without closing) ends first.
    listener_.reset();
    listenerBackend_.reset();
}

QPoint main::centredPosition(QSize screen, QSize window) {
    // Integer division truncates towards zero, also for screens smaller than the window.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

void main::buildStatusLine() {
    ctrl_textStatus = new QTextEdit(this);
    ctrl_textStatus->setObjectName(QStringLiteral("ctrl_textStatus"));
    ctrl_textStatus->setReadOnly(true);
    ctrl_textStatus->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ctrl_textStatus->setLineWidth(2);
    ctrl_textStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ctrl_textStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ctrl_textStatus->setLineWrapMode(QTextEdit::WidgetWidth);
    ctrl_textStatus->setFocusPolicy(Qt::NoFocus);
    QFont f = ctrl_textStatus->font();
    f.setPointSize(9);
    ctrl_textStatus->setFont(f);
    ctrl_textStatus->document()->setDefaultFont(f);
    ctrl_textStatus->document()->setDocumentMargin(2);
    QPalette pal = ctrl_textStatus->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    ctrl_textStatus->setPalette(pal);
    QFontMetrics fm(f);
    int frame = ctrl_textStatus->frameWidth();
    ctrl_textStatus->setFixedHeight(2 * fm.lineSpacing() + 2 * frame + 2 * 2 + 2);

    QTextCharFormat red, blue;
    red.setForeground(QColor(Qt::red));
    blue.setForeground(QColor(Qt::blue));
    publicMethods::defineStyle(ctrl_textStatus, markup::Style::Empha1, red);
    publicMethods::defineStyle(ctrl_textStatus, markup::Style::Empha2, blue);
}

void main::loadImages() {
    static const std::pair<const char*, const char*> toolbarImages[] = {
        {"新建", "new.png"},    {"捕获", "capture.png"}, {"开始", "start.ico"}, {"停止", "stop.png"},
        {"筛选", "screen.ico"}, {"设置", "setup.ico"},   {"关于", "about.png"}};
    for (const auto& [label, file] : toolbarImages) {
        QToolButton* b = toolButton(QString::fromUtf8(label));
        if (!b) continue;
        if (publicMethods::loadImage(folders(), QString::fromLatin1(file), b).isNull())
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    static const char* tabImages[] = {"link.png", "text.png"};
    for (int i = 0; i < 2; ++i) {
        QPixmap pix = publicMethods::loadImage(folders(), QString::fromLatin1(tabImages[i]));
        ctrl_tabs->setTabIcon(i, pix.isNull() ? QIcon() : QIcon(pix));
    }
}

void main::setTitle(const QString& state) {
    // "{}    ——{} {}": name, four blanks, two em dashes, version, one blank, state.
    setWindowTitle(q(constant::STR_SOFTWARE_NAME) + QStringLiteral("    \u2014\u2014") +
                   q(constant::STR_VERSION_NUMBER) + QLatin1Char(' ') + state);
}

void main::setIcon(int mode) {
    QIcon icon = mode == 1 ? publicMethods::loadIcon(folders(), QStringLiteral("start.ico"))
                           : publicMethods::builtinIcon();
    if (icon.isNull()) {
        // The window keeps the icon it has.
        diagnostics::Line() << "setIcon: icon " << mode << " cannot be shown";
        return;
    }
    setWindowIcon(icon);
    iconMode_ = mode;
}

void main::onClickChangeModel(int index) {
    if (index < 0) return;
    intModel_ = index;
    setStatusContent(index == 1 ? QStringLiteral("当前已切换到【@2文本捕获模式@2】")
                                : QStringLiteral("当前已切换到【@2链接捕获模式@2】"));
}

QToolButton* main::toolButton(const QString& label) const {
    auto it = buttons_.find(label);
    return it == buttons_.end() ? nullptr : it->second;
}

void main::applyOptions() {
    stagePanel_->applyOptions(options_);
    textPanel_->applyOptions(options_);
    linkPanel_->applyOptions(options_);
}

void main::show() {
    // Temporary files of writes that were killed in an earlier run.
    publicMethods::removeStaleTemporaryFiles(folders().data);
    settings::DbState db = settings::DbState::Usable;
    options_ = settings::initSetup(folders().database(), &db);
    applyOptions();
    // A database another program holds is not tried again for the rules: the start-up
    // load waits for a lock once.
    const QString ruleNotice = linkPanel_->loadRules(db != settings::DbState::Locked);
    linkPanel_->showSelectedRule();
    textPanel_->setEditable(options_.editEnable);
    storedWrites_ = settings::closeWrites(options_);
    shown_ = true;
    QWidget::show();
    if (options_.autoStart) start();
    // A database that cannot be used is left as it is; the user learns that nothing of
    // this run will be kept (after the listening message, when there is one).
    QString warning;
    if (db == settings::DbState::Unreadable)
        warning = QStringLiteral("数据库文件@1system.db@1无法读取，已使用默认设置，本次的设置@1不会被保存@1！");
    else if (db == settings::DbState::Locked)
        warning = QStringLiteral("数据库文件@1system.db@1被其他程序占用，已使用默认设置，筛选规则未能读取！");
    else if (db == settings::DbState::ReadOnly)
        warning = QStringLiteral("数据库文件@1system.db@1为只读，本次的设置@1不会被保存@1！");
    // The remembered rule is gone: the first one is used, and the user is told.
    if (!ruleNotice.isEmpty()) warning = ruleNotice + (warning.isEmpty() ? QString() : QStringLiteral("\n") + warning);
    // A Wayland desktop without data-control is watched through XWayland (once, at start).
    if (deps_.sessionNote && deps_.sessionNote() == clipboard::SessionNote::WaylandWithoutDataControl) {
        if (!warning.isEmpty()) warning += QStringLiteral("\n");
        warning += QStringLiteral("Wayland 桌面未提供 data-control：经 XWayland 监听剪切板，程序在后台时@1可能漏掉@1 "
                                  "Wayland 程序中的复制。");
    }
    if (!warning.isEmpty()) {
        if (isListening_)
            setStatusContent(QStringLiteral("\n") + warning, nullptr, QString(), true);
        else
            setStatusContent(warning);
    }
}

void main::collectOptions() {
    stagePanel_->collectOptions(options_);
    textPanel_->collectOptions(options_);
    linkPanel_->collectOptions(options_);
}

void main::storeSettings(const char* when) {
    if (closed_ || !shown_) return;
    collectOptions();
    auto writes = settings::closeWrites(options_);
    if (writes == storedWrites_) return;
    if (settings::writeBatch(folders().database(), writes))
        storedWrites_ = std::move(writes);
    else
        diagnostics::Line() << "storeSettings (" << when << "): the settings could not be stored";
}

void main::watchSettingControls() {
    settingsTimer_ = new QTimer(this);
    settingsTimer_->setSingleShot(true);
    settingsTimer_->setInterval(SETTINGS_STORE_DELAY);
    connect(settingsTimer_, &QTimer::timeout, this, [this] { storeSettings("change"); });
    auto changed = [this] { settingsTimer_->start(); };
    for (QWidget* panel : std::initializer_list<QWidget*>{stagePanel_, textPanel_, linkPanel_}) {
        for (auto* c : panel->findChildren<QCheckBox*>()) connect(c, &QCheckBox::toggled, this, changed);
        for (auto* c : panel->findChildren<QComboBox*>()) {
            connect(c, &QComboBox::currentIndexChanged, this, changed);
            connect(c, &QComboBox::currentTextChanged, this, changed);
        }
        for (auto* c : panel->findChildren<QLineEdit*>()) connect(c, &QLineEdit::textChanged, this, changed);
        for (auto* c : panel->findChildren<QSpinBox*>()) connect(c, &QSpinBox::valueChanged, this, changed);
        for (auto* c : panel->findChildren<QTabWidget*>()) connect(c, &QTabWidget::currentChanged, this, changed);
    }
    // Histories grow with captures; the check boxes of 复合筛选 are built again with the rules.
    connect(this, &main::captured, this, changed);
    connect(linkPanel_->rulePanel(), &RulePanel::ticksChanged, this, changed);
}

void main::colse() {
    if (closed_) return;
    closed_ = true;
    if (isListening_ || listener_) stop(0);
    collectOptions();
    bool locked = false;
    if (!settings::saveAtClose(folders().database(), options_, &locked))
        diagnostics::Line() << "colse: the settings could not be stored" << (locked ? " (system.db is locked)" : "");
}

void main::closeEvent(QCloseEvent* event) {
    // Captures that could not be saved are offered a place elsewhere first.
    if (!closed_ && !offerUnsavedCaptures()) {
        event->ignore();
        return;
    }
    colse();
    event->accept();
}

void main::screenManager() {
    // Every rule written in the manager shows in the selector and the multi-rule list at
    // once; fields typed over the chosen rule stay unless that rule itself changed.
    openScreenManager(*this, this, [this] { linkPanel_->rulePanel()->reloadRules(); });
}

void main::openSetupWindow() {
    if (quenlor::openSetupWindow(*this, this, options_)) textPanel_->setEditable(options_.editEnable);
}

void main::openAbout() { openAboutWindow(this, publicMethods::pathForMessage(folders().data)); }

void main::setStatusContent(const QString& message, QWidget* embedded, const QString& message2, bool append) {
    if (!append) lastMessage_ = message;
    publicMethods::setStatusContent(ctrl_textStatus, message, nullptr, embedded, message2, !append);
}

void main::createToolTip(QWidget* widget, const QString& text) {
    quenlor::createToolTip(widget, text, [this] { return options_.tipTime; });
}

Asker& main::asker() { return *deps_.asker; }
const ProgramFolders& main::folders() const { return deps_.folders; }
int main::tipTime() const { return options_.tipTime; }
bool main::isEditableTextBox() const { return options_.editEnable; }
bool main::isAutoSave() const { return options_.autoSave; }
std::string main::strCode() const { return options_.textCode; }
bool main::isListening() const { return isListening_; }
std::filesystem::path main::exportFolder() const {
    const std::string& f = options_.exportFolder;
    return std::filesystem::path(std::u8string(f.begin(), f.end()));
}
void main::setExportFolder(const std::filesystem::path& folder) {
    const std::u8string u = folder.u8string();
    options_.exportFolder.assign(u.begin(), u.end());
    if (settingsTimer_) settingsTimer_->start();
}

} // namespace quenlor
