/*
 * Takes and holds an exclusive flock by path, and tells whether a file may be replaced in place.
 * Lock opens the file read-only, tries the lock without waiting, then checks by device and inode
 * that the path still names the file it locked. The open descriptor is the lock itself, so Release
 * and the moves only close it or hand it over.
 */
#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korval {

namespace {

// False when either stat fails, as when the name has gone since the open.
bool SameFile(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

TFileLock::TFileLock(TFileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TFileLock& TFileLock::operator=(TFileLock&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int TFileLock::TryLock(int fd)
{
    int rc;
    // flock is retried when a signal interrupts it; any other refusal returns its errno.
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

TFileLock::TResult TFileLock::Lock(const std::string& path)
{
    // A lock held before is given up even when this attempt fails.
    Release();
    // A program saving the file renames a new file over it; a few tries always see it settle.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Read access is enough for the lock, so a read-only file can be locked too.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return lkNoLock;
        if (const int err = TryLock(fd); err != 0) {
            ::close(fd);
            // Only EWOULDBLOCK means another holder; other errors, such as a file system refusing
            // flock, give lkNoLock.
            return err == EWOULDBLOCK ? lkInUse : lkNoLock;
        }
        // A file renamed over the path between open and lock left the old file locked, so it is
        // closed and tried again; eight replacements in a row give lkNoLock.
        if (SameFile(fd, path)) {
            fd_ = fd;
            return lkLocked;
        }
        ::close(fd);
    }
    return lkNoLock;
}

bool TFileLock::IsOn(const std::string& path) const { return fd_ >= 0 && SameFile(fd_, path); }

void TFileLock::Release()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

bool FileWritable(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
        return false;
    auto slash = path.rfind('/');
    // "a.txt" gives ".", "/a" gives "/", "/x/a" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace korval
