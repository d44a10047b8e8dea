#include "logbook/crash_recovery.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logbook/crash_backup.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/same_qso.h"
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

TCrashBackupFound::TCrashBackupFound() = default;
TCrashBackupFound::~TCrashBackupFound() = default;
TCrashBackupFound::TCrashBackupFound(TCrashBackupFound&&) noexcept = default;
TCrashBackupFound& TCrashBackupFound::operator=(TCrashBackupFound&&) noexcept = default;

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

// "one QSO", "2 QSOs".
std::string Qsos(long n) { return n == 1 ? std::string("one QSO") : std::to_string(n) + " QSOs"; }

// A file in memory with a name a reader can open (a backup as its journal finishes it, where the
// home cannot be written).
class TMemoryFile {
public:
    explicit TMemoryFile(const std::string& bytes)
    {
        fd_ = ::memfd_create("korval-backup", MFD_CLOEXEC);
        if (fd_ < 0)
            return;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ~TMemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    bool Ok() const { return fd_ >= 0; }
    std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
}

// The QSOs of backup that saved does not hold, each QSO of saved standing for one of backup at
// most; the first few calls of them into calls.
long CountNotIn(const TQsoData& backup, const TQsoData& saved, std::vector<std::string>& calls)
{
    const TQsoPtrList& held = saved.Qsos();
    std::vector<char> met(held.size(), 0);
    std::vector<int> places;
    std::vector<TSameQsoCandidate> candidates;
    std::vector<int> candidatePlace;
    long count = 0;
    for (const TQsoRecord* q : backup.Qsos()) {
        places.clear();
        LogQsosOfMinute(saved, *q, places);
        candidates.clear();
        candidatePlace.clear();
        for (int at : places) {
            if (at < 0 || static_cast<std::size_t>(at) >= held.size() || met[static_cast<std::size_t>(at)])
                continue;
            candidates.push_back({held[static_cast<std::size_t>(at)], SecondsMadeUp(saved.Fields, *held[static_cast<std::size_t>(at)]),
                                  false, {}});
            candidatePlace.push_back(at);
        }
        const int k = candidates.empty()
                          ? -1
                          : FindSameQso(*q, SecondsMadeUp(backup.Fields, *q), candidates.data(), candidates.size());
        if (k >= 0) {
            met[static_cast<std::size_t>(candidatePlace[static_cast<std::size_t>(k)])] = 1;
            continue;
        }
        ++count;
        if (calls.size() < 5)
            calls.push_back(q->Call.str());
    }
    return count;
}

std::string UtcTime(std::time_t t)
{
    std::tm tm {};
    if (!::gmtime_r(&t, &tm))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return text;
}

// The first line of a message (the rest names files and causes the line before says).
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\r')); }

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
        const int err = errno;
        MessageDlg(std::string(kRenameProblemMessage) + "\r" + files.countryFile + "\r" + std::strerror(err),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    if (env.reloadCountry)
        env.reloadCountry();
}

// The backup is gone where it was saved or declined; one that cannot be removed (a home that
// cannot be written) is offered again, which is said.
void RemoveBackup(const std::string& backup, const std::string& done)
{
    RemoveCrashBackupFiles(backup);
    std::error_code ec;
    if (fs::exists(backup, ec))
        Notice("The crash backup " + backup + " " + done + ", but it could not be removed: it is offered again at the next start.");
}

// The operator said Yes: the backup as read is saved under a name he chooses, as File > Save as
// writes a log. False where he cancelled the dialog (the question comes back).
bool SaveFound(TCrashBackupFound& found, const TCrashRecoveryFiles& files, const TCrashRecoveryEnv& env)
{
    if (!found.Log) {
        MessageDlg("Nothing of the backup " + found.Backup + " can be read as a log: there is nothing to save.\r" +
                       found.Read.Problem,
                   TMsgDlgType::mtError, mbOK);
        return false;
    }
    for (;;) {
        std::optional<std::string> name = env.askSaveName ? env.askSaveName() : std::nullopt;
        if (!name)
            return false;
        std::error_code ec;
        // What does not read whole never takes the place of a log.
        if (!found.Read.Whole && fs::exists(*name, ec)) {
            MessageDlg("The backup does not read whole: it is saved only under a new name, never over a file.\r" + *name +
                           " exists.",
                       TMsgDlgType::mtError, mbOK);
            continue;
        }
        TQsoData& log = *found.Log;
        log.FileName = *name;
        log.FileIdentity.Clear();
        std::string why;
        if (!WriteRecoveredLog(log, why)) {
            log.FileName.clear();
            MessageDlg(std::string(kRenameProblemMessage) + "\r" + *name + "\r" + why, TMsgDlgType::mtError, mbOK);
            continue;
        }
        // The start opens it (and locks it again) as the log to go on with.
        log.FileLock.Release();
        RecoverCountry(files, env);
        RemoveBackup(found.Backup, "was saved as " + *name);
        return true;
    }
}

// No: asked once more, naming what would be lost; No is that question's default.
bool ConfirmDelete(const TCrashBackupFound& found)
{
    std::string text = "Delete the backup copy " + found.Backup + "?\r";
    if (!found.Log)
        text += "Nothing of it can be read as a log.";
    else if (found.NotSaved == 0)
        text += "The log's last save holds all of its QSOs: none would be lost.";
    else if (found.NotSaved > 0)
        text += "The " + Qsos(found.NotSaved) + " of it that the log's last save does not hold would be lost.";
    else
        text += "The " + Qsos(static_cast<long>(found.Read.QsosRead)) + " of it would be lost.";
    return MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo, mbNo) == mrYes;
}

} // namespace

