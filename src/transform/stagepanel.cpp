#include "transform/stagepanel.h"

#include "base/constant.h"
#include "ui/host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quenlor {

namespace {

QString qs(const std::u32string& s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }
std::u32string u32(const QString& s) {
    const QList<uint> ucs4 = s.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// Width of a box that shows n characters, plus its frame and drop-down arrow.
int boxWidth(const QWidget* w, int chars) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 26; }

constexpr int kEntryMinChars = 8;

QComboBox* makeBox(QWidget* parent, const char* name, int chars, const QStringList& items, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setEditable(editable);
    if (editable) {
        // The drop-down list is the history; typing and Enter never add to it, and no
        // completion changes what was typed (a completion ignores case).
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        // The rows have to fit the window's fixed width with every box whole (its arrow
        // shown): an entry takes what its row has to spare, at least a few characters.
        box->setMinimumWidth(boxWidth(box, std::min(chars, kEntryMinChars)));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(1);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        box->setEditText(QString());
    } else {
        // As wide as its longest value in the font there is.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->setCurrentIndex(0);
    }
    return box;
}

// Replaces a drop-down list, keeping the text the box shows.
void setList(QComboBox* box, const std::vector<std::u32string>& items) {
    const QString current = box->currentText();
    const bool blocked = box->blockSignals(true);
    box->clear();
    for (const auto& s : items) box->addItem(qs(s));
    box->setCurrentIndex(-1);
    box->setEditText(current);
    box->blockSignals(blocked);
}

const QStringList kConversions = {
    QStringLiteral("全角转半角"),        QStringLiteral("转半角：字母"),     QStringLiteral("转半角：数字"),
    QStringLiteral("转半角：字母+数字"), QStringLiteral("转半角：链接符号"), QStringLiteral("转半角：连接符号"),
    QStringLiteral("转半角：标点符号"),  QStringLiteral("半角转全角"),       QStringLiteral("转全角：标点符号"),
    QStringLiteral("HTML换转义符名称"),  QStringLiteral("HTML换转义符编号"), QStringLiteral("转义符转HTML"),
    QStringLiteral("简体转繁体"),        QStringLiteral("繁体转简体")};

} // namespace

