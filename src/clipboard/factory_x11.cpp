// Linux: the X11 clipboard when a display is reachable, the in-process one otherwise.
#include "clipboard/backend.h"
#include "clipboard/memorybackend.h"
#include "clipboard/x11backend.h"

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() {
    if (auto x11 = X11Backend::create()) return x11;
    return std::make_unique<MemoryBackend>();
}

} // namespace quenlor::clipboard
