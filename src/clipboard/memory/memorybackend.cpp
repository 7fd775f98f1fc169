#include "clipboard/memory/memorybackend.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace quenlor::clipboard {

namespace {
// Like GetLastError: one value per thread.
thread_local std::uint32_t tlsLastError = 0;
constexpr std::uint32_t CF_DIB = 8;
constexpr const char* SECRET_FORMATS[] = {"ExcludeClipboardContentFromMonitorProcessing", "Clipboard Viewer Ignore"};
} // namespace

struct MemoryBackend::Store {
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
    bool stalled_ = false;
    bool own_ = false; // the content was written through a backend
    bool connected_ = true;
    bool system_ = false;
    int stalledReads_ = 0;
    std::uint64_t interrupts_ = 0; // interruptChangeWait() calls, for a stalled read
    // A read of the content: false (lastError() set) while the owner is stalled.
    bool answered(std::unique_lock<std::mutex>& l);
};

bool MemoryBackend::Store::answered(std::unique_lock<std::mutex>& l) {
    if (!stalled_) return true;
    ++stalledReads_;
    changed_.notify_all();
    const auto until = std::min(ReadBound::deadline(),
                                std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
    while (stalled_) {
        const std::uint64_t seen = interrupts_;
        if (!changed_.wait_until(l, until, [&] { return !stalled_ || interrupts_ != seen; })) break;
        if (ReadBound::abandoned()) break;
    }
    if (!stalled_) return true;
    tlsLastError = ERROR_TIMEOUT;
    return false;
}

MemoryBackend::MemoryBackend() : s_(std::make_shared<Store>()) {}
MemoryBackend::MemoryBackend(std::shared_ptr<Store> store) : s_(std::move(store)) {}
MemoryBackend::~MemoryBackend() = default;

std::unique_ptr<MemoryBackend> MemoryBackend::connect() const {
    return std::unique_ptr<MemoryBackend>(new MemoryBackend(s_));
}

bool MemoryBackend::open() {
    std::lock_guard l(s_->m_);
    if (!s_->connected_) {
        tlsLastError = ERROR_ACCESS_DENIED;
        return false;
    }
    if (s_->failOpens_ > 0) {
        --s_->failOpens_;
        tlsLastError = ERROR_ACCESS_DENIED;
        return false;
    }
    // Held by another thread, as another window would hold it.
    if (s_->open_ && s_->openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_ACCESS_DENIED;
        return false;
    }
    s_->open_ = true;
    s_->openBy_ = std::this_thread::get_id();
    tlsLastError = 0;
    return true;
}

bool MemoryBackend::close() {
    std::lock_guard l(s_->m_);
    if (!s_->open_ || s_->openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    s_->open_ = false;
    if (s_->failCloses_ > 0) {
        --s_->failCloses_;
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    tlsLastError = 0;
    return true;
}

std::uint32_t MemoryBackend::lastError() const { return tlsLastError; }

std::optional<std::u32string> MemoryBackend::getUnicodeText() {
    std::unique_lock l(s_->m_);
    ++s_->reads_;
    if (!s_->answered(l)) return std::nullopt;
    if (!s_->open_ || s_->openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return std::nullopt;
    }
    tlsLastError = 0;
    if (!s_->hasText_) return std::nullopt;
    if (s_->vanished_.count(CF_UNICODETEXT)) return std::nullopt;
    return s_->text_;
}

std::vector<std::uint32_t> MemoryBackend::formats() {
    std::lock_guard l(s_->m_);
    tlsLastError = 0;
    return s_->order_;
}

std::uint32_t MemoryBackend::registerFormat(const std::string& name) {
    std::lock_guard l(s_->m_);
    auto it = s_->registered_.find(name);
    if (it != s_->registered_.end()) return it->second;
    std::uint32_t id = 0xC000 + static_cast<std::uint32_t>(s_->registered_.size());
    s_->registered_[name] = id;
    return id;
}

std::optional<std::string> MemoryBackend::getData(std::uint32_t format) {
    std::unique_lock l(s_->m_);
    ++s_->reads_;
    if (!s_->answered(l)) return std::nullopt;
    if (!s_->open_ || s_->openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return std::nullopt;
    }
    tlsLastError = 0;
    auto it = s_->data_.find(format);
    if (it == s_->data_.end() || s_->vanished_.count(format)) return std::nullopt;
    return it->second;
}

bool MemoryBackend::setData(std::uint32_t format, const std::string& bytes) {
    std::lock_guard l(s_->m_);
    if (!s_->open_ || s_->openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    if (!s_->data_.count(format)) s_->order_.push_back(format);
    s_->data_[format] = bytes;
    s_->own_ = true;
    ++s_->seq_;
    s_->changed_.notify_all();
    return true;
}

void MemoryBackend::clearLocked() {
    s_->data_.clear();
    s_->order_.clear();
    s_->vanished_.clear();
    s_->hasText_ = false;
    s_->text_.clear();
    s_->own_ = false;
    ++s_->seq_;
    s_->changed_.notify_all();
}

bool MemoryBackend::empty() {
    std::lock_guard l(s_->m_);
    if (!s_->open_ || s_->openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    clearLocked();
    s_->own_ = true;
    return true;
}

bool MemoryBackend::setUnicodeText(const std::u32string& text) {
    std::lock_guard l(s_->m_);
    if (!s_->open_ || s_->openBy_ != std::this_thread::get_id()) {
        tlsLastError = ERROR_CLIPBOARD_NOT_OPEN;
        return false;
    }
    s_->text_ = text;
    if (!s_->hasText_) s_->order_.push_back(CF_UNICODETEXT);
    s_->hasText_ = true;
    s_->own_ = true;
    ++s_->seq_;
    s_->changed_.notify_all();
    return true;
}

std::uint64_t MemoryBackend::sequenceNumber() {
    std::lock_guard l(s_->m_);
    return s_->seq_;
}

bool MemoryBackend::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock l(s_->m_);
    if (!s_->changeEvents_) return false;
    s_->changed_.wait_for(l, timeout, [&] { return s_->seq_ != seen || s_->wake_; });
    s_->wake_ = false;
    return true;
}

void MemoryBackend::interruptChangeWait() {
    std::lock_guard l(s_->m_);
    s_->wake_ = true;
    ++s_->interrupts_;
    s_->changed_.notify_all();
}

void MemoryBackend::setStalled(bool on) {
    std::lock_guard l(s_->m_);
    s_->stalled_ = on;
    s_->changed_.notify_all();
}

bool MemoryBackend::waitForStalledReads(int n, std::chrono::milliseconds limit) {
    std::unique_lock l(s_->m_);
    return s_->changed_.wait_for(l, limit, [&] { return s_->stalledReads_ >= n; });
}

void MemoryBackend::setChangeEvents(bool on) {
    std::lock_guard l(s_->m_);
    s_->changeEvents_ = on;
}

bool MemoryBackend::isSecret() {
    std::lock_guard l(s_->m_);
    for (const char* name : SECRET_FORMATS) {
        auto it = s_->registered_.find(name);
        if (it == s_->registered_.end()) continue;
        for (std::uint32_t f : s_->order_)
            if (f == it->second) return true;
    }
    return false;
}

bool MemoryBackend::ownedByThisProcess() {
    std::lock_guard l(s_->m_);
    return s_->own_;
}

bool MemoryBackend::connected() {
    std::lock_guard l(s_->m_);
    return s_->connected_;
}

bool MemoryBackend::isSystemClipboard() const {
    std::lock_guard l(s_->m_);
    return s_->system_;
}

void MemoryBackend::putOwnText(const std::u32string& text) { putTextAs(text, true); }

void MemoryBackend::setConnected(bool on) {
    std::lock_guard l(s_->m_);
    s_->connected_ = on;
    ++s_->seq_;
    s_->changed_.notify_all();
}

void MemoryBackend::setSystemClipboard(bool on) {
    std::lock_guard l(s_->m_);
    s_->system_ = on;
}

void MemoryBackend::putText(const std::u32string& text) { putTextAs(text, false); }

void MemoryBackend::putTextAs(const std::u32string& text, bool own) {
    std::lock_guard l(s_->m_);
    clearLocked();
    s_->order_ = {CF_UNICODETEXT};
    s_->text_ = text;
    s_->hasText_ = true;
    s_->own_ = own;
}

void MemoryBackend::putImage() {
    std::lock_guard l(s_->m_);
    clearLocked();
    s_->order_ = {CF_DIB};
    s_->data_[CF_DIB] = std::string("BM", 2);
}

void MemoryBackend::putHtml(const std::string& entry, const std::u32string& plainText) {
    std::uint32_t id = registerFormat("HTML Format");
    std::lock_guard l(s_->m_);
    clearLocked();
    s_->order_ = {id, CF_UNICODETEXT};
    s_->data_[id] = entry;
    s_->text_ = plainText;
    s_->hasText_ = true;
}

void MemoryBackend::putSecretText(const std::u32string& text) {
    std::uint32_t id = registerFormat(SECRET_FORMATS[0]);
    std::lock_guard l(s_->m_);
    clearLocked();
    s_->order_ = {CF_UNICODETEXT, id};
    s_->data_[id] = std::string();
    s_->text_ = text;
    s_->hasText_ = true;
}

void MemoryBackend::failNextOpens(int n) {
    std::lock_guard l(s_->m_);
    s_->failOpens_ = n;
}

void MemoryBackend::failNextCloses(int n) {
    std::lock_guard l(s_->m_);
    s_->failCloses_ = n;
}

void MemoryBackend::vanishFormat(std::uint32_t format) {
    std::lock_guard l(s_->m_);
    s_->vanished_.insert(format);
}

int MemoryBackend::readCount() const {
    std::lock_guard l(s_->m_);
    return s_->reads_;
}

} // namespace quenlor::clipboard
