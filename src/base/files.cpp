#include "base/files.h"

#include "base/platform.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>

namespace quenlor::publicMethods {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::u32string normaliseLineEnds(std::u32string s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'\r') {
            out.push_back(U'\n');
            if (i + 1 < s.size() && s[i + 1] == U'\n') ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Empty: the desktop's own opener (xdg-open on Linux, the shell's association on Windows).
std::string g_openCommand;
std::mutex g_openMutex;

std::string utf8Path(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

std::u8string u8(const std::string& s) { return std::u8string(s.begin(), s.end()); }

} // namespace

std::string displayPath(const std::filesystem::path& path) {
    std::filesystem::path shown = path;
    shown.make_preferred();
    return utf8Path(shown);
}

std::string detectEncoding(std::string_view bytes) {
    uchardet_t ud = uchardet_new();
    uchardet_handle_data(ud, bytes.data(), bytes.size());
    uchardet_data_end(ud);
    std::string name = uchardet_get_charset(ud) ? uchardet_get_charset(ud) : "";
    uchardet_delete(ud);
    if (name.empty()) return "utf-8";
    return lower(name);
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + displayPath(path));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + displayPath(path));
    return bytes;
}

std::string detectFileCode(const std::filesystem::path& path) { return detectEncoding(readFileBytes(path)); }

std::u32string decodeText(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::string enc = detectEncoding(bytes);
    // Byte-order marks name their encoding whatever the detector says.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        enc = "utf-8";
    else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        enc = "utf-16le";
    else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        enc = "utf-16be";
    if (enc == "ascii") enc = "utf-8";
    std::string utf8;
    bool ok = platform::decodeToUtf8(enc, bytes, utf8);
    if (!ok) return normaliseLineEnds(text::fromUtf8DropInvalid(bytes));
    std::u32string out = text::fromUtf8(utf8);
    if (!out.empty() && out.front() == 0xFEFF) out.erase(out.begin());
    return normaliseLineEnds(std::move(out));
}

std::u32string getTextfileContent(const std::filesystem::path& path) { return decodeText(readFileBytes(path)); }

namespace {

// Every line feed written as CR LF; one that already follows a CR keeps its pair as it is
// (a text read with CRLF line ends must not come out as CR CR LF).
std::string withCrLf(std::u32string_view textIn, char32_t previous = 0) {
    std::u32string crlf;
    crlf.reserve(textIn.size() + textIn.size() / 16);
    for (char32_t c : textIn) {
        if (c == U'\n' && previous != U'\r') crlf.push_back(U'\r');
        crlf.push_back(c);
        previous = c;
    }
    return text::toUtf8(crlf);
}

// The conversion's name and byte-order mark of one of the program's encodings; false for
// UTF-8 (written as it is) and for names it does not know (unknown set then).
bool iconvTarget(std::string_view encodingIn, std::string& target, std::string& prefix, bool& unknown) {
    const std::string enc = lower(std::string(encodingIn));
    unknown = false;
    if (enc == "utf-8" || enc == "utf8") return false;
    if (enc == "utf-16") {
        target = "UTF-16LE";
        prefix = "\xFF\xFE";
    } else if (enc == "gb2312")
        target = "GB2312";
    else if (enc == "gbk")
        target = "GBK";
    else if (enc == "gb18030")
        target = "GB18030";
    else if (enc == "big5")
        target = "BIG5";
    else
        unknown = true;
    return !unknown;
}

} // namespace

bool encodeText(std::u32string_view textIn, std::string_view encodingIn, std::string& out) {
    std::string utf8 = withCrLf(textIn);
    std::string target, prefix;
    bool unknown = false;
    if (!iconvTarget(encodingIn, target, prefix, unknown)) {
        if (unknown) return false;
        out = std::move(utf8);
        return true;
    }
    std::string body;
    if (!platform::encodeFromUtf8(target, utf8, body)) return false;
    out = prefix + body;
    return true;
}

bool encodeTextReplacing(std::u32string_view textIn, std::string_view encodingIn, std::string& out,
                         std::u32string& replaced) {
    return encodePieceReplacing(textIn, 0, true, encodingIn, out, replaced);
}

