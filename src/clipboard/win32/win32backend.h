#pragma once
// The Windows clipboard through the Win32 API.
#include "clipboard/backend.h"

namespace quenlor::clipboard {

class Win32Backend : public Backend {
public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;
    QUENLOR_CLIPBOARD_OPERATIONS;
    std::uint64_t sequenceNumber() override;
    // WM_CLIPBOARDUPDATE through a clipboard-format listener on a message-only window
    // that the calling thread owns (made on its first wait, gone with the thread). False
    // when no listener can be registered: the caller then polls the sequence number.
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    void interruptChangeWait() override;
    // "ExcludeClipboardContentFromMonitorProcessing" or "Clipboard Viewer Ignore" is
    // on the clipboard.
    bool isSecret() override;
    // The clipboard's owner window belongs to this process (Qt's OLE clipboard window).
    bool ownedByThisProcess() override;
    bool namesEveryOwner() override { return true; }
    bool isSystemClipboard() const override { return true; }

private:
    void* wake_ = nullptr; // auto-reset event set by interruptChangeWait()
};

} // namespace quenlor::clipboard
