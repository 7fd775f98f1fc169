#include "settings/setupdialog.h"

#include "settings/store.h"

#include "base/constant.h"
#include "ui/host.h"
#include "ui/images.h"
#include "ui/tooltip.h"
#include "ui/widgetfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quenlor {

void TipTimeSpinBox::setNumber(int value) {
    setValue(value);
    lineEdit()->setText(textFromValue(this->value()));
}

void TipTimeSpinBox::setEditText(const QString& text) { lineEdit()->setText(text); }

QValidator::State TipTimeSpinBox::validate(QString& input, int& pos) const {
    QValidator::State s = QSpinBox::validate(input, pos);
    return s == QValidator::Invalid ? QValidator::Intermediate : s;
}

setup::setup(Host& host, QWidget* owner, int tipTime) : QDialog(owner), intTipTime(tipTime), host_(host) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("软件设置"));
    setModal(true);
    QIcon icon = publicMethods::loadIcon(host_.folders(), QStringLiteral("setup.ico"));
    if (!icon.isNull()) setWindowIcon(icon);
    initUI();
    // Larger only when the font's rows need it.
    const QSize size = publicMethods::fixSizeAtLeast(this, QSize(INT_SETUP_WINDOW_WIDTH, INT_SETUP_WINDOW_HEIGHT));
    if (owner) move(centredOver(owner->frameGeometry(), size));
    initUI_datas();
}

QPoint setup::centredOver(const QRect& owner, QSize size) {
    return {owner.x() + (owner.width() - size.width()) / 2, owner.y() + (owner.height() - size.height()) / 2};
}

void setup::tip(QWidget* w, const QString& text) {
    createToolTip(w, text, [this] { return intTipTime; });
}

void setup::initUI() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    auto* row1 = new QHBoxLayout;
    ctrl_chkTip = new QCheckBox(QStringLiteral("启用工具提示"), this);
    ctrl_spinTime = new TipTimeSpinBox(this);
    ctrl_spinTime->setRange(INT_TIPTIME_MIN, INT_TIPTIME_MAX);
    ctrl_spinTime->setSingleStep(1);
    // Three digits wide, and never narrower than the box needs for 60.
    publicMethods::setMinimumChars(ctrl_spinTime, 3);
    ctrl_spinTime->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row1->addWidget(ctrl_chkTip);
    row1->addWidget(new QLabel(QStringLiteral("显示时间"), this));
    row1->addWidget(ctrl_spinTime);
    row1->addWidget(new QLabel(QStringLiteral("秒"), this));
    row1->addStretch();
    layout->addLayout(row1);
    tip(ctrl_chkTip, QStringLiteral("是否启用工具提示功能"));
    tip(ctrl_spinTime, QStringLiteral("设置工具提示显示的时间@2（秒）@2"));

    ctrl_chkAutoRun = new QCheckBox(QStringLiteral("软件运行后自动进入监听模式"), this);
    ctrl_chkCapture = new QCheckBox(QStringLiteral("进入监听模式前执行捕获命令"), this);
    ctrl_chkEditable = new QCheckBox(QStringLiteral("文本捕获预览框可编辑"), this);
    ctrl_chkAutoSave = new QCheckBox(QStringLiteral("自动保存捕获到的数据"), this);
    for (QCheckBox* c : {ctrl_chkAutoRun, ctrl_chkCapture, ctrl_chkEditable, ctrl_chkAutoSave})
        layout->addWidget(c, 0, Qt::AlignLeft);
    tip(ctrl_chkAutoRun,
        QStringLiteral("设定后打开软件就会自动进入剪切板监听模式\n即当剪切板内容发生变化时会触发捕获操作"));
    tip(ctrl_chkCapture, QStringLiteral("开启监听模式时会先尝试对剪切板进行捕获"));
    tip(ctrl_chkEditable, QStringLiteral("@2文本捕获@2模式下捕获内容框是否支持编辑"));
    tip(ctrl_chkAutoSave, QStringLiteral("是否自动保存捕获数据\n文本模式时保存文件：@2%1@2\n链接模式时：@2%2@2\n"
                                         "注意：手动改文本框中内容@2不会被自动保存@2！")
                              .arg(QString::fromUtf8(constant::STR_AUTO_SAVE_TEXT_FILE.data(),
                                                     int(constant::STR_AUTO_SAVE_TEXT_FILE.size())),
                                   QString::fromUtf8(constant::STR_AUTO_SAVE_EXCEL_FILE.data(),
                                                     int(constant::STR_AUTO_SAVE_EXCEL_FILE.size()))));

    auto* row6 = new QHBoxLayout;
    ctrl_comboCode = new QComboBox(this);
    ctrl_comboCode->setEditable(false);
    for (const std::string& c : settings::textCodes()) ctrl_comboCode->addItem(QString::fromStdString(c));
    ctrl_comboCode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    publicMethods::setMinimumChars(ctrl_comboCode, 15);
    ctrl_comboCode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row6->addWidget(new QLabel(QStringLiteral("保存文件编码"), this));
    row6->addWidget(ctrl_comboCode);
    row6->addStretch();
    layout->addLayout(row6);
    tip(ctrl_comboCode, QStringLiteral("选择自动保存、导出文本时的文件编码"));

    auto* row7 = new QHBoxLayout;
    ctrl_btnOK = new QPushButton(QStringLiteral("确定"), this);
    ctrl_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* b : {ctrl_btnOK, ctrl_btnCancel}) {
        publicMethods::setMinimumChars(b, 8);
        b->setAutoDefault(false);
    }
    // The rows stand at the top, the buttons at the bottom: what the window has to spare
    // lies between them.
    layout->addStretch(1);
    row7->addStretch();
    row7->addWidget(ctrl_btnOK);
    row7->addWidget(ctrl_btnCancel);
    row7->addStretch();
    layout->addLayout(row7);

    connect(ctrl_chkTip, &QCheckBox::toggled, this, [this] { onClickTipTime(); });
    connect(ctrl_btnOK, &QPushButton::clicked, this, [this] { OK(); });
    connect(ctrl_btnCancel, &QPushButton::clicked, this, [this] { close(); });
    ctrl_spinTime->installEventFilter(this);
}

