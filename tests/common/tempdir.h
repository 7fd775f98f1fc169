#pragma once
// A temporary folder removed at the end of the test; also sets it as the program folder.
#include <filesystem>

namespace quenlor::test {

class TempDir {
public:
    explicit TempDir(bool asProgramFolder = true);
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& p, const std::string& bytes);
std::string readBytes(const std::filesystem::path& p);

} // namespace quenlor::test
