/*
 * Finds the program's data folder from the environment, looks names up case-insensitively, and
 * probes a folder by writing a page to a temporary that loses its name at once, then flushing it.
 */
#include "platform/korval_home.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include "platform/system_text.h"

namespace korval {

namespace {
std::string StripTrailingSlashes(std::string s)
{
    // The size check keeps the root itself: "/" stays "/", "/data//" becomes "/data".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}
} // namespace

std::string KorvalHome()
{
    if (const char* home = std::getenv("KORVAL_HOME"); home && *home)
        return StripTrailingSlashes(home);
    // XDG_DATA_HOME counts only when it is an absolute path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return StripTrailingSlashes(xdg) + "/korval";
    std::string user;
    // The home folder comes from HOME, else the passwd entry, else /tmp.
    if (const char* h = std::getenv("HOME"); h && *h)
        user = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        user = pw->pw_dir;
    else
        user = "/tmp";
    return StripTrailingSlashes(user) + "/.local/share/korval";
}

std::string FindFileNoCase(const std::string& folder, const std::string& name)
{
    std::string exact = folder + "/" + name;
    if (access(exact.c_str(), F_OK) == 0)
        return exact;
    // Scanned only when the exact name is missing; the first match in readdir order wins, and a
    // folder that cannot be opened leaves folder + "/" + name.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (strcasecmp(e->d_name, name.c_str()) == 0) {
                exact = folder + "/" + e->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return exact;
}

std::string FolderWriteProblem(const std::string& folder)
{
    std::string name = folder + "/.korval-write-XXXXXX";
    // mkstemp fills in the XXXXXX inside name, so the unlink removes the file it made.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return SystemErrorText(errno);
    // Nameless from here on: a run that ends meanwhile leaves nothing behind.
    ::unlink(name.c_str());
    const std::string page(4096, '\0');
    int err = 0;
    std::size_t done = 0;
    // Short writes continue where they stopped and EINTR is retried; a write of zero bytes counts
    // as ENOSPC.
    while (done < page.size() && err == 0) {
        const ssize_t n = ::write(fd, page.data() + done, page.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            err = n == 0 ? ENOSPC : errno;
    }
    // The flush makes a failure the file system reports only when writing to the disk show up here
    // too.
    if (err == 0 && ::fdatasync(fd) != 0)
        err = errno;
    ::close(fd);
    return err == 0 ? std::string() : SystemErrorText(err);
}

} // namespace korval
