#pragma once
// The Wayland clipboard through the data-control protocol (see waylandclient.h), shaped
// like the Windows clipboard. Text is read as text/plain;charset=utf-8, UTF8_STRING or
// text/plain; another program's text/html is offered as an "HTML Format" entry. What the
// program writes is served by the client's own thread.
#include "clipboard/backend.h"

#include <atomic>
#include <memory>

namespace quenlor::clipboard {

class WaylandBackend : public Backend {
public:
    // nullptr when WAYLAND_DISPLAY names no compositor that offers data-control.
    static std::unique_ptr<WaylandBackend> create();

    bool open() override;
    bool close() override;
    std::uint32_t lastError() const override;
    std::optional<std::u32string> getUnicodeText() override;
    std::vector<std::uint32_t> formats() override;
    std::uint32_t registerFormat(const std::string& name) override;
    std::optional<std::string> getData(std::uint32_t format) override;
    bool setData(std::uint32_t format, const std::string& bytes) override;
    bool empty() override;
    bool setUnicodeText(const std::u32string& text) override;
    std::uint64_t sequenceNumber() override;
    // Sleeps until the compositor announces a new selection.
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    // Also wakes a read of this backend that waits for the source, so that a stop ends it.
    void interruptChangeWait() override;
    ~WaylandBackend() override;
    // The offer carries x-kde-passwordManagerHint with the value "secret".
    bool isSecret() override;

    bool isSystemClipboard() const override { return true; }
    bool servesOwnContent() const override { return true; }
    // Blocks while the program's own copy is the selection.
    void serveUntilReplaced() override;

private:
    WaylandBackend() = default;
    std::atomic<bool> interrupted_{false}; // for the change wait
    int wakeFds_[2] = {-1, -1};            // for a wait inside a read
};

} // namespace quenlor::clipboard