StagePanel::StagePanel(Host& host, QWidget* parent) : QGroupBox(QStringLiteral("公共设置"), parent), host_(host) {
    setObjectName(QStringLiteral("stagePanel"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);

    auto* row1 = new QHBoxLayout();
    row1->setSpacing(4);
    row1->addWidget(new QLabel(QStringLiteral("过滤方式:"), this));
    ctrl_comboFilterOrder = makeBox(this, "ctrl_comboFilterOrder", 6,
                                    {QStringLiteral("不过滤"), QStringLiteral("先过滤"), QStringLiteral("先捕获")},
                                    false);
    row1->addWidget(ctrl_comboFilterOrder);
    row1->addWidget(new QLabel(QStringLiteral("干扰码"), this));
    ctrl_comboFilterCode = makeBox(this, "ctrl_comboFilterCode", 22, {}, true);
    ctrl_comboFilterCode->setEnabled(false);
    row1->addWidget(ctrl_comboFilterCode, 1);
    ctrl_comboFilterModel = makeBox(this, "ctrl_comboFilterModel", 4, {QStringLiteral("组合"), QStringLiteral("并列")},
                                    false);
    ctrl_comboFilterModel->setEnabled(false);
    row1->addWidget(ctrl_comboFilterModel);
    row1->addWidget(new QLabel(QStringLiteral("转换方式:"), this));
    ctrl_comboConvertOrder = makeBox(this, "ctrl_comboConvertOrder", 6,
                                     {QStringLiteral("不转换"), QStringLiteral("先转换"), QStringLiteral("先捕获")},
                                     false);
    row1->addWidget(ctrl_comboConvertOrder);
    ctrl_comboConvert = makeBox(this, "ctrl_comboConvert", 15, kConversions, false);
    ctrl_comboConvert->setMaxVisibleItems(kConversions.size());
    ctrl_comboConvert->setEnabled(false);
    row1->addWidget(ctrl_comboConvert);
    rows->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    row2->setSpacing(4);
    ctrl_chkFormatText = new QCheckBox(QStringLiteral("支持格式文本"), this);
    ctrl_chkFormatText->setObjectName(QStringLiteral("ctrl_chkFormatText"));
    row2->addWidget(ctrl_chkFormatText);
    row2->addWidget(new QLabel(QStringLiteral("替换方式:"), this));
    ctrl_comboReplaceOrder = makeBox(this, "ctrl_comboReplaceOrder", 6,
                                     {QStringLiteral("不替换"), QStringLiteral("先替换"), QStringLiteral("先捕获")},
                                     false);
    row2->addWidget(ctrl_comboReplaceOrder);
    row2->addWidget(new QLabel(QStringLiteral("查找"), this));
    ctrl_comboFind = makeBox(this, "ctrl_comboFind", 15, {}, true);
    ctrl_comboFind->setEnabled(false);
    row2->addWidget(ctrl_comboFind, 1);
    row2->addWidget(new QLabel(QStringLiteral("替换"), this));
    ctrl_comboReplace = makeBox(this, "ctrl_comboReplace", 15, {}, true);
    ctrl_comboReplace->setEnabled(false);
    row2->addWidget(ctrl_comboReplace, 1);
    ctrl_chkReg = new QCheckBox(QStringLiteral("正则"), this);
    ctrl_chkReg->setObjectName(QStringLiteral("ctrl_chkReg"));
    ctrl_chkReg->setEnabled(false);
    row2->addWidget(ctrl_chkReg);
    ctrl_chkCase = new QCheckBox(QStringLiteral("大小写"), this);
    ctrl_chkCase->setObjectName(QStringLiteral("ctrl_chkCase"));
    ctrl_chkCase->setEnabled(false);
    row2->addWidget(ctrl_chkCase);
    rows->addLayout(row2);

    host_.createToolTip(ctrl_comboFilterOrder, QStringLiteral("选择是否启用@1过滤功能@1\n可指定过滤与捕获的顺序"));
    host_.createToolTip(ctrl_comboFilterCode,
                        QStringLiteral("根据情况填写@1干扰码@1，有两种模式选择：\n【@1组合@1】@2xx|xx|xx@2 "
                                       "可过滤掉间隔间的组合字符\n【@1并列@1】直接过滤掉干扰码中存在的字符"));
    host_.createToolTip(ctrl_comboFilterModel, QStringLiteral("指定干扰码过滤的@2模式@2"));
    host_.createToolTip(ctrl_comboConvertOrder, QStringLiteral("选择是否启用@1转换功能@1\n可指定转换与捕获的顺序"));
    host_.createToolTip(ctrl_comboConvert, QStringLiteral("选择转换方式"));
    host_.createToolTip(ctrl_chkFormatText,
                        QStringLiteral("剪切板内容支持@2带格式的文本@2\n即将带格式的内容转换为@2HTML@2代码\n"
                                       "常见为从@2网页@2、@2Word@2中复制的数据\n@2文本模式@2时不建议启用"));
    host_.createToolTip(ctrl_comboReplaceOrder, QStringLiteral("选择是否启用@1替换功能@1\n可指定替换与捕获的顺序"));
    host_.createToolTip(ctrl_comboFind, QStringLiteral("启用@2替换@2功能时需要匹配的表达式\n支持@2正则表达式@2格式"));
    host_.createToolTip(ctrl_comboReplace,
                        QStringLiteral("启用@2替换@2功能时要替换的内容\n如果是过滤清除时本框可为@2空@2"));
    host_.createToolTip(ctrl_chkReg, QStringLiteral("@2替换@2时是否启用@1正则@1支持"));
    host_.createToolTip(ctrl_chkCase,
                        QStringLiteral("@2替换@2时是否要@1区分@1字母的@2大小写@2\n选中时表示@2区分大小写@2\n"
                                       "不启用正则时也适用"));

    connect(ctrl_comboFilterOrder, &QComboBox::activated, this, &StagePanel::onSetState_Filter);
    connect(ctrl_comboConvertOrder, &QComboBox::activated, this, &StagePanel::onSetState_Convert);
    connect(ctrl_comboReplaceOrder, &QComboBox::activated, this, &StagePanel::onSetState_Replace);
    connect(ctrl_comboConvert, &QComboBox::activated, this, &StagePanel::onSeletedConvert);
    connect(ctrl_comboFind, &QComboBox::activated, this, &StagePanel::onChooseFind);
    connect(ctrl_comboFilterCode, &QComboBox::activated, this, &StagePanel::onChooseFilter);
    markTypingEnds(ctrl_comboFind);
    markTypingEnds(ctrl_comboFilterCode);
    connect(ctrl_chkFormatText, &QCheckBox::toggled, this, [this](bool on) {
        formatFlag_.store(on);
        emit formatFlagChanged(on);
    });
}

void StagePanel::markTypingEnds(QComboBox* box) {
    // When the user leaves an editable box or presses Enter, the box makes the history
    // entry equal to the typed text its current one and reports it as activated. That is
    // typing, not a pick: the flag is up exactly while the box handles it, because the
    // first slot runs before the box's own and the second after it.
    QLineEdit* typed = box->lineEdit();
    auto* edit = new QLineEdit(box);
    edit->setText(typed->text());
    connect(edit, &QLineEdit::editingFinished, this, [this] { typingEnds_ = true; });
    box->setLineEdit(edit);
    box->setCompleter(nullptr);
    connect(edit, &QLineEdit::editingFinished, this, [this] { typingEnds_ = false; });
}

transform::StageOptions StagePanel::snapshot() const {
    transform::StageOptions o;
    o.filterOrder = ctrl_comboFilterOrder->currentIndex();
    o.filterCode = u32(ctrl_comboFilterCode->currentText());
    o.filterMode = ctrl_comboFilterModel->currentIndex();
    o.convertOrder = ctrl_comboConvertOrder->currentIndex();
    o.conversion = ctrl_comboConvert->currentIndex();
    o.replaceOrder = ctrl_comboReplaceOrder->currentIndex();
    o.find = u32(ctrl_comboFind->currentText());
    o.replacement = u32(ctrl_comboReplace->currentText());
    o.regular = ctrl_chkReg->isChecked();
    o.caseSensitive = ctrl_chkCase->isChecked();
    return o;
}

void StagePanel::onSetState_Filter(int index) {
    const bool on = index != 0;
    ctrl_comboFilterCode->setEnabled(on);
    ctrl_comboFilterModel->setEnabled(on);
    if (on)
        host_.setStatusContent(
            QStringLiteral("干扰码大多是为了防网站屏蔽@2链接@2、@2个别关键字@2用的，注意干扰码的@2过滤模式@2，"
                           "@1并列@1模式时将匹配填写的所有字符，容易造成@2误删@2！"));
}

void StagePanel::onSetState_Convert(int index) {
    ctrl_comboConvert->setEnabled(index != 0);
    if (index != 0) onSeletedConvert(ctrl_comboConvert->currentIndex());
}

void StagePanel::onSetState_Replace(int index) {
    const bool on = index != 0;
    for (QWidget* w : {static_cast<QWidget*>(ctrl_comboFind), static_cast<QWidget*>(ctrl_comboReplace),
                       static_cast<QWidget*>(ctrl_chkReg), static_cast<QWidget*>(ctrl_chkCase)})
        w->setEnabled(on);
    if (on)
        host_.setStatusContent(
            QStringLiteral("替换功能可以很方便地清除内容中的@1广告@1和@1无用信息@1，也能更灵活地清除干扰码！"));
}

QString StagePanel::conversionMessage(int conversion, int order) {
    auto set = [](std::u32string_view s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); };
    QString d;
    switch (conversion) {
    case 0: d = QStringLiteral("所有@1全角@1@2字符@2转换为@1半角@1@2字符@2"); break;
    case 1: d = QStringLiteral("所有@1全角@1@2字母@2转换为@1半角@1@2字母@2"); break;
    case 2: d = QStringLiteral("所有@1全角@1@2数字@2转换为@1半角@1@2数字@2"); break;
    case 3: d = QStringLiteral("所有@1全角@1@2字母及数字@2转换为@1半角@1@2字母及数字@2"); break;
    case 4:
        d = QStringLiteral("所有@1全角@1符合的@2链接字符@2（%1）转换为@1半角@1字符")
                .arg(set(constant::STR_FULL_ANGLE_HYPERLINK));
        break;
    case 5:
        d = QStringLiteral("所有@1全角@1@2连接符号@2（%1）转换为@1半角@1字符")
                .arg(set(constant::STR_FULL_ANGLE_CONNECT));
        break;
    case 6:
        d = QStringLiteral("所有@1全角@1@2标点符号@2（%1）转换为@1半角@1符号")
                .arg(set(constant::STR_FULL_ANGLE_PUNCTUATION));
        break;
    case 7: d = QStringLiteral("所有@1半角@1@2字符@2转换为@1全角@1@2字符@2"); break;
    case 8:
        d = QStringLiteral("所有@1半角@1@2标点符号@2（%1）转换为@1全角@1符号")
                .arg(set(constant::STR_HALF_ANGLE_PUNCTUATION));
        break;
    case 9: d = QStringLiteral("常见的@1HTML字符@1转换为@2转义实体名称@2，如：@2&nbsp;@2"); break;
    case 10: d = QStringLiteral("常见的@1HTML字符@1转换为@2转义实体编号@2如：@2&#160;@2"); break;
    case 11: d = QStringLiteral("常见的@1HTML转义符@1转换为@2HTML符号@2"); break;
    case 12: d = QStringLiteral("部分@1简体中文@1转换为@2繁体中文@2"); break;
    case 13: d = QStringLiteral("全部@1繁体中文@1转换为@2简体中文@2"); break;
    default: break;
    }
    if (order == 1) return QStringLiteral("先将剪切板中%1后，再进行捕获。").arg(d);
    return QStringLiteral("先从剪切板中捕获数据，捕获到后再将%1。").arg(d);
}

