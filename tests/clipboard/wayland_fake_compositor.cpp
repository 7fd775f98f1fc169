// A minimal Wayland compositor for the protocol choices that sway cannot show: it offers a
// seat and, as asked, ext-data-control-v1, wlr-data-control-unstable-v1, both or neither,
// keeps one clipboard selection for its clients, and runs a command with WAYLAND_DISPLAY
// naming it. Exits with the command's status.
// Usage: clipboard_wayland_fake --offer ext|wlr|both|none COMMAND [ARG]...
// Every client's binding is logged to standard error ("bound <interface>"). SIGUSR1 makes it
// go away as a compositor that ends does: every client is disconnected and the socket
// removed, while it still waits for the command (which finds its process id in
// QUENLOR_FAKE_COMPOSITOR_PID).
#include "ext-data-control-v1-server.h"
#include "wlr-data-control-unstable-v1-server.h"

#include <wayland-server.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One protocol's interfaces; both protocols have the same messages in the same order.
struct Protocol {
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
};
const Protocol EXT = {&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
                      &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface};
const Protocol WLR = {&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
                      &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface};

constexpr std::uint32_t DEVICE_DATA_OFFER = 0, DEVICE_SELECTION = 1;
constexpr std::uint32_t SOURCE_SEND = 0, SOURCE_CANCELLED = 1;
constexpr std::uint32_t OFFER_OFFER = 0;

struct Source {
    wl_resource* resource;
    std::uintptr_t serial; // offers name their source by this, so a gone one is never mistaken
    std::vector<std::string> mimes;
};

struct State {
    std::vector<wl_resource*> devices;
    Source* selection = nullptr;
    std::uintptr_t serials = 0;
};
State state;

const Protocol& protocolOf(wl_resource* r) {
    return std::strncmp(wl_resource_get_class(r), "ext_", 4) == 0 ? EXT : WLR;
}

void destroyRequest(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

// Offers: receive asks the selection's source to write.
void offerReceive(wl_client*, wl_resource* offer, const char* mime, std::int32_t fd) {
    auto serial = reinterpret_cast<std::uintptr_t>(wl_resource_get_user_data(offer));
    if (state.selection && state.selection->serial == serial)
        wl_resource_post_event(state.selection->resource, SOURCE_SEND, mime, fd);
    ::close(fd);
}
struct OfferImpl {
    void (*receive)(wl_client*, wl_resource*, const char*, std::int32_t);
    void (*destroy)(wl_client*, wl_resource*);
};
const OfferImpl offerImpl = {offerReceive, destroyRequest};

void sendSelection(wl_resource* device) {
    Source* s = state.selection;
    if (!s) {
        wl_resource_post_event(device, DEVICE_SELECTION, nullptr);
        return;
    }
    wl_resource* offer = wl_resource_create(wl_resource_get_client(device), protocolOf(device).offer, 1, 0);
    wl_resource_set_implementation(offer, &offerImpl, reinterpret_cast<void*>(s->serial), nullptr);
    wl_resource_post_event(device, DEVICE_DATA_OFFER, offer);
    for (const std::string& mime : s->mimes) wl_resource_post_event(offer, OFFER_OFFER, mime.c_str());
    wl_resource_post_event(device, DEVICE_SELECTION, offer);
}

void setSelection(Source* s) {
    Source* old = state.selection;
    state.selection = s;
    if (old && old != s) wl_resource_post_event(old->resource, SOURCE_CANCELLED);
    for (wl_resource* d : state.devices) sendSelection(d);
}

// Sources.
void sourceOffer(wl_client*, wl_resource* r, const char* mime) {
    static_cast<Source*>(wl_resource_get_user_data(r))->mimes.emplace_back(mime);
}
struct SourceImpl {
    void (*offer)(wl_client*, wl_resource*, const char*);
    void (*destroy)(wl_client*, wl_resource*);
};
const SourceImpl sourceImpl = {sourceOffer, destroyRequest};
void sourceGone(wl_resource* r) {
    auto* s = static_cast<Source*>(wl_resource_get_user_data(r));
    if (state.selection == s) {
        state.selection = nullptr;
        for (wl_resource* d : state.devices) sendSelection(d);
    }
    delete s;
}

// Devices.
void deviceSetSelection(wl_client*, wl_resource*, wl_resource* source) {
    setSelection(source ? static_cast<Source*>(wl_resource_get_user_data(source)) : nullptr);
}
struct DeviceImpl {
    void (*setSelection)(wl_client*, wl_resource*, wl_resource*);
    void (*destroy)(wl_client*, wl_resource*);
};
const DeviceImpl deviceImpl = {deviceSetSelection, destroyRequest};
void deviceGone(wl_resource* r) {
    state.devices.erase(std::remove(state.devices.begin(), state.devices.end(), r), state.devices.end());
}

// Managers.
void managerCreateSource(wl_client* client, wl_resource* manager, std::uint32_t id) {
    wl_resource* r = wl_resource_create(client, protocolOf(manager).source, 1, id);
    auto* s = new Source{r, ++state.serials, {}};
    wl_resource_set_implementation(r, &sourceImpl, s, sourceGone);
}
void managerGetDevice(wl_client* client, wl_resource* manager, std::uint32_t id, wl_resource*) {
    wl_resource* r = wl_resource_create(client, protocolOf(manager).device, wl_resource_get_version(manager), id);
    wl_resource_set_implementation(r, &deviceImpl, nullptr, deviceGone);
    state.devices.push_back(r);
    sendSelection(r);
}
struct ManagerImpl {
    void (*createDataSource)(wl_client*, wl_resource*, std::uint32_t);
    void (*getDataDevice)(wl_client*, wl_resource*, std::uint32_t, wl_resource*);
    void (*destroy)(wl_client*, wl_resource*);
};
const ManagerImpl managerImpl = {managerCreateSource, managerGetDevice, destroyRequest};

void bindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    const auto* p = static_cast<const Protocol*>(data);
    wl_resource* r = wl_resource_create(client, p->manager, static_cast<int>(version), id);
    wl_resource_set_implementation(r, &managerImpl, nullptr, nullptr);
    std::fprintf(stderr, "bound %s\n", p->manager->name);
}

