#include "base/platform.h"

#include "base/gb18030.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <utf8.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

namespace quenlor::platform {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool validUtf8(std::string_view bytes) { return utf8::is_valid(bytes.begin(), bytes.end()); }

bool privateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

std::string utf8FromWide(std::wstring_view w) {
    return text::toUtf8(text::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size())));
}

// The code page of an encoding name as the detector or the save dialog gives it; 0 when
// Windows has none for it (the Unicode forms are converted here, GB18030 and GB2312 by
// gb18030.cpp on top of code page 936, since Wine lacks code pages 54936 and 20936).
UINT codePageOf(const std::string& name) {
    static const struct {
        const char* name;
        UINT cp;
    } kPages[] = {
        {"gbk", 936},           {"cp936", 936},         {"windows-936", 936},    {"big5", 950},
        {"cp950", 950},         {"big5-hkscs", 950},    {"shift_jis", 932},      {"sjis", 932},
        {"cp932", 932},         {"euc-jp", 20932},      {"iso-2022-jp", 50220},  {"euc-kr", 949},
        {"uhc", 949},           {"cp949", 949},         {"iso-2022-kr", 50225},  {"hz-gb-2312", 52936},
        {"koi8-r", 20866},      {"koi8-u", 21866},      {"ibm866", 866},         {"cp866", 866},
        {"ibm855", 855},        {"cp855", 855},         {"mac-cyrillic", 10007}, {"maccyrillic", 10007},
        {"tis-620", 874},       {"windows-874", 874},   {"iso-8859-1", 28591},   {"iso-8859-2", 28592},
        {"iso-8859-3", 28593},  {"iso-8859-4", 28594},  {"iso-8859-5", 28595},   {"iso-8859-6", 28596},
        {"iso-8859-7", 28597},  {"iso-8859-8", 28598},  {"iso-8859-9", 28599},   {"iso-8859-13", 28603},
        {"iso-8859-15", 28605}, {"windows-1250", 1250}, {"windows-1251", 1251},  {"windows-1252", 1252},
        {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},  {"windows-1256", 1256},
        {"windows-1257", 1257}, {"windows-1258", 1258},
    };
    for (const auto& p : kPages)
        if (name == p.name) return p.cp;
    return 0;
}

// Strict conversions through a code page: invalid input fails instead of becoming U+FFFD,
// and a character the code page lacks (or only approximates) fails instead of becoming '?'
// or a look-alike: the result must decode back to exactly the input.
bool codePageToWide(UINT cp, std::string_view bytes, std::wstring& out) {
    out.clear();
    if (bytes.empty()) return true;
    if (bytes.size() > 0x7FFFFFFF) return false;
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                      0);
    if (n <= 0) return false;
    out.resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), out.data(), n) ==
           n;
}

bool wideToCodePage(UINT cp, std::wstring_view w, std::string& out) {
    out.clear();
    if (w.empty()) return true;
    if (w.size() > 0x3FFFFFFF) return false;
    // Code pages that allow neither flags nor the default-character report (Windows'
    // documentation lists them); the round trip below catches substitutions there too.
    const bool plain = cp == 65001 || cp == 54936 || cp == 52936 || (cp >= 50220 && cp <= 50229) ||
                       (cp >= 57002 && cp <= 57011) || cp == 42;
    BOOL usedDefault = FALSE;
    const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* used = plain ? nullptr : &usedDefault;
    const int len = static_cast<int>(w.size());
    const int n = WideCharToMultiByte(cp, flags, w.data(), len, nullptr, 0, nullptr, used);
    if (n <= 0 || usedDefault) return false;
    out.resize(static_cast<std::size_t>(n));
    if (WideCharToMultiByte(cp, flags, w.data(), len, out.data(), n, nullptr, used) != n || usedDefault) return false;
    std::wstring back;
    return codePageToWide(cp, out, back) && back == w;
}

