#include "linkcapture/linktable.h"

#include "linkcapture/tablealgo.h"

#include <QBrush>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

namespace quenlor::publicMethods {

QString shortenedText(const QString& text, int maxChars) {
    if (text.size() <= maxChars) return text;
    qsizetype n = std::max(maxChars, 1);
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n) + QChar(0x2026);
}

QString RowHeightDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    // Laying out a text of millions of characters takes seconds on every repaint; the
    // shortened text is all a cell can show.
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() > INT_MAX_PAINTED_CHARS) return QStyledItemDelegate::displayText(paintedText(text), locale);
    }
    return QStyledItemDelegate::displayText(value, locale);
}

QSize RowHeightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(height_);
    return s;
}

namespace {

constexpr const char* kOddProperty = "quenlorOddBackground";

QColor oddColour(const QTreeWidget* table) {
    QVariant v = table->property(kOddProperty);
    return v.isValid() ? v.value<QColor>() : QColor(STR_ODD_BACKGROUND);
}

void tagRow(QTreeWidgetItem* item, bool odd, const QColor& colour, int columns) {
    item->setData(0, INT_TAG_ROLE, odd ? QStringLiteral("odd") : QString());
    for (int c = 0; c < columns; ++c) {
        if (odd)
            item->setBackground(c, QBrush(colour));
        else
            item->setData(c, Qt::BackgroundRole, QVariant());
    }
}

int applyMove(QTreeWidget* table, linkcapture::MoveResult (*move)(std::size_t, std::vector<std::size_t>)) {
    auto sel = selectedRows(table);
    if (sel.empty()) return 0;
    auto r = move(static_cast<std::size_t>(table->topLevelItemCount()), sel);
    reorderRows(table, r.order, r.selected);
    return static_cast<int>(r.count);
}

} // namespace

void setColumns(QTreeWidget* table, const QStringList& names, const std::vector<int>& widths, int rowHeight,
                int hidden) {
    table->setColumnCount(static_cast<int>(names.size()));
    table->setHeaderLabels(names);
    const int n = static_cast<int>(names.size());
    const int shown = std::max(0, n - std::max(0, hidden));
    for (int c = 0; c < n; ++c) {
        table->setColumnHidden(c, c >= shown);
        // Never narrower than its heading: a caption is not cut whatever the font.
        if (c < static_cast<int>(widths.size()) && widths[c] >= 0)
            table->setColumnWidth(c, std::max(widths[c], table->header()->sectionSizeHint(c)));
    }
    setTreetableStyle(table, rowHeight);
}

void setTreetableStyle(QTreeWidget* table, int rowHeight) {
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    table->setIndentation(0);
    table->setUniformRowHeights(true);
    table->setAlternatingRowColors(false);
    table->header()->setStretchLastSection(false);
    table->header()->setSectionsMovable(false);
    auto* old = table->itemDelegate();
    table->setItemDelegate(new RowHeightDelegate(rowHeight, table));
    if (old && old->parent() == table) old->deleteLater();
    table->setProperty(kOddProperty, QColor(STR_ODD_BACKGROUND));
    showInterlacedStyle(table);
}

void showInterlacedStyle(QTreeWidget* table) {
    const QColor colour = oddColour(table);
    const int columns = table->columnCount();
    const int n = table->topLevelItemCount();
    for (int i = 0; i < n; ++i) tagRow(table->topLevelItem(i), i % 2 == 0, colour, columns);
}

QString rowTag(const QTreeWidgetItem* item) { return item ? item->data(0, INT_TAG_ROLE).toString() : QString(); }

std::vector<std::size_t> selectedRows(const QTreeWidget* table) {
    std::vector<std::size_t> out;
    for (QTreeWidgetItem* item : table->selectedItems()) {
        int i = table->indexOfTopLevelItem(item);
        if (i >= 0) out.push_back(static_cast<std::size_t>(i));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void selectRows(QTreeWidget* table, const std::vector<std::size_t>& places) {
    table->clearSelection();
    QTreeWidgetItem* first = nullptr;
    for (std::size_t p : places) {
        QTreeWidgetItem* item = table->topLevelItem(static_cast<int>(p));
        if (!item) continue;
        item->setSelected(true);
        if (!first) first = item;
    }
    if (first) table->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
}

int deleteTableItem(QTreeWidget* table, int all) {
    int count = 0;
    if (all) {
        count = table->topLevelItemCount();
        table->clear();
    } else {
        auto sel = selectedRows(table);
        if (!sel.empty()) {
            // Rebuilding the list once keeps deleting many rows of a long table linear.
            QList<QTreeWidgetItem*> items = table->invisibleRootItem()->takeChildren();
            QList<QTreeWidgetItem*> rest;
            rest.reserve(items.size() - static_cast<int>(sel.size()));
            std::size_t next = 0;
            for (int i = 0; i < items.size(); ++i) {
                if (next < sel.size() && sel[next] == static_cast<std::size_t>(i)) {
                    delete items[i];
                    ++next;
                    ++count;
                } else {
                    rest.append(items[i]);
                }
            }
            table->addTopLevelItems(rest);
        }
    }
    showInterlacedStyle(table);
    return count;
}

void reorderRows(QTreeWidget* table, const std::vector<std::size_t>& order, const std::vector<std::size_t>& selected) {
    const int n = table->topLevelItemCount();
    if (static_cast<int>(order.size()) != n) return;
    QList<QTreeWidgetItem*> items = table->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> ordered;
    ordered.reserve(n);
    for (std::size_t i : order) ordered.append(items[static_cast<int>(i)]);
    table->addTopLevelItems(ordered);
    showInterlacedStyle(table);
    selectRows(table, selected);
}

int moveTop(QTreeWidget* table) { return applyMove(table, &linkcapture::moveTop); }
int moveUp(QTreeWidget* table) { return applyMove(table, &linkcapture::moveUp); }
int moveDown(QTreeWidget* table) { return applyMove(table, &linkcapture::moveDown); }
int moveBottom(QTreeWidget* table) { return applyMove(table, &linkcapture::moveBottom); }

} // namespace quenlor::publicMethods
