#pragma once
// The rule manager window.
class QWidget;

namespace quenlor {

class Host;

// Opens the rule manager modally; true when the rules may have changed.
bool openScreenManager(Host& host, QWidget* owner);

} // namespace quenlor
