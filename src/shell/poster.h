#pragma once
// Hands the listener's queue of changed texts to the GUI thread.
#include "clipboard/listener.h"
#include "shell/mainwindow.h"

#include <QMetaObject>

namespace quenlor {

// A hand-over becomes a queued call on the window's thread, which dispatches the queued
// texts one per event-loop pass (input is handled in between, so "停止" answers during a
// burst). A window destroyed first drops it (queued calls die with their context object).
class main::GuiPoster final : public clipboard::Poster {
public:
    explicit GuiPoster(main* window) : window_(window) {}
    void post(std::shared_ptr<clipboard::CaptureQueue> queue) override {
        main* w = window_;
        QMetaObject::invokeMethod(
            w, [w, queue] { w->drainCaptures(queue); }, Qt::QueuedConnection);
    }

private:
    main* window_;
};

} // namespace quenlor
