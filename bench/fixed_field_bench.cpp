// Fixed-field import and export of a million QSOs through a filter of columns (call, date, time,
// band, mode, reports, a note stored with the QSO), with the full default country database. The
// import runs on a clean file and on one whose every line has a band code no table knows, so that
// each QSO gets an error line; the export writes the log that second import made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/import_bench.h"
#include "exchange/export_driver.h"
#include "exchange/filter_record.h"
#include "exchange/import_driver.h"
#include "logbook/qso_data.h"

using namespace korval;

namespace {

constexpr int kQsos = 1000000;

void setUp() { bench::SetUpImportBench("korval-fixed-bench"); }

TFilterRecord columns()
{
    TFilterRecord f;
    f.Id = "COLUMNS";
    f.Ext = "TXT";
    f.Usage = fuImpExp;
    f.DateChar = '/';
    auto at = [&](int field, int pos, int fmt, int len) {
        f.Field(field) = {static_cast<std::uint8_t>(pos), static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(len)};
    };
    at(fiCallsign, 1, 1, 12);
    at(fiDate, 14, 1, 8);  // YYYYMMDD
    at(fiTime, 23, tfHHMMSS, 6);
    at(fiBand, 30, bfKey3, 3);
    at(fiMode, 34, mfName, 4);
    at(fiRstR, 39, 2, 4);
    at(fiRstS, 44, 2, 4);
    at(fiNote1, 49, nfWithQso, 30);
    return f;
}

// Calls from all over the world in date order, 300 QSOs a day, several bands and modes, a note on
// every fourth QSO; withErrors: every band code is one no table knows.
const std::string& fixedFile(bool withErrors)
{
    static std::string files[2];
    std::string& f = files[withErrors ? 1 : 0];
    if (!f.empty())
        return f;
    const char* bands[] = {" 20", " 40", " 80", " 15", " 10", "160", " 17", "  2"};
    const char* modes[] = {"CW  ", "SSB ", "RTTY", "FM  "};
    f.reserve(std::size_t(kQsos) * 80);
    char line[128];
    for (int i = 0; i < kQsos; ++i) {
        const std::string call = bench::StationCall(i);
        const int day = i / 300;
        const int second = (i % 300) * 288;
        const char* mode = modes[(i / 8) % 4];
        const bool phone = mode[0] == 'S' || mode[0] == 'F';
        std::snprintf(line, sizeof line, "%-12s %04d%02d%02d %02d%02d%02d %s %s %-4s %-4s %s\r\n", call.c_str(),
                      1990 + day / 336, 1 + (day / 28) % 12, 1 + day % 28, second / 3600, (second / 60) % 60,
                      second % 60, withErrors ? " 2x" : bands[i % 8], mode, phone ? "57" : "579", phone ? "59" : "599",
                      i % 4 == 0 ? "worked him on the long path" : "");
        f += line;
    }
    return f;
}

void BM_FixedImport(benchmark::State& state)
{
    setUp();
    bench::TimeImports(state, fixedFile(state.range(0) != 0), columns(), false, kQsos);
}
BENCHMARK(BM_FixedImport)->ArgName("errors")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FixedExport(benchmark::State& state)
{
    setUp();
    auto log = bench::ImportOnce(fixedFile(true), columns(), false, kQsos);
    std::vector<const TQsoRecord*> all(log->Qsos().begin(), log->Qsos().end());
    const std::string out = (std::filesystem::temp_directory_path() / "korval-fixed-bench/export.txt").string();
    for (auto _ : state) {
        TExportResult r = ExportQsos(out, columns(), false, all, *log);
        if (!r.Written)
            state.SkipWithError(r.Error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kQsos);
}
BENCHMARK(BM_FixedExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
