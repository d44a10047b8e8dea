#pragma once
// The event loop run for a while, as the tests of windows wait for the program's own timers.
#include <QEventLoop>
#include <QTimer>

namespace korval::test {

inline void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace korval::test

// The operator reads a box or pick list the program opened before answering it: a key in its first
// moments is taken for a key typed ahead, and dropped.
#include "platform/windows/type_ahead_guard.h"

namespace korval::test {

inline void ReadTheBox()
{
    Spin(TTypeAheadGuard::FirstMomentsMs + 50);
}

} // namespace korval::test
