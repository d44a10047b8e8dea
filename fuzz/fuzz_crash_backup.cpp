// The crash backup against File > Save: the input's bytes choose a sequence of the changes the
// windows make to a log (QSOs logged, typed in late, edited, re-assigned, deleted, notes,
// callsign notes, SWL reports, group names and numbers, bulk edits, Delete QSOs, ADIF imports
// with fields the record has no place for), driven through the engines behind the windows.
// After every step the crash backup is written as the program writes it and must hold the
// bytes File > Save writes of the log, log and companion; a difference stops the run with the
// step and the changes that led to it (the input is kept as the finding).
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/crash_backup.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "tests/logbook/log_change_run.h"

using namespace korval;

namespace {

// A run changes the settings (the merge group follows the group names) and adds exception calls
// to the country database (a typed zone): each run starts from the same ones.
TConfigRecord startConfig;
std::vector<std::vector<std::uint8_t>> startExceptions;
std::size_t exceptionBytes = 0;

void KeepExceptionCalls()
{
    TDefcallIndex& calls = *CountryDb.ExceptionCalls;
    exceptionBytes = calls.ItemSize();
    for (std::int32_t i = 0; i < calls.Count(); ++i)
        startExceptions.emplace_back(calls.Record(i), calls.Record(i) + exceptionBytes);
}

void RestoreExceptionCalls()
{
    TDefcallIndex& calls = *CountryDb.ExceptionCalls;
    if (static_cast<std::size_t>(calls.Count()) == startExceptions.size())
        return;
    calls.FreeAll();
    for (const auto& r : startExceptions)
        calls.InsertRecord(r.data());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare(true);
    Config.SetWarnUnsavedQso(false);
    Config.SetDefaultMode(mdCW);
    Config.SetDefaultBand(5);
    startConfig = Config;
    KeepExceptionCalls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Config = startConfig;
    RestoreExceptionCalls();
    RemoveCrashBackupFiles(CrashBackupFileName());
    {
        TQsoData log(fuzz::Home() + "/SAVE/FUZZ.KVL");
        test::TByteChoices choices(fuzz::Input(data, size));
        test::TLogChangeRun run(log, choices, fuzz::Home());
        std::vector<std::string> steps;
        for (int step = 1; step <= 200 && !choices.Exhausted(); ++step) {
            steps.push_back(run.Step());
            const std::string difference = run.BackUpAndCompare();
            if (difference.empty())
                continue;
            std::fprintf(stderr, "The crash backup is not what File > Save writes after step %d: %s\n", step,
                         difference.c_str());
            for (std::size_t i = 0; i < steps.size(); ++i)
                std::fprintf(stderr, "  step %zu: %s\n", i + 1, steps[i].c_str());
            std::abort();
        }
    }
    RemoveCrashBackupFiles(CrashBackupFileName());
    return 0;
}
