/*
 * Keeps a list file in the program folder that names the files being written, so that a later
 * start can remove temporaries a killed write left behind. A TOutsideWrites appends its names
 * while it is built and takes them out again when it is destroyed. The list file is deleted once
 * no names remain. RemoveOutsideTemporaries runs at start: it clears stale temporaries beside each
 * listed file, then deletes the list.
 */
#include "logbook/outside_writes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/file_bytes.h"
#include "logbook/paths.h"
#include "platform/atomic_file.h"

namespace korval {

namespace {

std::vector<std::string> Listed(const std::string& list)
{
    std::string bytes;
    std::vector<std::string> names;
    if (ReadFileBytes(list, bytes) != TFileStatus::Ok)
        return names;
    // Each name is one line; empty lines are skipped.
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            break;  // a line the writer did not finish names nothing
        if (end > at)
            names.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

} // namespace

std::string OutsideWritesFileName() { return GetProgramDir() + "/WRITING.LST"; }

TOutsideWrites::TOutsideWrites(std::vector<std::string> files) : files_(std::move(files))
{
    // A name that is empty or holds a newline cannot be one line of the list, so it is left out.
    std::string lines;
    for (const std::string& f : files_)
        if (!f.empty() && f.find('\n') == std::string::npos)
            lines += f + "\n";
    // Appended in one write and on disk before the first temporary exists.
    const int fd = ::open(OutsideWritesFileName().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The destructor takes the names out again only when every byte was written and flushed.
    listed_ = ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size()) && ::fsync(fd) == 0;
    ::close(fd);
}

TOutsideWrites::~TOutsideWrites()
{
    if (!listed_)
        return;
    const std::string list = OutsideWritesFileName();
    std::vector<std::string> names = Listed(list);
    // Only one occurrence per file is removed, so another writer's entry for the same file stays
    // listed.
    for (const std::string& f : files_)
        if (auto it = std::find(names.begin(), names.end(), f); it != names.end())
            names.erase(it);
    if (names.empty()) {
        ::unlink(list.c_str());
        return;
    }
    std::string lines;
    for (const std::string& n : names)
        lines += n + "\n";
    try {
        WriteFileAtomically(list, lines);
    } catch (const EFileWriteError&) {
        // Left listed: the next start looks there once more, and finds nothing of a write that ended.
    }
}

int RemoveOutsideTemporaries()
{
    const std::string list = OutsideWritesFileName();
    int removed = 0;
    for (const std::string& file : Listed(list)) {
        const auto slash = file.rfind('/');
        // A name with no slash, or one ending in a slash, gives no folder and file name to look
        // for.
        if (slash == std::string::npos || slash + 1 == file.size())
            continue;
        const std::string folder = slash == 0 ? "/" : file.substr(0, slash), base = file.substr(slash + 1);
        removed += RemoveStaleTemporaries(folder, [&base](std::string_view name) { return name == base; });
    }
    ::unlink(list.c_str());
    return removed;
}

} // namespace korval
