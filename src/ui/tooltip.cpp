#include "ui/tooltip.h"

#include "base/markup.h"
#include "ui/statusline.h"

#include <QEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace quenlor {

namespace {

std::u32string fromQ(const QString& s) {
    auto v = s.toUcs4();
    return std::u32string(v.begin(), v.end());
}

const QString kHookName = QStringLiteral("quenlorToolTipHook");

// Owns a widget's ToolTip and forwards the pointer events to it. It only observes:
// the events go on to the widget's own handlers.
class TipHook : public QObject {
    Q_OBJECT
public:
    TipHook(QWidget* w, QString text, std::function<int()> tipTime)
        : QObject(w), tip(w), text_(std::move(text)), tipTime_(std::move(tipTime)) {
        setObjectName(kHookName);
        w->installEventFilter(this);
    }
    ToolTip tip;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Enter:
            tip.setTime((tipTime_ ? tipTime_() : settings::defaults().tipTime) * 1000);
            tip.showtip(text_);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
        // A press may open a popup (a combo box's list) that grabs the pointer, and then no
        // Leave ever comes: the tip would stand over the controls until its time runs out.
        case QEvent::MouseButtonPress: tip.hidetip(); break;
        default: break;
        }
        return false;
    }

private:
    QString text_;
    std::function<int()> tipTime_;
};

} // namespace

ToolTip::ToolTip(QWidget* widget, int timeMs) : widget_(widget), time_(timeMs) {}

ToolTip::~ToolTip() { hidetip(); }

int ToolTip::getRealLen(const QString& line) { return markup::realLen(fromQ(line)); }

std::pair<int, int> ToolTip::getTextInfo(const QString& text) {
    auto info = markup::textInfo(fromQ(text));
    return {info.lines, info.width};
}

std::pair<int, int> ToolTip::tipSize(const QString& text) {
    auto [lines, width] = getTextInfo(text);
    int markers = markup::countMarkers(fromQ(text));
    return {width * 6 + 4 + markers * 2 + 1, lines * 12 + 4 + 1};
}

QWidget* ToolTip::textArea() const { return tip_ ? tip_->findChild<QTextEdit*>() : nullptr; }

void ToolTip::showtip(const QString& text) {
    text_ = text;
    if (tip_ || text.isEmpty() || time_ <= 0) return;
    QPoint anchor = widget_->mapToGlobal(QPoint(0, 0));
    auto [w, h] = tipSize(text);

    auto* tip = new QWidget(widget_, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::WindowDoesNotAcceptFocus);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    tip->setObjectName(QStringLiteral("quenlorToolTip"));
    tip->setFixedSize(w, h);
    tip->move(anchor.x(), anchor.y() - h);

    auto* area = new QTextEdit(tip);
    area->setObjectName(QStringLiteral("quenlorToolTipText"));
    area->setGeometry(0, 0, w, h);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setLineWrapMode(QTextEdit::NoWrap);
    area->setFrameStyle(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QTextEdit { background: #ffffe0; border: 1px solid black; "
                                       "padding: 1px 2px 0px 2px; color: black; }"));
    QFont font(QStringLiteral("宋体"), 9, QFont::Normal);
    area->setFont(font);
    area->document()->setDefaultFont(font);
    area->document()->setDocumentMargin(0);
    QTextCharFormat red, blue;
    red.setForeground(QColor(Qt::red));
    red.setFont(font);
    blue.setForeground(QColor(Qt::blue));
    blue.setFont(font);
    publicMethods::defineStyle(area, markup::Style::Empha1, red);
    publicMethods::defineStyle(area, markup::Style::Empha2, blue);
    tip_ = tip;
    insertTipText(text);
    area->setReadOnly(true);

    // The timer is the tip's child: closing the tip ends it, so it can never close a
    // tip opened later.
    auto* timer = new QTimer(tip);
    timer->setSingleShot(true);
    QPointer<QWidget> mine(tip);
    QObject::connect(timer, &QTimer::timeout, tip, [this, mine] {
        if (mine && tip_ == mine) hidetip();
    });
    timer_ = timer;
    tip->show();
    timer->start(time_);
}

void ToolTip::insertTipText(const QString& text) {
    auto* area = qobject_cast<QTextEdit*>(textArea());
    if (!area) return;
    publicMethods::appendRuns(area, markup::parseTooltip(fromQ(text)));
    // Every line takes the 12 pixels the size formula gives it.
    QTextCursor all(area->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(12, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(lines);
}

void ToolTip::hidetip() {
    if (timer_) timer_->stop();
    timer_ = nullptr;
    if (tip_) {
        QWidget* t = tip_;
        tip_ = nullptr;
        t->hide();
        t->deleteLater();
    }
}

void createToolTip(QWidget* widget, const QString& text, std::function<int()> tipTime) {
    if (!widget) return;
    if (auto* old = widget->findChild<TipHook*>(kHookName, Qt::FindDirectChildrenOnly)) delete old;
    new TipHook(widget, text, std::move(tipTime));
}

ToolTip* toolTipOf(QWidget* widget) {
    auto* hook = widget ? widget->findChild<TipHook*>(kHookName, Qt::FindDirectChildrenOnly) : nullptr;
    return hook ? &hook->tip : nullptr;
}

} // namespace quenlor

#include "tooltip.moc"
