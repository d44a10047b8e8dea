/*
 * Maps COM numbers to device paths, using a text file named kComPortMapName in the folder set by
 * SetFolder. Each DevicePath or MappedNumbers call rereads and reparses the file, so edits to it
 * apply at the next lookup. With no folder or an unreadable file, the map is empty and DevicePath
 * falls back to /dev/ttyS paths. Only the folder is shared state, and a mutex guards it.
 */
#include "comms/com_port_map.h"

#include "base/file_bytes.h"
#include "base/string_utils.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>

namespace korval {

namespace {
// The lock covers only g_folder. ReadMap copies the folder out through Folder() before any file is
// read.
std::mutex g_lock;
std::string g_folder;

std::vector<std::pair<int, std::string>> ReadMap()
{
    std::string folder = TComPortMap::Folder();
    if (folder.empty())
        return {};
    std::string text;
    if (ReadFileBytes(folder + "/" + kComPortMapName, text) != TFileStatus::Ok)
        return {};
    return TComPortMap::Parse(text);
}
} // namespace

void TComPortMap::SetFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_folder = folder;
}

std::string TComPortMap::Folder()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_folder;
}

std::vector<std::pair<int, std::string>> TComPortMap::Parse(const std::string& text)
{
    std::vector<std::pair<int, std::string>> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        // Each line is expected as "COMn = path". Lines without '=' are skipped.
        std::string line(Trim(text.substr(pos, end - pos), kWhitespace));
        pos = end + 1;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key(Trim(line.substr(0, eq), kWhitespace));
        std::string value(Trim(line.substr(eq + 1), kWhitespace));
        // A key of 4 to 6 characters is "COM" plus one to three digits, so a mapped number is at
        // most 999. Empty paths are skipped.
        if (key.size() < 4 || key.size() > 6 || value.empty())
            continue;
        std::string prefix = key.substr(0, 3);
        // The prefix is matched regardless of case, so "com7" counts.
        std::transform(prefix.begin(), prefix.end(), prefix.begin(), ::toupper);
        if (prefix != "COM")
            continue;
        int n = 0;
        bool digits = true;
        for (std::size_t i = 3; i < key.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(key[i])))
                digits = false;
            else
                n = n * 10 + (key[i] - '0');
        }
        if (!digits || n < 1 || n > 65535)
            continue;
        auto same = std::find_if(out.begin(), out.end(), [n](const auto& e) { return e.first == n; });
        // A repeated number keeps its first position but takes the later path. For example, COM3=a
        // followed by com3=b yields {3, "b"}.
        if (same != out.end())
            same->second = value;
        else
            out.emplace_back(n, value);
    }
    return out;
}

std::string TComPortMap::DevicePath(int comNumber)
{
    for (const auto& [n, path] : ReadMap())
        if (n == comNumber)
            return path;
    // An unmapped number counts from ttyS0. For example, COM1 gives /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

std::vector<int> TComPortMap::MappedNumbers()
{
    std::vector<int> out;
    for (const auto& e : ReadMap())
        out.push_back(e.first);
    // The map keeps file order, so the numbers are sorted here.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace korval
