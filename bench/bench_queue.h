#pragma once
// The main-thread queue of the benchmarks that drive the port library: the calls its threads post
// to the main thread, run when the benchmark says.
#include "comms/main_thread_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace korval {

class TBenchQueue : public TMainThreadQueue {
public:
    void Post(std::function<void()> call) override
    {
        std::lock_guard<std::mutex> g(lock_);
        calls_.push_back(std::move(call));
        cv_.notify_one();
    }
    // Runs the calls posted within the span.
    void RunFor(std::chrono::microseconds span)
    {
        const auto until = std::chrono::steady_clock::now() + span;
        for (;;) {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> g(lock_);
                if (!cv_.wait_until(g, until, [this] { return !calls_.empty(); }))
                    return;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
    }

    // Runs one posted call, waiting up to 5 ms for it.
    void RunOne()
    {
        std::function<void()> call;
        {
            std::unique_lock<std::mutex> g(lock_);
            if (!cv_.wait_for(g, std::chrono::milliseconds(5), [this] { return !calls_.empty(); }))
                return;
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        call();
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

} // namespace korval
