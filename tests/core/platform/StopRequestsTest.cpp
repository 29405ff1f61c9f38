#include "core/platform/PlatformProcess.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

struct TStopCase {
    const char* What;
    int Sent; // the signal, or on Windows the console's event
    int Caught;
};

#ifdef _WIN32
const TStopCase kCases[] = {{"Ctrl+C", CTRL_C_EVENT, 2}, {"Ctrl+Break", CTRL_BREAK_EVENT, 15}};

// The console's events reach the handler on a thread of their own.
bool Send(int event) {
    if (::GenerateConsoleCtrlEvent(static_cast<DWORD>(event), 0) == 0) return false;
    for (int wait = 0; wait < 100 && TStopRequests::Caught() == 0; ++wait)
        ::Sleep(10);
    return true;
}
#else
const TStopCase kCases[] = {{"SIGINT", SIGINT, 2}, {"SIGTERM", SIGTERM, 15}, {"SIGHUP", SIGHUP, 1}};

bool Send(int signal) {
    return std::raise(signal) == 0;
}
#endif

// Each request is noted as the POSIX signal it stands for, and only while
// the object lives; a new object starts with none.
TEST(StopRequests, EachRequestIsNotedAsItsSignalWhileTheObjectLives) {
    for (const TStopCase& c : kCases) {
        SCOPED_TRACE(c.What);
        const TStopRequests requests;
        EXPECT_EQ(TStopRequests::Caught(), 0);
        if (!Send(c.Sent)) GTEST_SKIP() << "this process has no console to send " << c.What << " through";
        EXPECT_EQ(TStopRequests::Caught(), c.Caught);
    }
    const TStopRequests again;
    EXPECT_EQ(TStopRequests::Caught(), 0);
}

} // namespace
