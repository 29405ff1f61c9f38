#include "tests/cli/CliRunner.h"

#include "testing/ChildProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace clitest {
namespace {

using rcftest::ReadAll;
using rcftest::TSpawnActions;

} // namespace

pid_t SpawnCli(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<std::string> all{VS_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, VS_CLI_PATH, actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " VS_CLI_PATH);
    return pid;
}

TRun RunCli(const std::vector<std::string>& args) {
    rcftest::TempDir capture;
    const std::string out = capture.File("out");
    const std::string err = capture.File("err");
    TSpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(actions.Get(), 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    TRun run;
    run.ExitCode = rcftest::WaitForChild(SpawnCli(args, actions.Get()));
    run.Out = rcftest::ReadBytes(out);
    run.Err = rcftest::ReadBytes(err);
    return run;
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

TArchiveDir::TArchiveDir(const std::vector<rcftest::FileDescription>& files)
    : TArchiveDir(rcftest::DescribeSimple(files)) {}

TArchiveDir::TArchiveDir(const rcftest::ArchiveDesc& desc) : FArchive(FDir.File("archive.rcf")) {
    rcftest::WriteBytes(FArchive, rcftest::Build(desc));
}

std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xFF);
    return bytes;
}

} // namespace clitest
