#pragma once
// Sizes taken from the fonts' real metrics, so that the fixed windows hold their rows with
// any interface font and scaling: field widths in characters, windows that keep their
// nominal size unless their content needs more, entries that show the start of what the
// program puts into them, paths in messages.
#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>

class QComboBox;
class QLineEdit;
class QScrollBar;
class QWidget;

namespace quenlor::publicMethods {

// The width of n digits of the widget's font with the frame of an entry: the unit in which
// the minimum widths of fields are given.
int charsWidth(const QWidget* widget, int n);

// Gives the field a minimum width of n characters (charsWidth), or the width it needs to
// show its content where that is more (a spin box's largest value, a list's longest
// entry).
void setMinimumChars(QWidget* field, int n);

// The width a combo box needs to show the text whole (frame and arrow included).
int comboWidthFor(const QComboBox* box, const QString& text);

// Fixes the window's size: the nominal size, or the size its layout needs where that is
// larger (a wide interface font). Gives the size set.
QSize fixSizeAtLeast(QWidget* window, QSize nominal);

// A text the program puts into the entry (a rule chosen, a setting restored) shows from its
// start; what the user types scrolls as usual.
void showStartOfSetText(QLineEdit* entry);

// The scroll bar stops only at multiples of step() (a whole line of a list), wherever it
// is dragged or scrolled to, and at its end.
void stopAtWholeSteps(QScrollBar* bar, std::function<int()> step);

// A path as the program's messages show it (native separators).
QString pathForMessage(const std::filesystem::path& path);

} // namespace quenlor::publicMethods
