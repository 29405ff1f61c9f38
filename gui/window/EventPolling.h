#pragma once

// While one lives, a pass of the GUI thread's event loop that may not wait
// asks the kernel about the loop's file descriptors at most once a
// millisecond.
//
// A multi-file run processes events once per file. With GLib's main loop (Qt's
// on Linux) every such pass ends in a poll() of the loop's descriptors that
// finds nothing nearly every time, and at tens of thousands of small files a
// second that one system call was most of what the run's event processing
// cost. Everything else a pass looks at needs no system call: events posted to
// this thread, the window system's input (the platform's reader thread queues
// it and flags the loop), timers. So each pass still delivers all of that;
// only what arrives on a descriptor this thread watches itself is noticed up
// to a millisecond later. A pass that may wait always polls. Without GLib's
// main loop this does nothing.
class TEventPollThrottle {
  public:
    TEventPollThrottle();
    ~TEventPollThrottle();
    TEventPollThrottle(const TEventPollThrottle&) = delete;
    TEventPollThrottle& operator=(const TEventPollThrottle&) = delete;

    // Whether this one throttles (GLib's loop, and no other throttle).
    bool Active() const { return FContext != nullptr; }

  private:
    void* FContext = nullptr;
};
