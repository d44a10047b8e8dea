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
