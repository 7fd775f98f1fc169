#include "clipboard/waylandbackend.h"

#include "base/strings.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/waylandclient.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace quenlor::clipboard {

namespace {

using wayland::Client;
using wayland::Status;

constexpr const char* HTML_FORMAT = "HTML Format";
constexpr const char* HTML_MIME = "text/html";
constexpr const char* SECRET_HINT = "x-kde-passwordManagerHint";
// Text types, most preferred first; all of them carry UTF-8.
constexpr const char* TEXT_MIMES[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
// Further names of plain text that programs offer beside those (X11 targets).
constexpr const char* TEXT_ALIASES[] = {"TEXT", "STRING"};

// Open state, pending write and last error of the calling thread, as Windows keeps them
// per thread.
struct ThreadState {
    bool open = false;
    bool dirty = false;
    wayland::Content pending;
    std::uint32_t lastError = 0;
};
thread_local ThreadState tls;

// Registered format names; one table for the process, as the system keeps it.
std::mutex formatMutex;
std::map<std::string, std::uint32_t>& formatIds() {
    static std::map<std::string, std::uint32_t> ids;
    return ids;
}
std::uint32_t formatId(const std::string& name) {
    std::lock_guard l(formatMutex);
    auto& ids = formatIds();
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    std::uint32_t id = 0xC000 + static_cast<std::uint32_t>(ids.size());
    ids[name] = id;
    return id;
}
std::optional<std::string> formatName(std::uint32_t id) {
    std::lock_guard l(formatMutex);
    for (const auto& [name, value] : formatIds())
        if (value == id) return name;
    return std::nullopt;
}

bool isIn(const std::string& name, const auto& list) {
    for (const auto& s : list)
        if (name == s) return true;
    return false;
}

std::uint32_t errorOf(Status s) {
    return s == Status::Timeout ? ERROR_TIMEOUT : s == Status::Error ? ERROR_ACCESS_DENIED : 0;
}

bool requireOpen() {
    if (tls.open) return true;
    tls.lastError = ERROR_CLIPBOARD_NOT_OPEN;
    return false;
}

// The client for a read of the open clipboard; nullptr, with the error set, when the
// clipboard is not open or the compositor cannot be reached.
std::shared_ptr<Client> clientForRead() {
    if (!requireOpen()) return nullptr;
    std::shared_ptr<Client> c = Client::instance();
    tls.lastError = c ? 0 : ERROR_ACCESS_DENIED;
    return c;
}

} // namespace

std::unique_ptr<WaylandBackend> WaylandBackend::create() {
    if (!Client::instance()) return nullptr;
    std::unique_ptr<WaylandBackend> b(new WaylandBackend());
    if (pipe2(b->wakeFds_, O_NONBLOCK | O_CLOEXEC) != 0) b->wakeFds_[0] = b->wakeFds_[1] = -1;
    return b;
}

WaylandBackend::~WaylandBackend() {
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

bool WaylandBackend::open() {
    if (!Client::instance()) {
        tls.lastError = ERROR_ACCESS_DENIED;
        return false;
    }
    if (!tls.open) {
        tls.open = true;
        tls.dirty = false;
        tls.pending = {};
    }
    tls.lastError = 0;
    return true;
}

bool WaylandBackend::close() {
    if (!requireOpen()) return false;
    tls.open = false;
    tls.lastError = 0;
    if (!tls.dirty) return true;
    tls.dirty = false;
    wayland::Content content = std::move(tls.pending);
    tls.pending = {};
    std::shared_ptr<Client> c = Client::instance();
    if (!c || !c->publish(std::move(content))) {
        tls.lastError = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

std::uint32_t WaylandBackend::lastError() const { return tls.lastError; }

std::optional<std::u32string> WaylandBackend::getUnicodeText() {
    std::shared_ptr<Client> c = clientForRead();
    if (!c) return std::nullopt;
    Status s = Status::Ok;
    std::optional<std::vector<std::string>> mimes = c->mimeTypes(&s);
    if (!mimes) {
        tls.lastError = errorOf(s);
        return std::nullopt;
    }
    for (const char* mime : TEXT_MIMES) {
        if (!isIn(std::string(mime), *mimes)) continue;
        std::string bytes;
        s = c->receive(mime, bytes, wakeFds_[0]);
        // The selection changed under the read: its successor is read next time.
        if (s == Status::Refused || s == Status::NoSelection) return std::nullopt;
        if (s != Status::Ok) {
            tls.lastError = errorOf(s);
            return std::nullopt;
        }
        return text::fromUtf8(bytes);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> WaylandBackend::formats() {
    std::shared_ptr<Client> c = clientForRead();
    if (!c) return {};
    Status s = Status::Ok;
    std::optional<std::vector<std::string>> mimes = c->mimeTypes(&s);
    if (!mimes) {
        tls.lastError = errorOf(s);
        return {};
    }
    std::vector<std::uint32_t> list;
    auto addOnce = [&](std::uint32_t id) {
        for (std::uint32_t f : list)
            if (f == id) return;
        list.push_back(id);
    };
    for (const std::string& mime : *mimes) {
        if (isIn(mime, TEXT_MIMES)) {
            addOnce(CF_UNICODETEXT);
        } else if (isIn(mime, TEXT_ALIASES)) {
            continue;
        } else if (mime == HTML_MIME) {
            addOnce(formatId(HTML_FORMAT));
        } else {
            addOnce(formatId(mime));
        }
    }
    return list;
}

std::uint32_t WaylandBackend::registerFormat(const std::string& name) { return name.empty() ? 0 : formatId(name); }

std::optional<std::string> WaylandBackend::getData(std::uint32_t format) {
    std::shared_ptr<Client> c = clientForRead();
    if (!c) return std::nullopt;
    std::optional<std::string> name = formatName(format);
    if (!name) return std::nullopt;
    bool html = *name == HTML_FORMAT;
    std::string bytes;
    Status s = c->receive(html ? HTML_MIME : *name, bytes, wakeFds_[0]);
    if (s != Status::Ok) {
        tls.lastError = errorOf(s);
        return std::nullopt;
    }
    if (!html) return bytes;
    return HtmlClipboard::EntryFromMarkup(bytes);
}

bool WaylandBackend::setData(std::uint32_t format, const std::string& bytes) {
    if (!requireOpen()) return false;
    std::optional<std::string> name = formatName(format);
    if (!name) return false;
    if (*name == HTML_FORMAT) {
        // Other programs read HTML as text/html: the entry's document.
        tls.pending.add(HTML_MIME, HtmlClipboard::DocumentOfEntry(bytes));
    } else {
        tls.pending.add(*name, bytes);
    }
    tls.dirty = true;
    return true;
}

bool WaylandBackend::empty() {
    if (!requireOpen()) return false;
    tls.pending = {};
    tls.dirty = true;
    return true;
}

bool WaylandBackend::setUnicodeText(const std::u32string& text) {
    if (!requireOpen()) return false;
    std::string utf8 = text::toUtf8(text);
    for (const char* mime : TEXT_MIMES) tls.pending.add(mime, utf8);
    tls.dirty = true;
    return true;
}

std::uint64_t WaylandBackend::sequenceNumber() {
    // Without a connection every tick counts as a possible change (and reads fail).
    static thread_local std::uint64_t offline = 0;
    std::shared_ptr<Client> c = Client::existing();
    if (!c || !c->alive()) return ++offline | (1ull << 63);
    return Client::changes();
}

bool WaylandBackend::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::shared_ptr<Client> c = Client::existing();
    if (!c || !c->alive()) return false;
    c->waitForChange(seen, timeout, [this] { return interrupted_.exchange(false); });
    return true;
}

void WaylandBackend::interruptChangeWait() {
    interrupted_ = true;
    if (std::shared_ptr<Client> c = Client::existing()) c->wakeWaiters();
    if (wakeFds_[1] >= 0) {
        char c = 'w';
        ssize_t n = ::write(wakeFds_[1], &c, 1);
        (void)n;
    }
}

bool WaylandBackend::isSecret() {
    std::shared_ptr<Client> c = Client::instance();
    if (!c) return false;
    Status s = Status::Ok;
    std::optional<std::vector<std::string>> mimes = c->mimeTypes(&s);
    if (!mimes || !isIn(std::string(SECRET_HINT), *mimes)) return false;
    std::string value;
    s = c->receive(SECRET_HINT, value, wakeFds_[0]);
    // A hint that cannot be read is taken at its word.
    if (s != Status::Ok) return true;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\0' || value.back() == ' ')) value.pop_back();
    return value == "secret";
}

void WaylandBackend::serveUntilReplaced() {
    if (std::shared_ptr<Client> c = Client::existing()) c->waitUntilLost();
}

} // namespace quenlor::clipboard
