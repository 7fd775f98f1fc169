#include "cli/clirun.h"

#include "common/tempdir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

extern char** environ;

namespace quenlor::test {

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