void StagePanel::onSeletedConvert(int index) {
    host_.setStatusContent(conversionMessage(index, ctrl_comboConvertOrder->currentIndex()));
}

void StagePanel::onChooseFind(int index) {
    if (typingEnds_) return;
    if (index < 0 || static_cast<std::size_t>(index) >= finds_.listFinds.size()) return;
    ctrl_comboFind->setEditText(qs(finds_.listFinds[index]));
    ctrl_comboReplace->setCurrentIndex(index);
    ctrl_comboReplace->setEditText(qs(finds_.listReplaces[index]));
    ctrl_chkReg->setChecked(finds_.listRegs[index] != 0);
    ctrl_chkCase->setChecked(finds_.listCases[index] != 0);
}

void StagePanel::onChooseFilter(int index) {
    if (typingEnds_) return;
    if (index < 0 || static_cast<std::size_t>(index) >= filters_.listFilterModel.size()) return;
    ctrl_comboFilterModel->setCurrentIndex(filters_.listFilterModel[index] == 1 ? 1 : 0);
}

void StagePanel::recordFilterLog() {
    transform::reorderFilgers(filters_, u32(ctrl_comboFilterCode->currentText()),
                              ctrl_comboFilterModel->currentIndex());
    setList(ctrl_comboFilterCode, filters_.listFilterCodes);
}

