#include "linkcapture/rulepreview.h"

#include "base/markup.h"
#include "linkcapture/capture.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace quenlor {

namespace {

QString toQ(const std::u32string& s) { return QString::fromStdU32String(s); }

std::u32string fromQ(const QString& s) {
    const auto v = s.toUcs4();
    return std::u32string(v.begin(), v.end());
}

} // namespace

RulePreview::RulePreview(QWidget* dialog, const std::function<void(QWidget*, const QString&)>& tip)
    : QObject(dialog), dialog_(dialog) {
    ctrl_textSample = new QPlainTextEdit(dialog);
    ctrl_textSample->setFixedHeight(ctrl_textSample->fontMetrics().lineSpacing() * 4 + 10);
    ctrl_textSample->setTabChangesFocus(true);
    ctrl_textSample->setPlaceholderText(QStringLiteral("在此粘贴一段帖子试读"));
    ctrl_treeResult = new QTreeWidget(dialog);
    ctrl_treeResult->setColumnCount(3);
    ctrl_treeResult->setHeaderLabels({QStringLiteral("链接"), QStringLiteral("提取码"), QStringLiteral("备注")});
    ctrl_treeResult->setRootIsDecorated(false);
    ctrl_treeResult->setUniformRowHeights(true);
    ctrl_treeResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ctrl_treeResult->setSelectionMode(QAbstractItemView::SingleSelection);
    ctrl_treeResult->setTextElideMode(Qt::ElideRight);
    ctrl_treeResult->header()->setStretchLastSection(true);
    ctrl_treeResult->setColumnWidth(0, 175);
    ctrl_treeResult->setColumnWidth(1, 50);
    ctrl_treeResult->setFixedHeight(ctrl_treeResult->fontMetrics().height() * 6 + 16);
    ctrl_labelResult = new QLabel(dialog);
    ctrl_labelResult->setWordWrap(true);
    ctrl_labelResult->setTextFormat(Qt::PlainText);
    tip(ctrl_textSample,
        QStringLiteral(
            "粘贴一段要捕获的帖子\n下面即列出按@2当前填写的规则@2能捕获到的\n@1链接@1、@1提取码@1和@1解压密码@1"));
    tip(ctrl_treeResult, QStringLiteral("与捕获时相同的方式读出的结果\n解压密码和备注在@2备注@2一栏"));

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(150);
    connect(timer_, &QTimer::timeout, this, &RulePreview::refresh);
    connect(ctrl_textSample, &QPlainTextEdit::textChanged, timer_, qOverload<>(&QTimer::start));
    refresh();
}

int RulePreview::addTo(QGridLayout* grid, int row, int last) {
    auto label = [this](const char* t) { return new QLabel(QString::fromUtf8(t), dialog_); };
    grid->addWidget(label("试读文本"), row, 0, Qt::AlignTop);
    grid->addWidget(ctrl_textSample, row, 1, 1, last);
    grid->addWidget(label("试读结果"), row + 1, 0, Qt::AlignTop);
    grid->addWidget(ctrl_treeResult, row + 1, 1, 1, last);
    grid->addWidget(ctrl_labelResult, row + 2, 1, 1, last);
    return row + 3;
}

void RulePreview::setRule(const linkcapture::LinkRule& rule) {
    rule_ = rule;
    timer_->start();
}

void RulePreview::refresh() {
    timer_->stop();
    ctrl_treeResult->clear();
    const std::vector<std::u32string> problems = linkcapture::ruleProblems(rule_);
    const std::u32string sample = fromQ(ctrl_textSample->toPlainText());
    linkcapture::LinkCapture got;
    if (!sample.empty() && !rule_.expression.empty())
        got = linkcapture::captureLinks(sample, linkcapture::RuleChoice::one(rule_));
    QList<QTreeWidgetItem*> items;
    for (const auto& r : got.records) {
        auto* it = new QTreeWidgetItem({toQ(r.link), toQ(r.code), toQ(r.remarks)});
        for (int c = 0; c < 3; ++c) it->setToolTip(c, it->text(c)); // the whole cell, when it is cut
        items.append(it);
    }
    ctrl_treeResult->addTopLevelItems(items);
    QString text;
    for (const auto& p : problems) text += (text.isEmpty() ? QString() : QStringLiteral("；")) + toQ(p);
    // A sample on which the rule runs out of its time is said so, not "未捕获到链接".
    if (got.failure == linkcapture::CaptureFailure::OverBudget ||
        got.failure == linkcapture::CaptureFailure::OverLimit || got.failure == linkcapture::CaptureFailure::TooLarge)
        text += (text.isEmpty() ? QString() : QStringLiteral("；")) + toQ(markup::stripMarkers(got.message));
    const bool bad = !text.isEmpty();
    if (!bad && !sample.empty())
        text = got.records.empty() ? QStringLiteral("未捕获到链接")
                                   : QStringLiteral("捕获到%1条链接").arg(got.records.size());
    ctrl_labelResult->setStyleSheet(bad ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
    ctrl_labelResult->setText(text);
}

} // namespace quenlor
