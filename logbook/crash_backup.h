#pragma once
// The crash backup of the open log: KORVAL.KVB in the Korval home, a log file as File > Save
// writes one, which the recovery at the next start takes as any log. The kept fields of its QSOs
// go beside it under a name of its own, KORVAL.KBF: a log's companion always ends in ".KVF", so a
// log saved as <home>/KORVAL.KVL keeps its KORVAL.KVF.
//
// The backup follows the log as the logbook tells its changes: a QSO logged rewrites that QSO,
// what stands after it in the file (the callsign notes, the SWL records, the mark of kept fields)
// and the counts before it, so that it costs what the QSO costs, not what the log costs. Each
// such update is written whole into a journal beside the backup (KORVAL.KBJ) before it goes into
// the backup, so that a crash at any moment leaves the backup as it was before the update or as
// it is with it: SettleCrashBackup brings it together at the next start. A change of the log as
// a whole (an import, a bulk edit, Delete QSOs, another log) writes the backup anew beside it,
// then its companion and it take their names under the same journal.
//
// A file beside it (KORVAL.KBI) names the log it is of. A backup the operator has not had back
// at a start stays where it is; that run writes its own under a numbered name (KORVAL-2.KVB ...).
#include <string>
#include <vector>

namespace korval {

class TQsoData;

// The companion of kept fields and the journal of the crash backup at backup (beside it), and the
// file that names the log it is of (KORVAL.KBI: the log file's layout has no place for it).
std::string CrashBackupFieldsFileName(const std::string& backup);
std::string CrashBackupJournalFileName(const std::string& backup);
std::string CrashBackupInfoFileName(const std::string& backup);
// The log the crash backup at backup was written of; "" where it does not say (an earlier
// Korval's backup, one of a log not yet named).
std::string CrashBackupLogName(const std::string& backup);

// Brings the crash backup of log (CrashBackupFileName) up to the log: what changed since its last
// backup, or the whole log; never into a home that is another folder now than the one the start
// took (ProgramDirReplaced: a disk that went away left its mount point). A failure leaves the
// backup as the last one that succeeded (or none), returns false and hands its text for the
// operator back in error, naming the crash backup. On success the log counts as backed up (not
// as saved).
bool WriteCrashBackup(TQsoData& log, std::string& error);

// The log's file now holds what the log holds (saved), or the log was closed: the crash backup
// written of it is stale and goes, with its companion and journal. A backup of another log, or
// one left from an earlier run, stays.
void DiscardCrashBackupOf(const TQsoData& log);

// Removes the crash backup at backup with its companion, journal, the file naming its log and the
// files of an update left halfway (a normal end, a backup recovered or declined).
void RemoveCrashBackupFiles(const std::string& backup);

// What SettleCrashBackup found.
struct TSettledBackup {
    // The update a crash interrupted could not be finished on disk (a home that cannot be
    // written now, a full disk): why. Its journal stays for a start that can finish it.
    std::string Problem;
    // Then, where the journal holds the update whole and the files it needs read: the backup and
    // its companion as the update leaves them, in memory.
    bool InMemory = false;
    std::string Bytes;
    bool HasFields = false;
    std::string Fields;
};

// At a start: the update a crash interrupted is completed where the journal holds it whole, and
// dropped where it does not (the backup then is the one before it); what an update left beside
// it goes. An update that cannot be completed now is said, and kept in its journal. A backup
// that an earlier Korval wrote with its companion under a log companion's name (KORVAL.KVF) gets
// a copy of it under the backup's own name where that companion names the backup's save; the
// file itself stays, as it may be a log's.
TSettledBackup SettleCrashBackup(const std::string& backup);

// The crash backups at backup's place (the home's KORVAL.KVB) and under its numbered names
// (KORVAL-2.KVB ...), which a run writes while an earlier backup the operator has not had back
// stands there; those of which only the journal of an update is there too. In that order.
std::vector<std::string> CrashBackupsBeside(const std::string& backup);
// backup where none of its files is there, else the first of its numbered names that is free.
std::string FreeCrashBackupName(const std::string& backup);

} // namespace korval
