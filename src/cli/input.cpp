#include "cli/input.h"

#include "base/strings.h"
#include "cli/cliutil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quenlor::cli {

namespace {

constexpr std::size_t kBlock = 1u << 20;

// The size of an open regular file; none for a directory, a pipe, a terminal.
std::optional<std::size_t> regularSize(std::FILE* f) {
#ifdef _WIN32
    struct _stat64 st;
    if (_fstat64(_fileno(f), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG) return std::size_t(st.st_size);
#else
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) return std::size_t(st.st_size);
#endif
    return std::nullopt;
}

} // namespace

Input::Input(const std::optional<std::string>& file) {
    if (!file || *file == "-") {
        name_ = "standard input";
        file_ = stdin;
        return;
    }
    name_ = *file;
#ifdef _WIN32
    file_ = _wfopen(pathArg(*file).c_str(), L"rb");
#else
    file_ = std::fopen(file->c_str(), "rb");
#endif
    if (!file_) unreadable();
    owned_ = true;
    regularSize_ = regularSize(file_);
#ifndef _WIN32
    positioned_ = regularSize_.has_value();
#endif
}

Input::~Input() {
    if (owned_) std::fclose(file_);
}

void Input::unreadable() const { throw failure("cannot read " + name_); }

std::size_t Input::read(char* out, std::size_t n) {
    if (held_) {
        const std::size_t got = std::min(n, held_->size() - heldAt_);
        std::memcpy(out, held_->data() + heldAt_, got);
        heldAt_ += got;
        return got;
    }
    const std::size_t got = std::fread(out, 1, n, file_);
    if (got == 0 && std::ferror(file_)) unreadable();
    return got;
}

std::string Input::bytes() {
    if (held_) {
        std::string rest = held_->substr(heldAt_);
        heldAt_ = held_->size();
        return rest;
    }
    // Read in large blocks straight into the string: a file's is sized to the file at once
    // (one read fills it), standard input's grows by doubling.
    std::string out;
    std::size_t used = 0;
    if (regularSize_ && *regularSize_ > 0) out.resize(*regularSize_ + 1);
    for (;;) {
        if (used == out.size()) out.resize(std::max<std::size_t>(2 * out.size(), kBlock));
        const std::size_t got = read(out.data() + used, out.size() - used);
        if (got == 0) break;
        used += got;
    }
    out.resize(used);
    return out;
}

std::u32string Input::text() {
    text::Utf8Decoder decoder(regularSize_.value_or(0));
    std::string block(kBlock, '\0');
    while (const std::size_t got = read(block.data(), block.size()))
        decoder.append(std::string_view(block).substr(0, got));
    return decoder.take();
}

void Input::textBlocks(std::size_t blockBytes, const std::function<void(const std::u32string&)>& take) {
    // The buffers live through the loop, so that their memory is reused block after block.
    std::string carry, bytes;
    std::string block(std::max<std::size_t>(blockBytes, 4), '\0');
    std::u32string decoded;
    for (;;) {
        const std::size_t n = read(block.data(), block.size());
        bytes.assign(carry);
        bytes.append(block, 0, n);
        carry.clear();
        if (n > 0) { // an incomplete UTF-8 sequence at the end waits for the next block
            carry.assign(bytes, text::completeUtf8Length(bytes));
            bytes.resize(bytes.size() - carry.size());
        }
        text::assignFromUtf8(decoded, bytes);
        take(decoded);
        if (n == 0) break;
    }
}

std::size_t Input::size() {
    if (positioned_) return *regularSize_;
    if (!held_) {
        held_ = bytes();
        heldAt_ = 0;
    }
    return held_->size();
}

bool Input::readAt(std::size_t at, std::size_t n, char* out) const {
#ifndef _WIN32
    if (positioned_) {
        if (at > *regularSize_ || n > *regularSize_ - at) return false;
        while (n > 0) {
            const ssize_t got = ::pread(fileno(file_), out, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            out += got;
            at += static_cast<std::size_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }
#endif
    if (!held_ || at > held_->size() || n > held_->size() - at) return false;
    std::memcpy(out, held_->data() + at, n);
    return true;
}

} // namespace quenlor::cli
