#include "logbook/crash_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_bytes.h"
#include "base/record_bytes.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"
#include "logbook/log_file_layout.h"
#include "logbook/log_save_id.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/qso_observer.h"
#include "platform/atomic_file.h"
#include "platform/system_text.h"

namespace korval {

namespace {

namespace fs = std::filesystem;

// ---- the files ----

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err)
{
    throw std::runtime_error(what + " " + path + ": " + SystemErrorText(err));
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        Fail("Cannot remove", path, errno);
}

void RemoveQuietly(const std::string& path) { ::unlink(path.c_str()); }

void WriteAt(int fd, std::string_view bytes, std::uint64_t at, const std::string& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Cannot write", path, errno);
        }
        if (n == 0)
            Fail("Cannot write", path, EIO);
        done += static_cast<std::size_t>(n);
    }
}

void SyncFile(int fd, const std::string& path)
{
    if (::fdatasync(fd) != 0)
        Fail("Cannot write", path, errno);
}

// Makes the names given in a folder (a rename, a file made or removed) last through a power cut.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Fail("Cannot write into the folder", folder, errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL)
        Fail("Cannot write into the folder", folder, err);
}

class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd& operator=(TFd&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct TIdentity {
    std::uint64_t Device = 0, Inode = 0;
    friend bool operator==(const TIdentity&, const TIdentity&) = default;
};

bool IdentityOf(int fd, TIdentity& id)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

// The crash backup's files: the backup, its companion, the journal of its updates, and the two
// files a whole backup is written to before they take their names.
enum TFileOf : std::uint8_t { kBackup = 0, kFields = 1 };

struct TBackupFiles {
    explicit TBackupFiles(const std::string& backupFile)
        : backup(backupFile),
          fields(CrashBackupFieldsFileName(backupFile)),
          journal(CrashBackupJournalFileName(backupFile)),
          info(CrashBackupInfoFileName(backupFile))
    {
        const fs::path p(backupFile);
        folder = p.parent_path().string();
        if (folder.empty())
            folder = ".";
        backupTemp = (p.parent_path() / ("." + p.filename().string() + ".new")).string();
        fieldsTemp = (p.parent_path() / ("." + fs::path(fields).filename().string() + ".new")).string();
        infoTemp = (p.parent_path() / ("." + fs::path(info).filename().string() + ".new")).string();
    }
    const std::string& Name(TFileOf f) const { return f == kBackup ? backup : fields; }
    const std::string& Temp(TFileOf f) const { return f == kBackup ? backupTemp : fieldsTemp; }
    std::string backup, fields, journal, info, folder, backupTemp, fieldsTemp, infoTemp;
};

// The first line of the file that names the log a crash backup is of; the log's name follows.
constexpr std::string_view kInfoMagic = "KORVAL CRASH BACKUP OF\n";

// ---- the journal ----
// One update of the backup: its steps, written whole to the journal (with a check of every byte)
// before the first of them is taken, so that after a crash the update is taken again from the
// journal, all of it, or (a journal cut short by the crash) none of it. Every step gives its
// result, not a change, so it can be taken again.
enum TStepKind : std::uint8_t {
    skWrite = 1,     // bytes into the backup at a place
    skTruncate = 2,  // the backup ends at a size
    skRename = 3,    // the file written beside it takes its name (where it is still there)
    skRemove = 4,    // the file goes
};

struct TStep {
    TStepKind Kind;
    TFileOf File;
    std::uint64_t At = 0;  // skWrite: the place; skTruncate: the size
    std::string Bytes;
};

constexpr std::string_view kJournalMagic = "KVBACKUP";
constexpr std::size_t kJournalHead = 8 + 8 + 8 + 8 + 4;  // magic, length, device, inode, steps

std::uint64_t Check(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The identity is that of the backup file the steps write into (written where there are such).
std::string JournalBytes(const std::vector<TStep>& steps, const TIdentity& id)
{
    std::string out(kJournalMagic);
    AppendU64(out, 0);  // the length, below
    AppendU64(out, id.Device);
    AppendU64(out, id.Inode);
    AppendU32(out, static_cast<std::uint32_t>(steps.size()));
    for (const TStep& s : steps) {
        out += static_cast<char>(s.Kind);
        out += static_cast<char>(s.File);
        AppendU64(out, s.At);
        AppendU64(out, s.Bytes.size());
        out += s.Bytes;
    }
    PutU64(reinterpret_cast<std::uint8_t*>(out.data()), 8, out.size() + 8);
    AppendU64(out, Check(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
    return out;
}

// False for anything but a whole journal.
bool ParseJournal(std::string_view bytes, std::vector<TStep>& steps, TIdentity& id)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (bytes.size() < kJournalHead + 8 || bytes.substr(0, kJournalMagic.size()) != kJournalMagic)
        return false;
    const std::uint64_t length = GetU64(p, 8);
    if (length < kJournalHead + 8 || length > bytes.size())
        return false;
    if (GetU64(p, length - 8) != Check(p, length - 8))
        return false;
    id = {GetU64(p, 16), GetU64(p, 24)};
    const std::uint32_t count = GetU32(p, 32);
    std::size_t at = kJournalHead;
    const std::size_t end = length - 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (end - at < 18)
            return false;
        TStep s{static_cast<TStepKind>(p[at]), static_cast<TFileOf>(p[at + 1]), GetU64(p, at + 2), {}};
        const std::uint64_t n = GetU64(p, at + 10);
        at += 18;
        if (n > end - at || s.Kind < skWrite || s.Kind > skRemove || s.File > kFields)
            return false;
        s.Bytes.assign(bytes.substr(at, n));
        at += n;
        steps.push_back(std::move(s));
    }
    return at == end;
}

// Takes the steps of an update. backupFd is the backup file they write into, or -1 where that
// is not there or not the one they were written for: its steps are then left.
void TakeSteps(const std::vector<TStep>& steps, const TBackupFiles& files, int backupFd)
{
    bool wrote = false, named = false;
    for (const TStep& s : steps) {
        switch (s.Kind) {
        case skWrite:
            if (backupFd >= 0 && s.File == kBackup) {
                WriteAt(backupFd, s.Bytes, s.At, files.backup);
                wrote = true;
            }
            break;
        case skTruncate:
            if (backupFd >= 0 && s.File == kBackup) {
                if (::ftruncate(backupFd, static_cast<off_t>(s.At)) != 0)
                    Fail("Cannot write", files.backup, errno);
                wrote = true;
            }
            break;
        case skRename:
            if (Exists(files.Temp(s.File))) {
                if (::rename(files.Temp(s.File).c_str(), files.Name(s.File).c_str()) != 0)
                    Fail("Cannot write", files.Name(s.File), errno);
                named = true;
            }
            break;
        case skRemove:
            if (Exists(files.Name(s.File))) {
                RemoveFile(files.Name(s.File));
                named = true;
            }
            break;
        }
    }
    if (wrote)
        SyncFile(backupFd, files.backup);
    if (named)
        SyncFolder(files.folder);
}

// A file written beside the backup before it takes its name; removed unless kept.
class TNewFile {
public:
    explicit TNewFile(std::string path) : path_(std::move(path))
    {
        fd_ = TFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (fd_.get() < 0)
            Fail("Cannot write", path_, errno);
    }
    ~TNewFile()
    {
        fd_.Close();
        if (!kept_)
            RemoveQuietly(path_);
    }
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;
    void Append(std::string_view bytes)
    {
        WriteAt(fd_.get(), bytes, size_, path_);
        size_ += bytes.size();
    }
    void Sync() { SyncFile(fd_.get(), path_); }
    // Named in a journal: it stays for the rename.
    void Keep() { kept_ = true; }

private:
    std::string path_;
    TFd fd_;
    std::uint64_t size_ = 0;
    bool kept_ = false;
};

// ---- the writer ----

// The crash backup as the files hold it, kept up to the log it follows through the logbook's
// notices: which of the log's QSOs still stand in the file as written, in their places.
class TCrashBackupWriter final : public TQsoObserver {
public:
    ~TCrashBackupWriter() override
    {
        if (log_)
            log_->RemoveObserver(this);
    }
    bool Write(TQsoData& log, std::string& error);
    // The log's backup went stale: its files go.
    void Discard(const TQsoData& log);
    // The files at backup went, or are about to: nothing is known of them any more.
    void Forget(const std::string& backup)
    {
        if (files_ && files_->backup == backup) {
            CloseFiles();
            files_.reset();
        }
        whole_ = true;
        namedLog_.reset();
    }

    void QsoInserted(TQsoRecord* rec) override;
    void QsoDeleting(TQsoRecord* rec) override;
    void QsosRemoving(const std::vector<TQsoRecord*>&) override { whole_ = true; }
    void QsosReset() override { whole_ = true; }
    void QsosEdited() override { whole_ = true; }
    void LogGone() override
    {
        log_ = nullptr;
        whole_ = true;
    }

private:
    void Follow(TQsoData& log, const std::string& backup);
    // The file beside the backup names the log it is of, so that a recovery can say which log
    // the backup is of and what it holds that the log's last save does not.
    void NameTheLog(const TQsoData& log);
    void CloseFiles()
    {
        backup_.Close();
        journal_.Close();
        unsettled_ = false;
        pending_.clear();
    }
    // Whether the backup file is still the one written last, as it was written.
    bool StillAsWritten() const;
    void WriteWhole(TQsoData& log);
    // False where the update would cost more than the backup written whole.
    bool WriteUpdate(TQsoData& log);
    // Journals the steps, then takes them.
    void Commit(std::vector<TStep> steps);
    void OpenJournal();
    // The journal names files a whole backup is about to write: it goes first.
    void EmptyJournal();
    // A QSO as the file holds it once written: its bytes, and whether it keeps fields.
    static std::uint16_t AsWritten(std::size_t bytes, const TQsoRecord& q)
    {
        return static_cast<std::uint16_t>(bytes | (TQsoKeptFields::Has(q) ? kKeepsFields : 0));
    }
    // Where the record stands in the log's order; npos when it is not there.
    std::size_t PlaceOf(const TQsoRecord* rec) const;
    // The record's place where the backup follows the log QSO by QSO; npos where it does not
    // (the next backup is written whole, as it is where the record is not found).
    std::size_t FollowedPlace(const TQsoRecord* rec);
    // The QSOs from place on no longer stand in the file as written.
    void DirtyFrom(std::size_t place);

    TQsoData* log_ = nullptr;  // the log the backup follows
    std::optional<std::string> namedLog_;  // the log the file beside the backup names
    std::unique_ptr<TBackupFiles> files_;
    TFd backup_;   // the backup file as last written, for updates
    TFd journal_;
    bool whole_ = true;  // the next backup is written whole
    // The file as written: the bytes before the first QSO, its QSOs, and how many of the log's
    // first QSOs still stand there as written (with their bytes and how many keep fields).
    std::size_t headBytes_ = 0;
    std::uint64_t fileBytes_ = 0;
    std::size_t fileQsos_ = 0;
    // Each QSO of the file as it was written there (AsWritten), in the file's order. A QSO
    // that leaves the part still as written is measured by it, never by its record: the log may
    // have changed the record since it was written (an edit hands its note on, its kept fields
    // go), and what follows it in the file stands where the file has it. Two bytes a QSO.
    static constexpr std::uint16_t kKeepsFields = 0x8000;
    static_assert(kLogQsoMaxBytes < kKeepsFields);
    std::vector<std::uint16_t> written_;
    long added_ = 0;  // QSOs inserted less those deleted since
    std::size_t clean_ = 0;
    std::uint64_t cleanBytes_ = 0;
    std::size_t cleanKept_ = 0;
    bool keptGone_ = false;      // a QSO with kept fields left the log
    TLogSaveId fieldsSave_;      // the save the companion was written with
    bool journalRenames_ = true;  // the journal on disk names files to rename (or may)
    // An update begun and not finished (a write that failed): taken again before anything else.
    bool unsettled_ = false;
    std::vector<TStep> pending_;
};

std::size_t TCrashBackupWriter::PlaceOf(const TQsoRecord* rec) const
{
    const TQsoPtrList& qsos = log_->Qsos();
    int first = 0;
    log_->Find(*rec, first);
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < qsos.size(); ++i) {
        if (qsos[i] == rec)
            return i;
        if (i > static_cast<std::size_t>(first) + 64)
            break;
    }
    const auto it = std::find(qsos.begin(), qsos.end(), rec);
    return it == qsos.end() ? std::string::npos : static_cast<std::size_t>(it - qsos.begin());
}

void TCrashBackupWriter::DirtyFrom(std::size_t place)
{
    if (place >= clean_)
        return;
    // Most of the file would be written again: it is written whole.
    if ((clean_ - place) * 2 > clean_) {
        whole_ = true;
        return;
    }
    // The file's QSOs from place on leave the part still as written (the log's QSOs before
    // place stand where the file has them), each with what was written of it.
    for (std::size_t i = place; i < clean_; ++i) {
        cleanBytes_ -= written_[i] & ~kKeepsFields;
        cleanKept_ -= (written_[i] & kKeepsFields) ? 1 : 0;
    }
    clean_ = place;
}

std::size_t TCrashBackupWriter::FollowedPlace(const TQsoRecord* rec)
{
    if (whole_ || !log_)
        return std::string::npos;
    const std::size_t place = PlaceOf(rec);
    if (place == std::string::npos)
        whole_ = true;
    return place;
}

void TCrashBackupWriter::QsoInserted(TQsoRecord* rec)
{
    ++added_;
    // The QSOs that stood from its place on stand one place further now.
    if (const std::size_t place = FollowedPlace(rec); place != std::string::npos)
        DirtyFrom(place);
}

void TCrashBackupWriter::QsoDeleting(TQsoRecord* rec)
{
    --added_;
    if (TQsoKeptFields::Has(*rec))
        keptGone_ = true;
    if (const std::size_t place = FollowedPlace(rec); place != std::string::npos)
        DirtyFrom(place);
}

void TCrashBackupWriter::Follow(TQsoData& log, const std::string& backup)
{
    if (log_ != &log) {
        if (log_)
            log_->RemoveObserver(this);
        log_ = &log;
        log.AddObserver(this);
        whole_ = true;
    }
    if (!files_ || files_->backup != backup) {
        // An update left halfway in the files of another home stays for its journal.
        CloseFiles();
        files_ = std::make_unique<TBackupFiles>(backup);
        journalRenames_ = true;
        whole_ = true;
        namedLog_.reset();
    }
}

void TCrashBackupWriter::NameTheLog(const TQsoData& log)
{
    if (namedLog_ == log.FileName)
        return;
    namedLog_.reset();
    {
        TNewFile info(files_->infoTemp);
        info.Append(std::string(kInfoMagic) + log.FileName + "\n");
        info.Sync();
        info.Keep();
    }
    if (::rename(files_->infoTemp.c_str(), files_->info.c_str()) != 0) {
        const int err = errno;
        RemoveQuietly(files_->infoTemp);
        Fail("Cannot write", files_->info, err);
    }
    SyncFolder(files_->folder);
    namedLog_ = log.FileName;
}

bool TCrashBackupWriter::StillAsWritten() const
{
    if (backup_.get() < 0)
        return false;
    struct stat open {}, named {};
    if (::fstat(backup_.get(), &open) != 0 || ::stat(files_->backup.c_str(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino &&
           static_cast<std::uint64_t>(open.st_size) == fileBytes_;
}

void TCrashBackupWriter::OpenJournal()
{
    if (journal_.get() >= 0)
        return;
    const bool made = !Exists(files_->journal);
    journal_ = TFd(::open(files_->journal.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (journal_.get() < 0)
        Fail("Cannot write", files_->journal, errno);
    if (made)
        SyncFolder(files_->folder);
}

void TCrashBackupWriter::EmptyJournal()
{
    if (!journalRenames_)
        return;
    OpenJournal();
    struct stat st {};
    if (::fstat(journal_.get(), &st) == 0 && st.st_size > 0) {
        if (::ftruncate(journal_.get(), 0) != 0)
            Fail("Cannot write", files_->journal, errno);
        SyncFile(journal_.get(), files_->journal);
    }
    journalRenames_ = false;
}

void TCrashBackupWriter::Commit(std::vector<TStep> steps)
{
    bool writes = false, renames = false;
    for (const TStep& s : steps) {
        writes = writes || s.Kind == skWrite || s.Kind == skTruncate;
        renames = renames || s.Kind == skRename;
    }
    TIdentity id;
    if (writes && !IdentityOf(backup_.get(), id))
        Fail("Cannot write", files_->backup, errno);
    const std::string journal = JournalBytes(steps, id);
    OpenJournal();
    // From the first byte of the journal on, the old one no longer holds: its renames are done.
    journalRenames_ = true;
    WriteAt(journal_.get(), journal, 0, files_->journal);
    if (::ftruncate(journal_.get(), static_cast<off_t>(journal.size())) != 0)
        Fail("Cannot write", files_->journal, errno);
    SyncFile(journal_.get(), files_->journal);
    journalRenames_ = renames;
    // The update is on disk whole: from here on it is finished, now or (after a failure) before
    // anything else is written, or at the next start.
    pending_ = std::move(steps);
    unsettled_ = true;
    TakeSteps(pending_, *files_, backup_.get());
    unsettled_ = false;
    pending_.clear();
}

void TCrashBackupWriter::WriteWhole(TQsoData& log)
{
    const std::size_t kept = static_cast<std::size_t>(log.KeptCount());
    const TLogSaveId save = kept > 0 ? NextLogSave(log.SaveId) : TLogSaveId();
    EmptyJournal();
    // The backup and its companion beside their names, each whole on disk before either takes
    // its name.
    auto written = std::make_unique<TNewFile>(files_->backupTemp);
    // The file goes to disk a megabyte at a time.
    class TChunks final : public TLogBytesSink {
    public:
        explicit TChunks(TNewFile& file) : file_(file) {}
        void Put(const void* bytes, std::size_t n) override
        {
            chunk_.append(static_cast<const char*>(bytes), n);
            if (chunk_.size() >= (std::size_t(1) << 20))
                Flush();
        }
        void Flush()
        {
            file_.Append(chunk_);
            chunk_.clear();
        }

    private:
        TNewFile& file_;
        std::string chunk_;
    } chunks(*written);
    const TLogFileSizes sizes = PutLogFile(log, static_cast<std::int32_t>(kept), save, chunks);
    chunks.Flush();
    written->Sync();
    std::unique_ptr<TNewFile> fields;
    if (kept > 0) {
        fields = std::make_unique<TNewFile>(files_->fieldsTemp);
        fields->Append(KeptFieldsFileBytes(log, save));
        fields->Sync();
    }
    SyncFolder(files_->folder);
    std::vector<TStep> steps;
    steps.push_back({kept > 0 ? skRename : skRemove, kFields, 0, {}});
    steps.push_back({skRename, kBackup, 0, {}});
    // Named in the journal from here on: they stay for it, whatever follows.
    written->Keep();
    if (fields)
        fields->Keep();
    backup_.Close();
    Commit(std::move(steps));
    backup_ = TFd(::open(files_->backup.c_str(), O_RDWR | O_CLOEXEC));
    if (backup_.get() < 0)
        Fail("Cannot write", files_->backup, errno);
    written_.clear();
    written_.reserve(log.Qsos().size());
    for (const TQsoRecord* q : log.Qsos())
        written_.push_back(AsWritten(LogQsoBytes(*q), *q));
    headBytes_ = sizes.Head;
    fileQsos_ = clean_ = log.Qsos().size();
    fileBytes_ = sizes.Head + sizes.Qsos + sizes.Tail;
    cleanBytes_ = sizes.Qsos;
    cleanKept_ = kept;
    fieldsSave_ = save;
    if (kept > 0)
        log.SaveId = save;
}

bool TCrashBackupWriter::WriteUpdate(TQsoData& log)
{
    const std::string head = LogHeadBytes(log);
    const TQsoPtrList& qsos = log.Qsos();
    const std::size_t n = qsos.size();
    if (head.size() != headBytes_ || static_cast<long>(fileQsos_) + added_ != static_cast<long>(n) || clean_ > n)
        return false;
    std::string body;
    std::size_t dirtyKept = 0;
    std::vector<std::uint16_t> dirty;
    dirty.reserve(n - clean_);
    for (std::size_t i = clean_; i < n; ++i) {
        const std::size_t at = body.size();
        AppendLogQso(body, *qsos[i]);
        dirty.push_back(AsWritten(body.size() - at, *qsos[i]));
        dirtyKept += TQsoKeptFields::Has(*qsos[i]) ? 1 : 0;
    }
    const std::uint64_t records = cleanBytes_ + body.size();
    const std::size_t kept = cleanKept_ + dirtyKept;
    // The companion changes with a QSO that keeps fields written again or gone (entries stand
    // in the log's order: a QSO without fields before or after them leaves them as they are).
    const bool fieldsChange = dirtyKept > 0 || keptGone_ || (kept > 0 && !Exists(files_->fields));
    const TLogSaveId save = kept == 0 ? TLogSaveId() : fieldsChange ? NextLogSave(log.SaveId) : fieldsSave_;
    body += LogTailBytes(log, static_cast<std::int32_t>(kept), save);
    const std::uint64_t at = headBytes_ + cleanBytes_;
    const std::uint64_t size = at + body.size();
    // Written twice (journal and file), an update of more than half the file costs more than
    // the file written whole once.
    if ((head.size() + body.size()) * 2 > size)
        return false;
    std::unique_ptr<TNewFile> fields;
    if (fieldsChange && kept > 0) {
        EmptyJournal();
        fields = std::make_unique<TNewFile>(files_->fieldsTemp);
        fields->Append(KeptFieldsFileBytes(log, save));
        fields->Sync();
        SyncFolder(files_->folder);
    }
    std::vector<TStep> steps;
    steps.push_back({skWrite, kBackup, 0, head});
    steps.push_back({skWrite, kBackup, at, std::move(body)});
    steps.push_back({skTruncate, kBackup, size, {}});
    if (fieldsChange)
        steps.push_back({kept > 0 ? skRename : skRemove, kFields, 0, {}});
    if (fields)
        fields->Keep();
    Commit(std::move(steps));
    written_.resize(clean_);
    written_.insert(written_.end(), dirty.begin(), dirty.end());
    fileQsos_ = clean_ = n;
    fileBytes_ = size;
    cleanBytes_ = records;
    cleanKept_ = kept;
    fieldsSave_ = save;
    if (fieldsChange && kept > 0)
        log.SaveId = save;
    return true;
}

bool TCrashBackupWriter::Write(TQsoData& log, std::string& error)
{
    error.clear();
    const std::string backup = CrashBackupFileName();
    Follow(log, backup);
    // The home goes only as a whole (a share that went away): it is not made again here.
    std::error_code ec;
    if (fs::status(files_->folder, ec).type() == fs::file_type::not_found) {
        error = "The folder " + files_->folder + " of the crash backup is gone: the crash backup was not written";
        return false;
    }
    // A home of that name that is another folder now (its disk went away and left the mount
    // point) is not written into: nobody would find the backup there.
    if (ProgramDirReplaced()) {
        error = "The crash backup could not be written to " + backup + "\r" + ProgramDirReplacedText(backup);
        return false;
    }
    try {
        // An update that failed halfway is finished first: till then only its journal makes the
        // backup whole.
        if (unsettled_) {
            TakeSteps(pending_, *files_, backup_.get());
            unsettled_ = false;
            pending_.clear();
        }
        NameTheLog(log);
        if (whole_ || !StillAsWritten() || !WriteUpdate(log))
            WriteWhole(log);
        whole_ = false;
        added_ = 0;
        keptGone_ = false;
    } catch (const std::exception& e) {
        whole_ = true;
        error = "The crash backup could not be written to " + backup + "\r" + e.what();
        return false;
    }
    log.SetFlags(false, log.NeedsSaving() || log.Modified());
    return true;
}

void TCrashBackupWriter::Discard(const TQsoData& log)
{
    if (log_ != &log || !files_)
        return;
    const std::string backup = files_->backup;
    RemoveCrashBackupFiles(backup);
}

TCrashBackupWriter& Writer()
{
    static TCrashBackupWriter writer;
    return writer;
}

// The companion an earlier Korval wrote beside the backup under a log companion's name, where
// it names the backup's save: copied under the backup's own name.
void TakeOlderCompanion(const TBackupFiles& files)
{
    if (Exists(files.fields))
        return;
    const TKeptFieldsMark mark = ReadKeptFieldsMark(files.backup);
    if (mark.Count <= 0 || !mark.Save.Known())
        return;
    const std::string older = KeptFieldsFileName(files.backup);
    std::string bytes;
    if (ReadFileBytes(older, bytes) != TFileStatus::Ok)
        return;
    // Both carry the save the same way: the log's mark after "KVSAVEID", the companion after
    // its format and version 3.
    const std::string ours = KeptFieldsMarkBytes(mark.Count, mark.Save).substr(8, 20);
    if (bytes.size() < 29 || bytes.compare(0, 8, "KVFIELDS") != 0 || bytes[8] != 3 || bytes.compare(9, 20, ours) != 0)
        return;
    try {
        WriteFileAtomically(files.fields, bytes);
    } catch (const std::exception&) {
        // The recovery then takes the backup without the fields, as it would have before.
    }
}

} // namespace

std::string CrashBackupFieldsFileName(const std::string& backup)
{
    return fs::path(backup).replace_extension(".KBF").string();
}

std::string CrashBackupJournalFileName(const std::string& backup)
{
    return fs::path(backup).replace_extension(".KBJ").string();
}

std::string CrashBackupInfoFileName(const std::string& backup)
{
    return fs::path(backup).replace_extension(".KBI").string();
}

std::string CrashBackupLogName(const std::string& backup)
{
    std::string bytes;
    if (ReadFileBytes(CrashBackupInfoFileName(backup), bytes) != TFileStatus::Ok ||
        bytes.compare(0, kInfoMagic.size(), kInfoMagic) != 0 || bytes.back() != '\n')
        return {};
    return bytes.substr(kInfoMagic.size(), bytes.size() - kInfoMagic.size() - 1);
}

bool WriteCrashBackup(TQsoData& log, std::string& error) { return Writer().Write(log, error); }

void DiscardCrashBackupOf(const TQsoData& log) { Writer().Discard(log); }

void RemoveCrashBackupFiles(const std::string& backup)
{
    const TBackupFiles files(backup);
    Writer().Forget(files.backup);
    // The backup first: what is left without it is never offered.
    RemoveQuietly(files.backup);
    RemoveQuietly(files.fields);
    RemoveQuietly(files.journal);
    RemoveQuietly(files.info);
    RemoveQuietly(files.backupTemp);
    RemoveQuietly(files.fieldsTemp);
    RemoveQuietly(files.infoTemp);
}

namespace {

// A backup larger than this is not taken in memory (a log of some fifty million QSOs).
constexpr std::uint64_t kInMemoryLimit = std::uint64_t(4) << 30;

// The backup and its companion with an update taken in memory, as its steps would leave the
// files: false where a file it needs cannot be read.
bool TakeStepsInMemory(const std::vector<TStep>& steps, const TBackupFiles& files, const TIdentity& id,
                       TSettledBackup& out)
{
    std::string backup, fields;
    bool hasBackup = ReadFileBytes(files.backup, backup) == TFileStatus::Ok;
    bool hasFields = ReadFileBytes(files.fields, fields) == TFileStatus::Ok;
    // Writes go only into the file they were journaled for.
    bool ours = false;
    if (hasBackup) {
        TFd file(::open(files.backup.c_str(), O_RDONLY | O_CLOEXEC));
        TIdentity found;
        ours = file.get() >= 0 && IdentityOf(file.get(), found) && found == id;
    }
    for (const TStep& s : steps) {
        switch (s.Kind) {
        case skWrite:
            if (ours && s.File == kBackup) {
                if (s.At > kInMemoryLimit - s.Bytes.size())
                    return false;
                const auto at = static_cast<std::size_t>(s.At);
                if (backup.size() < at + s.Bytes.size())
                    backup.resize(at + s.Bytes.size());
                backup.replace(at, s.Bytes.size(), s.Bytes);
            }
            break;
        case skTruncate:
            if (ours && s.File == kBackup) {
                if (s.At > kInMemoryLimit)
                    return false;
                backup.resize(static_cast<std::size_t>(s.At));
            }
            break;
        case skRename:
            if (Exists(files.Temp(s.File))) {
                std::string& into = s.File == kBackup ? backup : fields;
                if (ReadFileBytes(files.Temp(s.File), into) != TFileStatus::Ok)
                    return false;
                (s.File == kBackup ? hasBackup : hasFields) = true;
                if (s.File == kBackup)
                    ours = false;  // a file of its own now
            }
            break;
        case skRemove:
            (s.File == kBackup ? hasBackup : hasFields) = false;
            break;
        }
    }
    if (!hasBackup)
        return false;
    out.InMemory = true;
    out.Bytes = std::move(backup);
    out.HasFields = hasFields;
    out.Fields = hasFields ? std::move(fields) : std::string();
    return true;
}

} // namespace

TSettledBackup SettleCrashBackup(const std::string& backup)
{
    const TBackupFiles files(backup);
    Writer().Forget(files.backup);
    TSettledBackup settled;
    std::string bytes;
    std::vector<TStep> steps;
    TIdentity id;
    if (ReadFileBytes(files.journal, bytes) == TFileStatus::Ok && ParseJournal(bytes, steps, id)) {
        bool writes = false;
        for (const TStep& s : steps)
            writes = writes || ((s.Kind == skWrite || s.Kind == skTruncate) && s.File == kBackup);
        TFd file(::open(files.backup.c_str(), O_RDWR | O_CLOEXEC));
        int openError = file.get() < 0 ? errno : 0;
        TIdentity found;
        if (file.get() >= 0 && (!IdentityOf(file.get(), found) || !(found == id)))
            file.Close();  // a journal of a backup written whole since
        if (openError != 0 && openError != ENOENT) {
            // Only the backup the journal was written for waits for it.
            TFd readable(::open(files.backup.c_str(), O_RDONLY | O_CLOEXEC));
            if (readable.get() >= 0 && IdentityOf(readable.get(), found) && !(found == id))
                openError = 0;
        }
        try {
            // A backup that is there but cannot be written (a read-only home) is not one whose
            // update is done: the update waits in its journal.
            if (writes && openError != 0 && openError != ENOENT)
                Fail("Cannot write", files.backup, openError);
            TakeSteps(steps, files, file.get());
        } catch (const std::exception& e) {
            // The journal stays, for a start that can write the home to finish the update; the
            // recovery takes the backup as the update leaves it, where the journal has it whole.
            settled.Problem = "The last update of the crash backup " + files.backup +
                              " could not be finished: " + e.what();
            TakeStepsInMemory(steps, files, id, settled);
            return settled;
        }
    }
    RemoveQuietly(files.journal);
    RemoveQuietly(files.backupTemp);
    RemoveQuietly(files.fieldsTemp);
    RemoveQuietly(files.infoTemp);
    if (!Exists(files.backup)) {
        RemoveQuietly(files.fields);
        RemoveQuietly(files.info);
    } else {
        TakeOlderCompanion(files);
    }
    return settled;
}

namespace {

// The numbered names beside a crash backup: KORVAL.KVB, KORVAL-2.KVB, KORVAL-3.KVB ...
std::string NumberedBackupName(const std::string& backup, int number)
{
    if (number <= 1)
        return backup;
    const fs::path p(backup);
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(number) + p.extension().string())).string();
}

// The number of a file name of the backup's family with one of the extensions (0 where it is not
// one): 1 for the backup's own stem, n for "-n".
int BackupNumberOf(const std::string& name, const std::string& stem, std::initializer_list<const char*> extensions)
{
    const fs::path p(name);
    bool known = false;
    for (const char* e : extensions)
        known = known || p.extension() == e;
    const std::string base = p.stem().string();
    if (!known || base.compare(0, stem.size(), stem) != 0)
        return 0;
    if (base.size() == stem.size())
        return 1;
    if (base[stem.size()] != '-' || base.size() > stem.size() + 6)
        return 0;
    int n = 0;
    for (std::size_t i = stem.size() + 1; i < base.size(); ++i) {
        if (base[i] < '0' || base[i] > '9')
            return 0;
        n = n * 10 + (base[i] - '0');
    }
    return n >= 2 ? n : 0;
}

} // namespace

std::vector<std::string> CrashBackupsBeside(const std::string& backup)
{
    const fs::path p(backup);
    const std::string stem = p.stem().string();
    std::vector<int> numbers;
    std::error_code ec;
    for (fs::directory_iterator it(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        // A backup, or the journal of an update that was to make one.
        const int n = BackupNumberOf(it->path().filename().string(), stem, {p.extension().string().c_str(), ".KBJ"});
        if (n > 0 && std::find(numbers.begin(), numbers.end(), n) == numbers.end())
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> found;
    for (int n : numbers)
        found.push_back(NumberedBackupName(backup, n));
    return found;
}

std::string FreeCrashBackupName(const std::string& backup)
{
    for (int n = 1;; ++n) {
        const TBackupFiles files(NumberedBackupName(backup, n));
        bool used = false;
        for (const std::string* f : {&files.backup, &files.fields, &files.journal, &files.info, &files.backupTemp,
                                     &files.fieldsTemp, &files.infoTemp})
            used = used || Exists(*f);
        if (!used)
            return files.backup;
    }
}

} // namespace korval
