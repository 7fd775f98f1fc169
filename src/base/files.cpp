#include "base/files.h"

#include "base/strings.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <random>
#include <thread>
#include <vector>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quenlor::publicMethods {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Converts bytes between two encodings; false on an invalid or unrepresentable sequence.
bool iconvAll(const std::string& from, const std::string& to, std::string_view in, std::string& out) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    out.resize(in.size() * 4 + 16);
    char* inp = const_cast<char*>(in.data());
    size_t inleft = in.size();
    char* outp = out.data();
    size_t outleft = out.size();
    bool ok = true;
    while (inleft > 0) {
        size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                size_t used = outp - out.data();
                out.resize(out.size() * 2);
                outp = out.data() + used;
                outleft = out.size() - used;
                continue;
            }
            ok = false;
            break;
        }
        if (r > 0) { // irreversible conversions count as unrepresentable
            ok = false;
            break;
        }
    }
    if (ok) {
        size_t r = iconv(cd, nullptr, nullptr, &outp, &outleft);
        if (r == static_cast<size_t>(-1)) ok = false;
    }
    out.resize(outp - out.data());
    iconv_close(cd);
    return ok;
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

std::string g_openCommand = "xdg-open";
std::mutex g_openMutex;

bool spawnDetached(const std::string& program, const std::string& arg) {
    pid_t pid = 0;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        std::cout << "open: " << program << ": " << std::strerror(rc) << std::endl;
        return false;
    }
    // Reap the child in the background so it leaves no zombie.
    std::thread([pid] {
        int st = 0;
        waitpid(pid, &st, 0);
    }).detach();
    return true;
}

} // namespace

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
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

std::string detectFileCode(const std::filesystem::path& path) { return detectEncoding(readFileBytes(path)); }

std::u32string decodeText(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::string enc = detectEncoding(bytes);
    // Byte-order marks name their encoding whatever the detector says.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") enc = "utf-8";
    else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") enc = "utf-16le";
    else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") enc = "utf-16be";
    if (enc == "ascii") enc = "utf-8";
    std::string utf8;
    bool ok = iconvAll(enc, "UTF-8", bytes, utf8);
    if (!ok) return normaliseLineEnds(text::fromUtf8DropInvalid(bytes));
    std::u32string out = text::fromUtf8(utf8);
    if (!out.empty() && out.front() == 0xFEFF) out.erase(out.begin());
    return normaliseLineEnds(std::move(out));
}

std::u32string getTextfileContent(const std::filesystem::path& path) { return decodeText(readFileBytes(path)); }

