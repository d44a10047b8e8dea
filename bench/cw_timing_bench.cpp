// How closely the CW sender keeps its schedule on this machine: "PARIS PARIS" at 25 WPM on the
// real clock and thread, each recorded key edge compared with the edge of the same text sent on
// a clock that never runs late. Reports the median and 99th percentile of the edge error.
// BM_CwEdgeErrorWhilePolling does the same while the main thread polls a simulated radio on a
// pseudo-terminal every 100 ms, as the program does in real-time entry, with the key on no line
// or on the DTR line of the radio's own port (the key line sharing the radio's handle; a
// pseudo-terminal refuses the modem-line call, which costs the same system call).
// BM_CwEdgeErrorWhileBackingUp does the same while the main thread logs a QSO into a 100,000-QSO
// log and writes its crash backup every 100 ms, as the program does after each QSO (the backup to
// a folder beside the build, on its disk), with the key on no line or on the radio port's DTR line.
#include <benchmark/benchmark.h>

#include "bench/bench_radio.h"
#include "bench/million_log.h"
#include "logbook/log_file.h"
#include "station/key_lines.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/key_line.h"
#include "platform/precise_clock.h"
#include "station/morse_sender.h"

namespace {

using namespace korval;

constexpr const char* Text = "PARIS PARIS";

TMorseSettings Settings()
{
    TMorseSettings s;
    s.charWpm = s.spacingWpm = 25;
    s.keyingInterface = 2;
    s.sideTone = false;
    return s;
}

// Edge times in ns from the first edge.
std::vector<std::int64_t> Edges(const TRecordingKeyLine& line)
{
    std::vector<std::int64_t> edges;
    const auto events = line.Events();
    for (const TKeyLineEvent& e : events)
        edges.push_back(e.ns - events.front().ns);
    return edges;
}

std::vector<std::int64_t> Schedule()
{
    TManualClock clock;
    auto line = std::make_shared<TRecordingKeyLine>([&clock] { return clock.NowNs(); });
    TMorseSender sender(clock, [line](const TMorseSettings&, bool) { return line; }, nullptr, Settings());
    sender.QueueText(Text);
    while (!sender.BufferText().empty())
        sender.Step();
    return Edges(*line);
}

// Adds the distance of each sent edge from its edge in the schedule (in µs, the first edge the
// start of both) to errorsUs; false when the edges sent are not as many as the schedule's.
bool AddEdgeErrors(const TRecordingKeyLine& sent, const std::vector<std::int64_t>& ideal,
                   std::vector<double>& errorsUs)
{
    std::vector<std::int64_t> actual = Edges(sent);
    actual.resize(std::min(actual.size(), ideal.size())); // Stop's own release write
    if (actual.size() != ideal.size())
        return false;
    for (std::size_t i = 1; i < ideal.size(); ++i)
        errorsUs.push_back(std::abs(static_cast<double>(actual[i] - ideal[i])) / 1000.0);
    return true;
}

// The median, 99th percentile and largest of the edge errors as the benchmark's counters.
void CountEdgeErrors(benchmark::State& state, std::vector<double>& errorsUs)
{
    std::sort(errorsUs.begin(), errorsUs.end());
    auto at = [&errorsUs](double q) { return errorsUs[static_cast<std::size_t>(q * (errorsUs.size() - 1))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = errorsUs.back();
}

void BM_CwEdgeError(benchmark::State& state)
{
    const std::vector<std::int64_t> ideal = Schedule();
    std::vector<double> errorsUs;
    TPreciseClock& clock = SystemPreciseClock();
    for (auto _ : state) {
        auto line = std::make_shared<TRecordingKeyLine>([&clock] { return clock.NowNs(); });
        TMorseSender sender(clock, [line](const TMorseSettings&, bool) { return line; }, nullptr, Settings());
        sender.Start();
        sender.QueueText(Text);
        while (!sender.BufferText().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sender.Stop();
        if (!AddEdgeErrors(*line, ideal, errorsUs)) {
            state.SkipWithError("edge count differs from the schedule");
            return;
        }
    }
    state.counters["edges"] = static_cast<double>(errorsUs.size());
    CountEdgeErrors(state, errorsUs);
    state.counters["realtime_priority"] = [] {
        bool raised = false;
        std::thread([&raised] { raised = RaiseThreadToRealtime(); }).join();
        return raised ? 1.0 : 0.0;
    }();
}
BENCHMARK(BM_CwEdgeError)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line that keys another and records when each write was done.
class TTimedLine : public TKeyLine {
public:
    TTimedLine(std::shared_ptr<TKeyLine> inner, TPreciseClock& clock)
        : inner_(std::move(inner)), record_([&clock] { return clock.NowNs(); })
    {
    }
    void Set(bool key, bool ptt) override
    {
        if (inner_)
            inner_->Set(key, ptt);
        record_.Set(key, ptt);
    }
    const TRecordingKeyLine& Record() const { return record_; }

private:
    std::shared_ptr<TKeyLine> inner_;
    TRecordingKeyLine record_;
};

// Sends the text once on the real clock, the key on the radio port's DTR line (dtr) or on no
// line, while this thread delivers the radio's port data and runs `work` (when there is one)
// every 100 ms, as the program's main thread does; the edge errors go into errorsUs. False, the
// state's error set, when the send could not be measured or the work failed.
bool SendWhileWorking(benchmark::State& state, TBenchRadio& bench, bool dtr, const std::vector<std::int64_t>& ideal,
                      std::vector<double>& errorsUs, const std::function<bool()>& work)
{
    std::shared_ptr<TKeyLine> port;
    if (dtr) {
        int error = 0;
        port = TSerialKeyLine::Open(TBenchRadio::DevicePath(), false, error);
        if (!port) {
            state.SkipWithError("the radio's port could not be keyed");
            return false;
        }
    }
    TPreciseClock& clock = SystemPreciseClock();
    auto line = std::make_shared<TTimedLine>(port, clock);
    TMorseSender sender(clock, [line](const TMorseSettings&, bool) { return line; }, nullptr, Settings());
    sender.Start();
    sender.QueueText(Text);
    bool worked = true;
    auto nextWork = std::chrono::steady_clock::now();
    while (worked && !sender.BufferText().empty()) {
        if (work && std::chrono::steady_clock::now() >= nextWork) {
            worked = work();
            nextWork += std::chrono::milliseconds(100);
        }
        bench.Queue().RunFor(std::chrono::milliseconds(5));
    }
    sender.Stop();
    if (!worked)
        return false;
    if (!AddEdgeErrors(line->Record(), ideal, errorsUs)) {
        state.SkipWithError("edge count differs from the schedule");
        return false;
    }
    return true;
}

// Arguments: the key line (0 none, 1 the radio port's DTR line), polling (0 off, 1 every 100 ms).
void BM_CwEdgeErrorWhilePolling(benchmark::State& state)
{
    const bool dtr = state.range(0) != 0, polling = state.range(1) != 0;
    const std::vector<std::int64_t> ideal = Schedule();
    std::vector<double> errorsUs;
    long polls = 0;
    {
        TBenchRadio bench;
        if (!bench.Ok()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        std::function<bool()> pollRadio;
        if (polling)
            pollRadio = [&bench, &polls] {
                double rx = 0, tx = 0;
                std::uint8_t mode = 0;
                bool split = false;
                if (!bench.Radio().ReadFrequencyAndMode(rx, tx, mode, split))
                    ++polls;
                return true;
            };
        for (auto _ : state)
            if (!SendWhileWorking(state, bench, dtr, ideal, errorsUs, pollRadio))
                break;
    }
    if (errorsUs.empty())
        return;
    CountEdgeErrors(state, errorsUs);
    state.counters["polls"] = static_cast<double>(polls);
}
BENCHMARK(BM_CwEdgeErrorWhilePolling)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"dtr", "polling"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Argument: the key line (0 none, 1 the radio port's DTR line).
void BM_CwEdgeErrorWhileBackingUp(benchmark::State& state)
{
    const bool dtr = state.range(0) != 0;
    const std::string home = std::string(KORVAL_BINARY_DIR) + "/bench-cw-backup";
    std::filesystem::create_directories(home);
    setenv("KORVAL_HOME", home.c_str(), 1);
    const std::vector<std::int64_t> ideal = Schedule();
    std::vector<double> errorsUs;
    long backups = 0;
    double slowestBackupMs = 0;
    {
        TBenchRadio bench;
        if (!bench.Ok()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        auto log = bench::GenerateLog("CW.KVL", 100000);
        std::string error;
        log->SetModified();
        if (!WriteCrashBackup(*log, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::mt19937 rng(11);
        // A QSO logged after the last, then its backup.
        const auto logAndBackUp = [&] {
            TQsoRecord* q = log->NewQsoRecord();
            q->Call.assign(bench::RandomCall(rng));
            q->Date = 50000;
            q->Time = static_cast<std::int32_t>(backups % 86400);
            q->Band = 5;
            q->Mode = 4;
            q->RstSent = q->RstRcvd = 599;
            log->InsertQso(q);
            const auto began = std::chrono::steady_clock::now();
            if (!WriteCrashBackup(*log, error)) {
                state.SkipWithError(error.c_str());
                return false;
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
            slowestBackupMs = std::max(slowestBackupMs, took.count());
            ++backups;
            return true;
        };
        for (auto _ : state)
            if (!SendWhileWorking(state, bench, dtr, ideal, errorsUs, logAndBackUp))
                break;
    }
    const std::filesystem::path backup = CrashBackupFileName();
    for (const char* ext : {".KVB", ".KBF", ".KBJ", ".KVF"})
        std::filesystem::remove(std::filesystem::path(backup).replace_extension(ext));
    if (errorsUs.empty())
        return;
    CountEdgeErrors(state, errorsUs);
    state.counters["backups"] = static_cast<double>(backups);
    state.counters["slowest_backup_ms"] = slowestBackupMs;
}
BENCHMARK(BM_CwEdgeErrorWhileBackingUp)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dtr")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
