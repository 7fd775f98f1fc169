// What every factory shares: the note about the session, from the factory's probe.
#include "clipboard/backend.h"

#include <cstdlib>
#include <string>

namespace quenlor::clipboard {

bool environmentNames(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

SessionNote sessionNote(const Session& s) {
    return s.waylandNamed && !s.dataControl && s.x11Reached ? SessionNote::WaylandWithoutDataControl
                                                            : SessionNote::None;
}

SessionNote sessionNote() { return sessionNote(probeSession()); }

NoSystemClipboard whyNoSystemClipboard(const Session& s) {
    if (s.windows || s.dataControl || s.x11Reached) return NoSystemClipboard::None;
    if (!s.platformBuilt) return NoSystemClipboard::NotBuilt;
    if (s.waylandNamed && s.waylandReached) return NoSystemClipboard::WaylandWithoutDataControl;
    if (s.waylandNamed) return NoSystemClipboard::WaylandUnreachable;
    if (s.x11Named) return NoSystemClipboard::X11Unreachable;
    return NoSystemClipboard::NothingNamed;
}

std::string describe(NoSystemClipboard why) {
    switch (why) {
    case NoSystemClipboard::None: return "the system clipboard can be reached";
    case NoSystemClipboard::NotBuilt: return "this build has no system clipboard";
    case NoSystemClipboard::NothingNamed: return "neither WAYLAND_DISPLAY nor DISPLAY is set";
    case NoSystemClipboard::WaylandWithoutDataControl:
        return "the Wayland compositor offers no data-control and no X display (XWayland) can be reached";
    case NoSystemClipboard::WaylandUnreachable:
        return "no Wayland compositor answers at WAYLAND_DISPLAY and no X display (DISPLAY) can be reached";
    case NoSystemClipboard::X11Unreachable: return "the X display named by DISPLAY cannot be reached";
    }
    return "unknown";
}

} // namespace quenlor::clipboard
