#pragma once
// The program's tooltip window.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace quenlor {

// Attaches a tooltip to a widget; the display time (seconds, 0 = no tip) is read from
// tipTime at every pointer entry. A second call for the same widget replaces the text.
void createToolTip(QWidget* widget, const QString& text, std::function<int()> tipTime);

} // namespace quenlor
