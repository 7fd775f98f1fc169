#pragma once
// Running one piece of work on several threads at once: the way the link engine shares a
// large capture between the processors. Used by the engine only.
#include <functional>

namespace quenlor::linkcapture::detail {

// The processors this process may run on (at least 1).
unsigned processors();

// Runs work on threads threads at once (the calling thread being one of them) and returns
// when every run has ended. The first exception a run throws is thrown again here.
void onThreads(unsigned threads, const std::function<void()>& work);

} // namespace quenlor::linkcapture::detail
