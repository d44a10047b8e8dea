// Opening the data files: only a regular file is read; what else may stand at a data file's
// path is refused before anything is read from it.
#include "base/file_bytes.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace korval;
using korval::test::TempDir;
using korval::test::WriteAll;

TEST(FileBytes, OnlyARegularFileIsRead)
{
    TempDir dir;
    WriteAll(dir.file("data"), std::string("a\0b", 3));
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);  // opened plainly, this would wait
    std::filesystem::create_symlink(dir.file("data"), dir.file("link"));
    struct Case {
        std::string path;
        TFileStatus want;
    };
    const Case cases[] = {
        {dir.file("data"), TFileStatus::Ok},
        {dir.file("link"), TFileStatus::Ok},
        {dir.file("missing"), TFileStatus::Missing},
        {dir.file("data/below"), TFileStatus::Missing},
        {"", TFileStatus::Missing},
        {dir.file("folder"), TFileStatus::NotAFile},
        {dir.file("pipe"), TFileStatus::NotAFile},
        {"/dev/zero", TFileStatus::NotAFile},          // would never end
        {dir.file("folder") + std::string(1, '\0') + "x", TFileStatus::NotAFile},  // no file name
    };
    for (const Case& c : cases) {
        std::string bytes = "old";
        EXPECT_EQ(ReadFileBytes(c.path, bytes), c.want) << c.path;
        EXPECT_EQ(bytes, c.want == TFileStatus::Ok ? std::string("a\0b", 3) : std::string()) << c.path;
    }
    if (::geteuid() != 0) {  // root reads everything
        ::chmod(dir.file("data").c_str(), 0);
        std::string bytes;
        EXPECT_EQ(ReadFileBytes(dir.file("data"), bytes), TFileStatus::Failed);
    }
}