// UTF-16 and UTF-32 in either byte order (a leading byte-order mark is kept as U+FEFF,
// as iconv keeps it for the explicit-order names).
bool unicodeToUtf8(std::string_view bytes, int unit, bool bigEndian, std::string& utf8) {
    if (bytes.size() % static_cast<std::size_t>(unit) != 0) return false;
    auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    std::u32string text;
    text.reserve(bytes.size() / static_cast<std::size_t>(unit));
    if (unit == 2) {
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(bigEndian ? (at(i) << 8 | at(i + 1)) : (at(i + 1) << 8 | at(i))));
        // A lone surrogate is invalid input, not a character to replace.
        for (std::size_t i = 0; i < units.size(); ++i) {
            const char16_t u = units[i];
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
                ++i;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return false;
            }
        }
        text = text::fromUtf16(units);
    } else {
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const std::uint32_t c = bigEndian ? (at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3))
                                              : (at(i + 3) << 24 | at(i + 2) << 16 | at(i + 1) << 8 | at(i));
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
            text.push_back(static_cast<char32_t>(c));
        }
    }
    utf8 = text::toUtf8(text);
    return true;
}

bool utf8ToUnicode(std::string_view utf8, int unit, bool bigEndian, std::string& out) {
    out.clear();
    if (!validUtf8(utf8)) return false;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) {
            const int shift = bigEndian ? 8 * (bytes - 1 - b) : 8 * b;
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    };
    const std::u32string text = text::fromUtf8(utf8);
    if (unit == 2) {
        for (char16_t u : text::toUtf16(text)) put(u, 2);
    } else {
        for (char32_t c : text) put(c, 4);
    }
    return true;
}

// GBK and BIG5 as glibc has them: code pages 936 and 950 without their user-defined
// (private-use) areas; BIG5 writes the four box-drawing characters that code page 950
// has twice at their first codes (A2A4..A2A7), as glibc does.
bool encodeBig5(std::string_view utf8, std::string& out) {
    static const struct {
        char32_t c;
        const char* code;
    } kFirst[] = {{U'\u2550', "\xA2\xA4"}, {U'\u255E', "\xA2\xA5"}, {U'\u256A', "\xA2\xA6"}, {U'\u2561', "\xA2\xA7"}};
    out.clear();
    std::u32string run;
    auto flush = [&] {
        if (run.empty()) return true;
        std::string bytes;
        if (!wideToCodePage(950, wideFromUtf8(text::toUtf8(run)), bytes)) return false;
        out += bytes;
        run.clear();
        return true;
    };
    for (char32_t c : text::fromUtf8(utf8)) {
        if (privateUse(c)) return false;
        const char* fixed = nullptr;
        for (const auto& f : kFirst)
            if (f.c == c) fixed = f.code;
        if (!fixed) {
            run.push_back(c);
            continue;
        }
        if (!flush()) return false;
        out += fixed;
    }
    return flush();
}

} // namespace

bool decodeToUtf8(std::string_view encodingIn, std::string_view bytes, std::string& utf8) {
    const std::string encoding = lower(encodingIn);
    utf8.clear();
    if (encoding == "utf-8" || encoding == "utf8" || encoding == "ascii" || encoding == "us-ascii") {
        if (!validUtf8(bytes)) return false;
        if (encoding != "utf-8" && encoding != "utf8")
            for (unsigned char c : bytes)
                if (c >= 0x80) return false;
        utf8.assign(bytes);
        return true;
    }
    if (encoding == "utf-16le" || encoding == "utf-16be" || encoding == "utf-16")
        return unicodeToUtf8(bytes, 2, encoding == "utf-16be", utf8);
    if (encoding == "utf-32le" || encoding == "utf-32be" || encoding == "utf-32")
        return unicodeToUtf8(bytes, 4, encoding == "utf-32be", utf8);
    std::u32string text;
    if (encoding == "gb18030") {
        if (!gb18030::decode(bytes, text)) return false;
        utf8 = text::toUtf8(text);
        return true;
    }
    if (encoding == "gb2312" || encoding == "euc-cn") {
        if (!gb18030::decodeGb2312(bytes, text)) return false;
        utf8 = text::toUtf8(text);
        return true;
    }
    const UINT cp = codePageOf(encoding);
    if (cp == 0 || !IsValidCodePage(cp)) return false;
    std::wstring w;
    if (!codePageToWide(cp, bytes, w)) return false;
    if (cp == 936 || cp == 950)
        for (wchar_t c : w)
            if (privateUse(c)) return false;
    utf8 = utf8FromWide(w);
    return true;
}

