#pragma once
// Waiting for a window to take the keyboard before a test types or clicks into it.
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace korval::test {

// True once the window of w is the application's active window, the one that keys and focus go
// to. QTest::qWaitForWindowActive does not wait for that: it counts a dialog as active while its
// transient parent (the window that opened it) still holds the focus, so on a busy machine it
// returns before the dialog's own activation has come in, and the clicks that follow land in a
// window without the focus.
inline bool WaitUntilActive(QWidget* w, int timeoutMs = 5000)
{
    QWidget* window = w->window();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, timeoutMs);
}

} // namespace korval::test
