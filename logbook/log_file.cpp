#include "logbook/log_file.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <cstring>
#include <filesystem>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

#include "logbook/bands_modes.h"
#include "base/buffered_file_stream.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "base/day_number.h"
#include "base/file_bytes.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_file_layout.h"
#include "logbook/log_hooks.h"
#include "logbook/paths.h"
#include "logbook/progress.h"
#include "logbook/qso_lookup.h"
#include "logbook/same_qso.h"
#include "base/record_bytes.h"
#include "base/string_utils.h"
#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {

const char* const kFatalReadMessage = "A fatal error occured reading the logfile";
const char* const kSaveElsewhere = "Save the log under another name with File > Save as.";

// ---- reading ----

namespace {

// Merges the QSOs read from a file (in file order, owned by the caller until this returns) into
// the log by the duplicate policy, with the result of looking each up in the log as merged so
// far and adding, replacing or dropping it there: a QSO the same as an earlier QSO of the file
// meets that one (same_qso.h). A QSO meets only QSOs of its own date, minute, call, band and
// mode: the file's QSOs, sorted once so (in file order within), are taken a group at a time beside
// the log's QSOs of the group, where one insert after another took minutes for a million QSOs.
// Returns true when the merge was aborted at a duplicate (the QSOs of the file before it are
// merged).
bool MergeReadQsos(TQsoData& log, std::vector<TQsoRecord*>& read, int policy, int dateFormat)
{
    const std::size_t n = read.size();
    struct TRead {
        TQsoRecord* rec;
        std::size_t at;  // place in the file
    };
    std::vector<TRead> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = {read[i], i};
    auto less = [](const TRead& a, const TRead& b) { return SameQsoMinuteLess(*a.rec, *b.rec); };
    if (!std::is_sorted(order.begin(), order.end(), less))
        std::stable_sort(order.begin(), order.end(), less);  // a group's QSOs stay in file order

    std::vector<std::uint8_t> keep(n, 0);
    std::vector<TQsoRecord*> removed;
    std::size_t abortAt = n;  // the first duplicate in file order (policy abort)
    const TQsoRecord* duplicate = nullptr;
    // The log's QSOs of the minute at hand, by call, band and mode (in the log's order within).
    auto minuteBefore = [](const TQsoRecord& a, const TQsoRecord& b) {
        return a.Date != b.Date ? a.Date < b.Date : MinuteOf(a.Time) < MinuteOf(b.Time);
    };
    auto groupLess = [](const TQsoRecord* a, const TQsoRecord* b) { return SameQsoMinuteLess(*a, *b); };
    const TQsoPtrList& qsos = log.Qsos();
    auto inLog = qsos.begin();
    std::vector<TQsoRecord*> minuteLog;
    const TQsoRecord* minuteOf = nullptr;
    // The group's QSOs of the log and those of the file kept so far: at is the file's place (n
    // for the log's); gone once replaced; whether the seconds were made up is looked at only for
    // a group of more than one QSO.
    struct TMet {
        TSameQsoCandidate c;
        std::size_t at;
        bool gone;
        bool known;
    };
    std::vector<TMet> met;
    std::vector<TSameQsoCandidate> candidates;
    std::vector<std::size_t> metAt;
    for (std::size_t g = 0; g < n;) {
        const TQsoRecord& first = *order[g].rec;
        std::size_t e = g + 1;  // g .. e - 1: the file's QSOs of one group, in file order
        while (e < n && !SameQsoMinuteLess(first, *order[e].rec))
            ++e;
        if (!minuteOf || minuteBefore(*minuteOf, first)) {
            minuteOf = &first;
            inLog = std::partition_point(inLog, qsos.end(), [&](const TQsoRecord* q) { return minuteBefore(*q, first); });
            auto end = inLog;
            while (end != qsos.end() && !minuteBefore(first, **end))
                ++end;
            minuteLog.assign(inLog, end);
            if (minuteLog.size() > 1)
                std::stable_sort(minuteLog.begin(), minuteLog.end(), groupLess);
        }
        met.clear();
        const auto ofGroup = std::equal_range(minuteLog.begin(), minuteLog.end(), &first, groupLess);
        for (auto q = ofGroup.first; q != ofGroup.second; ++q)
            met.push_back({{*q, false, false, {}}, n, false, false});
        for (std::size_t i = g; i < e; ++i) {
            TQsoRecord& q = *order[i].rec;
            candidates.clear();
            metAt.clear();
            for (std::size_t m = 0; m < met.size(); ++m) {
                TMet& x = met[m];
                if (x.gone)
                    continue;
                if (!x.known) {
                    x.c.MadeUp = SecondsMadeUp(log.Fields, *x.c.Qso);
                    x.known = true;
                }
                candidates.push_back(x.c);
                metAt.push_back(m);
            }
            const bool madeUp = !candidates.empty() && SecondsMadeUp(log.Fields, q);
            const int k = FindSameQso(q, madeUp, candidates.data(), candidates.size());
            if (k < 0) {
                keep[order[i].at] = 1;
                met.push_back({{&q, madeUp, true, {}}, order[i].at, false, !candidates.empty()});
                continue;
            }
            TMet& found = met[metAt[static_cast<std::size_t>(k)]];
            found.c.Claims = candidates[static_cast<std::size_t>(k)].Claims;
            if (policy == dpAbort) {
                if (order[i].at < abortAt) {
                    abortAt = order[i].at;
                    duplicate = found.c.Qso;
                }
            } else if (policy == dpReplace) {
                // The file's QSO takes the place of the one it met, and over what the file's QSOs
                // found to be that one told of their seconds.
                TSameQsoClaims claims = found.c.Claims;
                found.gone = true;
                if (found.at < n) {
                    keep[found.at] = 0;
                    claims.Add(*found.c.Qso, found.c.MadeUp);
                } else {
                    removed.push_back(const_cast<TQsoRecord*>(found.c.Qso));
                }
                keep[order[i].at] = 1;
                met.push_back({{&q, madeUp, true, claims}, order[i].at, false, true});
            }
        }
        g = e;
    }
    if (duplicate)
        MessageDlg("Merge aborted because of duplicate QSO\rCall = " + duplicate->Call.str() + " Date = " +
                       FormatLogDate(duplicate->Date, dateFormat),
                   TMsgDlgType::mtError, mbOK);

    std::vector<TQsoRecord*> added;
    std::vector<TQsoRecord*> dropped;
    for (std::size_t i = 0; i < n; ++i)
        (keep[i] && i < abortAt ? added : dropped).push_back(read[i]);
    read.clear();
    log.MergeQsos(added, removed);
    for (TQsoRecord* r : dropped)
        log.DisposeQsoRecord(r);
    return duplicate != nullptr;
}

} // namespace

