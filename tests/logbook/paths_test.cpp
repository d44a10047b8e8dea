/*
 * Tests the naming of the program's files and folders under a home folder set by ScopedHome, and
 * the rewrite of a file. Names keep the case of an entry that already exists on disk, and fall
 * back to upper-case defaults where none exists. PrepareFileRewrite hands back a file object whose
 * writes stay invisible until commit(). RewriteDataFile does the same in one call. Both optionally
 * keep the old file as a tilde copy, following the keep-backup setting in the global Config, which
 * ConfigGuard restores after each test that changes it.
 */
#include "logbook/config_record.h"
#include "logbook/paths.h"
#include "test_support.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <gtest/gtest.h>

using namespace korval;
using korval::test::ReadAll;
using korval::test::ScopedHome;
using korval::test::TempDir;
using korval::test::WriteAll;

namespace {
// Restores the live configuration after a test changes it.
struct ConfigGuard {
    // Copies the global Config when the guard is built, and the destructor assigns it back, so a
    // SetKeepBackup call cannot leak into later tests.
    TConfigRecord saved = Config;
    ~ConfigGuard() { Config = saved; }
};
} // namespace

TEST(Paths, NamesUnderTheHome)
{
    TempDir dir;
    ScopedHome home(dir.path());
    const std::string h = dir.path();
    EXPECT_EQ(GetProgramDir(), h);
    EXPECT_EQ(GetSaveDir(), h + "/SAVE");
    // The extensions are indexed by data-file number, and the loop runs to DataFileCount, so the
    // table and that count must agree (13 here, as the out_of_range check below shows).
    const char* ext[13] = {"KVL", "CTY", "CFG", "PUT", "IEP", "REP", "CAL", "LAB", "INI", "TCP", "AWD", "WPX", "ANT"};
    for (int i = 0; i < DataFileCount; ++i)
        EXPECT_EQ(GetDataFileName(i), h + "/SAVE/KORVAL." + ext[i]) << i;
    // The program-folder names sit directly in the home folder, not under SAVE.
    const char* pext[4] = {"KVB", "CTB", "$$$", "MAS"};
    for (int i = 0; i < ProgramDirFileCount; ++i)
        EXPECT_EQ(GetProgramDirFileName(i), h + "/KORVAL." + pext[i]) << i;
    // An index one past the last data file (13), or one below the first (-1), throws out_of_range
    // instead of producing a name.
    EXPECT_THROW(GetDataFileName(13), std::out_of_range);
    EXPECT_THROW(GetProgramDirFileName(-1), std::out_of_range);
    // Profile names get .PMP under IMPORT and rig names get .rig under RADIOS, and the given name
    // keeps its own case.
    EXPECT_EQ(GetImportProfileName("ADIF1"), h + "/IMPORT/ADIF1.PMP");
    EXPECT_EQ(GetRigFileName("FT-1000"), h + "/RADIOS/FT-1000.rig");
    EXPECT_EQ(GetExtDataDir(), h + "/EXTDATA");
}

TEST(Paths, ExistingFoldersAndFilesAreFoundWhateverTheirCase)
{
    TempDir dir;
    ScopedHome home(dir.path());
    // Only the lower-case folder "save" exists here, so names reuse its spelling. The existing
    // korval.cty keeps its lower case, while the absent CFG falls back to the upper-case default
    // inside the found folder.
    std::filesystem::create_directory(dir.file("save"));
    WriteAll(dir.file("save/korval.cty"), "x");
    EXPECT_EQ(GetDataFileName(dfCountry), dir.path() + "/save/korval.cty");
    EXPECT_EQ(GetDataFileName(dfConfig), dir.path() + "/save/KORVAL.CFG");
}

TEST(Paths, RootHomeGivesNoDoubledSlash)
{
    // With the home "/", joining must not add a separator, so the result is "/SAVE" and not
    // "//SAVE".
    ScopedHome home("/");
    EXPECT_EQ(GetSaveDir(), "/SAVE");
    EXPECT_EQ(GetProgramDirFileName(pfLogBackup), "/KORVAL.KVB");
}