// The seat: nothing but its name on the registry.
struct SeatImpl {
    void (*getPointer)(wl_client*, wl_resource*, std::uint32_t);
    void (*getKeyboard)(wl_client*, wl_resource*, std::uint32_t);
    void (*getTouch)(wl_client*, wl_resource*, std::uint32_t);
    void (*release)(wl_client*, wl_resource*);
};
void noDevice(wl_client*, wl_resource* seat, std::uint32_t) {
    wl_resource_post_error(seat, 0, "this compositor has no input devices");
}
const SeatImpl seatImpl = {noDevice, noDevice, noDevice, destroyRequest};
void bindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* r = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(r, &seatImpl, nullptr, nullptr);
}

wl_display* theDisplay = nullptr;
std::string socketPath;
int onGone(int, void*) {
    wl_display_destroy_clients(theDisplay);
    std::error_code ignored;
    std::filesystem::remove(socketPath, ignored);
    std::filesystem::remove(socketPath + ".lock", ignored);
    return 0;
}

pid_t child = -1;
int childStatus = 1;
bool childDone = false;
int onChild(int, void*) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
        childDone = true;
        childStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "--offer") {
        std::fprintf(stderr, "usage: %s --offer ext|wlr|both|none COMMAND [ARG]...\n", argv[0]);
        return 2;
    }
    std::string offer = argv[2];
    char runtime[] = "/tmp/quenlor-fake-wayland.XXXXXX";
    if (!mkdtemp(runtime)) return 1;
    setenv("XDG_RUNTIME_DIR", runtime, 1);

    wl_display* display = wl_display_create();
    const char* socket = display ? wl_display_add_socket_auto(display) : nullptr;
    if (!socket) return 1;
    wl_global_create(display, &wl_seat_interface, 1, nullptr, bindSeat);
    if (offer == "ext" || offer == "both")
        wl_global_create(display, EXT.manager, 1, const_cast<Protocol*>(&EXT), bindManager);
    if (offer == "wlr" || offer == "both")
        wl_global_create(display, WLR.manager, 2, const_cast<Protocol*>(&WLR), bindManager);

    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGCHLD);
    sigaddset(&mask, SIGUSR1);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    wl_event_loop* loop = wl_display_get_event_loop(display);
    wl_event_source* childWatch = wl_event_loop_add_signal(loop, SIGCHLD, onChild, nullptr);
    std::string path = std::string(runtime) + "/" + socket;
    theDisplay = display;
    socketPath = path;
    wl_event_source* goneWatch = wl_event_loop_add_signal(loop, SIGUSR1, onGone, nullptr);
    setenv("QUENLOR_FAKE_COMPOSITOR_PID", std::to_string(getpid()).c_str(), 1);
    child = fork();
    if (child == 0) {
        sigprocmask(SIG_UNBLOCK, &mask, nullptr);
        setenv("WAYLAND_DISPLAY", path.c_str(), 1);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    while (!childDone) {
        wl_display_flush_clients(display);
        wl_event_loop_dispatch(loop, 1000);
    }
    wl_event_source_remove(childWatch);
    wl_event_source_remove(goneWatch);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return childStatus;
}
