#pragma once
// The "HTML Format" clipboard entry (CF_HTML): decoding and encoding.
//
// An entry is UTF-8 bytes: a header of "Name:value" lines with byte offsets counted from
// the entry's first byte, then an HTML document whose copied part is the fragment.
#include "clipboard/backend.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::clipboard {

class HtmlClipboard {
public:
    // The two header patterns of the published format, as regular expressions. The decoder
    // takes headers as programs write them, a superset of both (matched by hand, \s being
    // Unicode white space, so any line end): SourceURL may be missing or empty, and an
    // offset may be -1 (no document).
    static constexpr const char* MARKER_BLOCK_EX =
        "Version:(\\S+)\\s+StartHTML:(\\d+)\\s+EndHTML:(\\d+)\\s+StartFragment:(\\d+)\\s+EndFragment:(\\d+)"
        "\\s+StartSelection:(\\d+)\\s+EndSelection:(\\d+)\\s+SourceURL:(\\S+)";
    static constexpr const char* MARKER_BLOCK =
        "Version:(\\S+)\\s+StartHTML:(\\d+)\\s+EndHTML:(\\d+)\\s+StartFragment:(\\d+)\\s+EndFragment:(\\d+)"
        "\\s+SourceURL:(\\S+)";
    // The header the writer produces (printf format: six numbers, then the source).
    static constexpr const char* MARKER_BLOCK_OUTPUT =
        "Version:1.0\r\nStartHTML:%09d\r\nEndHTML:%09d\r\nStartFragment:%09d\r\nEndFragment:%09d\r\n"
        "StartSelection:%09d\r\nEndSelection:%09d\r\nSourceURL:%s\r\n";
    // The document wrapped around a bare fragment (the fragment replaces %s).
    static constexpr const char* DEFAULT_HTML_BODY =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><HTML><HEAD></HEAD><BODY>"
        "<!--StartFragment-->%s<!--EndFragment--></BODY></HTML>";
    // The source written when the caller names none.
    static constexpr const char* DEFAULT_SOURCE = "file:///quenlor/htmlclipboard";
    // Retries of a read while another program holds the clipboard end after this long.
    static constexpr std::chrono::milliseconds RETRY_BUDGET{1000};

    explicit HtmlClipboard(Backend& backend);

    // Fields, unset until an entry was decoded.
    std::optional<std::u32string> html;
    std::optional<std::u32string> fragment;
    std::optional<std::u32string> selection;
    std::optional<std::u32string> source;
    std::optional<std::u32string> htmlClipboardVersion;
    std::optional<std::u32string> prefix;

    // Id of the "HTML Format" clipboard format (registered on first use; 0 on failure).
    std::uint32_t GetCfHtml();
    // Opens the clipboard, lists its formats in the clipboard's order, closes it. Empty
    // when the clipboard cannot be opened.
    std::vector<std::uint32_t> GetAvailableFormats();
    bool HasHtmlFormat();
    // Reads the entry and decodes it. While another program holds the clipboard (error
    // 5) it retries after random pauses of 0-20 ms; after error 1418 or 0 it retries at
    // once (a few times). All retries end after RETRY_BUDGET (sooner under the thread's
    // ReadBound), or as soon as *keepGoing turns false. False when no entry could be
    // read; the fields then stay as they were.
    bool GetFromClipboard();
    // Parses one entry and sets the fields (none when the header is not recognised).
    // Offsets past the data are clamped to its end. A document range that contradicts the
    // entry (in the header, start after end) gives the data after the header; a fragment
    // range that does (also: outside the document, or starting past the data) gives way to
    // the text between the document's fragment markers, or, without markers, leaves every
    // field unset (the formatted read then gives the plain text); either is said in one
    // line on standard error.
    void DecodeClipboardSource(std::string_view data);

    // Each returns its field, reading the clipboard first when the field is unset or
    // empty, or when refresh is asked.
    std::optional<std::u32string> GetHtml(bool refresh = false);
    std::optional<std::u32string> GetFragment(bool refresh = false);
    std::optional<std::u32string> GetSelection(bool refresh = false);
    std::optional<std::u32string> GetSource(bool refresh = false);

    // Writes an entry: the selection defaults to the fragment, the document to
    // DEFAULT_HTML_BODY around the fragment, the source to DEFAULT_SOURCE. The fragment's
    // and the selection's offsets are those of their first occurrence in the document.
    // False when the fragment or the selection does not occur in the document, or the
    // clipboard could not be written.
    bool PutFragment(const std::u32string& fragment, const std::optional<std::u32string>& selection = std::nullopt,
                     const std::optional<std::u32string>& html = std::nullopt,
                     const std::optional<std::u32string>& source = std::nullopt);
    // The entry PutFragment writes, without writing it (empty when it cannot be built).
    static std::string EncodeFragment(const std::u32string& fragment,
                                      const std::optional<std::u32string>& selection = std::nullopt,
                                      const std::optional<std::u32string>& html = std::nullopt,
                                      const std::optional<std::u32string>& source = std::nullopt);
    // Opens, empties, puts the encoded entry as the only entry, closes (also after a
    // failure). Offsets are byte offsets into the UTF-8 document.
    bool PutToClipboard(const std::string& htmlUtf8, std::size_t fragmentStart, std::size_t fragmentEnd,
                        std::size_t selectionStart, std::size_t selectionEnd, const std::string& sourceUtf8);
    // The entry for a UTF-8 document; empty when the document is too large for the
    // nine-digit offsets or an offset lies outside it.
    static std::string EncodeClipboardSource(const std::string& htmlUtf8, std::size_t fragmentStart,
                                             std::size_t fragmentEnd, std::size_t selectionStart,
                                             std::size_t selectionEnd, const std::string& sourceUtf8);

    // An entry for markup another program offered as HTML (X11 "text/html"): a document
    // with <!--StartFragment--> and <!--EndFragment--> markers keeps them as its
    // fragment, anything else is a bare fragment wrapped in DEFAULT_HTML_BODY. A byte
    // order mark picks UTF-16 or UTF-8; a leading <meta charset> tag is dropped.
    static std::string EntryFromMarkup(std::string_view markup, const std::string& sourceUtf8 = "about:blank");
    // The document of an entry as UTF-8 bytes (empty when the header is not recognised).
    static std::string DocumentOfEntry(std::string_view entry);

    // Lets a stopping listener cut the retries short (nullptr: never).
    void setKeepGoing(const std::atomic<bool>* keepGoing) { keepGoing_ = keepGoing; }

private:
    Backend& backend_;
    std::uint32_t cfHtml_ = 0;
    const std::atomic<bool>* keepGoing_ = nullptr;
    std::optional<std::u32string> getField(std::optional<std::u32string> HtmlClipboard::*field, bool refresh);
};

// True when the clipboard offers an "HTML Format" entry (false when it cannot be opened).
bool HasHtml(Backend& backend);
// The fragment of the clipboard's "HTML Format" entry; nothing when there is none, it
// cannot be read or it matches no header pattern.
std::optional<std::u32string> GetHtml(Backend& backend, const std::atomic<bool>* keepGoing = nullptr);
// Puts the fragment on the clipboard, wrapped in the default document.
bool PutHtml(Backend& backend, const std::u32string& fragment);

} // namespace quenlor::clipboard
