#pragma once
// Start-up recovery from the crash backups: KORVAL.KVB (the log) and KORVAL.CTB (the country
// database) exist at start only when a run ended abnormally. The backup is the operator's until
// he has it back or declines it in so many words: it is read as a log before it is offered, the
// question says what it holds, and it is written as File > Save writes a log (previous generation,
// lock, group, mode and ACL), never by copying its bytes over a log. Escape, a closed window, a
// cancelled dialog or a failed save keep it where the next start finds it. The country backup
// replaces the country file once the log backup is saved, and only when it loads.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logbook/log_file.h"

namespace korval {

class TQsoData;

// The question asked when a log backup is found (the facts of the backup are added to it).
extern const char* const kCrashBackupPrompt;
extern const char* const kRenameProblemMessage;
extern const char* const kBadCountryBackupMessage;

struct TCrashRecoveryFiles {
    std::string logBackup;      // KORVAL.KVB (or one of its numbered names)
    std::string countryBackup;  // KORVAL.CTB
    std::string countryFile;    // SAVE/KORVAL.CTY
};

struct TCrashRecoveryEnv {
    // The save dialog: the chosen file name, or nothing when cancelled.
    std::function<std::optional<std::string>()> askSaveName;
    // Loads the file as a country database without keeping it; true when it reads completely.
    std::function<bool(const std::string&)> testCountryFile;
    // Reloads the country database (with its statistics) after the file was replaced.
    std::function<void()> reloadCountry;
};

enum class TCrashRecoveryResult {
    NoBackup,  // no log backup: nothing asked
    Declined,  // No, and Yes to deleting it: both backups deleted
    Saved,     // the log backup is saved under the chosen name (and gone)
    Kept,      // the operator went on without it: it stays, offered again at the next start
};

// A crash backup read as a log, with what the question says of it.
struct TCrashBackupFound {
    std::string Backup;
    bool Exists = false;
    std::string LogName;     // the log it is of ("" where it does not say)
    std::string LastUpdate;  // its time, in UTC
    // The update a crash interrupted that could not be finished on disk, and whether the backup
    // is read with it (its journal holds it whole) or as it was before it.
    std::string SettleProblem;
    bool SettledInMemory = false;
    TLogReadReport Read;
    std::unique_ptr<TQsoData> Log;  // the backup as read; null where nothing of it reads
    // The log's last save: whether it was read, and the QSOs of the backup it does not hold
    // (matched as an import matches the same QSO); -1 where that is not known.
    bool SavedLogRead = false;
    std::string SavedLogProblem;
    long NotSaved = -1;
    std::vector<std::string> NotSavedCalls;  // the first of them

    TCrashBackupFound();
    ~TCrashBackupFound();
    TCrashBackupFound(TCrashBackupFound&&) noexcept;
    TCrashBackupFound& operator=(TCrashBackupFound&&) noexcept;
};

// Settles the backup (an update a crash cut short) and reads it as File > Open reads a log, with
// the log it is of as last saved for a comparison; nothing is shown.
TCrashBackupFound ReadCrashBackup(const std::string& backup);
// The question for it: the program's text with its facts.
std::string CrashBackupQuestion(const TCrashBackupFound& found);

TCrashRecoveryResult RecoverCrashBackup(const TCrashRecoveryFiles& files, const TCrashRecoveryEnv& env);

// Moves a file onto a target, replacing it in one step (the target is never missing in between);
// across file systems the bytes are copied through a temporary first. False when it failed; the
// source and any old target are then unchanged.
bool MoveFileReplacing(const std::string& from, const std::string& to);

} // namespace korval
