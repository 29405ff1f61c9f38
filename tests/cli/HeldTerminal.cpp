/*
 * Catches the program in the middle of its first write to standard error and sends it a signal
 * there. The parent stops the output of a pseudo terminal, polls /proc until a thread of the child
 * sits in that write, then signals, resumes the output and collects it. Whether the child was
 * caught or ended first decides where it is reaped.
 */
#include "tests/cli/HeldTerminal.h"

#include "testing/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sched.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace clitest {
namespace {

// /proc/PID/task/TID/syscall of a thread blocked in write(2, ...) starts so:
// the system call's number, then its first argument.
constexpr const char* kWritingToStandardError = "1 0x2 ";

// Looks at each thread, as any may be the one writing. A process already gone leaves nothing to
// iterate over and gives false.
bool WaitsWritingToStandardError(pid_t pid) {
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "syscall");
        std::string line;
        std::getline(in, line);
        if (line.rfind(kWritingToStandardError, 0) == 0) return true;
    }
    return false;
}

} // namespace

TRun RunCliSignalledAtFirstAnnouncement(const std::vector<std::string>& args, int signal) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    // Held at once, by the terminal's own driver: the program's first write
    // to it waits.
    if (tcflow(slave, TCOOFF) != 0) throw std::runtime_error("tcflow failed");
    rcftest::TempDir capture;
    const std::string out = capture.File("out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid = 0;
    try {
        pid = SpawnCli(args, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);

    TRun run;
    bool held = false;
    for (;;) {
        if (WaitsWritingToStandardError(pid)) {
            held = true;
            break;
        }
        int status = 0;
        // Ended before it wrote anything: there is nothing to interrupt.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // This waitpid has reaped the child, so `held` stays false and the child is neither
            // signalled nor waited for again. Death by signal 2 gives -2.
            run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        sched_yield();
    }
    if (held) kill(pid, signal);
    tcflow(slave, TCOON);
    // While this copy of the slave is open, reading the master finds no end. Reading comes before
    // waiting, or a child with much output could block on a full terminal.
    close(slave);
    run.Err = rcftest::ReadAll(master);
    close(master);
    if (held) run.ExitCode = rcftest::WaitForChild(pid);
    run.Out = rcftest::ReadBytes(out);
    return run;
}

} // namespace clitest
