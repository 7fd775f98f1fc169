#include "base/constant.h"

#include "base/platform.h"

#include <mutex>
#include <optional>
#include <system_error>

namespace quenlor::constant {
namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_selfPath;
std::optional<std::filesystem::path> g_resourcesPath;
} // namespace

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

const std::filesystem::path& STR_SELF_PATH() {
    std::lock_guard lock(g_mutex);
    if (!g_selfPath) g_selfPath = executableFolder();
    return *g_selfPath;
}

void setSelfPath(const std::filesystem::path& folder) {
    std::lock_guard lock(g_mutex);
    g_selfPath = folder;
}

std::filesystem::path resourcesPath() {
    {
        std::lock_guard lock(g_mutex);
        if (g_resourcesPath) return *g_resourcesPath;
    }
    return STR_SELF_PATH();
}

void setResourcesPath(const std::filesystem::path& folder) {
    std::lock_guard lock(g_mutex);
    g_resourcesPath = folder;
}

std::filesystem::path programFile(std::string_view name) {
    return STR_SELF_PATH() / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::filesystem::path imageFile(std::string_view name) {
    return resourcesPath() / std::filesystem::path(std::u8string(STR_IMAGES_DIR.begin(), STR_IMAGES_DIR.end())) /
           std::filesystem::path(std::u8string(name.begin(), name.end()));
}

} // namespace quenlor::constant
