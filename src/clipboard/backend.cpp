#include "clipboard/backend.h"
#include "clipboard/memorybackend.h"

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() { return std::make_unique<MemoryBackend>(); }

} // namespace quenlor::clipboard
