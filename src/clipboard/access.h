#pragma once
// Reading and writing the clipboard as the program does.
//
// The "支持格式文本" state that the listener reads is a std::atomic<bool> owned by the
// main window (written on the GUI thread, read by the listener thread).
#include "clipboard/backend.h"

#include <atomic>
#include <string>

namespace quenlor::clipboard {

// Plain Unicode text; empty text on any failure.
std::u32string getClipboard(Backend& b);
// The fragment of the "HTML Format" entry when the clipboard offers one, otherwise (and
// when the entry cannot be decoded) the plain text; empty text on a failed read.
std::u32string getHtmlCliboard(Backend& b);
// One of the two, as the "支持格式文本" flag says.
std::u32string getClipboardText(Backend& b, bool formatted);
// Empties the clipboard and puts Unicode text on it; false on failure.
bool setClipboard(Backend& b, const std::u32string& text);

// A read with its outcome: ok is false when the clipboard could not be opened, closed or
// read (the text is then empty): its owner did not answer or another program held it,
// a stop cut it short, or the connection is gone. A clipboard without text (a picture)
// reads ok as empty.
struct ReadResult {
    std::u32string text;
    bool ok = false;
    // The text is the fragment of the clipboard's HTML entry (not the plain-text fallback).
    bool html = false;
    // The read failed because a stop cut it short (see ReadBound::stopped()).
    bool stopped = false;
    // The read failed because the clipboard can no longer be reached (Backend::connected()).
    bool lost = false;
};
// Each read runs under a ReadBound of READ_BOUND; keepGoing (may be null) abandons it as
// soon as it turns false.
ReadResult readClipboard(Backend& b, const std::atomic<bool>* keepGoing = nullptr);
ReadResult readHtmlClipboard(Backend& b, const std::atomic<bool>* keepGoing = nullptr);
ReadResult readClipboardText(Backend& b, bool formatted, const std::atomic<bool>* keepGoing = nullptr);

} // namespace quenlor::clipboard
