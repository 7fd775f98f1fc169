#include "cli/output.h"

#include "base/diagnostics.h"
#include "base/strings.h"

#include <cstdio>
#include <mutex>
#include <optional>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace quenlor::cli {

#ifdef _WIN32

bool ConsoleWriter::write(std::string_view utf8) {
    pending_.append(utf8);
    const std::size_t complete = text::completeUtf8Length(pending_);
    const std::u16string wide = text::toUtf16(text::fromUtf8(std::string_view(pending_).substr(0, complete)));
    pending_.erase(0, complete);
    // A console takes a limited amount at once on older systems: write in slices.
    constexpr std::size_t kSlice = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t n = std::min(kSlice, wide.size() - at);
        // A surrogate pair stays in one slice.
        if (n < wide.size() - at && wide[at + n - 1] >= 0xD800 && wide[at + n - 1] <= 0xDBFF) --n;
        DWORD written = 0;
        if (!WriteConsoleW(console_, reinterpret_cast<const wchar_t*>(wide.data() + at), static_cast<DWORD>(n),
                           &written, nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

void* consoleOf(unsigned long standardHandle) {
    HANDLE h = GetStdHandle(standardHandle);
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle.
    if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return nullptr;
    return h;
}

namespace {

struct Consoles {
    std::mutex mutex;
    std::optional<ConsoleWriter> out, err;
};

Consoles& consoles() {
    static Consoles c;
    return c;
}

} // namespace

void setUpStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    Consoles& c = consoles();
    if (void* h = consoleOf(STD_OUTPUT_HANDLE)) c.out.emplace(h);
    if (void* h = consoleOf(STD_ERROR_HANDLE)) c.err.emplace(h);
    diagnostics::setSink([](std::string_view line) { writeErrorLine(line); });
}

namespace {
// To the console when the stream is one, else the bytes to the stream.
void writeTo(std::optional<ConsoleWriter> Consoles::*console, std::FILE* stream, std::string_view utf8) {
    Consoles& c = consoles();
    const std::lock_guard<std::mutex> lock(c.mutex);
    if (std::optional<ConsoleWriter>& writer = c.*console) {
        writer->write(utf8);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}
} // namespace

void writeOutput(std::string_view utf8) { writeTo(&Consoles::out, stdout, utf8); }

void writeErrorLine(std::string_view utf8) { writeTo(&Consoles::err, stderr, std::string(utf8) + '\n'); }

#else

void setUpStreams() {}

void writeOutput(std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

void writeErrorLine(std::string_view utf8) { diagnostics::toStandardError(utf8); }

#endif

void writeOutput(const std::u32string& text) { writeOutput(text::toUtf8(text)); }

} // namespace quenlor::cli
