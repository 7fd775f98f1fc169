// Linux: the Wayland clipboard through data-control when the compositor offers it, the
// X11 clipboard (XWayland in a Wayland session) when a display is reachable, the
// in-process one otherwise.
#include "clipboard/backend.h"
#include "clipboard/memorybackend.h"
#include "clipboard/waylandbackend.h"
#include "clipboard/waylandclient.h"
#include "clipboard/x11backend.h"

#include <cstdlib>

namespace quenlor::clipboard {

namespace {
bool waylandSession() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name;
}
} // namespace

std::unique_ptr<Backend> createBackend() {
    // A compositor that went away since the start is looked for again; the X11 clipboard
    // stands in meanwhile.
    if (wayland::Client::available())
        if (auto w = WaylandBackend::create()) return w;
    if (auto x11 = X11Backend::create()) return x11;
    return std::make_unique<MemoryBackend>();
}

SessionNote sessionNote() {
    if (!waylandSession() || wayland::Client::available()) return SessionNote::None;
    return X11Backend::create() ? SessionNote::WaylandWithoutDataControl : SessionNote::None;
}

} // namespace quenlor::clipboard
