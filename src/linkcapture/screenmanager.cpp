#include "linkcapture/screenmanager.h"

namespace quenlor {

bool openScreenManager(Host&, QWidget*) { return false; }

} // namespace quenlor
