#pragma once
// A small disk for the tests of a full disk: a tmpfs of the given size mounted on a folder
// of its own, unmounted (with what is on it) at the end. Mounting needs root on Linux;
// ok() is false elsewhere and the test skips.
#include "common/tempdir.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace quenlor::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) {
#ifndef _WIN32
        if (geteuid() != 0) return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
#else
        (void)bytes;
#endif
    }
    ~SmallDisk() {
#ifndef _WIN32
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return mounted_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }
    // Fills the disk up to its last bytes with a file of that name.
    void fill(const std::string& name = "filler") const {
        std::string block(4096, 'x');
        std::FILE* f = std::fopen((dir_.path() / name).string().c_str(), "wb");
        if (!f) return;
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

} // namespace quenlor::test
