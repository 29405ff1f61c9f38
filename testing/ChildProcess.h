#pragma once

#include <cerrno>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace rcftest {

// The file actions of a posix_spawn, released on every path.
class TSpawnActions {
  public:
    TSpawnActions() { posix_spawn_file_actions_init(&FActions); }
    ~TSpawnActions() { posix_spawn_file_actions_destroy(&FActions); }
    TSpawnActions(const TSpawnActions&) = delete;
    TSpawnActions& operator=(const TSpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &FActions; }

  private:
    posix_spawn_file_actions_t FActions;
};

// Starts the program at `path` with `args` (argv[1..]) and the descriptors
// `actions` set up; the caller waits for it.
inline pid_t SpawnProgram(const std::string& path, const std::vector<std::string>& args,
                          posix_spawn_file_actions_t* actions) {
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + path);
    return pid;
}

// A child's exit status, or minus the signal that ended it: a signal is no
// exit status, and the sign keeps the two apart.
inline int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Waits for the child and gives ExitCodeOf its status.
inline int WaitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    return ExitCodeOf(status);
}

// Everything `handle` gives until its end; a terminal whose other side closed
// says EIO, which ends it too.
inline std::string ReadAll(int handle) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(handle, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace rcftest
