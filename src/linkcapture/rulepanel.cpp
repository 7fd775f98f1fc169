#include "linkcapture/rulepanel.h"

#include "linkcapture/rulefields.h"

#include "linkcapture/locationtips.h"
#include "linkcapture/ruledb.h"
#include "settings/database.h"
#include "base/constant.h"
#include "ui/host.h"
#include "ui/images.h"
#include "base/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace quenlor {

namespace {

QString toQ(const std::u32string& s) { return QString::fromStdU32String(s); }
std::u32string fromQ(const QString& s) {
    return text::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
}
QString toQ(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// Width of n average characters, the unit in which the fields are sized.
int chars(const QWidget* w, int n) { return w->fontMetrics().averageCharWidth() * n + 8; }

template <std::size_t N> void fillCombo(QComboBox* box, const std::array<std::string_view, N>& values) {
    for (std::string_view v : values) box->addItem(toQ(v));
}

const QString kCustomEntry = QStringLiteral("【自定义规则】");
const QString kCustomNote = QStringLiteral(
    "表达式中输入的“*”号表示匹配链接中任何多个字符，其他字符则按正则格式要求！\n * 会替换为正则的“[^\\s]+”");

} // namespace

RulePanel::RulePanel(Host& host, QWidget* parent) : QTabWidget(parent), host_(host) {
    setTabPosition(QTabWidget::North);
    setFixedHeight(95);
    addTab(buildSingleTab(), QStringLiteral(" 单一筛选 "));
    addTab(buildMultiTab(), QStringLiteral(" 复合筛选 "));
    QPixmap p1 = publicMethods::loadImage(host_.folders(), QStringLiteral("screen1.png"));
    QPixmap p2 = publicMethods::loadImage(host_.folders(), QStringLiteral("screen2.png"));
    if (!p1.isNull()) setTabIcon(0, QIcon(p1));
    if (!p2.isNull()) setTabIcon(1, QIcon(p2));
    setCurrentIndex(0);
    connect(this, &QTabWidget::currentChanged, this, &RulePanel::onChangedScreenModel);
}

QWidget* RulePanel::buildSingleTab() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    auto label = [page](const char* t) { return new QLabel(QString::fromUtf8(t), page); };
    auto combo = [page](int width) {
        auto* c = new QComboBox(page);
        c->setEditable(false);
        c->setFixedWidth(chars(c, width) + 22); // room for the arrow
        return c;
    };
    auto entry = [page, this](int width) {
        auto* e = new QLineEdit(page);
        allowLongText(e);
        e->setFixedWidth(chars(e, width));
        e->installEventFilter(this);
        return e;
    };

    // First two rows, left part.
    auto* top = new QVBoxLayout;
    top->setSpacing(2);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    row1->setSpacing(4);
    row2->setSpacing(4);
    ctrl_comboScreen = combo(12);
    // Wide enough for the custom entry, whose brackets would otherwise be cut off.
    ctrl_comboScreen->setFixedWidth(std::max(chars(ctrl_comboScreen, 12) + 22,
                                             ctrl_comboScreen->fontMetrics().horizontalAdvance(kCustomEntry) + 34));
    ctrl_entryExpression = entry(33);
    ctrl_entryDomain = entry(30);
    ctrl_comboRemarks = combo(10);
    fillCombo(ctrl_comboRemarks, constant::LIST_STR_COMBOBOX_REMARKS);
    row1->addWidget(label("链接筛选"));
    row1->addWidget(ctrl_comboScreen);
    row1->addWidget(label("表达式"));
    row1->addWidget(ctrl_entryExpression);
    row1->addStretch(1);
    row2->addWidget(label("域名省略"));
    row2->addWidget(ctrl_entryDomain);
    row2->addWidget(label("备注提取方式"));
    row2->addWidget(ctrl_comboRemarks);
    row2->addStretch(1);
    top->addLayout(row1);
    top->addLayout(row2);
    grid->addLayout(top, 0, 0);

