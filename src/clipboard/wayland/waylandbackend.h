#pragma once
// The Wayland clipboard through the data-control protocol (see waylandclient.h), shaped
// like the Windows clipboard. Text is read as text/plain;charset=utf-8, UTF8_STRING or
// text/plain; another program's text/html is offered as an "HTML Format" entry. What the
// program writes is served by the client's own thread.
#include "clipboard/selection/selectionbackend.h"

#include <atomic>
#include <memory>

namespace quenlor::clipboard {

class WaylandBackend : public SelectionBackend {
public:
    // nullptr when WAYLAND_DISPLAY names no compositor that offers data-control.
    static std::unique_ptr<WaylandBackend> create();

    std::uint64_t sequenceNumber() override;
    // Sleeps until the compositor announces a new selection.
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    // Also wakes a read of this backend that waits for the source, so that a stop ends it.
    void interruptChangeWait() override;
    // Blocks while the program's own copy is the selection.
    void serveUntilReplaced() override;
    // The selection is this client's own source.
    bool ownedByThisProcess() override;

protected:
    QUENLOR_SELECTION_HOOKS;

private:
    WaylandBackend();
    std::atomic<bool> interrupted_{false}; // for the change wait
};

} // namespace quenlor::clipboard
