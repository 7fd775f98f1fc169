#include "clipboard/wayland/waylandbackend.h"

#include "clipboard/wayland/waylandclient.h"

#include <algorithm>
#include <cstdlib>

namespace quenlor::clipboard {

namespace {

using wayland::Client;

// Text types, most preferred first; all of them carry UTF-8. TEXT and STRING, further
// names of plain text that programs offer beside those (X11 targets), are no format of
// their own.
const SelectionTypes WAYLAND_TYPES = {
    .readText = {{"text/plain;charset=utf-8"}, {"UTF8_STRING"}, {"text/plain"}},
    .writeText = {{"text/plain;charset=utf-8"}, {"UTF8_STRING"}, {"text/plain"}},
    .ignored = {"TEXT", "STRING"},
    .displayVariable = "WAYLAND_DISPLAY",
};

} // namespace

WaylandBackend::WaylandBackend() : SelectionBackend(WAYLAND_TYPES) {}

std::unique_ptr<WaylandBackend> WaylandBackend::create() {
    if (!Client::instance()) return nullptr;
    return std::unique_ptr<WaylandBackend>(new WaylandBackend());
}

bool WaylandBackend::reachable() { return Client::instance() != nullptr; }

bool WaylandBackend::publish(Content content) {
    std::shared_ptr<Client> c = Client::instance();
    return c && c->publish(std::move(content));
}

ReadStatus WaylandBackend::offered(std::vector<std::string>& names, const std::vector<std::string>& wanted,
                                   std::vector<bool>& found) {
    names.clear();
    found.assign(wanted.size(), false);
    std::shared_ptr<Client> c = Client::instance();
    if (!c) return ReadStatus::Error;
    ReadStatus s = ReadStatus::Ok;
    if (std::optional<std::vector<std::string>> mimes = c->mimeTypes(&s)) names = std::move(*mimes);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        found[i] = std::find(names.begin(), names.end(), wanted[i]) != names.end();
    return s;
}

ReadStatus WaylandBackend::fetch(const std::string& name, std::string& out) {
    std::shared_ptr<Client> c = Client::instance();
    if (!c) return ReadStatus::Error;
    return c->receive(name, out, wakeFd());
}

std::uint64_t WaylandBackend::sequenceNumber() {
    std::shared_ptr<Client> c = Client::existing();
    if (!c || !c->alive()) return offlineSequence();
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
    SelectionBackend::interruptChangeWait();
}

bool WaylandBackend::ownedByThisProcess() {
    std::shared_ptr<Client> c = Client::existing();
    return c && c->ownsSelection();
}

void WaylandBackend::serveUntilReplaced() {
    if (std::shared_ptr<Client> c = Client::existing()) c->waitUntilLost();
}

} // namespace quenlor::clipboard
