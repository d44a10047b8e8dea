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
#include <sys/xattr.h>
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

const char* const kAclAccess = "system.posix_acl_access";
const char* const kAclDefault = "system.posix_acl_default";

// The attributes a file carries that a rewrite keeps: its ACL and the user.* ones.
bool KeptAttribute(std::string_view name) { return name == kAclAccess || name.rfind("user.", 0) == 0; }

// The value of one attribute of path; false where it has none (or it cannot be read).
bool AttributeValue(const std::string& path, const char* name, std::string& value)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)  // grown meanwhile: asked again
            return false;
    }
    return false;
}

// The process's umask, read without changing it (another thread may create a file meanwhile).
unsigned ProcessUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mask & 0777;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}

// The mode a new file of the folder is given: that of its default ACL where it has one (the
// umask does not count then), else the process's umask taken from 0666.
unsigned NewFileMode(const std::string& folder)
{
    std::string acl;
    if (AttributeValue(folder, kAclDefault, acl) && acl.size() >= 4 && (acl.size() - 4) % 8 == 0) {
        // The Linux form: a version word, then entries of tag (16 bits), permissions (16), id (32).
        unsigned user = 0, group = 0, mask = 0, other = 0;
        bool hasMask = false;
        for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
            const unsigned tag = static_cast<unsigned char>(acl[at]) | static_cast<unsigned char>(acl[at + 1]) << 8;
            const unsigned perm = (static_cast<unsigned char>(acl[at + 2]) | static_cast<unsigned char>(acl[at + 3]) << 8) & 7;
            if (tag == 0x01)
                user = perm;
            else if (tag == 0x04)
                group = perm;
            else if (tag == 0x10)
                mask = perm, hasMask = true;
            else if (tag == 0x20)
                other = perm;
        }
        return ((user << 6) | ((hasMask ? mask : group) << 3) | other) & 0666;
    }
    return 0666 & ~ProcessUmask();
}

// Gives the open file the access: owner and group where the writer may give them (the group
// alone where it may not give the owner), the attributes (an ACL the file took from its folder
// off where the access has none), then the mode, which a change of owner would clear of its
// set-id bits and which the ACL's mask follows.
void ApplyAccess(int fd, const TFileAccess& access)
{
    if (access.Owner >= 0 || access.Group >= 0) {
        const auto uid = access.Owner >= 0 ? static_cast<uid_t>(access.Owner) : static_cast<uid_t>(-1);
        const auto gid = access.Group >= 0 ? static_cast<gid_t>(access.Group) : static_cast<gid_t>(-1);
        if (::fchown(fd, uid, gid) != 0 && access.Group >= 0 && ::fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
            // Not a member of the group: the file is still written, in the writer's own group.
        }
    }
    if (access.Attributes) {
        bool acl = false;
        for (const TFileAttribute& a : *access.Attributes) {
            // A file system that keeps no such attribute keeps the file without it.
            ::fsetxattr(fd, a.Name.c_str(), a.Value.data(), a.Value.size(), 0);
            acl = acl || a.Name == kAclAccess;
        }
        if (!acl)
            ::fremovexattr(fd, kAclAccess);
    }
    ::fchmod(fd, static_cast<mode_t>(access.Mode & 07777));
}

// Copies src into the new file out (closed here), which takes the access: 0, or the errno of the
// step that failed, with reading true when it was reading src.
int CopyToTemporary(const std::string& src, int out, const TFileAccess& access, bool& reading)
{
    reading = true;
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int err = errno;
        ::close(out);
        return err;
    }
    reading = false;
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
    return err;
}

// A new file beside path, named as a temporary of its rewrite, open for writing and locked on a
// second descriptor (handed over in lock): -1 with errno where it cannot be made.
int NewTemporaryBeside(const std::string& path, std::string& name, TFileLock& lock)
{
    const auto slash = path.rfind('/');
    name = Folder(path) + "/." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return -1;
    // Held on a second descriptor of the same open file, which outlives the file's close.
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd >= 0) {
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
            lock = TFileLock(lockFd);
        else
            ::close(lockFd);
    }
    return fd;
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
        access.Attributes = FileAttributesOf(path);
        return access;
    }
    // A new file: the mode any new file of the folder gets, in the folder's group, readable and
    // writable by the group where the folder is shared.
    const std::string folder = Folder(path);
    access.Mode = NewFileMode(folder);
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        access.Group = static_cast<long>(st.st_gid);
        if ((st.st_mode & S_ISGID) && (st.st_mode & S_IWGRP))
            access.Mode |= S_IRGRP | S_IWGRP;
    }
    return access;
}

std::vector<TFileAttribute> FileAttributesOf(const std::string& path)
{
    std::vector<TFileAttribute> kept;
    std::string names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size <= 0)
            return kept;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return kept;
        names.clear();
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        const std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? names.size() : end + 1;
        std::string value;
        if (KeptAttribute(name) && AttributeValue(path, name.c_str(), value))
            kept.push_back({name, std::move(value)});
    }
    return kept;
}

AtomicFile::AtomicFile(std::string target, bool keepBackup)
    : target_(std::move(target)), keepBackup_(keepBackup)
{
    // The temporary stays the writer's alone (mkstemp's 0600) until prepare() gives it the
    // target's access: the old file may be nobody else's to read.
    fd_ = NewTemporaryBeside(target_, temp_, lock_);
    if (fd_ < 0)
        Fail("Cannot create a temporary file for", target_, errno);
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

void AtomicFile::WriteFileContents(const std::string& source)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw EFileWriteError("Cannot read " + source + ": " + SystemErrorText(errno));
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            throw EFileWriteError("Cannot read " + source + ": " + SystemErrorText(err));
        }
        if (n == 0)
            break;
        try {
            write(buf.data(), static_cast<std::size_t>(n));
        } catch (...) {
            ::close(in);
            throw;
        }
    }
    ::close(in);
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
        struct stat st {}, named {};
        if (!backup.empty() && ::stat(target_.c_str(), &st) == 0) {
            // The old file itself becomes the backup copy, under a second link that takes the
            // copy's name with the commit: no room is needed for it, and it keeps the old file's
            // access as it was. A file system without links (FAT), or a target that is not a plain
            // file (a link to the log elsewhere), gets a copy.
            const bool plain = ::lstat(target_.c_str(), &named) == 0 && S_ISREG(named.st_mode);
            std::string linked = plain ? UnusedNameBeside(backup) : std::string();
            if (!linked.empty() && ::link(target_.c_str(), linked.c_str()) == 0) {
                backupTemp_ = linked;
            } else {
                std::string copy;
                const int out = NewTemporaryBeside(backup, copy, backupLock_);
                if (out < 0)
                    Fail("Cannot write the backup copy", backup, errno);
                backupTemp_ = copy;
                bool reading = false;
                if (const int err = CopyToTemporary(target_, out, access_, reading); err != 0)
                    Fail(reading ? "Cannot read for its backup copy" : "Cannot write the backup copy", reading ? target_ : backup,
                         err);
            }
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
