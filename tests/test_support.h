#pragma once
// Small helpers shared by the test executables.
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <stdlib.h>
#include <string>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace korval::test {

// A fresh folder under the system temp folder, removed when the object goes.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korval-test-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points KORVAL_HOME at a folder for the life of the object.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& dir)
    {
        if (const char* old = std::getenv("KORVAL_HOME")) {
            had_ = true;
            old_ = old;
        }
        setenv("KORVAL_HOME", dir.c_str(), 1);
    }
    ~ScopedHome()
    {
        if (had_)
            setenv("KORVAL_HOME", old_.c_str(), 1);
        else
            unsetenv("KORVAL_HOME");
    }

private:
    bool had_ = false;
    std::string old_;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A minimal RFC 4180 reader: quoted fields with doubled quotes, CR LF between records.
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = rows.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            rows.emplace_back(1);
        } else {
            field += c;
        }
    }
    rows.pop_back();  // after the last line end
    return rows;
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A disk with room for small files only: a write that would make a file larger than the limit
// fails ("File too large"), as the country file's does on a nearly full disk.
struct ScopedFileSizeLimit {
    rlimit saved{};
    void (*handler)(int) = SIG_DFL;
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        handler = signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, handler);
    }
};

// Writes FILLER into folder until its disk has no room left; UnfillDisk removes it.
inline void FillUpDisk(const std::string& folder)
{
    const int fd = ::open((folder + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const std::string chunk(65536, 'f');
    for (std::size_t n = chunk.size(); fd >= 0 && n > 0;)
        if (::write(fd, chunk.data(), n) < static_cast<ssize_t>(n))
            n /= 2;
    if (fd >= 0)
        ::close(fd);
}
inline void UnfillDisk(const std::string& folder) { ::unlink((folder + "/FILLER").c_str()); }

// A small file system of its own (a stick, a small disk: tmpfs) mounted at a folder for the life
// of the object, where the test may mount one (Mounted() is false where it may not: skip), then
// unmounted.
class ScopedSmallDisk {
public:
    explicit ScopedSmallDisk(const std::string& at, const char* size = "8m") : at_(at)
    {
        std::error_code ec;
        std::filesystem::create_directories(at, ec);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~ScopedSmallDisk()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& path() const { return at_; }
    void FillUp() { FillUpDisk(at_); }
    void Unfill() { UnfillDisk(at_); }

private:
    std::string at_;
    bool mounted_ = false;
};

// Sets the C library's locale, every category, for the life of the object, as the window toolkit
// does from the desktop at start-up; the one before comes back after. Ok() is false where the
// machine has no such locale (scripts/deps.sh generates de_DE.UTF-8 and ru_RU.UTF-8).
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr))
    {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

// Locales whose decimal separator is a comma (ru_RU also groups thousands with a no-break space),
// and the C locale that numbers in files and on the wire are written in.
inline const char* const kDesktopLocales[] = {"C.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"};

// strtod of the C locale, whatever the process locale is: the reference for numbers in files.
inline double CStrtod(const char* text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, c);
}

} // namespace korval::test
