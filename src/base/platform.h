#pragma once
// The operating system's side of the file helpers (platform_posix.cpp, platform_win32.cpp):
// encoding conversion, atomic writes, handing a file or an address to the desktop.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quenlor::platform {

// Bytes in the named encoding (a detector's or an encoding list's name, any case) to
// UTF-8; false on an invalid sequence or an encoding this system does not know.
bool decodeToUtf8(std::string_view encoding, std::string_view bytes, std::string& utf8);
// UTF-8 to the named encoding; false when a character cannot be represented in it or the
// encoding is unknown. Nothing is ever replaced by a substitute character.
bool encodeFromUtf8(std::string_view encoding, std::string_view utf8, std::string& bytes);

// As encodeFromUtf8, but a character the encoding cannot hold is written as "?" and added
// to replaced (each once, in the order of first appearance). False only for an unknown
// encoding.
bool encodeFromUtf8Replacing(std::string_view encoding, std::string_view utf8, std::string& bytes,
                             std::u32string& replaced);

// Why a write failed, as the messages name it.
enum class WriteError {
    None,
    NoSpace,      // the disk (or the user's quota) is full
    NoPermission, // the file or its folder may not be written
    ReadOnlyDisk, // the file system is mounted read-only
    NoFolder,     // the folder does not exist
    IsFolder,     // the target is a folder
    Busy,         // another program holds the file (Windows)
    NoReader,     // a pipe that no program reads
    Encoding,     // a character the encoding cannot hold, or an unknown encoding
    Other,
};
// The error of a failed system call (errno, or GetLastError() on Windows) as a WriteError.
WriteError writeErrorOf(int systemError);

// What a path names when written, its symbolic links followed. Regular files (and names
// that do not exist yet) are replaced whole by renaming a temporary file over `path`, the
// file the links lead to; what is no regular file (a FIFO, a device, the process's own
// standard output) is written into directly.
enum class TargetKind { Missing, Regular, Folder, Stream, StandardOutput };
struct WriteTarget {
    std::filesystem::path path; // the name to replace: links followed to their last name
    TargetKind kind = TargetKind::Missing;
};
WriteTarget resolveWriteTarget(const std::filesystem::path& path);
// Writes the bytes into a stream target. A FIFO that no program has open for reading
// fails at once (NoReader) unless waitForReader, in which case the write waits for one.
bool writeStream(const WriteTarget& target, std::string_view bytes, bool waitForReader, WriteError* error);

// Creates the file, which must not exist yet, empty (with the permissions of
// permissionsFrom when that exists).
enum class Created { Yes, Exists, Failed };
Created createExclusive(const std::filesystem::path& file, const std::filesystem::path& permissionsFrom,
                        WriteError* error = nullptr);
// Writes the bytes into the (new, empty) temporary file, flushes it to disk and renames it
// over target; on any failure the temporary file is removed and target stays as it was.
bool writeAndReplace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                     std::string_view bytes, WriteError* error = nullptr);
// Writes the bytes into the existing file from `offset` on, ends the file right after them
// and flushes it to disk (the growing of a record file). What lies before offset is never
// touched; a failure may leave anything after it. Overwriting before growing, it needs no
// room on the disk to write what was there already (a record cut back on a full disk).
bool rewriteFrom(const std::filesystem::path& file, std::uint64_t offset, std::string_view bytes,
                 WriteError* error = nullptr);
// Flushes a folder's entries (a file renamed into it) to disk; Windows needs nothing.
bool syncFolder(const std::filesystem::path& folder);
// Flushes a written file to disk.
bool syncFile(const std::filesystem::path& path, WriteError* error = nullptr);
// The file's modification time in local time; false when it cannot be read.
bool modificationTime(const std::filesystem::path& path, std::tm& local);

// How a started program ended: exit status 0 is success; signal is set when a signal
// ended it (status then holds the signal's number).
struct Exit {
    int status = 0;
    bool signal = false;
};
// Starts program with one argument (UTF-8) without waiting for it; an empty program hands
// the argument to the desktop's default handler (xdg-open; on Windows the shell). False
// with a diagnostic line when it cannot be started (error, when given, gets the system's
// error number, or the Windows shell's answer). exited, when given, is called once, from
// another thread, when the program has ended (on Windows with the shell: before the call
// returns, once the shell has accepted; there is no process of ours to wait for).
bool startDetached(const std::string& program, const std::string& argument, std::function<void(Exit)> exited = {},
                   int* error = nullptr);

// The running executable's full path; empty when the system cannot tell.
std::filesystem::path executablePath();

#ifdef _WIN32
// UTF-8 as the UTF-16 of the wide Windows API.
std::wstring wideFromUtf8(std::string_view utf8);
// One argument of a command line, quoted so that CommandLineToArgvW (and the C runtime)
// read it back as it was.
std::wstring quoteArgument(const std::wstring& argument);
// Whether this process can create files in the folder (tried with a temporary file).
bool canWriteFolder(const std::filesystem::path& folder);
// The user's roaming application-data folder (%APPDATA%); empty when unknown.
std::filesystem::path roamingAppData();
// Whether the folder is %ProgramFiles%, %ProgramFiles(x86)% or %ProgramW6432%, or lies
// below one of them (compared without regard to case).
bool inProgramFiles(const std::filesystem::path& folder);
#endif

} // namespace quenlor::platform
