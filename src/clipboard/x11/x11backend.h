#pragma once
// The X11 clipboard (CLIPBOARD selection) through xcb, shaped like the Windows clipboard.
// Reads use the calling thread's own connection; what the program writes is served by
// the selection-owner thread. Another program's text/html is offered as an
// "HTML Format" entry.
#include "clipboard/selection/selectionbackend.h"

#include <memory>

namespace quenlor::clipboard {

namespace x11 {
class Reader;
}

class X11Backend : public SelectionBackend {
public:
    // nullptr when no display is set or it cannot be reached.
    static std::unique_ptr<X11Backend> create();

    std::uint64_t sequenceNumber() override;
    // Waits on the calling thread's connection for an XFixes owner change.
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    // Blocks while the program owns CLIPBOARD (for a process that only serves a copy).
    void serveUntilReplaced() override;
    // CLIPBOARD's owner is the selection-owner thread's window, or a window whose client
    // is this process (X-Resource: Qt's windows, a drag source).
    bool ownedByThisProcess() override;
    // The server has X-Resource (client ids).
    bool namesEveryOwner() override;

protected:
    // offered(): names for the first MAX_TARGETS targets, wanted sought in all of them.
    QUENLOR_SELECTION_HOOKS;

private:
    X11Backend();
    // The calling thread's reader, its waits woken by this backend; nullptr when the
    // display cannot be reached.
    x11::Reader* reader();
};

} // namespace quenlor::clipboard
