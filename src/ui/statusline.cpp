#include "ui/statusline.h"

#include "base/strings.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <map>

namespace quenlor::publicMethods {

namespace {

constexpr int EMBED_OBJECT_TYPE = QTextFormat::UserObject + 71;
constexpr int EMBED_ID_PROPERTY = QTextFormat::UserProperty + 72;

QString toQ(const std::u32string& s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }
std::u32string fromQ(const QString& s) {
    auto v = s.toUcs4();
    return std::u32string(v.begin(), v.end());
}

// Per-widget state: the named styles and the embedded widgets, which are laid out as
// text objects of the widget's size and moved to where the layout draws them.
class StatusState : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit StatusState(QTextEdit* edit) : QObject(edit), edit_(edit) {
        setObjectName(QStringLiteral("quenlorStatusState"));
        QTextCharFormat red, blue;
        red.setForeground(QColor(Qt::red));
        blue.setForeground(QColor(Qt::blue));
        styles_[markup::Style::Empha1] = red;
        styles_[markup::Style::Empha2] = blue;
    }

    static StatusState* of(QTextEdit* edit) {
        auto* s = edit->findChild<StatusState*>(QStringLiteral("quenlorStatusState"), Qt::FindDirectChildrenOnly);
        return s ? s : new StatusState(edit);
    }
    static const StatusState* find(const QTextEdit* edit) {
        return edit->findChild<StatusState*>(QStringLiteral("quenlorStatusState"), Qt::FindDirectChildrenOnly);
    }

    QTextCharFormat format(markup::Style style) const {
        QTextCharFormat f;
        if (style != markup::Style::Plain) {
            auto it = styles_.find(style);
            if (it != styles_.end()) f = it->second;
        }
        f.setProperty(STYLE_PROPERTY, QString::fromLatin1(markup::styleName(style).data()));
        return f;
    }
    void setFormat(markup::Style style, const QTextCharFormat& f) { styles_[style] = f; }

    void ensureHandler() {
        auto* layout = edit_->document()->documentLayout();
        if (layout != registeredOn_) {
            layout->registerHandler(EMBED_OBJECT_TYPE, this);
            registeredOn_ = layout;
        }
    }

    int add(QWidget* w) {
        int id = ++lastId_;
        widgets_[id] = w;
        return id;
    }

    // Deletes every embedded widget (the line was cleared). A widget that is embedded
    // again by the message being written is kept.
    void dropAll(QWidget* keep) {
        for (auto& [id, w] : widgets_)
            if (w && w != keep) {
                w->hide();
                w->deleteLater();
            }
        widgets_.clear();
    }
    void forget(QWidget* w) {
        for (auto it = widgets_.begin(); it != widgets_.end();)
            it = (it->second == w) ? widgets_.erase(it) : std::next(it);
    }

    std::vector<QWidget*> widgets() const {
        std::vector<QWidget*> out;
        for (const auto& [id, w] : widgets_)
            if (w) out.push_back(w);
        return out;
    }

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& f) override {
        QWidget* w = lookup(f);
        return w ? QSizeF(w->sizeHint()) : QSizeF(0, 0);
    }
    void drawObject(QPainter*, const QRectF& rect, QTextDocument*, int, const QTextFormat& f) override {
        place(lookup(f), rect);
    }

    void place(QWidget* w, const QRectF& rect) {
        if (!w) return;
        QPoint offset(edit_->horizontalScrollBar()->value(), edit_->verticalScrollBar()->value());
        QRect r(rect.topLeft().toPoint() - offset, w->sizeHint());
        if (w->geometry() != r) w->setGeometry(r);
        if (!w->isVisible()) w->show();
    }

private:
    QWidget* lookup(const QTextFormat& f) const {
        auto it = widgets_.find(f.intProperty(EMBED_ID_PROPERTY));
        return it == widgets_.end() ? nullptr : it->second.data();
    }

    QTextEdit* edit_;
    std::map<markup::Style, QTextCharFormat> styles_;
    std::map<int, QPointer<QWidget>> widgets_;
    QAbstractTextDocumentLayout* registeredOn_ = nullptr;
    int lastId_ = 0;
};

