#include "shell/platformcheck.h"

#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quenlor::shell {

namespace {

bool hasPlugin(const PlatformFacts& f, std::string_view prefix) {
    std::error_code ec;
    for (const auto& folder : f.pluginFolders) {
        for (const auto& e : std::filesystem::directory_iterator(folder / "platforms", ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) return true;
        }
    }
    return false;
}

} // namespace

PlatformFacts currentPlatformFacts() {
    PlatformFacts f;
    f.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    f.display = qEnvironmentVariable("DISPLAY").toStdString();
    f.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    for (const QString& p : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        f.pluginFolders.emplace_back(p.toStdString());
    f.pluginFolders.emplace_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
    return f;
}

std::string missingPlatformMessage(const PlatformFacts& f) {
    // Only a session without an X display needs the Wayland plugin: with one, the window
    // opens on X11 (the program names xcb itself, see main).
    std::string wanted = f.qpaPlatform;
    if (wanted.empty()) {
        if (!f.display.empty() || f.waylandDisplay.empty()) return {};
        wanted = "wayland";
    }
    // A list ("wayland;xcb") works when any of its platforms can.
    std::size_t start = 0;
    bool waylandAsked = false;
    while (start <= wanted.size()) {
        std::size_t end = wanted.find(';', start);
        if (end == std::string::npos) end = wanted.size();
        std::string name = wanted.substr(start, end - start);
        if (const auto colon = name.find(':'); colon != std::string::npos) name.resize(colon); // "wayland:opts"
        if (name.rfind("wayland", 0) == 0) {
            if (hasPlugin(f, "libqwayland")) return {};
            waylandAsked = true;
        } else if (name == "xcb") {
            if (!f.display.empty() && hasPlugin(f, "libqxcb")) return {};
        } else if (!name.empty()) {
            return {}; // another platform (offscreen, vnc...): Qt's own message is the right one
        }
        start = end + 1;
    }
    if (!waylandAsked) return {};
    return "Quenlor 无法启动：这是没有 X11 显示的 Wayland 桌面，而 Qt 的 Wayland 平台插件没有安装。\n"
           "请安装 qt6-wayland 软件包（例如：sudo apt install qt6-wayland），或安装 XWayland 后重新登录。\n"
           "Quenlor cannot start: this Wayland desktop has no X11 display, and Qt's Wayland platform plugin is "
           "not installed.\n"
           "Install the package qt6-wayland (for example: sudo apt install qt6-wayland), or install XWayland and "
           "log in again.\n";
}

} // namespace quenlor::shell
