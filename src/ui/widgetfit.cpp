#include "ui/widgetfit.h"

#include "base/files.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace quenlor::publicMethods {

int charsWidth(const QWidget* widget, int n) {
    // The frame and text margins of an entry, as Qt's styles draw them.
    constexpr int frame = 8;
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n + frame;
}

void setMinimumChars(QWidget* field, int n) {
    field->setMinimumWidth(std::max(charsWidth(field, n), field->minimumSizeHint().width()));
}

int comboWidthFor(const QComboBox* box, const QString& text) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    const QFontMetrics fm = box->fontMetrics();
    const int textWidth = std::max(fm.horizontalAdvance(text), fm.boundingRect(text).width());
    const QSize content(textWidth, std::max(fm.height(), 14) + 2);
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, box).width();
}

QSize fixSizeAtLeast(QWidget* window, QSize nominal) {
    QSize size = nominal;
    if (QLayout* layout = window->layout()) {
        layout->activate();
        size = size.expandedTo(layout->minimumSize());
    }
    window->setFixedSize(size);
    return size;
}

void showStartOfSetText(QLineEdit* entry) {
    QObject::connect(entry, &QLineEdit::textChanged, entry, [entry] {
        if (!entry->hasFocus()) entry->setCursorPosition(0);
    });
}

void stopAtWholeSteps(QScrollBar* bar, std::function<int()> step) {
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [bar, step = std::move(step)](int v) {
        const int s = std::max(1, step());
        const int snapped = std::min(bar->maximum(), (v + s / 2) / s * s);
        if (snapped != v) bar->setValue(snapped);
    });
}

QString pathForMessage(const std::filesystem::path& path) { return QString::fromStdString(displayPath(path)); }

} // namespace quenlor::publicMethods
