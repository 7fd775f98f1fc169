#include "clipboard/selection/selectionbackend.h"

#include "base/strings.h"
#include "clipboard/htmlclipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace quenlor::clipboard {

namespace {

constexpr const char* HTML_FORMAT = "HTML Format";
constexpr const char* HTML_TYPE = "text/html";
constexpr const char* SECRET_HINT = "x-kde-passwordManagerHint";

// Open state, pending write and last error of the calling thread, as Windows keeps them
// per thread; one set for each platform (keyed by its types).
struct ThreadState {
    bool open = false;
    bool dirty = false;
    Content pending;
    std::uint32_t lastError = 0;
};
ThreadState& stateOf(const SelectionTypes* platform) {
    thread_local std::map<const SelectionTypes*, ThreadState> states;
    return states[platform];
}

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

bool isIn(const std::string& name, const std::vector<std::string>& list) {
    for (const auto& s : list)
        if (name == s) return true;
    return false;
}
bool isText(const std::string& name, const std::vector<TextType>& types) {
    for (const TextType& t : types)
        if (name == t.name) return true;
    return false;
}

std::uint32_t errorOf(ReadStatus s) {
    return s == ReadStatus::Timeout ? ERROR_TIMEOUT : s == ReadStatus::Error ? ERROR_ACCESS_DENIED : 0;
}

} // namespace

void Content::add(const std::string& type, std::string bytes) {
    auto data = std::make_shared<const std::string>(std::move(bytes));
    for (auto& item : items)
        if (item.first == type) {
            item.second = data;
            return;
        }
    items.emplace_back(type, data);
}

const std::string* Content::find(const std::string& type) const {
    for (const auto& item : items)
        if (item.first == type) return item.second.get();
    return nullptr;
}

WakePipe::WakePipe() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
}

WakePipe::~WakePipe() {
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void WakePipe::wake(char c) {
    if (fds_[1] < 0) return;
    ssize_t n = ::write(fds_[1], &c, 1);
    (void)n; // a full pipe wakes its reader as well
}

void drainPipe(int fd) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

ReadWait::ReadWait(std::chrono::steady_clock::time_point deadline, int wakeFd)
    : deadline_(std::min(deadline, ReadBound::deadline())), wakeFd_(wakeFd) {}

bool ReadWait::givenUp() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return left.count() <= 0 || ReadBound::abandoned();
}

void ReadWait::wait(int fd) const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    poll(p, wakeFd_ >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
    // A stop (the caller then finds the bound abandoned) or another wake-up, which the
    // listener looks into again after the read.
    if (wakeFd_ >= 0 && (p[1].revents & POLLIN)) drainPipe(wakeFd_);
}

std::uint64_t SelectionBackend::offlineSequence() {
    thread_local std::uint64_t offline = 0;
    return ++offline | (1ull << 63);
}

bool SelectionBackend::requireOpen() {
    ThreadState& tls = stateOf(&types_);
    if (tls.open) return true;
    tls.lastError = ERROR_CLIPBOARD_NOT_OPEN;
    return false;
}

bool SelectionBackend::beginRead() {
    if (!requireOpen()) return false;
    bool ok = reachable();
    stateOf(&types_).lastError = ok ? 0 : ERROR_ACCESS_DENIED;
    return ok;
}

