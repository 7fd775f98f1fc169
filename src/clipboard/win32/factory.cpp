// Windows: the system clipboard.
#include "clipboard/backend.h"
#include "clipboard/win32/win32backend.h"

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() { return std::make_unique<Win32Backend>(); }

Session probeSession() { return {.windows = true}; }

} // namespace quenlor::clipboard
