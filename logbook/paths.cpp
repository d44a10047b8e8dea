#include "logbook/paths.h"

#include "logbook/config_record.h"
#include "logbook/outside_writes.h"
#include "platform/file_identity.h"
#include "platform/korval_home.h"
#include "platform/system_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace korval {

namespace {

const char* const dataExtensions[DataFileCount] = {"KVL", "CTY", "CFG", "PUT", "IEP", "REP", "CAL",
                                                   "LAB", "INI", "TCP", "AWD", "WPX", "ANT"};
const char* const programDirExtensions[ProgramDirFileCount] = {"KVB", "CTB", "$$$", "MAS"};

// Joins without doubling the '/' when the folder is the root.
std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A name under a folder, matching a differently cased entry that already exists on disk.
std::string Under(const std::string& folder, const std::string& name)
{
    std::string found = FindFileNoCase(folder, name);
    std::string joined = Join(folder, name);
    // FindFileNoCase joins with '/', which doubles it under the root folder.
    if (found == folder + "/" + name)
        return joined;
    return found;
}

void MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return;
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0755) == 0)
            continue;
        int err = errno;
        struct stat st {};
        if (!(::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            throw EFileWriteError("Cannot create the folder " + partial + ": " + SystemErrorText(err));
    }
}

// The home as the start took it, under the home's name with a '/' after it (a name whose folder
// is the home).
TFileIdentity& HeldProgramDir()
{
    static TFileIdentity held;
    return held;
}
std::string ProgramDirName() { return Join(KorvalHome(), ""); }

} // namespace

const char* DataFileExtension(int index)
{
    if (index < 0 || index >= DataFileCount)
        throw std::out_of_range("Data file index " + std::to_string(index));
    return dataExtensions[index];
}

const char* ProgramDirFileExtension(int index)
{
    if (index < 0 || index >= ProgramDirFileCount)
        throw std::out_of_range("Program folder file index " + std::to_string(index));
    return programDirExtensions[index];
}

std::string GetProgramDir() { return KorvalHome(); }
std::string GetSaveDir() { return Under(GetProgramDir(), "SAVE"); }
std::string GetDataFileName(int index) { return Under(GetSaveDir(), std::string("KORVAL.") + DataFileExtension(index)); }
std::string GetProgramDirFileName(int index)
{
    return Under(GetProgramDir(), std::string("KORVAL.") + ProgramDirFileExtension(index));
}
std::string GetImportDir() { return Under(GetProgramDir(), "IMPORT"); }
std::string GetImportFileName(const std::string& name) { return Under(GetImportDir(), name); }
std::string GetImportProfileName(const std::string& name) { return GetImportFileName(name + ".PMP"); }
std::string GetExtDataDir() { return Under(GetProgramDir(), "EXTDATA"); }
std::string GetRadiosDir() { return Under(GetProgramDir(), "RADIOS"); }
std::string GetRigFileName(const std::string& name) { return Under(GetRadiosDir(), name + ".rig"); }
std::string GetHelpFileName() { return Under(GetProgramDir(), "korval.hlp"); }

void HoldProgramDir() { HeldProgramDir() = TFileIdentity::TakeFolderOf(ProgramDirName()); }

bool ProgramDirReplaced()
{
    struct stat st {};
    return ::stat(GetProgramDir().c_str(), &st) == 0 &&
           HeldProgramDir().Standing(ProgramDirName()) == TFileIdentity::fsFolderOther;
}

std::string ProgramDirReplacedText(const std::string& name)
{
    return "Cannot write " + name + ": the folder " + GetProgramDir() +
           " is not the Korval home Korval started with (has its disk gone away?)";
}

std::unique_ptr<AtomicFile> PrepareFileRewrite(const std::string& name)
{
    if (name.rfind(ProgramDirName(), 0) == 0 && ProgramDirReplaced())
        throw EFileWriteError(ProgramDirReplacedText(name));
    // One of the program's own folders of a home that is there may be made (a home that began
    // without it); no other folder, nor the home itself.
    const auto slash = name.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = name.substr(0, slash);
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 && ::stat(GetProgramDir().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            for (const std::string& own : {GetSaveDir(), GetImportDir(), GetRadiosDir()})
                if (folder == own)
                    MakeFolders(folder);
    }
    return std::make_unique<AtomicFile>(name, Config.KeepBackup());
}

void MakeHomeFolders()
{
    for (const std::string& folder : {GetProgramDir(), GetSaveDir(), GetImportDir(), GetRadiosDir()})
        MakeFolders(folder);
}

void RewriteDataFile(const std::string& name, std::string_view bytes)
{
    auto file = PrepareFileRewrite(name);
    file->write(bytes);
    file->commit();
}

bool IsProgramFileName(std::string_view name)
{
    auto upper = [](std::string_view text) {
        std::string out(text);
        for (char& c : out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string n = upper(name);
    // A log of any name, and its companion of kept fields.
    if (n.size() > 4 && (n.compare(n.size() - 4, 4, ".KVL") == 0 || n.compare(n.size() - 4, 4, ".KVF") == 0))
        return true;
    if (n.size() != 10 || n.compare(0, 7, "KORVAL.") != 0)
        return false;
    const std::string_view ext = std::string_view(n).substr(7);
    for (const char* e : dataExtensions)
        if (ext == e)
            return true;
    for (const char* e : programDirExtensions)
        if (ext == e)
            return true;
    return false;
}

namespace {

// The previous-generation copy of one of the program's files ("CLUB.~VL", "KORVAL.~TY").
bool IsProgramBackupName(std::string_view name)
{
    if (name.size() < 5 || name[name.size() - 3] != '~')
        return false;
    std::string original(name);
    for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ$")) {
        original[original.size() - 3] = c;
        if (IsProgramFileName(original))
            return true;
    }
    return false;
}

} // namespace

int RemoveStaleProgramTemporaries(const std::string& log)
{
    std::vector<std::string> folders{GetProgramDir(), GetSaveDir()};
    const auto slash = log.rfind('/');
    if (slash != std::string::npos && slash > 0)
        folders.push_back(log.substr(0, slash));
    // The log itself, whatever its name (an older version saved "HOME" without the extension), in
    // its own folder.
    const std::string logBase = slash == std::string::npos ? std::string() : log.substr(slash + 1);
    int removed = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j)
            seen = seen || folders[j] == folders[i];
        if (seen)
            continue;
        const bool logFolder = slash != std::string::npos && folders[i] == log.substr(0, slash);
        removed += RemoveStaleTemporaries(folders[i], [&](std::string_view base) {
            return IsProgramFileName(base) || IsProgramBackupName(base) ||
                   (logFolder && !logBase.empty() && (base == logBase || base == BackupFileName(logBase)));
        });
    }
    // An export killed halfway left its temporary in the folder the operator chose.
    return removed + RemoveOutsideTemporaries();
}

std::string ShortPathName(const std::string& path) { return path; }

} // namespace korval
