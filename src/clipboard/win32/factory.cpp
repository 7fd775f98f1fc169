// Windows: the system clipboard.
#include "clipboard/backend.h"
#include "clipboard/win32/win32backend.h"

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() { return std::make_unique<Win32Backend>(); }

Session probeSession() { return {.platformBuilt = true, .windows = true}; }

} // namespace quenlor::clipboard
