#include "clipboard/x11/x11backend.h"

#include "clipboard/x11/x11owner.h"
#include "clipboard/x11/x11reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace quenlor::clipboard {

namespace {

using x11::Reader;

// Text targets, most preferred first; STRING is Latin-1. The program's text is offered
// as the first three.
const SelectionTypes X11_TYPES = {
    .readText = {{"UTF8_STRING"}, {"text/plain;charset=utf-8"}, {"STRING", true}, {"text/plain"}, {"TEXT"}},
    .writeText = {{"UTF8_STRING"}, {"text/plain;charset=utf-8"}, {"STRING", true}},
    .ignored = {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE"},
    .displayVariable = "DISPLAY",
};

// The content the program itself owns, when CLIPBOARD is ours: read without a round
// trip through the server.
std::optional<Content> ownContent(Reader& r) {
    x11::SelectionOwner* owner = x11::SelectionOwner::existing();
    if (!owner) return std::nullopt;
    if (r.owner(r.atom("CLIPBOARD")) != owner->window()) return std::nullopt;
    return owner->current();
}

} // namespace

X11Backend::X11Backend() : SelectionBackend(X11_TYPES) {}

std::unique_ptr<X11Backend> X11Backend::create() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || !Reader::forThisThread()) return nullptr;
    return std::unique_ptr<X11Backend>(new X11Backend());
}

Reader* X11Backend::reader() {
    Reader* r = Reader::forThisThread();
    // Waits inside this thread's reads are woken by this backend's stop.
    if (r) r->setWakeFd(wakeFd());
    return r;
}

bool X11Backend::reachable() { return reader() != nullptr; }

bool X11Backend::publish(Content content) {
    x11::SelectionOwner* owner = x11::SelectionOwner::instance();
    return owner && owner->publish(std::move(content));
}

ReadStatus X11Backend::offered(std::vector<std::string>& names, const std::vector<std::string>& wanted,
                               std::vector<bool>& found) {
    names.clear();
    found.assign(wanted.size(), false);
    Reader* reached = reader();
    if (!reached) return ReadStatus::Error;
    Reader& r = *reached;
    if (auto own = ownContent(r)) {
        for (const auto& item : own->items) names.push_back(item.first);
        for (std::size_t i = 0; i < wanted.size(); ++i) found[i] = own->find(wanted[i]) != nullptr;
        return ReadStatus::Ok;
    }
    std::vector<xcb_atom_t> atoms;
    ReadStatus s = r.targets(r.atom("CLIPBOARD"), atoms);
    if (s != ReadStatus::Ok) return s;
    // The cap bounds the names looked up (one request each), not what is searched.
    names = r.atomNames(std::vector<xcb_atom_t>(
        atoms.begin(), atoms.begin() + static_cast<std::ptrdiff_t>(std::min(atoms.size(), x11::MAX_TARGETS))));
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const xcb_atom_t a = r.atom(wanted[i]);
        found[i] = a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) != atoms.end();
    }
    return ReadStatus::Ok;
}

ReadStatus X11Backend::fetch(const std::string& name, std::string& out) {
    Reader* reached = reader();
    if (!reached) return ReadStatus::Error;
    Reader& r = *reached;
    if (auto own = ownContent(r)) {
        const std::string* data = own->find(name);
        if (!data) return ReadStatus::Refused;
        out = *data;
        return ReadStatus::Ok;
    }
    return r.convert(r.atom("CLIPBOARD"), r.atom(name), out);
}

std::uint64_t X11Backend::sequenceNumber() {
    Reader* r = Reader::forThisThread();
    return r ? r->changes() : offlineSequence();
}

bool X11Backend::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    Reader* r = reader();
    if (!r || !r->hasChangeEvents() || wakeFd() < 0) return false;
    r->waitForChange(seen, timeout, wakeFd());
    return true;
}

bool X11Backend::ownedByThisProcess() {
    Reader* r = reader();
    if (!r) return false;
    const xcb_window_t owner = r->owner(r->atom("CLIPBOARD"));
    if (owner == XCB_WINDOW_NONE) return false;
    if (x11::SelectionOwner* own = x11::SelectionOwner::existing(); own && own->window() == owner) return true;
    const std::optional<std::uint32_t> pid = r->clientPid(owner);
    return pid && *pid == static_cast<std::uint32_t>(getpid());
}

bool X11Backend::namesEveryOwner() {
    Reader* r = reader();
    return r && r->hasClientIds();
}

void X11Backend::serveUntilReplaced() {
    // Only what this process published keeps it alive.
    if (x11::SelectionOwner* owner = x11::SelectionOwner::existing()) owner->waitUntilLost();
}

} // namespace quenlor::clipboard
