#pragma once
// Answering a modal window of the program from a test: the window comes up inside the command
// that opens it, so the test's work on it runs from a timer while the command waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

namespace korval::test {

// Runs `work` on the modal window of type T that `open` brings up, then lets `open` return.
template <class T>
void WithModal(const std::function<void()>& open, const std::function<void(T&)>& work)
{
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            return;
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            done = true;
            work(*w);
        }
    });
    poll.start(10);
    open();
    poll.stop();
    EXPECT_TRUE(done) << T::staticMetaObject.className() << " did not come up";
}

} // namespace korval::test
