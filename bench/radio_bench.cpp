// The CAT engine against a simulated Kenwood/Elecraft ASCII radio on a pseudo-terminal at 38400
// baud, through the shipped definition: polls (a read of frequency and mode) per second, and
// the time per exchange. A pseudo-terminal has no line time, so the time per exchange is what
// the engine, the port library and the simulator's thread add; the goal is under 1 ms beyond
// the line time of the bytes (reported as line_us_per_poll for comparison).
#include <benchmark/benchmark.h>

#include "bench/bench_radio.h"
#include "comms/com_port_map.h"
#include "station/radio_list.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

using namespace korval;

namespace {

void BM_PollAsciiRadio(benchmark::State& state)
{
    int master = -1, slave = -1;
    openpty(&master, &slave, nullptr, nullptr, nullptr);
    const auto home = std::filesystem::temp_directory_path() / ("korval-radio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    std::ofstream(home / kComPortMapName) << "COM3=" << ttyname(slave) << "\n";
    TComPortMap::SetFolder(home.string());
    TBenchQueue queue;
    SetMainThreadQueue(&queue);
    {
        TRadioList list(false);
        TRadioDefinition d;
        list.LoadItem(std::string(KORVAL_SOURCE_DIR) + "/data/RADIOS/Kenwood TS-590S.rig", d);
        TRadioSettings s;
        s.comPort = 3;
        s.baud = 38400;
        TBenchHost host(queue);
        std::atomic<bool> stop {false};
        std::atomic<long> bytes {0};
        std::thread sim(Simulate, master, std::ref(stop), std::ref(bytes));
        {
            TRadio radio(d, s, host);
            double rx = 0, tx = 0;
            std::uint8_t mode = 0;
            bool split = false;
            long polls = 0;
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                if (radio.ReadFrequencyAndMode(rx, tx, mode, split) || rx != 14250.0) {
                    state.SkipWithError("poll failed");
                    break;
                }
                ++polls;
            }
            // Three exchanges a poll (VFO A, mode, status).
            state.counters["polls_per_s"] = benchmark::Counter(static_cast<double>(polls), benchmark::Counter::kIsRate);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            if (polls > 0)
                state.counters["us_per_exchange"] = us / (static_cast<double>(polls) * 3);
            if (polls > 0)
                state.counters["line_us_per_poll"] = static_cast<double>(bytes) / polls * 10.0 / 38400.0 * 1e6;
        }
        stop = true;
        sim.join();
    }
    SetMainThreadQueue(nullptr);
    TComPortMap::SetFolder("");
    close(master);
    close(slave);
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_PollAsciiRadio)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
