#include "clipboard/x11backend.h"

#include "clipboard/htmlclipboard.h"
#include "base/strings.h"
#include "clipboard/x11owner.h"
#include "clipboard/x11reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace quenlor::clipboard {

namespace {

using x11::Reader;
using x11::Status;

constexpr const char* HTML_FORMAT = "HTML Format";
constexpr const char* SECRET_HINT = "x-kde-passwordManagerHint";
// Text targets, most preferred first; STRING is Latin-1.
constexpr const char* TEXT_TARGETS[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/plain", "TEXT"};
constexpr const char* META_TARGETS[] = {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE"};

// Open state, pending write and last error of the calling thread, as Windows keeps them
// per thread.
struct ThreadState {
    bool open = false;
    bool dirty = false;
    x11::Content pending;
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

// The content the program itself owns, when CLIPBOARD is ours: read without a round
// trip through the server.
std::optional<x11::Content> ownContent(Reader& r) {
    x11::SelectionOwner* owner = x11::SelectionOwner::existing();
    if (!owner) return std::nullopt;
    if (r.owner(r.atom("CLIPBOARD")) != owner->window()) return std::nullopt;
    return owner->current();
}

// One target of the current owner as bytes; the program's own content directly.
Status fetch(Reader& r, const std::string& target, std::string& out) {
    if (auto own = ownContent(r)) {
        const std::string* data = own->find(target);
        if (!data) return Status::Refused;
        out = *data;
        return Status::Ok;
    }
    return r.convert(r.atom("CLIPBOARD"), r.atom(target), out);
}

std::optional<std::vector<std::string>> targetNames(Reader& r, Status* status) {
    std::vector<std::string> names;
    if (auto own = ownContent(r)) {
        for (const auto& item : own->items) names.push_back(item.first);
        *status = Status::Ok;
        return names;
    }
    std::vector<xcb_atom_t> atoms;
    *status = r.targets(r.atom("CLIPBOARD"), atoms);
    if (*status != Status::Ok) return std::nullopt;
    return r.atomNames(atoms);
}

bool requireOpen() {
    if (tls.open) return true;
    tls.lastError = ERROR_CLIPBOARD_NOT_OPEN;
    return false;
}

// The calling thread's reader, its waits woken by wakeFd.
Reader* reader(int wakeFd) {
    Reader* r = Reader::forThisThread();
    if (r) r->setWakeFd(wakeFd);
    return r;
}

// The calling thread's reader for a read of the open clipboard; nullptr, with the error
// set, when the clipboard is not open or the display cannot be reached.
Reader* readerForRead(int wakeFd) {
    if (!requireOpen()) return nullptr;
    Reader* r = reader(wakeFd);
    tls.lastError = r ? 0 : ERROR_ACCESS_DENIED;
    return r;
}

} // namespace

std::unique_ptr<X11Backend> X11Backend::create() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || !Reader::forThisThread()) return nullptr;
    std::unique_ptr<X11Backend> b(new X11Backend());
    if (pipe2(b->wakeFds_, O_NONBLOCK | O_CLOEXEC) != 0) b->wakeFds_[0] = b->wakeFds_[1] = -1;
    return b;
}

X11Backend::~X11Backend() {
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

bool X11Backend::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    Reader* r = reader(wakeFds_[0]);
    if (!r || !r->hasChangeEvents() || wakeFds_[0] < 0) return false;
    r->waitForChange(seen, timeout, wakeFds_[0]);
    return true;
}

void X11Backend::interruptChangeWait() {
    if (wakeFds_[1] < 0) return;
    char c = 'w';
    ssize_t n = ::write(wakeFds_[1], &c, 1);
    (void)n;
}

bool X11Backend::open() {
    if (!Reader::forThisThread()) {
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

bool X11Backend::close() {
    if (!requireOpen()) return false;
    tls.open = false;
    tls.lastError = 0;
    if (!tls.dirty) return true;
    tls.dirty = false;
    x11::SelectionOwner* owner = x11::SelectionOwner::instance();
    if (!owner || !owner->publish(std::move(tls.pending))) {
        tls.pending = {};
        tls.lastError = ERROR_ACCESS_DENIED;
        return false;
    }
    tls.pending = {};
    return true;
}

std::uint32_t X11Backend::lastError() const { return tls.lastError; }

std::optional<std::u32string> X11Backend::getUnicodeText() {
    Reader* r = readerForRead(wakeFds_[0]);
    if (!r) return std::nullopt;
    std::string bytes;
    // The usual target first; the owner's list only when it refuses.
    Status s = fetch(*r, TEXT_TARGETS[0], bytes);
    if (s == Status::Ok) return text::fromUtf8(bytes);
    if (s != Status::Refused) {
        tls.lastError = errorOf(s);
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> names = targetNames(*r, &s);
    if (!names) {
        tls.lastError = errorOf(s);
        return std::nullopt;
    }
    for (const char* target : TEXT_TARGETS) {
        if (std::string(target) == TEXT_TARGETS[0] || !isIn(std::string(target), *names)) continue;
        s = fetch(*r, target, bytes);
        if (s == Status::Refused) continue;
        if (s != Status::Ok) {
            tls.lastError = errorOf(s);
            return std::nullopt;
        }
        return std::string(target) == "STRING" ? text::fromLatin1(bytes) : text::fromUtf8(bytes);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> X11Backend::formats() {
    Reader* r = readerForRead(wakeFds_[0]);
    if (!r) return {};
    Status s = Status::Ok;
    std::optional<std::vector<std::string>> names = targetNames(*r, &s);
    if (!names) {
        tls.lastError = errorOf(s);
        return {};
    }
    std::vector<std::uint32_t> list;
    auto addOnce = [&](std::uint32_t id) {
        for (std::uint32_t f : list)
            if (f == id) return;
        list.push_back(id);
    };
    for (const std::string& name : *names) {
        if (isIn(name, META_TARGETS)) continue;
        if (isIn(name, TEXT_TARGETS))
            addOnce(CF_UNICODETEXT);
        else if (name == "text/html")
            addOnce(formatId(HTML_FORMAT));
        else
            addOnce(formatId(name));
    }
    return list;
}

std::uint32_t X11Backend::registerFormat(const std::string& name) { return name.empty() ? 0 : formatId(name); }

std::optional<std::string> X11Backend::getData(std::uint32_t format) {
    Reader* r = readerForRead(wakeFds_[0]);
    if (!r) return std::nullopt;
    std::optional<std::string> name = formatName(format);
    if (!name) return std::nullopt;
    bool html = *name == HTML_FORMAT;
    std::string bytes;
    Status s = fetch(*r, html ? "text/html" : *name, bytes);
    if (s != Status::Ok) {
        tls.lastError = errorOf(s);
        return std::nullopt;
    }
    if (!html) return bytes;
    return HtmlClipboard::EntryFromMarkup(bytes);
}

bool X11Backend::setData(std::uint32_t format, const std::string& bytes) {
    if (!requireOpen()) return false;
    std::optional<std::string> name = formatName(format);
    if (!name) return false;
    if (*name == HTML_FORMAT) {
        // Other programs read HTML as text/html: the entry's document.
        tls.pending.add("text/html", HtmlClipboard::DocumentOfEntry(bytes));
    } else {
        tls.pending.add(*name, bytes);
    }
    tls.dirty = true;
    return true;
}

bool X11Backend::empty() {
    if (!requireOpen()) return false;
    tls.pending = {};
    tls.dirty = true;
    return true;
}

bool X11Backend::setUnicodeText(const std::u32string& text) {
    if (!requireOpen()) return false;
    std::string utf8 = text::toUtf8(text);
    tls.pending.add("UTF8_STRING", utf8);
    tls.pending.add("text/plain;charset=utf-8", utf8);
    tls.pending.add("STRING", text::toLatin1(text));
    tls.dirty = true;
    return true;
}

std::uint64_t X11Backend::sequenceNumber() {
    Reader* r = Reader::forThisThread();
    // Without a connection every tick counts as a possible change (and reads fail).
    static thread_local std::uint64_t offline = 0;
    return r ? r->changes() : (++offline | (1ull << 63));
}

bool X11Backend::isSecret() {
    Reader* r = reader(wakeFds_[0]);
    if (!r) return false;
    Status s = Status::Ok;
    std::optional<std::vector<std::string>> names = targetNames(*r, &s);
    if (!names || !isIn(std::string(SECRET_HINT), *names)) return false;
    std::string value;
    s = fetch(*r, SECRET_HINT, value);
    // A hint that cannot be read is taken at its word.
    if (s != Status::Ok) return true;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\0' || value.back() == ' ')) value.pop_back();
    return value == "secret";
}

void X11Backend::serveUntilReplaced() {
    // Only what this process published keeps it alive.
    if (x11::SelectionOwner* owner = x11::SelectionOwner::existing()) owner->waitUntilLost();
}

} // namespace quenlor::clipboard
