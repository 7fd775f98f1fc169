// Random rules and texts through the link engine: the first bytes pick the rule's
// numbers (and whether the text is read as formatted text), then NUL-separated
// expression, domain, keywords and text. The same text also goes through a capture of two
// rules whose links bound each other's windows.
#include "linkcapture/capture.h"
#include "linkcapture/engine.h"
#include "linkcapture/tablealgo.h"
#include "capturebudget.h"
#include "base/strings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static int runOne(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    using namespace quenlor;
    linkcapture::LinkRule r;
    r.excLocat = data[0] % 4;
    r.pwLocat = data[1] % 4;
    r.remarks = data[2] % 8;
    std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t nul = rest.find('\0', from);
        if (nul == std::string::npos) break;
        parts.push_back(rest.substr(from, nul - from));
        from = nul + 1;
    }
    std::u32string textPart = text::fromUtf8(rest.substr(std::min(from, rest.size())));
    parts.resize(4);
    r.expression = text::fromUtf8(parts[0]);
    r.domain = text::fromUtf8(parts[1]);
    r.extraction = text::fromUtf8(parts[2]);
    r.password = text::fromUtf8(parts[3]);
    r.name = U"F";
    linkcapture::CaptureOptions options;
    options.formatted = (data[2] & 8) != 0;
    const linkcapture::LinkCapture one = linkcapture::getHyperlinksInfo(textPart, r, options);
    std::vector<linkcapture::LinkRow> rows;
    for (const auto& rec : one.records) {
        if (rec.position >= textPart.size()) __builtin_trap();
        rows.push_back({0, rec.link, rec.code, rec.remarks, rec.type});
    }
    (void)linkcapture::cleanRepeat(rows);
    // A second rule that finds whole links of any host, with the other locations.
    linkcapture::LinkRule other = r;
    other.name = U"G";
    other.expression = U"https?://*";
    other.domain.clear();
    other.excLocat = data[1] % 4;
    other.pwLocat = data[0] % 4;
    const auto both = linkcapture::applyRules(textPart, {r, other}, options);
    for (const auto& rec : both.records)
        if (rec.position >= textPart.size()) __builtin_trap();
    (void)linkcapture::rectifyDomain(r.domain);
    (void)linkcapture::getRemarks(textPart, data[0] * 7u, r.remarks);
    (void)linkcapture::stripLineIndent(textPart);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return quenlor::fuzz::underCaptureBudget(runOne, data, size);
}