void StagePanel::recordReplaceLog() {
    transform::reorderFindes(finds_, u32(ctrl_comboFind->currentText()), u32(ctrl_comboReplace->currentText()),
                             ctrl_chkReg->isChecked() ? 1 : 0, ctrl_chkCase->isChecked() ? 1 : 0);
    setList(ctrl_comboFind, finds_.listFinds);
    setList(ctrl_comboReplace, finds_.listReplaces);
}

void StagePanel::recordLogs() {
    recordFilterLog();
    recordReplaceLog();
}

void StagePanel::applyOptions(const settings::Options& o) {
    filters_ = {};
    finds_ = {};
    // Stored newest first; recording oldest first rebuilds the same order with the invariants.
    for (auto it = o.filters.rbegin(); it != o.filters.rend(); ++it)
        transform::reorderFilgers(filters_, it->code, it->model == 1 ? 1 : 0);
    for (auto it = o.finds.rbegin(); it != o.finds.rend(); ++it)
        transform::reorderFindes(finds_, it->find, it->replace, it->regular ? 1 : 0, it->caseSensitive ? 1 : 0);
    setList(ctrl_comboFilterCode, filters_.listFilterCodes);
    setList(ctrl_comboFind, finds_.listFinds);
    setList(ctrl_comboReplace, finds_.listReplaces);
}

void StagePanel::collectOptions(settings::Options& o) const {
    o.filters.clear();
    for (std::size_t i = 0; i < filters_.listFilterCodes.size(); ++i)
        o.filters.push_back({filters_.listFilterCodes[i], filters_.listFilterModel[i]});
    o.finds.clear();
    for (std::size_t i = 0; i < finds_.listFinds.size(); ++i)
        o.finds.push_back({finds_.listFinds[i], finds_.listReplaces[i], finds_.listRegs[i], finds_.listCases[i]});
}

} // namespace quenlor
