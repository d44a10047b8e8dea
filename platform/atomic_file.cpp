#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/system_text.h"

namespace korval {

namespace {

std::string Folder(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err)
{
    throw EFileWriteError(what + " " + path + ": " + SystemErrorText(err));
}

// Gives the open file the access: owner and group where the writer may give them (the group
// alone where it may not give the owner), then the mode, which a change of owner would clear of
// its set-id bits.
void ApplyAccess(int fd, const TFileAccess& access)
{
    if (access.Owner >= 0 || access.Group >= 0) {
        const auto uid = access.Owner >= 0 ? static_cast<uid_t>(access.Owner) : static_cast<uid_t>(-1);
        const auto gid = access.Group >= 0 ? static_cast<gid_t>(access.Group) : static_cast<gid_t>(-1);
        if (::fchown(fd, uid, gid) != 0 && access.Group >= 0 && ::fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
            // Not a member of the group: the file is still written, in the writer's own group.
        }
    }
    ::fchmod(fd, static_cast<mode_t>(access.Mode & 07777));
}

// Copies src to the new file tmp, which takes the access: 0, or the errno of the step that
// failed, with reading true when it was reading src. A failed copy leaves no tmp.
int CopyToTemporary(const std::string& src, const std::string& tmp, const TFileAccess& access, bool& reading)
{
    reading = true;
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    reading = false;
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    char buf[65536];
    int err = 0;
    while (err == 0) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0) {
                err = errno;
                reading = true;
            }
            break;
        }
        for (ssize_t off = 0; off < n && err == 0;) {
            ssize_t w = ::write(out, buf + off, static_cast<size_t>(n - off));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                err = w < 0 ? errno : ENOSPC;
            else
                off += w;
        }
    }
    ::close(in);
    if (err == 0)
        ApplyAccess(out, access);
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    if (err != 0)
        ::unlink(tmp.c_str());
    return err;
}

// A name of a file that is not there, beside path, in the form of a temporary of its rewrite.
std::string UnusedNameBeside(const std::string& path)
{
    const auto slash = path.rfind('/');
    std::string name = Folder(path) + "/." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    ::unlink(name.c_str());
    return name;
}

} // namespace

std::string BackupFileName(std::string_view name)
{
    // The dot must stand fourth from the end and must not be the first character of the file name.
    if (name.size() < 5 || name[name.size() - 4] != '.')
        return {};
    auto slash = name.rfind('/');
    std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    if (name.size() - 4 == base)
        return {};
    for (std::size_t i = name.size() - 3; i < name.size(); ++i)
        if (name[i] == '.' || name[i] == '/')
            return {};
    std::string out(name);
    out[out.size() - 3] = '~';
    return out;
}

TFileAccess FileAccessFor(const std::string& path)
{
    TFileAccess access;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        access.Mode = st.st_mode & 07777;
        access.Owner = static_cast<long>(st.st_uid);
        access.Group = static_cast<long>(st.st_gid);
    } else if (::stat(Folder(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // A new file: the folder's group, writable by the group where the folder is shared.
        access.Group = static_cast<long>(st.st_gid);
        if ((st.st_mode & S_ISGID) && (st.st_mode & S_IWGRP))
            access.Mode |= S_IRGRP | S_IWGRP;
    }
    return access;
}

AtomicFile::AtomicFile(std::string target, bool keepBackup)
    : target_(std::move(target)), keepBackup_(keepBackup)
{
    std::string base = target_.substr(target_.rfind('/') == std::string::npos ? 0 : target_.rfind('/') + 1);
    temp_ = Folder(target_) + "/." + base + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0)
        Fail("Cannot create a temporary file for", target_, errno);
    ::fchmod(fd_, 0644);
    // Held on a second descriptor of the same open file, which outlives the close in commit().
    int lockFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lockFd >= 0) {
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
            lock_ = TFileLock(lockFd);
        else
            ::close(lockFd);
    }
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_) {
        ::unlink(temp_.c_str());
        if (!backupTemp_.empty())
            ::unlink(backupTemp_.c_str());
    }
}

void AtomicFile::SetAccess(const TFileAccess& access)
{
    access_ = access;
    accessSet_ = true;
}

