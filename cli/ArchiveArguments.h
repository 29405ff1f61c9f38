#pragma once

#include "cli/CliOutput.h"

#include <functional>
#include <string>
#include <vector>

// The archives that the command line names.
struct TArchiveArguments {
    std::vector<std::string> Archives;
    // A host folder could not be read, or holds no archive; it was reported.
    bool Incomplete = false;
};

// A host folder stands for every file below it, at any depth, whose name ends
// in .rcf in any case, sorted by path; any other argument is an archive as it
// stands, so that a missing one fails with its own reason when opened.
TArchiveArguments ArchivesOfArguments(const std::vector<std::string>& arguments);

// The exit status of several runs: the worst of theirs, in the order 0, 3
// (incomplete), 1 (failure), 2 (wrong usage), then stopped by a signal.
TExitCode WorseExit(TExitCode a, TExitCode b);

// Runs `command`; what it throws becomes a message and an exit status. With an
// `archive`, a message that does not start with its path is given it, so that
// over several archives each message says which it is about.
TExitCode RunGuarded(const std::function<TExitCode()>& command, const std::string& archive = {});

// Runs `command` once for each archive, in order, each guarded on its own so
// that one that fails leaves the others to run; the worst exit status, and
// failure when `arguments` was incomplete. Over several archives each
// message names its archive.
TExitCode
RunEachArchive(const TArchiveArguments& arguments,
               const std::function<TExitCode(const std::string& archive, std::size_t index)>& command);

// The line that heads one archive's report when there are several, `shown`
// being the number of reports before it: a blank line before every one but the
// first, as head(1) does.
std::string ArchiveHeading(const std::string& archive, std::size_t shown);
