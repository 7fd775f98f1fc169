#include "ui/launch.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <mutex>

namespace quenlor {

namespace pm = publicMethods;

namespace {

std::chrono::milliseconds g_grace = LAUNCH_GRACE; // GUI thread only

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
        QTimer::singleShot(g_grace, this, [this] { decide({}); });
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

// The Windows shell's answers (ShellExecute's SE_ERR_* values) that a user can act on.
QString shellFailure(int code) {
    switch (code) {
    case 27: // SE_ERR_ASSOCINCOMPLETE
    case 31: // SE_ERR_NOASSOC
        return QStringLiteral("系统中没有与之关联的打开程序");
    case 2: // SE_ERR_FNF
    case 3: // SE_ERR_PNF
        return QStringLiteral("系统找不到关联的打开程序或文件，错误 %1").arg(code);
    case 5: // SE_ERR_ACCESSDENIED
        return QStringLiteral("系统拒绝访问");
    default: return QStringLiteral("系统的打开程序出错，错误 %1").arg(code);
    }
}

// What xdg-open's exit statuses say (xdg-utils): no program for it, or the program failed.
QString xdgOpenFailure(int code) {
    switch (code) {
    case 2: return QStringLiteral("文件不存在");
    case 3: return QStringLiteral("没有找到可用的浏览器或打开程序");
    case 4: return QStringLiteral("浏览器或打开程序运行失败");
    default: return {};
    }
}

} // namespace

void launchWebPage(QObject* context, const std::u32string& address, LaunchDone done) {
    auto* watch = new LaunchWatch(context, std::move(done));
    pm::openWebPage(address, LaunchWatch::poster(watch->guard()));
}

void launchFile(QObject* context, const std::filesystem::path& file, LaunchDone done) {
    auto* watch = new LaunchWatch(context, std::move(done));
    pm::openFile(file, LaunchWatch::poster(watch->guard()));
}

void setLaunchGrace(std::chrono::milliseconds grace) { g_grace = grace; }

QString launchFailureReason(const pm::OpenOutcome& o) {
    const QString who = o.launcher.empty() ? QStringLiteral("系统") : QString::fromStdString(o.launcher);
    switch (o.kind) {
    case pm::OpenOutcome::Kind::Opened: return {};
    case pm::OpenOutcome::Kind::Refused: return QStringLiteral("无法打开的地址或文件");
    case pm::OpenOutcome::Kind::NotStarted:
        return o.launcher.empty() ? shellFailure(o.code) : QStringLiteral("无法启动 %1").arg(who);
    case pm::OpenOutcome::Kind::Failed: {
        if (o.signal) return QStringLiteral("%1 被信号 %2 终止").arg(who).arg(o.code);
        const QString meaning = o.launcher == "xdg-open" ? xdgOpenFailure(o.code) : QString();
        return meaning.isEmpty() ? QStringLiteral("%1 返回 %2").arg(who).arg(o.code)
                                 : QStringLiteral("%1 返回 %2：%3").arg(who).arg(o.code).arg(meaning);
    }
    }
    return {};
}

} // namespace quenlor