void appendWith(QTextEdit* edit, StatusState* state, const std::vector<markup::Run>& runs) {
    QTextCursor c(edit->document());
    c.movePosition(QTextCursor::End);
    for (const auto& run : runs) c.insertText(toQ(run.text), state->format(run.style));
}

} // namespace

void defineStyle(QTextEdit* edit, markup::Style style, const QTextCharFormat& format) {
    StatusState::of(edit)->setFormat(style, format);
}

void appendRuns(QTextEdit* edit, const std::vector<markup::Run>& runs) {
    appendWith(edit, StatusState::of(edit), runs);
}

void setStatusContent(QTextEdit* status, const QString& message, const QPixmap* image, QWidget* widget,
                      const QString& message2, bool clear) {
    auto* state = StatusState::of(status);
    status->setReadOnly(false);
    if (clear) {
        state->dropAll(widget);
        status->clear();
    }
    appendWith(status, state, markup::parse(fromQ(message)));
    bool embedded = false;
    if (image && !image->isNull()) {
        static int imageCounter = 0;
        QString name = QStringLiteral("quenlor-status-image-%1").arg(++imageCounter);
        status->document()->addResource(QTextDocument::ImageResource, QUrl(name), image->toImage());
        QTextCursor c(status->document());
        c.movePosition(QTextCursor::End);
        QTextImageFormat f;
        f.setName(name);
        f.setProperty(STYLE_PROPERTY, QStringLiteral("plain"));
        c.insertImage(f);
        embedded = true;
    }
    if (widget) {
        state->forget(widget);
        state->ensureHandler();
        widget->setParent(status->viewport());
        QObject::connect(widget, &QObject::destroyed, state, [state, widget] { state->forget(widget); });
        QTextCharFormat f;
        f.setObjectType(EMBED_OBJECT_TYPE);
        // Centred on the line instead of standing on the baseline above the text.
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        f.setProperty(EMBED_ID_PROPERTY, state->add(widget));
        f.setProperty(STYLE_PROPERTY, QStringLiteral("plain"));
        QTextCursor c(status->document());
        c.movePosition(QTextCursor::End);
        QRect before = status->cursorRect(c);
        c.insertText(QString(QChar::ObjectReplacementCharacter), f);
        // First placement; the layout moves it whenever it draws the line.
        state->place(widget, QRectF(QPointF(before.left() + status->horizontalScrollBar()->value(),
                                            before.top() + status->verticalScrollBar()->value()),
                                    QSizeF(widget->sizeHint())));
        embedded = true;
    }
    if (embedded) appendWith(status, state, markup::parse(fromQ(message2)));
    status->setReadOnly(true);
}

std::vector<markup::Run> readRuns(const QTextEdit* edit) {
    std::vector<markup::Run> runs;
    auto styleOf = [](const QTextCharFormat& f) {
        QString n = f.property(STYLE_PROPERTY).toString();
        if (n == QLatin1String("Empha1")) return markup::Style::Empha1;
        if (n == QLatin1String("Empha2")) return markup::Style::Empha2;
        return markup::Style::Plain;
    };
    auto add = [&](markup::Style s, const std::u32string& t) {
        if (t.empty()) return;
        if (!runs.empty() && runs.back().style == s)
            runs.back().text += t;
        else
            runs.push_back({s, t});
    };
    const QTextDocument* doc = edit->document();
    bool first = true;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A line break of the message became a paragraph break; the new block keeps the
        // format of the run that held it.
        if (!first) add(styleOf(b.charFormat()), U"\n");
        first = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment frag = it.fragment();
            if (frag.isValid()) add(styleOf(frag.charFormat()), fromQ(frag.text()));
        }
    }
    return runs;
}

std::vector<QWidget*> embeddedWidgets(const QTextEdit* edit) {
    const auto* s = StatusState::find(edit);
    return s ? s->widgets() : std::vector<QWidget*>{};
}

} // namespace quenlor::publicMethods

#include "statusline.moc"