TEST(PrepareFileRewrite, KeepsTheOldFileAsTildeCopyWhenAsked)
{
    ConfigGuard guard;
    TempDir dir;
    const std::string f = dir.file("KORVAL.CTY");
    WriteAll(f, "old");
    Config.SetKeepBackup(true);
    {
        // The file object lives only inside the braces, so it is gone before the results are read.
        // The reads before commit() show the target still holds the old contents.
        auto file = PrepareFileRewrite(f);
        // nothing is removed or replaced before the new contents are complete
        EXPECT_EQ(ReadAll(f), "old");
        file->write("new");
        EXPECT_EQ(ReadAll(f), "old");
        file->commit();
    }
    EXPECT_EQ(ReadAll(f), "new");
    // The backup name replaces the first letter of the three-letter extension with '~', so CTY
    // gives ~TY.
    EXPECT_EQ(ReadAll(dir.file("KORVAL.~TY")), "old");

    // With the backup setting off, the file is replaced but the existing ~TY copy stays as it was.
    Config.SetKeepBackup(false);
    RewriteDataFile(f, "newer");
    EXPECT_EQ(ReadAll(f), "newer");
    EXPECT_EQ(ReadAll(dir.file("KORVAL.~TY")), "old");
}

TEST(PrepareFileRewrite, NameWithoutThreeLetterExtensionGetsNoBackup)
{
    ConfigGuard guard;
    TempDir dir;
    Config.SetKeepBackup(true);
    // The two-letter extension "KV" gives no tilde name. A directory count of 1 also shows that no
    // temporary file is left behind.
    const std::string f = dir.file("LOG.KV");
    WriteAll(f, "old");
    RewriteDataFile(f, "new");
    EXPECT_EQ(ReadAll(f), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A file goes only into its folder as it is: a folder that has gone (a share that went away) is
// reported, not made again; of the program's own folders, the start makes them all, and a save
// makes SAVE of a home that is there.
TEST(PrepareFileRewrite, AMissingFolderIsReportedNotMade)
{
    TempDir dir;
    ScopedHome home(dir.file("home"));
    const std::string f = dir.file("home/SAVE/KORVAL.WPX");
    // The home folder does not exist yet, so the write throws and creates neither home nor SAVE.
    EXPECT_THROW(RewriteDataFile(f, "abc"), EFileWriteError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("home")));
    EXPECT_THROW(RewriteDataFile(dir.file("CLUB/LOG.KVL"), "abc"), EFileWriteError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("CLUB")));
    // MakeHomeFolders creates the home folder and its SAVE, IMPORT and RADIOS folders, after which
    // the same write succeeds.
    MakeHomeFolders();
    for (const char* folder : {"home", "home/SAVE", "home/IMPORT", "home/RADIOS"})
        EXPECT_TRUE(std::filesystem::is_directory(dir.file(folder))) << folder;
    RewriteDataFile(f, "abc");
    EXPECT_EQ(ReadAll(f), "abc");
    // Once SAVE is removed while the home still exists, a save creates SAVE again.
    std::filesystem::remove_all(dir.file("home/SAVE"));
    RewriteDataFile(f, "abc");
    EXPECT_EQ(ReadAll(f), "abc");
}

TEST(PrepareFileRewrite, WriteFailingMidwayLeavesOldFileAndReports)
{
    ConfigGuard guard;
    Config.SetKeepBackup(true);
    TempDir dir;
    const std::string f = dir.file("KORVAL.KVL");
    WriteAll(f, "old");
    // A file-size limit makes the write fail part way, whoever runs the test.
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ turns an over-limit write into a failed write call instead of ending the
    // process. The old handler and limit are put back before any check runs.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 4096-byte limit against 100000 bytes of contents makes the write fail part way through.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    try {
        RewriteDataFile(f, std::string(100000, 'x'));
    } catch (const EFileWriteError&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadAll(f), "old");
    // The failed rewrite leaves no backup either, and the single directory entry shows that the
    // partial new file was removed.
    EXPECT_FALSE(std::filesystem::exists(dir.file("KORVAL.~VL")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(PrepareFileRewrite, UnwritableFolderIsReported)
{
    TempDir dir;
    const std::string blocker = dir.file("SAVE");
    // A plain file named SAVE stands where a folder is needed, so writing beneath it fails and the
    // file's contents stay untouched.
    WriteAll(blocker, "a file where the folder should be");
    EXPECT_THROW(RewriteDataFile(blocker + "/KORVAL.CFG", "x"), EFileWriteError);
    EXPECT_EQ(ReadAll(blocker), "a file where the folder should be");
}