TCrashBackupFound ReadCrashBackup(const std::string& backup)
{
    TCrashBackupFound found;
    found.Backup = backup;
    // An update of the backup that the crash cut short is finished (or dropped) first.
    TSettledBackup settled = SettleCrashBackup(backup);
    found.SettleProblem = settled.Problem;
    std::error_code ec;
    found.Exists = settled.InMemory || fs::exists(backup, ec);
    if (!found.Exists)
        return found;
    found.LogName = CrashBackupLogName(backup);
    struct stat st {};
    if (::stat(backup.c_str(), &st) == 0)
        found.LastUpdate = UtcTime(st.st_mtime);

    std::unique_ptr<TMemoryFile> bytes, fields;
    std::string file = backup, companion = CrashBackupFieldsFileName(backup);
    if (settled.InMemory) {
        bytes = std::make_unique<TMemoryFile>(settled.Bytes);
        fields = settled.HasFields ? std::make_unique<TMemoryFile>(settled.Fields) : nullptr;
        if (bytes->Ok() && (!fields || fields->Ok())) {
            file = bytes->Name();
            companion = fields ? fields->Name() : std::string();
            found.SettledInMemory = true;
        }
    }
    found.Log = ReadLogFileQuietly(file, companion, found.Read);
    if (found.SettledInMemory) {
        for (std::string* text : {&found.Read.Problem, &found.Read.StoppedAt}) {
            ReplaceAll(*text, file, backup);
            if (!companion.empty())
                ReplaceAll(*text, companion, CrashBackupFieldsFileName(backup));
        }
    }
    if (!found.Log || found.LogName.empty())
        return found;
    // The log as last saved, for what the backup holds that it does not.
    if (!fs::exists(found.LogName, ec)) {
        found.NotSaved = static_cast<long>(found.Log->Count());
        for (const TQsoRecord* q : found.Log->Qsos()) {
            if (found.NotSavedCalls.size() >= 5)
                break;
            found.NotSavedCalls.push_back(q->Call.str());
        }
        return found;
    }
    TLogReadReport savedRead;
    std::unique_ptr<TQsoData> saved = ReadLogFileQuietly(found.LogName, KeptFieldsFileName(found.LogName), savedRead);
    if (!saved || !savedRead.StoppedAt.empty()) {
        found.SavedLogProblem = savedRead.Problem;
        return found;
    }
    found.SavedLogRead = true;
    found.NotSaved = CountNotIn(*found.Log, *saved, found.NotSavedCalls);
    return found;
}

