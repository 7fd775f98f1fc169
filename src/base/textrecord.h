#pragma once
// A text file that holds a growing text followed by one line break (record.txt, the
// auto-save of text capture), written in a chosen encoding. After the first save it grows
// by writing only what changed at its end: the part from the last save whose text is
// unchanged on (what a capture appended; after an undo, nothing but the new end), instead
// of the whole text every time.
//
// Writing at the end is made safe against a kill or a crash: before it, a small state file
// beside the record (".record.txt.quenlor-state") says what the record is to become and
// where its last good state ends; after it, the state file goes. A write that was cut short
// leaves the state file, and repair() (at the next start) cuts the record back to that good
// state, so a torn tail is detected and mended, and what lies before it is never touched.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::publicMethods {

// The text a record is saved from, read by positions of the caller's own (the text box's
// document positions) that grow along the text.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The position after the last character.
    virtual std::size_t end() const = 0;
    // The text from a position on.
    virtual std::u32string textFrom(std::size_t position) const = 0;
};

class TextRecord {
public:
    explicit TextRecord(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    // What repair() found.
    enum class Repair { Nothing, Complete, Repaired, Unknown };
    // Mends a record whose last write was cut short: with no state file, Nothing; when the
    // write had finished after all, Complete; otherwise the record is cut back to its good
    // state and ends with its line break again, Repaired. A record that is shorter than its
    // good state was changed by something else and is left as it is (Unknown). The state
    // file is removed in every case but a failed repair.
    static Repair repair(const std::filesystem::path& file);
    // The state file beside a record.
    static std::filesystem::path stateFile(const std::filesystem::path& file);

    // Saves the source's text and one line break. changedFrom: the first position of the
    // source that changed since the last save (0 for everything). Writes from the last
    // save at or before that position on when it can; otherwise (the first save, another
    // encoding, a record changed by something else, one that is no regular file) the
    // whole record, through a temporary file renamed over it. An empty text and no
    // earlier save writes nothing. Characters the encoding cannot hold are written as "?"
    // and added to replaced. False when the record could not be written (lastWriteError()
    // says why); it then holds what it held after the last save that succeeded, or less
    // when that save was undone.
    bool save(const RecordSource& source, std::size_t changedFrom, const std::string& encoding,
              std::u32string& replaced);
    // An empty text made the record empty (an undo of the only capture).
    bool saveEmpty();
    // Whether this run has written the record.
    bool written() const { return !marks_.empty(); }
    // The next save writes the whole record.
    void forget() { marks_.clear(); }

private:
    // What the record held up to a position of the source after a save.
    struct Mark {
        std::size_t position;
        std::uint64_t bytes; // the bytes of the text up to the position (without the final break)
        char32_t last;       // the character before the position (0 at the start)
    };
    bool saveWhole(const RecordSource& source, std::u32string& replaced);
    bool saveFrom(const Mark& base, const RecordSource& source, std::u32string& replaced);
    // Whether the record is as the last save left it.
    bool unchangedSinceSave() const;
    void noteWritten();

    std::filesystem::path file_;
    std::string encoding_;
    std::vector<Mark> marks_; // in order of position; empty before the first save of a run
    std::uintmax_t size_ = 0;
    std::filesystem::file_time_type time_{};
};

} // namespace quenlor::publicMethods