    // Right of the first two rows: the rule's note. It keeps the height of those rows and
    // scrolls when the note needs more lines than they leave room for.
    ctrl_labelNote = new QLabel(QStringLiteral("说明"));
    ctrl_labelNote->setObjectName(QStringLiteral("ctrl_labelNote"));
    ctrl_labelNote->setTextFormat(Qt::PlainText); // a note shows as typed, never as markup
    ctrl_labelNote->setStyleSheet(QStringLiteral("color: green;"));
    ctrl_labelNote->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    ctrl_labelNote->setWordWrap(true);
    ctrl_labelNote->setContentsMargins(2, 0, 2, 0);
    QFont nf = ctrl_labelNote->font();
    nf.setPointSize(10);
    ctrl_labelNote->setFont(nf);
    ctrl_scrollNote = new QScrollArea(page);
    ctrl_scrollNote->setObjectName(QStringLiteral("ctrl_scrollNote"));
    ctrl_scrollNote->setFrameStyle(QFrame::Box | QFrame::Raised); // a ridge
    ctrl_scrollNote->setLineWidth(1);
    ctrl_scrollNote->setMidLineWidth(1);
    ctrl_scrollNote->setWidgetResizable(true);
    ctrl_scrollNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ctrl_scrollNote->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ctrl_scrollNote->setWidget(ctrl_labelNote);
    ctrl_scrollNote->verticalScrollBar()->setSingleStep(QFontMetrics(nf).lineSpacing()); // a line a step
    ctrl_scrollNote->setMaximumWidth(214);
    // The rows beside it decide the height, however long the note is.
    ctrl_scrollNote->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    ctrl_scrollNote->setMinimumHeight(0);
    grid->addWidget(ctrl_scrollNote, 0, 1);

    // Third row: keywords and their locations.
    auto* third = new QHBoxLayout;
    third->setSpacing(4);
    ctrl_entryCode = entry(25);
    ctrl_comboCodeLocat = combo(6);
    fillCombo(ctrl_comboCodeLocat, constant::LIST_STR_COMBOBOX_LOCAT);
    ctrl_entryPassword = entry(25);
    ctrl_comboPwLocat = combo(6);
    fillCombo(ctrl_comboPwLocat, constant::LIST_STR_COMBOBOX_LOCAT);
    auto* sep = new QFrame(page);
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    third->addWidget(label("提取码"));
    third->addWidget(ctrl_entryCode);
    third->addWidget(label("位置"));
    third->addWidget(ctrl_comboCodeLocat);
    third->addWidget(sep);
    third->addWidget(label("解压密码"));
    third->addWidget(ctrl_entryPassword);
    third->addWidget(label("位置"));
    third->addWidget(ctrl_comboPwLocat);
    third->addStretch(1);
    grid->addLayout(third, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    host_.createToolTip(
        ctrl_comboScreen,
        QStringLiteral("选择要套用的@1链接筛选@1模式\n【@2自定义@2】时可手动设定\n各模式均下支持@2临时改动@2"));
    host_.createToolTip(
        ctrl_entryExpression,
        QStringLiteral("筛选的@1主要@1设定，参考@2正则表达@2格式\n可用 @1*@1 号匹配任意多个链接中的合法字符\n"
                       "建议先查看工具中预设筛选模式的格式"));
    host_.createToolTip(
        ctrl_entryDomain,
        QStringLiteral("捕获中的链接允许省略域名\n用此域名来@2补充@2不完整的@2链接@2\n或不允许省略域名此外设@1空@1"));
    host_.createToolTip(ctrl_comboRemarks, QStringLiteral("捕获时自动提取相应信息作为@2链接备注@2"));
    host_.createToolTip(
        ctrl_entryCode,
        QStringLiteral("从数据中辨别@2提取码@2的@1关键字@1设定\n主要针对一些网盘链接用，无提取码的可置@2空@2\n"
                       "多组关键字的用 @1|@1 并列：@2xxx|xxx|xxx@2"));
    host_.createToolTip(ctrl_comboCodeLocat, codeLocationTip());
    host_.createToolTip(ctrl_entryPassword,
                        QStringLiteral("从数据中辨别@2解压密码@2的@1关键字@1设定\n捕获无密码的资源时可置@2空@2\n"
                                       "多组关键字的用 @1|@1 并列：@2xxx|xxx|xxx@2"));
    host_.createToolTip(ctrl_comboPwLocat, passwordLocationTip());

    connect(ctrl_comboScreen, qOverload<int>(&QComboBox::activated), this, [this](int) { onChangeScreen(); });
    return page;
}

QWidget* RulePanel::buildMultiTab() {
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setBackgroundRole(QPalette::Button);
    multiHolder_ = new QWidget(area);
    multiHolder_->setBackgroundRole(QPalette::Button);
    multiHolder_->setAutoFillBackground(true);
    multiGrid_ = new QGridLayout(multiHolder_);
    // Two blanks in front of every line; the columns line the boxes up.
    multiGrid_->setContentsMargins(multiHolder_->fontMetrics().horizontalAdvance(QStringLiteral("  ")), 2, 2, 2);
    multiGrid_->setHorizontalSpacing(8);
    multiGrid_->setVerticalSpacing(2);
    area->setWidget(multiHolder_);
    return area;
}

void RulePanel::buildMultiList(const std::vector<std::int64_t>& ids, const std::vector<std::u32string>& names) {
    for (QCheckBox* box : listChkBoxes) delete box;
    listChkBoxes.clear();
    QFont font(QStringLiteral("幼圆"), 12);
    const int columns = 3; // check boxes a line
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The name as typed: a check box would take "&" for a mnemonic marker.
        QString caption = toQ(names[i]);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* box = new QCheckBox(caption, multiHolder_);
        box->setFont(font);
        box->setCursor(Qt::PointingHandCursor);
        box->setChecked(std::find(listChkValue_.begin(), listChkValue_.end(), ids[i]) != listChkValue_.end());
        const int place = static_cast<int>(i);
        const std::int64_t id = ids[i];
        connect(box, &QCheckBox::toggled, this, [this, place, id](bool on) { modifyScreenSelecte(place, id, on); });
        multiGrid_->addWidget(box, place / columns, place % columns, Qt::AlignLeft | Qt::AlignTop);
        listChkBoxes.push_back(box);
    }
    for (int c = 0; c < columns; ++c) multiGrid_->setColumnStretch(c, 0);
    multiGrid_->setColumnStretch(columns, 1);
    multiGrid_->setRowStretch(static_cast<int>((ids.size() + columns - 1) / columns), 1);
}

