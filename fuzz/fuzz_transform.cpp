// Fuzzes the Simplified/Traditional converter, the stage's patterns and the substitution
// template. Input: one selector byte, then up to three NUL-separated UTF-8 parts.
#include "transform/langconv.h"
#include "transform/stage.h"
#include "transform/width.h"
#include "capturebudget.h"
#include "base/strings.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quenlor;

static int runOne(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::u32string> parts;
    std::size_t pos = 0;
    while (parts.size() < 2) {
        const std::size_t nul = rest.find('\0', pos);
        if (nul == std::string::npos) break;
        parts.push_back(text::fromUtf8(rest.substr(pos, nul - pos)));
        pos = nul + 1;
    }
    parts.push_back(text::fromUtf8(rest.substr(pos)));
    const std::u32string& subject = parts.back();

    switch (selector % 4) {
    case 0: {
        // Conversions keep the length of the text.
        const std::u32string a = publicMethods::convertS2T(subject);
        const std::u32string b = publicMethods::convertT2S(subject);
        if (a.size() != subject.size() || b.size() != subject.size()) std::abort();
        break;
    }
    case 1: {
        // Escaping then unescaping gives the text back.
        const int model = selector & 4 ? 1 : 0;
        if (publicMethods::convertHtmlEscape(publicMethods::convertHtmlChar(subject, model)) != subject) std::abort();
        (void)publicMethods::convertQ2B(subject, parts.front());
        (void)publicMethods::convertB2Q(subject, parts.front());
        break;
    }
    case 2: {
        if (parts.size() < 3) break;
        std::u32string error;
        const std::u32string out = transform::regexReplace(subject, parts[0], parts[1], selector & 4, &error);
        if (!error.empty() && out != subject) std::abort();
        break;
    }
    default: {
        transform::StageOptions o;
        o.filterOrder = 1;
        o.filterMode = selector & 4 ? 1 : 0;
        o.filterCode = parts.front();
        o.convertOrder = 1;
        o.conversion = (selector >> 3) % transform::kConversionCount;
        o.replaceOrder = 1;
        o.find = parts.size() > 1 ? parts[1] : std::u32string();
        o.regular = selector & 128;
        transform::StageReport r;
        (void)transform::baseSetupChange(subject, 1, o, &r);
        break;
    }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quenlor::fuzz::underCaptureBudget(runOne, data, size);
}
