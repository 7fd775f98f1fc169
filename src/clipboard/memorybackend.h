#pragma once
// In-process clipboard for tests, with scripted failures.
#include "clipboard/backend.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace quenlor::clipboard {

class MemoryBackend : public Backend {
public:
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
    // Change events, as the system clipboards report them (unless turned off).
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    void interruptChangeWait() override;
    bool isSecret() override;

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
    // How often the content was read (text or data), to check change gating.
    int readCount() const;
    // Off: waitForChange() returns false at once, so the listener polls (a clipboard
    // that cannot report changes).
    void setChangeEvents(bool on);

private:
    void clearLocked();
    mutable std::mutex m_;
    std::condition_variable changed_; // notified with every move of seq_ and every wake
    bool changeEvents_ = true;
    bool wake_ = false; // an interruptChangeWait() not yet consumed by a wait
    std::thread::id openBy_;
    bool open_ = false;
    std::map<std::uint32_t, std::string> data_;
    std::vector<std::uint32_t> order_;
    std::set<std::uint32_t> vanished_;
    std::u32string text_;
    bool hasText_ = false;
    std::uint64_t seq_ = 0;
    int failOpens_ = 0;
    int failCloses_ = 0;
    int reads_ = 0;
    std::map<std::string, std::uint32_t> registered_;
};

} // namespace quenlor::clipboard
