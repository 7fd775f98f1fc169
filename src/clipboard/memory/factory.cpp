// Builds without a platform clipboard: the in-process one.
#include "clipboard/backend.h"
#include "clipboard/memory/memorybackend.h"

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() { return std::make_unique<MemoryBackend>(); }

Session probeSession() { return {}; }

} // namespace quenlor::clipboard