struct ELogFileRead {};

// Reads the log through the buffered stream; every request is checked against the bytes
// present, so a damaged count or length ends the load instead of reading garbage.
class TLogReader {
public:
    explicit TLogReader(TBufferedFileStream& in) : in_(in), remaining_(static_cast<std::uint64_t>(in.GetSize())) {}
    std::uint64_t Remaining() const { return remaining_; }
    // n bytes (at most 256) in the stream's buffer, valid until the next call.
    const std::uint8_t* Take(std::size_t n)
    {
        if (n > Remaining() || n > 256)
            throw ELogFileRead{};
        const std::uint8_t* p = in_.ReadView(static_cast<std::int32_t>(n));
        if (!p)
            throw ELogFileRead{};
        remaining_ -= n;
        return p;
    }
    std::uint8_t U8() { return *Take(1); }
    std::uint16_t U16() { return GetU16(Take(2), 0); }
    std::int32_t I32() { return GetI32(Take(4), 0); }
    // A count of items of at least minBytes each that must fit in the rest of the file.
    std::size_t Count(std::int64_t n, std::size_t minBytes)
    {
        if (n < 0 || static_cast<std::uint64_t>(n) * minBytes > Remaining())
            throw ELogFileRead{};
        return static_cast<std::size_t>(n);
    }

private:
    TBufferedFileStream& in_;
    std::uint64_t remaining_;
};

// The read buffer of a log load: a million-QSO log is read in some eighty reads.
constexpr std::int32_t kLogReadBuffer = std::int32_t(1) << 20;

// Tells the spot list that a log loads, for as long as the load runs.
class TLoadingScope {
public:
    TLoadingScope() { LogHooks().LogLoading(true); }
    ~TLoadingScope() { LogHooks().LogLoading(false); }
};

} // namespace


// ---- conversions ----

std::size_t QsoRecordBytes(char version)
{
    switch (version) {
    case 'B':
    case 'C':
        return 52;
    case 'D':
        return 57;
    case 'E':
        return 60;
    case 'F':
        return 61;
    case 'G':
    case 'H':
        return 75;
    default:
        return 0;
    }
}

bool VersionHasQsoNote(char version) { return version >= 'F' && version <= 'H'; }

std::uint8_t TranslateOldMode(std::uint8_t mode)
{
    // The old files numbered SSB 1, CW 2 and RTTY 3.
    switch (mode) {
    case 1:
        return mdSSB;
    case 2:
        return mdCW;
    case 3:
        return mdRTTY;
    default:
        return mode;
    }
}

void ConvertToVersionF(char version, std::uint8_t f[kVersionFRecordSize])
{
    if (version < 'B' || version > 'E')
        return;
    if (version <= 'B') {  // B -> C: bits 28 and 29 of the old award flags are dropped
        PutU32(f, 19, GetU32(f, 19) & ~0x30000000u);
    }
    if (version <= 'C')  // C -> D: no received exchange yet
        f[52] = 0;
    if (version <= 'D') {  // D -> E: country and zone are looked up again
        PutU16(f, 57, 0);
        f[59] = 0;
    }
    // E -> F: the satellite band moves from 12 to 15, and the QSO flags leave the award word.
    if (f[17] == 12)
        f[17] = 15;
    std::uint32_t aw = GetU32(f, 19);
    std::uint8_t flags = 0;
    if (aw & (1u << 0))
        flags |= qfQslReceived;
    if (aw & (1u << 1))
        flags |= qfLabelToPrint;
    if (aw & (1u << 30))
        flags |= qfYL;
    if (aw & (1u << 31))
        flags |= qfQRP;
    if (aw & (1u << 26))
        flags |= qfValidForAwards;
    aw &= ~((1u << 0) | (1u << 1) | (1u << 30) | (1u << 31) | (1u << 26) | (1u << 27));
    PutU32(f, 19, aw);
    f[60] = flags;
}

void ConvertVersionF(const std::uint8_t f[kVersionFRecordSize], TQsoRecord& r, TSecondsRule& rule)
{
    r = TQsoRecord();
    r.Call.assign(GetShortStr(f, 0, 12));
    std::uint16_t minutes = GetU16(f, 13);
    r.Date = GetU16(f, 15);
    // QSOs logged in the same minute of the same day get 1, 2, ... 59 seconds added, in the
    // order of the file, so that their times stay distinct.
    if (rule.any && rule.date == r.Date && rule.minutes == minutes)
        rule.run = std::min(rule.run + 1, 59);
    else
        rule.run = 0;
    rule.any = true;
    rule.date = r.Date;
    rule.minutes = minutes;
    r.Time = (minutes == 0 ? 0 : (static_cast<std::int32_t>(minutes) - 1) * 60) + rule.run;
    r.Band = f[17];
    r.Mode = f[18];
    std::uint32_t aw = GetU32(f, 19);
    r.RstRcvd = GetU16(f, 23);
    r.RstSent = GetU16(f, 25);
    r.State = f[27];
    r.Iota.assign(GetShortStr(f, 28, 5));
    std::int32_t tenTen = GetI32(f, 34);
    r.County = GetU16(f, 38);
    r.Grid.assign(GetShortStr(f, 40, 4));
    r.QslSentDate = GetU16(f, 45);
    r.QslRoute = f[47];
    r.SatMode = f[48] == 0 ? 1 : f[48];
    r.Group = f[49];
    r.SeqPrtNr = GetU16(f, 50);
    r.Exchange.assign(GetShortStr(f, 52, 4));
    r.Country = GetU16(f, 57);
    r.Zone = f[59];
    r.Flags = f[60];
    bool submitted = aw & (1u << 22);
    bool credited = aw & (1u << 23);
    aw &= 0x333FFFFFu;
    if (tenTen != 0 && r.Band == 9) {
        // The old 10-10 number becomes the custom award "1010".
        r.CustAwdId.assign("1010");
        r.CustAwdVal.assign(std::to_string(tenTen));
        if (submitted)
            aw |= afCustAwd;
        if (credited)
            aw |= afCustAwd << 1;
    }
    r.AwardFlags = aw;
    r.Mode = TranslateOldMode(r.Mode);
}

