// Which start-ups get the program's own "install qt6-wayland" message instead of Qt's abort.
#include "common/tempdir.h"
#include "shell/platformcheck.h"

#include <gtest/gtest.h>

using quenlor::shell::missingPlatformMessage;
using quenlor::shell::PlatformFacts;

TEST(PlatformCheck, APureWaylandSessionWithoutTheWaylandPluginIsToldWhatToInstall) {
    quenlor::test::TempDir withXcb, withBoth;
    std::filesystem::create_directories(withXcb / "platforms");
    quenlor::test::writeBytes(withXcb / "platforms" / "libqxcb.so", "");
    std::filesystem::create_directories(withBoth / "platforms");
    quenlor::test::writeBytes(withBoth / "platforms" / "libqxcb.so", "");
    quenlor::test::writeBytes(withBoth / "platforms" / "libqwayland-generic.so", "");
    struct Case {
        const char* name;
        PlatformFacts facts;
        bool told;
    };
    const Case cases[] = {
        {"pure wayland, no plugin", {"", "", "wayland-1", {withXcb.path()}}, true},
        {"pure wayland, plugin there", {"", "", "wayland-1", {withBoth.path()}}, false},
        {"plugin found in the second folder", {"", "", "wayland-1", {withXcb.path(), withBoth.path()}}, false},
        {"an X display (XWayland)", {"", ":0", "wayland-1", {withXcb.path()}}, false},
        {"no display at all: Qt's own message", {"", "", "", {withXcb.path()}}, false},
        {"wayland named, no plugin", {"wayland", ":0", "wayland-1", {withXcb.path()}}, true},
        {"a list that falls back to X11", {"wayland;xcb", ":0", "wayland-1", {withXcb.path()}}, false},
        {"a list without an X display", {"wayland;xcb", "", "wayland-1", {withXcb.path()}}, true},
        {"another platform", {"offscreen", "", "wayland-1", {withXcb.path()}}, false},
    };
    for (const Case& c : cases) {
        const std::string m = missingPlatformMessage(c.facts);
        EXPECT_EQ(!m.empty(), c.told) << c.name;
        if (c.told) {
            EXPECT_NE(m.find("qt6-wayland"), std::string::npos) << c.name;
            EXPECT_NE(m.find("无法启动"), std::string::npos) << c.name;
            EXPECT_NE(m.find("cannot start"), std::string::npos) << c.name;
        }
    }
}
