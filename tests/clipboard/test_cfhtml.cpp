// The "HTML Format" codec: decoding a table of entries, the writer's offsets, and a
// round trip through a clipboard backend.
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/memory/memorybackend.h"
#include "base/strings.h"
#include "common/casetable.h"
#include "clipboard/casekeys.h"

#include <gtest/gtest.h>

#include <regex>

using namespace quenlor::clipboard;

namespace {

std::string u8(const std::optional<std::u32string>& s) {
    return s ? quenlor::text::toUtf8(*s) : std::string("<unset>");
}

// The number after "Name:" in an entry's header.
std::size_t headerNumber(const std::string& entry, const std::string& name) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(entry, m, std::regex(name + ":(\\d+)\\r\\n"))) << name;
    return m.empty() ? 0 : std::stoul(m[1]);
}

} // namespace

TEST(CfHtmlDecode, CaseTable) {
    for (const auto& c : quenlor::test::loadCases(quenlor::test::dataFile("cfhtml_decode.cases"),
                                                  quenlor::test::casekeys::cfhtmlDecode)) {
        MemoryBackend b;
        HtmlClipboard hc(b);
        hc.DecodeClipboardSource(c.at("entry"));
        if (c.has("unset")) {
            EXPECT_EQ(c.at("unset"), "yes");
            EXPECT_FALSE(hc.html || hc.fragment || hc.selection || hc.source || hc.htmlClipboardVersion || hc.prefix);
            continue;
        }
        EXPECT_TRUE(hc.prefix.has_value());
        if (c.has("html")) {
            EXPECT_EQ(c.at("html"), u8(hc.html));
        }
        if (c.has("fragment")) {
            EXPECT_EQ(c.at("fragment"), u8(hc.fragment));
        }
        if (c.has("selection")) {
            EXPECT_EQ(c.at("selection"), u8(hc.selection));
        }
        if (c.has("source")) {
            EXPECT_EQ(c.at("source"), u8(hc.source));
        }
        if (c.has("version")) {
            EXPECT_EQ(c.at("version"), u8(hc.htmlClipboardVersion));
        }
        if (c.has("prefix")) {
            EXPECT_EQ(c.at("prefix"), u8(hc.prefix));
        }
    }
}

TEST(CfHtmlDecode, InvalidUtf8InARangeIsReplaced) {
    std::string doc = "<p>\xff\xfe ok \xe4\xb8</p>";
    std::string entry = HtmlClipboard::EncodeClipboardSource(doc, 3, doc.size() - 4, 3, doc.size() - 4, "x");
    ASSERT_FALSE(entry.empty());
    MemoryBackend b;
    HtmlClipboard hc(b);
    hc.DecodeClipboardSource(entry);
    EXPECT_EQ(U"\uFFFD\uFFFD ok \uFFFD", hc.fragment.value_or(U"<unset>"));
}

TEST(CfHtmlDecode, LargeEntry) {
    std::string doc = "<!--StartFragment-->" + std::string(50 * 1024 * 1024, 'a') + "<!--EndFragment-->";
    std::string entry = HtmlClipboard::EncodeClipboardSource(doc, 20, doc.size() - 18, 20, doc.size() - 18, "x");
    MemoryBackend b;
    HtmlClipboard hc(b);
    hc.DecodeClipboardSource(entry);
    ASSERT_TRUE(hc.fragment.has_value());
    EXPECT_EQ(50u * 1024 * 1024, hc.fragment->size());
}

TEST(CfHtmlEncode, BareFragmentOffsets) {
    MemoryBackend b;
    ASSERT_TRUE(PutHtml(b, U"<b>粗体</b>"));
    ASSERT_TRUE(b.open());
    auto entry = b.getData(b.registerFormat("HTML Format"));
    b.close();
    ASSERT_TRUE(entry.has_value());
    std::size_t startHtml = headerNumber(*entry, "StartHTML");
    std::size_t startFragment = headerNumber(*entry, "StartFragment");
    // StartHTML is the header's own length.
    EXPECT_EQ(entry->find("<!DOCTYPE"), startHtml);
    EXPECT_EQ(entry->size(), headerNumber(*entry, "EndHTML"));
    EXPECT_EQ(entry->find("<!--StartFragment-->") + std::string("<!--StartFragment-->").size(), startFragment);
    EXPECT_EQ(entry->find("<!--EndFragment-->"), headerNumber(*entry, "EndFragment"));
    EXPECT_EQ(startFragment, headerNumber(*entry, "StartSelection"));
    EXPECT_NE(std::string::npos, entry->find(std::string("SourceURL:") + HtmlClipboard::DEFAULT_SOURCE + "\r\n"));
    EXPECT_EQ(0u, entry->find("Version:1.0\r\n"));
}

