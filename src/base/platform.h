#pragma once
// The operating system's side of the file helpers (platform_posix.cpp, platform_win32.cpp):
// encoding conversion, atomic writes, handing a file or an address to the desktop.
#include <filesystem>
#include <string>
#include <string_view>

namespace quenlor::platform {

// Bytes in the named encoding (a detector's or an encoding list's name, any case) to
// UTF-8; false on an invalid sequence or an encoding this system does not know.
bool decodeToUtf8(std::string_view encoding, std::string_view bytes, std::string& utf8);
// UTF-8 to the named encoding; false when a character cannot be represented in it or the
// encoding is unknown. Nothing is ever replaced by a substitute character.
bool encodeFromUtf8(std::string_view encoding, std::string_view utf8, std::string& bytes);

// Writes the bytes to a new temporary file in the target's folder, flushes it to disk and
// renames it over the target (keeping the old file's permissions); on any failure the
// temporary file is removed and the old file stays as it was.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Creates a new empty file of a random name beside target (with target's permissions when
// it exists) for a writer that renames it over target; empty when none can be made.
std::filesystem::path reserveTempFile(const std::filesystem::path& target);
// Flushes a written file to disk.
bool syncFile(const std::filesystem::path& path);

// Starts program with one argument (UTF-8) without waiting for it; an empty program hands
// the argument to the desktop's default handler. False with a diagnostic line when it
// cannot be started.
bool startDetached(const std::string& program, const std::string& argument);

// The running executable's full path; empty when the system cannot tell.
std::filesystem::path executablePath();

#ifdef _WIN32
// Whether this process can create files in the folder (tried with a temporary file).
bool canWriteFolder(const std::filesystem::path& folder);
// The user's roaming application-data folder (%APPDATA%); empty when unknown.
std::filesystem::path roamingAppData();
#endif

} // namespace quenlor::platform
