#pragma once
// Shared file helpers: reading text files of unknown encoding, writing text in a chosen
// encoding (atomically: a temporary file renamed over the target), keeping copies of
// files, opening files and web addresses with the system's programs.
#include "base/platform.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
// As encodeText, but a character the encoding cannot hold is written as "?" and added to
// replaced (each character once, in the order of first appearance). False only for an
// unknown encoding.
bool encodeTextReplacing(std::u32string_view text, std::string_view encoding, std::string& out,
                         std::u32string& replaced);
// As encodeTextReplacing, for a piece of a file that follows the character `previous`
// (0 at the start): a LF right after a CR stays as it is, and only the first piece of a
// file (first) gets the byte-order mark.
bool encodePieceReplacing(std::u32string_view text, char32_t previous, bool first, std::string_view encoding,
                          std::string& out, std::u32string& replaced);

// Every write below goes through to what the name stands for: a symbolic link is followed
// and the file it leads to is replaced atomically (the link stays, the file keeps its
// permissions); a FIFO, a device or the process's own standard output is written into
// directly, never renamed over. A FIFO that no program reads is refused at once, unless
// the process waits for readers (the command line does, as shell tools do).
void setWaitForReaders(bool wait);

// Why the last write of this thread failed (WriteError::None after one that succeeded).
using platform::WriteError;
WriteError lastWriteError();
// Sets what lastWriteError() answers (for the writers built on these helpers).
void setLastWriteError(WriteError error);
// The cause in words for a message ("磁盘空间不足", "没有写入权限", ...); for Encoding the
// encoding is named. Empty for None.
std::u32string writeErrorText(WriteError error, std::string_view encoding = {});

// Writes the text; false when the file cannot be written or a character cannot be
// represented. The old file stays whole on any failure.
bool saveTextFile(const std::filesystem::path& path, std::u32string_view text, std::string_view encoding = "UTF-8");
// As saveTextFile, with the characters the encoding cannot hold written as "?" and named in
// replaced (encodeTextReplacing). False when the file cannot be written.
bool saveTextFileReplacing(const std::filesystem::path& path, std::u32string_view text, std::string_view encoding,
                           std::u32string& replaced);
// Writes bytes atomically (temporary file in the target's folder, then rename).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// Writes a file that `make` writes into the (new, empty) temporary file it is given, as
// writeFileAtomically writes bytes; make answers whether it succeeded.
bool writeFileThrough(const std::filesystem::path& path, const std::function<bool(const std::filesystem::path&)>& make);

// Temporary files of the atomic writes: ".<target name>.<16 hex digits>.quenlor-tmp" beside
// the target. Creates a new one (permissions of the target when it exists) and returns its
// path; empty on failure. The first reservation in a folder during a run removes the
// stale temporary files there (removeStaleTemporaryFiles), left by writes that were killed.
std::filesystem::path reserveTemporaryFile(const std::filesystem::path& target, WriteError* error = nullptr);
// Whether a file name is one of those temporary names (or the ".<name>.tmp<digits>" of
// earlier versions).
bool isTemporaryFileName(std::string_view name);
// Removes the temporary files in the folder that are older than olderThan (a write still
// under way in another instance is younger); one of the earlier versions' form only when its
// target is there beside it. Returns how many were removed.
int removeStaleTemporaryFiles(const std::filesystem::path& folder,
                              std::chrono::seconds olderThan = std::chrono::seconds(60));

// The modification time of a file as local time "YYYYMMDD-HHMMSS"; empty when it cannot
// be read.
std::string modificationStamp(const std::filesystem::path& path);
// Keeps the file also under the name copy (in the same folder): a second link to the same
// data where the file system allows it, else a copy written atomically. An existing copy
// is never replaced (false then).
bool keepCopy(const std::filesystem::path& file, const std::filesystem::path& copy);
// Reads the whole file; throws std::runtime_error on failure.
std::string readFileBytes(const std::filesystem::path& path);

// A path as messages show it: UTF-8, with the platform's own separators (backslashes on
// Windows, where file dialogs and Qt hand out forward slashes).
std::string displayPath(const std::filesystem::path& path);

// How handing a file or an address to the desktop ended.
struct OpenOutcome {
    enum class Kind {
        Opened,     // the launcher ended with success (or the shell took it over)
        NotStarted, // the launcher could not be started (code: the system's error number;
                    // with no launcher, the Windows shell's answer: SE_ERR_NOASSOC, ...)
        Failed,     // the launcher ended with a failure (code: its exit status or signal)
        Refused,    // not an existing file, not a web address: nothing was started
    };
    Kind kind = Kind::Opened;
    std::string launcher; // the program that was started ("" for the shell's own handler)
    int code = 0;
    bool signal = false; // Failed: code is the signal that ended the launcher
};
using OpenDone = std::function<void(const OpenOutcome&)>;

// Opens an existing file with the program the system associates with it. False when
// nothing was started. done, when given, gets the outcome once, from another thread or
// (when nothing was started) before the call returns.
bool openFile(const std::filesystem::path& path, OpenDone done = {});
// Hands an http, https or ftp address to the default web browser; anything else is
// refused with a diagnostic line. done as for openFile.
bool openWebPage(std::u32string_view address, OpenDone done = {});
bool isWebAddress(std::u32string_view address);

// The program that hands files and addresses to the desktop (xdg-open by default);
// tests replace it with a recorder.
void setOpenCommand(const std::string& command);

} // namespace quenlor::publicMethods
