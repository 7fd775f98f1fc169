#pragma once
// Helpers of the clipboard tests that talk to other clients: their output, a large text,
// and on Wayland the wait for this process to hear of a new selection and the offering
// helper (wayland_offer.cpp) started as another client.
#include "clipboard/backend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quenlor::test {

// Everything the shell command writes on its standard output.
inline std::string commandOutput(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "<popen failed>";
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// 5 MB of Chinese and ASCII lines with CRLF.
inline std::string largeText() {
    std::string s;
    for (int i = 0; s.size() < 5 * 1024 * 1024; ++i) s += "第" + std::to_string(i) + "行 line\r\n";
    return s;
}

// Waits (30 s at most: a backend that is never told) until the backend has been told of a selection newer than seen.
inline bool waitForSelection(clipboard::Backend& b, std::uint64_t seen) {
    using namespace std::chrono_literals;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (b.sequenceNumber() == seen && std::chrono::steady_clock::now() < deadline) b.waitForChange(seen, 100ms);
    return b.sequenceNumber() != seen;
}

// Starts the offering helper named by QUENLOR_WAYLAND_OFFER with these arguments and waits
// until it is ready and b has seen its selection; the helper's pipe, or nullptr.
inline FILE* startWaylandOffer(clipboard::Backend& b, const std::string& args) {
    const char* offer = std::getenv("QUENLOR_WAYLAND_OFFER");
    if (!offer) return nullptr;
    std::uint64_t before = b.sequenceNumber();
    std::string cmd = std::string("'") + offer + "' " + args + " 2>/dev/null";
    FILE* server = popen(cmd.c_str(), "r");
    if (server) setvbuf(server, nullptr, _IONBF, 0); // later lines are waited for with poll()
    char line[32] = {};
    if (!server || !std::fgets(line, sizeof line, server) || std::string(line) != "ready\n") return nullptr;
    return waitForSelection(b, before) ? server : nullptr;
}

} // namespace quenlor::test
