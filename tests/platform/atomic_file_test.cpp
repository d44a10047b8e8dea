#include "platform/atomic_file.h"
#include "acl_tools.h"
#include "test_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <gtest/gtest.h>

using korval::test::AclOf;
using korval::test::AclToolsInstalled;
using korval::test::ReadAll;
using korval::test::SetAcl;
using korval::test::TempDir;
using korval::test::WriteAll;

TEST(AtomicFile, BackupNames)
{
    EXPECT_EQ(korval::BackupFileName("/a/SAVE/KORVAL.CTY"), "/a/SAVE/KORVAL.~TY");
    EXPECT_EQ(korval::BackupFileName("LOG.KVL"), "LOG.~VL");
    EXPECT_EQ(korval::BackupFileName("/a/README"), "");
    EXPECT_EQ(korval::BackupFileName("/a/LOG.KV"), "");
    EXPECT_EQ(korval::BackupFileName("/a/.KVL"), "");  // the dot is the name's first character
    EXPECT_EQ(korval::BackupFileName("/a.b/cde"), "");
}

TEST(AtomicFile, ReplacesAndKeepsBackup)
{
    TempDir dir;
    const std::string f = dir.file("LOG.KVL");
    WriteAll(f, "old");
    korval::WriteFileAtomically(f, "new", true);
    EXPECT_EQ(ReadAll(f), "new");
    EXPECT_EQ(ReadAll(dir.file("LOG.~VL")), "old");
    korval::WriteFileAtomically(f, "newer", false);
    EXPECT_EQ(ReadAll(dir.file("LOG.~VL")), "old");
    EXPECT_EQ(ReadAll(f), "newer");
}

TEST(AtomicFile, FailureLeavesOldFileAndNoTemporaries)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    const std::string f = dir.file("LOG.KVL");
    WriteAll(f, "old");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(korval::WriteFileAtomically(f, "new", true), korval::EFileWriteError);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadAll(f), "old");
}

TEST(AtomicFile, AbandonedWriteLeavesOldFile)
{
    TempDir dir;
    const std::string f = dir.file("LOG.KVL");
    WriteAll(f, "old");
    {
        korval::AtomicFile file(f, true);
        file.write("partial");
    }
    EXPECT_EQ(ReadAll(f), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFile, WriteFailingMidwayLeavesOldFile)
{
    // A file-size limit makes the write fail part way, whoever runs the test.
    TempDir dir;
    const std::string f = dir.file("LOG.KVL");
    WriteAll(f, "old");
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string big(100000, 'x');
    bool threw = false;
    try {
        korval::WriteFileAtomically(f, big, true);
    } catch (const korval::EFileWriteError&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadAll(f), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A lock on a file holds against every other open of it, and a rewrite hands the writer the
// lock of the new file, taken before it took the name: nobody can lock the file in between.
TEST(FileLock, HeldAgainstOtherOpensAndCarriedOverARewrite)
{
    TempDir dir;
    const std::string f = dir.file("LOG.KVL");
    WriteAll(f, "old");
    korval::TFileLock first, second;
    ASSERT_EQ(first.Lock(f), korval::TFileLock::lkLocked);
    EXPECT_EQ(second.Lock(f), korval::TFileLock::lkInUse);

    korval::TFileLock carried;
    {
        korval::AtomicFile file(f);
        file.write("new");
        file.commit();
        carried = file.TakeLock();
    }
    first.Release();
    EXPECT_TRUE(carried.IsOn(f));
    EXPECT_EQ(second.Lock(f), korval::TFileLock::lkInUse) << "the new file is held";
    carried.Release();
    EXPECT_EQ(second.Lock(f), korval::TFileLock::lkLocked);
    EXPECT_EQ(korval::TFileLock().Lock(dir.file("MISSING.KVL")), korval::TFileLock::lkNoLock);
}

TEST(AtomicFile, TemporaryNames)
{
    EXPECT_TRUE(korval::IsAtomicTemporaryOf(".KORVAL.KVL.a1B2c3", "KORVAL.KVL"));
    EXPECT_FALSE(korval::IsAtomicTemporaryOf(".KORVAL.KVL.a1B2c", "KORVAL.KVL"));
    EXPECT_FALSE(korval::IsAtomicTemporaryOf(".KORVAL.KVL.a1-2c3", "KORVAL.KVL"));
    EXPECT_FALSE(korval::IsAtomicTemporaryOf("KORVAL.KVL.a1B2c3x", "KORVAL.KVL"));
    EXPECT_FALSE(korval::IsAtomicTemporaryOf(".KORVAL.CFG.a1B2c3", "KORVAL.KVL"));
}

namespace {

unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777u : 0u;
}

// A new file of a folder, written by a process of the umask.
struct TNewFileCase {
    const char* name;
    unsigned folderMode;
    unsigned umask;
    unsigned fileMode;
};
class NewFileAccess : public ::testing::TestWithParam<TNewFileCase> {};

} // namespace

// A new file takes the mode the umask gives (started with umask 077, nobody else may read it; a
// group-writable folder without setgid gives group write only where the umask does), and a folder
// shared in its group (setgid, group-writable) adds the group's read and write.
TEST_P(NewFileAccess, FollowsTheUmaskAndTheSharedFoldersRule)
{
    TempDir dir;
    const std::string folder = dir.file("F");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), GetParam().folderMode), 0);
    const mode_t before = ::umask(GetParam().umask);
    korval::WriteFileAtomically(folder + "/NEW.KVL", "new");
    ::umask(before);
    EXPECT_EQ(ModeOf(folder + "/NEW.KVL"), GetParam().fileMode);
}

