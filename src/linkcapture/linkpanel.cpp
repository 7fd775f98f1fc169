#include "linkcapture/linkpanel.h"

#include "linkcapture/capture.h"
#include "linkcapture/engine.h"
#include "linkcapture/exportactions.h"
#include "linkcapture/linktable.h"
#include "linkcapture/rulepanel.h"
#include "linkcapture/tablealgo.h"
#include "ui/asker.h"
#include "base/constant.h"
#include "base/files.h"
#include "ui/host.h"
#include "ui/images.h"
#include "ui/launch.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quenlor {

namespace pm = publicMethods;

namespace {

QString toQ(const std::u32string& s) { return QString::fromStdU32String(s); }
std::u32string fromQ(const QString& s) {
    return text::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
}

enum Column { ColIndex, ColLink, ColCode, ColRemarks, ColType };

// A row's value as the status line quotes it: a long one shortened, so the line lays out
// at once.
QString quotedValue(const std::u32string& s) { return pm::shortenedText(toQ(s), pm::INT_MAX_QUOTED_CHARS); }

// The code column is narrow: its text is drawn with a one-pixel margin and cut at the
// edge instead of being shortened to "m9…", so a four-character code stays readable.
class CodeColumnDelegate final : public publicMethods::RowHeightDelegate {
public:
    using RowHeightDelegate::RowHeightDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        painter->drawText(opt.rect.adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

// A cell's whole value as its tooltip: lines of at most 80 characters (a link has no blank
// to wrap at), a value of more than 2000 characters shortened.
QString cellToolTip(const QString& value) {
    constexpr int kLine = 80;
    const QString whole = pm::shortenedText(value, 2000);
    QString out;
    int n = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole[i];
        if (c == QLatin1Char('\n')) n = -1;
        if (n == kLine && !c.isLowSurrogate()) {
            out += QLatin1Char('\n');
            n = 0;
        }
        out += c;
        if (!c.isHighSurrogate()) ++n;
    }
    return out;
}

} // namespace

LinkPanel::LinkPanel(Host& host, QWidget* parent) : QWidget(parent), host_(host) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    rulePanel_ = new RulePanel(host_, this);
    layout->addWidget(rulePanel_);
    layout->addWidget(buildTableFrame(), 1);
}

