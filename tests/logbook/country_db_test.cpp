/*
 * Tests the country database: the byte layout of each record type and loading and saving
 * KORVAL.CTY, both in the current magic-prefixed format and in the older one with 2-byte counts.
 * It checks that truncated or damaged files are refused with one error message while any data
 * already loaded stay. It also covers the modified and outdated flags around backups and saves,
 * own-call handling, and the lookup installed for the logbook. CountryFileTest points the home
 * folder at a temporary directory, builds the fixture database bytes and frees country data before
 * and after each test. It also clears the fail handler and modified hook afterwards.
 */
#include "logbook/country_db.h"

#include "country_fixture.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/own_callsign.h"
#include "logbook/qso_lookup.h"
#include "base/record_bytes.h"
#include "platform/atomic_file.h"
#include "platform/message_dlg.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <sys/stat.h>

namespace korval {
namespace {

// The message text every refused load is expected to show.
const char* const kFailText = "Failed reading the country file";

// Each record's ToBytes output has a fixed size with its fields at fixed offsets, which is the
// file layout; changing either fails here.
TEST(CountryRecords, SizesAndOffsetsAreTheFileLayout)
{
    TCountryRecord c;
    c.Prefix = "KH6";
    c.CqZone = 31;
    c.ItuZone = 61;
    c.UtcOffset = -10;
    c.Longitude = -157.5;
    c.Latitude = 21.1;
    c.EndDate = 1234;
    c.StatesKind = skHawaii;
    c.Name = "Hawaii";
    const std::string b = c.ToBytes();
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
    // 67 bytes of fixed fields, then the name's length byte and its six characters.
    ASSERT_EQ(b.size(), 67u + 1 + 6);
    EXPECT_EQ(GetShortStr(p, 0, 5), "KH6");
    // The ITU zone at 7 comes before the CQ zone at 8.
    EXPECT_EQ(p[7], 61);
    EXPECT_EQ(p[8], 31);
    EXPECT_EQ(GetDouble(p, 9), -10.0);
    EXPECT_EQ(GetDouble(p, 19), -157.5);
    EXPECT_EQ(GetDouble(p, 27), 21.1);
    EXPECT_EQ(GetU16(p, 37), 1234);
    EXPECT_EQ(p[47], skHawaii);
    EXPECT_EQ(GetShortStr(p, 67, 255), "Hawaii");
    EXPECT_EQ(TCountryRecord::FromBytes(p).Name, "Hawaii");

    // Fields in order: prefix, country 7, zone 14, then the start and end day numbers.
    const std::string m = TPrefixMapRecord{"Y2", 7, 14, 33000, 40000}.ToBytes();
    const auto* q = reinterpret_cast<const std::uint8_t*>(m.data());
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(GetU16(q, 5), 7);
    EXPECT_EQ(q[7], 14);
    EXPECT_EQ(GetU16(q, 8), 33000);
    EXPECT_EQ(GetU16(q, 10), 40000);

    const std::string e = TExceptionCallRecord{"DL0XYZ", 6, 15, 4000}.ToBytes();
    ASSERT_EQ(e.size(), 18u);
    const auto* r = reinterpret_cast<const std::uint8_t*>(e.data());
    EXPECT_EQ(GetU16(r, 13), 6);
    EXPECT_EQ(GetU16(r, 16), 4000);

    const std::string qm = TQslManagerRecord{"F5ABC", 4000, "W3HNK"}.ToBytes();
    ASSERT_EQ(qm.size(), 28u);
    EXPECT_EQ(GetShortStr(reinterpret_cast<const std::uint8_t*>(qm.data()), 15, 12), "W3HNK");
    EXPECT_EQ((TStateCodeRecord{"CAL", 2}.ToBytes().size()), 5u);
    // 41 fixed bytes plus a length byte and the one character of "x".
    EXPECT_EQ((TIotaRecord{"EU005", 1, 2, "x"}.ToBytes().size()), 41u + 2);
}

class CountryFileTest : public ::testing::Test {
protected:
    // ScopedHome is already in effect when SetUp runs, so SAVE is created in the temporary home,
    // and each test starts with no database loaded.
    void SetUp() override
    {
        std::filesystem::create_directories(home_.file("SAVE"));
        fixture_ = CountryDatabaseBytes(test::MakeFixtureDb());
        FreeCountryData(false);
    }
    void TearDown() override
    {
        FreeCountryData(false);
        // Cleared so no later test calls a lambda whose captured locals are gone.
        SetCountryFileFailHandler(nullptr);
        SetCountryModifiedHook(nullptr);
    }
    std::string CtyPath() const { return home_.file("SAVE/KORVAL.CTY"); }

