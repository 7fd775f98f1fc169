#include "linkcapture/threads.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace quenlor::linkcapture::detail {

unsigned processors() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void onThreads(unsigned threads, const std::function<void()>& work) {
    std::mutex mutex;
    std::exception_ptr thrown;
    const auto run = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!thrown) thrown = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads > 1 ? threads - 1 : 0);
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(run);
    run();
    for (std::thread& th : pool) th.join();
    if (thrown) std::rethrow_exception(thrown);
}

} // namespace quenlor::linkcapture::detail
