// The capture commands ("新建", "捕获", "开始", "停止") and the capture dispatch.
#include "clipboard/access.h"
#include "shell/owncopy.h"
#include "linkcapture/export.h"
#include "linkcapture/linkpanel.h"
#include "shell/mainwindow.h"
#include "base/constant.h"
#include "base/files.h"
#include "shell/poster.h"
#include "textcapture/textbox.h"
#include "textcapture/textpanel.h"
#include "transform/stage.h"
#include "transform/stagepanel.h"
#include "ui/asker.h"
#include "base/markup.h"
#include "base/outputcap.h"
#include "base/regex.h"
#include "base/regexmessage.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <thread>

namespace quenlor {

namespace {

// Diagnostics stay on one line.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

QString toQ(const std::u32string& s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

void main::newCapture() {
    if (textPanel_->isEmpty() && linkPanel_->rowCount() == 0) return;
    Answer a = asker().askYesNoCancel(this, QStringLiteral("新建捕获任务"),
                                      QStringLiteral("新建任务后原捕获的信息将全部丢失，是否真的要新建任务？\n"
                                                     "建议将捕获到的信息导出到文件中。"));
    if (a != Answer::Yes) return;
    // What the last burst captured is saved before it is cleared.
    flushAutoSave();
    textPanel_->clearAll();
    linkPanel_->clearAll();
}

namespace {

// Why no system clipboard can be reached, as the status line says it.
QString reasonOf(clipboard::NoSystemClipboard why) {
    using W = clipboard::NoSystemClipboard;
    switch (why) {
    case W::None: return QStringLiteral("剪切板暂时无法连接，请稍后再试");
    case W::NotBuilt: return QStringLiteral("本程序构建时未包含系统剪切板支持");
    case W::NothingNamed: return QStringLiteral("未找到桌面：WAYLAND_DISPLAY 与 DISPLAY 均未设置");
    case W::WaylandWithoutDataControl:
        return QStringLiteral("Wayland 桌面未提供 data-control，也没有可用的 X 显示（XWayland）");
    case W::WaylandUnreachable: return QStringLiteral("无法连接 Wayland 桌面（WAYLAND_DISPLAY），也没有可用的 X 显示");
    case W::X11Unreachable: return QStringLiteral("无法连接 X 显示（DISPLAY）");
    }
    return {};
}

bool reachesSystem(const clipboard::Backend* b) { return b && b->isSystemClipboard(); }

} // namespace

clipboard::Backend* main::systemBackend() {
    if (!reachesSystem(backend_.get())) backend_ = deps_.backendFactory();
    return reachesSystem(backend_.get()) ? backend_.get() : nullptr;
}

void main::refuseToListen() {
    const clipboard::Session session = deps_.probeSession ? deps_.probeSession() : clipboard::Session{};
    const clipboard::NoSystemClipboard why = clipboard::whyNoSystemClipboard(session);
    diagnostics::Line() << "start: no system clipboard: " << clipboard::describe(why);
    setStatusContent(QStringLiteral("无法访问系统剪切板，@1未能开始监听@1！\n原因：%1。").arg(reasonOf(why)));
}

void main::capture() {
    if (oneShot_) return; // the read under way answers first
    std::shared_ptr<clipboard::Backend> backend = deps_.backendFactory();
    if (!reachesSystem(backend.get())) {
        const clipboard::NoSystemClipboard why = clipboard::whyNoSystemClipboard(
            deps_.probeSession ? deps_.probeSession() : clipboard::Session{});
        setStatusContent(QStringLiteral("无法访问系统剪切板，@1未能捕获@1！\n原因：%1。").arg(reasonOf(why)));
        return;
    }
    // The read runs on a thread of its own, as the listener's, so that an owner that does
    // not answer holds the window for no moment of its bound. Its answer comes back through
    // the event loop; a window closed meanwhile drops it.
    auto token = std::make_shared<int>(0);
    oneShot_ = token;
    if (auto* b = toolButton(QStringLiteral("捕获"))) b->setEnabled(false);
    const bool formatted = stagePanel_->formatFlag().load();
    std::weak_ptr<int> alive = token;
    std::thread([this, backend, formatted, alive] {
        clipboard::ReadResult read = clipboard::readClipboardText(*backend, formatted);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, read] {
                if (alive.lock()) oneShotDone(read);
            },
            Qt::QueuedConnection);
    }).detach();
}

void main::oneShotDone(const clipboard::ReadResult& read) {
    oneShot_.reset();
    if (closed_) return; // the answer came after the close sequence: nothing more is captured
    if (auto* b = toolButton(QStringLiteral("捕获"))) b->setEnabled(!isListening_);
    if (!read.ok) {
        readFailed();
        return;
    }
    handleMethod(read.text, read.html);
}

void main::readFailed() {
    diagnostics::Line() << "capture: the clipboard could not be read (its owner did not answer or holds it)";
    setStatusContent(QStringLiteral("剪切板被其他程序占用或无响应，@1未能读取@1剪切板内容，请稍后再试！"));
}

void main::start(int info) {
    if (isListening_) return;
    if (options_.capture && info == 1) capture();
    std::unique_ptr<clipboard::Backend> backend = deps_.backendFactory();
    if (!reachesSystem(backend.get())) {
        // No silent fall-back to an in-process clipboard: nothing would ever be captured.
        refuseToListen();
        return;
    }
    listenerBackend_ = std::shared_ptr<clipboard::Backend>(std::move(backend));
    listener_ = std::make_unique<clipboard::captureClipboard>(listenerBackend_, *poster_, stagePanel_->formatFlag(),
                                                              deps_.pollInterval, queue_);
    if (deps_.listenerObserver) listener_->setObserver(deps_.listenerObserver);
    listener_->start();
    isListening_ = true;
    if (auto* b = toolButton(QStringLiteral("捕获"))) b->setEnabled(false);
    setTitle(QStringLiteral("【监听中】"));
    setIcon(1);
    if (info == 1) setStatusContent(QStringLiteral("已经开始对系统剪切板进行@1监听中@1！"));
}

void main::stop(int info) {
    // Clears the run flag, wakes the thread (a read under way is abandoned) and waits for
    // it; the copies it queued that were not dispatched yet are dropped, except across
    // the silent pause around the program's own write (they were copied before it).
    if (listener_) {
        listener_->stop(!keepQueued_);
        listener_.reset();
    } else if (!keepQueued_) {
        queue_->clear();
    }
    listenerBackend_.reset();
    flushAutoSave();
    isListening_ = false;
    if (auto* b = toolButton(QStringLiteral("捕获"))) b->setEnabled(!oneShot_);
    setTitle(QString());
    setIcon(0);
    if (info == 1) setStatusContent(QStringLiteral("已对系统剪切板@1停止监听@1！"));
}

void main::connectionLost(const QString& cause) {
    // The listener has ended. Listening stops as by "停止"; the title keeps saying why
    // until the user starts again ("开始" once the display is back) or stops.
    diagnostics::Line() << "listener: the clipboard connection was lost (" << cause.toStdString()
                        << "); listening stopped";
    stop(0);
    setTitle(QStringLiteral("【监听已中断】"));
    setStatusContent(
        QStringLiteral("与系统剪切板的连接已断开（%1），@1已停止监听@1！\n连接恢复后可点击“开始”重新监听。")
            .arg(cause.isEmpty() ? QStringLiteral("剪切板不可用") : cause + QStringLiteral(" 不可用")));
}

bool main::writeClipboard(const std::u32string& text) {
    // Nowhere to write (no system clipboard): a failure, never a success.
    clipboard::Backend* target = systemBackend();
    if (!target) {
        diagnostics::Line() << "writeClipboard: no system clipboard can be reached";
        return false;
    }
    bool wasListening = isListening_;
    if (wasListening) {
        keepQueued_ = true;
        stop(0);
        keepQueued_ = false;
    }
    bool ok = clipboard::setClipboard(*target, text);
    if (!ok) diagnostics::Line() << "writeClipboard: the clipboard could not be written";
    if (wasListening) start(0);
    return ok;
}

void main::handleMethod(const std::u32string& text, bool html) {
    // The dispatch boundary: whatever fails inside one capture abandons that capture
    // only; listening, title and icon stay as they are.
    try {
        dispatch(text, html);
    } catch (const std::exception& e) {
        diagnostics::Line() << "handleMethod: capture abandoned: " << oneLine(e.what());
    } catch (...) {
        diagnostics::Line() << "handleMethod: capture abandoned: unknown failure";
    }
}

void main::dispatch(const std::u32string& text, bool html) {
    if (deps_.onDispatch) deps_.onDispatch(text);
    if (text.size() > MAX_CAPTURE_CHARS) {
        refuseLargeCopy(text.size());
        return;
    }
    transform::StageOptions stage = stagePanel_->snapshot();
    transform::StageReport report;
    // The branch of the capture mode; the panels write their outcome message.
    bool goOn = true;
    const int rowsBefore = linkPanel_->rowCount(), textsBefore = textPanel_->textCounter();
    {
        // Every search of this capture (stage, road, after-capture steps) shares one time
        // budget, and what its steps make one output cap; when either runs out the
        // capture is given up before anything is appended, and listening goes on.
        const re::Budget budget;
        const text::OutputBudget made(text.size());
        try {
            if (intModel_ == 1) {
                // The text road runs the before-capture steps itself.
                goOn = textPanel_->captureText(text, stage, &report, html);
            } else {
                // 1-2: the before-capture steps of the processing stage on the whole text.
                std::u32string before = transform::baseSetupChange(text, 1, stage, &report);
                goOn = linkPanel_->captureLinks(before, stage, &report, stagePanel_->formatFlag().load());
            }
        } catch (const re::BudgetExceeded& e) {
            diagnostics::Line() << "dispatch: capture given up, its searches ran out of time";
            setStatusContent(toQ(re::budgetMessage(e.entry())));
            return;
        } catch (const text::OutputTooLarge& e) {
            diagnostics::Line() << "dispatch: capture given up, a step's result would pass " << e.cap()
                                << " characters";
            setStatusContent(toQ(e.message()));
            return;
        }
    }
    const QString outcome = lastMessage_;
    reportProblems(report.problems);
    if (!goOn) return;
    if (intModel_ == 1 ? textPanel_->textCounter() > textsBefore : linkPanel_->rowCount() > rowsBefore) {
        QString plain;
        for (const auto& run : markup::parse(outcome.toStdU32String())) plain += toQ(run.text);
        emit captured(plain);
    }
    // 5: auto-save of the active mode (held back within a burst of queued copies).
    if (options_.autoSave) requestAutoSave();
    // 6: the current filter and find/replace entries go into their histories.
    stagePanel_->recordLogs();
}

void main::drainCaptures(const std::shared_ptr<clipboard::CaptureQueue>& queue) {
    droppedInBurst_ += queue->takeDropped();
    std::optional<clipboard::Capture> capture = queue->take();
    if (!capture) {
        // The burst is over (or was dropped by a stop): dropped copies are told, never
        // silently lost, and what the burst captured is saved once.
        if (droppedInBurst_ > 0)
            setStatusContent(
                QStringLiteral(" 剪切板变化过快，有@1%1@1次复制来不及处理，未能捕获！").arg(droppedInBurst_), nullptr,
                QString(), true);
        droppedInBurst_ = 0;
        flushAutoSave();
        return;
    }
    switch (capture->kind) {
    case clipboard::Capture::ConnectionLost: {
        // Only the running listener tells this, and it has ended: nothing follows (the
        // next pass finds the queue empty, which ends the hand-over).
        const QString cause = listenerBackend_ ? QString::fromStdString(listenerBackend_->connectionName()) : QString();
        if (listener_) connectionLost(cause);
        break;
    }
    case clipboard::Capture::ReadFailed: readFailed(); break;
    case clipboard::Capture::Text:
        // A copy made in one of the program's own widgets is not captured: the listener
        // has left out those its backend knows; the others Qt's clipboard tells.
        if (!(listenerBackend_ && listenerBackend_->namesEveryOwner()) && isOwnQtCopy(capture->text, capture->html))
            break;
        deferSave_ = queue->size() > 0;
        handleMethod(capture->text, capture->html);
        deferSave_ = false;
        break;
    }
    QMetaObject::invokeMethod(
        this, [this, queue] { drainCaptures(queue); }, Qt::QueuedConnection);
}

void main::requestAutoSave() {
    // A save held back for the other capture mode is written first.
    if (savePending_ && pendingModel_ != intModel_) flushAutoSave();
    if (deferSave_) {
        // More copies wait: save once the queue has run empty, and within AUTO_SAVE_DELAY
        // of the first capture held back.
        if (!savePending_) {
            savePending_ = true;
            pendingModel_ = intModel_;
            saveTimer_->start();
        }
        return;
    }
    savePending_ = false;
    saveTimer_->stop();
    autoSave(intModel_);
}

void main::flushAutoSave() {
    if (!savePending_) return;
    savePending_ = false;
    saveTimer_->stop();
    if (options_.autoSave) autoSave(pendingModel_);
}

void main::autoSave(int model) {
    linkcapture::AutoSaveReport report;
    if (model == 1) {
        // record.txt grows by what changed in the box since its last save that succeeded.
        TextBox* box = textPanel_->textBox();
        report = autoSaver_->saveText(*box, box->changedFrom(), options_.textCode);
        if (report.written) box->markSaved();
    } else {
        report = autoSaver_->saveLinks(linkPanel_->rows());
    }
    noteSaved(model, report);
    auto say = [this](const QString& m) { setStatusContent(m, nullptr, QString(), true); };
    const QString file = toQ(text::fromUtf8(report.file.filename().string()));
    if (!report.keptCopy.empty())
        say(QStringLiteral(" 上次的记录已另存为“@2%1@2”。")
                .arg(toQ(text::fromUtf8(report.keptCopy.filename().string()))));
    if (report.notKept) {
        diagnostics::Line() << "handleMethod: the earlier record " << publicMethods::displayPath(report.file)
                            << " could not be kept";
        say(QStringLiteral(" 上次的记录“@2%1@2”无法另存，为免覆盖已保留原文件，@1自动保存失败！@1").arg(file));
        return;
    }
    if (!report.written) {
        diagnostics::Line() << "handleMethod: auto-save failed in " << publicMethods::displayPath(autoSaver_->folder());
        // Name the file and the cause so the user can act.
        say(QStringLiteral(" 无法写入“@2%1@2”（%2），@1自动保存失败！@1").arg(file, writeCause(report.error)));
        return;
    }
    if (!report.replaced.empty()) {
        // Said once per run: which characters the encoding could not hold.
        constexpr std::size_t kShown = 10;
        QString chars = toQ(report.replaced.substr(0, kShown));
        if (report.replaced.size() > kShown) chars += QStringLiteral("等%1个字符").arg(report.replaced.size());
        say(QStringLiteral(" “@2%1@2”无法以@2%2@2编码保存，已在“@2%3@2”中写为“?”，建议改用@2UTF-8@2或@2GB18030@2编码！")
                .arg(chars, QString::fromStdString(options_.textCode), file));
    }
    if (report.cutCells > 0)
        say(QStringLiteral(" “@2%1@2”中有@1%2@1个单元格超过%3个字符，已截断（导出文本可保存完整内容）！")
                .arg(file)
                .arg(report.cutCells)
                .arg(publicMethods::INT_MAX_CELL_CHARS));
}

void main::reportProblems(const std::vector<std::u32string>& problems) {
    // Invalid patterns of the processing stage follow the capture's own message.
    for (const auto& p : problems)
        if (!p.empty()) setStatusContent(QStringLiteral(" ") + toQ(p), nullptr, QString(), true);
}

} // namespace quenlor
