// The CAT engine against a simulated Kenwood/Elecraft ASCII radio on a pseudo-terminal at 38400
// baud, through the shipped definition: polls (a read of frequency and mode) per second, and
// the time per exchange. A pseudo-terminal has no line time, so the time per exchange is what
// the engine, the port library and the simulator's thread add; the goal is under 1 ms beyond
// the line time of the bytes (reported as line_us_per_poll for comparison).
#include <benchmark/benchmark.h>

#include "bench/bench_radio.h"

#include <chrono>

using namespace korval;

namespace {

void BM_PollAsciiRadio(benchmark::State& state)
{
    TBenchRadio bench;
    if (!bench.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TRadio& radio = bench.Radio();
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
        state.counters["line_us_per_poll"] = static_cast<double>(bench.Bytes()) / polls * 10.0 / 38400.0 * 1e6;
}
BENCHMARK(BM_PollAsciiRadio)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
