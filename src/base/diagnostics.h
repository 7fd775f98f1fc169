#pragma once
// Diagnostics: single lines for whoever runs the program, never shown in a window. Every
// library writes them here, never to standard output (in quenlor-cli standard output
// carries the records). They go to one sink: standard error unless the program installs
// another (the window program sends them to Qt's message log).
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

namespace quenlor::diagnostics {

// Takes one line, without its line break.
using Sink = std::function<void(std::string_view line)>;

// Hands one line to the sink; a line break inside it becomes a blank, so that one report
// stays one line. Safe from any thread (the sink is called under a lock).
void report(std::string_view line);

// Installs a sink and returns the one it replaces; an empty sink stands for standard error.
Sink setSink(Sink sink);

// The default sink: the line and a line break on standard error.
void toStandardError(std::string_view line);

// A line built with <<, reported when it goes out of scope:
//   diagnostics::Line() << "readRules: " << e.what();
class Line {
public:
    Line() = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() { report(text_.str()); }
    template <class T> Line& operator<<(const T& value) {
        text_ << value;
        return *this;
    }

private:
    std::ostringstream text_;
};

// Collects the lines reported while it lives, each followed by a line break, instead of
// passing them on (for tests); the sink before it is restored at its end.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
    Sink previous_;
};

} // namespace quenlor::diagnostics
