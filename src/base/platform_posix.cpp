#include "base/platform.h"

#include "base/strings.h"
#include "base/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <iconv.h>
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

bool decodeToUtf8(std::string_view encoding, std::string_view bytes, std::string& utf8) {
    return iconvAll(std::string(encoding), "UTF-8", bytes, utf8);
}

bool encodeFromUtf8(std::string_view encoding, std::string_view utf8, std::string& bytes) {
    return iconvAll("UTF-8", std::string(encoding), utf8, bytes);
}

bool encodeFromUtf8Replacing(std::string_view encoding, std::string_view utf8, std::string& bytes,
                             std::u32string& replaced) {
    return iconvReplacing(std::string(encoding), std::string(utf8), bytes, replaced);
}

WriteError writeErrorOf(int e) {
    switch (e) {
    case 0: return WriteError::None;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return WriteError::NoSpace;
    case EACCES:
    case EPERM: return WriteError::NoPermission;
    case EROFS: return WriteError::ReadOnlyDisk;
    case ENOENT:
    case ENOTDIR: return WriteError::NoFolder;
    case EISDIR: return WriteError::IsFolder;
    case ENXIO:
    case EPIPE: return WriteError::NoReader;
    case ETXTBSY:
    case EBUSY: return WriteError::Busy;
    default: return WriteError::Other;
    }
}

namespace {

void note(WriteError* error, int e) {
    if (error) *error = writeErrorOf(e);
}

// Writes everything, going on after interruptions and partial writes; err is errno then.
bool writeAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The last name a chain of symbolic links leads to (the name itself when it is no link);
// a chain that loops is cut after 40 links, and the write there fails.
std::filesystem::path followLinks(std::filesystem::path p) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) return p;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p;
}

} // namespace

WriteTarget resolveWriteTarget(const std::filesystem::path& path) {
    WriteTarget t{path, TargetKind::Missing};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Nothing there yet (or a link that leads nowhere): the file is made where the
        // links lead.
        t.path = followLinks(path);
        return t;
    }
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino)
        t.kind = TargetKind::StandardOutput;
    else if (S_ISDIR(st.st_mode))
        t.kind = TargetKind::Folder;
    else if (S_ISREG(st.st_mode))
        t = {followLinks(path), TargetKind::Regular};
    else
        t.kind = TargetKind::Stream;
    return t;
}

bool writeStream(const WriteTarget& target, std::string_view bytes, bool waitForReader, WriteError* error) {
    int err = 0;
    if (target.kind == TargetKind::StandardOutput) {
        if (writeAll(STDOUT_FILENO, bytes, err)) return true;
        note(error, err);
        return false;
    }
    // Opening a FIFO for writing waits until some program opens it for reading: unless
    // told to wait, it is opened without waiting and refused when nobody reads.
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (waitForReader ? 0 : O_NONBLOCK));
    if (fd < 0) {
        note(error, errno);
        return false;
    }
    if (!waitForReader) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    bool ok = writeAll(fd, bytes, err);
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) note(error, err);
    return ok;
}

Created createExclusive(const std::filesystem::path& file, const std::filesystem::path& permissionsFrom,
                        WriteError* error) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return Created::Exists;
        note(error, errno);
        return Created::Failed;
    }
    // Keep the old file's permissions when replacing it.
    struct stat st {};
    if (::stat(permissionsFrom.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    ::close(fd);
    return Created::Yes;
}

bool writeAndReplace(const std::filesystem::path& tmp, const std::filesystem::path& path, std::string_view bytes,
                     WriteError* error) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        note(error, errno);
        ::unlink(tmp.c_str());
        return false;
    }
    int err = 0;
    bool ok = writeAll(fd, bytes, err);
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        note(error, err);
        ::unlink(tmp.c_str());
    }
    return ok;
}

bool rewriteFrom(const std::filesystem::path& file, std::uint64_t offset, std::string_view bytes, WriteError* error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        note(error, errno);
        return false;
    }
    int err = 0;
    bool ok = true;
    if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) ok = false, err = errno;
    if (ok) ok = writeAll(fd, bytes, err);
    if (ok && ::ftruncate(fd, static_cast<off_t>(offset + bytes.size())) != 0) ok = false, err = errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) note(error, err);
    return ok;
}

bool syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFile(const std::filesystem::path& p, WriteError* error) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        note(error, errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) note(error, errno);
    ::close(fd);
    return ok;
}

bool modificationTime(const std::filesystem::path& path, std::tm& local) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return ::localtime_r(&st.st_mtime, &local) != nullptr;
}

bool startDetached(const std::string& programIn, const std::string& arg, std::function<void(Exit)> exited, int* error) {
    const std::string program = programIn.empty() ? "xdg-open" : programIn;
    pid_t pid = 0;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    int rc = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        diagnostics::Line() << "open: " << program << ": " << std::strerror(rc);
        if (error) *error = rc;
        return false;
    }
    // Reap the child in the background so it leaves no zombie, and tell how it ended.
    std::thread([pid, exited = std::move(exited)] {
        int st = 0;
        pid_t r;
        do {
            r = waitpid(pid, &st, 0);
        } while (r < 0 && errno == EINTR);
        Exit e;
        if (r < 0)
            e.status = -1;
        else if (WIFSIGNALED(st))
            e = {WTERMSIG(st), true};
        else if (WIFEXITED(st))
            e.status = WEXITSTATUS(st);
        if (exited) exited(e);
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
