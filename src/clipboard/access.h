#pragma once
// Reading and writing the clipboard as the program does.
#include "clipboard/backend.h"

#include <string>

namespace quenlor::clipboard {

// Plain Unicode text; empty text on any failure.
std::u32string getClipboard(Backend& b);
// The fragment of the "HTML Format" entry; empty text on any failure.
std::u32string getHtmlCliboard(Backend& b);
// One of the two, as the "支持格式文本" flag says.
std::u32string getClipboardText(Backend& b, bool formatted);
// Empties the clipboard and puts Unicode text on it; false on failure.
bool setClipboard(Backend& b, const std::u32string& text);

} // namespace quenlor::clipboard
