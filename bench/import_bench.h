#pragma once
// What the import benchmarks of generated files share: a program folder of their own, every
// message answered OK, the shipped country database, the lookup's zones kept where a file gives
// others; and the calls of their records.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "exchange/import_driver.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

namespace korval::bench {

// Once per process; folder: the program folder's name under the temporary folder.
inline void SetUpImportBench(const char* folder)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static std::string home = (std::filesystem::temp_directory_path() / folder).string();
    std::filesystem::create_directories(home);
    setenv("KORVAL_HOME", home.c_str(), 1);
    SetMessageHandler([](const TMessageRequest&) { return int(mrOk); });
    std::string reason;
    if (!LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) {
        std::fprintf(stderr, "country database: %s\n", reason.c_str());
        std::exit(1);
    }
    Config.SetImportConflictAction(1);
}

// The call of station n: a prefix of the station's own (of 28, from all over the world unless
// one is given), a digit and three letters.
inline std::string StationCall(int n, const char* prefix = nullptr)
{
    static const char* const prefixes[] = {"K",  "W",  "N",  "DL", "F",  "G",  "I",   "JA", "VK", "PY",
                                           "UA", "EA", "OH", "SM", "LU", "ZS", "VE",  "OK", "SP", "YB",
                                           "HA", "ON", "PA", "OE", "HB9", "LZ", "YO", "9A"};
    std::string call = prefix ? prefix : prefixes[n % 28];
    call += char('0' + n % 10);
    call += char('A' + (n / 10) % 26);
    call += char('A' + (n / 260) % 26);
    call += char('A' + (n / 6760) % 26);
    return call;
}

// The file imported into a new log through the filter; the process ends unless every one of
// count QSOs came in.
inline std::unique_ptr<TQsoData> ImportOnce(const std::string& file, const TFilterRecord& filter, bool isAdif, int count)
{
    auto log = std::make_unique<TQsoData>();
    TImportResult r = ImportData(*log, file, isAdif ? "bench.adi" : "bench.txt", filter, isAdif,
                                 TImportSettings::FromConfig());
    if (log->Count() != count) {
        std::fprintf(stderr, "imported %d of %d\n%s\n", log->Count(), count, r.Summary.c_str());
        std::exit(1);
    }
    return log;
}

// Times the import of the file into a new log, leaving the log's freeing out.
inline void TimeImports(benchmark::State& state, const std::string& file, const TFilterRecord& filter, bool isAdif,
                        int count)
{
    for (auto _ : state) {
        auto log = ImportOnce(file, filter, isAdif, count);
        benchmark::DoNotOptimize(log->Count());
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

} // namespace korval::bench
