// Linux: the Wayland clipboard through data-control when the compositor offers it, the
// X11 clipboard (XWayland in a Wayland session) when a display is reachable, the
// in-process one otherwise.
#include "clipboard/backend.h"
#include "clipboard/memory/memorybackend.h"
#include "clipboard/wayland/waylandbackend.h"
#include "clipboard/wayland/waylandclient.h"
#include "clipboard/x11/x11backend.h"

#include <cstdlib>

namespace quenlor::clipboard {

std::unique_ptr<Backend> createBackend() {
    // A compositor that went away since the start is looked for again; the X11 clipboard
    // stands in meanwhile.
    if (wayland::Client::available())
        if (auto w = WaylandBackend::create()) return w;
    if (auto x11 = X11Backend::create()) return x11;
    return std::make_unique<MemoryBackend>();
}

Session probeSession() {
    Session s{.platformBuilt = true,
              .waylandNamed = environmentNames("WAYLAND_DISPLAY"),
              .x11Named = environmentNames("DISPLAY")};
    s.dataControl = s.waylandNamed && wayland::Client::instance() != nullptr;
    s.waylandReached = s.dataControl || (s.waylandNamed && wayland::Client::compositorAnswered());
    // Without data-control the X11 clipboard is what is watched.
    if (!s.dataControl) s.x11Reached = X11Backend::create() != nullptr;
    return s;
}

} // namespace quenlor::clipboard
