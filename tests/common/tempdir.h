#pragma once
// A temporary folder removed at the end of the test.
#include "base/programfolders.h"

#include <filesystem>

namespace quenlor::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The folder as a portable program's folder, and its system.db.
    ProgramFolders folders() const { return ProgramFolders::portable(path_); }
    std::filesystem::path db() const { return folders().database(); }

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& p, const std::string& bytes);
std::string readBytes(const std::filesystem::path& p);

} // namespace quenlor::test