bool encodePieceReplacing(std::u32string_view textIn, char32_t previous, bool first, std::string_view encodingIn,
                          std::string& out, std::u32string& replaced) {
    std::string utf8 = withCrLf(textIn, previous);
    std::string target, prefix;
    bool unknown = false;
    if (!iconvTarget(encodingIn, target, prefix, unknown)) {
        if (unknown) return false;
        out = std::move(utf8);
        return true;
    }
    if (!first) prefix.clear();
    std::string body;
    if (platform::encodeFromUtf8(target, utf8, body)) {
        out = prefix + body;
        return true;
    }
    if (!platform::encodeFromUtf8Replacing(target, utf8, body, replaced)) return false;
    out = prefix + body;
    return true;
}

namespace {

constexpr std::string_view kTempSuffix = ".quenlor-tmp";

std::mutex g_cleanMutex;
std::set<std::filesystem::path> g_cleanedFolders;

void cleanFolderOnce(const std::filesystem::path& folder) {
    std::error_code ec;
    auto key = std::filesystem::weakly_canonical(folder, ec);
    if (ec) key = folder;
    {
        std::lock_guard lock(g_cleanMutex);
        if (!g_cleanedFolders.insert(key).second) return;
    }
    removeStaleTemporaryFiles(folder);
}

std::string hex16() {
    static thread_local std::mt19937_64 gen{
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    static const char* digits = "0123456789abcdef";
    std::uint64_t v = gen();
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 0xF];
    return out;
}

bool allOf(std::string_view s, bool (*pred)(char)) {
    if (s.empty()) return false;
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}

} // namespace

bool isTemporaryFileName(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return false;
    // ".<target>.<16 hex digits>.quenlor-tmp"
    if (name.size() > kTempSuffix.size() + 18 && name.substr(name.size() - kTempSuffix.size()) == kTempSuffix) {
        std::string_view rest = name.substr(0, name.size() - kTempSuffix.size());
        std::string_view hex = rest.substr(rest.size() - 16);
        return rest[rest.size() - 17] == '.' &&
               allOf(hex, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }
    // ".<target>.tmp<digits>", as earlier versions named them.
    const std::size_t tmp = name.rfind(".tmp");
    if (tmp == std::string_view::npos || tmp < 2) return false;
    std::string_view digits = name.substr(tmp + 4);
    return digits.size() <= 10 && allOf(digits, [](char c) { return c >= '0' && c <= '9'; });
}

int removeStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds olderThan) {
    int removed = 0;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::error_code e2;
        if (!entry.is_regular_file(e2) || entry.is_symlink(e2)) continue;
        const std::string name = entry.path().filename().string();
        if (!isTemporaryFileName(name)) continue;
        // The older ".<target>.tmp<digits>" form is a shape other programs may use too: it
        // counts only beside the target it was written for.
        if (name.size() < kTempSuffix.size() || name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) {
            const std::string target = name.substr(1, name.rfind(".tmp") - 1);
            if (!std::filesystem::is_regular_file(folder / target, e2)) continue;
        }
        const auto written = entry.last_write_time(e2);
        if (e2 || now - written < olderThan) continue;
        if (std::filesystem::remove(entry.path(), e2)) ++removed;
    }
    if (removed > 0)
        diagnostics::Line() << "removeStaleTemporaryFiles: " << removed << " left by interrupted writes in "
                            << displayPath(folder);
    return removed;
}

std::filesystem::path reserveTemporaryFile(const std::filesystem::path& target, WriteError* error) {
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    cleanFolderOnce(folder);
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto tmp = folder / (std::u8string(u8".") + target.filename().u8string() + u8"." + u8(hex16()) +
                             u8(std::string(kTempSuffix)));
        const auto made = platform::createExclusive(tmp, target, error);
        if (made == platform::Created::Yes) return tmp;
        if (made != platform::Created::Exists) break;
    }
    return {};
}

