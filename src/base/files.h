#pragma once
// Shared file helpers: reading text files of unknown encoding, writing text in a chosen
// encoding (atomically: a temporary file renamed over the target), opening files and
// web addresses with the system's programs.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenlor::publicMethods {

// Name of the guessed encoding of the file's bytes; "utf-8" when no guess is made.
// Throws std::runtime_error when the file cannot be read.
std::string detectFileCode(const std::filesystem::path& path);
std::string detectEncoding(std::string_view bytes);

// The whole file as text: decoded with the guessed encoding, CR LF and lone CR made LF,
// no byte-order mark; bytes invalid in that encoding fall back to UTF-8 with the
// invalid sequences dropped. Throws std::runtime_error when the file cannot be read.
std::u32string getTextfileContent(const std::filesystem::path& path);
std::u32string decodeText(std::string_view bytes);

// Encodes text (LF written as CR LF) in "UTF-8" (no BOM), "UTF-16" (LE with BOM),
// "GB2312", "GBK", "GB18030" or "BIG5". False when a character cannot be represented
// or the encoding is unknown.
bool encodeText(std::u32string_view text, std::string_view encoding, std::string& out);

// Writes the text; false when the file cannot be written or a character cannot be
// represented. The old file stays whole on any failure.
bool saveTextFile(const std::filesystem::path& path, std::u32string_view text,
                  std::string_view encoding = "UTF-8");
// Writes bytes atomically (temporary file in the target's folder, then rename).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// Reads the whole file; throws std::runtime_error on failure.
std::string readFileBytes(const std::filesystem::path& path);

// Opens an existing file with the program the system associates with it.
bool openFile(const std::filesystem::path& path);
// Hands an http, https or ftp address to the default web browser; anything else is
// refused with a diagnostic line.
bool openWebPage(std::u32string_view address);
bool isWebAddress(std::u32string_view address);

// The program that hands files and addresses to the desktop (xdg-open by default);
// tests replace it with a recorder.
void setOpenCommand(const std::string& command);

} // namespace quenlor::publicMethods
