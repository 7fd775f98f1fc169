#include "ui/about.h"

namespace quenlor {

void openAboutWindow(QWidget*) {}

} // namespace quenlor
