// The program's clipboard reads and write over the in-process backend.
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/memory/memorybackend.h"
#include "conformance.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quenlor::clipboard;

namespace {

// The in-process clipboard in the conformance suite: "another program" is another handle
// on the same store.
struct MemoryPlatform {
    static constexpr bool readsWait = true;
    MemoryBackend store;
    static std::string skipReason() { return {}; }
    std::unique_ptr<Backend> make() { return store.connect(); }
    void copyText(Backend&, const std::string& s) { store.putText(quenlor::text::fromUtf8(s)); }
    void copyHtml(Backend&, const std::string& markup, const std::string& plain) {
        store.putHtml(HtmlClipboard::EntryFromMarkup(markup), quenlor::text::fromUtf8(plain));
    }
    void copySecret(Backend&, const std::string& s) { store.putSecretText(quenlor::text::fromUtf8(s)); }
    std::string pasteText() { return quenlor::text::toUtf8(getClipboard(*store.connect())); }
    std::string pasteHtml() {
        auto other = store.connect();
        if (!other->open()) return "<not opened>";
        std::optional<std::string> entry = other->getData(other->registerFormat("HTML Format"));
        other->close();
        return entry ? HtmlClipboard::DocumentOfEntry(*entry) : "<none>";
    }
    void stall(Backend&) { store.setStalled(true); }
    void waitForStalledRead() { ASSERT_TRUE(store.waitForStalledReads(1, std::chrono::seconds(30))); }
    void takeOver(Backend& b) {
        store.setStalled(false);
        ASSERT_TRUE(setClipboard(b, U"taken over"));
    }
};

} // namespace

namespace quenlor::test {
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, Conformance, MemoryPlatform);
} // namespace quenlor::test

namespace {
std::string entryFor(const std::string& fragment) {
    std::string doc = "<html><body><!--StartFragment-->" + fragment + "<!--EndFragment--></body></html>";
    std::size_t fs = doc.find(fragment);
    return HtmlClipboard::EncodeClipboardSource(doc, fs, fs + fragment.size(), fs, fs + fragment.size(), "about:blank");
}
} // namespace

TEST(ClipboardAccess, PictureReadsAsEmptyText) {
    MemoryBackend b;
    b.putImage();
    ReadResult r = readClipboard(b);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(U"", r.text);
    EXPECT_EQ(U"", getClipboardText(b, true));
}

TEST(ClipboardAccess, TextKeptExactly) {
    MemoryBackend b;
    b.putText(U"  第一行\r\n第二行\r\n\t");
    EXPECT_EQ(U"  第一行\r\n第二行\r\n\t", getClipboardText(b, false));
    EXPECT_EQ(U"  第一行\r\n第二行\r\n\t", getClipboardText(b, true)); // no HTML: the plain text
}

TEST(ClipboardAccess, FormattedReadGivesTheFragment) {
    MemoryBackend b;
    b.putHtml(entryFor("<p>段落 <b>粗</b></p>"), U"段落 粗");
    EXPECT_EQ(U"<p>段落 <b>粗</b></p>", getClipboardText(b, true));
    EXPECT_EQ(U"段落 粗", getClipboardText(b, false));
}

