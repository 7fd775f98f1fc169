#include "textcapture/textpanel.h"

#include "linkcapture/exportactions.h"
#include "linkcapture/rulefields.h"
#include "textcapture/capture.h"
#include "textcapture/textbox.h"
#include "ui/asker.h"
#include "base/files.h"
#include "ui/host.h"
#include "ui/images.h"
#include "ui/widgetfit.h"
#include "base/regex.h"
#include "base/diagnostics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace quenlor {

namespace {

QString qs(std::u32string_view s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

template <std::size_t N> QStringList qlist(const std::array<std::u32string_view, N>& items) {
    QStringList out;
    for (auto item : items) out << qs(item);
    return out;
}

// The option rows have to fit the fixed width of the main window: tight spacing.
QHBoxLayout* makeRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

QComboBox* makeCombo(const QStringList& items, int chars, bool editable, const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(chars);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMaxVisibleItems(items.size());
    return c;
}

QSpinBox* makeSpin(int lo, int hi, int step, int value, int chars, const char* name) {
    auto* s = new QSpinBox;
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setValue(value);
    // Never narrower than the box needs for its largest value.
    s->setFixedWidth(std::max(publicMethods::charsWidth(s, chars) + 22, s->minimumSizeHint().width()));
    return s;
}

// An entry of the given width in characters; it shares the row's spare width.
QLineEdit* makeEntry(int chars, const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(publicMethods::charsWidth(e, chars / 2));
    e->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    publicMethods::showStartOfSetText(e);
    return e;
}

QCheckBox* makeCheck(const QString& label, const char* name) {
    auto* c = new QCheckBox(label);
    c->setObjectName(QLatin1String(name));
    return c;
}

const QString kMessageA = QStringLiteral(
    "在整个数据中匹配关键字，并根据关键字的位置进行不同的筛选，注意@2匹配处理@2、@2关键字处理@2方式。");
const QString kMessageB = QStringLiteral(
    "根据关键字表达式的@2匹配@2来筛选数据行，即只有数据行中@2能匹配@2到关键字，就进行筛选！");
const QString kMessageC = QStringLiteral(
    "根据关键字表达式的@2不匹配@2来筛选数据行，即只有数据行中@2不能匹配@2到关键字的才进行筛选！");

} // namespace

TextPanel::TextPanel(Host& host, QWidget* parent) : QWidget(parent), host_(host) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* settingsBox = new QGroupBox(QStringLiteral("捕获设定"));
    settingsBox->setObjectName(QStringLiteral("ctrl_groupSetting"));
    buildRows(settingsBox);
    layout->addWidget(settingsBox);
    auto* dataBox = new QGroupBox(QStringLiteral("捕获内容"));
    dataBox->setObjectName(QStringLiteral("ctrl_groupDatas"));
    buildGroup(dataBox);
    layout->addWidget(dataBox, 1);

    textSeparator_->setEnabled(false);
    // The start state: numbering and interception controls off, without messages.
    chkIndexEnter_->setEnabled(false);
    spbStartIndex_->setEnabled(false);
    applyInterceptState(0);
    setEditable(host_.isEditableTextBox());
}

