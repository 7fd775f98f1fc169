// Sets the Wayland clipboard with the given text and extra MIME types, prints "ready" once
// the selection is set, and serves until another client takes it.
// Usage: clipboard_wayland_offer TEXT [MIME VALUE]...
//        clipboard_wayland_offer --silent    (offers text and never writes a byte)
//        clipboard_wayland_offer --endless   (offers text and writes without end)
// The last two speak wlr-data-control directly, as a misbehaving program would, and print
// "asked" at each request.
#include "base/strings.h"
#include "serveoffer.h"
#include "clipboard/wayland/waylandbackend.h"

#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace quenlor::clipboard;

namespace {

struct Raw {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    bool endless = false;
    bool cancelled = false;
    std::vector<int> held;                           // descriptors kept open and never written
    std::vector<zwlr_data_control_offer_v1*> offers; // the device's offers, let go at the end
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* raw = static_cast<Raw*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !raw->seat)
        raw->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        raw->manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}

void send(void* data, zwlr_data_control_source_v1*, const char*, std::int32_t fd) {
    auto* raw = static_cast<Raw*>(data);
    std::printf("asked\n");
    std::fflush(stdout);
    if (!raw->endless) {
        raw->held.push_back(fd);
        return;
    }
    // Writes until the reader gives up (the write then fails).
    std::string block(64 * 1024, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}
void cancelled(void* data, zwlr_data_control_source_v1*) { static_cast<Raw*>(data)->cancelled = true; }

void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    static_cast<Raw*>(data)->offers.push_back(offer);
}
void selection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
void finished(void*, zwlr_data_control_device_v1*) {}

int misbehavingSource(bool endless) {
    signal(SIGPIPE, SIG_IGN);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    Raw raw;
    raw.endless = endless;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener registryListener = {global, globalRemove};
    wl_registry_add_listener(registry, &registryListener, &raw);
    wl_display_roundtrip(display);
    if (!raw.seat || !raw.manager) return 1;
    zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(raw.manager, raw.seat);
    static const zwlr_data_control_device_v1_listener deviceListener = {dataOffer, selection, finished, selection};
    zwlr_data_control_device_v1_add_listener(device, &deviceListener, &raw);
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(raw.manager);
    static const zwlr_data_control_source_v1_listener sourceListener = {send, cancelled};
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &raw);
    for (const char* mime : {"text/plain;charset=utf-8", "text/plain", "text/html"})
        zwlr_data_control_source_v1_offer(source, mime);
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    while (!raw.cancelled && wl_display_dispatch(display) >= 0) {
    }
    for (int fd : raw.held) ::close(fd);
    for (auto* offer : raw.offers) zwlr_data_control_offer_v1_destroy(offer);
    zwlr_data_control_source_v1_destroy(source);
    zwlr_data_control_device_v1_destroy(device);
    zwlr_data_control_manager_v1_destroy(raw.manager);
    wl_seat_destroy(raw.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--silent") return misbehavingSource(false);
    if (argc == 2 && std::string(argv[1]) == "--endless") return misbehavingSource(true);
    return quenlor::test::serveOffer(argc, argv, "MIME", [] { return WaylandBackend::create(); });
}
