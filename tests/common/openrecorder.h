#pragma once
// Stands in for the desktop's opener (publicMethods::setOpenCommand): records each file or
// address handed to it, one per line, in a log the test reads. On Linux a shell script; on
// Windows a copy of the small recorder program (open_recorder_win32.cpp) that finds the
// log's name in a file beside it.
#include "common/tempdir.h"
#include "base/files.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace quenlor::test {

struct OpenRecorder {
    explicit OpenRecorder(const TempDir& dir) : log(dir / "opened.log") {
#ifdef _WIN32
        const auto program = dir / "recorder.exe";
        std::filesystem::copy_file(QUENLOR_OPEN_RECORDER, program);
        writeBytes(dir / "recorder.exe.log", utf8(log));
        publicMethods::setOpenCommand(utf8(program));
#else
        const auto script = dir / "recorder.sh";
        writeBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        publicMethods::setOpenCommand(script.string());
#endif
    }
    ~OpenRecorder() { publicMethods::setOpenCommand(""); }
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;

    // Waits (bounded) for the recorder to have run. The log exists as soon as the recorder
    // opens it, before its line is written: only whole lines count.
    std::string opened(int waitMs = 5000) const {
        std::string got;
        for (int i = 0; i <= waitMs / 25; ++i) {
            if (std::filesystem::exists(log)) {
                got = readBytes(log);
                if (!got.empty() && got.back() == '\n') return got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return got;
    }
    static std::string utf8(const std::filesystem::path& p) {
        const std::u8string u = p.u8string();
        return std::string(u.begin(), u.end());
    }
    std::filesystem::path log;
};

} // namespace quenlor::test
