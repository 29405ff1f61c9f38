#pragma once

#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <string>
#include <vector>

#ifndef _WIN32
#include <spawn.h>
#endif

namespace clitest {

// What one run of the real vaultscope-cli left behind.
struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs the program with `args` (argv[1..]), standard input empty, standard
// output and standard error captured apart.
TRun RunCli(const std::vector<std::string>& args);

#ifndef _WIN32
// Starts vaultscope-cli with `args` and the descriptors `actions` set up; the
// caller waits for it.
pid_t SpawnCli(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions);

// The same, with standard error on a pseudo terminal, as in an interactive
// shell; Err holds what the terminal received.
TRun RunCliOnTerminal(const std::vector<std::string>& args);
#endif

// A temporary folder holding one archive written by our own builder.
class TArchiveDir {
  public:
    explicit TArchiveDir(const std::vector<rcftest::FileDescription>& files);
    explicit TArchiveDir(const rcftest::ArchiveDesc& desc);

    const std::string& Archive() const { return FArchive; }
    // A path next to the archive, for destinations and other files.
    std::string Path(const std::string& name) const { return FDir.File(name); }

  private:
    rcftest::TempDir FDir;
    std::string FArchive;
};

// `size` bytes of every value, different for each seed.
std::string Pattern(std::size_t size, unsigned seed);

} // namespace clitest