std::string FormatLogDate(std::uint16_t day, int dateFormat) { return FormatDayNumberAs(day, dateFormat); }

// ---- writing ----

namespace {

// Why the log may not be written over target now ("" where it may). An existing file another
// program holds stays locked in probe until the save is done.
std::string MayNotReplaceLogFile(const TQsoData& log, const std::string& target, TFileLock& probe)
{
    std::error_code ec;
    if (!std::filesystem::exists(target, ec))
        return {};
    if (target == log.ReadOnlyFile || !FileWritable(target))
        return "The log file " + target + " is read-only and was not saved.";
    if (log.FileLock.IsOn(target) || probe.Lock(target) != TFileLock::lkInUse)
        return {};
    return "The log file " + target + " is open in another Korval and was not saved.";
}

// Why target is not the file the log was read from or last saved to ("" where it is, or where
// the log has no file yet).
std::string NotTheLogsFile(const TQsoData& log, const std::string& target)
{
    switch (log.FileIdentity.Standing(target)) {
    case TFileIdentity::fsFolderOther:
        return "The folder " + std::filesystem::path(target).parent_path().string() + " is not the folder the log " + target +
               " was read from or last saved to: the log was not saved.";
    case TFileIdentity::fsFileGone:
        return "The log file " + target + " has gone from its folder since the log was read or last saved: the log was not saved.";
    case TFileIdentity::fsFileReplaced:
        return "The log file " + target + " was replaced by another file since the log was read or last saved: the log was not saved.";
    default:
        return {};
    }
}

} // namespace

namespace {

// The name of this run's crash backup and the home it was given for (a test runs many homes).
struct TBackupName {
    std::string home, name;
} g_backupName;

} // namespace

std::string CrashBackupFileName()
{
    const std::string standard = GetProgramDirFileName(0);
    if (g_backupName.name.empty() || g_backupName.home != GetProgramDir())
        return standard;
    return (std::filesystem::path(standard).parent_path() / g_backupName.name).string();
}

void UseCrashBackupName(const std::string& fileName)
{
    g_backupName = {GetProgramDir(), std::filesystem::path(fileName).filename().string()};
}

namespace {

// The log's own file (File > Save): a failure is said to the operator, with the log as it was;
// with failure given (a log that is not the open one: a recovered backup), it is handed back there
// instead, without the hint to File > Save as.
bool SaveLog(TQsoData& log, std::string* failure = nullptr)
{
    // Not saved: the panel says again what the log holds that its file does not.
    auto notSaved = [&log, failure](const std::string& text, const std::string& hint = std::string()) {
        Progress().Finish();
        if (failure) {
            *failure = text;
            return false;
        }
        if (log.Modified())
            LogHooks().ShowModified();
        else
            LogHooks().SetDiskPanel(log.NeedsSaving() ? "Modified" : "");
        MessageDlg(hint.empty() ? text : text + "\r" + hint, TMsgDlgType::mtError, mbOK);
        return false;
    };
    const std::string target = log.FileName;
    if (target.empty()) {
        if (failure) {
            *failure = "The log has no file name to save it under";
            return false;
        }
        MessageDlg("The log has no file name to save it under", TMsgDlgType::mtError, mbOK);
        return false;
    }
    // A save goes only into the folder as it is: a folder that has gone (a share that went away)
    // is not made again, where the QSOs saved would lie in a copy nobody else sees.
    const std::string folder = std::filesystem::path(target).parent_path().string();
    std::error_code folderState;
    if (!folder.empty() && std::filesystem::status(folder, folderState).type() == std::filesystem::file_type::not_found)
        return notSaved("The folder " + folder + " of the log is gone: the log was not saved");
    // The log's own file is written only where the log was read from or last saved to: a file
    // that has gone from its folder, or a folder that is another one now (a share that went away
    // and left its empty mount point), is not written anew there without the operator's word.
    if (const std::string gone = NotTheLogsFile(log, target); !gone.empty())
        return notSaved(gone, kSaveElsewhere);
    // The log's own file is replaced only when this program may write it: a read-only file or
    // one open in another Korval keeps its QSOs. The file stays locked until the new one,
    // locked before it takes the name, has replaced it.
    TFileLock probe;
    if (const std::string refused = MayNotReplaceLogFile(log, target, probe); !refused.empty()) {
        if (failure) {
            *failure = refused;
            return false;
        }
        MessageDlg(refused + "\r" + kSaveElsewhere, TMsgDlgType::mtError, mbOK);
        return false;
    }
    TProgressSink& progress = Progress();
    if (!failure)
        LogHooks().SetDiskPanel("Saving");
    try {
        // Every file of the save takes the log's permissions and group (a new log: those a new
        // file of its folder takes), so that a log shared in a group stays usable by every member.
        const TFileAccess access = FileAccessFor(target);
        std::unique_ptr<AtomicFile> atomic = PrepareFileRewrite(target);
        atomic->SetAccess(access);
        AtomicFile& written = *atomic;
        TBufferedFileStream file(std::move(atomic));
        // The companion with the log: a log is never saved without the fields its QSOs keep.
        // The log says after its last record how many QSOs keep fields in its companion, so that
        // a copy without it is told; and, with none, that it is a log of this form (an older
        // log's note lines are then not read for kept fields). Both name this save, so that no
        // other companion is taken for the log's own. Both are written whole (and their backup
        // copies) before either takes its name: a save that fails (a full disk) leaves the log
        // and its companion as they were, never of two saves.
        const int kept = log.KeptCount();
        const TLogSaveId save = kept > 0 ? NextLogSave(log.SaveId) : TLogSaveId();
        class TToFile final : public TLogBytesSink {
        public:
            explicit TToFile(TBufferedFileStream& file) : file_(file) {}
            void Put(const void* bytes, std::size_t n) override { file_.WriteBuffer(bytes, static_cast<std::int32_t>(n)); }

        private:
            TBufferedFileStream& file_;
        } toFile(file);
        PutLogFile(log, kept, save, toFile, &progress);
        std::unique_ptr<AtomicFile> companion;
        if (kept > 0) {
            companion = PrepareFileRewrite(KeptFieldsFileName(target));
            companion->SetAccess(access);
            companion->write(KeptFieldsFileBytes(log, save));
        }
        file.Commit(companion.get());
        if (kept > 0)
            log.SaveId = save;
        log.FileLock = written.TakeLock();
        log.FileIdentity = TFileIdentity::Take(target);
        log.ReadOnlyFile.clear();
        if (kept == 0) {
            // The companion of the log replaced is its previous generation too (CLUB.~VF beside
            // CLUB.~VL), where the setting keeps one; else it goes.
            const std::string companionFile = KeptFieldsFileName(target);
            const std::string previous = Config.KeepBackup() ? BackupFileName(companionFile) : std::string();
            std::error_code gone;
            if (previous.empty() || !std::filesystem::exists(companionFile, gone) ||
                std::rename(companionFile.c_str(), previous.c_str()) != 0)
                std::filesystem::remove(companionFile, gone);
        }
    } catch (const std::exception& e) {
        return notSaved("The log could not be saved to " + target + "\r" + e.what());
    }
    progress.Finish();
    if (!failure)
        LogHooks().SetDiskPanel("");
    log.SetFlags(false, false);
    return true;
}

} // namespace

