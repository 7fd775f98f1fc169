#include "ui/statusline.h"

#include <QTextEdit>

namespace quenlor::publicMethods {

void setStatusContent(QTextEdit* status, const QString& message, const QPixmap*, QWidget*, const QString& message2,
                      bool clear) {
    if (clear) status->clear();
    status->insertPlainText(message + message2);
}

} // namespace quenlor::publicMethods