    test::TempDir home_;
    test::ScopedHome scoped_{home_.path()};
    std::string fixture_;
};

TEST_F(CountryFileTest, LoadsAndSavesTheSameBytes)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(true));
    EXPECT_EQ(CountryCount(), 8);
    EXPECT_EQ(CountryName(7), "East Germany");
    EXPECT_EQ(CountryPrefix(3), "K");
    // Prefix lookup ignores case: "kh6" finds KH6 at 4.
    EXPECT_EQ(CountryNumberOfPrefix("kh6"), 4);
    EXPECT_EQ(StateNumber("HI"), 3);
    EXPECT_FALSE(CountryDataChanged());
    ASSERT_NE(CountryStatistics(1), nullptr);
    EXPECT_NE(CountryStatistics(1), CountryStatistics(2));
    // Index 8 is one past the eight countries, so it has no block.
    EXPECT_EQ(CountryStatistics(8), nullptr);
    std::vector<std::string> lines;
    CountryDb.ManagerAddresses->GetLines(0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Joe", "Box 1"}));

    SaveCountryFile(true);
    EXPECT_EQ(test::ReadAll(CtyPath()), fixture_) << "statistics slots are not written";
}

// Loading with false allocates no statistics blocks.
TEST_F(CountryFileTest, WithoutStatisticsNoBlocks)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(false));
    for (std::uint16_t i = 0; i < 8; ++i)
        EXPECT_EQ(CountryStatistics(i), nullptr);
}

// The fixture rewritten with 2-byte counts and no magic: the old format.
std::string ToOldFormat(const std::string& ctyb)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(ctyb.data());
    std::string out;
    // Collections follow the 4-byte magic. Each has a 2-byte item size and a 4-byte count, and the
    // old format keeps the size but only the count's low 16 bits.
    std::size_t pos = 4;
    // Marks which of the nine collections hold variable records, each a 2-byte length followed by
    // that many bytes; the others use the fixed item size.
    const bool tail[9] = {true, false, false, true, false, true, false, true, true};
    for (bool isTail : tail) {
        const std::uint16_t size = GetU16(b, pos);
        const std::uint32_t count = GetU32(b, pos + 2);
        out.append(ctyb, pos, 2);
        out.push_back(static_cast<char>(count & 0xFF));
        out.push_back(static_cast<char>(count >> 8));
        pos += 6;
        const std::size_t start = pos;
        for (std::uint32_t i = 0; i < count; ++i)
            pos += isTail ? 2 + GetU16(b, pos) : size;
        out.append(ctyb, start, pos - start);
    }
    // The walk must end exactly at the end of the input, which checks the table against the
    // fixture.
    EXPECT_EQ(pos, ctyb.size());
    return out;
}

// An old-format file loads, resolves DL0XYZ to France in 2005, and is saved back in the new format
// byte for byte.
TEST_F(CountryFileTest, OldFormatLoadsAndIsSavedWithTheMagic)
{
    const std::string old = ToOldFormat(fixture_);
    ASSERT_NE(old.substr(0, 4), "CTYB");
    test::WriteAll(CtyPath(), old);
    ASSERT_TRUE(LoadCountryFile(false));
    EXPECT_TRUE(CountryDb.Countries->ShortCount());
    EXPECT_EQ(CountryOfCall("DL0XYZ", test::Day(2005, 1, 1)), 2);
    SaveCountryFile(true);
    EXPECT_EQ(test::ReadAll(CtyPath()), fixture_);
}

// Every prefix of both formats, from zero bytes up to one short of the whole, must be refused and
// leave the target unloaded, so a partial database is never accepted.
TEST_F(CountryFileTest, EveryTruncationIsRefused)
{
    for (const std::string& file : {fixture_, ToOldFormat(fixture_)})
        for (std::size_t n = 0; n < file.size(); ++n) {
            TCountryData d;
            ASSERT_FALSE(ReadCountryDatabase(file.substr(0, n), d, true)) << n;
            ASSERT_FALSE(d.Loaded());
        }
}

