#pragma once
// In-process clipboard for tests, with scripted failures.
#include "clipboard/backend.h"

#include <map>
#include <mutex>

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

    // Test controls: put text as another program would (bumps the sequence number).
    void putText(const std::u32string& text);
    void failNextOpens(int n); // error 5 for the next n opens

private:
    mutable std::mutex m_;
    bool open_ = false;
    std::uint32_t lastError_ = 0;
    std::map<std::uint32_t, std::string> data_;
    std::vector<std::uint32_t> order_;
    std::u32string text_;
    bool hasText_ = false;
    std::uint64_t seq_ = 0;
    int failOpens_ = 0;
    std::map<std::string, std::uint32_t> registered_;
};

} // namespace quenlor::clipboard
