#pragma once
// The main window: toolbar, the "公共设置" group, the link and text tabs, the status line,
// the capture commands and the capture dispatch.
#include "base/constant.h"
#include "base/files.h"
#include "clipboard/backend.h"
#include "clipboard/listener.h"
#include "settings/settingkeys.h"
#include "ui/host.h"

#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QCloseEvent;
class QTimer;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace quenlor {

class LinkPanel;
class StagePanel;
namespace linkcapture {
class AutoSaver;
struct AutoSaveReport;
} // namespace linkcapture
class TextPanel;

// What the window gets from outside; tests inject the memory clipboard and an asker.
struct MainDeps {
    // Where system.db, the records and the images are: chosen once at start-up by the
    // program's main; tests name a temporary folder.
    ProgramFolders folders;
    // Makes a clipboard backend: one for the window, one for every listener (each
    // listener reads through its own connection). Default: the platform backend.
    std::function<std::unique_ptr<clipboard::Backend>()> backendFactory;
    // What start-up says about how the clipboard is watched; default: the platform
    // factory's answer (none with an injected factory).
    std::function<clipboard::SessionNote()> sessionNote;
    // What the session offers, asked when no system clipboard can be reached (the reason
    // told); default: the platform factory's look (an injected factory: nothing).
    std::function<clipboard::Session()> probeSession;
    // Called on each listener's thread at its steps (observation seam for tests).
    clipboard::ListenerObserver listenerObserver;
    // Message boxes; default: the real dialogs.
    Asker* asker = nullptr;
    std::chrono::milliseconds pollInterval{200};
    // Bound of the queue of copies waiting for dispatch while listening.
    clipboard::CaptureQueue::Limits queueLimits;
    // Called with the text at the start of every capture dispatch (observation seam).
    std::function<void(const std::u32string&)> onDispatch;
    // Screen size used to centre the window; default: the primary screen.
    QSize screenSize;
};

class main : public QWidget, public Host {
    Q_OBJECT
public:
    explicit main(MainDeps deps = {}, QWidget* parent = nullptr);
    ~main() override;

    // Loads the settings and the rules, shows the window, starts listening when the
    // settings say so.
    void show();
    // The close sequence: end a running listener, store the settings.
    void colse();
    // Stores the settings as the window shows them now (the close sequence's writes),
    // unless the close sequence has already stored them; when names the occasion in the
    // diagnostic line of a failure.
    void storeSettings(const char* when);

    // Capture commands.
    void newCapture();
    void capture();
    void start(int info = 1);
    void stop(int info = 1) override;
    // A one-shot read of "捕获" is under way (on a thread of its own).
    bool captureInFlight() const { return oneShot_ != nullptr; }
    // The capture dispatch; a failure inside is caught here, listening goes on.
    // html: the text is the fragment of the clipboard's HTML entry (the formatted read
    // found one), so text capture cleans it as markup.
    void handleMethod(const std::u32string& text, bool html = false);

    void setTitle(const QString& state);
    void setIcon(int mode);
    void loadImages();
    void onClickChangeModel(int index);

    // Child windows.
    void screenManager();
    void openSetupWindow();
    void openAbout();

    // Host.
    void setStatusContent(const QString& message, QWidget* embedded = nullptr, const QString& message2 = QString(),
                          bool append = false) override;
    void createToolTip(QWidget* widget, const QString& text) override;
    Asker& asker() override;
    const ProgramFolders& folders() const override;
    int tipTime() const override;
    bool isEditableTextBox() const override;
    bool isAutoSave() const override;
    std::string strCode() const override;
    bool writeClipboard(const std::u32string& text) override;
    bool isListening() const override;
    std::filesystem::path exportFolder() const override;
    void setExportFolder(const std::filesystem::path& folder) override;

    // State and parts, for the window's own files and for tests.
    int intModel() const { return intModel_; }
    int iconMode() const { return iconMode_; }
    const settings::Options& options() const { return options_; }
    QTextEdit* statusLine() const { return ctrl_textStatus; }
    QTabWidget* tabs() const { return ctrl_tabs; }
    QToolBar* toolBar() const { return ctrl_toolbar; }
    // Toolbar buttons by their label ("新建", "捕获", ...).
    QToolButton* toolButton(const QString& label) const;
    StagePanel* stagePanel() const { return stagePanel_; }
    LinkPanel* linkPanel() const { return linkPanel_; }
    TextPanel* textPanel() const { return textPanel_; }
    // Where a window of the given size (the nominal one by default) goes on a screen of
    // the given size.
    static QPoint centredPosition(QSize screen, QSize window = QSize(constant::INT_MAIN_WINDOW_WIDTH,
                                                                     constant::INT_MAIN_WINDOW_HEIGHT));
    // The longest a capture's auto-save is held back while a burst of copies is dispatched.
    static constexpr std::chrono::milliseconds AUTO_SAVE_DELAY{1000};
    // How soon after a change of a setting's control the settings are stored.
    static constexpr std::chrono::milliseconds SETTINGS_STORE_DELAY{1000};
    // The largest copy a capture takes, in characters: 12 million, more than any 10 MB
    // text holds (the dispatch of 10 MB answers within 1 s), a few times a long novel; a
    // larger copy is refused with a message about its size before any step works on it.
    static constexpr std::size_t MAX_CAPTURE_CHARS = 12'000'000;