void AtomicFile::write(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail("Cannot write", target_, n < 0 ? errno : ENOSPC);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void AtomicFile::prepare()
{
    if (prepared_ || committed_)
        return;
    // The new file takes the old one's permissions, owner and group (a log shared in a group
    // stays shared; root saving an operator's file leaves it the operator's), or those given.
    if (!accessSet_)
        access_ = FileAccessFor(target_);
    ApplyAccess(fd_, access_);
    if (::fsync(fd_) != 0)
        Fail("Cannot flush", target_, errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("Cannot close", target_, errno);
    if (keepBackup_) {
        const std::string backup = BackupFileName(target_);
        struct stat st {};
        if (!backup.empty() && ::stat(target_.c_str(), &st) == 0) {
            bool reading = false;
            const std::string copy = backup + ".tmp~";
            if (const int err = CopyToTemporary(target_, copy, access_, reading); err != 0)
                Fail(reading ? "Cannot read for its backup copy" : "Cannot write the backup copy", reading ? target_ : backup,
                     err);
            backupTemp_ = copy;
        }
    }
    prepared_ = true;
}

void AtomicFile::commit() { CommitTogether({this}); }

void CommitTogether(std::initializer_list<AtomicFile*> files)
{
    for (AtomicFile* f : files)
        f->prepare();
    // Each file takes its name: the backup copies first, then the files in the order given.
    struct TStep {
        std::string from, to;
        std::string aside;  // the file replaced, under a second link until all is done
        bool hadOld = false;
        bool done = false;
        bool backup = false;
    };
    std::vector<TStep> steps;
    for (AtomicFile* f : files)
        if (!f->committed_ && !f->backupTemp_.empty())
            steps.push_back({f->backupTemp_, BackupFileName(f->target_), {}, false, false, true});
    for (AtomicFile* f : files)
        if (!f->committed_)
            steps.push_back({f->temp_, f->target_, {}, false, false, false});
    auto undo = [&steps] {
        for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
            if (!s->done)
                continue;
            if (!s->aside.empty())
                ::rename(s->aside.c_str(), s->to.c_str());
            else if (!s->hadOld)
                ::unlink(s->to.c_str());
            // (an old file the file system could not keep aside stays replaced)
        }
    };
    for (TStep& s : steps) {
        struct stat st {};
        s.hadOld = ::lstat(s.to.c_str(), &st) == 0;
        if (s.hadOld && steps.size() > 1) {
            s.aside = UnusedNameBeside(s.to);
            if (s.aside.empty() || ::link(s.to.c_str(), s.aside.c_str()) != 0)
                s.aside.clear();
        }
        if (::rename(s.from.c_str(), s.to.c_str()) != 0) {
            const int err = errno;
            if (!s.aside.empty())
                ::unlink(s.aside.c_str());
            undo();
            Fail(s.backup ? "Cannot write the backup copy" : "Cannot replace", s.to, err);
        }
        s.done = true;
    }
    std::vector<std::string> folders;
    for (TStep& s : steps) {
        if (!s.aside.empty())
            ::unlink(s.aside.c_str());
        if (std::find(folders.begin(), folders.end(), Folder(s.to)) == folders.end())
            folders.push_back(Folder(s.to));
    }
    for (AtomicFile* f : files) {
        f->committed_ = true;
        f->backupTemp_.clear();
    }
    // Make the renames themselves durable.
    for (const std::string& folder : folders) {
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
}

bool IsAtomicTemporaryOf(std::string_view name, std::string_view base)
{
    if (base.empty() || name.size() != base.size() + 8 || name[0] != '.' || name.substr(1, base.size()) != base ||
        name[base.size() + 1] != '.')
        return false;
    for (char c : name.substr(base.size() + 2))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

int RemoveStaleTemporaries(const std::string& folder, const std::function<bool(std::string_view base)>& ours)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() < 10 || name[0] != '.')
            continue;
        std::string_view base = name.substr(1, name.size() - 8);
        if (!IsAtomicTemporaryOf(name, base) || !ours(base))
            continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A writer at work holds its temporary locked.
        TFileLock probe;
        if (probe.Lock(path) != TFileLock::lkLocked)
            continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

void WriteFileAtomically(const std::string& target, std::string_view bytes, bool keepBackup)
{
    AtomicFile file(target, keepBackup);
    file.write(bytes);
    file.commit();
}

} // namespace korval
