// The Windows clipboard backend against the real API (run under Wine by
// scripts/wine-tests.sh): the conformance suite, with another thread of this process as
// the other program, then what only Windows has.
#include "base/strings.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/win32/win32backend.h"
#include "conformance.h"
#include "listenerlog.h"
#include "queueposter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <future>
#include <thread>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;
using namespace quenlor::test;

namespace {

// Runs f on a thread of its own, as another program's write or read.
template <class F> auto elsewhere(F f) {
    decltype(f()) result{};
    std::thread([&] { result = f(); }).join();
    return result;
}

// Another program's write: the formats given (text last), as one opening.
bool writeElsewhere(const std::string& plain, const std::vector<std::pair<std::string, std::string>>& formats) {
    return elsewhere([&] {
        Win32Backend w;
        if (!w.open()) return false;
        bool ok = w.empty();
        for (const auto& [name, bytes] : formats) ok = ok && w.setData(w.registerFormat(name), bytes);
        ok = ok && w.setUnicodeText(quenlor::text::fromUtf8(plain));
        return w.close() && ok;
    });
}

struct Win32Platform {
    // A clipboard held open makes reads fail at once; nothing waits.
    static constexpr bool readsWait = false;
    std::promise<void> release;
    std::thread holder;
    ~Win32Platform() {
        if (holder.joinable()) {
            release.set_value();
            holder.join();
        }
    }
    static std::string skipReason() { return {}; }
    std::unique_ptr<Backend> make() { return std::make_unique<Win32Backend>(); }
    void copyText(Backend&, const std::string& s) { ASSERT_TRUE(writeElsewhere(s, {})); }
    void copyHtml(Backend&, const std::string& markup, const std::string& plain) {
        ASSERT_TRUE(writeElsewhere(plain, {{"HTML Format", HtmlClipboard::EntryFromMarkup(markup)}}));
    }
    void copySecret(Backend&, const std::string& s) {
        ASSERT_TRUE(writeElsewhere(s, {{"ExcludeClipboardContentFromMonitorProcessing", ""}}));
    }
    std::string pasteText() {
        return elsewhere([] {
            Win32Backend r;
            return quenlor::text::toUtf8(getClipboard(r));
        });
    }
    std::string pasteHtml() {
        return elsewhere([] {
            Win32Backend r;
            if (!r.open()) return std::string("<not opened>");
            std::optional<std::string> entry = r.getData(r.registerFormat("HTML Format"));
            r.close();
            return entry ? HtmlClipboard::DocumentOfEntry(*entry) : std::string("<none>");
        });
    }
    void stall(Backend&) {
        std::promise<void> opened;
        holder = std::thread([&, released = release.get_future()] {
            // Opened for a window, as a program holds it (a clipboard opened without one is
            // shared by the threads of its process under Wine).
            HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            bool ok = window && OpenClipboard(window);
            opened.set_value();
            released.wait();
            if (ok) CloseClipboard();
            if (window) DestroyWindow(window);
        });
        opened.get_future().wait();
    }
    void waitForStalledRead() {}
    void takeOver(Backend& b) {
        release.set_value();
        holder.join();
        release = {};
        ASSERT_TRUE(setClipboard(b, U"taken over"));
    }
};

} // namespace

namespace quenlor::test {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, Conformance, Win32Platform);
} // namespace quenlor::test

TEST(Win32Clipboard, HtmlFormatIsARegisteredFormatHoldingTheEntry) {
    Win32Backend b;
    std::uint32_t id = b.registerFormat("HTML Format");
    EXPECT_GE(id, 0xC000u);
    EXPECT_EQ(id, b.registerFormat("HTML Format"));
    ASSERT_TRUE(PutHtml(b, U"<p>中文 <b>粗</b></p>"));
    ASSERT_TRUE(b.open());
    std::optional<std::string> raw = b.getData(id);
    b.close();
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(HtmlClipboard::EncodeFragment(U"<p>中文 <b>粗</b></p>"), *raw);
}

TEST(Win32Clipboard, FormatListInClipboardOrder) {
    Win32Backend b;
    std::uint32_t html = b.registerFormat("HTML Format");
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.empty());
    ASSERT_TRUE(b.setData(html, "x"));
    ASSERT_TRUE(b.setUnicodeText(U"x"));
    ASSERT_TRUE(b.close());
    ASSERT_TRUE(b.open());
    std::vector<std::uint32_t> formats = b.formats();
    b.close();
    auto at = [&](std::uint32_t f) { return std::find(formats.begin(), formats.end(), f) - formats.begin(); };
    ASSERT_LT(at(html), static_cast<long long>(formats.size()));
    ASSERT_LT(at(CF_UNICODETEXT), static_cast<long long>(formats.size()));
    EXPECT_LT(at(html), at(CF_UNICODETEXT));
}

TEST(Win32Clipboard, SecondCloseFailsWith1418) {
    Win32Backend b;
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.close());
    EXPECT_FALSE(b.close());
    EXPECT_EQ(1418u, b.lastError()); // ERROR_CLIPBOARD_NOT_OPEN
}

// Ten writes from another thread, each once the listener has read the one before, all
// reach the dispatch in order with a poll interval of an hour: the listener reads on the
// format listener's messages, not by polling.
TEST(Win32Clipboard, ListenerReadsOnChangeMessages) {
    Win32Backend listenerBackend;
    ASSERT_TRUE(writeElsewhere("before", {}));
    QueuePoster poster;
    ListenerLog log;
    std::atomic<bool> formatted{false};
    captureClipboard listener(listenerBackend, poster, formatted, std::chrono::hours(1));
    listener.setObserver(log.observer());
    listener.start();
    ASSERT_TRUE(log.waitFor(ListenerEvent::FirstRead));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(writeElsewhere("复制 " + std::to_string(i), {}));
        ASSERT_TRUE(log.waitForQueued(static_cast<std::size_t>(i) + 1)) << "write " << i << " was not read";
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(quenlor::text::fromUtf8("复制 " + std::to_string(i)), poster.dispatchNext().value_or(U"<nothing>"));
    listener.stop();
    EXPECT_FALSE(poster.dispatchNext(0ms));
}

// The clipboard owned by a window of this process (as Qt's OLE clipboard window owns what
// Ctrl+C in a widget copies) is the program's own; another writer's is not.
TEST(Win32Clipboard, AnOwnerWindowOfThisProcessIsRecognised) {
    Win32Backend b;
    ASSERT_TRUE(writeElsewhere("no owner window", {}));
    EXPECT_FALSE(b.ownedByThisProcess());
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(b.ownedByThisProcess());
    DestroyWindow(window);
}
