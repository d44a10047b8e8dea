// The DX spot file at a million records read into a list of the default capacity (100 spots),
// as the spot window reads it when it opens: the time, and the peak memory the read takes
// beyond what the program held before. The list keeps the newest spots up to its capacity, so
// neither should grow with the records it leaves out.
#include "bench/process_memory.h"
#include "logbook/call_lookup.h"
#include "logbook/country_db.h"
#include "base/day_number.h"
#include "station/log_spot_classifier.h"
#include "station/spot_list.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace korval;
using korval::bench::ProcStatusKb;
using korval::bench::ResetPeakRss;

namespace {

constexpr int kRecords = 1000000;

const std::string& SpotFile()
{
    static const std::string name = [] {
        const std::string dir = std::string(KORVAL_BINARY_DIR) + "/bench-home/SAVE";
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/MILLION.PUT";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write("\x05SPOTB", 6);
        const char* calls[] = {"VP8LP", "DL1ABC", "JA1XYZ", "K1ABC", "ZS6AAA", "VK2XX", "PY2AA", "UA9XX"};
        for (int i = 0; i < kRecords; ++i) {
            TSpotRecord s;
            s.frequency = 14000.0 + (i % 3500) / 10.0;
            s.call = std::string(calls[i % 8]) + "/" + std::to_string(i % 97);
            s.spotter = "W3LPL";
            s.date = EncodeDayNumber(2025, 1, 25);
            s.time = static_cast<std::uint16_t>(i % 1440);
            s.remarks = "CW UP 2";
            s.arrival = i;
            const auto bytes = s.toBytes();
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return file;
    }();
    return name;
}

void LoadCountryDatabase()
{
    static bool loaded = [] {
        const std::string cty = std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY";
        if (!LoadCountryFileFrom(cty, true)) {
            std::fprintf(stderr, "cannot load %s\n", cty.c_str());
            std::exit(1);
        }
        InstallCountryLookup();
        return true;
    }();
    (void)loaded;
}

void BM_LoadMillionSpotFile(benchmark::State& state)
{
    LoadCountryDatabase();
    const std::string& file = SpotFile();
    TLogSpotClassifier classifier;
    double peakMb = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long before = ProcStatusKb("VmRSS:");
        ResetPeakRss();
        TSpotList list(classifier, nullptr);
        if (list.Load(file) != TSpotFileResult::Loaded)
            state.SkipWithError("load failed");
        peakMb = static_cast<double>(ProcStatusKb("VmHWM:") - before) / 1024.0;
        kept = list.spots().size();
    }
    state.counters["peak MB"] = peakMb;
    state.counters["spots kept"] = static_cast<double>(kept);
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_LoadMillionSpotFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
