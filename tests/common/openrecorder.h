#pragma once
// Stands in for the desktop's opener (publicMethods::setOpenCommand): records each file or
// address handed to it, one per line, in a log the test reads, and ends with the exit
// status the test chose. On Linux a shell script; on Windows a copy of the small recorder
// program (open_recorder_win32.cpp) that finds the log's name and its exit status in files
// beside it (a Windows launcher is a program: a Linux one would not start there).
#include "common/tempdir.h"
#include "base/files.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace quenlor::test {

struct OpenRecorder {
    // The recorder is dir/name (".sh" or ".exe" added) and ends with exitStatus: a launcher
    // that fails when it is not 0.
    explicit OpenRecorder(const TempDir& dir, int exitStatus = 0, const std::string& name = "recorder")
        : log(dir / (name + ".opened")) {
#ifdef _WIN32
        const auto program = dir / (name + ".exe");
        std::filesystem::copy_file(QUENLOR_OPEN_RECORDER, program);
        writeBytes(dir / (name + ".exe.log"), utf8(log));
        if (exitStatus != 0) writeBytes(dir / (name + ".exe.exit"), std::to_string(exitStatus));
#else
        const auto program = dir / (name + ".sh");
        writeBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\nexit " +
                                std::to_string(exitStatus) + "\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
#endif
        command = utf8(program);
        publicMethods::setOpenCommand(command);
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
    std::string command; // the recorder's path as handed to setOpenCommand (UTF-8)
};

} // namespace quenlor::test