std::string CrashBackupQuestion(const TCrashBackupFound& found)
{
    std::string facts = "The backup " + found.Backup;
    facts += found.LogName.empty() ? " does not say which log it is of" : " is of the log " + found.LogName;
    if (!found.LastUpdate.empty())
        facts += ", last updated " + found.LastUpdate;
    facts += ".";
    if (!found.SettleProblem.empty())
        facts += "\r" + found.SettleProblem + "\r" +
                 (found.SettledInMemory ? "It is read with that update, as its journal holds it; the journal stays."
                                        : "It is read as it was before that update.");
    const TLogReadReport& read = found.Read;
    if (!found.Log) {
        facts += "\rIt cannot be read as a log: " + FirstLine(read.Problem) + ". Nothing of it can be saved.";
    } else if (!read.Whole) {
        if (read.QsosRead < read.QsosInFile)
            facts += "\rOnly " + std::to_string(read.QsosRead) + " of its " + std::to_string(read.QsosInFile) +
                     " QSOs can be read: " + read.StoppedAt + ".";
        else if (!read.StoppedAt.empty())
            facts += "\rIt holds " + Qsos(static_cast<long>(read.QsosRead)) + ", but " + read.StoppedAt + ".";
        else
            facts += "\rIt holds " + Qsos(static_cast<long>(read.QsosRead)) + ". " + read.Problem;
        facts += "\rIt can be saved, with what can be read, only under a new name, never over a file.";
    } else {
        facts += "\rIt holds " + Qsos(static_cast<long>(read.QsosRead)) + ".";
    }
    if (found.Log && !found.LogName.empty() && !found.SavedLogRead && found.NotSaved < 0)
        facts += "\rThe log's last save cannot be read: " + FirstLine(found.SavedLogProblem) + ".";
    else if (found.Log && !found.LogName.empty() && !found.SavedLogRead)
        facts += "\rThe log has not been saved yet.";

    std::string calls;
    for (std::size_t i = 0; i < found.NotSavedCalls.size(); ++i)
        calls += (i ? ", " : "") + found.NotSavedCalls[i];
    if (found.NotSaved > static_cast<long>(found.NotSavedCalls.size()))
        calls += ", ...";
    // Of a backup that does not read whole, what can be read.
    std::string claim;
    if (found.NotSaved > 0 && read.Whole)
        claim = "\rand " + Qsos(found.NotSaved) + " that the log's last save does not hold (" + calls + ")";
    else if (found.NotSaved > 0)
        claim = "\rand, of the QSOs that can be read, " + std::to_string(found.NotSaved) +
                " that the log's last save does not hold (" + calls + ")";
    else if (found.NotSaved == 0)
        claim = read.Whole ? "\r(the log's last save holds all of its QSOs)"
                           : "\r(the log's last save holds all of the QSOs that can be read)";

    std::string question = kCrashBackupPrompt;
    const std::string told = "This backup contains the last saved information";
    const std::size_t at = question.find(told);
    question.insert(at + told.size(), claim);
    question.insert(at, facts + "\r\r");
    return question;
}

TCrashRecoveryResult RecoverCrashBackup(const TCrashRecoveryFiles& files, const TCrashRecoveryEnv& env)
{
    TCrashBackupFound found = ReadCrashBackup(files.logBackup);
    if (!found.Exists) {
        // An update of a backup that cannot be finished, and whose files do not make a backup to
        // offer without it: said, its journal kept for a start that can finish it.
        if (!found.SettleProblem.empty())
            MessageDlg(found.SettleProblem + "\rIts journal " + CrashBackupJournalFileName(files.logBackup) +
                           " is kept for a start that can finish it.",
                       TMsgDlgType::mtWarning, mbOK);
        return TCrashRecoveryResult::NoBackup;
    }
    TMessageRequest question{CrashBackupQuestion(found), TMsgDlgType::mtWarning, mbYes | mbNo, mbYes};
    // Escape or the window's close answer neither Yes nor No.
    question.escapeIsLater = true;
    for (;;) {
        switch (MessageDlg(question)) {
        case mrYes:
            if (SaveFound(found, files, env))
                return TCrashRecoveryResult::Saved;
            break;  // the dialog was cancelled: the question again
        case mrNo:
            if (ConfirmDelete(found)) {
                RemoveBackup(files.logBackup, "was declined");
                RemoveQuietly(files.countryBackup);
                return TCrashRecoveryResult::Declined;
            }
            break;
        default:
            // The operator goes on without it: it stays where the next start finds it.
            Notice("The crash backup " + files.logBackup +
                   (found.LogName.empty() ? std::string() : " of the log " + found.LogName) +
                   " is kept: it is offered again at the next start.");
            return TCrashRecoveryResult::Kept;
        }
    }
}

} // namespace korval
