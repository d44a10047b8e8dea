#pragma once
// The order of events between the program's threads and the test's forced rather than left to
// chance: a thread held at a chosen point while the test acts, and a watchdog that fails a test
// whose thread hangs instead of letting it block the run.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace korval::test {

class Rendezvous {
public:
    // In the thread to hold: the first call waits until Release (at most 10 s, so that a test
    // that never releases fails rather than hangs); later calls pass at once.
    void Hold()
    {
        std::unique_lock lock(mu_);
        if (held_)
            return;
        held_ = true;
        cv_.notify_all();
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    // In the test's thread: true once the other thread is held, false when it was not within ms.
    bool WaitHeld(int ms = 5000)
    {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return held_; });
    }
    void Release()
    {
        std::lock_guard lock(mu_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool held_ = false;
    bool released_ = false;
};

// Polls `done` until it holds or ms pass.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Ends the test program with the test's name and `what` when the test has not finished within
// `limit`: a thread that hangs for good fails the run instead of blocking it.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what)
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
        thread_ = std::thread([this, limit, name = std::move(name), what = std::move(what)] {
            std::unique_lock lock(mu_);
            if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                std::fprintf(stderr, "[  FAILED  ] %s: hung for %lld s: %s\n", name.c_str(),
                             static_cast<long long>(limit.count()), what.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mu_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace korval::test
