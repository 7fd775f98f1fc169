#pragma once
// Hands an address or a file to the desktop's launcher and tells, on the GUI thread,
// whether it worked: the launcher's exit status is looked at, not only its start.
#include "base/files.h"

#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class QObject;

namespace quenlor {

using LaunchDone = std::function<void(const publicMethods::OpenOutcome&)>;

// xdg-open runs a browser that was not running yet in its own foreground and ends only
// with it: a launcher still running after this long is taken to have opened the page.
inline constexpr std::chrono::milliseconds LAUNCH_GRACE{3000};

// done runs once on context's thread (never after context is gone): at the launcher's end,
// or with Opened when it is still running after the grace (LAUNCH_GRACE).
void launchWebPage(QObject* context, const std::u32string& address, LaunchDone done);
void launchFile(QObject* context, const std::filesystem::path& file, LaunchDone done);
// Changes the grace for the launches that follow; tests that wait for the launcher's own
// end, however long a loaded machine takes to start it, make it long.
void setLaunchGrace(std::chrono::milliseconds grace);
// What went wrong, for the status line ("xdg-open 返回 3").
QString launchFailureReason(const publicMethods::OpenOutcome& o);

} // namespace quenlor
