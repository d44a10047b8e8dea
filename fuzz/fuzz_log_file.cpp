// The log file in every version (B to H), loaded as a new log, merged into itself with each
// duplicate policy, written, loaded back and written again to the same bytes.
#include "fuzz/fuzz_support.h"

#include "logbook/log_file.h"
#include "logbook/qso_data.h"

#include <cstdlib>

using namespace korval;

KORVAL_FUZZ_INITIALIZE(true)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole input is the file (so that log files serve as seeds as they are).
    const int policy = static_cast<int>(size % 3);
    const std::string path = fuzz::WriteHomeFile("SAVE/IN.KVL", fuzz::Input(data, size));
    TQsoData log(fuzz::Home() + "/SAVE/OUT.KVL");
    if (!LoadLogFileInto(log, path, true, dpAbort))
        return 0;
    log.EnsureAwardStatus();
    LoadLogFileInto(log, path, false, policy);
    if (!WriteLogFile(log, true))
        return 0;
    // What this program wrote must load again, with every QSO, and written once more give the
    // same file: a log saved and loaded holds the same QSOs (their countries and zones too).
    // The first log lets go of its file, as a program that closed it would: another open of a
    // locked log is refused.
    log.FileLock.Release();
    TQsoData back(fuzz::Home() + "/SAVE/AGAIN.KVL");
    if (!LoadLogFileInto(back, log.FileName, true, dpAbort) || back.Count() != log.Count())
        std::abort();
    if (!WriteLogFile(back, true) || fuzz::ReadWholeFile(back.FileName) != fuzz::ReadWholeFile(log.FileName))
        std::abort();
    return 0;
}
