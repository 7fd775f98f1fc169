#include "base/platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <iostream>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quenlor::platform {

namespace {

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

} // namespace

bool decodeToUtf8(std::string_view encoding, std::string_view bytes, std::string& utf8) {
    return iconvAll(std::string(encoding), "UTF-8", bytes, utf8);
}

bool encodeFromUtf8(std::string_view encoding, std::string_view utf8, std::string& bytes) {
    return iconvAll("UTF-8", std::string(encoding), utf8, bytes);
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

std::filesystem::path reserveTempFile(const std::filesystem::path& target) {
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto tmp = folder / ("." + target.filename().string() + ".tmp" + std::to_string(rd()));
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            struct stat st {};
            if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
            ::close(fd);
            return tmp;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

bool syncFile(const std::filesystem::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool startDetached(const std::string& programIn, const std::string& arg) {
    const std::string program = programIn.empty() ? "xdg-open" : programIn;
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

std::filesystem::path executablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe;
}

} // namespace quenlor::platform
