// Logging QSOs as the QSO window does (real-time entry: the call typed and left, Enter), each
// followed by the crash backup as the program writes it at its next idle moment, into logs of
// 10,000, 100,000 and 1,000,000 QSOs: the time from Enter to the backup on disk (synced), per
// QSO. The backup goes to a folder beside the build, on its disk. The figure per QSO should not
// grow with the log: at most twice the 10,000-QSO figure at a million, and under 20 ms there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/million_log.h"
#include "bench/shipped_country.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"

using namespace korval;

namespace {

bool Ready()
{
    static const bool ready = [] {
        const std::string home = std::string(KORVAL_BINARY_DIR) + "/bench-crash-backup";
        std::filesystem::create_directories(home);
        setenv("KORVAL_HOME", home.c_str(), 1);
        // As the program takes its home at the start: each backup checks it is still that folder.
        HoldProgramDir();
        Config.SetDefaultMode(4);
        Config.SetDefaultBand(5);
        Config.SetWarnUnsavedQso(false);
        return bench::LoadShippedCountryDatabase();
    }();
    return ready;
}

void BM_LogQsoWithCrashBackup(benchmark::State& state)
{
    if (!Ready()) {
        state.SkipWithError("no country database");
        return;
    }
    auto log = bench::GenerateLog("BENCH.KVL", static_cast<int>(state.range(0)));
    std::string error;
    // The backup of the log as it was opened and first changed: written whole, not counted.
    log->SetModified();
    if (!WriteCrashBackup(*log, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TQsoEntry entry(log.get());
    entry.Start();
    entry.Addrealtime();
    std::mt19937 rng(7);
    std::vector<std::string> calls(1000);
    for (std::string& c : calls)
        c = bench::RandomCall(rng);
    std::size_t n = 0;
    for (auto _ : state) {
        entry.Fields.Edit(fCall, calls[n++ % calls.size()]);
        entry.CallExit();
        entry.EnterKey();
        if (!WriteCrashBackup(*log, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["log size"] = log->Count();
    const std::filesystem::path backup = CrashBackupFileName();
    for (const char* ext : {".KVB", ".KBF", ".KBJ", ".KVF"})
        std::filesystem::remove(std::filesystem::path(backup).replace_extension(ext));
}
BENCHMARK(BM_LogQsoWithCrashBackup)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