QWidget* LinkPanel::buildTableFrame() {
    auto* frame = new QGroupBox(QStringLiteral("捕获内容"), this);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);

    struct ButtonDef {
        const char* caption;
        const char* image;
        const char* tooltip;
        void (LinkPanel::*slot)();
    };
    auto separator = [frame, bar] {
        auto* s = new QFrame(frame);
        s->setFrameShape(QFrame::VLine);
        s->setFrameShadow(QFrame::Sunken);
        bar->addWidget(s);
    };
    auto addButtons = [&](std::initializer_list<ButtonDef> defs) {
        for (const ButtonDef& s : defs) {
            auto* b = new QToolButton(frame);
            b->setText(QString::fromUtf8(s.caption));
            b->setAutoRaise(true);
            b->setCursor(Qt::PointingHandCursor);
            pm::loadImage(host_.folders(), QString::fromUtf8(s.image), b);
            host_.createToolTip(b, QString::fromUtf8(s.tooltip));
            connect(b, &QToolButton::clicked, this, s.slot);
            bar->addWidget(b);
            buttons_.push_back(b);
        }
    };
    addButtons({
        {"打开", "o_c.png",
         "在浏览器@1打开@1当前选中的链接\n同时@1复制@1当前选中链接的@1提取码@1\n注意本操作会@1中止@1剪切板的@2监听@2",
         &LinkPanel::openAndCopy},
        {"复制", "copy.png", "@1复制@1当前选中链接的@1提取码@1", &LinkPanel::copyCode2Clipboard},
        {"打开", "open.png", "在浏览器@1打开@1当前选中的链接", nullptr},
    });
    // openUrl hands back the code, so it cannot be connected as a plain slot.
    disconnect(buttons_.back(), &QToolButton::clicked, this, nullptr);
    connect(buttons_.back(), &QToolButton::clicked, this, [this] { openUrl(); });
    separator();
    addButtons({
        {"删重", "delRep.png", "@1删除@1捕获到的@1重复@1链接\n将保留捕获信息最多的记录", &LinkPanel::cleanRepeat},
        {"删除", "delete.png", "@1删除@1当前选中的链接", &LinkPanel::deleteHyperlink},
        {"清空", "clean.png", "@1清空@1当前列表中的所有链接", &LinkPanel::cleanAllHyperlinks},
        {"置顶", "top.png", "当前选中的链接移到@2最前面@2", &LinkPanel::moveTopHyperlink},
        {"上移", "up.png", "当前选中的链接@2向上移@2", &LinkPanel::moveUpHyperlink},
        {"下移", "down.png", "当前选中的链接@2向下移@2", &LinkPanel::moveDownHyperlink},
        {"置底", "bottom.png", "当前选中的链接移到@2最后面@2", &LinkPanel::moveBottomHyperlink},
    });
    separator();

    // Export buttons: the commands belong to the export module.
    struct ExportButton {
        const char* caption;
        const char* image;
        const char* tooltip;
        void (*action)(Host&, QWidget*, const std::vector<linkcapture::LinkRow>&);
    };
    const ExportButton exports[] = {
        {"文本", "text.png", "将捕获到的链接@1导出@1到@2文本文件@2中", &export2Text},
        {"excel", "excel.png", "将捕获到的链接@1导出@1到@2Excel文件@2中", &saveExcelFile},
        {"HTML", "html.png", "将捕获到的链接以@2网页@2方式@1导出@1", &export2HTML},
    };
    for (const ExportButton& e : exports) {
        auto* b = new QToolButton(frame);
        b->setText(QString::fromUtf8(e.caption));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        pm::loadImage(host_.folders(), QString::fromUtf8(e.image), b);
        host_.createToolTip(b, QString::fromUtf8(e.tooltip));
        auto action = e.action;
        connect(b, &QToolButton::clicked, this, [this, action] { action(host_, this, rows()); });
        bar->addWidget(b);
        buttons_.push_back(b);
    }
    bar->addStretch(1);
    v->addLayout(bar);

    ctrl_treeDatas = new QTreeWidget(frame);
    pm::setColumns(ctrl_treeDatas,
                   {QStringLiteral("序号"), QStringLiteral("链接"), QStringLiteral("提取码"), QStringLiteral("备注"),
                    QStringLiteral("类型")},
                   {30, 300, 40, 180, 80}, 18);
    ctrl_treeDatas->setItemDelegateForColumn(ColCode, new CodeColumnDelegate(18, ctrl_treeDatas));
    // The link column takes what the others leave of the table's width: the table never
    // needs a horizontal scroll bar, whatever the headers' font asks of their columns.
    ctrl_treeDatas->header()->setSectionResizeMode(ColLink, QHeaderView::Stretch);
    ctrl_treeDatas->viewport()->installEventFilter(this);
    ctrl_treeDatas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ctrl_treeDatas->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctrl_treeDatas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ctrl_treeDatas->verticalScrollBar()->setFixedWidth(16);
    ctrl_treeDatas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctrl_treeDatas->installEventFilter(this);
    v->addWidget(ctrl_treeDatas, 1);
    return frame;
}

int LinkPanel::rowCount() const { return ctrl_treeDatas->topLevelItemCount(); }

std::vector<linkcapture::LinkRow> LinkPanel::rows() const {
    std::vector<linkcapture::LinkRow> out;
    const int n = ctrl_treeDatas->topLevelItemCount();
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem* it = ctrl_treeDatas->topLevelItem(i);
        out.push_back({it->text(ColIndex).toLongLong(), fromQ(it->text(ColLink)), fromQ(it->text(ColCode)),
                       fromQ(it->text(ColRemarks)), fromQ(it->text(ColType))});
    }
    return out;
}

