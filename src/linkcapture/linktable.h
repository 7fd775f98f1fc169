#pragma once
// Table operations shared by the link table and the rule manager's table: columns,
// row height, the alternating `odd` stripes, deleting and moving the selected rows.
#include <QColor>
#include <QStyledItemDelegate>
#include <QStringList>
#include <cstddef>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace quenlor::publicMethods {

// The most characters of a cell's text that are laid out and painted: more than the widest
// column shows on any screen, few enough to paint at once. The item keeps its whole text.
inline constexpr int INT_MAX_PAINTED_CHARS = 1000;
// The most characters of a row's value quoted on the status line.
inline constexpr int INT_MAX_QUOTED_CHARS = 200;
// The text itself, or its first maxChars characters followed by "…" (a surrogate pair is
// never split).
QString shortenedText(const QString& text, int maxChars);
// The part of a text a cell paints: shortenedText(text, INT_MAX_PAINTED_CHARS).
inline QString paintedText(const QString& text) { return shortenedText(text, INT_MAX_PAINTED_CHARS); }

// Gives every row of a table the same fixed height, and paints a long text shortened
// (paintedText).
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    int height_;
};

// Background of the rows tagged `odd`.
inline constexpr const char* STR_ODD_BACKGROUND = "#FFFFBB";
// Item data role holding a row's tag ("odd" or empty), in column 0.
inline constexpr int INT_TAG_ROLE = 0x0100 + 77; // Qt::UserRole + 77

// Sets the columns, hides the last `hidden` of them, gives each column its width, widened
// to its heading's where that is wider (a column without a width, or with a negative one,
// keeps the default), uses the names as headings, then applies setTreetableStyle with the
// row height.
void setColumns(QTreeWidget* table, const QStringList& names, const std::vector<int>& widths, int rowHeight,
                int hidden = 0);
// Row height, a flat list without tree column, the `odd` background; the selection colour
// applies only to selected rows, per-row backgrounds show on every other row.
void setTreetableStyle(QTreeWidget* table, int rowHeight = 16);
// Re-tags every row by its place: 1st, 3rd, 5th ... `odd`, the others none.
void showInterlacedStyle(QTreeWidget* table);
// The tag of a row ("odd" or empty).
QString rowTag(const QTreeWidgetItem* item);

// Places of the selected rows, ascending.
std::vector<std::size_t> selectedRows(const QTreeWidget* table);
// Selects exactly the rows at the given places.
void selectRows(QTreeWidget* table, const std::vector<std::size_t>& places);

// Deletes the selected rows (all = 0) or every row, restyles, returns how many went.
int deleteTableItem(QTreeWidget* table, int all = 0);
// Move the selected rows, restyle, keep them selected; return the number of selected
// rows (0: nothing moved).
int moveTop(QTreeWidget* table);
int moveUp(QTreeWidget* table);
int moveDown(QTreeWidget* table);
int moveBottom(QTreeWidget* table);
// Puts the rows in a new order (order[k]: old place of the row for place k) and selects
// the given new places; used by the moves and by de-duplication.
void reorderRows(QTreeWidget* table, const std::vector<std::size_t>& order, const std::vector<std::size_t>& selected);

} // namespace quenlor::publicMethods
