// A log as operators have it who use LoTW: 200,000 QSOs imported from an ADIF file whose every
// record carries STATION_CALLSIGN, OPERATOR, MY_GRIDSQUARE, TX_PWR, DXCC, COUNTRY, LOTW_QSL_RCVD,
// LOTW_QSLRDATE, LOTW_QSL_SENT and TIME_OFF beside the usual fields, which the log keeps beside
// its records (the companion file). Saved, then loaded into a new logbook with the full default
// country database, beside the same log without those fields.
// Goals: the load within 1.5 times the load of the log without them (kept/plain); at most 220
// bytes of peak memory a QSO; the companion file no larger than the log file (kvf/kvl).
#include "bench/adif_field.h"
#include "bench/process_memory.h"
#include "exchange/import_driver.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using namespace korval;

namespace {

constexpr int kQsos = 200000;

std::string BenchDir()
{
    static const std::string dir = [] {
        std::string d = std::string(KORVAL_BINARY_DIR) + "/bench-home-kept";
        std::filesystem::create_directories(d + "/SAVE");
        setenv("KORVAL_HOME", d.c_str(), 1);
        return d;
    }();
    return dir;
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
        Config.SetImportConflictAction(1);
        return true;
    }();
    (void)loaded;
}

// The generated file: ten years of QSOs in date order, calls of all continents, the station's
// own fields the same on every QSO, LoTW confirmations on a third of them.
std::string RealisticAdif()
{
    struct TEntity {
        const char* prefix;
        const char* dxcc;
        const char* country;
    };
    static const TEntity entities[] = {
        {"K", "291", "UNITED STATES OF AMERICA"}, {"W", "291", "UNITED STATES OF AMERICA"}, {"DL", "230", "FEDERAL REPUBLIC OF GERMANY"},
        {"F", "227", "FRANCE"}, {"G", "223", "ENGLAND"}, {"I", "248", "ITALY"}, {"JA", "339", "JAPAN"},
        {"VK", "150", "AUSTRALIA"}, {"PY", "108", "BRAZIL"}, {"UA", "54", "EUROPEAN RUSSIA"}, {"EA", "281", "SPAIN"},
        {"OH", "224", "FINLAND"}, {"SM", "284", "SWEDEN"}, {"LU", "100", "ARGENTINA"}, {"ZS", "462", "REPUBLIC OF SOUTH AFRICA"},
        {"VE", "1", "CANADA"}, {"OK", "503", "CZECH REPUBLIC"}, {"SP", "269", "POLAND"}, {"YB", "327", "INDONESIA"},
        {"HA", "239", "HUNGARY"}, {"ON", "209", "BELGIUM"}, {"PA", "263", "NETHERLANDS"}, {"OE", "206", "AUSTRIA"},
        {"HB9", "287", "SWITZERLAND"}, {"LZ", "212", "BULGARIA"}, {"YO", "275", "ROMANIA"}, {"9A", "497", "CROATIA"},
        {"ZL", "170", "NEW ZEALAND"}, {"CE", "112", "CHILE"}, {"XE", "50", "MEXICO"}};
    const char* bands[][3] = {{"20m", "14.074", "FT8"}, {"40m", "7.074", "FT8"}, {"15m", "21.025", "CW"},
                              {"10m", "28.450", "SSB"}, {"80m", "3.573", "FT8"}, {"17m", "18.100", "FT4"}};
    std::mt19937 rng(67);
    std::string f;
    f.reserve(std::size_t(kQsos) * 420);
    f = "Generated for the benchmark <adif_ver:5>3.1.4 <programid:5>bench <eoh>\n";
    char buf[32];
    for (int i = 0; i < kQsos; ++i) {
        const TEntity& e = entities[rng() % std::size(entities)];
        std::string call = e.prefix;
        call += char('0' + rng() % 10);
        for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k)
            call += char('A' + rng() % 26);
        bench::AdifField(f, "CALL", call);
        const int day = i / 55;  // ten years
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", 2014 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
        const std::string date = buf;
        bench::AdifField(f, "QSO_DATE", date);
        const int second = (i % 55) * 1500 + int(rng() % 60);
        std::snprintf(buf, sizeof buf, "%02d%02d%02d", second / 3600, (second / 60) % 60, second % 60);
        bench::AdifField(f, "TIME_ON", buf);
        const int off = std::min(second + 60 + int(rng() % 240), 86399);
        std::snprintf(buf, sizeof buf, "%02d%02d%02d", off / 3600, (off / 60) % 60, off % 60);
        bench::AdifField(f, "TIME_OFF", buf);
        const auto& b = bands[rng() % std::size(bands)];
        bench::AdifField(f, "BAND", b[0]);
        bench::AdifField(f, "FREQ", b[1]);
        const std::string mode = b[2];
        if (mode == "FT4") {
            bench::AdifField(f, "MODE", "MFSK");
            bench::AdifField(f, "SUBMODE", "FT4");
        } else {
            bench::AdifField(f, "MODE", mode);
        }
        const bool digital = mode == "FT8" || mode == "FT4";
        bench::AdifField(f, "RST_SENT", digital ? "-" + std::to_string(rng() % 20) : mode == "CW" ? "599" : "59");
        bench::AdifField(f, "RST_RCVD", digital ? "-" + std::to_string(rng() % 20) : mode == "CW" ? "579" : "57");
        bench::AdifField(f, "QSL_SENT", "N");
        bench::AdifField(f, "QSL_RCVD", "N");
        bench::AdifField(f, "STATION_CALLSIGN", "DL1TRL");
        bench::AdifField(f, "OPERATOR", "DL1TRL");
        bench::AdifField(f, "MY_GRIDSQUARE", "JO62QM");
        bench::AdifField(f, "TX_PWR", i % 10 ? "100" : "5");
        bench::AdifField(f, "DXCC", e.dxcc);
        bench::AdifField(f, "COUNTRY", e.country);
        const bool confirmed = rng() % 3 == 0;
        bench::AdifField(f, "LOTW_QSL_RCVD", confirmed ? "Y" : "N");
        if (confirmed) {
            const int later = day + 3 + int(rng() % 200);
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", 2014 + later / 336, 1 + (later / 28) % 12, 1 + later % 28);
            bench::AdifField(f, "LOTW_QSLRDATE", buf);
        }
        bench::AdifField(f, "LOTW_QSL_SENT", "Y");
        f += "<EOR>\n";
    }
    return f;
}