TEST(CfHtmlEncode, GivenDocumentAndSelectionUseFirstOccurrence) {
    MemoryBackend b;
    HtmlClipboard writer(b);
    ASSERT_TRUE(writer.PutFragment(U"<i>二</i>", U"二", U"<p>一二</p><i>二</i>", U"https://example.com/"));
    HtmlClipboard reader(b);
    ASSERT_TRUE(reader.GetFromClipboard());
    EXPECT_EQ(U"<i>二</i>", reader.fragment.value_or(U""));
    EXPECT_EQ(U"二", reader.selection.value_or(U"")); // first occurrence: inside <p>
    EXPECT_EQ(U"<p>一二</p><i>二</i>", reader.html.value_or(U""));
    EXPECT_EQ(U"https://example.com/", reader.source.value_or(U""));
}

TEST(CfHtmlEncode, FragmentMissingFromDocumentIsNotWritten) {
    MemoryBackend b;
    b.putText(U"kept");
    HtmlClipboard writer(b);
    EXPECT_FALSE(writer.PutFragment(U"<b>x</b>", std::nullopt, U"<p>other</p>"));
    EXPECT_EQ(U"kept", getClipboard(b));
}

TEST(CfHtmlEncode, SourceThatNoReaderAccepts) {
    EXPECT_TRUE(HtmlClipboard::EncodeClipboardSource("<b>x</b>", 0, 8, 0, 8, "").empty());
    EXPECT_TRUE(HtmlClipboard::EncodeClipboardSource("<b>x</b>", 0, 8, 0, 8, "a b").empty());
    EXPECT_TRUE(HtmlClipboard::EncodeClipboardSource("<b>x</b>", 0, 9, 0, 8, "x").empty());
}

TEST(CfHtmlRoundTrip, PutFragmentThenGetHtml) {
    MemoryBackend b;
    const std::u32string fragment = U"<p>第一段\r\n<a href=\"https://example.com/?a=1&b=2\">链接</a></p>";
    ASSERT_TRUE(PutHtml(b, fragment));
    EXPECT_TRUE(HasHtml(b));
    EXPECT_EQ(fragment, GetHtml(b).value_or(U"<none>"));
    EXPECT_EQ(fragment, getHtmlCliboard(b));
}

TEST(CfHtmlFromMarkup, OtherProgramsMarkup) {
    MemoryBackend b;
    HtmlClipboard hc(b);
    // A bare fragment, as most X11 programs offer text/html.
    hc.DecodeClipboardSource(HtmlClipboard::EntryFromMarkup("<meta charset='utf-8'><b>你好</b>"));
    EXPECT_EQ(U"<b>你好</b>", hc.fragment.value_or(U""));
    EXPECT_EQ(U"about:blank", hc.source.value_or(U""));
    // A document with fragment markers keeps them.
    hc.DecodeClipboardSource(
        HtmlClipboard::EntryFromMarkup("<html><body>前<!--StartFragment--><i>x</i><!--EndFragment--></body></html>"));
    EXPECT_EQ(U"<i>x</i>", hc.fragment.value_or(U""));
    EXPECT_EQ(U"<html><body>前<!--StartFragment--><i>x</i><!--EndFragment--></body></html>", hc.html.value_or(U""));
    // UTF-16 with a byte order mark.
    hc.DecodeClipboardSource(HtmlClipboard::EntryFromMarkup(std::string("\xff\xfe<\0b\0>\0`O}Y<\0/\0b\0>\0", 20)));
    EXPECT_EQ(U"<b>你好</b>", hc.fragment.value_or(U""));
}
