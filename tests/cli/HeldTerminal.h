#pragma once

#include "tests/cli/CliRunner.h"

#include <string>
#include <vector>

namespace clitest {

// Runs the program with standard error on a terminal whose output is held,
// as ^S holds it, so that the progress line of the first announcement keeps
// the run inside that announcement. Once a thread of the program is seen
// waiting in that write, `signal` is sent, the output let go and the run
// followed to its end; Err holds what the terminal received.
TRun RunCliSignalledAtFirstAnnouncement(const std::vector<std::string>& args, int signal);

} // namespace clitest
