#pragma once
// The settings dialog.
#include "settings/settingkeys.h"

class QWidget;

namespace quenlor {

class Host;

// Opens the settings dialog modally over owner. On OK the values are stored and written
// into options (tooltip time, the four flags, encoding); true then.
bool openSetupWindow(Host& host, QWidget* owner, settings::Options& options);

} // namespace quenlor
