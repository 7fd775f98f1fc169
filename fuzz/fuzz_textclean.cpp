// HTML cleaning and interception of arbitrary input with arbitrary options. The first
// bytes choose the options and the keywords; the rest is the captured text.
#include "textcapture/textclean.h"
#include "capturebudget.h"
#include "base/strings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace quenlor;

namespace {

// Takes a field ending at a NUL byte (or the end) off the front of the input.
std::string_view takeField(std::string_view& in) {
    std::size_t nul = in.find('\0');
    std::string_view field = in.substr(0, nul);
    in.remove_prefix(nul == std::string_view::npos ? in.size() : nul + 1);
    return field;
}

} // namespace

static int runOne(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    textcapture::TextOptions o;
    unsigned char flags = static_cast<unsigned char>(in[0]);
    o.cleanHtml = flags & 1;
    o.blankLink = flags & 2;
    o.blankIndent = flags & 4;
    o.index.enter = flags & 8;
    o.intercept.model = static_cast<unsigned char>(in[1]) % 11;
    o.intercept.matchHandle = static_cast<unsigned char>(in[2]) % 4;
    o.intercept.includeHandle = static_cast<unsigned char>(in[2]) / 4 % 4;
    o.intercept.length1 = 1 + static_cast<unsigned char>(in[3]) % 120;
    o.intercept.length2 = 1 + static_cast<unsigned char>(in[4]) % 120;
    o.index.counter = static_cast<unsigned char>(in[5]) * 97;
    o.index.startIndex = static_cast<unsigned char>(in[5]) * 41;
    in.remove_prefix(6);
    o.intercept.key1 = text::fromUtf8(takeField(in));
    o.intercept.key2 = text::fromUtf8(takeField(in));
    o.index.style = text::fromUtf8(takeField(in));
    std::u32string subject = text::fromUtf8(in);

    std::u32string html = textcapture::getHtml2Text(subject);
    std::u32string cut = textcapture::interceptText(subject, o.intercept);
    std::u32string piece = textcapture::getTextContent(subject, o);
    // Interception keeps parts of the text: disjoint pieces joined by line breaks.
    if (cut.size() > subject.size() * 2 + 1) __builtin_trap();
    (void)html;
    (void)piece;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quenlor::fuzz::underCaptureBudget(runOne, data, size);
}