void TextPanel::buildRows(QWidget* box) {
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(4);

    // Row 1: blank lines, indentation, connect mode with separator, numbering.
    auto* row1 = makeRow();
    chkBlankLink_ = makeCheck(QStringLiteral("清空行"), "int_chkBlankLink");
    chkBlankIndent_ = makeCheck(QStringLiteral("清行首空格"), "int_chkBlankIndent");
    comConnectModel_ = makeCombo(qlist(textcapture::LIST_STR_CONNECT_MODELS), 8, false, "ctrl_comConnectModel");
    // As wide as its longest entry: the row's spare width goes to the separator.
    comConnectModel_->setMinimumContentsLength(0);
    comConnectModel_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    textSeparator_ = makeEntry(4, "str_textSeparator");
    comIndexModel_ = makeCombo(qlist(textcapture::LIST_STR_INDEX_MODELS), 5, true, "ctrl_comIndexModel");
    comIndexModel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chkIndexEnter_ = makeCheck(QStringLiteral("换行"), "int_chkIndexEnter");
    spbStartIndex_ = makeSpin(textcapture::INT_START_INDEX_MIN, textcapture::INT_START_INDEX_MAX, 1,
                              settings::defaults().startIndex, 3, "str_spbStartIndex");
    row1->addWidget(chkBlankLink_);
    row1->addWidget(chkBlankIndent_);
    row1->addWidget(new QLabel(QStringLiteral("衔接方式:")));
    row1->addWidget(comConnectModel_);
    row1->addWidget(textSeparator_, 1);
    row1->addWidget(new QLabel(QStringLiteral("插入序号:")));
    row1->addWidget(comIndexModel_);
    row1->addWidget(chkIndexEnter_);
    row1->addWidget(new QLabel(QStringLiteral("开始序号")));
    row1->addWidget(spbStartIndex_);
    rows->addLayout(row1);

    // Row 2: HTML cleaning and the interception mode with its two handlings.
    auto* row2 = makeRow();
    chkHtml_ = makeCheck(QStringLiteral("清HTML格式"), "int_chkHtml");
    comInterceptModel_ = makeCombo(qlist(textcapture::LIST_STR_INTERCEPT_MODELS), 18, false, "ctrl_comInterceptModel");
    comInterceptHandle_ = makeCombo(qlist(textcapture::LIST_STR_INTERCEPT_HANDLES), 15, false,
                                    "ctrl_comInterceptHandle");
    comIncludeHandle_ = makeCombo(qlist(textcapture::LIST_STR_INCLUDE_HANDLES), 11, false, "ctrl_comIncludeHandle");
    // A width in characters undercounts Chinese entries ("关键字间内容(单个)" lost its end)
    // and overcounts short ones: the row's boxes are as wide as their longest entry.
    for (QComboBox* c : {comInterceptModel_, comInterceptHandle_, comIncludeHandle_}) {
        c->setMinimumContentsLength(0);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    row2->addWidget(chkHtml_);
    row2->addWidget(new QLabel(QStringLiteral("筛选方式:")));
    row2->addWidget(comInterceptModel_);
    row2->addWidget(new QLabel(QStringLiteral("匹配处理")));
    row2->addWidget(comInterceptHandle_);
    row2->addWidget(new QLabel(QStringLiteral("关键字处理")));
    row2->addWidget(comIncludeHandle_);
    row2->addStretch(1);
    rows->addLayout(row2);

    // Row 3: keywords and line lengths.
    auto* row3 = makeRow();
    textInterceptKey1_ = makeEntry(20, "str_textInterceptKey1");
    textInterceptKey2_ = makeEntry(20, "str_textInterceptKey2");
    // Keywords are expressions as long as the rule fields' (and quenlor-cli's --key1).
    allowLongText(textInterceptKey1_);
    allowLongText(textInterceptKey2_);
    spbLenght1_ = makeSpin(textcapture::INT_LENGTH_MIN, textcapture::INT_LENGTH_MAX, 10, settings::defaults().length1,
                           4, "str_spbLenght1");
    spbLenght2_ = makeSpin(textcapture::INT_LENGTH_MIN, textcapture::INT_LENGTH_MAX, 10, settings::defaults().length2,
                           4, "str_spbLenght2");
    row3->addWidget(new QLabel(QStringLiteral("关键字1")));
    row3->addWidget(textInterceptKey1_, 1);
    row3->addWidget(new QLabel(QStringLiteral("关键字2")));
    row3->addWidget(textInterceptKey2_, 1);
    row3->addWidget(new QLabel(QStringLiteral("行长度1")));
    row3->addWidget(spbLenght1_);
    row3->addWidget(new QLabel(QStringLiteral("字符")));
    row3->addWidget(new QLabel(QStringLiteral("行长度2")));
    row3->addWidget(spbLenght2_);
    row3->addWidget(new QLabel(QStringLiteral("字符")));
    rows->addLayout(row3);

    host_.createToolTip(chkBlankLink_, QStringLiteral("清除捕获到数据中的空行"));
    host_.createToolTip(chkBlankIndent_, QStringLiteral("清除捕获到数据中的行首空格\n即只保留@2<body>@2中的文本内容\n"
                                                        "包括全角半角@2空格@2及@2制表符@2"));
    host_.createToolTip(comConnectModel_,
                        QStringLiteral("选择捕获数据之间的@1衔接方式@1\n@2确保换行@2：保证数据间只有1个换行符\n"
                                       "@2添加空行@2：数据间加一空行\n@2插入字符@2：指定数据间的分隔文本"));
    host_.createToolTip(textSeparator_, QStringLiteral("指定捕获数据间的分隔文本\n可以用 @1\\n@1 表示换行符\n"
                                                       "即：@2\\n\\n\\n@2表示数据间至少2空行"));
    host_.createToolTip(comIndexModel_,
                        QStringLiteral("为每次捕获添加章节序号，可选样式\n可手动输入，必须有@11、一、十、壹、１@1其一\n"
                                       "用@2十@2时十位的一不写：第十章、第十九章\n"
                                       "用于表达序号的样式和位置\n可用@1\\n@1 表示换行符"));
    host_.createToolTip(chkIndexEnter_,
                        QStringLiteral("序号与数据是否同行设定\n也可以在前下拉菜单中输入@2\\n@2来实现"));
    host_.createToolTip(spbStartIndex_, QStringLiteral("设定开始的序号\n允许从 @10@1 开始任意整数"));
    host_.createToolTip(chkHtml_,
                        QStringLiteral("清除 @1HTML@1 代码中的标签及格式\n@2<p>@2、@2<br>@2等标签会换成换行符"));
    host_.createToolTip(comInterceptModel_,
                        QStringLiteral("是否进行@2信息筛选@2\n@1注意@1：筛选不到关键字时捕获内容为@2空@2"));
    host_.createToolTip(comInterceptHandle_, QStringLiteral("筛选时根据@2匹配情况@2来决定捕获的数据范围"));
    host_.createToolTip(textInterceptKey1_, QStringLiteral("关键字支持正则表达式\n是@1区分@1字母@2大小写@2的"));
    host_.createToolTip(textInterceptKey2_, QStringLiteral("需要在数据中同时匹配到@12@1组关键字才算捕获成功"));
    host_.createToolTip(spbLenght1_, QStringLiteral("字符长度表示为字符的数量\n不论半角全角中文英文均算1个字符"));
    host_.createToolTip(spbLenght2_, QStringLiteral("设定长度在两长度之间时，@2最大@2的字符数量"));

    connect(comConnectModel_, &QComboBox::activated, this, [this](int) { onSetState_Connect(); });
    connect(comIndexModel_, &QComboBox::activated, this, [this](int) { onSetState_Index(); });
    connect(comInterceptModel_, &QComboBox::activated, this, [this](int) { onSetState_Intercept(); });
    comIndexModel_->installEventFilter(this);
    textInterceptKey1_->installEventFilter(this);
    textInterceptKey2_->installEventFilter(this);
}

void TextPanel::buildGroup(QWidget* box) {
    auto* layout = new QVBoxLayout(box);
    auto* buttons = new QHBoxLayout;
    auto makeButton = [&](const QString& label, const char* image, const char* name, const QString& tip) {
        auto* b = new QPushButton(label);
        b->setObjectName(QLatin1String(name));
        // The image alone; the label shows only when the image cannot be read.
        publicMethods::loadImage(host_.folders(), QLatin1String(image), b, false);
        host_.createToolTip(b, tip);
        buttons->addWidget(b);
        return b;
    };
    butUndo_ = makeButton(QStringLiteral("撤消"), "undo.png", "ctrl_butUndo", QStringLiteral("恢复到上一次捕获的数据"));
    butCopy_ = makeButton(QStringLiteral("复制"), "copy.png", "ctrl_butCopy",
                          QStringLiteral("将捕获内容@1复制@1到剪切板中"));
    butClean_ = makeButton(QStringLiteral("清空"), "clean.png", "ctrl_butClean",
                           QStringLiteral("@1清空@1捕获到的内容"));
    butExport_ = makeButton(QStringLiteral("导出"), "text.png", "ctrl_butExport",
                            QStringLiteral("将捕获到的内容@1导出@1到文本文件中"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    textDatas_ = new TextBox;
    layout->addWidget(textDatas_, 1);

    connect(butUndo_, &QPushButton::clicked, this, [this] { undoTextBox(); });
    connect(butCopy_, &QPushButton::clicked, this, [this] { copyTextBox(); });
    connect(butClean_, &QPushButton::clicked, this, [this] { cleanTextBox(); });
    connect(butExport_, &QPushButton::clicked, this, [this] { exportTextBox(); });
}

bool TextPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == comIndexModel_) onCheckIndexFomat();
        if (watched == textInterceptKey1_ || watched == textInterceptKey2_)
            onCheckeyFormat(static_cast<QLineEdit*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

// ---- options ----------------------------------------------------------------------------

textcapture::TextOptions TextPanel::textOptions() const {
    textcapture::TextOptions o;
    o.cleanHtml = chkHtml_->isChecked();
    o.blankLink = chkBlankLink_->isChecked();
    o.blankIndent = chkBlankIndent_->isChecked();
    o.intercept.model = comInterceptModel_->currentIndex();
    o.intercept.matchHandle = comInterceptHandle_->currentIndex();
    o.intercept.includeHandle = comIncludeHandle_->currentIndex();
    o.intercept.key1 = textInterceptKey1_->text().toStdU32String();
    o.intercept.key2 = textInterceptKey2_->text().toStdU32String();
    o.intercept.length1 = spbLenght1_->value();
    o.intercept.length2 = spbLenght2_->value();
    o.index.style = comIndexModel_->currentText().toStdU32String();
    o.index.enter = chkIndexEnter_->isChecked();
    o.index.startIndex = spbStartIndex_->value();
    o.index.counter = textDatas_->counter();
    return o;
}

void TextPanel::applyOptions(const settings::Options& o) {
    chkBlankLink_->setChecked(o.blankLink);
    chkBlankIndent_->setChecked(o.blankIndent);
    chkHtml_->setChecked(o.cleanHtml);
    comConnectModel_->setCurrentIndex(std::clamp(o.connectModel, 0, comConnectModel_->count() - 1));
    textSeparator_->setEnabled(comConnectModel_->currentIndex() == 3);
    textSeparator_->setText(QString::fromStdU32String(o.textSeparator));
    applyNumberingAndInterception(o);
}

void TextPanel::applyNumberingAndInterception(const settings::Options& o) {
    // As the user left them, with the controls they enable, without the status messages
    // that choosing them by hand shows.
    if (o.indexModel.empty())
        comIndexModel_->setCurrentIndex(0);
    else
        comIndexModel_->setCurrentText(QString::fromStdU32String(o.indexModel));
    const bool none = comIndexModel_->currentText() == qs(textcapture::LIST_STR_INDEX_MODELS[0]);
    chkIndexEnter_->setEnabled(!none);
    spbStartIndex_->setEnabled(!none);
    chkIndexEnter_->setChecked(o.indexEnter);
    spbStartIndex_->setValue(o.startIndex);
    comInterceptModel_->setCurrentIndex(std::clamp(o.interceptModel, 0, comInterceptModel_->count() - 1));
    applyInterceptState(comInterceptModel_->currentIndex());
    comInterceptHandle_->setCurrentIndex(std::clamp(o.interceptHandle, 0, comInterceptHandle_->count() - 1));
    comIncludeHandle_->setCurrentIndex(std::clamp(o.includeHandle, 0, comIncludeHandle_->count() - 1));
    textInterceptKey1_->setText(QString::fromStdU32String(o.interceptKey1));
    textInterceptKey2_->setText(QString::fromStdU32String(o.interceptKey2));
    spbLenght1_->setValue(o.length1);
    spbLenght2_->setValue(o.length2);
}

void TextPanel::collectOptions(settings::Options& o) const {
    o.blankLink = chkBlankLink_->isChecked();
    o.blankIndent = chkBlankIndent_->isChecked();
    o.cleanHtml = chkHtml_->isChecked();
    o.connectModel = comConnectModel_->currentIndex();
    o.textSeparator = textSeparator_->text().toStdU32String();
    o.indexModel = comIndexModel_->currentText().toStdU32String();
    o.indexEnter = chkIndexEnter_->isChecked();
    o.startIndex = spbStartIndex_->value();
    o.interceptModel = comInterceptModel_->currentIndex();
    o.interceptHandle = comInterceptHandle_->currentIndex();
    o.includeHandle = comIncludeHandle_->currentIndex();
    o.interceptKey1 = textInterceptKey1_->text().toStdU32String();
    o.interceptKey2 = textInterceptKey2_->text().toStdU32String();
    o.length1 = spbLenght1_->value();
    o.length2 = spbLenght2_->value();
}

void TextPanel::setEditable(bool editable) { textDatas_->setReadOnly(!editable); }

// ---- capture ------------------------------------------------------------------------------

bool TextPanel::captureText(const std::u32string& text, const transform::StageOptions& stage,
                            transform::StageReport* report, bool formatted) {
    // A failure here propagates to the dispatch boundary, which abandons this capture
    // (no auto-save, no history entry) and keeps listening.
    textcapture::TextOptions options = textOptions();
    options.formatted = formatted;
    textcapture::CaptureResult result = textcapture::captureText(text, options, stage);
    if (!result.abandoned.empty()) {
        diagnostics::Line() << "captureText: capture given up (out of time, or a step's result too large)";
        host_.setStatusContent(qs(result.abandoned));
        return false;
    }
    if (report) report->problems.insert(report->problems.end(), result.problems.begin(), result.problems.end());
    // Every capture says what became of it, so a chapter that yields nothing is noticed.
    if (!insertTextContent(result.piece)) {
        host_.setStatusContent(qs(textcapture::nothingCapturedMessage(result)));
        return true;
    }
    if (result.numberOnly) {
        const QString number = qs(result.piece).simplified();
        host_.setStatusContent(QStringLiteral("只追加了序号“@2%1@2”，没有正文：%2！累计捕获信息@1%3@1处。")
                                   .arg(number, qs(result.emptyCause))
                                   .arg(textDatas_->counter()));
        return true;
    }
    host_.setStatusContent(QStringLiteral("已成功追加@1%1@1字的文本信息，累计捕获信息@1%2@1处！")
                               .arg(static_cast<qlonglong>(result.piece.size()))
                               .arg(textDatas_->counter()));
    return true;
}

bool TextPanel::insertTextContent(const std::u32string& text) {
    return textDatas_->insertTextContent(text, comConnectModel_->currentIndex(),
                                         textSeparator_->text().toStdU32String());
}

bool TextPanel::isEmpty() const { return textDatas_->isEmpty(); }
void TextPanel::clearAll() { textDatas_->clearAll(); }
int TextPanel::textCounter() const { return textDatas_->counter(); }
std::u32string TextPanel::collectedText() const { return textDatas_->collectedText(); }

// ---- commands -----------------------------------------------------------------------------

void TextPanel::undoTextBox() {
    if (textDatas_->counter() == 0) return;
    if (!textDatas_->undoCapture()) return;
    host_.setStatusContent(QStringLiteral("已恢复到上一次捕获的状态！"));
    emit undone();
}

void TextPanel::copyTextBox() {
    if (!host_.writeClipboard(textDatas_->collectedText())) {
        host_.setStatusContent(QStringLiteral("@1复制失败@1：剪切板被其他程序占用，请稍后再试！"));
        return;
    }
    host_.setStatusContent(QStringLiteral("已将文本框内的@2捕获内容@2复制到剪切板中。"));
}

void TextPanel::cleanTextBox() {
    if (textDatas_->isEmpty()) return;
    Answer a = host_.asker().askYesNoCancel(
        this, QStringLiteral("清空捕获文本内容"),
        QStringLiteral("已捕获到的内容将会丢失且无法撤消，是否仍要清空？\n建议将捕获到的信息导出到文件中。"));
    if (a != Answer::Yes) return;
    textDatas_->clearAll();
    host_.setStatusContent(QStringLiteral("已将文本框的内容清空。"));
}

void TextPanel::exportTextBox() {
    if (textDatas_->isEmpty()) {
        host_.setStatusContent(QStringLiteral("请先捕获到内容后再导出。"));
        return;
    }
    const auto path = getExportFilepath(host_, this, 0);
    if (path.empty()) return;
    const QString shown = publicMethods::pathForMessage(path);
    if (!publicMethods::saveTextFile(path, textDatas_->collectedText(), host_.strCode())) {
        showWriteFailure(host_, path);
        return;
    }
    showSavedMessage(host_, QStringLiteral("已成功将文本导出到“@2%1@2”文件中！").arg(shown), path);
}

// ---- handlers -----------------------------------------------------------------------------

void TextPanel::onSetState_Connect() {
    bool insert = comConnectModel_->currentIndex() == 3;
    textSeparator_->setEnabled(insert);
    if (insert)
        host_.setStatusContent(QStringLiteral("可用来添加每段数据间的分隔符，如常见的@2-------------------------@2！"));
}

void TextPanel::onSetState_Index() {
    bool none = comIndexModel_->currentText() == qs(textcapture::LIST_STR_INDEX_MODELS[0]);
    chkIndexEnter_->setEnabled(!none);
    spbStartIndex_->setEnabled(!none);
    if (!none)
        host_.setStatusContent(QStringLiteral(
            "可以选用现有模板样式，也可以手动输入，但需注意表达式中必须有@11@1、@1一@1、@1十@1、@1壹@1、@1１@1（1的全角字符）"
            "这5种字符中至少一个，用来确定序号@2样式@2和@2位置@2！"));
}

void TextPanel::onCheckIndexFomat() {
    std::u32string style = comIndexModel_->currentText().toStdU32String();
    if (style == textcapture::LIST_STR_INDEX_MODELS[0]) return;
    if (!textcapture::isCorrectIndexFormat(style))
        host_.setStatusContent(
            QStringLiteral("当前输入的序号格式@1不正确@1，序号表达式中至少有@21、一、十、壹、１(1的全角)@2"
                           "中一个，支持同时用多种样式！"));
    else
        host_.setStatusContent(QStringLiteral("序号表达式正确！"));
}

void TextPanel::applyInterceptState(int mode) {
    bool key1 = mode == 1 || mode == 3 || mode == 4 || mode == 5 || mode == 6;
    bool key2 = mode == 2 || mode == 3 || mode == 4;
    bool len1 = mode >= 7 && mode <= 10;
    bool len2 = mode == 10;
    bool handles = mode >= 1 && mode <= 4;
    textInterceptKey1_->setEnabled(key1);
    textInterceptKey2_->setEnabled(key2);
    spbLenght1_->setEnabled(len1);
    spbLenght2_->setEnabled(len2);
    comInterceptHandle_->setEnabled(handles);
    comIncludeHandle_->setEnabled(handles);
}

void TextPanel::onSetState_Intercept() {
    int mode = comInterceptModel_->currentIndex();
    applyInterceptState(mode);
    if (mode >= 1 && mode <= 4)
        host_.setStatusContent(kMessageA);
    else if (mode == 5)
        host_.setStatusContent(kMessageB);
    else if (mode == 6)
        host_.setStatusContent(kMessageC);
}

void TextPanel::onCheckeyFormat(QLineEdit* entry) {
    if (!entry) return;
    std::u32string key = entry->text().toStdU32String();
    if (re::Regex::isValid(key, re::IgnoreCase | re::Multiline)) return;
    host_.setStatusContent(
        QStringLiteral("关键字的表达式@1格式不正确@1，请参考正则表达，“@2%1@2”！").arg(entry->text()));
}

} // namespace quenlor
