#pragma once
// Names of the program's folders and data files, all under the Korval home (korval::KorvalHome,
// which stands in for the program directory), and the safe rewrite of a data file.
#include "platform/atomic_file.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

// Data files in the SAVE folder, by index into the data-file extension table.
enum TDataFile : int {
    dfLog = 0, dfCountry = 1, dfConfig = 2, dfSpots = 3, dfFilters = 4, dfReports = 5, dfCalendar = 6,
    dfLabels = 7, dfSettingsIni = 8, dfTelnet = 9, dfAwards = 10, dfDeletedWpx = 11, dfAnt = 12,
};
inline constexpr int DataFileCount = 13;
// Files in the program directory, by index into the program-directory extension table.
enum TProgramDirFile : int { pfLogBackup = 0, pfCountryBackup = 1, pfScratch = 2, pfMaster = 3 };
inline constexpr int ProgramDirFileCount = 4;

// "KVL", "CTY", ... ; an index outside the table throws std::out_of_range.
const char* DataFileExtension(int index);
const char* ProgramDirFileExtension(int index);

std::string GetProgramDir();                        // the Korval home, no trailing '/'
std::string GetSaveDir();                           // home/SAVE
std::string GetDataFileName(int index);             // home/SAVE/KORVAL.<ext>
std::string GetProgramDirFileName(int index);       // home/KORVAL.<ext>
std::string GetImportDir();                         // home/IMPORT
std::string GetImportFileName(const std::string& name);
std::string GetImportProfileName(const std::string& name);  // name + ".PMP" in IMPORT
std::string GetExtDataDir();                        // home/EXTDATA
std::string GetRadiosDir();                         // home/RADIOS
std::string GetRigFileName(const std::string& name);  // name + ".rig" in RADIOS
std::string GetHelpFileName();                      // home/korval.hlp

// Starts the safe rewrite of a data file: the new contents go to a temporary file in the same
// folder and replace the file only on commit(); with the keep-backup setting of the
// configuration, the old file is then kept under its "~" name (KORVAL.CTY -> KORVAL.~TY).
// Nothing on disk changes before commit(), so a failed write leaves the old file as it was.
// The file goes only into its folder as it is: a folder that is missing (gone with a share
// that went away) is not made again, except the program's own SAVE, IMPORT and RADIOS of a
// home that is there; a file of a home that is another folder now (ProgramDirReplaced) is not
// written. Throws EFileWriteError when it cannot start.
std::unique_ptr<AtomicFile> PrepareFileRewrite(const std::string& name);
// The same for a whole file's contents at once.
void RewriteDataFile(const std::string& name, std::string_view bytes);

// Takes the home as it is now (the start does): the program's own files are then written into the
// home and its folders only while the home is that folder, never into another one that has come
// to stand under its name (the empty mount point a disk that went away leaves), where the next
// start would not find them.
void HoldProgramDir();
// A folder stands under the home's name that is not the home taken by HoldProgramDir (false
// where none was taken, or where nothing stands there: a home gone is a failure of its own).
bool ProgramDirReplaced();
// What is said of a file of the home not written because the home is another folder now.
std::string ProgramDirReplacedText(const std::string& name);

// Makes the program's own folders that are missing: the home, SAVE, IMPORT and RADIOS. The start
// does, before anything is read or written there. Throws EFileWriteError when one cannot be made.
void MakeHomeFolders();

// Whether a file name (without folder) names one of the program's own files: KORVAL. with
// one of the two extension tables' extensions, or a log (any name ending in ".KVL", any case).
bool IsProgramFileName(std::string_view name);
// Removes what a save killed halfway left behind: the stale temporaries of the program's own
// files (IsProgramFileName) and of their previous-generation copies in the home, its SAVE folder
// and the folder of log (may be empty), and those of log itself, whatever its name; and those of
// the files written outside these folders that a run ended abnormally in (RemoveOutsideTemporaries).
// Returns how many were removed.
int RemoveStaleProgramTemporaries(const std::string& log);

// No short (8.3) forms here: the path itself.
std::string ShortPathName(const std::string& path);

} // namespace korval
