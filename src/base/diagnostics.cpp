#include "base/diagnostics.h"

#include <cstdio>

namespace quenlor::diagnostics {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Sink& currentSink() {
    static Sink sink;
    return sink;
}

} // namespace

void toStandardError(std::string_view line) {
    std::string out(line);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void report(std::string_view line) {
    std::string one(line);
    for (char& c : one)
        if (c == '\n' || c == '\r') c = ' ';
    const std::lock_guard<std::mutex> lock(sinkMutex());
    if (const Sink& sink = currentSink())
        sink(one);
    else
        toStandardError(one);
}

Sink setSink(Sink sink) {
    const std::lock_guard<std::mutex> lock(sinkMutex());
    std::swap(currentSink(), sink);
    return sink;
}

Recorder::Recorder() {
    previous_ = setSink([this](std::string_view line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        text_.append(line);
        text_ += '\n';
    });
}

Recorder::~Recorder() { setSink(std::move(previous_)); }

std::string Recorder::text() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

} // namespace quenlor::diagnostics
