#include "ui/tooltip.h"

#include <QWidget>

namespace quenlor {

void createToolTip(QWidget* widget, const QString& text, std::function<int()>) { widget->setToolTip(text); }

} // namespace quenlor
