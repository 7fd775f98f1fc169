#pragma once
// Hands the listener's capture requests to the GUI thread.
#include "clipboard/listener.h"
#include "shell/mainwindow.h"

#include <QMetaObject>
#include <QPointer>

namespace quenlor {

// Each request becomes a queued call on the window's thread; a request whose listener
// was stopped meanwhile is dropped there (begin() is false), and a window destroyed
// first drops it as well (queued calls die with their context object).
class main::GuiPoster final : public clipboard::Poster {
public:
    explicit GuiPoster(main* window) : window_(window) {}
    void post(std::shared_ptr<clipboard::Request> request) override {
        main* w = window_;
        QMetaObject::invokeMethod(
            w,
            [w, request] {
                if (!request->begin()) return;
                struct Finish {
                    clipboard::Request& r;
                    ~Finish() { r.finish(); }
                } finish{*request};
                w->handleMethod(request->text());
            },
            Qt::QueuedConnection);
    }

private:
    main* window_;
};

} // namespace quenlor
