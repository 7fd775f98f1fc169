// Builds without a platform clipboard: the in-process one.
#include "clipboard/backend.h"
#include "clipboard/memorybackend.h"

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() { return std::make_unique<MemoryBackend>(); }

SessionNote sessionNote() { return SessionNote::None; }

} // namespace quenlor::clipboard
