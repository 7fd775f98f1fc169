// What every factory shares: the note about the session, from the factory's probe.
#include "clipboard/backend.h"

namespace quenlor::clipboard {

SessionNote sessionNote(const Session& s) {
    return s.waylandNamed && !s.dataControl && s.x11Reached ? SessionNote::WaylandWithoutDataControl
                                                             : SessionNote::None;
}

SessionNote sessionNote() { return sessionNote(probeSession()); }

} // namespace quenlor::clipboard