bool WriteRecoveredLog(TQsoData& log, std::string& why)
{
    why.clear();
    return SaveLog(log, &why);
}

bool WriteLogFile(TQsoData& log, bool showProgress)
{
    if (!showProgress) {
        std::string error;
        if (WriteCrashBackup(log, error))
            return true;
        MessageDlg(error, TMsgDlgType::mtError, mbOK);
        return false;
    }
    if (!SaveLog(log))
        return false;
    // The log's file holds what the log holds: a crash backup of it is older than the file.
    DiscardCrashBackupOf(log);
    return true;
}

// ---- reading ----

namespace {

// "one QSO ", "2 QSOs ", within a sentence.
std::string qsosText(long count) { return count == 1 ? "one QSO " : std::to_string(count) + " QSOs "; }

// The entries of the companion that match no QSO of the log (a log changed without them) are
// written to a file of their own beside the log, which the operator is told of: the next save
// writes the companion without them. Where that file cannot be written, a log opened stays
// read-only and a merge does not happen.
bool KeepLeftOverFields(TQsoData& log, const TKeptFieldsReader& kept, const std::string& fileName, bool intoNewLog)
{
    const bool ownCompanion = kept.Standing() == TKeptFieldsReader::ksOwn;
    const std::string text = kept.LeftOverAdif(fileName);
    std::filesystem::path base(fileName);
    const std::string stem = (base.parent_path() / base.stem()).string() + "-unmatched";
    std::string aside = stem + ".adi";
    for (int n = 2;; ++n) {
        std::string bytes;
        const TFileStatus status = ReadFileBytes(aside, bytes);
        if (status == TFileStatus::Missing || (status == TFileStatus::Ok && bytes == text))
            break;
        aside = stem + "-" + std::to_string(n) + ".adi";
    }
    const std::string what = "The kept ADIF fields of " + qsosText(static_cast<long>(kept.LeftOver())) + "in " +
                             KeptFieldsFileName(fileName) +
                             (kept.Twins() == 0                ? " match no QSO of the log "
                              : kept.Twins() == kept.LeftOver() ? " are of QSOs it cannot tell apart in the log "
                                                                : " match no QSO, or QSOs it cannot tell apart, of the log ") +
                             fileName;
    try {
        // Beside the log, usable by whoever shares it.
        AtomicFile file(aside);
        file.SetAccess(FileAccessFor(fileName));
        file.write(text);
        file.commit();
    } catch (const std::exception& e) {
        if (!intoNewLog) {
            MessageDlg(what + ", and could not be kept aside in " + aside + "\r" + e.what() + "\rThe log is not merged.",
                       TMsgDlgType::mtError, mbOK);
            return false;
        }
        log.ReadOnlyFile = fileName;
        log.FileLock.Release();
        MessageDlg(what + ", and could not be kept aside in " + aside + "\r" + e.what() +
                       "\rThe log is opened read-only, so that they stay in its companion file.",
                   TMsgDlgType::mtWarning, mbOK);
        return true;
    }
    MessageDlg(what + (ownCompanion ? " (it was changed without them)" : "") + "; they are kept in " + aside + ".",
               TMsgDlgType::mtWarning, mbOK);
    return true;
}

// A read of a log file that nobody watches (a crash backup looked at before it is offered, the
// saved log it is compared with): no box, no window, no progress, no file written; what a load
// would say is kept for the caller, and a file damaged part-way keeps what was read before.
struct TQuietRead {
    TLogReadReport& report;
    std::string companion;
    bool keptDamaged = false;  // the companion could not be read
};

// What a companion not written with the log's save holds and lacks; "" for the log's own.
std::string OtherCompanionText(const TKeptFieldsReader& kept, std::int32_t expected, const std::string& fileName,
                               const std::string& keptName, bool intoNewLog)
{
    std::string text;
    switch (kept.Standing()) {
    case TKeptFieldsReader::ksOwn:
        return {};
    case TKeptFieldsReader::ksOlder:
        text = "The companion file " + keptName + " of the log " + fileName +
               " is older than the log: it was saved with an earlier save of the log.";
        break;
    case TKeptFieldsReader::ksNewer:
        text = "The companion file " + keptName + " of the log " + fileName +
               " is newer than the log: it was saved with a later save of the log (the log is an older copy).";
        break;
    case TKeptFieldsReader::ksOtherCopy:
        text = "The companion file " + keptName + " of the log " + fileName + " was saved with another copy of the log.";
        break;
    case TKeptFieldsReader::ksOtherLog:
        text = "The companion file " + keptName + " beside the log " + fileName + " belongs to another log.";
        break;
    case TKeptFieldsReader::ksNotOfLog:
        text = "The companion file " + keptName + " beside the log " + fileName + " was not saved with it.";
        break;
    }
    const std::size_t given = kept.Given();
    text += given > 0 ? "\rIt holds the kept ADIF fields of " + qsosText(static_cast<long>(given)) + "of the log"
                      : std::string("\rIt holds the kept ADIF fields of none of the log's QSOs");
    const long lacking = expected > 0 ? static_cast<long>(expected) - static_cast<long>(given) : 0;
    if (lacking > 0)
        text += "; " + (lacking == 1 ? std::string("one QSO of the log keeps") : std::to_string(lacking) + " QSOs of the log keep") +
                " fields it does not hold" + (intoNewLog ? ", which saving the log loses" : "");
    const std::size_t twins = kept.Twins(), others = kept.LeftOver() - twins;
    if (others > 0)
        text += "; " + (others == 1 ? std::string("one of its entries matches") : std::to_string(others) + " of its entries match") +
                " no QSO of the log";
    if (twins > 0)
        text += "; " + (twins == 1 ? std::string("one of its entries is") : std::to_string(twins) + " of its entries are") +
                " of QSOs alike in call, date, time, band, mode and record, which it cannot tell apart: none of them "
                "takes fields from it";
    text += ".";
    return text;
}

// A companion that was not written with the log's save is said, with what it holds for the
// log's QSOs (those given fields are the QSOs it was written for) and what it lacks: a log opens
// read-only on Yes, so that no save drops what it lacks; a merge goes on only on Yes.
bool AskAboutOtherCompanion(TQsoData& log, const TKeptFieldsReader& kept, std::int32_t expected,
                            const std::string& fileName, bool intoNewLog)
{
    const std::string text = OtherCompanionText(kept, expected, fileName, KeptFieldsFileName(fileName), intoNewLog);
    if (text.empty())
        return true;
    const std::size_t given = kept.Given();
    if (!intoNewLog)
        return MessageDlg(text + (given > 0 ? "\rMerge its QSOs with only the fields it holds for them?"
                                            : "\rMerge its QSOs without their kept fields?"),
                          TMsgDlgType::mtWarning, mbYes | mbNo, mbNo) == mrYes;
    if (log.ReadOnlyFile == fileName) {
        MessageDlg(text + "\rThe log is opened read-only.", TMsgDlgType::mtWarning, mbOK);
        return true;
    }
    if (MessageDlg(text + "\rOpen the log read-only?", TMsgDlgType::mtWarning, mbYes | mbNo) == mrYes) {
        log.ReadOnlyFile = fileName;
        log.FileLock.Release();
    }
    return true;
}

// In a quiet read, what the load would ask or say of the companion is kept: one of another save,
// entries that match no QSO (which a save of the QSOs read would drop).
void NoteCompanionQuietly(TQuietRead& quiet, const TKeptFieldsReader& kept, std::int32_t expected,
                          const std::string& fileName)
{
    std::string text = OtherCompanionText(kept, expected, fileName, quiet.companion, true);
    if (text.empty() && kept.LeftOver() > 0)
        text = "The kept ADIF fields of " + qsosText(static_cast<long>(kept.LeftOver())) + "in " + quiet.companion +
               " match no QSO of " + fileName + ".";
    if (!text.empty() && quiet.report.Problem.empty())
        quiet.report.Problem = text;
}

} // namespace

