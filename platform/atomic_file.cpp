#include "platform/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Copies src to dst through a temporary so that dst is either the old backup or a whole copy.
// 0, or the errno of the step that failed, with reading true when it was reading src.
int CopyFile(const std::string& src, const std::string& dst, bool& reading)
{
    reading = true;
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    reading = false;
    std::string tmp = dst + ".tmp~";
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tmp.c_str(), dst.c_str()) != 0)
        err = errno;
    if (err != 0)
        ::unlink(tmp.c_str());
    return err;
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
    if (!committed_)
        ::unlink(temp_.c_str());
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

void AtomicFile::commit()
{
    if (committed_)
        return;
    // The new file takes the old one's permissions, owner and group (a log shared in a group
    // stays shared; root saving an operator's file leaves it the operator's).
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd_, old.st_mode & 07777);
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not a member of its group: the file is still written, in the operator's own group.
        }
        ::fchmod(fd_, old.st_mode & 07777); // a change of owner clears the set-id bits
    }
    if (::fsync(fd_) != 0)
        Fail("Cannot flush", target_, errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("Cannot close", target_, errno);
    if (keepBackup_) {
        std::string backup = BackupFileName(target_);
        struct stat st {};
        bool reading = false;
        if (!backup.empty() && ::stat(target_.c_str(), &st) == 0)
            if (const int err = CopyFile(target_, backup, reading); err != 0)
                Fail(reading ? "Cannot read for its backup copy" : "Cannot write the backup copy", reading ? target_ : backup,
                     err);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        Fail("Cannot replace", target_, errno);
    committed_ = true;
    // Make the rename itself durable.
    int dir = ::open(Folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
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