bool SelectionBackend::open() {
    ThreadState& tls = stateOf(&types_);
    if (!reachable()) {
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

bool SelectionBackend::close() {
    if (!requireOpen()) return false;
    ThreadState& tls = stateOf(&types_);
    tls.open = false;
    tls.lastError = 0;
    if (!tls.dirty) return true;
    tls.dirty = false;
    Content content = std::move(tls.pending);
    tls.pending = {};
    if (!publish(std::move(content))) {
        tls.lastError = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

std::uint32_t SelectionBackend::lastError() const { return stateOf(&types_).lastError; }

std::optional<std::u32string> SelectionBackend::getUnicodeText() {
    if (!beginRead()) return std::nullopt;
    ThreadState& tls = stateOf(&types_);
    auto decode = [](const TextType& t, const std::string& bytes) {
        return t.latin1 ? text::fromLatin1(bytes) : text::fromUtf8(bytes);
    };
    const TextType& usual = types_.readText.front();
    std::string bytes;
    // The usual type first; the offered list only when it is refused.
    ReadStatus s = fetch(usual.name, bytes);
    if (s == ReadStatus::Ok) return decode(usual, bytes);
    if (s != ReadStatus::Refused) {
        tls.lastError = errorOf(s);
        return std::nullopt;
    }
    std::vector<std::string> names, wanted;
    std::vector<bool> found;
    for (const TextType& t : types_.readText) wanted.emplace_back(t.name);
    s = offered(names, wanted, found);
    if (s != ReadStatus::Ok) {
        tls.lastError = errorOf(s);
        return std::nullopt;
    }
    for (std::size_t i = 1; i < types_.readText.size(); ++i) {
        const TextType& t = types_.readText[i];
        if (!found[i]) continue;
        s = fetch(t.name, bytes);
        if (s == ReadStatus::Refused) continue;
        if (s != ReadStatus::Ok) {
            tls.lastError = errorOf(s);
            return std::nullopt;
        }
        return decode(t, bytes);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> SelectionBackend::formats() {
    if (!beginRead()) return {};
    // Text and HTML are looked for in the whole list, however long.
    std::vector<std::string> names, wanted{HTML_TYPE};
    std::vector<bool> found;
    for (const TextType& t : types_.readText) wanted.emplace_back(t.name);
    ReadStatus s = offered(names, wanted, found);
    if (s != ReadStatus::Ok) {
        stateOf(&types_).lastError = errorOf(s);
        return {};
    }
    std::vector<std::uint32_t> list;
    auto addOnce = [&](std::uint32_t id) {
        for (std::uint32_t f : list)
            if (f == id) return;
        list.push_back(id);
    };
    for (const std::string& name : names) {
        if (isIn(name, types_.ignored)) continue;
        if (isText(name, types_.readText))
            addOnce(CF_UNICODETEXT);
        else if (name == HTML_TYPE)
            addOnce(formatId(HTML_FORMAT));
        else
            addOnce(formatId(name));
    }
    if (std::find(found.begin() + 1, found.end(), true) != found.end()) addOnce(CF_UNICODETEXT);
    if (found[0]) addOnce(formatId(HTML_FORMAT));
    return list;
}

std::uint32_t SelectionBackend::registerFormat(const std::string& name) { return name.empty() ? 0 : formatId(name); }

std::optional<std::string> SelectionBackend::getData(std::uint32_t format) {
    if (!beginRead()) return std::nullopt;
    std::optional<std::string> name = formatName(format);
    if (!name) return std::nullopt;
    bool html = *name == HTML_FORMAT;
    std::string bytes;
    ReadStatus s = fetch(html ? HTML_TYPE : *name, bytes);
    if (s != ReadStatus::Ok) {
        stateOf(&types_).lastError = errorOf(s);
        return std::nullopt;
    }
    if (!html) return bytes;
    return HtmlClipboard::EntryFromMarkup(bytes);
}

bool SelectionBackend::setData(std::uint32_t format, const std::string& bytes) {
    if (!requireOpen()) return false;
    std::optional<std::string> name = formatName(format);
    if (!name) return false;
    ThreadState& tls = stateOf(&types_);
    if (*name == HTML_FORMAT) {
        // Other programs read HTML as text/html: the entry's document.
        tls.pending.add(HTML_TYPE, HtmlClipboard::DocumentOfEntry(bytes));
    } else {
        tls.pending.add(*name, bytes);
    }
    tls.dirty = true;
    return true;
}

bool SelectionBackend::empty() {
    if (!requireOpen()) return false;
    ThreadState& tls = stateOf(&types_);
    tls.pending = {};
    tls.dirty = true;
    return true;
}

bool SelectionBackend::setUnicodeText(const std::u32string& text) {
    if (!requireOpen()) return false;
    ThreadState& tls = stateOf(&types_);
    std::string utf8 = text::toUtf8(text);
    for (const TextType& t : types_.writeText) tls.pending.add(t.name, t.latin1 ? text::toLatin1(text) : utf8);
    tls.dirty = true;
    return true;
}

bool SelectionBackend::isSecret() {
    if (!reachable()) return false;
    std::vector<std::string> names;
    std::vector<bool> found;
    if (offered(names, {SECRET_HINT}, found) != ReadStatus::Ok || !found[0]) return false;
    std::string value;
    // A hint that cannot be read is taken at its word.
    if (fetch(SECRET_HINT, value) != ReadStatus::Ok) return true;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\0' || value.back() == ' ')) value.pop_back();
    return value == "secret";
}

void SelectionBackend::interruptChangeWait() { wake_.wake(); }

std::string SelectionBackend::connectionName() const {
    const char* value = std::getenv(types_.displayVariable);
    return std::string(types_.displayVariable) + "=" + (value ? value : "");
}

} // namespace quenlor::clipboard