namespace {

class TNoProgress final : public TProgressSink {
public:
    void Start(const std::string&, int) override {}
    void Step() override {}
    void Finish() override {}
};

// A message of a load: shown, or in a quiet read kept as its first problem and answered No.
int Say(TQuietRead* quiet, const std::string& text, TMsgDlgType kind, unsigned buttons, unsigned defaultButton = 0)
{
    if (!quiet)
        return MessageDlg(text, kind, buttons, defaultButton);
    if (quiet->report.Problem.empty())
        quiet->report.Problem = text;
    return (buttons & mbNo) ? mrNo : mrOk;
}

// Where a read stopped, in words: the part of the file and the byte.
std::string StoppedAt(const std::string& part, std::uint64_t at, std::uint64_t size)
{
    return "it stops " + part + ", at byte " + std::to_string(at) + " of " + std::to_string(size);
}

bool LoadLog(TQsoData& log, const std::string& fileName, bool intoNewLog, int policy, TQuietRead* quiet)
{
    std::unique_ptr<TBufferedFileStream> stream;
    std::error_code ec;
    // Only a regular file has a size; a small log gets a buffer of its own size, so opening it
    // costs no megabyte.
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (!ec) {
        try {
            const auto buffer = static_cast<std::int32_t>(std::clamp<std::uintmax_t>(size, 4096, kLogReadBuffer));
            stream = std::make_unique<TBufferedFileStream>(fileName, fmOpenRead, false, buffer);
        } catch (const std::exception&) {
        }
    }
    if (!stream) {
        Say(quiet, "Cannot open the log file " + fileName, TMsgDlgType::mtError, mbOK);
        return false;
    }
    TLogReader in(*stream);
    const std::uint64_t fileSize = in.Remaining();
    char version = 0;
    try {
        if (in.Remaining() < 9) {
            Say(quiet, "The file " + fileName + " is too short to be a log file", TMsgDlgType::mtError, mbOK);
            return false;
        }
        const std::uint8_t* magic = in.Take(9);
        if (magic[0] != 8 || std::memcmp(magic + 1, "MERXLOG", 7) != 0) {
            Say(quiet, "The file " + fileName + " is not a log file", TMsgDlgType::mtError, mbOK);
            return false;
        }
        version = static_cast<char>(magic[8]);
        if (version < 'B' || version > 'H') {
            Say(quiet, "The log file " + fileName + " has the unknown format version " + std::string(1, version),
                TMsgDlgType::mtError, mbOK);
            return false;
        }
    } catch (const ELogFileRead&) {
        Say(quiet, std::string(kFatalReadMessage) + "\r" + fileName, TMsgDlgType::mtError, mbOK);
        return false;
    }
    if (quiet)
        quiet->report.Opened = true;

    // The fields the QSOs keep beyond their records, from the companion file when there is one.
    const std::string keptName = quiet ? quiet->companion : KeptFieldsFileName(fileName);
    const std::string keptUnreadable = "The kept ADIF fields of the log (" + keptName + ") cannot be read; the log is " +
                                       (intoNewLog ? "not loaded" : "not merged");
    TKeptFieldsReader kept(log.Fields);
    try {
        if (!keptName.empty())
            kept.Open(keptName);
    } catch (const EKeptFieldsRead&) {
        if (quiet)
            quiet->keptDamaged = true;
        Say(quiet, keptUnreadable, TMsgDlgType::mtError, mbOK);
        return false;
    }
    // A log saved with kept fields whose companion is not beside it (copied without it): its
    // QSOs would lose them at the next save, which nobody may do without a word.
    const TKeptFieldsMark mark = ReadKeptFieldsMark(fileName);
    const std::int32_t expected = mark.Count;
    kept.Expect(mark);
    if (expected > 0 && !kept.IsOpen()) {
        const std::string missing = "The kept ADIF fields of " + qsosText(expected) + "of the log " + fileName +
                                    " are in its companion file " + keptName + ", which is missing (copy it beside the log).";
        if (quiet) {
            Say(quiet, missing, TMsgDlgType::mtWarning, mbOK);
        } else if (intoNewLog) {
            if (MessageDlg(missing + "\rSaving the log without it loses them.\rOpen the log read-only?",
                           TMsgDlgType::mtWarning, mbYes | mbNo) == mrYes) {
                log.ReadOnlyFile = fileName;
                log.FileLock.Release();
            }
        } else if (MessageDlg(missing + "\rMerge its QSOs without them?", TMsgDlgType::mtWarning, mbYes | mbNo,
                              mbNo) != mrYes) {
            return false;
        }
    }

    std::optional<TLoadingScope> loading;
    if (!quiet)
        loading.emplace();
    TLogSettings settings = CurrentLogSettings();
    TQsoLookup& lookup = QsoLookup();
    TNoProgress noProgress;
    TProgressSink& progress = quiet ? static_cast<TProgressSink&>(noProgress) : Progress();
    // The part of the file being read, for a file that stops in it.
    std::string part = "in its head";
    std::size_t qsosInFile = 0, qsoAt = 0;
    bool bulk = false;
    bool aborted = false;
    // A merge's QSOs as read, until they are merged; a failure before that frees them.
    struct TReadQsos {
        TQsoData& log;
        std::vector<TQsoRecord*> read;
        ~TReadQsos()
        {
            for (TQsoRecord* r : read)
                log.DisposeQsoRecord(r);
        }
    } merging{log, {}};
    TOlderKeptFields older(log.Fields);
    try {
        std::int32_t header = (version >= 'G') ? in.I32() : 0;
        if (intoNewLog) {
            log.Header = header;
            log.FileName = fileName;
            log.FileIdentity = TFileIdentity::Take(fileName);
            log.SaveId = mark.Save;
        }
        std::size_t groups = in.Count(in.U16(), 26);
        for (std::size_t i = 0; i < groups; ++i) {
            std::string name = GetShortStr(in.Take(26), 0, 25);
            if (intoNewLog)
                log.GroupNames.push_back(std::move(name));
        }
        std::size_t sels = in.Count(in.U16(), kQsoSelectionSize);
        for (std::size_t i = 0; i < sels; ++i) {
            TQsoSelection s;
            GetQsoSelection(in.Take(kQsoSelectionSize), s);
            if (intoNewLog)
                log.Selections.push_back(s);
        }

        const std::size_t recBytes = QsoRecordBytes(version);
        const bool hasNote = VersionHasQsoNote(version);
        part = "before its QSOs";
        const std::size_t recordMin = recBytes + (hasNote ? 1 : 0);
        const std::int32_t stated = in.I32();
        // A file cut short (a full disk) counts QSOs it does not hold whole: a quiet read takes
        // those it holds, up to the first one cut.
        const std::size_t count = quiet && stated >= 0 ? static_cast<std::size_t>(stated) : in.Count(stated, recordMin);
        qsosInFile = count;
        const std::size_t room = std::min<std::uint64_t>(count, in.Remaining() / recordMin);
        std::string caption = "Reading QSOs";
        if (version != 'H')
            caption += std::string(" (converting ") + version + " format)";
        progress.Start(caption, static_cast<int>(count));
        if (intoNewLog) {
            log.BeginBulk(false, room);
            bulk = true;
        }
        TSecondsRule rule;
        TNoteBlocks notes(room * 8);
        // The zone a QSO took from its file, where its kept CQZ is that zone.
        auto keepFileZone = [&log](TQsoRecord& r, std::uint8_t storedZone) {
            std::string_view fileZone;
            if (!log.Fields.Find(r, "CQZ", &fileZone) || DigitsValue(fileZone) != storedZone)
                return false;
            r.Zone = storedZone;
            return true;
        };
        // QSOs whose kept fields may come only at the end, with the zone they were stored with.
        std::vector<std::pair<TQsoRecord*, std::uint8_t>> lateZones;
        if (!intoNewLog)
            merging.read.reserve(room);
        part = "in its QSOs";
        for (std::size_t i = 0; i < count; ++i) {
            qsoAt = i;
            // The record goes back to the log unless it is kept.
            struct TGuard {
                TQsoData& log;
                TQsoRecord* rec;
                ~TGuard()
                {
                    if (rec)
                        log.DisposeQsoRecord(rec);
                }
                TQsoRecord* release() { return std::exchange(rec, nullptr); }
                TQsoRecord& operator*() const { return *rec; }
            } owned{log, log.NewQsoRecord()};
            TQsoRecord* rec = owned.rec;
            // The record and the length byte of its note in one read.
            const std::uint8_t* p = in.Take(recBytes + (hasNote ? 1 : 0));
            const std::uint8_t noteLen = hasNote ? p[recBytes] : 0;
            if (version >= 'G') {
                GetQsoStored(p, *rec);
                if (version == 'G')
                    rec->Mode = TranslateOldMode(rec->Mode);
            } else {
                std::uint8_t f[kVersionFRecordSize] = {};
                std::memcpy(f, p, recBytes);
                ConvertToVersionF(version, f);
                ConvertVersionF(f, *rec, rule);
            }
            if (noteLen)
                rec->Note = notes.New(std::string_view(reinterpret_cast<const char*>(in.Take(noteLen)), noteLen));
            TQsoRecord& r = *owned;
            DeriveWpxPrefix(r);
            if (intoNewLog) {
                log.MaxSeqPrtNr = std::max(log.MaxSeqPrtNr, r.SeqPrtNr);
            } else {
                r.SeqPrtNr = 0;
                if (settings.mergeGroup != 0)
                    r.Group = settings.mergeGroup;
            }
            // The zone the QSO took from its file stays: the lookup gives the call's zone
            // without the file's exception, on another computer or in another log.
            const std::uint8_t storedZone = r.Zone;
            lookup.LookupCall(r);
            kept.Attach(r);
            // The values of a version-1 companion are converted once every entry met its QSO
            // (some only at the end, out of the log's order).
            if (kept.Version() == 0 && expected < 0)
                older.Convert(r, false, notes);
            if (r.Zone != storedZone && storedZone != 0 && !keepFileZone(r, storedZone) && !TQsoKeptFields::Has(r))
                lateZones.push_back({&r, storedZone});
            if (intoNewLog)
                log.BulkAdd(owned.release());
            else
                merging.read.push_back(owned.release());
            progress.Step();
        }
        TQsoRecord* const* loaded = intoNewLog ? log.Qsos().data() : merging.read.data();
        const std::size_t loadedCount = intoNewLog ? log.Qsos().size() : merging.read.size();
        kept.Finish(loaded, loadedCount);
        if (kept.Version() == 1)
            for (std::size_t i = 0; i < loadedCount; ++i)
                older.Convert(*loaded[i], true, notes);
        for (const auto& [q, zone] : lateZones)
            keepFileZone(*q, zone);
        // A merge the operator does not want, or cannot keep aside what it does not bring, merges
        // nothing. A log opened read-only never writes over its companion: what matches no QSO
        // stays there.
        if (quiet) {
            NoteCompanionQuietly(*quiet, kept, expected, fileName);
        } else if (!AskAboutOtherCompanion(log, kept, expected, fileName, intoNewLog) ||
                   (kept.LeftOver() > 0 && log.ReadOnlyFile != fileName &&
                    !KeepLeftOverFields(log, kept, fileName, intoNewLog))) {
            progress.Finish();
            return false;
        }
        qsoAt = count;
        if (!intoNewLog)
            aborted = MergeReadQsos(log, merging.read, policy, settings.dateFormat);

        if (!aborted) {
            part = "after its QSOs, before its callsign notes";
            std::size_t notes = in.Count(in.I32(), 14);
            part = "in its callsign notes";
            progress.Start("Reading Notes", static_cast<int>(notes));
            if (intoNewLog)
                log.Notes.Reserve(notes);
            for (std::size_t i = 0; i < notes; ++i) {
                std::string call = GetShortStr(in.Take(13), 0, 12);
                std::uint8_t n = in.U8();
                std::string_view text(reinterpret_cast<const char*>(in.Take(n)), n);
                older.CallNoteRead(call, text);
                if (intoNewLog) {
                    if (n)
                        log.Notes.Append(call, text);
                } else if (n && log.GetCallNote(call) != text) {
                    log.AppendCallNote(call, text);
                }
                progress.Step();
            }
        }

        older.Finish(log.Qsos().data(), log.Qsos().size());

        // Korval writes the count of SWL records of these versions always: a file that ends before
        // it reads as the log, but a quiet read (a crash backup) says it was cut there.
        if (quiet && !aborted && version >= 'G' && in.Remaining() == 0 && quiet->report.Problem.empty()) {
            quiet->report.StoppedAt = StoppedAt("after its callsign notes, before its SWL records", fileSize, fileSize);
            quiet->report.Problem = "The file " + fileName + " ends before its SWL records.";
        }
        if (!aborted && version >= 'G' && in.Remaining() > 0) {
            part = "after its callsign notes, before its SWL records";
            std::size_t swls = in.Count(in.I32(), kSwlRecordSize);
            part = "in its SWL records";
            progress.Start("Reading SWL records", static_cast<int>(swls));
            if (intoNewLog)
                log.ReserveSwl(swls);
            for (std::size_t i = 0; i < swls && !aborted; ++i) {
                TSwlRecord s;
                GetSwlRecord(in.Take(kSwlRecordSize), s);
                if (intoNewLog) {
                    log.AppendSwl(s);
                } else {
                    int at = 0;
                    if (!log.FindSwl(s, at)) {
                        log.InsertSwl(s);
                    } else if (policy == dpAbort) {
                        MessageDlg("Merge aborted because of duplicate SWL\rSWL = " + s.Call.str() + " Date = " +
                                       FormatLogDate(s.Date, settings.dateFormat),
                                   TMsgDlgType::mtError, mbOK);
                        aborted = true;
                    } else if (policy == dpReplace) {
                        log.DeleteSwl(at);
                        log.InsertSwl(s);
                    }
                }
                progress.Step();
            }
        }
    } catch (const EKeptFieldsRead&) {
        // Nothing of a log whose kept fields are damaged is taken: its QSOs would lose them.
        progress.Finish();
        if (bulk)
            log.EndBulk(true);
        if (quiet)
            quiet->keptDamaged = true;
        Say(quiet, keptUnreadable, TMsgDlgType::mtError, mbOK);
        return false;
    } catch (const ELogFileRead&) {
        const std::string where =
            StoppedAt(part == "in its QSOs" ? "in QSO " + std::to_string(qsoAt + 1) + " of " + std::to_string(qsosInFile) : part,
                      fileSize - in.Remaining(), fileSize);
        if (quiet) {
            // What was read before the damage stays, with the fields its QSOs keep.
            if (bulk)
                log.EndBulk(true);
            try {
                kept.Finish(log.Qsos().data(), log.Qsos().size());
            } catch (const EKeptFieldsRead&) {
                quiet->keptDamaged = true;
            }
            older.Finish(log.Qsos().data(), log.Qsos().size());
            log.Notes.EndBulk();
            log.EndSwlBulk();
            log.MarkAwardStatusNotBuilt();
            log.SetFlags(false, false);
            quiet->report.QsosInFile = qsosInFile;
            quiet->report.QsosRead = log.Qsos().size();
            quiet->report.StoppedAt = where;
            if (quiet->report.Problem.empty())
                quiet->report.Problem = std::string(kFatalReadMessage) + "\r" + fileName + "\r" + where;
            return false;
        }
        // What was read before the damage is merged; an abort at a duplicate in it came first.
        const bool abortedAtDuplicate = !merging.read.empty() && MergeReadQsos(log, merging.read, policy, settings.dateFormat);
        older.Finish(log.Qsos().data(), log.Qsos().size());
        if (abortedAtDuplicate) {
            progress.Finish();
            LogHooks().RefreshQsoWindow();
            return false;
        }
        progress.Finish();
        if (bulk)
            log.EndBulk(true);
        if (intoNewLog)
            log.Notes.EndBulk();
        log.EndSwlBulk();
        MessageDlg(std::string(kFatalReadMessage) + "\r" + fileName + "\r" + where, TMsgDlgType::mtError, mbOK);
        if (!intoNewLog)
            LogHooks().RefreshQsoWindow();
        return false;
    } catch (const std::exception& e) {  // out of memory, or the file failed underneath
        progress.Finish();
        if (bulk)
            log.EndBulk(true);
        Say(quiet, std::string(kFatalReadMessage) + "\r" + fileName + "\r" + e.what(), TMsgDlgType::mtError, mbOK);
        return false;
    }
    progress.Finish();
    if (intoNewLog) {
        log.EndBulk(true);
        log.Notes.EndBulk();
        log.EndSwlBulk();
        log.MarkAwardStatusNotBuilt();
        log.SetFlags(false, false);
        if (!quiet)
            LogHooks().ShowQsoWindow();
    } else {
        LogHooks().RefreshQsoWindow();
    }
    if (quiet) {
        quiet->report.QsosInFile = qsosInFile;
        quiet->report.QsosRead = log.Qsos().size();
        quiet->report.Whole = quiet->report.Problem.empty();
    }
    return !aborted;
}

} // namespace

