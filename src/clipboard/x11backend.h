#pragma once
// The X11 clipboard (CLIPBOARD selection) through xcb, shaped like the Windows clipboard.
// Reads use the calling thread's own connection; what the program writes is served by
// the selection-owner thread. Another program's text/html is offered as an
// "HTML Format" entry.
#include "clipboard/backend.h"

#include <memory>

namespace quenlor::clipboard {

class X11Backend : public Backend {
public:
    // nullptr when no display is set or it cannot be reached.
    static std::unique_ptr<X11Backend> create();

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
    // Waits on the calling thread's connection for an XFixes owner change.
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    void interruptChangeWait() override;
    ~X11Backend() override;
    // The owner offers x-kde-passwordManagerHint with the value "secret".
    bool isSecret() override;

    bool isSystemClipboard() const override { return true; }
    bool servesOwnContent() const override { return true; }
    // Blocks while the program owns CLIPBOARD (for a process that only serves a copy).
    void serveUntilReplaced() override;

private:
    X11Backend() = default;
    int wakeFds_[2] = {-1, -1};
};

} // namespace quenlor::clipboard