namespace {

std::string withCrLf(std::u32string_view textIn) {
    std::u32string crlf;
    crlf.reserve(textIn.size() + textIn.size() / 16);
    for (char32_t c : textIn) {
        if (c == U'\n') crlf.push_back(U'\r');
        crlf.push_back(c);
    }
    return text::toUtf8(crlf);
}

// The iconv name and byte-order mark of one of the program's encodings; false for UTF-8
// (written as it is) and for names it does not know (unknown set then).
bool iconvTarget(std::string_view encodingIn, std::string& target, std::string& prefix, bool& unknown) {
    const std::string enc = lower(std::string(encodingIn));
    unknown = false;
    if (enc == "utf-8" || enc == "utf8") return false;
    if (enc == "utf-16") {
        target = "UTF-16LE";
        prefix = "\xFF\xFE";
    } else if (enc == "gb2312") target = "GB2312";
    else if (enc == "gbk") target = "GBK";
    else if (enc == "gb18030") target = "GB18030";
    else if (enc == "big5") target = "BIG5";
    else
        unknown = true;
    return !unknown;
}

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Converts UTF-8 to the target, writing "?" for every character it cannot hold and
// collecting those characters once each.
bool iconvReplacing(const std::string& target, const std::string& utf8, std::string& out, std::u32string& replaced) {
    iconv_t cd = iconv_open(target.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string question;
    if (!iconvAll("UTF-8", target, "?", question)) question = "?";
    auto note = [&replaced](char32_t c) {
        if (replaced.find(c) == std::u32string::npos) replaced.push_back(c);
    };
    // One character at a time also tells irreversible conversions apart; it is only needed
    // when the fast pass meets one.
    auto convert = [&](std::string_view in, bool perCharacter) -> std::optional<std::string> {
        std::string result;
        std::size_t pos = 0;
        while (pos < in.size()) {
            const std::size_t len = perCharacter
                                        ? std::min(utf8Length(static_cast<unsigned char>(in[pos])), in.size() - pos)
                                        : in.size() - pos;
            const std::size_t mark = result.size();
            char* inp = const_cast<char*>(in.data() + pos);
            size_t inleft = len;
            bool refused = false;
            while (inleft > 0 && !refused) {
                char buf[4096];
                char* outp = buf;
                size_t outleft = sizeof buf;
                size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
                result.append(buf, static_cast<size_t>(outp - buf));
                if (r == static_cast<size_t>(-1)) {
                    if (errno != E2BIG) refused = true;
                } else if (r > 0) {
                    if (!perCharacter) return std::nullopt;
                    refused = true;
                }
            }
            if (!refused) {
                pos += len;
                continue;
            }
            // The character at `at` cannot be held: "?" stands for it.
            const std::size_t at = perCharacter ? pos : static_cast<size_t>(inp - in.data());
            if (perCharacter) result.resize(mark);
            const std::size_t clen = std::min(utf8Length(static_cast<unsigned char>(in[at])), in.size() - at);
            const std::u32string c = text::fromUtf8(in.substr(at, clen));
            if (!c.empty()) note(c.front());
            result += question;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            pos = at + clen;
        }
        return result;
    };
    std::u32string before = replaced;
    auto fast = convert(utf8, false);
    if (!fast) {
        replaced = before;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        fast = convert(utf8, true);
    }
    iconv_close(cd);
    out = std::move(*fast);
    return true;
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
    if (!iconvAll("UTF-8", target, utf8, body)) return false;
    out = prefix + body;
    return true;
}

bool encodeTextReplacing(std::u32string_view textIn, std::string_view encodingIn, std::string& out,
                         std::u32string& replaced) {
    std::string utf8 = withCrLf(textIn);
    std::string target, prefix;
    bool unknown = false;
    if (!iconvTarget(encodingIn, target, prefix, unknown)) {
        if (unknown) return false;
        out = std::move(utf8);
        return true;
    }
    std::string body;
    if (iconvAll("UTF-8", target, utf8, body)) {
        out = prefix + body;
        return true;
    }
    if (!iconvReplacing(target, utf8, body, replaced)) return false;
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
        if (!isTemporaryFileName(entry.path().filename().string())) continue;
        const auto written = entry.last_write_time(e2);
        if (e2 || now - written < olderThan) continue;
        if (std::filesystem::remove(entry.path(), e2)) ++removed;
    }
    if (removed > 0)
        std::cout << "removeStaleTemporaryFiles: " << removed << " left by interrupted writes in " << folder.string()
                  << std::endl;
    return removed;
}

std::filesystem::path reserveTemporaryFile(const std::filesystem::path& target) {
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    cleanFolderOnce(folder);
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto tmp = folder / ("." + target.filename().string() + "." + hex16() + std::string(kTempSuffix));
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Keep the old file's permissions when replacing it.
            struct stat st {};
            if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
            ::close(fd);
            return tmp;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    auto folder = path.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) return false;
    if (std::filesystem::is_directory(path, ec)) return false;
    const auto tmp = reserveTemporaryFile(path);
    if (tmp.empty()) return false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool saveTextFile(const std::filesystem::path& path, std::u32string_view text, std::string_view encoding) {
    std::string bytes;
    if (!encodeText(text, encoding, bytes)) return false;
    return writeFileAtomically(path, bytes);
}

bool saveTextFileReplacing(const std::filesystem::path& path, std::u32string_view text, std::string_view encoding,
                           std::u32string& replaced) {
    std::string bytes;
    if (!encodeTextReplacing(text, encoding, bytes, replaced)) return false;
    return writeFileAtomically(path, bytes);
}

std::string modificationStamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::tm local{};
    if (!::localtime_r(&st.st_mtime, &local)) return {};
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local) == 0) return {};
    return buf;
}

bool keepCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
    std::error_code ec;
    if (std::filesystem::exists(copy, ec)) return false;
    if (::link(file.c_str(), copy.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    // No second link on this file system: a copy, written whole or not at all.
    const auto tmp = reserveTemporaryFile(copy);
    if (tmp.empty()) return false;
    bool ok = std::filesystem::copy_file(file, tmp, std::filesystem::copy_options::overwrite_existing, ec) &&
              !std::filesystem::exists(copy, ec) && ::rename(tmp.c_str(), copy.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

void setOpenCommand(const std::string& command) {
    std::lock_guard lock(g_openMutex);
    g_openCommand = command;
}

bool openFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::cout << "openFile: no such file: " << path.string() << std::endl;
        return false;
    }
    std::string cmd;
    {
        std::lock_guard lock(g_openMutex);
        cmd = g_openCommand;
    }
    return spawnDetached(cmd, std::filesystem::absolute(path, ec).string());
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

bool openWebPage(std::u32string_view address) {
    if (!isWebAddress(address)) {
        std::cout << "openWebPage: refused, not a web address: " << text::toUtf8(address) << std::endl;
        return false;
    }
    std::string cmd;
    {
        std::lock_guard lock(g_openMutex);
        cmd = g_openCommand;
    }
    return spawnDetached(cmd, text::toUtf8(address));
}

} // namespace quenlor::publicMethods