bool LoadLogFileInto(TQsoData& log, const std::string& fileName, bool intoNewLog, int policy)
{
    return LoadLog(log, fileName, intoNewLog, policy, nullptr);
}

std::unique_ptr<TQsoData> ReadLogFileQuietly(const std::string& fileName, const std::string& companion,
                                             TLogReadReport& report)
{
    report = TLogReadReport();
    auto log = std::make_unique<TQsoData>();
    TQuietRead quiet{report, companion};
    LoadLog(*log, fileName, true, dpSkip, &quiet);
    if (quiet.keptDamaged) {
        // The QSOs without the fields they keep, where the companion does not read: said.
        const std::string problem = report.Problem;
        report = TLogReadReport();
        log = std::make_unique<TQsoData>();
        TQuietRead without{report, std::string()};
        LoadLog(*log, fileName, true, dpSkip, &without);
        report.Problem = problem + (report.Problem.empty() ? std::string() : "\r" + report.Problem);
        report.Whole = false;
    }
    if (!report.Opened)
        return nullptr;
    log->FileName.clear();
    log->FileIdentity.Clear();
    log->ReadOnlyFile.clear();
    log->FileLock.Release();
    return log;
}

namespace {

// The current log is opened for writing only when nobody else may write its file: another
// Korval holding it, or a file the operator may not write, makes it read-only (said so); false
// when the operator does not want it read-only.
bool TakeLogFile(TQsoData& log, const std::string& fileName)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec))
        return true; // the load says what is wrong with it
    if (!FileWritable(fileName)) {
        log.ReadOnlyFile = fileName;
        MessageDlg("The log file " + fileName + " is read-only.\rIt is opened read-only: changes can be saved only "
                   "under another name (File > Save as).",
                   TMsgDlgType::mtWarning, mbOK);
        return true;
    }
    if (log.FileLock.Lock(fileName) != TFileLock::lkInUse)
        return true;
    if (MessageDlg("The log file " + fileName + " is open in another Korval.\rOpen it read-only?",
                   TMsgDlgType::mtWarning, mbYes | mbNo) != mrYes)
        return false;
    log.ReadOnlyFile = fileName;
    return true;
}

} // namespace