void RulePanel::loadRules(bool readDatabase) {
    if (readDatabase && !publicMethods::createTables(host_.folders().database()))
        std::printf("loadRules: the rule table could not be created\n");
    const std::int64_t keepId = loaded_ && ctrl_comboScreen->currentIndex() >= 0 &&
                                        static_cast<std::size_t>(ctrl_comboScreen->currentIndex()) < listIds_.size()
                                    ? listIds_[ctrl_comboScreen->currentIndex()]
                                    : -1;
    auto rules = readDatabase ? linkcapture::listRules(host_.folders().database())
                              : std::vector<linkcapture::RuleEntry>{};
    std::vector<std::int64_t> ids;
    std::vector<std::u32string> names;
    for (const auto& r : rules) {
        ids.push_back(r.id);
        names.push_back(r.name);
    }
    ctrl_comboScreen->blockSignals(true);
    ctrl_comboScreen->clear();
    for (const auto& n : names) ctrl_comboScreen->addItem(toQ(n));
    ctrl_comboScreen->addItem(kCustomEntry);
    listIds_ = ids;
    listIds_.push_back(0);
    int index = savedScreen_;
    if (loaded_) {
        auto it = std::find(listIds_.begin(), listIds_.end(), keepId);
        index = it == listIds_.end() ? 0 : static_cast<int>(it - listIds_.begin());
    }
    if (index < 0 || index >= ctrl_comboScreen->count()) index = 0;
    ctrl_comboScreen->setCurrentIndex(index);
    ctrl_comboScreen->blockSignals(false);
    buildMultiList(ids, names);
    loaded_ = true;
}

void RulePanel::clearFields() {
    ctrl_entryExpression->clear();
    ctrl_entryDomain->clear();
    ctrl_entryCode->clear();
    ctrl_entryPassword->clear();
    ctrl_comboCodeLocat->setCurrentIndex(0);
    ctrl_comboPwLocat->setCurrentIndex(0);
    ctrl_comboRemarks->setCurrentIndex(0);
}

void RulePanel::onChangeScreen() {
    const int index = ctrl_comboScreen->currentIndex();
    const std::int64_t id = index >= 0 && static_cast<std::size_t>(index) < listIds_.size() ? listIds_[index] : 0;
    if (id == 0) {
        clearFields();
        ctrl_labelNote->setText(kCustomNote);
        ctrl_scrollNote->verticalScrollBar()->setValue(0);
        return;
    }
    auto stored = linkcapture::readRule(host_.folders().database(), id);
    if (!stored) {
        // Deleted in the rule manager after the selector was built: nothing stale is kept.
        clearFields();
        ctrl_labelNote->setText(QStringLiteral("该规则已不存在"));
        host_.setStatusContent(QStringLiteral("筛选规则“@2%1@2”已不存在，请选择其他规则或【@2自定义规则@2】！")
                                   .arg(ctrl_comboScreen->currentText()));
        return;
    }
    auto clampIndex = [](QComboBox* box, int v) { box->setCurrentIndex(v >= 0 && v < box->count() ? v : 0); };
    const auto& r = stored->rule;
    ctrl_entryExpression->setText(toQ(r.expression));
    ctrl_entryCode->setText(toQ(r.extraction));
    ctrl_entryPassword->setText(toQ(r.password));
    ctrl_entryDomain->setText(toQ(r.domain));
    clampIndex(ctrl_comboCodeLocat, r.excLocat);
    clampIndex(ctrl_comboPwLocat, r.pwLocat);
    clampIndex(ctrl_comboRemarks, r.remarks);
    ctrl_labelNote->setText(toQ(stored->note));
    ctrl_scrollNote->verticalScrollBar()->setValue(0);
    // A field too long to be read shows empty: the status line says why.
    const auto oversized = oversizedFields(host_.folders().database(), id);
    if (!oversized.empty()) host_.setStatusContent(oversizedMessage(ctrl_comboScreen->currentText(), oversized));
}

