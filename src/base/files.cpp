#include "base/files.h"

#include "base/strings.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <mutex>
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

bool encodeText(std::u32string_view textIn, std::string_view encodingIn, std::string& out) {
    std::u32string crlf;
    crlf.reserve(textIn.size() + textIn.size() / 16);
    for (char32_t c : textIn) {
        if (c == U'\n') crlf.push_back(U'\r');
        crlf.push_back(c);
    }
    std::string utf8 = text::toUtf8(crlf);
    std::string enc = lower(std::string(encodingIn));
    if (enc == "utf-8" || enc == "utf8") {
        out = std::move(utf8);
        return true;
    }
    std::string target;
    std::string prefix;
    if (enc == "utf-16") {
        target = "UTF-16LE";
        prefix = "\xFF\xFE";
    } else if (enc == "gb2312") target = "GB2312";
    else if (enc == "gbk") target = "GBK";
    else if (enc == "gb18030") target = "GB18030";
    else if (enc == "big5") target = "BIG5";
    else return false;
    std::string body;
    if (!iconvAll("UTF-8", target, utf8, body)) return false;
    out = prefix + body;
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    auto folder = path.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) return false;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::random_device rd;
    std::string tmpName = "." + path.filename().string() + ".tmp" + std::to_string(rd());
    auto tmp = folder / tmpName;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Keep the old file's permissions when replacing it.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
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
