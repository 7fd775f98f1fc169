#include "base/constant.h"

#include "base/platform.h"

#include <system_error>

namespace quenlor::constant {

namespace {

std::filesystem::path executableFolder() {
    std::error_code ec;
    std::filesystem::path exe = platform::executablePath();
    if (!exe.empty()) {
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
