#pragma once
// In-process clipboard for tests, with scripted failures.
#include "clipboard/backend.h"

#include <memory>

namespace quenlor::clipboard {

class MemoryBackend : public Backend {
public:
    MemoryBackend();
    ~MemoryBackend() override;
    QUENLOR_CLIPBOARD_OPERATIONS;
    std::uint64_t sequenceNumber() override;
    // Change events, as the system clipboards report them (unless turned off).
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    void interruptChangeWait() override;
    bool isSecret() override;
    // Content written through a backend (this program) rather than by a test control.
    bool ownedByThisProcess() override;
    bool connected() override;
    bool isSystemClipboard() const override;

    // Test controls, each as another program would change the clipboard (every one
    // bumps the sequence number).
    void putText(const std::u32string& text);
    // A picture: a bitmap format, no text.
    void putImage();
    // What a browser copies: an "HTML Format" entry and the plain text.
    void putHtml(const std::string& entry, const std::u32string& plainText);
    // Text marked as secret, as a password manager marks it.
    void putSecretText(const std::u32string& text);
    void failNextOpens(int n);  // error 5 for the next n opens
    void failNextCloses(int n); // error 1418 for the next n closes
    // The format stays listed but reading it fails with error 0 (its owner vanished).
    void vanishFormat(std::uint32_t format);
    // Text copied by one of the program's own windows (as Ctrl+C in a widget would).
    void putOwnText(const std::u32string& text);
    // Off: the clipboard can no longer be reached (a display that went away): opens fail
    // with error 5, connected() is false and the sequence number moves.
    void setConnected(bool on);
    // On: the store stands for the system clipboard (window tests).
    void setSystemClipboard(bool on);
    // How often the content was read (text or data), to check change gating.
    int readCount() const;
    // Off: waitForChange() returns false at once, so the listener polls (a clipboard
    // that cannot report changes).
    void setChangeEvents(bool on);
    // On: the content's owner never answers. A read of text or data waits until the
    // calling thread's ReadBound is abandoned (a stop wakes it) or half a second has
    // passed, and fails with ERROR_TIMEOUT, as an X11 owner that never replies.
    void setStalled(bool on);
    // Waits until n reads in all have reached the stalled owner (false after the limit).
    bool waitForStalledReads(int n, std::chrono::milliseconds limit);

    // Another handle on this same clipboard, as another connection of the program reads the
    // one system clipboard (the window makes one for itself and one for each listener).
    std::unique_ptr<MemoryBackend> connect() const;

private:
    struct Store;
    explicit MemoryBackend(std::shared_ptr<Store> store);
    void clearLocked();
    void putTextAs(const std::u32string& text, bool own);
    std::shared_ptr<Store> s_;
};

} // namespace quenlor::clipboard
