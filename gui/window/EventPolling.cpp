#include "gui/window/EventPolling.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <dlfcn.h>

#include <chrono>

namespace {

// GLib's own declarations (GPollFD, GPollFunc and three functions of its main
// loop, stable since GLib 2.0), looked up in the running process: Qt brings
// GLib along when its loop is GLib's, and the build needs no GLib headers.
struct TGPollFD {
    int Fd;
    unsigned short Events;
    unsigned short Revents;
};
using TGPollFunc = int (*)(TGPollFD* fds, unsigned count, int timeout);

struct TGLibMainLoop {
    void* (*ContextDefault)() = nullptr;
    TGPollFunc (*GetPollFunc)(void* context) = nullptr;
    void (*SetPollFunc)(void* context, TGPollFunc function) = nullptr;

    TGLibMainLoop() {
        ContextDefault = reinterpret_cast<void* (*)()>(::dlsym(RTLD_DEFAULT, "g_main_context_default"));
        GetPollFunc =
            reinterpret_cast<TGPollFunc (*)(void*)>(::dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
        SetPollFunc = reinterpret_cast<void (*)(void*, TGPollFunc)>(
            ::dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    }
    bool Found() const {
        return ContextDefault != nullptr && GetPollFunc != nullptr && SetPollFunc != nullptr;
    }
};

using TClock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(1);

// Used only by the thread that runs the default context's loop, the GUI thread.
TGPollFunc gSystemPoll = nullptr;
TClock::time_point gLastPoll;

int ThrottledPoll(TGPollFD* fds, unsigned count, int timeout) {
    const TClock::time_point now = TClock::now();
    if (timeout == 0 && now - gLastPoll < kPollInterval) {
        for (unsigned i = 0; i < count; ++i)
            fds[i].Revents = 0;
        return 0;
    }
    gLastPoll = now;
    return gSystemPoll(fds, count, timeout);
}

const TGLibMainLoop& GLibMainLoop() {
    static const TGLibMainLoop loop;
    return loop;
}

// Qt runs the GUI thread's events on GLib's default context when its
// dispatcher is GLib's.
bool GuiLoopIsGLibs() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib") &&
           QThread::currentThread() == QCoreApplication::instance()->thread() && GLibMainLoop().Found();
}

} // namespace

TEventPollThrottle::TEventPollThrottle() {
    if (gSystemPoll != nullptr || !GuiLoopIsGLibs()) return;
    void* context = GLibMainLoop().ContextDefault();
    gSystemPoll = GLibMainLoop().GetPollFunc(context);
    if (gSystemPoll == nullptr) return;
    gLastPoll = {};
    GLibMainLoop().SetPollFunc(context, ThrottledPoll);
    FContext = context;
}

TEventPollThrottle::~TEventPollThrottle() {
    if (FContext == nullptr) return;
    GLibMainLoop().SetPollFunc(FContext, gSystemPoll);
    gSystemPoll = nullptr;
}