bool encodeFromUtf8(std::string_view encodingIn, std::string_view utf8, std::string& bytes) {
    const std::string encoding = lower(encodingIn);
    bytes.clear();
    if (!validUtf8(utf8)) return false;
    if (encoding == "utf-8" || encoding == "utf8") {
        bytes.assign(utf8);
        return true;
    }
    if (encoding == "utf-16le" || encoding == "utf-16be") return utf8ToUnicode(utf8, 2, encoding == "utf-16be", bytes);
    if (encoding == "utf-32le" || encoding == "utf-32be") return utf8ToUnicode(utf8, 4, encoding == "utf-32be", bytes);
    if (encoding == "gb18030") return gb18030::encode(text::fromUtf8(utf8), bytes);
    if (encoding == "gb2312" || encoding == "euc-cn") return gb18030::encodeGb2312(text::fromUtf8(utf8), bytes);
    const UINT cp = codePageOf(encoding);
    if (cp == 0 || !IsValidCodePage(cp)) return false;
    if (cp == 950) return encodeBig5(utf8, bytes);
    const std::wstring w = wideFromUtf8(utf8);
    if (cp == 936)
        for (wchar_t c : w)
            if (privateUse(c)) return false;
    return wideToCodePage(cp, w, bytes);
}

bool encodeFromUtf8Replacing(std::string_view encoding, std::string_view utf8, std::string& bytes,
                             std::u32string& replaced) {
    bytes.clear();
    std::string question;
    if (!encodeFromUtf8(encoding, "?", question)) return false; // unknown encoding
    if (encodeFromUtf8(encoding, utf8, bytes)) return true;
    // Line by line, and one character at a time in a line that does not convert whole.
    const std::u32string text = text::fromUtf8(utf8);
    bytes.clear();
    std::string piece;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(U'\n', start);
        end = end == std::u32string::npos ? text.size() : end + 1;
        const std::u32string_view line(text.data() + start, end - start);
        if (encodeFromUtf8(encoding, text::toUtf8(line), piece)) {
            bytes += piece;
        } else {
            for (char32_t c : line) {
                if (encodeFromUtf8(encoding, text::toUtf8(std::u32string_view(&c, 1)), piece)) {
                    bytes += piece;
                } else {
                    bytes += question;
                    if (replaced.find(c) == std::u32string::npos) replaced.push_back(c);
                }
            }
        }
        start = end;
    }
    return true;
}

WriteError writeErrorOf(int e) {
    switch (static_cast<DWORD>(e)) {
    case ERROR_SUCCESS: return WriteError::None;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return WriteError::NoSpace;
    case ERROR_ACCESS_DENIED: return WriteError::NoPermission;
    case ERROR_WRITE_PROTECT: return WriteError::ReadOnlyDisk;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME: return WriteError::NoFolder;
    case ERROR_DIRECTORY: return WriteError::IsFolder;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return WriteError::Busy;
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED: return WriteError::NoReader;
    default: return WriteError::Other;
    }
}

namespace {

void note(WriteError* error, DWORD e) {
    if (error) *error = writeErrorOf(static_cast<int>(e));
}

bool writeAll(HANDLE h, std::string_view bytes, DWORD& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) {
            err = GetLastError();
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

} // namespace

WriteTarget resolveWriteTarget(const std::filesystem::path& path) {
    // Links are followed to their last name; Windows programs write no FIFOs or devices
    // through a save dialog, so everything else is a file or a folder.
    std::filesystem::path p = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    const auto st = std::filesystem::status(p, ec);
    if (ec || !std::filesystem::exists(st)) return {p, TargetKind::Missing};
    if (std::filesystem::is_directory(st)) return {p, TargetKind::Folder};
    return {p, TargetKind::Regular};
}

bool writeStream(const WriteTarget& target, std::string_view bytes, bool, WriteError* error) {
    HANDLE h = CreateFileW(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note(error, GetLastError());
        return false;
    }
    DWORD err = 0;
    const bool ok = writeAll(h, bytes, err);
    CloseHandle(h);
    if (!ok) note(error, err);
    return ok;
}

Created createExclusive(const std::filesystem::path& file, const std::filesystem::path& permissionsFrom,
                        WriteError* error) {
    (void)permissionsFrom; // Windows files take their folder's access rules
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_EXISTS) return Created::Exists;
        note(error, e);
        return Created::Failed;
    }
    CloseHandle(h);
    return Created::Yes;
}

bool writeAndReplace(const std::filesystem::path& tmp, const std::filesystem::path& path, std::string_view bytes,
                     WriteError* error) {
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note(error, GetLastError());
        DeleteFileW(tmp.c_str());
        return false;
    }
    DWORD err = 0;
    bool ok = writeAll(h, bytes, err);
    if (ok && !FlushFileBuffers(h)) ok = false, err = GetLastError();
    if (!CloseHandle(h) && ok) ok = false, err = GetLastError();
    // A read-only or open target refuses the replacement, as a read-only folder does on Linux.
    if (ok && !MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ok = false, err = GetLastError();
    if (!ok) {
        note(error, err);
        DeleteFileW(tmp.c_str());
    }
    return ok;
}

