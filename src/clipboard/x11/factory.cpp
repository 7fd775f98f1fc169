// Linux without the Wayland backend: the X11 clipboard when a display is reachable (in a
// Wayland session through XWayland), the in-process one otherwise.
#include "clipboard/backend.h"
#include "clipboard/memory/memorybackend.h"
#include "clipboard/x11/x11backend.h"

#include <cstdlib>

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() {
    if (auto x11 = X11Backend::create()) return x11;
    return std::make_unique<MemoryBackend>();
}

Session probeSession() {
    // This build cannot speak Wayland's data-control: a compositor counts as not offering it.
    return {.platformBuilt = true,
            .waylandNamed = environmentNames("WAYLAND_DISPLAY"),
            .waylandReached = environmentNames("WAYLAND_DISPLAY"),
            .x11Named = environmentNames("DISPLAY"),
            .x11Reached = X11Backend::create() != nullptr};
}

} // namespace quenlor::clipboard
