#include "logbook/crash_recovery.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "logbook/crash_backup.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "platform/atomic_file.h"
#include "platform/message_dlg.h"

namespace korval {

namespace fs = std::filesystem;

const char* const kCrashBackupPrompt =
    "A backup copy of a log file was found\rdue to an abnormal program termination.\r\r"
    "This backup contains the last saved information,\rand we strongly suggest you save this file under a\r"
    "new name and verify its contents\rDo you want to save this backup log file?";
const char* const kRenameProblemMessage = "Problem renaming file, try again";
const char* const kBadCountryBackupMessage =
    "The backup copy of the country file is damaged.\rThe country file was left as it was.";

bool MoveFileReplacing(const std::string& from, const std::string& to)
{
    std::error_code ec;
    if (!fs::is_regular_file(from, ec))
        return false;
    if (fs::is_directory(to, ec))
        return false;
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    try {
        std::ifstream in(from, std::ios::binary);
        if (!in)
            return false;
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (in.bad())
            return false;
        WriteFileAtomically(to, bytes);
    } catch (const EFileWriteError&) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

namespace {

void RemoveQuietly(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// After the log backup found its place: the country backup replaces the country file, but only
// when it loads; the file is swapped in one rename so a failure leaves the old one.
void RecoverCountry(const TCrashRecoveryFiles& files, const TCrashRecoveryEnv& env)
{
    std::error_code ec;
    if (!fs::exists(files.countryBackup, ec))
        return;
    if (env.testCountryFile && !env.testCountryFile(files.countryBackup)) {
        MessageDlg(kBadCountryBackupMessage, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    fs::create_directories(fs::path(files.countryFile).parent_path(), ec);
    if (!MoveFileReplacing(files.countryBackup, files.countryFile)) {
        MessageDlg(kRenameProblemMessage, TMsgDlgType::mtError, mbOK);
        return;
    }
    if (env.reloadCountry)
        env.reloadCountry();
}

// The log backup (and its companion, where it has one) written onto name as a save writes the
// log: onto a log of that name, with that log's group, mode and ACL and its previous generation
// kept; under a new name, as a new log of its folder (Save as). The two take their names
// together; the backups go only then.
bool SaveRecoveredLog(const std::string& backup, const std::string& keptBackup, const std::string& name)
{
    std::error_code ec;
    if (!fs::is_regular_file(backup, ec) || fs::is_directory(name, ec))
        return false;
    const bool withKept = fs::exists(keptBackup, ec);
    const std::string kept = KeptFieldsFileName(name);
    try {
        const TFileAccess access = FileAccessFor(name);
        std::unique_ptr<AtomicFile> log = PrepareFileRewrite(name);
        log->SetAccess(access);
        log->WriteFileContents(backup);
        if (withKept) {
            std::unique_ptr<AtomicFile> companion = PrepareFileRewrite(kept);
            companion->SetAccess(access);
            companion->WriteFileContents(keptBackup);
            CommitTogether({companion.get(), log.get()});
        } else {
            log->commit();
        }
    } catch (const EFileWriteError&) {
        return false;
    }
    // No companion of an older log stays beside a recovered log that has none.
    if (!withKept)
        RemoveQuietly(kept);
    RemoveQuietly(backup);
    RemoveQuietly(keptBackup);
    return true;
}

} // namespace

TCrashRecoveryResult RecoverCrashBackup(const TCrashRecoveryFiles& files, const TCrashRecoveryEnv& env)
{
    // An update of the backup that the crash cut short is finished (or dropped) first.
    SettleCrashBackup(files.logBackup);
    std::error_code ec;
    if (!fs::exists(files.logBackup, ec))
        return TCrashRecoveryResult::NoBackup;
    if (MessageDlg(kCrashBackupPrompt, TMsgDlgType::mtWarning, mbYes | mbNo) != mrYes) {
        RemoveQuietly(files.logBackup);
        RemoveQuietly(CrashBackupFieldsFileName(files.logBackup));
        RemoveQuietly(files.countryBackup);
        return TCrashRecoveryResult::Declined;
    }
    std::optional<std::string> name = env.askSaveName ? env.askSaveName() : std::nullopt;
    if (!name) {
        RemoveQuietly(files.logBackup);
        RemoveQuietly(CrashBackupFieldsFileName(files.logBackup));
        RemoveQuietly(files.countryBackup);
        return TCrashRecoveryResult::Cancelled;
    }
    for (;;) {
        // The backup and its companion of kept fields are saved under the chosen name as a save
        // writes a log; a failure leaves both the backup and the old files as they were.
        const std::string keptBackup = CrashBackupFieldsFileName(files.logBackup);
        if (SaveRecoveredLog(files.logBackup, keptBackup, *name)) {
            RecoverCountry(files, env);
            return TCrashRecoveryResult::Saved;
        }
        MessageDlg(kRenameProblemMessage, TMsgDlgType::mtError, mbOK);
        name = env.askSaveName ? env.askSaveName() : std::nullopt;
        if (!name)
            return TCrashRecoveryResult::Cancelled; // the backups stay until the normal end
    }
}

} // namespace korval
