#pragma once

#include "gui/window/Main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

// Offscreen unless QT_QPA_PLATFORM says otherwise; before the application exists.
inline void OffscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

// Lets the event loop run for `ms`, as a user who only looks would.
inline void LetEventsRun(int ms) {
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// The window at the size the window benchmarks use, shown and settled.
inline void ShowBenchWindow(TfrmMain& window) {
    window.resize(1000, 700);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)) std::fputs("the window was not exposed\n", stderr);
    LetEventsRun(300);
}

// Runs `start` and the event loop until the window says it is idle (at most
// ten minutes); the milliseconds from `start` until then, when `arrived`
// holds at that moment, else -1. The window says it is idle right after it
// has shown what a job left, in the same turn of the event loop.
inline double MsUntilIdle(TfrmMain& window, const std::function<void()>& start,
                          const std::function<bool()>& arrived) {
    double ms = -1;
    QEventLoop loop;
    QElapsedTimer clock;
    const QMetaObject::Connection idle = QObject::connect(&window, &TfrmMain::Idle, &loop, [&] {
        if (arrived()) ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    clock.start();
    start();
    if (window.Busy()) loop.exec();
    QObject::disconnect(idle);
    return ms;
}
