// Listening on the Wayland clipboard: the CPU the process spends over an idle stretch with
// 1 MB on the clipboard, and how long after a wl-copy the listener hands the new text on.
// Run under the headless compositor:
//   tests/clipboard/wayland_session.sh build/bench/bench_wayland_listen [IDLE_SECONDS] [COPIES]
#include "clipboard/listener.h"
#include "base/strings.h"
#include "clipboard/wayland/waylandbackend.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace quenlor::clipboard;
using Clock = std::chrono::steady_clock;

namespace {

// Takes each queued text at once, as an idle GUI thread would, and notes when it came.
class TimingPoster : public Poster {
public:
    void post(std::shared_ptr<CaptureQueue> q) override {
        {
            std::lock_guard l(m_);
            while (auto c = q->take()) arrivals_.push_back({Clock::now(), std::move(c->text)});
        }
        cv_.notify_all();
    }
    // The arrival of the text, waiting up to the limit.
    std::optional<Clock::time_point> waitFor(const std::u32string& text, std::chrono::milliseconds limit) {
        std::unique_lock l(m_);
        std::optional<Clock::time_point> at;
        cv_.wait_for(l, limit, [&] {
            for (const auto& [t, s] : arrivals_)
                if (s == text) at = t;
            return at.has_value();
        });
        return at;
    }
    std::size_t count() {
        std::lock_guard l(m_);
        return arrivals_.size();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::pair<Clock::time_point, std::u32string>> arrivals_;
};

// User and system time of the whole process, in clock ticks.
long processTicks() {
    std::ifstream f("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

bool wlCopy(const std::string& bytes) {
    FILE* p = popen("wl-copy >/dev/null 2>&1", "w");
    if (!p) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), p) == bytes.size();
    return pclose(p) == 0 && ok;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char** argv) {
    int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 30;
    int copies = argc > 2 ? std::atoi(argv[2]) : 20;
    auto backend = WaylandBackend::create();
    if (!backend) {
        std::fprintf(stderr, "no compositor with data-control (run under tests/clipboard/wayland_session.sh)\n");
        return 1;
    }
    std::string big;
    while (big.size() < 1024 * 1024) big += "一兆字节的剪切板内容 1 MB of clipboard text\n";
    if (!wlCopy(big)) return 1;

    TimingPoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*backend, poster, formatted); // the program's interval (200 ms)
    listener.start();
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the first read of the 1 MB is done
    long before = processTicks();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    long idle = processTicks() - before;
    std::printf("idle: %ld CPU ticks (of %ld a second) in %d s of listening with 1 MB on the clipboard\n", idle,
                sysconf(_SC_CLK_TCK), idleSeconds);

    std::vector<double> afterExit, afterSpawn;
    for (int i = 0; i < copies; ++i) {
        std::u32string text = U"复制 " + std::u32string(1, U'A' + i % 26) + U" " + std::u32string(i + 1, U'x');
        std::string utf8 = quenlor::text::toUtf8(text);
        auto spawned = Clock::now();
        if (!wlCopy(utf8)) return 1;
        auto exited = Clock::now();
        auto at = poster.waitFor(text, std::chrono::seconds(2));
        if (!at) {
            std::printf("copy %d was not noticed within 2 s\n", i);
            return 1;
        }
        afterExit.push_back(std::max(0.0, ms(*at - exited)));
        afterSpawn.push_back(ms(*at - spawned));
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // apart, as a person copies
    }
    listener.stop();
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%s: median %.1f ms, max %.1f ms over %zu copies\n", what, v[v.size() / 2], v.back(), v.size());
    };
    report("noticed after wl-copy returned", afterExit);
    report("noticed after wl-copy was started", afterSpawn);
    return 0;
}
