#include "clipboard/memorybackend.h"

namespace quenlor::clipboard {

bool MemoryBackend::open() {
    std::lock_guard l(m_);
    if (failOpens_ > 0) {
        --failOpens_;
        lastError_ = ERROR_ACCESS_DENIED;
        return false;
    }
    open_ = true;
    return true;
}
bool MemoryBackend::close() {
    std::lock_guard l(m_);
    if (!open_) {
        lastError_ = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    open_ = false;
    return true;
}
std::uint32_t MemoryBackend::lastError() const {
    std::lock_guard l(m_);
    return lastError_;
}
std::optional<std::u32string> MemoryBackend::getUnicodeText() {
    std::lock_guard l(m_);
    if (!hasText_) return std::nullopt;
    return text_;
}
std::vector<std::uint32_t> MemoryBackend::formats() {
    std::lock_guard l(m_);
    return order_;
}
std::uint32_t MemoryBackend::registerFormat(const std::string& name) {
    std::lock_guard l(m_);
    auto it = registered_.find(name);
    if (it != registered_.end()) return it->second;
    std::uint32_t id = 0xC000 + static_cast<std::uint32_t>(registered_.size());
    registered_[name] = id;
    return id;
}
std::optional<std::string> MemoryBackend::getData(std::uint32_t format) {
    std::lock_guard l(m_);
    auto it = data_.find(format);
    if (it == data_.end()) return std::nullopt;
    return it->second;
}
bool MemoryBackend::setData(std::uint32_t format, const std::string& bytes) {
    std::lock_guard l(m_);
    data_[format] = bytes;
    order_.push_back(format);
    ++seq_;
    return true;
}
bool MemoryBackend::empty() {
    std::lock_guard l(m_);
    data_.clear();
    order_.clear();
    hasText_ = false;
    text_.clear();
    ++seq_;
    return true;
}
bool MemoryBackend::setUnicodeText(const std::u32string& text) {
    std::lock_guard l(m_);
    text_ = text;
    hasText_ = true;
    order_.push_back(CF_UNICODETEXT);
    ++seq_;
    return true;
}
std::uint64_t MemoryBackend::sequenceNumber() {
    std::lock_guard l(m_);
    return seq_;
}
void MemoryBackend::putText(const std::u32string& text) {
    std::lock_guard l(m_);
    data_.clear();
    order_ = {CF_UNICODETEXT};
    text_ = text;
    hasText_ = true;
    ++seq_;
}
void MemoryBackend::failNextOpens(int n) {
    std::lock_guard l(m_);
    failOpens_ = n;
}

} // namespace quenlor::clipboard
