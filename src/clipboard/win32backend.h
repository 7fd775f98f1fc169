#pragma once
// The Windows clipboard through the Win32 API.
#include "clipboard/backend.h"

namespace quenlor::clipboard {

class Win32Backend : public Backend {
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
    // "ExcludeClipboardContentFromMonitorProcessing" or "Clipboard Viewer Ignore" is
    // on the clipboard.
    bool isSecret() override;
    bool isSystemClipboard() const override { return true; }
};

} // namespace quenlor::clipboard