bool rewriteFrom(const std::filesystem::path& file, std::uint64_t offset, std::string_view bytes, WriteError* error) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note(error, GetLastError());
        return false;
    }
    DWORD err = 0;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    if (!ok) err = GetLastError();
    if (ok) ok = writeAll(h, bytes, err);
    if (ok && !SetEndOfFile(h)) ok = false, err = GetLastError();
    if (ok && !FlushFileBuffers(h)) ok = false, err = GetLastError();
    if (!CloseHandle(h) && ok) ok = false, err = GetLastError();
    if (!ok) note(error, err);
    return ok;
}

bool modificationTime(const std::filesystem::path& path, std::tm& local) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    // FILETIME: 100 ns steps since 1601-01-01 UTC.
    ULARGE_INTEGER t;
    t.LowPart = data.ftLastWriteTime.dwLowDateTime;
    t.HighPart = data.ftLastWriteTime.dwHighDateTime;
    const std::time_t seconds = static_cast<std::time_t>(t.QuadPart / 10000000ULL - 11644473600ULL);
    return localtime_s(&local, &seconds) == 0;
}

bool syncFolder(const std::filesystem::path&) { return true; } // MOVEFILE_WRITE_THROUGH did it

bool syncFile(const std::filesystem::path& p, WriteError* error) {
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note(error, GetLastError());
        return false;
    }
    const bool ok = FlushFileBuffers(h) != 0;
    if (!ok) note(error, GetLastError());
    CloseHandle(h);
    return ok;
}

std::wstring wideFromUtf8(std::string_view utf8) {
    std::u16string u = text::toUtf16(text::fromUtf8(utf8));
    return std::wstring(u.begin(), u.end());
}

std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

bool startDetached(const std::string& program, const std::string& argument, std::function<void(Exit)> exited,
                   int* error) {
    const std::wstring arg = wideFromUtf8(argument);
    if (program.empty()) {
        const auto rc = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", arg.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (rc <= 32) {
            diagnostics::Line() << "open: no program opens " << argument << " (error " << rc << ")";
            if (error) *error = static_cast<int>(rc);
            return false;
        }
        // The shell's answer is all there is to know: it started the associated program
        // (the browser itself, not a launcher like xdg-open, whose exit status says nothing
        // about the page: one that hands the page to its running window ends at once) or
        // handed the request to one already running.
        if (exited) exited(Exit{});
        return true;
    }
    std::wstring commandLine = quoteArgument(wideFromUtf8(program)) + L" " + quoteArgument(arg);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi)) {
        const DWORD e = GetLastError();
        diagnostics::Line() << "open: " << program << ": error " << e;
        if (error) *error = static_cast<int>(e);
        return false;
    }
    CloseHandle(pi.hThread);
    std::thread([process = pi.hProcess, exited = std::move(exited)] {
        WaitForSingleObject(process, INFINITE);
        DWORD code = 0;
        Exit e;
        e.status = GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
        CloseHandle(process);
        if (exited) exited(e);
    }).detach();
    return true;
}

bool canWriteFolder(const std::filesystem::path& folder) {
    std::random_device rd;
    const auto probe = folder / (L".quenlor-write-probe-" + std::to_wstring(rd()));
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::filesystem::path roamingAppData() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (!appData || !*appData) return {};
    std::filesystem::path p(appData);
    return p.is_absolute() ? p : std::filesystem::path();
}

bool inProgramFiles(const std::filesystem::path& folder) {
    const auto lowerWide = [](std::wstring s) {
        if (!s.empty()) CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
        return s;
    };
    const std::filesystem::path f = std::filesystem::path(lowerWide(folder.lexically_normal().wstring()));
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
        const wchar_t* value = _wgetenv(name);
        if (!value || !*value) continue;
        const std::filesystem::path root = std::filesystem::path(lowerWide(value)).lexically_normal();
        if (!root.is_absolute()) continue;
        auto [end, _] = std::mismatch(root.begin(), root.end(), f.begin(), f.end());
        if (end == root.end() || (std::next(end) == root.end() && end->empty())) return true;
    }
    return false;
}

std::filesystem::path executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace quenlor::platform