TEST(ClipboardAccess, UnreadableHtmlFallsBackToPlainText) {
    MemoryBackend b;
    b.putHtml("Version:1.0\r\nno header here", U"plain");
    EXPECT_EQ(U"plain", getHtmlCliboard(b));
    b.putHtml(entryFor("<b>x</b>"), U"plain");
    b.vanishFormat(b.registerFormat("HTML Format"));
    ReadResult r = readHtmlClipboard(b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(U"", r.text);
}

TEST(ClipboardAccess, FailuresGiveEmptyText) {
    MemoryBackend b;
    b.putText(U"text");
    b.failNextOpens(1);
    ReadResult r = readClipboard(b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(U"", r.text);
    b.failNextCloses(1);
    EXPECT_EQ(U"", getClipboard(b)); // fetched, but the close failed
    EXPECT_EQ(U"text", getClipboard(b));
}

TEST(ClipboardAccess, ClipboardHeldByAnotherThread) {
    MemoryBackend b;
    b.putText(U"text");
    ASSERT_TRUE(b.open());
    std::u32string seen = U"unset";
    std::uint32_t error = 0;
    std::thread other([&] {
        seen = getClipboard(b);
        error = b.lastError();
    });
    other.join();
    b.close();
    EXPECT_EQ(U"", seen);
    EXPECT_EQ(ERROR_ACCESS_DENIED, error);
}

TEST(ClipboardAccess, WriteReplacesContent) {
    MemoryBackend b;
    b.putHtml(entryFor("<b>x</b>"), U"x");
    ASSERT_TRUE(setClipboard(b, U"新\r\n"));
    EXPECT_FALSE(HasHtml(b));
    EXPECT_EQ(U"新\r\n", getClipboard(b));
    ASSERT_TRUE(setClipboard(b, U""));
    EXPECT_EQ(U"", getClipboard(b));
    b.failNextOpens(1);
    EXPECT_FALSE(setClipboard(b, U"lost"));
    EXPECT_EQ(U"", getClipboard(b));
}

TEST(ClipboardAccess, SecondCloseFailsWithClipboardNotOpen) {
    MemoryBackend b;
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.close());
    EXPECT_FALSE(b.close());
    EXPECT_EQ(ERROR_CLIPBOARD_NOT_OPEN, b.lastError());
}

TEST(HtmlRead, RetriesWhileTheClipboardIsHeld) {
    MemoryBackend b;
    b.putHtml(entryFor("<b>x</b>"), U"x");
    b.failNextOpens(5);
    EXPECT_EQ(U"<b>x</b>", GetHtml(b).value_or(U"<none>"));
}

TEST(HtmlRead, RetriesEndWhenTheClipboardStaysHeld) {
    MemoryBackend b;
    b.putHtml(entryFor("<b>x</b>"), U"x");
    b.failNextOpens(1 << 30);
    EXPECT_FALSE(GetHtml(b).has_value());
    // A stop request ends them at once.
    std::atomic<bool> keepGoing{false};
    EXPECT_FALSE(GetHtml(b, &keepGoing).has_value());
}

TEST(HtmlRead, GettersReadWhenUnset) {
    MemoryBackend b;
    b.putHtml(entryFor("<i>y</i>"), U"y");
    HtmlClipboard hc(b);
    EXPECT_EQ(U"<i>y</i>", hc.GetFragment().value_or(U""));
    b.putHtml(entryFor("<i>z</i>"), U"z");
    EXPECT_EQ(U"<i>y</i>", hc.GetSelection().value_or(U"")); // already set: no read
    EXPECT_EQ(U"<i>z</i>", hc.GetSelection(true).value_or(U""));
    EXPECT_EQ(U"about:blank", hc.GetSource().value_or(U""));
}

// "HTML Format" as word processors and Qt write it (no SourceURL, LF line ends) is the
// formatted read; an entry whose offsets contradict each other and that has no fragment
// markers gives the plain text.
TEST(ClipboardAccess, FormattedReadOfEntriesAsProgramsWriteThem) {
    MemoryBackend b;
    const std::string doc = "<html><body><!--StartFragment--><p>段落</p><!--EndFragment--></body></html>";
    std::string header = "Version:0.9\nStartHTML:0000000000\nEndHTML:0000000000\nStartFragment:0000000000\n"
                         "EndFragment:0000000000\n";
    auto put = [&](std::size_t fs, std::size_t fe) {
        auto n = [](std::size_t v) {
            std::string s = std::to_string(v);
            return std::string(10 - s.size(), '0') + s;
        };
        const std::size_t L = header.size();
        std::string h = "Version:0.9\nStartHTML:" + n(L) + "\nEndHTML:" + n(L + doc.size()) +
                        "\nStartFragment:" + n(L + fs) + "\nEndFragment:" + n(L + fe) + "\n";
        b.putHtml(h + doc, U"段落");
    };
    const std::size_t fs = doc.find("<p>"), fe = doc.find("<!--EndFragment");
    put(fs, fe);
    ReadResult r = readHtmlClipboard(b);
    EXPECT_TRUE(r.html);
    EXPECT_EQ(U"<p>段落</p>", r.text);
    put(fe, fs); // start after end: the markers
    EXPECT_EQ(U"<p>段落</p>", readHtmlClipboard(b).text);
    b.putHtml("Version:1.0\r\nStartHTML:0000000090\r\nEndHTML:0000000080\r\nStartFragment:0000000099\r\n"
              "EndFragment:0000000001\r\n<html><body><p>段落</p></body></html>",
              U"段落");
    r = readHtmlClipboard(b);
    EXPECT_FALSE(r.html);
    EXPECT_EQ(U"段落", r.text);
}
