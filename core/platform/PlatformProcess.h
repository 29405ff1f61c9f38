#pragma once

#include <string>
#include <vector>

// What the command line and the window ask of the system about their own
// process.

// Lets the process hold as many handles open as it may, for the folders an
// extraction keeps open.
void RaiseOpenHandleLimit();

// The program's arguments after its name, in UTF-8: `argv` as given on
// POSIX; on Windows the wide command line's, as `argv` is in the ANSI code
// page there.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The process's id, as text for names of files.
std::string ProcessIdText();

// Lets the calling thread, and those it starts, give way to the process's
// other threads: work that is wanted soon, but never before the window's.
void LowerThisThreadsPriority();

// While an object lives, the requests to stop that a terminal or the system
// sends (SIGINT, SIGTERM and SIGHUP; on Windows Ctrl+C, Ctrl+Break and the
// console's closing, logging off and shutting down) are noted instead of
// ending the process, so that a run can stop between files. One at a time.
class TStopRequests {
  public:
    TStopRequests();
    ~TStopRequests();
    TStopRequests(const TStopRequests&) = delete;
    TStopRequests& operator=(const TStopRequests&) = delete;

    // The POSIX signal number of the request that came, 0 while none did:
    // on Windows 2 (SIGINT) for Ctrl+C, 15 (SIGTERM) for Ctrl+Break, 1
    // (SIGHUP) for the others, so that the exit status is the same.
    static int Caught();
};
