// The X11 clipboard listener against another client on the display (run under a display,
// e.g. xvfb-run -a bench/bench_clipboard):
// - X11Burst/GAP_US: ten copies GAP_US apart, each from a new window; counters: captured
//   (of 10, mean), whole (share of runs with all ten, in order). The shortest gap with
//   whole = 1 is the shortest gap still captured whole.
// - X11Read/OWNER: one read from a hostile owner (manual time; target: READ_BOUND, 1 s).
// - X11Stop/OWNER: a stop while the listener's read from that owner is under way (manual
//   time; target 0.5 s).
#include "clipboard/access.h"
#include "clipboard/listener.h"
#include "clipboard/x11/x11backend.h"

#include <benchmark/benchmark.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Collects what the listener queues, on a thread of its own, as the GUI thread would.
class Collector : public Poster {
public:
    void post(std::shared_ptr<CaptureQueue> q) override {
        std::lock_guard l(m_);
        queue_ = std::move(q);
        cv_.notify_all();
    }
    std::vector<std::u32string> takeAll(std::chrono::milliseconds quiet) {
        std::vector<std::u32string> out;
        auto until = Clock::now() + quiet;
        std::unique_lock l(m_);
        while (Clock::now() < until) {
            if (queue_)
                while (auto t = queue_->take()) {
                    out.push_back(std::move(t->text));
                    until = Clock::now() + quiet;
                }
            cv_.wait_until(l, until);
        }
        return out;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::shared_ptr<CaptureQueue> queue_;
};

FILE* startOwner(const std::string& args) {
    std::string cmd = std::string("'") + QUENLOR_X11_OWNER + "' " + args + " 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    if (f) setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

bool waitLine(FILE* f, const std::string& want, std::chrono::milliseconds limit) {
    auto until = Clock::now() + limit;
    std::string line;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fileno(f), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        int ch = std::fgetc(f);
        if (ch == EOF) return false;
        if (ch != '\n')
            line += static_cast<char>(ch);
        else if (line == want)
            return true;
        else
            line.clear();
    }
}

// Takes CLIPBOARD from the helper, which then ends.
void takeOver(FILE* owner) {
    auto b = X11Backend::create();
    if (b) setClipboard(*b, U"bench over");
    pclose(owner);
}

bool haveDisplay(benchmark::State& state) {
    if (X11Backend::create()) return true;
    state.SkipWithError("no X display");
    return false;
}

void X11Burst(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const int gapUs = static_cast<int>(state.range(0));
    double captured = 0, whole = 0;
    int runs = 0;
    for (auto _ : state) {
        auto backend = X11Backend::create();
        Collector collector;
        std::atomic<bool> formatted{false};
        captureClipboard listener(*backend, collector, formatted);
        listener.start();
        FILE* owner = startOwner("--burst 10 " + std::to_string(gapUs));
        auto t0 = Clock::now();
        bool done = owner && waitLine(owner, "done", 30s);
        std::vector<std::u32string> got = collector.takeAll(300ms);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        listener.stop();
        if (owner) takeOver(owner);
        if (!done) {
            state.SkipWithError("the burst owner did not run");
            return;
        }
        // Copies seen in their order ("copy 0" .. "copy 9"); whole: all ten and nothing else.
        int inOrder = 0, last = -1;
        for (const auto& t : got) {
            int k = t.size() == 6 && t.compare(0, 5, U"copy ") == 0 ? static_cast<int>(t[5]) - U'0' : -1;
            if (k > last) {
                ++inOrder;
                last = k;
            }
        }
        captured += inOrder;
        whole += inOrder == 10 && got.size() == 10 ? 1 : 0;
        ++runs;
    }
    state.counters["captured"] = captured / std::max(runs, 1);
    state.counters["whole"] = whole / std::max(runs, 1);
}
BENCHMARK(X11Burst)
    ->Arg(20000)
    ->Arg(10000)
    ->Arg(5000)
    ->Arg(2000)
    ->Arg(1000)
    ->Arg(500)
    ->Arg(200)
    ->Arg(100)
    ->Arg(0)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void X11Read(benchmark::State& state, const char* args, bool formatted) {
    if (!haveDisplay(state)) return;
    FILE* owner = startOwner(args);
    if (!owner || !waitLine(owner, "ready", 30s)) {
        state.SkipWithError("the owner did not start");
        return;
    }
    auto backend = X11Backend::create();
    for (auto _ : state) {
        auto t0 = Clock::now();
        ReadResult r = readClipboardText(*backend, formatted);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(r);
    }
    takeOver(owner);
}
BENCHMARK_CAPTURE(X11Read, trickle_400ms, "--trickle 400", false)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(X11Read, endless_incr, "--endless", false)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(X11Read, targets_200000, "--targets 200000", true)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(X11Read, silent, "--silent", false)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void X11Stop(benchmark::State& state, const char* args, bool formatted) {
    if (!haveDisplay(state)) return;
    FILE* owner = startOwner(args);
    if (!owner || !waitLine(owner, "ready", 30s)) {
        state.SkipWithError("the owner did not start");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        auto backend = X11Backend::create();
        Collector collector;
        std::atomic<bool> flag{formatted};
        captureClipboard listener(*backend, collector, flag);
        listener.start();
        // The first read (of the previous text) reaches the owner: the stop comes during it.
        if (std::string(args).find("--silent") == std::string::npos && !waitLine(owner, "asked", 30s)) {
            state.SkipWithError("the listener's read never came");
            break;
        }
        std::this_thread::sleep_for(100ms);
        auto t0 = Clock::now();
        listener.stop();
        double took = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(took);
        worst = std::max(worst, took);
    }
    state.counters["worst_ms"] = worst * 1000;
    takeOver(owner);
}
BENCHMARK_CAPTURE(X11Stop, trickle_400ms, "--trickle 400", false)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(X11Stop, endless_incr, "--endless", false)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(X11Stop, silent, "--silent", true)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
