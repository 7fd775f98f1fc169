// Windows: the system clipboard.
#include "clipboard/backend.h"
#include "clipboard/win32backend.h"

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() { return std::make_unique<Win32Backend>(); }

SessionNote sessionNote() { return SessionNote::None; }

} // namespace quenlor::clipboard