    // The close prompt: when captures of this run could not be saved (auto-save failed and
    // no later save succeeded), asks whether to save them elsewhere and offers a save
    // dialog for each mode that holds such captures. False when the user chose to keep
    // the window open (the close is then not made).
    bool offerUnsavedCaptures();

signals:
    // A capture added links or text; the message is the capture's status message in
    // plain text (for a notice while the window is out of sight).
    void captured(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildStatusLine();
    void applyOptions();
    void dispatch(const std::u32string& text, bool html);
    void reportProblems(const std::vector<std::u32string>& problems);
    // Dispatches the oldest queued copy and comes back for the next in the following
    // event-loop pass; when the queue has run empty, notes dropped copies and saves.
    void drainCaptures(const std::shared_ptr<clipboard::CaptureQueue>& queue);
    // The listening state's parts (dispatch.cpp): no system clipboard to listen to; the
    // connection lost while listening; a read that failed; the one-shot read's answer.
    void refuseToListen();
    void connectionLost(const QString& cause);
    void readFailed();
    void oneShotDone(const clipboard::ReadResult& read);
    // The window's backend for writes, made again when it does not reach the system
    // clipboard (nullptr when it still does not).
    clipboard::Backend* systemBackend();
    // Auto-save of a capture: at once, or (deferSave_) once the burst is over.
    void requestAutoSave();
    void flushAutoSave();
    // Auto-save of one mode (0 links, 1 text) into the data folder, with its notices on the
    // status line (appended to the capture's message).
    void autoSave(int model);
    // The settings are stored soon after a control that holds one changes.
    void watchSettingControls();
    void collectOptions();
    // Remembers whether the captures of a mode are saved (a later save that succeeds makes
    // them saved again).
    void noteSaved(int model, const linkcapture::AutoSaveReport& report);
    // record.txt follows an undo as it follows a capture.
    void saveAfterUndo();
    // The cause of a failed write in words, for the messages.
    QString writeCause(publicMethods::WriteError error) const;
    // A copy too large to capture: its message.
    void refuseLargeCopy(std::size_t chars);

    class GuiPoster;
    MainDeps deps_;
    std::unique_ptr<Asker> ownAsker_;
    std::unique_ptr<clipboard::Backend> backend_;
    std::unique_ptr<GuiPoster> poster_;
    // The running listener and the backend it reads through (shared with the listener
    // thread, which may outlive a stop while a read it cannot cut short returns).
    std::shared_ptr<clipboard::Backend> listenerBackend_;
    std::unique_ptr<clipboard::captureClipboard> listener_;
    // Copies read and not yet dispatched; one queue for every listener of the window.
    std::shared_ptr<clipboard::CaptureQueue> queue_;
    bool keepQueued_ = false;        // a silent pause around the program's own write
    std::shared_ptr<int> oneShot_;   // alive while a one-shot read is under way
    std::size_t droppedInBurst_ = 0; // copies the full queue could not take
    // Auto-save held back while a burst is dispatched.
    bool deferSave_ = false;
    bool savePending_ = false;
    int pendingModel_ = 0;
    QTimer* saveTimer_ = nullptr;
    QTimer* settingsTimer_ = nullptr;
    std::vector<std::pair<std::string, std::string>> storedWrites_; // what was last stored

    settings::Options options_;
    std::unique_ptr<linkcapture::AutoSaver> autoSaver_;
    // Per mode (0 links, 1 text): why its captures could not be saved (None: saved).
    publicMethods::WriteError unsaved_[2] = {publicMethods::WriteError::None, publicMethods::WriteError::None};
    int intModel_ = 0;
    bool isListening_ = false;
    int iconMode_ = -1;
    bool closed_ = false;
    bool shown_ = false;  // the settings were loaded (nothing is stored before)
    QString lastMessage_; // the latest message that replaced the status line

    QToolBar* ctrl_toolbar = nullptr;
    std::map<QString, QToolButton*> buttons_;
    StagePanel* stagePanel_ = nullptr;
    QTabWidget* ctrl_tabs = nullptr;
    LinkPanel* linkPanel_ = nullptr;
    TextPanel* textPanel_ = nullptr;
    QTextEdit* ctrl_textStatus = nullptr;
};

} // namespace quenlor