// The log saved twice: KEPT.KVL with its companion, PLAIN.KVL the same QSOs without kept fields.
void WriteLogs()
{
    static bool written = [] {
        ScopedMessageRecorder quiet;
        LoadCountryDatabase();
        const std::string dir = BenchDir();
        TFilterRecord filter;
        filter.Id = "ADIF";
        TQsoData kept(dir + "/SAVE/KEPT.KVL");
        ImportData(kept, RealisticAdif(), "lotw.adi", filter, true, TImportSettings::FromConfig());
        if (kept.Count() != kQsos) {
            std::fprintf(stderr, "imported %d of %d\n", kept.Count(), kQsos);
            std::exit(1);
        }
        if (!WriteLogFile(kept, true))
            std::exit(1);
        TQsoData plain(dir + "/SAVE/PLAIN.KVL");
        plain.BeginBulk(false, static_cast<std::size_t>(kept.Count()));
        for (const TQsoRecord* q : kept.Qsos()) {
            auto* r = new TQsoRecord(*q);
            r->Note = nullptr;
            SetQsoNote(*r, NoteText(q->Note));
            [](auto* rec) {
                if constexpr (requires { rec->Kept = 0; })
                    rec->Kept = 0;
            }(r);
            plain.BulkAdd(r);
        }
        plain.EndBulk(true);
        if (!WriteLogFile(plain, true))
            std::exit(1);
        return true;
    }();
    (void)written;
}

