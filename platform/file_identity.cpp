#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korval {

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the open descriptor and what path names now are one file of one file system.
bool SameAs(int fd, const std::string& path, bool& named)
{
    struct stat held {}, now {};
    named = ::stat(path.c_str(), &now) == 0;
    return named && ::fstat(fd, &held) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

} // namespace

TFileIdentity::TFileIdentity(TFileIdentity&& other) noexcept
    : path_(std::move(other.path_)), folder_(std::exchange(other.folder_, -1)), file_(std::exchange(other.file_, -1))
{
}

TFileIdentity& TFileIdentity::operator=(TFileIdentity&& other) noexcept
{
    if (this != &other) {
        Clear();
        path_ = std::move(other.path_);
        folder_ = std::exchange(other.folder_, -1);
        file_ = std::exchange(other.file_, -1);
    }
    return *this;
}

TFileIdentity TFileIdentity::Take(const std::string& path)
{
    // Held open (for their identity only) so that the file system keeps them as they are: a
    // number taken from a folder let go may be given to another one (FAT on a stick numbers
    // the folders it reads anew).
    TFileIdentity id = TakeFolderOf(path);
    if (!id.Taken())
        return id;
    const int file = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    struct stat st {};
    if (file >= 0 && ::fstat(file, &st) == 0 && S_ISREG(st.st_mode))
        id.file_ = file;
    else if (file >= 0)
        ::close(file);
    return id;
}

TFileIdentity TFileIdentity::TakeFolderOf(const std::string& path)
{
    TFileIdentity id;
    id.folder_ = ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (id.folder_ >= 0)
        id.path_ = path;
    return id;
}

TFileIdentity::TStanding TFileIdentity::Standing(const std::string& path) const
{
    if (!Taken() || path != path_)
        return fsNone;
    bool named = false;
    if (!SameAs(folder_, FolderOf(path), named))
        return fsFolderOther;
    if (!HasFile())
        return fsSame;
    if (SameAs(file_, path, named))
        return fsSame;
    return named ? fsFileReplaced : fsFileGone;
}

void TFileIdentity::Clear()
{
    path_.clear();
    if (folder_ >= 0)
        ::close(std::exchange(folder_, -1));
    if (file_ >= 0)
        ::close(std::exchange(file_, -1));
}

} // namespace korval
