#include "cli/clirun.h"

#include "common/tempdir.h"

#include <stdexcept>

#ifdef _WIN32
#include "base/platform.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace quenlor::test {

#ifdef _WIN32
CliRun runCli(const std::vector<std::string>& args, const std::string& input) {
    TempDir dir;
    writeBytes(dir / "in", input);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto open = [&](const char* name, bool write) {
        const std::wstring p = (dir / name).wstring();
        return CreateFileW(p.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &inherit,
                           write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = open("in", false), out = open("out", true), err = open("err", true);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open the files of a run");
    const std::wstring program = std::filesystem::path(QUENLOR_CLI).wstring();
    std::wstring commandLine = platform::quoteArgument(program);
    for (const auto& a : args) commandLine += L" " + platform::quoteArgument(platform::wideFromUtf8(a));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // Under Wine on a busy machine a process start now and then fails outright; only the
    // start is tried again (the run itself is never repeated).
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                                 &pi);
        if (!started) error = GetLastError();
    }
    CloseHandle(in), CloseHandle(out), CloseHandle(err);
    if (!started)
        throw std::runtime_error(std::string("cannot start ") + QUENLOR_CLI + " (error " + std::to_string(error) + ")");
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread), CloseHandle(pi.hProcess);
    CliRun r;
    r.exit = static_cast<int>(code);
    r.out = readBytes(dir / "out");
    r.err = readBytes(dir / "err");
    return r;
}
#else
CliRun runCli(const std::vector<std::string>& args, const std::string& input) {
    TempDir dir;
    writeBytes(dir / "in", input);
    const std::string in = (dir / "in").string(), out = (dir / "out").string(), err = (dir / "err").string();

    std::vector<char*> argv;
    std::string program = QUENLOR_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("lost the child " + program);
    }
    CliRun r;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readBytes(out);
    r.err = readBytes(err);
    return r;
}
#endif

std::vector<std::vector<std::string>> recordsOf(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields(1);
    bool open = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        open = true;
        if (c == '\n') {
            rows.push_back(std::move(fields));
            fields.assign(1, {});
            open = false;
        } else if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < out.size()) {
            const char e = out[++i];
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            fields.back() += c;
        }
    }
    if (open) rows.push_back(std::move(fields)); // a last line without its LF
    return rows;
}

} // namespace quenlor::test