void RulePanel::modifyScreenSelecte(int, std::int64_t id, bool ticked) {
    if (ticked) {
        listChkValue_.push_back(id);
    } else {
        auto it = std::find(listChkValue_.begin(), listChkValue_.end(), id);
        if (it != listChkValue_.end()) listChkValue_.erase(it);
    }
}

linkcapture::LinkRule RulePanel::currentRule() const {
    linkcapture::LinkRule r;
    const int index = ctrl_comboScreen->currentIndex();
    const bool custom = index < 0 || static_cast<std::size_t>(index) >= listIds_.size() || listIds_[index] == 0;
    r.name = custom ? U"自定义" : fromQ(ctrl_comboScreen->currentText());
    r.expression = fromQ(ctrl_entryExpression->text());
    r.domain = fromQ(ctrl_entryDomain->text());
    r.extraction = fromQ(ctrl_entryCode->text());
    r.password = fromQ(ctrl_entryPassword->text());
    r.excLocat = std::max(0, ctrl_comboCodeLocat->currentIndex());
    r.pwLocat = std::max(0, ctrl_comboPwLocat->currentIndex());
    r.remarks = std::max(0, ctrl_comboRemarks->currentIndex());
    return r;
}

void RulePanel::applyOptions(const settings::Options& o) {
    savedScreen_ = o.screen;
    listChkValue_ = o.mulScreen;
    if (loaded_) {
        for (std::size_t i = 0; i < listChkBoxes.size() && i < listIds_.size(); ++i) {
            QSignalBlocker block(listChkBoxes[i]);
            listChkBoxes[i]->setChecked(std::find(listChkValue_.begin(), listChkValue_.end(), listIds_[i]) !=
                                        listChkValue_.end());
        }
    }
}

void RulePanel::collectOptions(settings::Options& o) const {
    o.screen = std::max(0, ctrl_comboScreen->currentIndex());
    o.mulScreen = listChkValue_;
}

void RulePanel::onCheckExpression() {
    const std::u32string e = fromQ(ctrl_entryExpression->text());
    if (e.size() < 3)
        host_.setStatusContent(QStringLiteral("表达式太短，请参考@2正则表达式@2格式！"));
    else if (!linkcapture::isCorrectRegular(linkcapture::convertExpression(e)))
        host_.setStatusContent(QStringLiteral("表达式填写不正确，请参考@2正则表达式@2格式！\n本工具的 @1*@1 "
                                              "号会匹配多个任何链接中的字符，即会替换为正则式的：@1[^\\s]+@1"
                                              "（遇到汉字、中文标点、引号和表情符号即结束）"));
    else
        host_.setStatusContent(QStringLiteral("表达式填写无语法问题"));
}

void RulePanel::onCheckDomain() {
    const std::u32string d = fromQ(ctrl_entryDomain->text());
    if (d.empty()) return;
    if (linkcapture::rectifyDomain(d).empty())
        host_.setStatusContent(QStringLiteral("域名填写格式不正确！例：@2https://xxx.xxx.xxx@2"));
}

void RulePanel::onCheckCode(QLineEdit* entry) {
    if (!linkcapture::isCorrectRegular(fromQ(entry->text())))
        host_.setStatusContent(
            QStringLiteral("提取码/解压密码填写@1格式不正确@1，请参考正则表达的@2并列格式@2，如：@2XX|XX|XX@2。"));
}

void RulePanel::onChangedScreenModel(int index) {
    host_.setStatusContent(index == 1 ? QStringLiteral("当前已切换到【@2链接复合筛选模式@2】")
                                      : QStringLiteral("当前已切换到【@2链接单个筛选模式@2】"));
}

bool RulePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == ctrl_entryExpression)
            onCheckExpression();
        else if (watched == ctrl_entryDomain)
            onCheckDomain();
        else if (watched == ctrl_entryCode || watched == ctrl_entryPassword)
            onCheckCode(static_cast<QLineEdit*>(watched));
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace quenlor
