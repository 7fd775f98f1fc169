#pragma once
// The input of a command, read one way for every command: the file named on the command
// line, or standard input when none is named (or "-"). Bytes are taken as they are; text
// is UTF-8 with every invalid sequence replaced by U+FFFD. A file or stream that cannot be
// read is a failure "cannot read NAME" (exit 1).
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor::cli {

class Input {
public:
    // Opens the input; a file that cannot be opened is a failure.
    explicit Input(const std::optional<std::string>& file);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // What messages call it: the file as named, or "standard input".
    const std::string& name() const { return name_; }

    // The rest of the input as bytes, or as text decoded block by block (a text of many
    // megabytes is never held twice).
    std::string bytes();
    std::u32string text();
    // The rest of the input in blocks of at most blockBytes, each decoded as it comes: take
    // gets the text of each block, a UTF-8 sequence cut at a block's end completed from the
    // next (so that memory stays small whatever the size of the input).
    void textBlocks(std::size_t blockBytes, const std::function<void(const std::u32string&)>& take);

    // Random access for a reader on several threads: the size and bytes [at, at + n). A
    // regular file is read where it lies (on POSIX systems); any other input is read into
    // memory at the first call of size().
    std::size_t size();
    bool readAt(std::size_t at, std::size_t n, char* out) const;

private:
    // Reads up to n bytes at the current position; 0 at the end. A read error is a failure.
    std::size_t read(char* out, std::size_t n);
    [[noreturn]] void unreadable() const;

    std::string name_;
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    std::optional<std::size_t> regularSize_; // the size of a regular file
    bool positioned_ = false;                // readAt reads the file where it lies
    std::optional<std::string> held_;        // the whole input, once read into memory
    std::size_t heldAt_ = 0;                 // how much of held_ bytes()/text() have taken
};

} // namespace quenlor::cli
