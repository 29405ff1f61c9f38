#include "core/platform/PlatformProcess.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

void RaiseOpenHandleLimit() {
    // The usual soft limit of 1,024 stems from select(), which this program
    // never uses, so it may go up to the hard limit.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    constexpr rlim_t kEnough = 65536;
    limit.rlim_cur = std::min(limit.rlim_max, std::max(limit.rlim_cur, kEnough));
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::string ProcessIdText() {
    return std::to_string(::getpid());
}

void LowerThisThreadsPriority() {
#if defined(__linux__)
    // Linux keeps the nice value per thread, and raising it needs no rights.
    constexpr int kNiceness = 5;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceness);
#endif
}

namespace {

// The signal that asked the run to stop; 0 while none has. Set by the handler
// alone, which may do nothing else: the run reads it at each announcement.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch a lock-free atomic");

extern "C" void NoteStopSignal(int signal) {
    gStopSignal.store(signal, std::memory_order_relaxed);
}

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
// What the handlers were before, put back when the object goes.
std::array<struct sigaction, kSignals.size()> gSaved{};

} // namespace

TStopRequests::TStopRequests() {
    gStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the stop comes at the next file.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &gSaved[i]);
}

TStopRequests::~TStopRequests() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &gSaved[i], nullptr);
}

int TStopRequests::Caught() {
    return gStopSignal.load(std::memory_order_relaxed);
}