namespace {

thread_local WriteError t_lastError = WriteError::None;
// Free space below which a failed write counts as a full disk.
constexpr std::uintmax_t kLittleRoom = 1 << 20;
std::atomic<bool> g_waitForReaders{false};

bool failWith(WriteError e) {
    t_lastError = e == WriteError::None ? WriteError::Other : e;
    return false;
}

bool succeeded() {
    t_lastError = WriteError::None;
    return true;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace

void setWaitForReaders(bool wait) { g_waitForReaders = wait; }

WriteError lastWriteError() { return t_lastError; }
void setLastWriteError(WriteError error) { t_lastError = error; }

std::u32string writeErrorText(WriteError error, std::string_view encoding) {
    switch (error) {
    case WriteError::None: return {};
    case WriteError::NoSpace: return U"磁盘空间不足";
    case WriteError::NoPermission: return U"没有写入权限";
    case WriteError::ReadOnlyDisk: return U"磁盘为只读";
    case WriteError::NoFolder: return U"文件夹不存在";
    case WriteError::IsFolder: return U"该名称是一个文件夹";
    case WriteError::Busy: return U"文件被其他程序占用";
    case WriteError::NoReader: return U"没有程序读取该管道";
    case WriteError::Encoding:
        return encoding.empty() ? U"有字符无法以所选编码保存"
                                : U"有字符无法以“" + text::fromUtf8(encoding) + U"”编码保存";
    case WriteError::Other: break;
    }
    return U"写入出错";
}

namespace {

// A target that is no file to replace: a folder is refused, a stream is written into with
// the bytes streamBytes gives. nullopt for a file (there or not yet).
std::optional<bool> writeUnlessFile(const platform::WriteTarget& target,
                                    const std::function<std::optional<std::string>()>& streamBytes) {
    if (target.kind == platform::TargetKind::Folder) return failWith(WriteError::IsFolder);
    if (target.kind != platform::TargetKind::Stream && target.kind != platform::TargetKind::StandardOutput)
        return std::nullopt;
    const std::optional<std::string> bytes = streamBytes();
    if (!bytes) return failWith(WriteError::Other);
    WriteError error = WriteError::None;
    if (!platform::writeStream(target, *bytes, g_waitForReaders, &error)) return failWith(error);
    return succeeded();
}

// A new temporary file beside the file target, in a folder that must exist; empty (the
// error noted) when there is none.
std::filesystem::path temporaryBeside(const platform::WriteTarget& target) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folderOf(target.path), ec)) {
        failWith(WriteError::NoFolder);
        return {};
    }
    WriteError error = WriteError::None;
    auto tmp = reserveTemporaryFile(target.path, &error);
    if (tmp.empty()) failWith(error);
    return tmp;
}

} // namespace

bool writeFileThrough(const std::filesystem::path& path,
                      const std::function<bool(const std::filesystem::path&)>& make) {
    const platform::WriteTarget target = platform::resolveWriteTarget(path);
    // A stream gets the file made beside the other temporary files of the system.
    if (auto streamed = writeUnlessFile(target, [&]() -> std::optional<std::string> {
            std::error_code ec;
            const auto tmp = reserveTemporaryFile(std::filesystem::temp_directory_path(ec) / path.filename());
            if (tmp.empty()) return std::nullopt;
            std::optional<std::string> bytes;
            try {
                if (make(tmp)) bytes = readFileBytes(tmp);
            } catch (const std::runtime_error&) {
            }
            std::filesystem::remove(tmp, ec);
            return bytes;
        }))
        return *streamed;
    const auto tmp = temporaryBeside(target);
    if (tmp.empty()) return false;
    std::error_code ec;
    WriteError error = WriteError::None;
    if (!make(tmp)) {
        std::filesystem::remove(tmp, ec);
        // A writer that gives no reason (the workbook library) failed for want of room
        // when the folder has next to none left.
        const auto room = std::filesystem::space(folderOf(target.path), ec);
        return failWith(!ec && room.available < kLittleRoom ? WriteError::NoSpace : WriteError::Other);
    }
    if (!platform::syncFile(tmp, &error)) {
        std::filesystem::remove(tmp, ec);
        return failWith(error);
    }
    std::filesystem::rename(tmp, target.path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return failWith(WriteError::NoPermission);
    }
    return succeeded();
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const platform::WriteTarget target = platform::resolveWriteTarget(path);
    if (auto streamed = writeUnlessFile(target, [&] { return std::optional<std::string>(bytes); })) return *streamed;
    const auto tmp = temporaryBeside(target);
    if (tmp.empty()) return false;
    WriteError error = WriteError::None;
    if (!platform::writeAndReplace(tmp, target.path, bytes, &error)) return failWith(error);
    return succeeded();
}

