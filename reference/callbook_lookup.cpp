/*
 * Looks up a callsign through one of five optionally installed shared libraries, chosen by a
 * source number from 1 to 5, and appends readable lines to a caller's vector. Only one library is
 * loaded at a time. It is cached with its name, so repeated lookups against the same source reuse
 * the handle, and a static guard closes it when the program ends. CallbookLookup checks the
 * source, loads the library, builds the data path and then dispatches to a per-source function.
 * Each of these finds its entry points by name and turns that library's result format into lines.
 * Separate helpers run an external program for QSL manager data and pick a manager out of the
 * gathered lines.
 */
#include "reference/callbook_lookup.h"

#include "base/string_utils.h"
#include "logbook/paths.h"
#include "platform/korval_home.h"
#include "platform/run_program.h"
#include "platform/system_text.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace korval {
namespace {

// Index 0 is empty so that a source number from 1 to 5 indexes its name directly.
const char* const LibraryNames[] = {"", "AMSOFT32.DLL", "Hamcal32.dll", "RACCD32a.DLL", "QRZ32.DLL", "octavia32.dll"};

struct TCachedLibrary {
    void* Handle = nullptr;
    std::string Name;
};

// The single cached library, shared by every lookup. It is a function-local static, so it exists
// before the guard below needs it.
TCachedLibrary& Cache()
{
    static TCachedLibrary cache;
    return cache;
}

// Frees the library at program end.
struct TCacheGuard {
    ~TCacheGuard() { FreeCallbookDll(); }
} cacheGuard;

std::string SharedObjectName(const std::string& name)
{
    const auto dot = name.rfind('.');
    // Drops only the last extension: "X.DLL" becomes "X.so" and "a.b.dll" becomes "a.b.so". A name
    // with no dot simply gets ".so" added.
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".so";
}

template <typename F>
F Entry(const char* symbol)
{
    // Gives null when no library is loaded or the symbol is missing. Callers test for null before
    // calling.
    void* p = Cache().Handle ? dlsym(Cache().Handle, symbol) : nullptr;
    return reinterpret_cast<F>(p);
}

std::string ShortString(const std::string& s)
{
    // A length byte followed by the text, capped at 255 bytes. For example, a 300-byte path is
    // passed as length 255 plus its first 255 bytes.
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    std::string out(1, static_cast<char>(n));
    out.append(s, 0, n);
    return out;
}

struct TResultBuffer {
    // Zero-filled at the start, so any text the library writes without a terminator still ends at
    // a zero or at the last byte.
    std::vector<char> Bytes = std::vector<char>(CallbookResultSize, '\0');
    char* data() { return Bytes.data(); }
    // The text up to the first zero; the last byte is always made a zero first.
    std::string Text()
    {
        Bytes.back() = '\0';
        return std::string(Bytes.data());
    }
};

// Splits at carriage returns; line feeds are dropped; a last unterminated line counts.
void SplitLines(const std::string& text, std::vector<std::string>& lines)
{
    std::string line;
    for (char c : text) {
        // "A\r\nB" gives "A" and "B", and "A\r\r" gives "A" and "". An empty trailing piece adds
        // nothing.
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\n') {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
}

std::string UpperCase(std::string s)
{
    // Only ASCII letters change. Bytes of 0x80 and above are left as they are.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void AmsoftLookup(const std::string& path, const std::string& call, std::vector<std::string>& lines)
{
    const auto lookup = Entry<TAmsoftLookup>("AmsoftLookup");
    if (!lookup) {
        lines.push_back("Amsoft entry point not found");
        return;
    }
    TResultBuffer result;
    const std::string p = ShortString(path), c = ShortString(call);
    const int rc = lookup(reinterpret_cast<const unsigned char*>(p.data()),
                          reinterpret_cast<const unsigned char*>(c.data()), result.data());
    // -2 means the data files are missing, -1 means the call is unknown, and 0 means found. Any
    // other return adds no line.
    if (rc == -2)
        lines.push_back("Amsoft data files not found");
    else if (rc == -1)
        lines.push_back(call + " not found");
    else if (rc == 0)
        SplitLines(result.Text(), lines);
}

void OctaviaLookup(const std::string& path, const std::string& call, std::vector<std::string>& lines)
{
    const auto lookup = Entry<TOctaviaLookup>("OctaviaLookup");
    if (!lookup) {
        lines.push_back("Octavia entry point not found");
        return;
    }
    TResultBuffer result;
    const std::string p = ShortString(path), c = ShortString(call);
    // Any nonzero return counts as found, and zero counts as not found.
    if (lookup(reinterpret_cast<const unsigned char*>(p.data()), reinterpret_cast<const unsigned char*>(c.data()),
               result.data()))
        SplitLines(result.Text(), lines);
    else
        lines.push_back(call + " not found");
}

void BuckmasterLookup(const std::string& path, const std::string& call, std::vector<std::string>& lines)
{
    const auto lookup = Entry<TLookupCallSign>("LookupCallSign");
    if (!lookup) {
        // dlerror may have no message pending, in which case only the prefix is shown.
        const char* why = dlerror();
        lines.push_back(std::string("Buckmaster DLL error:") + (why ? " " + SystemText(why) : std::string()));
        return;
    }
    TResultBuffer result;
    const int rc = lookup(path.c_str(), call.c_str(), BuckmasterResultSize, result.data());
    // -1 means not found, and zero or another negative value is an error shown with its number. A
    // positive return means the buffer holds tagged fields of a fixed size, not zero-terminated
    // text, so it goes to BuckmasterLines instead of SplitLines.
    if (rc == -1)
        lines.push_back(call + " not found");
    else if (rc <= 0)
        lines.push_back("Buckmaster Error: " + std::to_string(rc));
    else
        BuckmasterLines(std::string_view(result.data(), BuckmasterResultSize), call, Cache().Name, lines);
}

void QrzLookup(const std::string& path, const std::string& call, std::vector<std::string>& lines)
{
    const auto init = Entry<TQRZInit>("QRZInit");
    const auto search = Entry<TQRZSearch>("QRZSearch");
    const auto exit = Entry<TQRZExit>("QRZExit");
    if (!init || !search || !exit) {
        lines.push_back("QRZ entry point not found");
        return;
    }
    // When init fails, exit is not called. Once init succeeds, exit runs after the search whether
    // the call is found or not.
    if (init(path.c_str()) <= 0) {
        lines.push_back("QRZ Error: Database not found");
        return;
    }
    TResultBuffer result;
    const int n = search(1, call.c_str(), call.c_str(), call.c_str(), result.data(), 2);
    if (n <= 0) {
        lines.push_back(call + " not found");
    } else {
        result.Bytes.back() = '\0';
        // n is treated as the result length. It is capped to the buffer and also cut at the first
        // zero, so the text never reaches past the zero set at the end.
        const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(n), CallbookResultSize - 1);
        SplitLines(std::string(result.data(), strnlen(result.data(), len)), lines);
    }
    exit();
}

// Manager entries of the Flying Horse CD: lines "CALL,MANAGER,DATE" in Data/QslMgr.dat.
void FlyingHorseManager(const std::string& path, const std::string& call, std::vector<std::string>& lines)
{
    const std::string file = path + "Data/QslMgr.dat";
    std::ifstream in(file);
    if (!in) {
        // errno may be 0 when the open fails, so ENOENT is reported in its place.
        lines.push_back("IOERR=" + std::to_string(errno ? errno : ENOENT));
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto c1 = line.find(',');
        // The first field is trimmed and upper-cased, but call is compared exactly as passed.
        // Every matching line adds one "via" line.
        if (c1 == std::string::npos || UpperCase(TrimSpaces(line.substr(0, c1))) != call)
            continue;
        const auto c2 = line.find(',', c1 + 1);
        // The manager is the text between the first and second commas, or everything after the
        // first comma when there is no second one. The date is whatever follows the second comma.
        const std::string manager = TrimSpaces(line.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
        const std::string date = c2 == std::string::npos ? std::string() : TrimSpaces(line.substr(c2 + 1));
        lines.push_back(call + " via " + manager + (date.empty() ? std::string() : " date: " + date));
    }
}

void FlyingHorseLookup(const std::string& path, const std::string& call, std::vector<std::string>& lines)
{
    const auto check = Entry<TrCheckDatabaseFormat>("rCheckDatabaseFormat");
    const auto info = Entry<TrGetCallInfo>("rGetCallInfo");
    const auto version = Entry<TrGetVersionNr>("rGetVersionNr");
    if (!check || !info || !version) {
        lines.push_back("Flying Horse entry point not found");
        return;
    }
    std::int16_t s1 = 0, s2 = 0;
    // The two values written through s1 and s2 are not used. Only a zero return lets the lookup go
    // on.
    if (check(path.c_str(), &s1, &s2) != 0) {
        lines.push_back("CheckDatabaseFormat: DLL does not match with CD");
        return;
    }
    TResultBuffer result;
    const std::int16_t rc = info(path.c_str(), call.c_str(), result.data());
    // A return of 1 (not found) still goes on to the manager file below. Any other nonzero return
    // shows the library's message and skips the manager file.
    if (rc == 1) {
        lines.push_back(call + " not found");
    } else if (rc != 0) {
        lines.push_back("Flying Horse Error: " + result.Text());
        return;
    } else {
        std::vector<std::string> f;
        std::string text = result.Text();
        std::size_t at = 0;
        while (true) {
            const auto tab = text.find('\t', at);
            f.push_back(TrimSpaces(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at)));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        // Pads to six fields, or drops any beyond six, so the indexes below are always valid.
        // Fields 0 and 1 each become a line of their own.
        f.resize(6);
        for (int i = 0; i < 2; ++i)
            if (!f[i].empty())
                lines.push_back(f[i]);
        std::string town = f[2];
        if (!f[3].empty())
            town += (town.empty() ? "" : ",") + f[3];
        if (!f[4].empty())
            town += (town.empty() ? "" : ", ") + f[4];
        if (!town.empty())
            lines.push_back(town);
        if (!f[5].empty())
            lines.push_back("County = " + f[5]);
    }
    FlyingHorseManager(path, call, lines);
}

} // namespace

std::string CallbookLibraryName(int source)
{
    // Numbers outside 1 to 5 give an empty name.
    return source >= 1 && source <= 5 ? LibraryNames[source] : "";
}

std::string CallbookLibraryFile(int source)
{
    const std::string name = CallbookLibraryName(source);
    return name.empty() ? name : SharedObjectName(name);
}

bool CallbookLibraryPresent(const std::string& extDataDir, int source)
{
    const std::string file = CallbookLibraryFile(source);
    std::error_code ec;
    // The error_code overload makes a failed check return false instead of throwing.
    return !file.empty() && std::filesystem::is_regular_file(FindFileNoCase(extDataDir, file), ec);
}

bool LoadCallbookDll(const std::string& extDataDir, const std::string& name)
{
    TCachedLibrary& cache = Cache();
    // The same library is already loaded, so its handle is reused and entry points found earlier
    // stay valid.
    if (cache.Handle && name == cache.Name)
        return true;
    FreeCallbookDll();
    const std::string file = FindFileNoCase(extDataDir, SharedObjectName(name));
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
    // here and not during a lookup.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    cache.Handle = handle;
    // The stored name is cut to 12 characters. That shortened form is what CachedCallbookDllName
    // returns and what the manager heading shows.
    cache.Name = name.substr(0, 12);
    return true;
}

void FreeCallbookDll()
{
    TCachedLibrary& cache = Cache();
    if (cache.Handle)
        dlclose(cache.Handle);
    // The state is reset even when nothing was loaded, so calling this twice does no harm.
    cache.Handle = nullptr;
    cache.Name.clear();
}

const std::string& CachedCallbookDllName() { return Cache().Name; }

void BuckmasterLines(std::string_view result, const std::string& call, const std::string& libraryName,
                     std::vector<std::string>& lines)
{
    result = result.substr(0, BuckmasterResultSize);
    // Each field starts right after the first occurrence of its tag byte. It runs until a zero
    // byte, a byte of 128 or more (such as the next tag), or the end of the result, and is then
    // trimmed. A missing tag gives an empty field.
    auto field = [&](unsigned char tag) {
        const auto at = result.find(static_cast<char>(tag));
        if (at == std::string_view::npos)
            return std::string();
        std::size_t end = at + 1;
        while (end < result.size() && static_cast<unsigned char>(result[end]) >= 1 &&
               static_cast<unsigned char>(result[end]) < 128)
            ++end;
        return TrimSpaces(result.substr(at + 1, end - at - 1));
    };
    // An empty prefix joins with a single space. A prefix is added with no space before it, so
    // "Town" plus "," and "ST" gives "Town, ST", and ", ST" on its own gives an empty line. Empty
    // text adds nothing.
    auto add = [](std::string& line, const char* prefix, const std::string& text) {
        if (text.empty())
            return;
        if (*prefix)
            line += std::string(prefix) + " " + text;
        else
            line += (line.empty() ? "" : " ") + text;
    };
    auto flush = [&](std::string& line) {
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    };
    std::string line;
    // Tags 184 to 187 form the first line, and tags 191, 192 and 193 form one line. Each flush
    // emits the line only if it has text, so absent fields leave no blank lines.
    for (unsigned char tag : {184, 185, 186, 187})
        add(line, "", field(tag));
    flush(line);
    add(line, "", field(188));
    flush(line);
    add(line, "", field(191));
    add(line, ",", field(192));
    add(line, "", field(193));
    flush(line);
    add(line, "", field(209));
    flush(line);
    add(line, "County:", field(198));
    flush(line);
    add(line, "Grid:", field(202));
    flush(line);
    // The heading is added only when tag 208 has text, and it is always followed by the manager
    // line.
    if (const std::string manager = field(208); !manager.empty()) {
        lines.push_back("----QSL info from: " + libraryName);
        lines.push_back(call + " via " + manager);
    }
}

void CallbookLookup(const TCallbookSettings& settings, const std::string& call, std::vector<std::string>& lines)
{
    const std::string name = CallbookLibraryName(settings.Source);
    // The range is checked here and not through the empty name, so the message can show the number
    // that was rejected.
    if (settings.Source < 1 || settings.Source > 5) {
        lines.push_back("Unknown callbook Nr = " + std::to_string(settings.Source));
        return;
    }
    if (!LoadCallbookDll(settings.ExtDataDir, name)) {
        lines.push_back("DLL not found: " + name);
        return;
    }
    // Each lookup function appends file names directly, so the data path must end with a slash. An
    // empty setting becomes the root folder.
    std::string path = settings.DataDir.empty() ? std::string("/") : settings.DataDir;
    if (path.back() != '/')
        path += '/';
    switch (settings.Source) {
    case 1: AmsoftLookup(path, call, lines); break;
    // Source 2 reads its data from a HAM0 subfolder of the data path.
    case 2: BuckmasterLookup(path + "HAM0/", call, lines); break;
    case 3: FlyingHorseLookup(path, call, lines); break;
    case 4: QrzLookup(path, call, lines); break;
    case 5: OctaviaLookup(path, call, lines); break;
    }
}

void QslManagerProgramLookup(const std::string& program, const std::string& call, std::vector<std::string>& lines,
                             int timeoutMs)
{
    const std::filesystem::path prog(program);
    const std::string folder = prog.has_parent_path() ? prog.parent_path().string() : std::string(".");
    const std::string resultFile = folder + "/manager.res";
    // The result file is removed first so that a run which writes nothing cannot leave an earlier
    // call's results to be read.
    std::remove(resultFile.c_str());
    lines.push_back("----QSL info from: " + program);
    // The program gets the call as its only argument, and the program's own folder is passed as
    // the folder for the run.
    const TExecuteResult run = ExecuteAndWait(program, {call}, timeoutMs, resultFile, folder);
    if (!run.Finished()) {
        lines.push_back("Error in QSL lookup = " + run.Error);
        return;
    }
    std::ifstream in(resultFile, std::ios::binary);
    if (!in) {
        lines.push_back("No result file found");
        return;
    }
    bool started = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!started)
            started = line.find(call) != std::string::npos || line.find("Error") != std::string::npos;
        if (!started)
            continue;
        const std::string_view text = TrimLeft(line);
        if (!text.empty())
            lines.emplace_back(text);
    }
}

std::string ExtractManager(const std::vector<std::string>& lines, const std::string& call)
{
    const std::string upperCall = UpperCase(call);
    // Index 0 is skipped. The first line holding "VIA " that also contains the call (both compared
    // in upper case) decides the result, even when no manager characters follow.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string up = UpperCase(lines[i]);
        const auto via = up.find("VIA ");
        if (via == std::string::npos || up.find(upperCall) == std::string::npos)
            continue;
        std::string manager;
        // Up to 12 characters of A to Z, 0 to 9 and '/' are taken after "VIA ". For example, "VIA
        // ABC/1 QSL" gives "ABC/1".
        for (std::size_t k = via + 4; k < up.size() && manager.size() < 12; ++k) {
            const char c = up[k];
            if (c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
                manager.push_back(c);
            else
                break;
        }
        return manager;
    }
    return {};
}

} // namespace korval