void LinkPanel::appendRows(const std::vector<linkcapture::LinkRecord>& records) {
    // The table shows the newest row after a capture, unless the user has scrolled away
    // from its end since the last one.
    QScrollBar* bar = ctrl_treeDatas->verticalScrollBar();
    const bool follow = bar->value() >= bar->maximum();
    const long long n = rowCount();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<int>(records.size()));
    long long k = 0;
    for (const auto& r : records) {
        auto* it = new QTreeWidgetItem;
        it->setText(ColIndex, QString::number(n + ++k));
        it->setText(ColLink, toQ(r.link));
        it->setText(ColCode, toQ(r.code));
        it->setText(ColRemarks, toQ(r.remarks));
        it->setText(ColType, toQ(r.type));
        items.append(it);
    }
    ctrl_treeDatas->addTopLevelItems(items);
    pm::showInterlacedStyle(ctrl_treeDatas);
    if (follow && !items.isEmpty()) ctrl_treeDatas->scrollToItem(items.back());
}

linkcapture::RuleChoice LinkPanel::ruleChoice() const {
    if (rulePanel_->intScreenModel() == 0) return linkcapture::RuleChoice::one(rulePanel_->currentRule());
    return linkcapture::RuleChoice::stored(rulePanel_->listChkValue(), host_.folders().database());
}

bool LinkPanel::showCapture(const linkcapture::LinkCapture& result, transform::StageReport* report) {
    if (!result.rulesUnreadable.empty()) diagnostics::Line() << "readRules: " << result.rulesUnreadable;
    if (report)
        for (const auto& p : result.problems)
            if (std::find(report->problems.begin(), report->problems.end(), p) == report->problems.end())
                report->problems.push_back(p);
    if (result.failed()) {
        if (!result.message.empty()) host_.setStatusContent(toQ(result.message));
        return false;
    }
    appendRows(result.records);
    host_.setStatusContent(QStringLiteral("已成功捕获到@1%1@1条链接！").arg(result.records.size()));
    return true;
}

bool LinkPanel::captureLinks(const std::u32string& text, const transform::StageOptions& stage,
                             transform::StageReport* report, bool formatted) {
    return showCapture(linkcapture::captureLinks(text, ruleChoice(), {stage, formatted}), report);
}

void LinkPanel::clearAll() { pm::deleteTableItem(ctrl_treeDatas, 1); }

QString LinkPanel::loadRules(bool readDatabase) { return rulePanel_->loadRules(readDatabase); }
void LinkPanel::showSelectedRule() { rulePanel_->onChangeScreen(); }
void LinkPanel::applyOptions(const settings::Options& o) { rulePanel_->applyOptions(o); }
void LinkPanel::collectOptions(settings::Options& o) const { rulePanel_->collectOptions(o); }

std::optional<linkcapture::LinkRow> LinkPanel::getTableDatas() {
    auto sel = pm::selectedRows(ctrl_treeDatas);
    if (sel.empty()) {
        host_.setStatusContent(QStringLiteral("请选择链接后再进行操作！"));
        return std::nullopt;
    }
    const QTreeWidgetItem* it = ctrl_treeDatas->topLevelItem(static_cast<int>(sel.front()));
    return linkcapture::LinkRow{it->text(ColIndex).toLongLong(), fromQ(it->text(ColLink)), fromQ(it->text(ColCode)),
                                fromQ(it->text(ColRemarks)), fromQ(it->text(ColType))};
}

std::optional<linkcapture::LinkRow> LinkPanel::webRow() {
    auto row = getTableDatas();
    if (!row) return std::nullopt;
    // Only web addresses go to the browser; anything else is never handed to the desktop.
    if (!pm::isWebAddress(row->link)) {
        host_.setStatusContent(QStringLiteral("“@1%1@1”不是可以打开的网址！").arg(quotedValue(row->link)));
        return std::nullopt;
    }
    return row;
}

