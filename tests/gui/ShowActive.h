#pragma once

#include <QTest>
#include <QWidget>

namespace guitest {

// Shows `window` and waits until it is the active window, with the keyboard
// focus, as the user meets it.
inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace guitest