// A failing reload shows the error once with only an OK button and calls the fail handler once.
// The database loaded before stays in place.
TEST_F(CountryFileTest, TruncatedFileIsRefusedWithTheMessageAndTheLoadedDataStay)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(false));
    int failCalls = 0;
    SetCountryFileFailHandler([&] { ++failCalls; });
    ScopedMessageRecorder rec;
    test::WriteAll(CtyPath(), fixture_.substr(0, fixture_.size() - 1));
    EXPECT_FALSE(LoadCountryFile(false));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].text, kFailText);
    EXPECT_EQ(rec.messages()[0].kind, TMsgDlgType::mtError);
    EXPECT_EQ(rec.messages()[0].buttons, static_cast<unsigned>(mbOK));
    EXPECT_EQ(failCalls, 1);
    EXPECT_EQ(CountryCount(), 8);
    EXPECT_EQ(CountryOfCall("KH6ABC", 0), 4);
}

// Each damage makes the load fail, and each of the six refusals, including the empty file, shows
// the message once; afterwards nothing is loaded.
TEST_F(CountryFileTest, DamagedSizesCountsAndStringsAreRefused)
{
    ScopedMessageRecorder rec;
    auto refused = [&](std::string bytes, const char* what) {
        test::WriteAll(CtyPath(), bytes);
        EXPECT_FALSE(LoadCountryFile(false)) << what;
    };
    // Offset of the prefix-mapping collection: the 4-byte magic and the countries' 6-byte header,
    // plus each country record's 2-byte length and its bytes.
    const std::size_t prefixes = 4 + 6 + [&] {
        // skip the countries collection
        const auto* b = reinterpret_cast<const std::uint8_t*>(fixture_.data());
        // The countries' count sits at 6, after the magic and their 2-byte size field; their
        // records start at 10.
        std::size_t pos = 10, n = GetU32(b, 6);
        std::size_t len = 0;
        for (std::size_t i = 0; i < n; ++i) {
            len += 2 + GetU16(b, pos);
            pos += 2 + GetU16(b, pos);
        }
        return len;
    }();
    std::string b = fixture_;
    b[prefixes] = 10; // prefix mappings of 10 bytes: not this program's records
    refused(b, "item size");
    b = fixture_;
    // The count sits 2 bytes past the size field.
    PutU32(reinterpret_cast<std::uint8_t*>(b.data()), prefixes + 2, 0x7FFFFFFF);
    refused(b, "huge count");
    b = fixture_;
    b[prefixes + 6] = 11; // a prefix of 11 characters in a 4-character field
    refused(b, "prefix length");
    b = fixture_;
    // For the variable-length countries, the size field at offset 4 is read as the key part's
    // length.
    PutU16(reinterpret_cast<std::uint8_t*>(b.data()), 4, 60); // countries with a 60-byte key part
    refused(b, "key length");
    b = fixture_;
    PutU16(reinterpret_cast<std::uint8_t*>(b.data()), 10, 5000); // first country record 5000 bytes
    refused(b, "record size");
    refused("", "empty file");
    EXPECT_EQ(rec.texts(), std::vector<std::string>(6, kFailText));
    EXPECT_FALSE(CountryDb.Loaded());
}

// A missing file fails with the message. An empty database written in the proper format loads, and
// lookups in it give 0 and an empty name.
TEST_F(CountryFileTest, MissingFileFailsAndEmptyWellFormedFileLoads)
{
    ScopedMessageRecorder rec;
    EXPECT_FALSE(LoadCountryFile(false));
    EXPECT_EQ(rec.texts(), std::vector<std::string>{kFailText});
    EXPECT_FALSE(CountryFileLoads(CtyPath()));

    test::WriteAll(CtyPath(), CountryDatabaseBytes(TCountryData::Empty()));
    EXPECT_TRUE(CountryFileLoads(CtyPath()));
    ASSERT_TRUE(LoadCountryFile(false));
    EXPECT_EQ(CountryOfCall("W1AW", 0), 0);
    EXPECT_EQ(CountryName(0), "");
}

// SaveCountryFile(false) writes the backup KORVAL.CTB in the home folder and clears the modified
// flag. It leaves the CTY file outdated, so the data still count as changed until
// SaveCountryFile(true) writes the CTY file. The backup is itself a loadable database.
TEST_F(CountryFileTest, ModifiedFlagsFollowBackupAndFileWrites)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(false));
    int hookCalls = 0;
    SetCountryModifiedHook([&] { ++hookCalls; });
    SetCountryDataModified();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(CountryDataModified());
    SaveCountryFile(false);
    EXPECT_TRUE(std::filesystem::exists(home_.file("KORVAL.CTB")));
    EXPECT_FALSE(CountryDataModified());
    EXPECT_TRUE(CountryFileOutdated());
    EXPECT_TRUE(CountryDataChanged());
    SaveCountryFile(false); // nothing new: the backup keeps the file outdated
    EXPECT_TRUE(CountryDataChanged());
    SaveCountryFile(true);
    EXPECT_FALSE(CountryDataChanged());
    EXPECT_TRUE(CountryFileLoads(home_.file("KORVAL.CTB")));
}

