#pragma once
// What the X11 and the Wayland clipboard have in common. Both offer the clipboard as a list
// of named types (X11 targets, MIME types) that another program hands over on request, and
// both serve what this program writes from a thread of their own. Over that the operations
// of the Windows clipboard are the same: open and close per thread with the write published
// on close, registered format names, the text format, text/html as an "HTML Format" entry
// and the password manager's hint. A backend supplies the connection, the offered names,
// one name's bytes and the publishing.
#include "clipboard/backend.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenlor::clipboard {

// How the read of one type ended. NoSelection: nothing is on the clipboard; Refused: the
// type is not offered (or the owner declined it); Timeout: no answer in time, or the read
// was abandoned (its ReadBound ran out or a stop came).
enum class ReadStatus { Ok, NoSelection, Refused, Timeout, Error };

// What the program offers: type names in offer order with their bytes.
struct Content {
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> items;
    // Adds a type, or replaces the bytes of one already there (keeping its place).
    void add(const std::string& type, std::string bytes);
    const std::string* find(const std::string& type) const;
};

// A text type and the encoding of its bytes (UTF-8 unless Latin-1).
struct TextType {
    const char* name;
    bool latin1 = false;
};

// The names a platform uses for text.
struct SelectionTypes {
    // Read as text, most preferred first; the first is asked for without the list.
    std::vector<TextType> readText;
    // What the program's own text is offered as.
    std::vector<TextType> writeText;
    // Offered names that stand for no format of their own (meta-targets, further aliases).
    std::vector<std::string> ignored;
    // The environment variable that names the display the platform connects to.
    const char* displayVariable;
};

// A non-blocking pipe whose read end wakes a poll() from another thread.
class WakePipe {
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    // -1 when the pipe could not be made.
    int readFd() const { return fds_[0]; }
    void wake(char c = 'w');

private:
    int fds_[2] = {-1, -1};
};

// Reads everything a non-blocking descriptor holds now.
void drainPipe(int fd);

// One read's wait for another program: it ends at the deadline or the calling thread's
// ReadBound, whichever comes first, or when that bound is abandoned (a stop, which makes
// wakeFd readable so that a wait notices at once).
class ReadWait {
public:
    ReadWait(std::chrono::steady_clock::time_point deadline, int wakeFd);
    // True once the read is to be given up.
    bool givenUp() const;
    // Sleeps until fd is readable, the deadline passes or wakeFd is written (drained here).
    void wait(int fd) const;

private:
    std::chrono::steady_clock::time_point deadline_;
    int wakeFd_;
};

class SelectionBackend : public Backend {
public:
    QUENLOR_CLIPBOARD_OPERATIONS;
    // The offer carries x-kde-passwordManagerHint with the value "secret".
    bool isSecret() override;
    // Wakes a read of this backend that waits for another program.
    void interruptChangeWait() override;
    bool isSystemClipboard() const override { return true; }
    bool connected() override { return reachable(); }
    // The display variable and its value ("DISPLAY=:0").
    std::string connectionName() const override;
    bool servesOwnContent() const override { return true; }

protected:
    explicit SelectionBackend(const SelectionTypes& types) : types_(types) {}
    // The calling thread can reach the platform's clipboard (connecting when needed).
    virtual bool reachable() = 0;
    // Makes the content the selection (an empty one clears it); false when that failed.
    virtual bool publish(Content content) = 0;
    // The current selection's type names in its order (the first of them where an owner
    // offers very many), and for each of wanted whether the whole list has it.
    virtual ReadStatus offered(std::vector<std::string>& names, const std::vector<std::string>& wanted,
                               std::vector<bool>& found) = 0;
    // One type's bytes.
    virtual ReadStatus fetch(const std::string& name, std::string& out) = 0;
// The four hooks above, as a platform's backend declares them.
#define QUENLOR_SELECTION_HOOKS                                                                                        \
    bool reachable() override;                                                                                         \
    bool publish(Content content) override;                                                                            \
    ReadStatus offered(std::vector<std::string>& names, const std::vector<std::string>& wanted,                        \
                       std::vector<bool>& found) override;                                                             \
    ReadStatus fetch(const std::string& name, std::string& out) override
    // Readable after interruptChangeWait(); -1 without a pipe.
    int wakeFd() const { return wake_.readFd(); }
    // A sequence number for a thread without a connection: every call counts as a
    // possible change (and reads fail).
    static std::uint64_t offlineSequence();

private:
    // The clipboard is open on this thread; else lastError() says so.
    bool requireOpen();
    // requireOpen() and the platform reachable; lastError() set either way.
    bool beginRead();

    const SelectionTypes& types_;
    WakePipe wake_;
};

} // namespace quenlor::clipboard
