#include "core/platform/PlatformProcess.h"

#include "core/platform/WindowsHandles.h"

#include <atomic>
#include <shellapi.h>

void RaiseOpenHandleLimit() {
    // The C runtime's table of descriptors has a fixed size, which
    // OpenHandleLimit reports; the system's own handles know no such limit.
}

std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8Text(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

std::string ProcessIdText() {
    return std::to_string(::GetCurrentProcessId());
}

void LowerThisThreadsPriority() {
    (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

namespace {

// The POSIX numbers of the signals the console's events stand for.
constexpr int kInterruptSignal = 2;  // SIGINT
constexpr int kTerminateSignal = 15; // SIGTERM
constexpr int kHangUpSignal = 1;     // SIGHUP

std::atomic<int> gStopSignal{0};

BOOL WINAPI NoteStopEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        gStopSignal.store(kInterruptSignal, std::memory_order_relaxed);
        return TRUE;
    case CTRL_BREAK_EVENT:
        gStopSignal.store(kTerminateSignal, std::memory_order_relaxed);
        return TRUE;
    default:
        gStopSignal.store(kHangUpSignal, std::memory_order_relaxed);
        // The system ends the process as soon as the handler of a closing
        // console returns: it waits here instead, so that the run stops
        // between files and ends the process itself, within the time the
        // system grants.
        ::Sleep(INFINITE);
        return TRUE;
    }
}

} // namespace

TStopRequests::TStopRequests() {
    gStopSignal = 0;
    ::SetConsoleCtrlHandler(NoteStopEvent, TRUE);
}

TStopRequests::~TStopRequests() {
    ::SetConsoleCtrlHandler(NoteStopEvent, FALSE);
}

int TStopRequests::Caught() {
    return gStopSignal.load(std::memory_order_relaxed);
}
