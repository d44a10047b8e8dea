/*
 * Tests the settings file class. It reads a whole file into sections and keys, looking both up
 * without regard to case. It writes the file back only when a value really changed. Written files
 * have sorted sections, keys in first-seen order and CRLF line ends. The tests also cover fallback
 * to the default for numbers that cannot be read, the 255-character value limit, how failed saves
 * and folders are reported, and inputs with thousands of names.
 */
#include "base/ini_file.h"
#include "base/file_bytes.h"

#include "platform/atomic_file.h"
#include "platform/message_dlg.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace korval;
using korval::test::ReadAll;
using korval::test::TempDir;
using korval::test::WriteAll;

TEST(IniFile, ReadsTheWholeFileAndWritesSectionsSortedWithKeysInTheirOrder)
{
    TempDir dir;
    std::string path = dir.file("KORVAL.REP");
    WriteAll(path,
             "stray=ignored before any section\r\n"
             "[Zeta]\r\n"
             "b=2\r\n"
             "a=1\r\n"
             "\r\n"
             "[alpha]\n"
             "Key=first\n"
             "flag\n"
             "[ZETA]\n"
             "c=3\n"
             "B=22\n"
             "[Mid]\n");
    TIniFile ini(path);
    // Sections are sorted without regard to case. Zeta and ZETA merge into one section that keeps
    // the spelling seen first.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    // Keys of the merged section keep their first-seen order. B merges with b, so it adds no new
    // name.
    EXPECT_EQ(ini.KeyNames("zeta"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(ini.ReadString("ZETA", "b", "?"), "22") << "a key seen twice keeps the last value";
    // A line with no '=' is a key with an empty value.
    EXPECT_EQ(ini.ReadString("alpha", "FLAG", "?"), "");
    EXPECT_EQ(ini.ReadString("alpha", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("nowhere", "Key", "dflt"), "dflt");
    EXPECT_TRUE(ini.SectionExists("MID"));
    // Lines before the first section header belong to no section and are dropped.
    EXPECT_FALSE(ini.SectionExists("stray"));
    EXPECT_FALSE(ini.Modified());

    // Writing a value equal to the one already held does not count as a change.
    ini.WriteString("Zeta", "a", "1");  // the value it already has
    EXPECT_FALSE(ini.Modified());
    ini.WriteString("zeta", "new", "x");
    ini.WriteString("Beta", "k", "v");
    ini.WriteInteger("alpha", "Key", -7);
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    // The written form has a blank line between sections and none before the first. A key keeps
    // its first spelling, b, together with its last value, 22.
    EXPECT_EQ(ReadAll(path),
              "[alpha]\r\nKey=-7\r\nflag=\r\n"
              "\r\n[Beta]\r\nk=v\r\n"
              "\r\n[Mid]\r\n"
              "\r\n[Zeta]\r\nb=22\r\na=1\r\nc=3\r\nnew=x\r\n");
}

TEST(IniFile, WritesBackOnlyWhenChanged)
{
    TempDir dir;
    std::string path = dir.file("NEW.INI");
    { TIniFile ini(path); }
    // The destructor writes only pending changes, so an unchanged object creates no file.
    EXPECT_FALSE(std::filesystem::exists(path)) << "a missing file stays missing without writes";
    {
        TIniFile ini(path);
        ini.WriteBool("S", "On", true);
    }
    // The destructor saved the pending change without an explicit UpdateFile call.
    EXPECT_EQ(ReadAll(path), "[S]\r\nOn=1\r\n");
    WriteAll(path, "[S]\nOn=1\n");  // a form this class would not write
    {
        TIniFile ini(path);
        // Section and key names differ only in case and the value is equal, so nothing is pending
        // and the LF-only file is left as it was.
        ini.WriteBool("s", "ON", true);
    }
    EXPECT_EQ(ReadAll(path), "[S]\nOn=1\n");
}

TEST(IniFile, WrittenAnewThroughAPreparedRewrite)
{
    TempDir dir;
    std::string path = dir.file("KORVAL.REP");
    WriteAll(path, "[Old]\nk=1\n");
    {
        // Passing false skips reading, so the old contents are not loaded and the whole file is
        // replaced on save.
        TIniFile ini(path, false);
        EXPECT_FALSE(ini.SectionExists("Old"));
        ini.WriteString("New", "k", "2");
        ini.UpdateFile(std::make_unique<AtomicFile>(path, true));
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(ReadAll(path), "[New]\r\nk=2\r\n");
    EXPECT_EQ(ReadAll(dir.file("KORVAL.~EP")), "[Old]\nk=1\n");
}

TEST(IniFile, ValuesAreCutTo255Characters)
{
    TempDir dir;
    std::string path = dir.file("LONG.INI");
    WriteAll(path, "[S]\nread=" + std::string(300, 'r') + "\n");
    TIniFile ini(path);
    // The 255-character cut applies to values read from the file and to values written alike.
    EXPECT_EQ(ini.ReadString("S", "read", ""), std::string(255, 'r'));
    ini.WriteString("S", "written", std::string(256, 'w'));
    EXPECT_EQ(ini.ReadString("S", "written", ""), std::string(255, 'w'));
}

TEST(IniFile, NumbersFallBackToTheDefault)
{
    TempDir dir;
    std::string path = dir.file("NUM.INI");
    WriteAll(path, "[N]\na=12\nb= 12\nc=-5\nd=$1F\ne=12a\nf=\ng=0x10\nh=99999999999\n"
                   "p=1.5\nq= 1.50000000000000E+0000\nr=abc\ns=\nt=-2.5e-3\n");
    TIniFile ini(path);
    struct I { const char* key; std::int32_t want; };
    // The integer reader accepts a leading space, $ hex and 0x hex. Trailing characters, an empty
    // value, a value beyond 32 bits and a missing key all give the default of 77.
    for (const I& c : {I{"a", 12}, I{"b", 12}, I{"c", -5}, I{"d", 31}, I{"e", 77}, I{"f", 77}, I{"g", 16},
                       I{"h", 77}, I{"zz", 77}})
        EXPECT_EQ(ini.ReadInteger("N", c.key, 77), c.want) << c.key;
    EXPECT_TRUE(ini.ReadBool("N", "a", false));
    EXPECT_FALSE(ini.ReadBool("N", "zz", false));
    // "12a" is no number, so the default of true comes back.
    EXPECT_TRUE(ini.ReadBool("N", "e", true));
    struct F { const char* key; double want; };
    // The float reader takes leading spaces and the exponent form that WriteFloat produces. Text,
    // empty values and missing keys give 9.0.
    for (const F& c : {F{"p", 1.5}, F{"q", 1.5}, F{"r", 9.0}, F{"s", 9.0}, F{"t", -0.0025}, F{"zz", 9.0}})
        EXPECT_DOUBLE_EQ(ini.ReadFloat("N", c.key, 9.0), c.want) << c.key;

    ini.WriteFloat("W", "x", 1.5);
    ini.WriteFloat("W", "y", -0.001);
    ini.WriteFloat("W", "z", 0.0);
    // WriteFloat uses 15 significant digits, a four-digit exponent, and a space where a minus sign
    // would stand.
    EXPECT_EQ(ini.ReadString("W", "x", ""), " 1.50000000000000E+0000");
    EXPECT_EQ(ini.ReadString("W", "y", ""), "-1.00000000000000E-0003");
    EXPECT_EQ(ini.ReadString("W", "z", ""), " 0.00000000000000E+0000");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("W", "y", 0), -0.001);
}

// ini-double-sign.ini (the shared bad-input file): a value with a second sign is not a number,
// whatever the base; one sign still reads.
TEST(IniFile, AValueWithTwoSignsIsNotANumber)
{
    const TIniFile ini(std::string(KORVAL_TEST_DATA) + "/ini-double-sign.ini");
    for (const char* key : {"y", "z", "w"})
        EXPECT_EQ(ini.ReadInteger("A", key, 77), 77) << key;
    TempDir dir;
    const std::string path = dir.file("SIGN.INI");
    WriteAll(path, "[S]\na=-$10\nb=+-5\nc=-+5\nd=--2.5\ne=+-2.5\nf=-0x10\n");
    TIniFile signs(path);
    // One sign before the $ hex prefix still reads, giving -16.
    EXPECT_EQ(signs.ReadInteger("S", "a", 77), -16);
    EXPECT_EQ(signs.ReadInteger("S", "b", 77), 77);
    EXPECT_EQ(signs.ReadInteger("S", "c", 77), 77);
    EXPECT_EQ(signs.ReadInteger("S", "f", 77), -16);
    EXPECT_DOUBLE_EQ(signs.ReadFloat("S", "d", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(signs.ReadFloat("S", "e", 9.0), 9.0);
}

TEST(IniFile, AFailedSaveIsReportedNotSwallowed)
{
    TempDir dir;
    std::string path = dir.file("NOFOLDER/X.INI");
    {
        TIniFile ini(path);
        ini.WriteString("S", "k", "v");
        // The failed save throws and leaves the change pending, so a later destructor can retry
        // it.
        EXPECT_THROW(ini.UpdateFile(), EFileWriteError);
        EXPECT_TRUE(ini.Modified());
        ScopedMessageRecorder recorder;
        {
            TIniFile other(path);
            other.WriteString("S", "k", "v");
        }
        // A failure during destruction is shown once as an error message naming the file rather
        // than thrown.
        ASSERT_EQ(recorder.messages().size(), 1u);
        EXPECT_EQ(recorder.messages()[0].kind, TMsgDlgType::mtError);
        EXPECT_NE(recorder.messages()[0].text.find("X.INI"), std::string::npos);
        // This pending change is written when the folder exists at the end of this block.
        ini.WriteString("S", "k", "v");
        std::filesystem::create_directory(dir.file("NOFOLDER"));
    }  // the folder exists now: the pending change is written on destruction
    EXPECT_EQ(ReadAll(path), "[S]\r\nk=v\r\n");
}

// A folder in the place of the file (a settings file chosen by name, a radio definition) is
// refused by name; it used to pass the stream's "Is a directory" failure to the caller.
TEST(IniFile, AFolderInPlaceOfTheFileIsRefusedByName)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("KORVAL.INI"));
    try {
        TIniFile ini(dir.file("KORVAL.INI"));
        ADD_FAILURE() << "read a folder";
    } catch (const EFileReadError& e) {
        // The message is the path followed by " is not a file".
        EXPECT_EQ(std::string(e.what()), dir.file("KORVAL.INI") + " is not a file");
    }
    // With reading turned off, a folder at the path raises no error.
    TIniFile fresh(dir.file("KORVAL.INI"), false);  // written anew: nothing is read
    EXPECT_TRUE(fresh.SectionNames().empty());
}

// ini-7000-keys-quadratic.rep: one report section "R" of SORT, NOTEWIDTH and 7,000 keys K0000 to
// K6999; ini-7000-sections-quadratic.ini: 7,000 empty sections S0000 to S6999 (both from the
// fuzzing round that found each name looked up by a linear search: 28.6 s and 8.1 s to read).
TEST(IniFile, ThousandsOfKeysAndSectionsKeepTheirOrder)
{
    const TIniFile keys(std::string(KORVAL_TEST_DATA) + "/ini-7000-keys-quadratic.rep");
    const std::vector<std::string> names = keys.KeyNames("r");
    // The 7002 keys are the two leading keys followed by the 7,000 numbered keys, in file order.
    ASSERT_EQ(names.size(), 7002u);
    EXPECT_EQ(names[0], "SORT");
    EXPECT_EQ(names[2], "K0000");
    EXPECT_EQ(names[7001], "K6999");
    // A lowercase lookup finds K3500, whose value is empty.
    EXPECT_EQ(keys.ReadString("R", "k3500", "-"), "");
    const TIniFile sections(std::string(KORVAL_TEST_DATA) + "/ini-7000-sections-quadratic.ini");
    const std::vector<std::string> s = sections.SectionNames();
    ASSERT_EQ(s.size(), 7000u);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    EXPECT_TRUE(sections.SectionExists("s6999"));

    // Repeated names among many: a section continues where it was first, a key keeps its first
    // place and its last value.
    TempDir dir;
    std::string text;
    // Section S(i mod 1000) appears three times, for example S7 at i = 7, 1007 and 2007. Each
    // occurrence adds a new k key and repeats the key first.
    for (int i = 0; i < 3000; ++i)
        text += "[S" + std::to_string(i % 1000) + "]\nk" + std::to_string(i) + "=" + std::to_string(i) + "\nfirst=" +
                std::to_string(i) + "\n";
    WriteAll(dir.file("r.ini"), text);
    const TIniFile repeated(dir.file("r.ini"));
    EXPECT_EQ(repeated.SectionNames().size(), 1000u);
    EXPECT_EQ(repeated.KeyNames("S7"), (std::vector<std::string>{"k7", "first", "k1007", "k2007"}));
    EXPECT_EQ(repeated.ReadString("s7", "FIRST", ""), "2007");
}
