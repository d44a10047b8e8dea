#pragma once
// A simulated Kenwood/Elecraft ASCII radio on a pseudo-terminal for the benchmarks that poll a
// radio: the main-thread queue the port library delivers through, the engine's host over it,
// and the radio's side of the line (FA;, MD; and IF; answered at 14.250 MHz USB).
#include "comms/main_thread_queue.h"
#include "station/radio.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace korval {

class TBenchQueue : public TMainThreadQueue {
public:
    void Post(std::function<void()> call) override
    {
        std::lock_guard<std::mutex> g(lock_);
        calls_.push_back(std::move(call));
        cv_.notify_one();
    }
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

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

class TBenchHost : public TRadioHost {
public:
    explicit TBenchHost(TBenchQueue& q) : queue_(q) {}
    void ProcessRadioMessages() override { queue_.RunFor(std::chrono::microseconds(200)); }
    std::int64_t TickCount() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    TBenchQueue& queue_;
};

// Answers FA;, MD; and IF; as the radio does.
inline void Simulate(int fd, std::atomic<bool>& stop, std::atomic<long>& bytes)
{
    std::string pending;
    while (!stop) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0)
            continue;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.append(buf, static_cast<std::size_t>(n));
        bytes += n;
        for (std::size_t end; (end = pending.find(';')) != std::string::npos;) {
            const std::string cmd = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::string reply;
            if (cmd == "FA")
                reply = "FA00014250000;";
            else if (cmd == "MD")
                reply = "MD2;";
            else if (cmd == "IF")
                reply = "IF00014250000     +00000000000200000000;";
            bytes += static_cast<long>(reply.size());
            if (!reply.empty() && write(fd, reply.data(), reply.size()) < 0)
                return;
        }
    }
}

} // namespace korval
