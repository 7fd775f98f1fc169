#pragma once
// The About window.
class QWidget;

namespace quenlor {

void openAboutWindow(QWidget* owner);

} // namespace quenlor
