#pragma once
#include <cstddef>
#include <stdexcept>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_lock.h"

namespace korval {

// Raised when a file cannot be written safely; the message names the file and the cause.
class EFileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keep-backup name of a data file: the first of exactly three extension characters
// replaced by '~' (KORVAL.CTY -> KORVAL.~TY). Empty when the name has no such extension.
std::string BackupFileName(std::string_view name);

// An extended attribute of a file: its ACL (system.posix_acl_access) or one a file server or
// the operator's tools keep in user.* (Samba's DOS attributes, tags).
struct TFileAttribute {
    std::string Name;
    std::string Value;
    bool operator==(const TFileAttribute&) const = default;
};

// The permissions, owner, group and ACL a file that a save writes takes: those of the file it
// replaces, or of the file it stands beside (a log's companion and backup copies take the
// log's), so that a file shared in a group stays usable by every member. Owner and group are
// kept only where the writer may give them (root, a member of the group).
struct TFileAccess {
    unsigned Mode = 0644;
    long Owner = -1;  // -1: the writer's
    long Group = -1;  // -1: as the file system gives it
    // The ACL and user.* attributes the file takes, exactly: an ACL it would have from its folder
    // is taken off where these hold none. Absent for a new file, which keeps what its folder's
    // default ACL gives it.
    std::optional<std::vector<TFileAttribute>> Attributes;
};
// The access of the file at path; where there is none, that of a new file in its folder: the
// mode the process's umask (or the folder's default ACL) gives a new file, the folder's group,
// and group read and write where the folder is shared (group-writable with setgid).
TFileAccess FileAccessFor(const std::string& path);
// The ACL and user.* attributes of the file at path (none where the file system keeps none).
std::vector<TFileAttribute> FileAttributesOf(const std::string& path);

// Rewrites a file so that a failure at any point leaves the old file as it was:
// the new contents go to a temporary file in the same folder, are flushed to disk and
// renamed over the target. With keepBackup, the old file itself becomes its BackupFileName
// (a second link to it takes that name), so that a rewrite needs room for the new file once;
// where the file system has no links, the old file is copied. Uncommitted temporaries are
// removed when the object goes. The new file takes FileAccessFor the target, or the access
// given. The folder must exist: nothing here creates one. Every temporary is named as
// IsAtomicTemporaryOf its file and locked while it is written (TFileLock), so a temporary nobody
// holds was left by a writer that died.
class AtomicFile {
public:
    explicit AtomicFile(std::string target, bool keepBackup = false);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& target() const { return target_; }
    const std::string& tempPath() const { return temp_; }
    int fd() const { return fd_; }

    // The permissions and group the new file and its backup copy take (else those of the target).
    void SetAccess(const TFileAccess& access);

    // Appends bytes; throws EFileWriteError on a short or failed write.
    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Appends the whole contents of the file source; throws EFileWriteError when it cannot be
    // read or written.
    void WriteFileContents(const std::string& source);

    // Flushes, keeps the backup when asked, and renames the temporary over the target.
    // Throws EFileWriteError (the target untouched) on any failure.
    void commit();

    // After commit: the lock of the written file, now the target, so the caller can go on
    // holding the file it wrote without a moment in which another program could take it.
    TFileLock TakeLock() { return std::move(lock_); }

private:
    friend void CommitTogether(std::initializer_list<AtomicFile*> files);
    // Everything that takes room or may fail for want of it: the file flushed and closed, its
    // backup copy written beside it under a name of its own. Nothing is replaced yet.
    void prepare();

    std::string target_;
    std::string temp_;
    std::string backupTemp_;  // the backup copy, until it takes its name
    TFileLock backupLock_;    // held on a backup copy written anew
    bool keepBackup_;
    int fd_ = -1;
    bool prepared_ = false;
    bool committed_ = false;
    bool accessSet_ = false;
    TFileAccess access_;
    TFileLock lock_;
};

// Commits rewrites of files that belong together (a log and its companion) as one: each is
// flushed and its backup copy written before any file is replaced, so that a failure up to there
// (a full disk) leaves every file as it was; then each takes its name in the order given. Where a
// later one cannot, those before it get their old files back (kept aside by a second link while
// they are replaced, where the file system has links). Throws EFileWriteError on any failure.
void CommitTogether(std::initializer_list<AtomicFile*> files);

// Whether a file name (without folder) is the temporary of an atomic rewrite of target name
// base: "." + base + "." + six letters or digits.
bool IsAtomicTemporaryOf(std::string_view name, std::string_view base);
// Removes from folder the temporaries that writers which died left behind: hidden files named
// as IsAtomicTemporaryOf a base that ours(base) accepts, owned by this user, and not locked by
// a writer still at work. Nothing else is touched. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder, const std::function<bool(std::string_view base)>& ours);

// Convenience: writes the whole contents atomically.
void WriteFileAtomically(const std::string& target, std::string_view bytes, bool keepBackup = false);

} // namespace korval
