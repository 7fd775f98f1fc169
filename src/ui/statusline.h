#pragma once
// Writing the status line (and the tooltip text area) with the emphasis markup.
//
// Styled runs carry their style name ("Empha1", "Empha2") in the character format
// property STYLE_PROPERTY, so the runs can be read back from the widget. The colours of
// the named styles are configured per widget with defineStyle (red and blue unless set).
#include "base/markup.h"

#include <QPixmap>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <vector>

class QTextEdit;
class QWidget;

namespace quenlor::publicMethods {

inline constexpr int STYLE_PROPERTY = QTextFormat::UserProperty + 71;

// Configures the format of a named style ("Empha1" or "Empha2") on a text widget.
void defineStyle(QTextEdit* edit, markup::Style style, const QTextCharFormat& format);
// Appends the runs at the end of the widget's text, each with its style.
void appendRuns(QTextEdit* edit, const std::vector<markup::Run>& runs);

// Writes a message (runs styled Empha1 red / Empha2 blue), optionally followed by an
// embedded image or widget and a second message; clears the previous content unless
// clear is false. An embedded widget is taken over by the status line (reparented into
// it) and stays there, working, until a later message clears the line; it is deleted then.
void setStatusContent(QTextEdit* status, const QString& message, const QPixmap* image = nullptr,
                      QWidget* widget = nullptr, const QString& message2 = QString(), bool clear = true);

// The widget's content as runs (adjacent text of one style merged; an embedded object
// shows as U+FFFC in a plain run). Used to check what the user sees.
std::vector<markup::Run> readRuns(const QTextEdit* edit);
// The widgets currently embedded in a status line, in order.
std::vector<QWidget*> embeddedWidgets(const QTextEdit* edit);

} // namespace quenlor::publicMethods
