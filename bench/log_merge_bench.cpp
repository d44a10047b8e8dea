// Merging a log file into the open log beside loading a file of the merged size, at 10,000,
// 100,000 and 1,000,000 QSOs in the log and as many in the file, with the full default country
// database (merge and load both look every QSO up again). BM_LoadLog/2n loads a file of 2n QSOs
// into a new log; BM_MergeLog/n/2 merges a file of n other QSOs (the same calls and days, a few
// seconds later) into a log of n with policy 2 (skip duplicates), BM_MergeLog/n/1 merges the
// log's own file into it with policy 1 (replace every QSO). per_item is the time per QSO of the
// result (2n, or n when every QSO is replaced): it stays about the same from size to size where
// merging QSO by QSO grew with the log. merge/load is the merge's time over the load of 2n.
// The log holds a callsign note for the call of every tenth QSO, the file as many for other calls.
// Goal: a merge of 1,000,000 into 1,000,000 QSOs within 3 times the load of 2,000,000.
#include "bench/million_log.h"
#include "bench/shipped_country.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace korval;
using namespace korval::bench;

namespace {

std::string BenchDir()
{
    std::string dir = std::string(KORVAL_BINARY_DIR) + "/bench-home";
    std::filesystem::create_directories(dir + "/SAVE");
    setenv("KORVAL_HOME", dir.c_str(), 1);
    return dir;
}

void LoadCountryDatabase()
{
    static const bool loaded = LoadShippedCountryDatabase();
    if (!loaded)
        std::exit(1);
}

std::string FileOf(const char* what, long n) { return BenchDir() + "/SAVE/" + what + std::to_string(n) + ".KVL"; }

// The log of n QSOs, the file of n others a few seconds after them and their merged file of 2n,
// each written once.
void WriteFiles(long n)
{
    static std::map<long, bool> written;
    if (written[n])
        return;
    ScopedMessageRecorder quiet;
    auto log = GenerateLog(FileOf("LOG", n), static_cast<int>(n));
    // Callsign notes for the calls of every tenth QSO; the file's are for other calls.
    for (int i = 0; i < log->Count(); i += 10)
        log->Notes.Append(log->At(i)->Call.view(), "Name Bob");
    log->Notes.EndBulk();
    WriteLogFile(*log, true);
    auto other = GenerateLog(FileOf("OTHER", n), static_cast<int>(n));
    for (TQsoRecord* q : other->Qsos())
        q->Time += 7;
    for (int i = 5; i < other->Count(); i += 10)
        other->Notes.Append("X" + other->At(i)->Call.str().substr(0, 11), "Name Tom");
    other->Notes.EndBulk();
    WriteLogFile(*other, true);
    log->FileName = FileOf("BOTH", n);
    log->BeginBulk(false, static_cast<std::size_t>(n));
    for (TQsoRecord* q : other->Qsos()) {
        TQsoRecord* copy = log->NewQsoRecord();
        *copy = *q;
        copy->Note = nullptr;
        log->BulkAdd(copy);
    }
    log->EndBulk(false);
    WriteLogFile(*log, true);
    written[n] = true;
}

std::map<long, double> g_loadSeconds;  // by the size of the loaded log

std::unique_ptr<TQsoData> Load(const std::string& file)
{
    auto log = std::make_unique<TQsoData>();
    if (!LoadLogFileInto(*log, file, true, 3))
        return nullptr;
    return log;
}

void BM_LoadLog(benchmark::State& state)
{
    const long n = state.range(0) / 2;
    LoadCountryDatabase();
    WriteFiles(n);
    ScopedMessageRecorder quiet;
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto log = Load(FileOf("BOTH", n));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!log)
            state.SkipWithError("load failed");
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
    const double seconds = total / static_cast<double>(state.iterations());
    g_loadSeconds[2 * n] = seconds;
    state.counters["per_item"] = seconds / static_cast<double>(2 * n) * 1e9;
    state.SetLabel("ns per QSO");
}

void BM_MergeLog(benchmark::State& state)
{
    const long n = state.range(0);
    const int policy = static_cast<int>(state.range(1));
    LoadCountryDatabase();
    WriteFiles(n);
    ScopedMessageRecorder quiet;
    const std::string file = policy == dpReplace ? FileOf("LOG", n) : FileOf("OTHER", n);
    const long result = policy == dpReplace ? n : 2 * n;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto log = Load(FileOf("LOG", n));
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        const bool ok = log && LoadLogFileInto(*log, file, false, policy);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok || log->Count() != result)
            state.SkipWithError("merge failed");
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
    const double seconds = total / static_cast<double>(state.iterations());
    state.counters["per_item"] = seconds / static_cast<double>(result) * 1e9;
    if (g_loadSeconds[2 * n] > 0)
        state.counters["merge/load"] = seconds / g_loadSeconds[2 * n];
    state.SetLabel("ns per QSO");
}

} // namespace

BENCHMARK(BM_LoadLog)->Arg(20000)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MergeLog)
    ->Args({10000, dpSkip})
    ->Args({100000, dpSkip})
    ->Args({1000000, dpSkip})
    ->Args({10000, dpReplace})
    ->Args({100000, dpReplace})
    ->Args({1000000, dpReplace})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();
