#pragma once
// A simulated Kenwood/Elecraft ASCII radio on a pseudo-terminal for the benchmarks that poll a
// radio: the main-thread queue the port library delivers through, the engine's host over it,
// and the radio's side of the line (FA;, MD; and IF; answered at 14.250 MHz USB).
#include "bench/bench_queue.h"
#include "comms/com_port_map.h"
#include "station/radio.h"
#include "station/radio_list.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace korval {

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

// The simulated radio on COM3 of a temporary home (38400 baud, the shipped "Kenwood TS-590S"
// definition) and the engine opened on it, for as long as the object lives.
class TBenchRadio {
public:
    TBenchRadio()
    {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            return;
        home_ = std::filesystem::temp_directory_path() / ("korval-radio-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(home_);
        std::ofstream(home_ / kComPortMapName) << "COM3=" << ttyname(slave_) << "\n";
        TComPortMap::SetFolder(home_.string());
        SetMainThreadQueue(&queue_);
        sim_ = std::thread(Simulate, master_, std::ref(stop_), std::ref(bytes_));
        TRadioDefinition d;
        TRadioList(false).LoadItem(std::string(KORVAL_SOURCE_DIR) + "/data/RADIOS/Kenwood TS-590S.rig", d);
        TRadioSettings s;
        s.comPort = 3;
        s.baud = 38400;
        radio_ = std::make_unique<TRadio>(d, s, host_);
    }
    ~TBenchRadio()
    {
        radio_.reset();
        stop_ = true;
        if (sim_.joinable())
            sim_.join();
        SetMainThreadQueue(nullptr);
        TComPortMap::SetFolder("");
        if (master_ >= 0) {
            close(master_);
            close(slave_);
        }
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    TBenchRadio(const TBenchRadio&) = delete;
    TBenchRadio& operator=(const TBenchRadio&) = delete;

    bool Ok() const { return radio_ != nullptr; }
    TRadio& Radio() { return *radio_; }
    TBenchQueue& Queue() { return queue_; }
    // Bytes on the line both ways so far.
    long Bytes() const { return bytes_; }
    static std::string DevicePath() { return TComPortMap::DevicePath(3); }

private:
    int master_ = -1, slave_ = -1;
    std::filesystem::path home_;
    TBenchQueue queue_;
    TBenchHost host_{queue_};
    std::atomic<bool> stop_{false};
    std::atomic<long> bytes_{0};
    std::thread sim_;
    std::unique_ptr<TRadio> radio_;
};

} // namespace korval
