// Linux without the Wayland backend: the X11 clipboard when a display is reachable (in a
// Wayland session through XWayland), the in-process one otherwise.
#include "clipboard/backend.h"
#include "clipboard/memorybackend.h"
#include "clipboard/x11backend.h"

#include <cstdlib>

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() {
    if (auto x11 = X11Backend::create()) return x11;
    return std::make_unique<MemoryBackend>();
}

SessionNote sessionNote() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return SessionNote::None;
    return X11Backend::create() ? SessionNote::WaylandWithoutDataControl : SessionNote::None;
}

} // namespace quenlor::clipboard
