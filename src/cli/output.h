#pragma once
// Standard output and standard error of quenlor-cli; what goes there is UTF-8. On Windows,
// where a stream is a console, its text is written through the console's own API as UTF-16,
// so that a console of any code page shows it; to pipes and files (and on other systems)
// the bytes go as they are.
#include <string>
#include <string_view>

namespace quenlor::cli {

// Bytes on standard output, flushed.
void writeOutput(std::string_view utf8);
void writeOutput(const std::u32string& text);
// One line on standard error (the line break is added).
void writeErrorLine(std::string_view utf8);

// Prepares the streams: on Windows binary mode (no CR added to line ends) and the
// consoles behind standard output and error. The library's diagnostics go to standard
// error the same way.
void setUpStreams();

#ifdef _WIN32
// Writes UTF-8 text to a console as UTF-16; a UTF-8 sequence cut at the end of one write is
// completed by the next, and invalid bytes show as U+FFFD.
class ConsoleWriter {
public:
    explicit ConsoleWriter(void* console) : console_(console) {}
    // False when the console took not all of it.
    bool write(std::string_view utf8);

private:
    void* console_;
    std::string pending_;
};
// The console behind a standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE); null when
// that stream is a pipe, a file or nothing.
void* consoleOf(unsigned long standardHandle);
#endif

} // namespace quenlor::cli