void LinkPanel::openInBrowser(const linkcapture::LinkRow& row, bool withCode) {
    launchWebPage(this, row.link, [this, row, withCode](const pm::OpenOutcome& o) {
        if (o.kind == pm::OpenOutcome::Kind::Opened) {
            host_.setStatusContent(QStringLiteral("已在浏览器中打开“@1%1@1”网址。").arg(quotedValue(row.link)));
            if (withCode)
                host_.setStatusContent(
                    QStringLiteral("同时将提取码：“@2%1@2”复制到剪切板中。").arg(quotedValue(row.code)), nullptr,
                    QString(), true);
            return;
        }
        // The link itself goes on the clipboard, to be pasted into a browser by hand.
        host_.writeClipboard(row.link);
        QString msg = QStringLiteral("@1未能打开浏览器@1（%1），链接已复制到剪切板，请粘贴到浏览器的地址栏中打开")
                          .arg(launchFailureReason(o));
        if (withCode && !row.code.empty()) msg += QStringLiteral("，提取码：“@2%1@2”").arg(quotedValue(row.code));
        host_.setStatusContent(msg + QStringLiteral("。"));
    });
}

std::optional<std::u32string> LinkPanel::openUrl() {
    auto row = webRow();
    if (!row) return std::nullopt;
    host_.setStatusContent(QStringLiteral("正在用浏览器打开“@1%1@1”网址。").arg(quotedValue(row->link)));
    openInBrowser(*row, false);
    return row->code;
}

void LinkPanel::copyCode2Clipboard() {
    auto row = getTableDatas();
    if (!row) return;
    if (!host_.writeClipboard(row->code)) {
        host_.setStatusContent(QStringLiteral("@1复制失败@1：无法写入系统剪切板，请稍后再试！"));
        return;
    }
    host_.setStatusContent(QStringLiteral("已将提取码：“@2%1@2”复制到剪切板中。").arg(quotedValue(row->code)));
}

void LinkPanel::openAndCopy() {
    auto row = webRow();
    if (!row) return;
    host_.setStatusContent(QStringLiteral("正在用浏览器打开“@1%1@1”网址。").arg(quotedValue(row->link)));
    host_.stop(1);
    host_.writeClipboard(row->code);
    host_.setStatusContent(QStringLiteral("同时将提取码：“@2%1@2”复制到剪切板中。").arg(quotedValue(row->code)),
                           nullptr, QString(), true);
    // Once the launcher has answered: the page is open (the message says so again, with the
    // code), or the link replaces the code on the clipboard.
    openInBrowser(*row, true);
}

void LinkPanel::cleanRepeat() {
    const int n = rowCount();
    if (n == 0) return;
    const auto all = rows();
    const auto kept = linkcapture::cleanRepeat(all);
    const int removed = n - static_cast<int>(kept.size());
    if (removed > 0) {
        QList<QTreeWidgetItem*> items = ctrl_treeDatas->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem*> rest;
        rest.reserve(static_cast<int>(kept.size()));
        std::size_t next = 0;
        for (int i = 0; i < items.size(); ++i) {
            if (next < kept.size() && kept[next] == static_cast<std::size_t>(i)) {
                rest.append(items[i]);
                ++next;
            } else {
                delete items[i];
            }
        }
        ctrl_treeDatas->addTopLevelItems(rest);
    }
    if (removed > 0)
        host_.setStatusContent(QStringLiteral("已经删除@1 %1 @1个重复的链接！").arg(removed));
    else
        host_.setStatusContent(QStringLiteral("未发现存在重复的链接！"));
    pm::showInterlacedStyle(ctrl_treeDatas);
    UpdateItemIndex();
}

