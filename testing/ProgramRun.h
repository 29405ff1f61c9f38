#pragma once

#include <string>
#include <vector>

namespace rcftest {

// Runs the program at `path` with `args` (its argv[1..], UTF-8), standard
// input empty and standard output and standard error written to the files
// `outPath` and `errPath`, and waits for it. Gives its exit status, or on
// POSIX minus the signal that ended it.
int RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath);

} // namespace rcftest
