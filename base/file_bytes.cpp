#include "base/file_bytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korval {

TFileStatus OpenRegularFile(const std::string& path, int& fd)
{
    fd = -1;
    if (path.empty() || path.find('\0') != std::string::npos)
        return path.empty() ? TFileStatus::Missing : TFileStatus::NotAFile;
    // Without O_NONBLOCK opening a pipe would wait for a writer; the kind is then taken from
    // what was opened, so nothing can be swapped in between the check and the reading.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return TFileStatus::Missing;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return TFileStatus::NotAFile;
        return TFileStatus::Failed;
    }
    struct stat st {};
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool statFailed = st.st_mode == 0;
        ::close(opened);
        errno = err;
        return statFailed ? TFileStatus::Failed : TFileStatus::NotAFile;
    }
    // Reads of a regular file never block; the flag is cleared all the same.
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    fd = opened;
    return TFileStatus::Ok;
}

TFileStatus ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    int fd;
    const TFileStatus status = OpenRegularFile(path, fd);
    if (status != TFileStatus::Ok)
        return status;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    // The size is only a hint: the file is read to its end, however long it has become.
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            bytes.clear();
            errno = err;
            return TFileStatus::Failed;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return TFileStatus::Ok;
}

} // namespace korval
