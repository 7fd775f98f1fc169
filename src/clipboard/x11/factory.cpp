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

namespace {
bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}
} // namespace

Session probeSession() {
    // This build cannot speak Wayland's data-control: a compositor counts as not offering it.
    return {.platformBuilt = true,
            .waylandNamed = named("WAYLAND_DISPLAY"),
            .waylandReached = named("WAYLAND_DISPLAY"),
            .x11Named = named("DISPLAY"),
            .x11Reached = X11Backend::create() != nullptr};
}

} // namespace quenlor::clipboard
