#include "settings/setupdialog.h"

namespace quenlor {

bool openSetupWindow(Host&, QWidget*, settings::Options&) { return false; }

} // namespace quenlor