// When the keep-backup copy fails, the save throws EFileWriteError with KORVAL.CTY still
// unchanged, and the modified flag stays set.
TEST_F(CountryFileTest, FailedSaveLeavesTheOldFileAndTheFlags)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(false));
    SetCountryDataModified();
    TCountryRecord extra;
    extra.Prefix = "ZZ9";
    // An extra country makes the data differ from the file, so any write of the file would show.
    CountryDb.Countries->InsertRecord(extra.ToBytes().data());
    // the keep-backup copy cannot be made: a folder stands where it goes
    const TConfigRecord saved = Config;
    Config.SetKeepBackup(true);
    // A non-empty folder stands at SAVE/KORVAL.~TY, where the backup copy would go.
    std::filesystem::create_directories(home_.file("SAVE/KORVAL.~TY/x"));
    EXPECT_THROW(SaveCountryFile(true), EFileWriteError);
    Config = saved;
    EXPECT_EQ(test::ReadAll(CtyPath()), fixture_);
    EXPECT_TRUE(CountryDataModified());
}

// Closing with false drops the unsaved manager by reloading the file. Closing with true saves it,
// so a later load finds OE1YY: set from day 100, looked up at day 200.
TEST_F(CountryFileTest, CloseWithoutSaveReloadsAChangedDatabase)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(false));
    SetQslManager("OE1XX", 100, "OE1YY");
    CountryDataOnClose(false);
    EXPECT_EQ(GetQslManager("OE1XX", 200), "");
    SetQslManager("OE1XX", 100, "OE1YY");
    CountryDataOnClose(true);
    ASSERT_TRUE(LoadCountryFile(false));
    EXPECT_EQ(GetQslManager("OE1XX", 200), "OE1YY");
}

// ApplyOwnCallsign fills each ~ in the texts, cutting talk patterns to 20 characters. It also sets
// the home country from the call's prefix and marks the data modified.
TEST_F(CountryFileTest, OwnCallsignFillsTextsAndMarksTheHomeCountry)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(false));
    const TConfigRecord saved = Config;
    Config.SetOwnCall("KH6ABCDEFGHIJKLMNOPQ");
    Config.SetLabelGreeting(0, "@@ 73 de ~");
    ApplyOwnCallsign();
    EXPECT_EQ(Config.LabelGreeting(0), "@@ 73 de KH6ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(Config.TalkPattern(0), "KH6ABCDEFGHIJKLMNOPQ") << "cut to 20 characters";
    EXPECT_EQ(HomeCountry(), 4);
    EXPECT_TRUE(CountryDataModified());
    Config.SetOwnCall("DL1ABC");
    Config.SetTalkPattern(1, "~ DE *");
    ApplyOwnCallsign();
    EXPECT_EQ(Config.TalkPattern(1), "DL1ABC DE *");
    EXPECT_EQ(HomeCountry(), 1) << "the mark moves";
    Config = saved;
}

// InstallCountryLookup sets a lookup backed by the loaded database; the previous one, taken out by
// SetQsoLookup(nullptr), is put back at the end. KL7XYZ gives Alaska (5), zone 1 and state 1, the
// AK entry after the empty state.
TEST_F(CountryFileTest, InstalledLookupServesTheLogbook)
{
    test::WriteAll(CtyPath(), fixture_);
    ASSERT_TRUE(LoadCountryFile(true));
    TQsoLookup* before = SetQsoLookup(nullptr);
    InstallCountryLookup();
    TQsoRecord q;
    q.Call = "KL7XYZ";
    q.Date = test::Day(2020, 1, 1);
    QsoLookup().LookupCall(q);
    EXPECT_EQ(q.Country, 5);
    EXPECT_EQ(q.Zone, 1);
    EXPECT_EQ(q.State, 1);
    TShortStr<7> wpx;
    // The portable digit replaces the call's own: W1XYZ/6 gives W6.
    QsoLookup().CalcWPXPrefix("W1XYZ/6", wpx);
    EXPECT_EQ(wpx.view(), "W6");
    EXPECT_EQ(QsoLookup().CountryStatusBlock(5), CountryStatistics(5));
    // With false a missing WPX block gives null; with true one is made. Its address stays valid as
    // other blocks are added, until ClearWpxStatus drops them all.
    EXPECT_EQ(QsoLookup().WpxStatusBlock("W6", false), nullptr);
    TAwardStatusBlock* w6 = QsoLookup().WpxStatusBlock("W6", true);
    ASSERT_NE(w6, nullptr);
    w6->Merge(0, asWorked);
    QsoLookup().WpxStatusBlock("AA1", true);
    EXPECT_EQ(QsoLookup().WpxStatusBlock("W6", false), w6) << "blocks stay put when others are added";
    EXPECT_EQ(w6->Status(0), asWorked);
    QsoLookup().ClearWpxStatus();
    EXPECT_EQ(QsoLookup().WpxStatusBlock("W6", false), nullptr);
    SetQsoLookup(before);
}

} // namespace
} // namespace korval