void LinkPanel::deleteHyperlink() {
    const auto sel = pm::selectedRows(ctrl_treeDatas);
    if (sel.empty()) {
        host_.setStatusContent(QStringLiteral("请选择要删除的链接！"));
        return;
    }
    if (host_.asker().askYesNo(this, QStringLiteral("删除链接"),
                               QStringLiteral("是否确定要删除选中的链接？\n当前已选中%1条链接！").arg(sel.size())) !=
        Answer::Yes)
        return;
    const int count = pm::deleteTableItem(ctrl_treeDatas);
    host_.setStatusContent(QStringLiteral("已成功删除@1%1@1条捕获到的链接信息！").arg(count));
    UpdateItemIndex();
}

void LinkPanel::cleanAllHyperlinks() {
    if (host_.asker().askYesNo(this, QStringLiteral("清空链接"), QStringLiteral("是否确定要清空所有链接？")) !=
        Answer::Yes)
        return;
    const int count = pm::deleteTableItem(ctrl_treeDatas, 1);
    host_.setStatusContent(QStringLiteral("已成功清空@1%1@1条捕获到的链接信息！").arg(count));
}

void LinkPanel::moveTopHyperlink() {
    const int n = pm::moveTop(ctrl_treeDatas);
    UpdateItemIndex();
    host_.setStatusContent(QStringLiteral("已成功将@2%1@2个链接置顶！").arg(n));
}

void LinkPanel::moveUpHyperlink() {
    const int n = pm::moveUp(ctrl_treeDatas);
    UpdateItemIndex();
    host_.setStatusContent(QStringLiteral("已成功将@2%1@2个链接上移一格！").arg(n));
}

void LinkPanel::moveDownHyperlink() {
    const int n = pm::moveDown(ctrl_treeDatas);
    UpdateItemIndex();
    host_.setStatusContent(QStringLiteral("已成功将@2%1@2个链接下移一格！").arg(n));
}

void LinkPanel::moveBottomHyperlink() {
    const int n = pm::moveBottom(ctrl_treeDatas);
    UpdateItemIndex();
    host_.setStatusContent(QStringLiteral("已成功将@2%1@2个链接置底！").arg(n));
}

void LinkPanel::UpdateItemIndex() {
    const int n = ctrl_treeDatas->topLevelItemCount();
    for (int i = 0; i < n; ++i) ctrl_treeDatas->topLevelItem(i)->setText(ColIndex, QString::number(i + 1));
}

void LinkPanel::onSeletionAllItems() { ctrl_treeDatas->selectAll(); }

QString LinkPanel::cutCellText(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const QString value = index.data(Qt::DisplayRole).toString();
    if (value.isEmpty()) return {};
    // The margin the delegates draw the text with: one pixel in the code column, the
    // style's text margin in the others.
    QStyleOptionViewItem opt;
    opt.initFrom(ctrl_treeDatas);
    const int margin = index.column() == ColCode
                           ? 1
                           : ctrl_treeDatas->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, ctrl_treeDatas) +
                                 1;
    const int room = ctrl_treeDatas->visualRect(index).width() - 2 * margin;
    const QString painted = pm::paintedText(value);
    if (painted.size() == value.size() && ctrl_treeDatas->fontMetrics().horizontalAdvance(value) <= room) return {};
    return value;
}

QString LinkPanel::cellToolTipText(const QModelIndex& index) const {
    if (host_.tipTime() <= 0) return {};
    const QString whole = cutCellText(index);
    return whole.isEmpty() ? QString() : cellToolTip(whole);
}

bool LinkPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ctrl_treeDatas->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = ctrl_treeDatas->indexAt(help->pos());
        const QString tip = cellToolTipText(index);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, ctrl_treeDatas->viewport(), ctrl_treeDatas->visualRect(index),
                               host_.tipTime() * 1000);
        return true;
    }
    if (watched == ctrl_treeDatas) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->matches(QKeySequence::SelectAll)) {
                onSeletionAllItems();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape) {
                ctrl_treeDatas->clearSelection();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quenlor
