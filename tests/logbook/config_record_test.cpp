/*
 * Tests the configuration record. It checks saving defaults into the fixed-size KORVAL.CFG layout
 * at known byte offsets, loading a file back and refusing files of the wrong size or magic, and
 * resetting window defaults when the screen metrics differ from those saved. It also checks the
 * keep-backup copy, that unchanged saves are skipped, and the helpers that clamp and place window
 * rectangles. File tests run under ConfigFixture, which points the home folder at a temporary
 * directory and sets a 96 ppi 1920 x 1080 screen, so every saved record carries those metrics. The
 * global Config and screen metrics are put back afterwards so the tests stay independent.
 */
#include "logbook/config_record.h"
#include "logbook/paths.h"
#include "platform/message_dlg.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace korval;
using korval::test::ReadAll;
using korval::test::ScopedHome;
using korval::test::TempDir;
using korval::test::WriteAll;

namespace {

// Views a string's bytes as unsigned bytes for the Get* readers; the pointer is valid only while
// the string lives unchanged.
const std::uint8_t* U(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Which file a name stands for: a rewrite through a new file and a rename gives another.
ino_t Inode(const std::string& path)
{
    struct stat st {};
    // A failing stat gives 0 rather than throwing.
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A home folder with a SAVE folder, the screen noted as 96 ppi x 1920, and the live record restored after.
struct ConfigFixture : ::testing::Test {
    TempDir dir;
    // Redirects the home folder for the fixture's life; declared after dir, so it is destroyed
    // before the temporary directory.
    ScopedHome home{dir.path()};
    // Member initializers run before the constructor body, so these copies hold the record and
    // screen from before SetScreenMetrics below; the destructor puts both back.
    TConfigRecord saved = Config;
    TScreenMetrics savedScreen = ScreenMetrics();
    std::string cfg;
    ConfigFixture()
    {
        // Created up front so saves have their folder to write into.
        std::filesystem::create_directory(dir.file("SAVE"));
        cfg = dir.file("SAVE/KORVAL.CFG");
        // The 96 ppi and 1920 width are what a save stores at offsets 12 and 16, as the first test
        // checks.
        SetScreenMetrics({96, 1920, 1080});
    }
    ~ConfigFixture() override
    {
        Config = saved;
        SetScreenMetrics(savedScreen);
    }
};

} // namespace

// A default record is written at its full size; each check pins one field to its offset, so moving
// any field changes the on-disk layout and fails here.
TEST_F(ConfigFixture, FirstSaveOfDefaultsWritesTheRecordAtItsOffsets)
{
    TConfigRecord rec;
    SaveConfiguration(rec);
    const std::string bytes = ReadAll(cfg);
    ASSERT_EQ(bytes.size(), 8584u);
    const std::uint8_t* b = U(bytes);
    // The magic is a length-prefixed short string, so byte 0 holds its length, 8.
    EXPECT_EQ(GetShortStr(b, 0, 8), "MERXCFGI");
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(GetI32(b, 12), 96);
    EXPECT_EQ(GetI32(b, 16), 1920);
    EXPECT_EQ(b[581], 1);                              // user level
    EXPECT_EQ(b[776], 1);                              // date format
    EXPECT_DOUBLE_EQ(GetDouble(b, 792), 1840.0);       // 160 m CW/phone cut-off
    // Fifteen doubles start at 792, eight bytes apart; the last, at 792 + 14 x 8 = 904, holds
    // 9999000.
    EXPECT_DOUBLE_EQ(GetDouble(b, 792 + 14 * 8), 9999000.0);
    EXPECT_EQ(GetU16(b, 912), 1);
    EXPECT_EQ(GetU16(b, 926), 2);                      // auto-save minutes
    EXPECT_EQ(b[928], 1);                              // keep backups
    EXPECT_EQ(b[938], 100);                            // form scale
    EXPECT_EQ(GetShortStr(b, 939, 40), "Arial");
    // Font entries are 43 bytes apart (939, 982, 1025): a 41-byte name string, the size at +41 and
    // the bold flag at +42.
    EXPECT_EQ(b[939 + 41], 9);
    EXPECT_EQ(GetShortStr(b, 982, 40), "Arial");
    EXPECT_EQ(b[982 + 42], 1);                         // bold
    EXPECT_EQ(GetShortStr(b, 1025, 40), "Courier New");
    EXPECT_EQ(b[1103], 3);                             // radio COM port
    EXPECT_EQ(GetU16(b, 1104), 5000);                  // radio poll interval
    EXPECT_EQ(b[1106], 6);
    // Port-settings blocks start at 1112 (packet) and 2816 (RTTY): COM port at +1, function-key
    // strings from +21 at a spacing of 76 bytes (75 characters plus a length byte).
    EXPECT_EQ(b[1112 + 1], 4);                         // packet COM port
    EXPECT_EQ(GetShortStr(b, 1112 + 21, 75), "SH/DX|SH/DX%M");
    EXPECT_EQ(GetU16(b, 2352), 100);                   // spot-list capacity
    EXPECT_EQ(GetI32(b, 2356), 2);
    EXPECT_EQ(GetI32(b, 2492), 1);
    // A table of 32-bit colours starts at 2560; index 5 is its sixth entry.
    EXPECT_EQ(GetU32(b, 2560 + 4 * 5), 0xC0C0C0u);     // silver for reason 6
    EXPECT_EQ(GetShortStr(b, 2584, 32), "DX|DE|r:|f|c|q|tZ");
    EXPECT_EQ(GetShortStr(b, 2584 + 3 * 33, 32), "DX|c|f|q");
    EXPECT_EQ(GetShortStr(b, 2716, 20), "~ DE *:*");
    EXPECT_EQ(GetShortStr(b, 2779, 20), "WWV*");
    EXPECT_EQ(b[2816 + 1], 5);                         // RTTY COM port
    EXPECT_EQ(b[2816 + 19], 1);                        // RTTY always immediate
    EXPECT_EQ(GetShortStr(b, 2816 + 21 + 2 * 76, 75), "RYRY|RYRYRYRYRYRYRYRYRYRY%M");
    EXPECT_EQ(b[4056], 0);
    EXPECT_EQ(b[4056 + 15], 1);
    EXPECT_EQ(b[4072 + 1], 1);
    EXPECT_EQ(GetShortStr(b, 4587, 40), "@@ 73 de ~");
    EXPECT_EQ(GetShortStr(b, 4669, 40), "Thanks SWL report de ~");
    EXPECT_EQ(GetShortStr(b, 4729, 80), "");  // the callbook data: the EXTDATA folder
    EXPECT_EQ(GetShortStr(b, 5748, 10), "Custom1");
    EXPECT_EQ(GetShortStr(b, 5864, 10), "Custom2");
    EXPECT_EQ(b[5980 + 5], 1);                         // VUCC flag of band 15
    EXPECT_EQ(GetI32(b, 5996), 100);
    EXPECT_EQ(GetI32(b, 6000), 850);
    EXPECT_EQ(b[6007], 1);
    // Macro strings use the same 76-byte spacing as the function keys.
    EXPECT_EQ(GetShortStr(b, 6010, 75), "CQ|CQ CQ CQ DE %~ %~");
    EXPECT_EQ(GetShortStr(b, 6010 + 3 * 76, 75), "QRZ|%~ QRZ");
    EXPECT_EQ(GetU16(b, 7348), 1600);
    EXPECT_EQ(b[7353], 3);
    EXPECT_EQ(b[7361], 75);
    EXPECT_EQ(GetShortStr(b, 7368 + 9 * 76, 75), "Brag|%M%fbrag.txt%%M");
    EXPECT_EQ(GetShortStr(b, 7368 + 15 * 76, 75).substr(0, 7), "MyName|");
}

// A round trip: LoadConfiguration returns true only when the file could not be used, so false with
// no message means the file was taken. The whole record compares equal, including a byte no
// accessor covers.
TEST_F(ConfigFixture, SavedRecordLoadsBackWhole)
{
    TConfigRecord rec;
    rec.SetOwnCall("DL1ABC");
    rec.SetLastLogFile("/home/op/LOGS/2024.KVL");
    rec.SetPlacement(psSpot, {10, 20, 300, 400, 1});
    rec.Bytes()[7300] = 0x5A;  // a byte of a group this code does not interpret survives too
    SaveConfiguration(rec);
    TConfigRecord loaded;
    ScopedMessageRecorder messages;
    EXPECT_FALSE(LoadConfiguration(loaded));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(loaded == rec);
    EXPECT_EQ(loaded.Placement(psSpot), (TFormPlacement{10, 20, 300, 400, 1}));
}

// Files one byte short, one byte long or with a damaged magic are refused with one warning, and an
// empty file is refused silently. In each case the own call already in the record stays, the
// window defaults are recomputed for the 96 ppi screen, and the file on disk stays as it was.
TEST_F(ConfigFixture, InvalidFilesKeepDefaultsAndWarn)
{
    struct Row {
        const char* what;
        std::string bytes;
        bool warned;
    };
    TConfigRecord good;
    SaveConfiguration(good);
    std::string whole = ReadAll(cfg);
    std::string badMagic = whole;
    // Byte 8 is the magic's last character, after its length byte at 0.
    badMagic[8] = 'X';
    Row rows[] = {{"8583 bytes", whole.substr(0, 8583), true},
                  {"8585 bytes", whole + "x", true},
                  {"wrong magic", badMagic, true},
                  {"empty file", "", false}};
    for (const Row& r : rows) {
        WriteAll(cfg, r.bytes);
        TConfigRecord rec;
        rec.SetOwnCall("KEEP");
        ScopedMessageRecorder messages;
        EXPECT_TRUE(LoadConfiguration(rec)) << r.what;
        EXPECT_EQ(rec.OwnCall(), "KEEP") << r.what;
        EXPECT_EQ(rec.FormScale(), 80) << r.what;         // window defaults reset: 100 x 96 / 120
        // The reset also replaces font 1, saved by default as Arial, with Fixedsys.
        EXPECT_EQ(rec.Font(1).Name, "Fixedsys") << r.what;
        EXPECT_EQ(messages.texts().size(), r.warned ? 1u : 0u) << r.what;
        EXPECT_EQ(ReadAll(cfg), r.bytes) << r.what;       // nothing repaired on disk
    }
    // With the file gone, the load still reports it unusable but shows no message.
    std::filesystem::remove(cfg);
    TConfigRecord rec;
    ScopedMessageRecorder messages;
    EXPECT_TRUE(LoadConfiguration(rec));
    EXPECT_TRUE(messages.texts().empty());
}

// Saved at 96 ppi, loaded at 144: the load still counts as taking the file, but shows one
// information message and recomputes the scale and fonts from the new ppi while keeping the own
// call. The saved scale of 120 is overwritten by the recomputed one.
TEST_F(ConfigFixture, ChangedScreenResetsWindowDefaultsWithTheMessage)
{
    TConfigRecord rec;
    rec.SetFormScale(120);
    rec.SetOwnCall("DL1ABC");
    SaveConfiguration(rec);
    SetScreenMetrics({144, 1920, 1080});
    TConfigRecord loaded;
    ScopedMessageRecorder messages;
    EXPECT_FALSE(LoadConfiguration(loaded));
    ASSERT_EQ(messages.texts().size(), 1u);
    // The message uses a carriage return as its line break.
    EXPECT_EQ(messages.messages()[0].text, "Screen characteristics have changed,\rusing defaults setting");
    EXPECT_EQ(messages.messages()[0].kind, TMsgDlgType::mtInformation);
    EXPECT_EQ(loaded.OwnCall(), "DL1ABC");
    EXPECT_EQ(loaded.FormScale(), 120);                 // 100 x 144 / 120
    EXPECT_EQ(loaded.Font(0), (TConfigFont{"Arial", 9, false}));
    EXPECT_EQ(loaded.Font(2), (TConfigFont{"Fixedsys", 13, false}));  // round(120 x 11 / 100)
}

// The backup KORVAL.~FG receives the previous file's content; the own call sits at offset 560.
TEST_F(ConfigFixture, SaveUsesKeepBackupSetting)
{
    TConfigRecord rec;
    rec.SetOwnCall("OLD");
    SaveConfiguration(rec);
    rec.SetOwnCall("NEW");
    // Set on the global Config, not on rec; the fixture restores Config afterwards.
    Config.SetKeepBackup(true);
    SaveConfiguration(rec);
    std::string old = ReadAll(dir.file("SAVE/KORVAL.~FG"));
    ASSERT_EQ(old.size(), TConfigRecord::Size);
    EXPECT_EQ(GetShortStr(U(old), 560, 20), "OLD");
}

// The third save of an identical record keeps the same inode and write time, so the file is
// neither rewritten in place nor replaced. The backup still holds OLD, so it is not rotated
// either.
TEST_F(ConfigFixture, UnchangedRecordLeavesTheFileAndItsBackupAlone)
{
    // Saved at every Exit: when nothing changed, nothing is written (no rewrite, no waits on the disk).
    Config.SetKeepBackup(true);
    TConfigRecord rec;
    rec.SetOwnCall("OLD");
    SaveConfiguration(rec);
    rec.SetOwnCall("NEW");
    SaveConfiguration(rec);
    const auto written = std::filesystem::last_write_time(cfg);
    const auto inode = Inode(cfg);
    SaveConfiguration(rec);
    EXPECT_EQ(Inode(cfg), inode) << "the file was replaced";
    EXPECT_EQ(std::filesystem::last_write_time(cfg), written);
    EXPECT_EQ(GetShortStr(U(ReadAll(dir.file("SAVE/KORVAL.~FG"))), 560, 20), "OLD") << "the backup keeps the older record";
    rec.SetOwnCall("NEWER");
    SaveConfiguration(rec);
    // A real change replaces the file, which shows as a new inode.
    EXPECT_NE(Inode(cfg), inode);
    EXPECT_EQ(GetShortStr(U(ReadAll(cfg)), 560, 20), "NEWER");
}

// RttyPort returns a TPortSettings by value, so changes to rtty reach the record only through
// SetPortSettings(1, ...), which writes the RTTY block at 2816.
TEST(ConfigRecord, PortSettingsBlocksAndIndexChecks)
{
    TConfigRecord rec;
    TPortSettings rtty = rec.RttyPort();
    EXPECT_EQ(rtty.ComPort(), 5);
    EXPECT_EQ(rtty.MaxLines(), 500);
    EXPECT_EQ(rtty.SplitterPercent(), 50);
    EXPECT_TRUE(rtty.AlwaysImmediate());
    EXPECT_FALSE(rec.PacketPort().AlwaysImmediate());
    rtty.SetSplitterPercent(70);
    rtty.SetFunctionKey(15, std::string(100, 'k'));  // cut to 75
    rec.SetPortSettings(1, rtty);
    EXPECT_EQ(GetI32(rec.Bytes(), 2816 + 12), 70);
    EXPECT_EQ(rec.RttyPort().FunctionKey(15).size(), 75u);
    // The packet block is untouched by the RTTY write.
    EXPECT_EQ(rec.PacketPort(), TPortSettings::PacketDefaults());
    EXPECT_EQ(TPortSettings::BaudRate(4), 9600);
    // A baud index past the table gives 0 rather than throwing.
    EXPECT_EQ(TPortSettings::BaudRate(8), 0);
    // Index 20 for placements, 16 for CW keys and band cut-offs, and -1 for function keys are out
    // of range and throw.
    EXPECT_THROW(rec.Placement(20), EConfigIndexError);
    EXPECT_THROW(rec.CwKey(16), EConfigIndexError);
    EXPECT_THROW(rec.BandCutoff(16), EConfigIndexError);
    EXPECT_THROW(rtty.FunctionKey(-1), EConfigIndexError);
}

// The last two arguments give a main strip 800 wide and 80 high at the top left. A rect lying
// within the strip's width with its top inside it is moved down to 80, while one at x 900 may stay
// at top 20. Otherwise the rect is shifted back onto the 1024 x 768 screen and cut to fit: left
// 900 with width 300 becomes 1024 - 300 = 724, and height 900 from top 80 is cut to 768 - 80 =
// 688.
TEST(ConfigRecord, KeepRectOnScreen)
{
    const TScreenMetrics screen{96, 1024, 768};
    struct Row {
        const char* what;
        TFormRect in, out;
    } rows[] = {
        {"already fine", {100, 200, 300, 200}, {100, 200, 300, 200}},
        {"negative left and top", {-50, -10, 300, 200}, {0, 80, 300, 200}},
        {"inside the main strip", {100, 20, 300, 200}, {100, 80, 300, 200}},
        {"right of the main strip", {900, 20, 100, 100}, {900, 20, 100, 100}},
        {"beyond the right edge", {900, 200, 300, 200}, {724, 200, 300, 200}},
        {"wider than the screen", {10, 200, 2000, 200}, {0, 200, 1024, 200}},
        {"beyond the bottom", {10, 700, 300, 200}, {10, 568, 300, 200}},
        {"taller than the screen", {10, 100, 300, 900}, {10, 80, 300, 688}},
    };
    for (const Row& r : rows) {
        TFormRect rect = r.in;
        KeepRectOnScreen(rect, screen, 800, 80);
        EXPECT_EQ(rect, r.out) << r.what;
    }
}

// A place for a 200 x 100 window clear of the windows taken, on a 1024 x 768 screen under a main
// strip 50 high: below its owner, else right of it, else around another window; a place beside a
// window that reaches up to the strip begins below the strip; none where the screen has no room.
TEST(ConfigRecord, PlaceClearOf)
{
    const TScreenMetrics screen{96, 1024, 768};
    const TFormRect main{0, 0, 1024, 50}, owner{0, 40, 600, 300};
    struct Row {
        const char* what;
        std::vector<TFormRect> others;
        bool found;
        TFormRect out;
    } rows[] = {
        {"below the owner", {}, true, {0, 340, 200, 100}},
        {"right of the owner, below the strip", {{0, 340, 1024, 428}}, true, {600, 50, 200, 100}},
        {"around another window", {{0, 340, 1024, 300}, {600, 50, 424, 290}}, true, {0, 640, 200, 100}},
        {"no room", {{0, 340, 1024, 428}, {600, 50, 424, 290}}, false, {0, 0, 200, 100}},
    };
    // Worked case: the owner spans y 40 to 340, so below it is top 340. With that place blocked,
    // right of it is x 600, and since the owner's top of 40 lies inside the 50-high strip, the top
    // becomes 50.
    for (const Row& row : rows) {
        // Each row starts with the main strip and the owner counted as taken.
        std::vector<TFormRect> taken{main, owner};
        taken.insert(taken.end(), row.others.begin(), row.others.end());
        TFormRect r{0, 0, 200, 100};
        // Returns whether a place was found; when none is, r stays as given.
        EXPECT_EQ(PlaceClearOf(r, owner, taken, screen, 50), row.found) << row.what;
        EXPECT_EQ(r, row.out) << row.what;
    }
}

// An unset slot returns false and puts the rect at left 0 and the given top, 90, keeping its size.
// TFormPlacement lists Top, Left, Height, Width, so {100, 200, 300, 400} restores as Left 200, Top
// 100 and, where the slot keeps its size, Width 400, Height 300.
TEST(ConfigRecord, RestoreFromSlot)
{
    TConfigRecord rec;
    TFormRect r{5, 5, 50, 60};
    EXPECT_FALSE(RestoreRectFromSlot(rec, psQso, r, 90));
    EXPECT_EQ(r, (TFormRect{0, 90, 50, 60}));
    rec.SetPlacement(psQso, {100, 200, 300, 400, 0});      // slot 0 keeps only its position
    rec.SetPlacement(psLogb, {100, 200, 300, 400, 0});     // slot 6 keeps its size too
    r = {5, 5, 50, 60};
    EXPECT_TRUE(RestoreRectFromSlot(rec, psQso, r, 90));
    EXPECT_EQ(r, (TFormRect{200, 100, 50, 60}));
    r = {5, 5, 50, 60};
    EXPECT_TRUE(RestoreRectFromSlot(rec, psLogb, r, 90));
    EXPECT_EQ(r, (TFormRect{200, 100, 400, 300}));
}

// A fresh Config's user level of 1 allows level 1 but not 2; raising it to 3 allows 3. With no
// fixture here, the global is restored by hand.
TEST(ConfigRecord, UserLevel)
{
    TConfigRecord saved = Config;
    EXPECT_TRUE(UserLevelAllows(1));
    EXPECT_FALSE(UserLevelAllows(2));
    Config.SetUserLevel(3);
    EXPECT_TRUE(UserLevelAllows(3));
    Config = saved;
}

// Each ~ in the greetings and talk patterns becomes the own call, and each result is cut to its
// field. Talk patterns hold 20 characters, so "~~" also ends up as just the 20-character call.
// Texts without ~ and empty greetings are left unchanged.
TEST(ConfigRecord, OwnCallGoesIntoGreetingsAndTalkPatterns)
{
    TConfigRecord rec;
    rec.SetOwnCall("VE3ABCDEFGHIJKLMNOPQ");  // 20 characters
    rec.SetTalkPattern(3, "~~");
    PutOwnCallIntoTexts(rec);
    EXPECT_EQ(rec.LabelGreeting(0), "@@ 73 de VE3ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(rec.LabelGreeting(1), "");
    EXPECT_EQ(rec.TalkPattern(0), "VE3ABCDEFGHIJKLMNOPQ");  // "~ DE *:*" cut to 20
    EXPECT_EQ(rec.TalkPattern(3), "VE3ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(rec.TalkPattern(1), "TO LOCAL DE *");
}

// config-placement-overflow.cfg: a record with the right magic, saved at 96 ppi on a 1024 pixel
// wide screen, all zero (date format 0) but for the window placements: every slot at Top 10,
// Left 0x7FFF0000, Height 100, Width 0x7FFF0000.
TEST_F(ConfigFixture, PlacementsNearTheLimitStayOnTheScreen)
{
    SetScreenMetrics({96, 1024, 768});
    WriteAll(cfg, ReadAll(std::string(KORVAL_TEST_DATA) + "/config-placement-overflow.cfg"));
    ScopedMessageRecorder msgs;
    // The overload without an argument loads into the global Config.
    EXPECT_FALSE(LoadConfiguration());
    EXPECT_TRUE(msgs.texts().empty());
    EXPECT_EQ(Config.DateFormat(), 1);
    for (int slot = 0; slot < PlacementSlotCount; ++slot) {
        TFormRect r{0, 0, 300, 200};
        ASSERT_TRUE(RestoreRectFromSlot(Config, slot, r, 80)) << slot;
        KeepRectOnScreen(r, ScreenMetrics(), 800, 80);
        EXPECT_GE(r.Left, 0) << slot;
        EXPECT_LE(r.Left + r.Width, 1024) << slot;
        EXPECT_LE(r.Top + r.Height, 768) << slot;
    }
}

// Extreme values, including the lowest int as position and negative sizes, with a strip as large
// as int: the result must still fit the screen. The sums are checked in 64 bits so the checks
// themselves cannot overflow.
TEST(ConfigRecord, KeepRectOnScreenAtTheLimitsOfInt)
{
    const TScreenMetrics screen{96, 1024, 768};
    const int big = 0x7FFFFFFF, low = -0x7FFFFFFF - 1;
    for (TFormRect r : {TFormRect{big, big, big, big}, TFormRect{low, low, big, big}, TFormRect{big - 5, 10, 100, 100},
                        TFormRect{10, big - 5, 100, 100}, TFormRect{10, 10, low, low}}) {
        KeepRectOnScreen(r, screen, big, big);
        EXPECT_GE(r.Left, 0);
        EXPECT_GE(r.Top, 0);
        EXPECT_LE(std::int64_t{r.Left} + r.Width, 1024);
        EXPECT_LE(std::int64_t{r.Top} + r.Height, 768);
    }
}

// Each row saves defaults, pokes one byte at a field's offset and loads into Config. Values
// outside a field's range revert to its default, while in-range ones (date format 3, user level 3,
// band 15) are kept. A form scale of 0 becomes 80, the value computed for a 96 ppi screen.
TEST_F(ConfigFixture, FieldsOutOfRangeAreResetOnLoad)
{
    struct Row {
        const char* what;
        std::size_t offset;
        std::uint8_t stored;
        int (*get)();
        int expected;
    } rows[] = {
        {"default band", TConfigRecord::DefaultBandOffset, 230, [] { return int{Config.DefaultBand()}; }, int{TConfigRecord().DefaultBand()}},
        {"default mode", TConfigRecord::DefaultModeOffset, 16, [] { return int{Config.DefaultMode()}; }, int{TConfigRecord().DefaultMode()}},
        {"date format", TConfigRecord::DateFormatOffset, 89, [] { return int{Config.DateFormat()}; }, 1},
        {"user level", TConfigRecord::UserLevelOffset, 247, [] { return int{Config.UserLevel()}; }, 1},
        {"time format", TConfigRecord::TimeFormatOffset, 2, [] { return int{Config.TimeFormat()}; }, 0},
        {"QSO window size", TConfigRecord::QsoWindowSizeOffset, 6, [] { return int{Config.QsoWindowSize()}; }, 0},
        {"form scale", TConfigRecord::FormScaleOffset, 0, [] { return int{Config.FormScale()}; }, 80},
        {"date format kept", TConfigRecord::DateFormatOffset, 3, [] { return int{Config.DateFormat()}; }, 3},
        {"user level kept", TConfigRecord::UserLevelOffset, 3, [] { return int{Config.UserLevel()}; }, 3},
        {"band kept", TConfigRecord::DefaultBandOffset, 15, [] { return int{Config.DefaultBand()}; }, 15},
    };
    for (const Row& r : rows) {
        TConfigRecord rec;
        SaveConfiguration(rec);
        std::string bytes = ReadAll(cfg);
        // Offsets come from the record's named constants, so the rows follow any change in layout.
        bytes[r.offset] = static_cast<char>(r.stored);
        WriteAll(cfg, bytes);
        EXPECT_FALSE(LoadConfiguration()) << r.what;
        EXPECT_EQ(r.get(), r.expected) << r.what;
    }
}
