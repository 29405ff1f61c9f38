/*
 * Runs the Qt event loop while a TEventPollThrottle exists and checks that posted events, timers
 * and descriptors still get through. The fixture opens a pipe whose write end makes a watched
 * descriptor readable on demand. Each test creates its throttles on the stack, so scope decides
 * how long one is in force, which the last test uses to show who holds it.
 */
#include "gui/window/EventPolling.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

class EventPollThrottleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"))
            GTEST_SKIP() << "the event loop is not GLib's";
        ASSERT_EQ(::pipe(Pipe), 0);
    }
    void TearDown() override {
        for (const int fd : Pipe)
            if (fd >= 0) ::close(fd);
    }
    // -1 marks an end that was never opened; TearDown runs even after a skip or a failed pipe call
    // and must pass over it.
    int Pipe[2] = {-1, -1};
};

TEST_F(EventPollThrottleTest, EveryPassStillDeliversPostedEventsAndDueTimers) {
    const TEventPollThrottle throttle;
    ASSERT_TRUE(throttle.Active());
    int timerShots = 0;
    QTimer everyPass;
    QObject::connect(&everyPass, &QTimer::timeout, [&] { ++timerShots; });
    everyPass.start(0);
    int delivered = 0;
    // One call is posted per pass, so holding events back for even a single pass would leave
    // delivered behind pass.
    for (int pass = 1; pass <= 2000; ++pass) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { ++delivered; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        ASSERT_EQ(delivered, pass) << "a posted event waits for no poll";
        ASSERT_EQ(timerShots, pass) << "nor does a due timer";
    }
}

TEST_F(EventPollThrottleTest, ADescriptorIsStillNoticedByPassesThatDoNotWait) {
    const TEventPollThrottle throttle;
    ASSERT_TRUE(throttle.Active());
    QSocketNotifier notifier(Pipe[0], QSocketNotifier::Read);
    bool readable = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        readable = true;
        // The byte stays unread, so the descriptor remains readable and an enabled notifier would
        // fire again.
        notifier.setEnabled(false);
    });
    ASSERT_EQ(::write(Pipe[1], "x", 1), 1);
    QElapsedTimer clock;
    clock.start();
    while (!readable && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(readable);
}

TEST_F(EventPollThrottleTest, ALoopThatWaitsWakesForADescriptor) {
    const TEventPollThrottle throttle;
    ASSERT_TRUE(throttle.Active());
    QSocketNotifier notifier(Pipe[0], QSocketNotifier::Read);
    QEventLoop loop;
    bool readable = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        readable = true;
        notifier.setEnabled(false);
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // The delay lets exec() go to sleep first, so the write has to wake a waiting loop; the timer
    // above ends the wait if it does not.
    std::thread writer([fd = Pipe[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        [[maybe_unused]] const ssize_t written = ::write(fd, "x", 1);
    });
    loop.exec();
    writer.join();
    EXPECT_TRUE(readable);
}

TEST_F(EventPollThrottleTest, OnlyOneThrottlesAtATimeAndTheLoopIsItsOwnAfterwards) {
    {
        const TEventPollThrottle outer;
        EXPECT_TRUE(outer.Active());
        {
            const TEventPollThrottle inner;
            EXPECT_FALSE(inner.Active());
        }
        // The inactive inner throttle is already destroyed here, and its destructor must not have
        // released the outer one's hold.
        const TEventPollThrottle again;
        EXPECT_FALSE(again.Active()) << "the outer one still throttles";
    }
    const TEventPollThrottle next;
    EXPECT_TRUE(next.Active());
}

} // namespace
