#include "clipboard/memorybackend.h"

namespace quenlor::clipboard {

namespace {
// Like GetLastError: one value per thread.
thread_local std::uint32_t tlsLastError = 0;
constexpr std::uint32_t CF_DIB = 8;
constexpr const char* SECRET_FORMATS[] = {"ExcludeClipboardContentFromMonitorProcessing", "Clipboard Viewer Ignore"};
} // namespace

bool MemoryBackend::open() {
    std::lock_guard l(m_);
    if (failOpens_ > 0) {
        --failOpens_;
        tlsLastError = ERROR_ACCESS_DENIED;
        return false;
    }
    // Held by another thread, as another window would hold it.
    if (open_ && openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_ACCESS_DENIED;
        return false;
    }
    open_ = true;
    openBy_ = std::this_thread::get_id();
    tlsLastError = 0;
    return true;
}

bool MemoryBackend::close() {
    std::lock_guard l(m_);
    if (!open_ || openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    open_ = false;
    if (failCloses_ > 0) {
        --failCloses_;
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    tlsLastError = 0;
    return true;
}

std::uint32_t MemoryBackend::lastError() const { return tlsLastError; }

std::optional<std::u32string> MemoryBackend::getUnicodeText() {
    std::lock_guard l(m_);
    ++reads_;
    if (!open_ || openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return std::nullopt;
    }
    tlsLastError = 0;
    if (!hasText_) return std::nullopt;
    if (vanished_.count(CF_UNICODETEXT)) return std::nullopt;
    return text_;
}

std::vector<std::uint32_t> MemoryBackend::formats() {
    std::lock_guard l(m_);
    tlsLastError = 0;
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
    ++reads_;
    if (!open_ || openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return std::nullopt;
    }
    tlsLastError = 0;
    auto it = data_.find(format);
    if (it == data_.end() || vanished_.count(format)) return std::nullopt;
    return it->second;
}

bool MemoryBackend::setData(std::uint32_t format, const std::string& bytes) {
    std::lock_guard l(m_);
    if (!open_ || openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    if (!data_.count(format)) order_.push_back(format);
    data_[format] = bytes;
    ++seq_;
    changed_.notify_all();
    return true;
}

void MemoryBackend::clearLocked() {
    data_.clear();
    order_.clear();
    vanished_.clear();
    hasText_ = false;
    text_.clear();
    ++seq_;
    changed_.notify_all();
}

bool MemoryBackend::empty() {
    std::lock_guard l(m_);
    if (!open_ || openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    clearLocked();
    return true;
}

bool MemoryBackend::setUnicodeText(const std::u32string& text) {
    std::lock_guard l(m_);
    if (!open_ || openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    text_ = text;
    if (!hasText_) order_.push_back(CF_UNICODETEXT);
    hasText_ = true;
    ++seq_;
    changed_.notify_all();
    return true;
}

std::uint64_t MemoryBackend::sequenceNumber() {
    std::lock_guard l(m_);
    return seq_;
}

bool MemoryBackend::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock l(m_);
    if (!changeEvents_) return false;
    changed_.wait_for(l, timeout, [&] { return seq_ != seen || wake_; });
    wake_ = false;
    return true;
}

void MemoryBackend::interruptChangeWait() {
    std::lock_guard l(m_);
    wake_ = true;
    changed_.notify_all();
}

void MemoryBackend::setChangeEvents(bool on) {
    std::lock_guard l(m_);
    changeEvents_ = on;
}

bool MemoryBackend::isSecret() {
    std::lock_guard l(m_);
    for (const char* name : SECRET_FORMATS) {
        auto it = registered_.find(name);
        if (it == registered_.end()) continue;
        for (std::uint32_t f : order_)
            if (f == it->second) return true;
    }
    return false;
}

void MemoryBackend::putText(const std::u32string& text) {
    std::lock_guard l(m_);
    clearLocked();
    order_ = {CF_UNICODETEXT};
    text_ = text;
    hasText_ = true;
}

void MemoryBackend::putImage() {
    std::lock_guard l(m_);
    clearLocked();
    order_ = {CF_DIB};
    data_[CF_DIB] = std::string("BM", 2);
}

void MemoryBackend::putHtml(const std::string& entry, const std::u32string& plainText) {
    std::uint32_t id = registerFormat("HTML Format");
    std::lock_guard l(m_);
    clearLocked();
    order_ = {id, CF_UNICODETEXT};
    data_[id] = entry;
    text_ = plainText;
    hasText_ = true;
}

void MemoryBackend::putSecretText(const std::u32string& text) {
    std::uint32_t id = registerFormat(SECRET_FORMATS[0]);
    std::lock_guard l(m_);
    clearLocked();
    order_ = {CF_UNICODETEXT, id};
    data_[id] = std::string();
    text_ = text;
    hasText_ = true;
}

void MemoryBackend::failNextOpens(int n) {
    std::lock_guard l(m_);
    failOpens_ = n;
}

void MemoryBackend::failNextCloses(int n) {
    std::lock_guard l(m_);
    failCloses_ = n;
}

void MemoryBackend::vanishFormat(std::uint32_t format) {
    std::lock_guard l(m_);
    vanished_.insert(format);
}

int MemoryBackend::readCount() const {
    std::lock_guard l(m_);
    return reads_;
}

} // namespace quenlor::clipboard
