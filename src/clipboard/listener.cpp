#include "clipboard/listener.h"

namespace quenlor::clipboard {

struct captureClipboard::State {
    Backend& backend;
    Poster& poster;
    const std::atomic<bool>& formatFlag;
    std::chrono::milliseconds interval;
    std::atomic<bool> isRunTag{false};
    State(Backend& b, Poster& p, const std::atomic<bool>& f, std::chrono::milliseconds i)
        : backend(b), poster(p), formatFlag(f), interval(i) {}
};

captureClipboard::captureClipboard(Backend& backend, Poster& poster, const std::atomic<bool>& formatFlag,
                                   std::chrono::milliseconds interval)
    : s_(std::make_shared<State>(backend, poster, formatFlag, interval)) {}
captureClipboard::~captureClipboard() { stop(); }
void captureClipboard::start() { s_->isRunTag = true; }
void captureClipboard::stop() { s_->isRunTag = false; }
bool captureClipboard::running() const { return s_->isRunTag; }

} // namespace quenlor::clipboard
