#include "base/textrecord.h"
#include "base/diagnostics.h"

#include "base/files.h"
#include "base/platform.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace quenlor::publicMethods {

namespace {

namespace fs = std::filesystem;

// How many of its last bytes tell a finished write from one cut short.
constexpr std::size_t kEndBytes = 16;

// What a write at the end is to make of the record, written before it starts.
struct State {
    std::uint64_t size = 0; // the record's size once written
    std::string end;        // its last bytes then
    std::uint64_t keep = 0; // the bytes before the write, which it never touches
    std::string close;      // the line break that ends the record cut back to keep
};

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::optional<std::string> unhex(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

std::string formatState(const State& s) {
    return "size " + std::to_string(s.size) + "\nend " + hex(s.end) + "\nkeep " + std::to_string(s.keep) + "\nclose " +
           hex(s.close) + "\n";
}

std::optional<State> parseState(const std::string& text) {
    State s;
    std::istringstream in(text);
    std::string key, value;
    int seen = 0;
    while (in >> key >> value) {
        try {
            if (key == "size")
                s.size = std::stoull(value), seen |= 1;
            else if (key == "keep")
                s.keep = std::stoull(value), seen |= 2;
            else if (key == "end" && unhex(value))
                s.end = *unhex(value), seen |= 4;
            else if (key == "close" && unhex(value))
                s.close = *unhex(value), seen |= 8;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (seen != 15 || s.keep > s.size) return std::nullopt;
    return s;
}

// The file's last n bytes (fewer when it is shorter); empty when it cannot be read.
std::string lastBytes(const fs::path& file, std::uintmax_t size, std::size_t n) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::uintmax_t from = size > n ? size - n : 0;
    in.seekg(static_cast<std::streamoff>(from));
    std::string out(static_cast<std::size_t>(size - from), '\0');
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    if (!in) return {};
    return out;
}

void removeState(const fs::path& file) {
    std::error_code ec;
    fs::remove(TextRecord::stateFile(file), ec);
}

// The line break that ends a record whose text ends with `last`.
std::string finalBreak(char32_t last, const std::string& encoding) {
    std::string out;
    std::u32string none;
    encodePieceReplacing(U"\n", last, false, encoding, out, none);
    return out;
}

} // namespace

TextRecord::TextRecord(fs::path file) : file_(std::move(file)) {}

fs::path TextRecord::stateFile(const fs::path& file) {
    return file.parent_path() / (u8"." + file.filename().u8string() + u8".quenlor-state");
}

TextRecord::Repair TextRecord::repair(const fs::path& file) {
    const fs::path statePath = stateFile(file);
    std::error_code ec;
    if (!fs::exists(statePath, ec)) return Repair::Nothing;
    std::optional<State> state;
    try {
        state = parseState(readFileBytes(statePath));
    } catch (const std::runtime_error&) {
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!state || ec) {
        removeState(file);
        return Repair::Unknown;
    }
    if (size == state->size && lastBytes(file, size, state->end.size()) == state->end) {
        removeState(file);
        return Repair::Complete;
    }
    if (size < state->keep) {
        diagnostics::Line() << "record: " << publicMethods::displayPath(file)
                            << " is shorter than its last good state; left as it is";
        removeState(file);
        return Repair::Unknown;
    }
    if (!platform::rewriteFrom(file, state->keep, state->close)) {
        diagnostics::Line() << "record: the torn end of " << publicMethods::displayPath(file)
                            << " could not be cut off";
        return Repair::Unknown;
    }
    diagnostics::Line() << "record: the end an interrupted save left in " << publicMethods::displayPath(file)
                        << " was cut off";
    removeState(file);
    return Repair::Repaired;
}

bool TextRecord::unchangedSinceSave() const {
    std::error_code ec;
    const auto size = fs::file_size(file_, ec);
    if (ec || size != size_) return false;
    const auto time = fs::last_write_time(file_, ec);
    return !ec && time == time_;
}

void TextRecord::noteWritten() {
    std::error_code ec;
    size_ = fs::file_size(file_, ec);
    time_ = fs::last_write_time(file_, ec);
}

bool TextRecord::save(const RecordSource& source, std::size_t changedFrom, const std::string& encoding,
                      std::u32string& replaced) {
    if (source.end() == 0) return true;
    const bool inPlace = encoding == encoding_ && !marks_.empty() && unchangedSinceSave() &&
                         platform::resolveWriteTarget(file_).kind == platform::TargetKind::Regular;
    if (inPlace) {
        // The last save at or before the first change: what the record holds up to it stays.
        auto base = std::upper_bound(marks_.begin(), marks_.end(), changedFrom,
                                     [](std::size_t p, const Mark& m) { return p < m.position; });
        if (base != marks_.begin() && std::prev(base)->position <= source.end()) {
            --base;
            if (base + 1 == marks_.end() && base->position == source.end()) {
                setLastWriteError(WriteError::None);
                return true; // nothing changed since then
            }
            return saveFrom(*base, source, replaced);
        }
    }
    encoding_ = encoding;
    return saveWhole(source, replaced);
}

bool TextRecord::saveWhole(const RecordSource& source, std::u32string& replaced) {
    const std::u32string text = source.textFrom(0);
    std::string bytes;
    if (!encodePieceReplacing(text, 0, true, encoding_, bytes, replaced)) {
        setLastWriteError(WriteError::Encoding);
        return false;
    }
    const std::uint64_t textBytes = bytes.size();
    const char32_t last = text.empty() ? 0 : text.back();
    bytes += finalBreak(last, encoding_);
    marks_.clear();
    removeState(file_);
    if (!writeFileAtomically(file_, bytes)) return false;
    marks_.push_back({source.end(), textBytes, last});
    noteWritten();
    return true;
}

bool TextRecord::saveFrom(const Mark& baseIn, const RecordSource& source, std::u32string& replaced) {
    const Mark base = baseIn;
    const std::u32string tail = source.textFrom(base.position);
    std::string bytes;
    if (!encodePieceReplacing(tail, base.last, false, encoding_, bytes, replaced)) {
        setLastWriteError(WriteError::Encoding);
        return false;
    }
    const std::uint64_t tailBytes = bytes.size();
    const char32_t last = tail.empty() ? base.last : tail.back();
    bytes += finalBreak(last, encoding_);
    State state;
    state.size = base.bytes + bytes.size();
    state.end = bytes.substr(bytes.size() - std::min(kEndBytes, bytes.size()));
    state.keep = base.bytes;
    state.close = finalBreak(base.last, encoding_);
    // The marks after the base stand for text that has changed.
    marks_.erase(std::find_if(marks_.begin(), marks_.end(), [&](const Mark& m) { return m.position > base.position; }),
                 marks_.end());
    const fs::path statePath = stateFile(file_);
    if (!writeFileAtomically(statePath, formatState(state))) return false;
    platform::syncFolder(file_.parent_path());
    WriteError error = WriteError::None;
    if (platform::rewriteFrom(file_, base.bytes, bytes, &error)) {
        removeState(file_);
        marks_.push_back({source.end(), base.bytes + tailBytes, last});
        noteWritten();
        setLastWriteError(WriteError::None);
        return true;
    }
    // Back to the record as it stood up to the base (it needs no more room than it had).
    if (platform::rewriteFrom(file_, base.bytes, state.close)) {
        removeState(file_);
        noteWritten();
    } else {
        marks_.clear(); // the state file stays: the next start mends the record
    }
    setLastWriteError(error == WriteError::None ? WriteError::Other : error);
    return false;
}

bool TextRecord::saveEmpty() {
    removeState(file_);
    marks_.clear();
    return writeFileAtomically(file_, {});
}

} // namespace quenlor::publicMethods
