#pragma once
// Finds what a user would see as a broken layout in a shown window: a control reaching
// into its neighbour, a control pushed out of its parent, a label, check box or button
// narrower than its text, a field squeezed below its minimum, a drop-down entry wider than
// its box, a tab or column header shorter than its caption.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTreeView>
#include <QWidget>
#include <string>
#include <vector>

namespace quenlor::test {

inline std::string describe(const QWidget* w) {
    std::string out = w->metaObject()->className();
    if (!w->objectName().isEmpty()) out += " " + w->objectName().toStdString();
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->placeholderText();
    if (!text.isEmpty()) out += " \"" + text.left(12).toStdString() + "\"";
    return out;
}

class LayoutCheck {
public:
    explicit LayoutCheck(QWidget* window) : window_(window) {}

    // Every problem of the visible part of the window, one line each with its size in
    // pixels.
    std::vector<std::string> problems() {
        out_.clear();
        std::vector<QWidget*> controls;
        collect(window_, controls);
        for (QWidget* c : controls) checkControl(c);
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) checkOverlap(controls[i], controls[j]);
        return out_;
    }

private:
    // Widgets a user reads or types into; the containers between them are walked through.
    static bool isControl(const QWidget* w) {
        if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
            qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w))
            return true;
        if (qobject_cast<const QAbstractScrollArea*>(w)) return !qobject_cast<const QScrollArea*>(w);
        // A separator line.
        return std::string(w->metaObject()->className()) == "QFrame";
    }

    void collect(QWidget* parent, std::vector<QWidget*>& out) {
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || !w->isVisible()) continue;
            if (isControl(w)) {
                out.push_back(w);
                if (auto* tree = qobject_cast<QTreeView*>(w)) checkHeader(tree);
                if (auto* bar = qobject_cast<QTabBar*>(w)) checkTabs(bar);
            } else if (auto* area = qobject_cast<QScrollArea*>(w)) {
                // Its content scrolls: checked among itself, and across the width it shows.
                out.push_back(w);
                if (QWidget* content = area->widget()) {
                    std::vector<QWidget*> inner;
                    collect(content, inner);
                    for (QWidget* c : inner) {
                        checkControl(c, content);
                        const int right = c->mapTo(content, QPoint(c->width(), 0)).x();
                        if (right > area->viewport()->width())
                            add(describe(c) + " is cut by the right edge of its list by " +
                                std::to_string(right - area->viewport()->width()) + " px");
                    }
                    for (std::size_t i = 0; i < inner.size(); ++i)
                        for (std::size_t j = i + 1; j < inner.size(); ++j) checkOverlap(inner[i], inner[j]);
                }
            } else {
                collect(w, out);
            }
        }
    }

    void checkControl(QWidget* c, QWidget* top = nullptr) {
        const std::string name = describe(c);
        // Inside every parent up to the window (or the scrolled content).
        for (QWidget *p = c->parentWidget(), *child = c; p && child != top && child != window_;
             child = p, p = p->parentWidget()) {
            const QRect r(child->mapTo(p, QPoint(0, 0)), child->size());
            if (r.left() < 0 || r.top() < 0 || r.right() > p->width() - 1 || r.bottom() > p->height() - 1) {
                const int out = std::max(
                    {-r.left(), -r.top(), r.right() - p->width() + 1, r.bottom() - p->height() + 1});
                add(name + " sticks out of " + describe(p) + " by " + std::to_string(out) + " px");
                break;
            }
            if (p == top || p == window_) break;
        }
        const QSize hint = c->sizeHint();
        const bool text = qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c);
        if (auto* l = qobject_cast<QLabel*>(c); l && l->wordWrap()) {
            if (c->height() < l->heightForWidth(c->width()))
                add(name + " is cut: " + std::to_string(l->heightForWidth(c->width()) - c->height()) +
                    " px of its lines missing");
        } else if (text) {
            if (c->width() < textWidth(c, hint))
                add(name + " is cut: " + std::to_string(textWidth(c, hint) - c->width()) +
                    " px narrower than its text");
            if (c->height() < c->minimumSizeHint().height())
                add(name + " is cut: " + std::to_string(c->minimumSizeHint().height() - c->height()) +
                    " px lower than its text");
        } else if (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c)) {
            // What a layout may squeeze it to: its set minimum, else its own minimum.
            const int least = c->minimumWidth() > 0 ? c->minimumWidth() : c->minimumSizeHint().width();
            if (c->width() < least)
                add(name + " is squeezed " + std::to_string(least - c->width()) + " px below its minimum");
            if (c->height() < c->minimumSizeHint().height())
                add(name + " is " + std::to_string(c->minimumSizeHint().height() - c->height()) + " px too low");
        }
        if (auto* box = qobject_cast<QComboBox*>(c); box && !box->isEditable()) {
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField,
                                                             box);
            for (int i = 0; i < box->count(); ++i) {
                const int need = box->fontMetrics().horizontalAdvance(box->itemText(i));
                if (need > field.width())
                    add(name + ": entry \"" + box->itemText(i).toStdString() + "\" is cut by " +
                        std::to_string(need - field.width()) + " px");
            }
        }
    }

    // The width that shows a label's or button's text whole. A push button's size hint has
    // a least width of the style's (80 pixels in Fusion) that its text does not need.
    static int textWidth(QWidget* c, QSize hint) {
        auto* b = qobject_cast<QPushButton*>(c);
        if (!b) return hint.width();
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                           2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + icon + margin;
    }

    void checkHeader(QTreeView* tree) {
        QHeaderView* h = tree->header();
        if (!h->isVisible()) return;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            const QString caption = tree->model()->headerData(i, Qt::Horizontal).toString();
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            // The style's own measure, and at least the caption between two margins.
            const int need = std::max(h->sectionSizeHint(i), h->fontMetrics().horizontalAdvance(caption) + 2 * margin);
            const std::string name = describe(tree) + " header \"" + caption.toStdString() + "\"";
            if (h->sectionSize(i) < need)
                add(name + " is cut: " + std::to_string(need - h->sectionSize(i)) + " px narrower than its caption");
            const int right = h->sectionViewportPosition(i) + h->sectionSize(i);
            if (right > h->viewport()->width())
                add(name + " runs " + std::to_string(right - h->viewport()->width()) + " px past the table's edge");
        }
    }

    // A tab bar narrower than its tabs elides their captions or hides some behind its
    // scroll buttons.
    void checkTabs(QTabBar* bar) {
        const int need = bar->sizeHint().width();
        if (bar->width() < need)
            add(describe(bar) + " is " + std::to_string(need - bar->width()) + " px narrower than its tabs");
    }

    void checkOverlap(QWidget* a, QWidget* b) {
        // A control of a tab bar's own (its scroll buttons) lies on it by design.
        if (a->isAncestorOf(b) || b->isAncestorOf(a)) return;
        const QRect ra(a->mapTo(window_, QPoint(0, 0)), a->size());
        const QRect rb(b->mapTo(window_, QPoint(0, 0)), b->size());
        const QRect both = ra.intersected(rb);
        if (both.isEmpty()) return;
        add(describe(a) + " and " + describe(b) + " overlap by " + std::to_string(both.width()) + "x" +
            std::to_string(both.height()) + " px");
    }

    void add(const std::string& line) { out_.push_back(line); }

    QWidget* window_;
    std::vector<std::string> out_;
};

} // namespace quenlor::test
