#include "ui/launch.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <mutex>

namespace quenlor {

namespace pm = publicMethods;

namespace {

// Lives on the GUI thread until the outcome is known. The launcher's thread posts to it
// only while it exists: the guard's pointer is cleared when it goes.
class LaunchWatch final : public QObject {
public:
    struct Guard {
        std::mutex m;
        LaunchWatch* watch = nullptr;
    };

    LaunchWatch(QObject* context, LaunchDone done)
        : QObject(context), guard_(std::make_shared<Guard>()), done_(std::move(done)) {
        guard_->watch = this;
        QTimer::singleShot(LAUNCH_GRACE, this, [this] { decide({}); });
    }
    ~LaunchWatch() override {
        std::lock_guard lock(guard_->m);
        guard_->watch = nullptr;
    }

    // Called from any thread.
    static pm::OpenDone poster(const std::shared_ptr<Guard>& guard) {
        return [guard](const pm::OpenOutcome& o) {
            std::lock_guard lock(guard->m);
            if (guard->watch)
                QMetaObject::invokeMethod(
                    guard->watch,
                    [w = QPointer<LaunchWatch>(guard->watch), o] {
                        if (w) w->decide(o);
                    },
                    Qt::QueuedConnection);
        };
    }
    const std::shared_ptr<Guard>& guard() const { return guard_; }

private:
    void decide(const pm::OpenOutcome& o) {
        if (decided_) return;
        decided_ = true;
        LaunchDone done = std::move(done_);
        // done may delete the context (a status message replaces the button that asked).
        setParent(nullptr);
        deleteLater();
        if (done) done(o);
    }

    std::shared_ptr<Guard> guard_;
    LaunchDone done_;
    bool decided_ = false;
};

} // namespace

void launchWebPage(QObject* context, const std::u32string& address, LaunchDone done) {
    auto* watch = new LaunchWatch(context, std::move(done));
    pm::openWebPage(address, LaunchWatch::poster(watch->guard()));
}

void launchFile(QObject* context, const std::filesystem::path& file, LaunchDone done) {
    auto* watch = new LaunchWatch(context, std::move(done));
    pm::openFile(file, LaunchWatch::poster(watch->guard()));
}

QString launchFailureReason(const pm::OpenOutcome& o) {
    const QString who = o.launcher.empty() ? QStringLiteral("系统") : QString::fromStdString(o.launcher);
    switch (o.kind) {
    case pm::OpenOutcome::Kind::Opened: return {};
    case pm::OpenOutcome::Kind::Refused: return QStringLiteral("无法打开的地址或文件");
    case pm::OpenOutcome::Kind::NotStarted:
        return o.launcher.empty() ? QStringLiteral("系统没有可用的打开程序，错误 %1").arg(o.code)
                                  : QStringLiteral("无法启动 %1").arg(who);
    case pm::OpenOutcome::Kind::Failed:
        return o.signal ? QStringLiteral("%1 被信号 %2 终止").arg(who).arg(o.code)
                        : QStringLiteral("%1 返回 %2").arg(who).arg(o.code);
    }
    return {};
}

} // namespace quenlor