namespace korval {
namespace {

// States are stored with a 6-byte key part, longer than the two-character abbreviation and its
// length byte; after a write and a read, the zone at byte 3 and the name after the key part still
// come through.
TEST(CountryStates, ALongerStoredKeyPartStillGivesZoneAndName)
{
    TCountryData db = test::MakeFixtureDb();
    db.States = std::make_unique<TTwoIndex>(6);
    for (auto [abbrev, zone, name] : {std::tuple{"", 0, ""}, std::tuple{"CA", 3, "California"}}) {
        // A 6-byte key part, then the name as a 16-character short string.
        std::uint8_t rec[6 + 1 + 16] = {};
        PutShortStr(rec, 0, 2, abbrev);
        rec[3] = static_cast<std::uint8_t>(zone);
        PutShortStr(rec, 6, 16, name);
        db.States->InsertRecord(rec);
    }
    TCountryData loaded;
    ASSERT_TRUE(ReadCountryDatabase(CountryDatabaseBytes(db), loaded, false));
    // Installed as the global database so GetState reads it; FreeCountryData at the end clears it.
    CountryDb = std::move(loaded);
    TUsStateRecord st;
    ASSERT_TRUE(GetState(1, st));
    EXPECT_EQ(st.Abbrev, "CA");
    EXPECT_EQ(st.CqZone, 3);
    EXPECT_EQ(st.Name, "California");
    // Only two states exist, so index 2 is out of range.
    EXPECT_FALSE(GetState(2, st));
    FreeCountryData(false);
}

} // namespace
} // namespace korval

namespace korval {
namespace {

// Reads a named file from the test data folder.
std::string BadInput(const char* name) { return test::ReadAll(std::string(KORVAL_TEST_DATA) + "/" + name); }

// cty-state-keylen-5.cty: an empty database but for two US states stored with a 5-byte key
// part, whose fifth key byte (200) sits where a 4-byte key part would have the name's length.
TEST(CountryStates, NamesAreReadAfterTheStoredKeyPart)
{
    TCountryData loaded;
    std::string reason;
    ASSERT_TRUE(ReadCountryDatabase(BadInput("cty-state-keylen-5.cty"), loaded, false, &reason)) << reason;
    ASSERT_EQ(loaded.States->KeyLen(), 5);
    ASSERT_EQ(loaded.States->Count(), 2);
    std::string tail;
    loaded.States->GetTail(1, tail);
    // Passing KeyLen makes FromBytes read the name from after the stored key part, giving the same
    // text as GetTail.
    const TUsStateRecord direct = TUsStateRecord::FromBytes(loaded.States->Record(1), loaded.States->KeyLen());
    EXPECT_EQ(direct.Abbrev, "TX");
    EXPECT_EQ(direct.Name, tail);
    CountryDb = std::move(loaded);
    TUsStateRecord st;
    ASSERT_TRUE(GetState(1, st));
    EXPECT_EQ(st.Abbrev, "TX");
    EXPECT_EQ(st.Name, tail);
    FreeCountryData(false);
}

// cty-state-keylen-65534.cty: US states with a 65534-byte key part, so key part, length byte
// and tail no longer fit the 16-bit record size.
TEST(CountryStates, AKeyPartWithoutRoomForItsTailIsRefused)
{
    TCountryData loaded;
    std::string reason;
    EXPECT_FALSE(ReadCountryDatabase(BadInput("cty-state-keylen-65534.cty"), loaded, false, &reason));
    // The refusal reason names the key length.
    EXPECT_NE(reason.find("key length"), std::string::npos) << reason;
    EXPECT_FALSE(loaded.Loaded());
}

} // namespace
} // namespace korval