void setup::initUI_datas() {
    const bool tipsOn = intTipTime != 0;
    QSignalBlocker block(ctrl_chkTip);
    ctrl_chkTip->setChecked(tipsOn);
    ctrl_spinTime->setNumber(tipsOn ? std::clamp(intTipTime, INT_TIPTIME_MIN, INT_TIPTIME_MAX) : INT_TIPTIME_DEFAULT);
    onClickTipTime();

    // Each key as the start-up load reads it: not of its form, or missing, gives its default.
    const settings::Options stored =
        settings::StoredReader(host_.folders().database()).read(settings::Written::ByDialog);
    ctrl_chkAutoRun->setChecked(stored.autoStart);
    ctrl_chkCapture->setChecked(stored.capture);
    ctrl_chkEditable->setChecked(stored.editEnable);
    ctrl_chkAutoSave->setChecked(stored.autoSave);
    ctrl_comboCode->setCurrentText(QString::fromStdString(stored.textCode));
}

void setup::onClickTipTime() { ctrl_spinTime->setEnabled(ctrl_chkTip->isChecked()); }

void setup::onLegalizeTime() {
    auto n = settings::parseWholeNumber(ctrl_spinTime->text().trimmed().toStdString());
    long long v = n ? *n : INT_TIPTIME_DEFAULT;
    int time = static_cast<int>(std::clamp<long long>(v, INT_TIPTIME_MIN, INT_TIPTIME_MAX));
    ctrl_spinTime->setNumber(time);
    intTipTime = time;
}

bool setup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ctrl_spinTime && (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave))
        onLegalizeTime();
    return QDialog::eventFilter(watched, event);
}

void setup::OK() {
    onLegalizeTime();
    settings::Options o;
    o.tipTime = ctrl_chkTip->isChecked() ? ctrl_spinTime->value() : 0;
    o.autoStart = ctrl_chkAutoRun->isChecked();
    o.capture = ctrl_chkCapture->isChecked();
    o.editEnable = ctrl_chkEditable->isChecked();
    o.autoSave = ctrl_chkAutoSave->isChecked();
    o.textCode = ctrl_comboCode->currentText().toStdString();
    // A key that cannot be written prints its line; the values are handed over all the same.
    settings::writeBatch(host_.folders().database(), settings::dialogWrites(o));
    values_ = o;
    confirmed_ = true;
    accept();
}

void setup::close() { reject(); }

bool openSetupWindow(Host& host, QWidget* owner, settings::Options& options) {
    setup dialog(host, owner, options.tipTime);
    dialog.exec();
    if (!dialog.confirmed()) return false;
    settings::copyMembers(settings::Written::ByDialog, dialog.values(), options);
    return true;
}

} // namespace quenlor