bool LoadLogFile(const std::string& fileName, bool intoNewLog, int duplicatePolicy)
{
    if (intoNewLog && !CurrentLog())
        SetCurrentLog(std::make_unique<TQsoData>());
    if (!CurrentLog())
        return false;
    if (intoNewLog && !TakeLogFile(*CurrentLog(), fileName)) {
        FreeCurrentLog();
        return false;
    }
    bool ok = LoadLogFileInto(*CurrentLog(), fileName, intoNewLog, duplicatePolicy);
    if (!ok && intoNewLog)
        FreeCurrentLog();
    return ok;
}

bool CloseLog(TQsoData& log, bool save)
{
    LogHooks().StopAutoSave();
    if (!log.FileName.empty()) {
        // A log its file holds already is not written again.
        if (save && (log.Modified() || log.NeedsSaving()) && !WriteLogFile(log, true))
            return false;
        // A changed country database is written or reloaded; one that could not be written
        // keeps the log open, so that its changes are not lost.
        if (!CountryDataOnClose(save))
            return false;
    }
    log.FileName.clear();
    log.FileLock.Release();
    log.FileIdentity.Clear();
    log.ReadOnlyFile.clear();
    log.SetFlags(false, false);
    // Saved or given up: nothing of it is to be offered after a crash.
    DiscardCrashBackupOf(log);
    return true;
}

} // namespace korval