INSTANTIATE_TEST_SUITE_P(Folders, NewFileAccess,
                         ::testing::Values(TNewFileCase{"Private022", 0755, 022, 0644}, TNewFileCase{"Private077", 0755, 077, 0600},
                                           TNewFileCase{"GroupWritable002", 0775, 002, 0664},
                                           TNewFileCase{"GroupWritable022", 0775, 022, 0644},
                                           TNewFileCase{"Shared022", 02770, 022, 0664}, TNewFileCase{"Shared077", 02770, 077, 0660}),
                         [](const ::testing::TestParamInfo<TNewFileCase>& info) { return std::string(info.param.name); });

// A file a club's guest may read by an ACL (setfacl -m u:guest:r), with a user attribute a file
// server keeps (Samba's DOS attributes): rewritten with its previous generation kept, the new file
// and the copy have the ACL and the attribute. A file without an ACL stays without one in a folder
// whose default ACL would give it one; a new file of that folder takes the folder's default ACL
// and the mode it gives (group write for its named user, whatever the umask).
TEST(AtomicFile, ARewriteKeepsTheFilesAclAndUserAttributes)
{
    if (!AclToolsInstalled())
        GTEST_SKIP() << "getfacl and setfacl (the acl package) are not installed";
    TempDir dir;
    const std::string f = dir.file("CLUB.KVL"), plain = dir.file("PLAIN.KVL");
    WriteAll(f, "old");
    WriteAll(plain, "old");
    ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
    if (!SetAcl("-m u:4243:r,g:4244:rw", f))
        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no ACL";
    const bool userAttributes = ::setxattr(f.c_str(), "user.DOSATTRIB", "0x20", 4, 0) == 0;
    const std::string acl = AclOf(f);
    ASSERT_NE(acl.find("user:4243:r--"), std::string::npos) << acl;
    ASSERT_TRUE(SetAcl("-d -m u:4243:rw", dir.path()));

    korval::WriteFileAtomically(f, "new", true);
    korval::WriteFileAtomically(plain, "new", true);
    korval::WriteFileAtomically(dir.file("NEW.KVL"), "new");
    EXPECT_EQ(ReadAll(f), "new");
    EXPECT_EQ(AclOf(f), acl);
    EXPECT_EQ(ModeOf(f), 0660u) << "the mode's group bits are the ACL's mask";
    EXPECT_EQ(ReadAll(dir.file("CLUB.~VL")), "old");
    EXPECT_EQ(AclOf(dir.file("CLUB.~VL")), acl);
    if (userAttributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(f.c_str(), "user.DOSATTRIB", value, sizeof value), 4);
        EXPECT_STREQ(value, "0x20");
    }
    EXPECT_EQ(AclOf(plain).find("user:4243"), std::string::npos) << AclOf(plain);
    const std::string newAcl = AclOf(dir.file("NEW.KVL"));
    EXPECT_NE(newAcl.find("user:4243:rw-\n"), std::string::npos) << newAcl;
    EXPECT_EQ(ModeOf(dir.file("NEW.KVL")), 0660u) << "user and mask rw, others nothing: the folder's default ACL";
}
