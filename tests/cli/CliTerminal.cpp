#include "testing/ChildProcess.h"
#include "tests/cli/CliRunner.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Runs of the program on a pseudo terminal, and started for the caller to
// signal: POSIX alone.
namespace clitest {
namespace {

using rcftest::ReadAll;
using rcftest::TSpawnActions;

} // namespace

pid_t SpawnCli(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    return rcftest::SpawnProgram(VS_CLI_PATH, args, actions);
}

TRun RunCliOnTerminal(const std::vector<std::string>& args) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    rcftest::TempDir capture;
    const std::string out = capture.File("out");
    TSpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(actions.Get(), slave, 2);
    posix_spawn_file_actions_addclose(actions.Get(), master);
    const pid_t pid = SpawnCli(args, actions.Get());
    close(slave);
    TRun run;
    // Read while the program runs, so a full terminal buffer never stalls it.
    run.Err = ReadAll(master);
    close(master);
    run.ExitCode = rcftest::WaitForChild(pid);
    run.Out = rcftest::ReadBytes(out);
    return run;
}

} // namespace clitest
