#include "linkcapture/rulepanel.h"

#include "linkcapture/rulefields.h"

#include "linkcapture/locationtips.h"
#include "linkcapture/ruledb.h"
#include "settings/database.h"
#include "base/constant.h"
#include "ui/host.h"
#include "ui/images.h"
#include "ui/widgetfit.h"
#include "base/strings.h"
#include "base/diagnostics.h"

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
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

namespace quenlor {

namespace pm = publicMethods;

namespace {

QString toQ(const std::u32string& s) { return QString::fromStdU32String(s); }
std::u32string fromQ(const QString& s) {
    return text::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
}
QString toQ(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// The note beside the first two rows is as wide as the space its text wraps in, narrower
// when the fields need the room; the note's text never widens or narrows it.
constexpr int kNoteWidth = 214;
constexpr int kNoteMinWidth = 120;
// It shows whole lines of the note: what the rows' height leaves below the last whole line
// stays empty, and scrolling goes a line at a time.
class NoteArea final : public QScrollArea {
public:
    explicit NoteArea(QWidget* parent) : QScrollArea(parent) {
        pm::stopAtWholeSteps(verticalScrollBar(), [this] { return lineHeight(); });
    }
    QSize sizeHint() const override { return {kNoteWidth, 0}; }
    QSize minimumSizeHint() const override { return {kNoteMinWidth, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int inner = height() - 2 * frameWidth();
        setViewportMargins(0, 0, 0, inner > lineHeight() ? inner % lineHeight() : 0);
        verticalScrollBar()->setSingleStep(lineHeight());
        QScrollArea::resizeEvent(event);
    }

private:
    int lineHeight() const { return std::max(1, QFontMetrics(widget() ? widget()->font() : font()).lineSpacing()); }
};

// The notebook's height when the font needs no more.
constexpr int kPanelHeight = 95;
// The multi-rule list: check boxes a line, the gap between lines and the list's margin.
constexpr int kColumns = 3;
constexpr int kLineGap = 2;
constexpr int kListMargin = 2;

template <std::size_t N> void fillCombo(QComboBox* box, const std::array<std::string_view, N>& values) {
    for (std::string_view v : values) box->addItem(toQ(v));
}

const QString kCustomEntry = QStringLiteral("【自定义规则】");
const QString kCustomNote = QStringLiteral(
    "表达式中输入的“*”号表示匹配链接中任何多个字符，其他字符则按正则格式要求！\n * 会替换为正则的“[^\\s]+”");

} // namespace

RulePanel::RulePanel(Host& host, QWidget* parent) : QTabWidget(parent), host_(host) {
    setTabPosition(QTabWidget::North);
    addTab(buildSingleTab(), QStringLiteral(" 单一筛选 "));
    addTab(buildMultiTab(), QStringLiteral(" 复合筛选 "));
    QPixmap p1 = publicMethods::loadImage(host_.folders(), QStringLiteral("screen1.png"));
    QPixmap p2 = publicMethods::loadImage(host_.folders(), QStringLiteral("screen2.png"));
    if (!p1.isNull()) setTabIcon(0, QIcon(p1));
    if (!p2.isNull()) setTabIcon(1, QIcon(p2));
    // Higher where the font's rows need it (the tabs with their images and the three rows
    // of fields); the link table below gives the room.
    setFixedHeight(std::max(kPanelHeight, minimumSizeHint().height()));
    setCurrentIndex(0);
    connect(this, &QTabWidget::currentChanged, this, &RulePanel::onChangedScreenModel);
}

QWidget* RulePanel::buildSingleTab() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    // Labels keep their text's width; value lists are as wide as their longest value;
    // entries have a minimum width in characters and share the rest of their row.
    auto label = [page](const char* t) {
        auto* l = new QLabel(QString::fromUtf8(t), page);
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return l;
    };
    auto combo = [page] {
        auto* c = new QComboBox(page);
        c->setEditable(false);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return c;
    };
    auto entry = [page, this](int minChars) {
        auto* e = new QLineEdit(page);
        allowLongText(e);
        e->setMinimumWidth(pm::charsWidth(e, minChars));
        e->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pm::showStartOfSetText(e);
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
    ctrl_comboScreen = combo();
    // As wide as the longest rule name where the row has room, never narrower than the
    // custom entry.
    ctrl_comboScreen->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ctrl_comboScreen->setMinimumWidth(pm::comboWidthFor(ctrl_comboScreen, kCustomEntry));
    ctrl_entryExpression = entry(16);
    ctrl_entryDomain = entry(14);
    ctrl_comboRemarks = combo();
    fillCombo(ctrl_comboRemarks, constant::LIST_STR_COMBOBOX_REMARKS);
    row1->addWidget(label("链接筛选"));
    row1->addWidget(ctrl_comboScreen);
    row1->addWidget(label("表达式"));
    row1->addWidget(ctrl_entryExpression, 1);
    row2->addWidget(label("域名省略"));
    row2->addWidget(ctrl_entryDomain, 1);
    row2->addWidget(label("备注提取方式"));
    row2->addWidget(ctrl_comboRemarks);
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
    ctrl_scrollNote = new NoteArea(page);
    ctrl_scrollNote->setObjectName(QStringLiteral("ctrl_scrollNote"));
    ctrl_scrollNote->setFrameStyle(QFrame::Box | QFrame::Raised); // a ridge
    ctrl_scrollNote->setLineWidth(1);
    ctrl_scrollNote->setMidLineWidth(1);
    ctrl_scrollNote->setWidgetResizable(true);
    ctrl_scrollNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ctrl_scrollNote->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ctrl_scrollNote->setWidget(ctrl_labelNote);
    ctrl_scrollNote->setMaximumWidth(kNoteWidth);
    // The rows beside it decide the height, however long the note is.
    ctrl_scrollNote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    ctrl_scrollNote->setMinimumHeight(0);
    grid->addWidget(ctrl_scrollNote, 0, 1);

    // Third row: keywords and their locations.
    auto* third = new QHBoxLayout;
    third->setSpacing(4);
    ctrl_entryCode = entry(12);
    ctrl_comboCodeLocat = combo();
    fillCombo(ctrl_comboCodeLocat, constant::LIST_STR_COMBOBOX_LOCAT);
    ctrl_entryPassword = entry(12);
    ctrl_comboPwLocat = combo();
    fillCombo(ctrl_comboPwLocat, constant::LIST_STR_COMBOBOX_LOCAT);
    auto* sep = new QFrame(page);
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    third->addWidget(label("提取码"));
    third->addWidget(ctrl_entryCode, 1);
    third->addWidget(label("位置"));
    third->addWidget(ctrl_comboCodeLocat);
    third->addWidget(sep);
    third->addWidget(label("解压密码"));
    third->addWidget(ctrl_entryPassword, 1);
    third->addWidget(label("位置"));
    third->addWidget(ctrl_comboPwLocat);
    grid->addLayout(third, 1, 0, 1, 2);
    // The fields of the first two rows take what the note leaves.
    grid->setColumnStretch(0, 1);

    host_.createToolTip(
        ctrl_comboScreen,
        QStringLiteral("选择要套用的@1链接筛选@1模式\n【@2自定义@2】时可手动设定\n各模式下均支持@2临时改动@2"));
    host_.createToolTip(
        ctrl_entryExpression,
        QStringLiteral("筛选的@1主要@1设定，参考@2正则表达@2格式\n可用 @1*@1 号匹配任意多个链接中的合法字符\n"
                       "建议先查看工具中预设筛选模式的格式"));
    host_.createToolTip(
        ctrl_entryDomain,
        QStringLiteral("捕获中的链接允许省略域名\n用此域名来@2补充@2不完整的@2链接@2\n或不允许省略域名时此处设@1空@1"));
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
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(2);
    multiArea_ = new QScrollArea(page);
    multiArea_->setObjectName(QStringLiteral("ctrl_scrollMulti"));
    multiArea_->setWidgetResizable(true);
    multiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    multiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    multiArea_->setBackgroundRole(QPalette::Button);
    multiHolder_ = new QWidget(multiArea_);
    multiHolder_->setBackgroundRole(QPalette::Button);
    multiHolder_->setAutoFillBackground(true);
    multiGrid_ = new QGridLayout(multiHolder_);
    // Two blanks in front of every line; the columns line the boxes up.
    multiGrid_->setContentsMargins(multiHolder_->fontMetrics().horizontalAdvance(QStringLiteral("  ")), kListMargin,
                                   kListMargin, kListMargin);
    multiGrid_->setHorizontalSpacing(8);
    multiGrid_->setVerticalSpacing(kLineGap);
    multiArea_->setWidget(multiHolder_);
    multiArea_->viewport()->installEventFilter(this);
    // The list scrolls by whole lines.
    pm::stopAtWholeSteps(multiArea_->verticalScrollBar(), [this] { return linePitch_; });
    row->addWidget(multiArea_, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    auto button = [page, buttons](const QString& text, const char* name) {
        auto* b = new QToolButton(page);
        b->setText(text);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
        return b;
    };
    ctrl_butTickAll = button(QStringLiteral("全选"), "ctrl_butTickAll");
    ctrl_butTickNone = button(QStringLiteral("全不选"), "ctrl_butTickNone");
    buttons->addStretch(1);
    row->addLayout(buttons);
    host_.createToolTip(ctrl_butTickAll, QStringLiteral("勾选@2全部@2筛选规则"));
    host_.createToolTip(ctrl_butTickNone, QStringLiteral("@2取消@2全部筛选规则的勾选"));
    connect(ctrl_butTickAll, &QToolButton::clicked, this, [this] { tickAll(true); });
    connect(ctrl_butTickNone, &QToolButton::clicked, this, [this] { tickAll(false); });
    return page;
}

void RulePanel::buildMultiList(const std::vector<std::int64_t>& ids, const std::vector<std::u32string>& names) {
    for (QCheckBox* box : listChkBoxes) delete box;
    listChkBoxes.clear();
    QFont font(QStringLiteral("幼圆"), 12);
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
        multiGrid_->addWidget(box, place / kColumns, place % kColumns, Qt::AlignLeft | Qt::AlignVCenter);
        listChkBoxes.push_back(box);
    }
    for (int c = 0; c < kColumns; ++c) multiGrid_->setColumnStretch(c, 0);
    multiGrid_->setColumnStretch(kColumns, 1);
    fitWholeLines();
}

void RulePanel::fitWholeLines() {
    // The lines share the list's height evenly, as many whole lines as fit: a line is
    // never shown in part, scrolled or not.
    const int height = multiArea_->viewport()->height() - 2 * kListMargin + kLineGap;
    int box = QFontMetrics(QFont(QStringLiteral("幼圆"), 12)).height();
    for (QCheckBox* b : listChkBoxes) box = std::max(box, b->sizeHint().height());
    const int shown = std::max(1, height / (box + kLineGap));
    linePitch_ = std::max(box + kLineGap, height / shown);
    const int lines = static_cast<int>((listChkBoxes.size() + kColumns - 1) / kColumns);
    for (int r = 0; r < multiGrid_->rowCount(); ++r) multiGrid_->setRowMinimumHeight(r, 0);
    for (int r = 0; r < lines; ++r) {
        multiGrid_->setRowMinimumHeight(r, linePitch_ - kLineGap);
        multiGrid_->setRowStretch(r, 0);
    }
    multiGrid_->setRowStretch(lines, 1);
    // What the whole lines leave of the list's height goes below the last line, so that
    // the list ends on a line too when scrolled to its end.
    const int left = std::max(kListMargin, kListMargin + height - shown * linePitch_);
    QMargins m = multiGrid_->contentsMargins();
    m.setBottom(left);
    multiGrid_->setContentsMargins(m);
    multiArea_->verticalScrollBar()->setSingleStep(linePitch_);
}

void RulePanel::tickAll(bool on) {
    for (QCheckBox* box : listChkBoxes) box->setChecked(on);
}

QString RulePanel::loadRules(bool readDatabase) {
    if (readDatabase && !publicMethods::createTables(host_.folders().database()))
        diagnostics::Line() << "loadRules: the rule table could not be created";
    // The rule to select, by its id: the chosen one on a later call, the remembered one
    // on the first (-1: only a position is known).
    const std::int64_t keepId = !loaded_ ? savedScreenId_
                                : ctrl_comboScreen->currentIndex() >= 0 &&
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
    QString notice;
    if (keepId >= 0) {
        auto it = std::find(listIds_.begin(), listIds_.end(), keepId);
        index = it == listIds_.end() ? 0 : static_cast<int>(it - listIds_.begin());
        if (it == listIds_.end())
            notice = QStringLiteral("所选的筛选规则已不存在，已改为“@2%1@2”！").arg(ctrl_comboScreen->itemText(0));
    }
    if (index < 0 || index >= ctrl_comboScreen->count()) index = 0;
    ctrl_comboScreen->setCurrentIndex(index);
    ctrl_comboScreen->blockSignals(false);
    buildMultiList(ids, names);
    loaded_ = true;
    return notice;
}

void RulePanel::reloadRules() {
    const QString notice = loadRules();
    const int index = ctrl_comboScreen->currentIndex();
    const std::int64_t id = index >= 0 && static_cast<std::size_t>(index) < listIds_.size() ? listIds_[index] : 0;
    // Fields typed over the chosen rule stay, unless the rule itself was changed or replaced.
    auto stored = id == 0 ? std::nullopt : linkcapture::readRule(host_.folders().database(), id);
    auto same = [](const linkcapture::StoredRule& a, const linkcapture::StoredRule& b) {
        return a.rule.name == b.rule.name && a.rule.expression == b.rule.expression && a.rule.domain == b.rule.domain &&
               a.rule.extraction == b.rule.extraction && a.rule.password == b.rule.password &&
               a.rule.excLocat == b.rule.excLocat && a.rule.pwLocat == b.rule.pwLocat &&
               a.rule.remarks == b.rule.remarks && a.note == b.note;
    };
    if (!notice.isEmpty() || (stored && !(shownRule_ && same(*stored, *shownRule_)))) onChangeScreen();
    if (!notice.isEmpty()) host_.setStatusContent(notice);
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
        shownRule_.reset();
        clearFields();
        ctrl_labelNote->setText(kCustomNote);
        ctrl_scrollNote->verticalScrollBar()->setValue(0);
        return;
    }
    auto stored = linkcapture::readRule(host_.folders().database(), id);
    shownRule_ = stored;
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
    emit ticksChanged();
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
    savedScreenId_ = o.screenId;
    listChkValue_ = o.mulScreen;
    {
        // Restored as it was left, without the switch's status message.
        QSignalBlocker block(this);
        setCurrentIndex(std::clamp(o.screenModel, 0, count() - 1));
    }
    if (loaded_) {
        for (std::size_t i = 0; i < listChkBoxes.size() && i < listIds_.size(); ++i) {
            QSignalBlocker block(listChkBoxes[i]);
            listChkBoxes[i]->setChecked(std::find(listChkValue_.begin(), listChkValue_.end(), listIds_[i]) !=
                                        listChkValue_.end());
        }
    }
}

void RulePanel::collectOptions(settings::Options& o) const {
    const int index = ctrl_comboScreen->currentIndex();
    o.screen = std::max(0, index);
    if (index >= 0 && static_cast<std::size_t>(index) < listIds_.size()) o.screenId = listIds_[index];
    o.screenModel = currentIndex();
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
    if (multiArea_ && watched == multiArea_->viewport() && event->type() == QEvent::Resize) fitWholeLines();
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
