#pragma once
// Writing the status line with the emphasis markup.
#include <QPixmap>
#include <QString>

class QTextEdit;
class QWidget;

namespace quenlor::publicMethods {

// Writes a message (runs styled Empha1 red / Empha2 blue), optionally followed by an
// embedded image or widget and a second message; clears the previous content unless
// clear is false.
void setStatusContent(QTextEdit* status, const QString& message, const QPixmap* image = nullptr,
                      QWidget* widget = nullptr, const QString& message2 = QString(), bool clear = true);

} // namespace quenlor::publicMethods
