#pragma once
// Makes a file or a folder unwritable for the test process, also when it runs as root (for
// whom permissions do not count): root sets the immutable attribute, anyone else drops the
// write bits. An immutable folder takes no new, renamed or removed entries. The guard
// undoes it so the temporary folder can be removed. On Windows a file is held open with
// read sharing only (no one may write, replace or remove it meanwhile); Windows has no
// read-only folder without access control lists, which Wine does not enforce, so ok()
// is false for a folder there.
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>

namespace quenlor::test {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::filesystem::path p) : path_(std::move(p)) {
        if (std::filesystem::is_directory(path_)) return;
        handle_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~ReadOnlyFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    std::filesystem::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace quenlor::test
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlor::test {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::filesystem::path p)
        : path_(std::move(p)), folder_(std::filesystem::is_directory(path_)) {
        if (geteuid() == 0) {
            immutable_ = setImmutable(true);
            ok_ = immutable_;
        } else {
            ok_ = chmod(path_.c_str(), folder_ ? 0555 : 0444) == 0;
        }
    }
    ~ReadOnlyFile() {
        if (immutable_)
            setImmutable(false);
        else
            chmod(path_.c_str(), folder_ ? 0755 : 0644);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    // False when the file system offers no way to protect the file.
    bool ok() const { return ok_; }

private:
    bool setImmutable(bool on) {
        int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::filesystem::path path_;
    bool folder_ = false;
    bool immutable_ = false;
    bool ok_ = false;
};

} // namespace quenlor::test
#endif