// The load in a process of its own (this program, started again with --load): the heap of
// the benchmark's own set-up does not blur what the load takes. The peak resident size during
// the load beyond what the process held before it, a QSO.
int LoadAndReportPeak(const char* file)
{
    ScopedMessageRecorder quiet;
    BenchDir();
    LoadCountryDatabase();
    const long before = bench::ProcStatusKb("VmRSS:");
    bench::ResetPeakRss();
    TQsoData log;
    if (!LoadLogFileInto(log, file, true, 3) || log.Count() != kQsos)
        return 1;
    std::printf("%.1f\n", static_cast<double>(bench::ProcStatusKb("VmHWM:") - before) * 1024.0 / kQsos);
    return 0;
}

double PeakPerQsoInFreshProcess(const std::string& file)
{
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --load '" + file + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return 0;
    double peak = 0;
    if (std::fscanf(child, "%lf", &peak) != 1)
        peak = 0;
    ::pclose(child);
    return peak;
}

double g_plainSeconds = 0;

// The bytes of the store of kept fields, where the log has one that says (-1 else: the same
// benchmark builds against the versions before it).
template <class TLog>
double StoreBytes(const TLog& log)
{
    if constexpr (requires { log.Fields.MemoryBytes(); })
        return static_cast<double>(log.Fields.MemoryBytes());
    else
        return -1;
}

void Load(benchmark::State& state, const char* name, bool plain)
{
    ScopedMessageRecorder quiet;
    WriteLogs();
    const std::string file = BenchDir() + "/SAVE/" + name;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto log = std::make_unique<TQsoData>();
        if (!LoadLogFileInto(*log, file, true, 3) || log->Count() != kQsos)
            state.SkipWithError("load failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (const double bytes = StoreBytes(*log); bytes >= 0)
            state.counters["store B/QSO"] = bytes / kQsos;

        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
    const double seconds = total / static_cast<double>(state.iterations());
    if (plain)
        g_plainSeconds = seconds;
    else if (g_plainSeconds > 0)
        state.counters["kept/plain"] = seconds / g_plainSeconds;
    state.counters["peak B/QSO"] = PeakPerQsoInFreshProcess(file);
    state.counters["QSOs/s"] = benchmark::Counter(static_cast<double>(kQsos) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    const std::string dir = BenchDir() + "/SAVE/";
    state.counters["kvl MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    if (!plain) {
        std::error_code ec;
        const auto kvf = std::filesystem::file_size(dir + "KEPT.KVF", ec);
        state.counters["kvf MB"] = ec ? 0.0 : static_cast<double>(kvf) / 1e6;
        state.counters["kvf/kvl"] = ec ? 0.0 : static_cast<double>(kvf) / static_cast<double>(std::filesystem::file_size(file));
    }
}

void BM_LoadWithoutKeptFields(benchmark::State& state) { Load(state, "PLAIN.KVL", true); }
void BM_LoadWithKeptFields(benchmark::State& state) { Load(state, "KEPT.KVL", false); }

// The import of the file itself, for scale.
void BM_ImportRealisticLog(benchmark::State& state)
{
    ScopedMessageRecorder quiet;
    LoadCountryDatabase();
    const std::string file = RealisticAdif();
    TFilterRecord filter;
    filter.Id = "ADIF";
    for (auto _ : state) {
        auto log = std::make_unique<TQsoData>();
        ImportData(*log, file, "lotw.adi", filter, true, TImportSettings::FromConfig());
        benchmark::DoNotOptimize(log->Count());
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
    state.counters["QSOs/s"] = benchmark::Counter(static_cast<double>(kQsos) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_LoadWithoutKeptFields)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LoadWithKeptFields)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ImportRealisticLog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--load")
        return LoadAndReportPeak(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
