/*
 * Runs a program with its standard streams redirected by spawn actions, then waits for its end.
 */
#include "testing/ChildProcess.h"
#include "testing/ProgramRun.h"

#include <fcntl.h>

namespace rcftest {

int RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath) {
    TSpawnActions actions;
    // The actions are carried out in the child, so this process keeps its own streams; output from
    // an earlier run is truncated.
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(actions.Get(), 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return WaitForChild(SpawnProgram(path, args, actions.Get()));
}

} // namespace rcftest
