#pragma once

#include "gui/window/Main.h"

#include <QProgressBar>
#include <QTimer>

#include <functional>

namespace guitest {

// During a run the label and the bar take their values whenever the
// application delivers an event, not for every file. A timer that fires on
// every pass of the event loop stands for a desktop that always has an event
// to deliver, so that each announcement shows as a move of the bar by one.
inline void DeliverAnEventOnEveryPass(TfrmMain& window) {
    const QString name = QStringLiteral("everyPass");
    if (window.findChild<QTimer*>(name, Qt::FindDirectChildrenOnly) != nullptr) return;
    auto* pass = new QTimer(&window);
    pass->setObjectName(name);
    pass->start(0);
}

// Calls `act` from inside the event processing of the n-th announcement, as
// a click made while file n - 1 was written would be handled.
inline void DuringAnnouncement(TfrmMain& window, int n, std::function<void()> act) {
    DeliverAnEventOnEveryPass(window);
    QObject::connect(window.pbProgress, &QProgressBar::valueChanged, &window, [n, act](int value) {
        if (value == n) act();
    });
}

} // namespace guitest