bool saveTextFile(const std::filesystem::path& path, std::u32string_view text, std::string_view encoding) {
    std::string bytes;
    if (!encodeText(text, encoding, bytes)) return failWith(WriteError::Encoding);
    return writeFileAtomically(path, bytes);
}

bool saveTextFileReplacing(const std::filesystem::path& path, std::u32string_view text, std::string_view encoding,
                           std::u32string& replaced) {
    std::string bytes;
    if (!encodeTextReplacing(text, encoding, bytes, replaced)) return failWith(WriteError::Encoding);
    return writeFileAtomically(path, bytes);
}

std::string modificationStamp(const std::filesystem::path& path) {
    std::tm local{};
    if (!platform::modificationTime(path, local)) return {};
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local) == 0) return {};
    return buf;
}

bool keepCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
    std::error_code ec;
    if (std::filesystem::exists(copy, ec)) return false;
    std::filesystem::create_hard_link(file, copy, ec);
    if (!ec) return true;
    if (ec == std::errc::file_exists) return false;
    // No second link on this file system: a copy, written whole or not at all.
    const auto tmp = reserveTemporaryFile(copy);
    if (tmp.empty()) return false;
    bool ok = std::filesystem::copy_file(file, tmp, std::filesystem::copy_options::overwrite_existing, ec) &&
              !std::filesystem::exists(copy, ec);
    if (ok) {
        std::filesystem::rename(tmp, copy, ec);
        ok = !ec;
    }
    if (!ok) std::filesystem::remove(tmp, ec);
    return ok;
}

void setOpenCommand(const std::string& command) {
    std::lock_guard lock(g_openMutex);
    g_openCommand = command;
}

namespace {

// Starts the launcher and reports how it ended through done.
bool launch(const std::string& argument, const OpenDone& done) {
    std::string cmd;
    {
        std::lock_guard lock(g_openMutex);
        cmd = g_openCommand;
    }
#ifdef _WIN32
    const std::string launcher = cmd;
#else
    const std::string launcher = cmd.empty() ? std::string("xdg-open") : cmd;
#endif
    int error = 0;
    std::function<void(platform::Exit)> exited;
    if (done)
        exited = [done, launcher](platform::Exit e) {
            OpenOutcome o;
            o.launcher = launcher;
            if (e.status != 0 || e.signal) {
                o.kind = OpenOutcome::Kind::Failed;
                o.code = e.status;
                o.signal = e.signal;
                diagnostics::Line() << "open: " << launcher << (e.signal ? " ended by signal " : " exited with ")
                                    << e.status;
            }
            done(o);
        };
    if (platform::startDetached(cmd, argument, std::move(exited), &error)) return true;
    if (done) done({OpenOutcome::Kind::NotStarted, launcher, error, false});
    return false;
}

} // namespace

bool openFile(const std::filesystem::path& path, OpenDone done) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        diagnostics::Line() << "openFile: no such file: " << displayPath(path);
        if (done) done({OpenOutcome::Kind::Refused, {}, 0, false});
        return false;
    }
    return launch(utf8Path(std::filesystem::absolute(path, ec)), done);
}

bool isWebAddress(std::u32string_view address) {
    std::string a = lower(text::toUtf8(address));
    for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
        if (a.size() > scheme.size() && a.compare(0, scheme.size(), scheme) == 0) {
            // No control characters or blanks inside an address handed to the browser.
            for (unsigned char c : a)
                if (c < 0x21 || c == 0x7F) return false;
            return true;
        }
    }
    return false;
}

bool openWebPage(std::u32string_view address, OpenDone done) {
    if (!isWebAddress(address)) {
        diagnostics::Line() << "openWebPage: refused, not a web address: " << text::toUtf8(address);
        if (done) done({OpenOutcome::Kind::Refused, {}, 0, false});
        return false;
    }
    return launch(text::toUtf8(address), done);
}

} // namespace quenlor::publicMethods
