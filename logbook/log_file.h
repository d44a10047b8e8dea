#pragma once
// The log file: written always in format version H ("MERXLOGH"), read in every version from B
// to H with the older QSO records converted on the fly, either as a new log or merged into the
// open one with a policy for duplicates. The crash backup KORVAL.KVB is a log file of the same
// form (logbook/crash_backup.h); both are written through logbook/log_file_layout.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "logbook/crash_backup.h"
#include "logbook/kept_fields_file.h"
#include "logbook/qso_data.h"

namespace korval {

enum TDuplicatePolicy : int { dpAbort = 0, dpReplace = 1, dpSkip = 2 };

// The crash backup this run writes, in the Korval home: KORVAL.KVB, or the name given to
// UseCrashBackupName while a backup of an earlier run that the operator has not yet had back
// stands there.
std::string CrashBackupFileName();
// The run writes its crash backup under this file name (of the Korval home) from now on; "" goes
// back to KORVAL.KVB.
void UseCrashBackupName(const std::string& fileName);

// With showProgress writes the log's own file (with progress and a disk-panel text), without
// it the crash backup (WriteCrashBackup, its failure shown). Every write replaces the old file
// atomically; a failure is reported to the operator, leaves the old file and the log's flags as
// they were, and returns false.
// A log without QSOs is written as a valid file so that its notes and lists survive.
// The log's own file is refused (with a message) when it is read-only, was opened read-only,
// or is open in another Korval; after a save the log holds the lock on the file it wrote, and
// the crash backup written of it, older than the file now, is gone.
bool WriteLogFile(TQsoData& log, bool showProgress);

// Reads a log file into log: as its whole contents (intoNewLog, log freshly created) or merged
// into it with a duplicate policy (dpAbort, dpReplace, dpSkip). Problems are reported to the
// operator; returns false on any failure or an aborted merge. After a failed load the caller
// discards log; a failed merge keeps what was merged before the failure.
bool LoadLogFileInto(TQsoData& log, const std::string& fileName, bool intoNewLog, int duplicatePolicy);

// What a read of a log file that nobody watches found (ReadLogFileQuietly).
struct TLogReadReport {
    bool Opened = false;         // the file opened and its head is a log file's
    bool Whole = false;          // it read to its end, and nothing is to be said of it
    std::size_t QsosInFile = 0;  // as the file counts them (0 where the read did not get so far)
    std::size_t QsosRead = 0;
    std::string Problem;         // what a load would have said first
    std::string StoppedAt;       // where a file damaged part-way stops reading ("" where none is)
};

// Reads a log file as File > Open reads one, into a log of its own, but with no box, window,
// progress display or file written: what a load would say goes into report. companion is the
// file of the QSOs' kept fields ("" for none). A file damaged part-way gives what was read
// before the damage; a companion that does not read gives the QSOs without their fields. Null
// where nothing could be read (no such file, not a log file). The log has no file name.
std::unique_ptr<TQsoData> ReadLogFileQuietly(const std::string& fileName, const std::string& companion,
                                             TLogReadReport& report);

// Writes a log that is not the open one (a recovered crash backup) under its file name as
// File > Save writes the open log: previous generation, lock, group, mode and ACL, and the same
// refusals (a read-only file, one another Korval holds, a folder that is not there). False with
// the reason in why, and nothing shown.
bool WriteRecoveredLog(TQsoData& log, std::string& why);

// The same on the current logbook. With intoNewLog a current logbook is created when there is
// none; a failed load frees it. A log loaded as new is locked against other programs while it
// is open; a file the operator may not write, or one open in another Korval (the operator is
// asked), is opened read-only instead.
bool LoadLogFile(const std::string& fileName, bool intoNewLog, int duplicatePolicy);

// Closes the log: with save writes it when it changed and a changed country database (false when
// either write fails: the log stays as it was, named and flagged, the country data changed);
// without save a changed country database is reloaded. The file name and both flags are then
// cleared, and the crash backup written of the log goes.
bool CloseLog(TQsoData& log, bool save);

// ---- record forms of the older versions ----

inline constexpr std::size_t kVersionFRecordSize = 61;
// Bytes per stored QSO record of a version letter 'B'..'H'; 0 for other letters.
std::size_t QsoRecordBytes(char version);
// Versions F to H store a note after each QSO.
bool VersionHasQsoNote(char version);
// Brings a record of version B to E (read into the start of a zeroed buffer of the version-F
// layout) up to version F. Version F records are left as they are.
void ConvertToVersionF(char version, std::uint8_t f[kVersionFRecordSize]);
// The run of QSOs that share date and stored minutes, numbered by added seconds.
struct TSecondsRule {
    bool any = false;
    std::uint16_t date = 0;
    std::uint16_t minutes = 0;
    int run = 0;
};
// Converts a version-F record to the current record (without prefix and note).
void ConvertVersionF(const std::uint8_t f[kVersionFRecordSize], TQsoRecord& rec, TSecondsRule& rule);
// Old mode numbers: 1 -> SSB (14), 2 -> CW (4), 3 -> RTTY (13); others kept.
std::uint8_t TranslateOldMode(std::uint8_t mode);

// The date in the configured short form (for messages).
std::string FormatLogDate(std::uint16_t day, int dateFormat);

} // namespace korval
