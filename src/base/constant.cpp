#include "base/constant.h"

#include <system_error>
#include <unistd.h>

namespace quenlor::constant {

namespace {

std::filesystem::path executableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) {
        auto canonical = std::filesystem::weakly_canonical(exe, ec);
        if (!ec) exe = canonical;
        auto folder = exe.parent_path();
        if (!folder.empty()) return folder;
    }
    return std::filesystem::current_path(ec);
}

} // namespace

std::filesystem::path STR_SELF_PATH() { return executableFolder(); }

} // namespace quenlor::constant
