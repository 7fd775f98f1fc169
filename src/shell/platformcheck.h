#pragma once
// Before the application object is made: which window platform Qt will use, and whether
// its plugin is there. Without it Qt aborts with its own English "could not find the Qt
// platform plugin"; the program says instead, in Chinese and English, what to install.
#include <filesystem>
#include <string>
#include <vector>

namespace quenlor::shell {

struct PlatformFacts {
    std::string qpaPlatform;                          // QT_QPA_PLATFORM ("" when unset)
    std::string display;                              // DISPLAY
    std::string waylandDisplay;                       // WAYLAND_DISPLAY
    std::vector<std::filesystem::path> pluginFolders; // Qt's plugin folders (QT_PLUGIN_PATH, then Qt's own)
};

// The facts of this process.
PlatformFacts currentPlatformFacts();
// The message for a start that cannot work (empty when the platform's plugin is there, or
// when the platform is not one this check knows).
std::string missingPlatformMessage(const PlatformFacts& facts);

} // namespace quenlor::shell
