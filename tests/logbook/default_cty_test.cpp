// The shipped default country database data/SAVE/KORVAL.CTY, converted from data/cty/cty.dat.
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "platform/shipped_defaults.h"
#include "country_fixture.h"
#include "base/record_bytes.h"
#include "test_support.h"
#include "tools/cty_convert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korval {
namespace {

// These paths point into the source tree, so the tests read the shipped data as it is kept there.
const std::string kShipped = std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY";
const std::string kCtyDat = std::string(KORVAL_SOURCE_DIR) + "/data/cty/cty.dat";
const std::string kCounties = std::string(KORVAL_SOURCE_DIR) + "/data/cty/us_counties.txt";

// Loads the shipped country file once for all its tests and frees it after the last one; the tests
// only read the shared database.
class DefaultCty : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string reason;
        ASSERT_TRUE(LoadCountryFileFrom(kShipped, false, &reason)) << reason;
    }
    static void TearDownTestSuite() { FreeCountryData(false); }
    // Reloads the database when some other test has freed it, so each test here starts with it
    // loaded.
    void SetUp() override
    {
        if (!CountryDb.Loaded()) {
            ASSERT_TRUE(LoadCountryFileFrom(kShipped, false));
        }
    }
};

TEST(DefaultCtyFile, ConvertingCtyDatAgainGivesTheShippedBytes)
{
    cty::TConvertReport report;
    // Runs the converter on cty.dat plus the county list and requires byte-for-byte equality with
    // the shipped file, so a change to either input or to the converter shows up here.
    const std::string bytes = cty::ConvertCtyDat(test::ReadAll(kCtyDat), report, test::ReadAll(kCounties));
    EXPECT_TRUE(bytes == test::ReadAll(kShipped))
        << "data/SAVE/KORVAL.CTY is stale: cmake --build <dir> --target korval_default_cty";
    // The report counts are pinned to the current inputs: entries the format cannot hold are
    // listed in dropped, six WAE-only entities are merged, and 3145 counties are read.
    EXPECT_GT(report.countries, 330);
    // what the format cannot hold is reported, not dropped silently
    EXPECT_EQ(report.dropped.size(), 103u);
    EXPECT_EQ(report.waeEntitiesMerged, 6);
    EXPECT_EQ(report.counties, 3145);
}

// The counties of the shipped database, as other programs write them in CNTY ("OH,WAYNE").
TEST_F(DefaultCty, UsCountiesResolveByNameInAnyCaseAndBackByNumber)
{
    // Names match in any case but in full: Fairfax and Fairfax City are different counties, and an
    // unknown name gives 0.
    EXPECT_EQ(CountyNumber("VA", "Fairfax"), 59);
    EXPECT_EQ(CountyNumber("VA", "Fairfax City"), 600);
    EXPECT_EQ(CountyNumber("OH", "WAYNE"), 169);
    EXPECT_EQ(CountyNumber("OK", "oklahoma"), 109);
    EXPECT_EQ(CountyNumber("OH", "Nowhere"), 0);
    // State codes are found by a short-string key. Search yields a record index, and that record
    // holds the state number that CountyName needs along with the county number.
    TShortStrKey ca = MakeShortStrKey("CA");
    std::int32_t code = 0;
    ASSERT_TRUE(CountryDb.StateCodes->Search(ca.data(), code));
    EXPECT_EQ(CountyName(TStateCodeRecord::FromBytes(CountryDb.StateCodes->Record(code)).State, 37), "Los Angeles");
}

// Every current Alaskan name of the ADIF county enumeration (secondary administrative
// subdivisions of DXCC entity 6, ADIF 3.1.6, deleted entries left out) is a county of the shipped
// database, and its number gives the name back.
TEST_F(DefaultCty, EveryAlaskanCountyOfTheAdifEnumerationIsKnown)
{
    const char* adif[] = {"Aleutians East", "Aleutians West", "Anchorage", "Bethel", "Bristol Bay", "Denali",
                          "Dillingham", "Fairbanks", "Fairbanks North Star", "Haines", "Hoonah-Angoon", "Juneau",
                          "Kenai Peninsula", "Ketchikan Gateway", "Kodiak Island", "Kusilvak", "Lake and Peninsula",
                          "Matanuska-Susitna", "Nome", "North Slope", "Northwest Arctic", "Petersburg",
                          "Pribilof Islands", "Prince of Wales-Hyder", "Saint Matthew Island", "Sitka", "Skagway",
                          "Southeast Fairbanks", "Valdez-Cordova", "Wales-Hyder", "Wrangell", "Yakutat",
                          "Yukon-Koyukuk"};
    TShortStrKey ak = MakeShortStrKey("AK");
    std::int32_t code = 0;
    ASSERT_TRUE(CountryDb.StateCodes->Search(ak.data(), code));
    const int state = TStateCodeRecord::FromBytes(CountryDb.StateCodes->Record(code)).State;
    // Each name must map to a nonzero number, and that number must map back to the same spelling.
    for (const char* name : adif) {
        const std::uint16_t number = CountyNumber("AK", name);
        EXPECT_NE(number, 0) << name;
        EXPECT_EQ(CountyName(state, number), name);
    }
}

// One call to resolve. The expected key is the country's prefix, and an empty prefix means the
// call resolves to no country.
struct CallCase {
    const char* call;
    const char* prefix; // the country's key
    int zone;           // CQ zone, 0 = not checked
};
// Lets gtest print a case as its call instead of as raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.call; }

class WellKnownCalls : public DefaultCty, public ::testing::WithParamInterface<CallCase> {};

TEST_P(WellKnownCalls, ResolveToTheirEntity)
{
    const CallCase& c = GetParam();
    // LookupCall takes a day, so a fixed one keeps the results independent of the calendar.
    const TDayNumber d = test::Day(2024, 6, 1);
    std::uint8_t state = 0, zone = 0;
    std::uint16_t country = 0;
    // state, country and zone are passed by reference; state 0 means the QSO has no known state.
    LookupCall(c.call, d, state, country, zone);
    EXPECT_EQ(CountryPrefix(country), c.prefix) << CountryName(country);
    // A zone of 0 in a case skips the zone check.
    if (c.zone) {
        EXPECT_EQ(zone, c.zone);
    }
}

// The cases cover plain calls and area or entity designators before or after the call: W1AW/6
// moves to zone 3 and W1AW/KH6 to Hawaii. They also cover operating suffixes such as /P and /MM,
// which keep the home entity, and exception calls.
INSTANTIATE_TEST_SUITE_P(
    World, WellKnownCalls,
    ::testing::Values(
        // North America
        CallCase{"W1AW", "K", 5}, CallCase{"K1JT", "K", 5}, CallCase{"N6TJ", "K", 0}, CallCase{"AA0XYZ", "K", 4},
        CallCase{"W1AW/6", "K", 3}, CallCase{"VE3XYZ", "VE", 0}, CallCase{"VA7ABC", "VE", 0},
        CallCase{"XE1ABC", "XE", 6}, CallCase{"KH6ABC", "KH6", 31}, CallCase{"KL7ABC", "KL", 1},
        CallCase{"KP4ABC", "KP4", 8}, CallCase{"W1AW/KH6", "KH6", 31}, CallCase{"CO2ABC", "CM", 8},
        // Europe
        CallCase{"G4ABC", "G", 14}, CallCase{"M0ABC", "G", 14}, CallCase{"GM3ABC", "GM", 14},
        CallCase{"MM0ABC", "GM", 14}, CallCase{"GW4ABC", "GW", 14}, CallCase{"GI4ABC", "GI", 14},
        CallCase{"EI5ABC", "EI", 14}, CallCase{"F5ABC", "F", 14}, CallCase{"DL1ABC", "DL", 14},
        CallCase{"DK9ABC", "DL", 14}, CallCase{"ON4ABC", "ON", 14}, CallCase{"PA3ABC", "PA", 14},
        CallCase{"OE1ABC", "OE", 15}, CallCase{"HB9ABC", "HB", 14}, CallCase{"I2ABC", "I", 15},
        CallCase{"IT9ABC", "I", 15}, CallCase{"IG9ABC", "I", 33}, CallCase{"EA4ABC", "EA", 14},
        CallCase{"EA8ABC", "EA8", 33}, CallCase{"CT1ABC", "CT", 14}, CallCase{"SM5ABC", "SM", 14},
        CallCase{"LA9ABC", "LA", 14}, CallCase{"OH2ABC", "OH", 15}, CallCase{"OZ1ABC", "OZ", 14},
        CallCase{"SP5ABC", "SP", 15}, CallCase{"OK1ABC", "OK", 15}, CallCase{"HA5ABC", "HA", 15},
        CallCase{"YO3ABC", "YO", 20}, CallCase{"LZ1ABC", "LZ", 20}, CallCase{"SV1ABC", "SV", 20},
        CallCase{"UA3ABC", "UA", 16}, CallCase{"UR5ABC", "UR", 16}, CallCase{"TA1ABC", "TA", 20},
        CallCase{"JW/LA1ABC", "JW", 40}, CallCase{"DL1ABC/P", "DL", 14}, CallCase{"F/G3ABC", "F", 14},
        CallCase{"G3ABC/MM", "G", 14},
        // Asia
        CallCase{"UA9ABC", "UA9", 17}, CallCase{"UA0ABC", "UA9", 18}, CallCase{"JA1ABC", "JA", 25},
        CallCase{"BY1ABC", "BY", 24}, CallCase{"BV2ABC", "BV", 24}, CallCase{"HL1ABC", "HL", 25},
        CallCase{"VU2ABC", "VU", 22}, CallCase{"4X1ABC", "4X", 20}, CallCase{"A61ABC", "A6", 21},
        CallCase{"HZ1ABC", "HZ", 21}, CallCase{"9M2ABC", "9M2", 28}, CallCase{"9M6ABC", "9M6", 28},
        // Oceania
        CallCase{"VK2ABC", "VK", 30}, CallCase{"ZL1ABC", "ZL", 32}, CallCase{"3D2ABC", "3D2", 32},
        // Africa
        CallCase{"ZS6ABC", "ZS", 38}, CallCase{"5Z4ABC", "5Z", 37}, CallCase{"SU1ABC", "SU", 34},
        CallCase{"CN8ABC", "CN", 33},
        // South America and Antarctica
        CallCase{"PY2ABC", "PY", 11}, CallCase{"LU1ABC", "LU", 13}, CallCase{"CE3ABC", "CE", 12},
        CallCase{"CX1ABC", "CX", 13}, CallCase{"HK3ABC", "HK", 9}, CallCase{"OA4ABC", "OA", 10},
        CallCase{"YV5ABC", "YV", 9}, CallCase{"VP8ABC", "VP8", 13},
        // exception calls of the file's own checks
        CallCase{"3Y0X", "3Y/p", 12}, CallCase{"OR4TN", "CE9", 38}, CallCase{"MR6TMS", "GM", 14},
        CallCase{"LW7DQQ/Y", "LU", 0}, CallCase{"ZS85SARL", "ZS", 38},
        // designators that are primary prefixes of entities named by a slash-free key
        CallCase{"KH7K/W1AW", "KH7K", 31}, CallCase{"QQ1ABC", "", 0},
        // Guantanamo Bay is KG4 with a two-letter suffix only (cty.dat maps all of KG4 there);
        // the others are calls of the fourth US call area
        CallCase{"KG4AB", "KG4", 8}, CallCase{"KG4ZZ/P", "KG4", 8}, CallCase{"KG4NXT", "K", 5},
        CallCase{"KG4W", "K", 5}, CallCase{"KG4ABC/M", "K", 5}));

TEST_F(DefaultCty, SignConventionsMatchKnownPlaces)
{
    struct Place {
        const char* prefix;
        double lon, lat, utc; // degrees East, degrees North, hours ahead of UTC
    };
    // Longitude is positive east, latitude positive north, and the UTC offset is hours ahead.
    // Positions only need to fall within 12 degrees, but the offset must match exactly, including
    // the half hour of VU.
    for (Place p : {Place{"DL", 10, 51, 1}, Place{"K", -92, 38, -5}, Place{"JA", 138, 36, 9},
                    Place{"VK", 135, -25, 10}, Place{"PY", -50, -10, -3}, Place{"3D2", 178, -18, 12},
                    Place{"VU", 77, 22, 5.5}, Place{"ZS", 24, -29, 2}}) {
        TCountryRecord c;
        ASSERT_TRUE(GetCountry(static_cast<std::uint16_t>(CountryNumberOfPrefix(p.prefix)), c)) << p.prefix;
        EXPECT_NEAR(c.Longitude, p.lon, 12) << p.prefix;
        EXPECT_NEAR(c.Latitude, p.lat, 12) << p.prefix;
        EXPECT_DOUBLE_EQ(c.UtcOffset, p.utc) << p.prefix;
    }
}

TEST_F(DefaultCty, KeysAreSortedAndNumberedAfterSorting)
{
    ASSERT_GT(CountryCount(), 330);
    // Record 0 is the Unknown country with an empty prefix, and real countries follow it.
    EXPECT_EQ(CountryPrefix(0), "");
    EXPECT_EQ(CountryName(0), "Unknown");
    // Country keys strictly increase, so no key appears twice and a country's number is its place
    // after sorting.
    for (std::int32_t i = 1; i < CountryCount(); ++i)
        ASSERT_LT(CompareShortText(CountryDb.Countries->Record(i - 1), CountryDb.Countries->Record(i)), 0) << i;
    for (std::int32_t i = 1; i < CountryDb.Prefixes->Count(); ++i)
        ASSERT_LT(CountryDb.Prefixes->Compare(CountryDb.Prefixes->Record(i - 1), CountryDb.Prefixes->Record(i)), 0);
    // Each prefix record carries its country number as a 16-bit value at byte 5, and that number
    // must be a valid country index.
    for (std::int32_t i = 0; i < CountryDb.Prefixes->Count(); ++i)
        ASSERT_LT(GetU16(CountryDb.Prefixes->Record(i), 5), CountryCount());
    // WAE-only entities are not countries; "3Y/b" and "3Y/p" are
    EXPECT_EQ(CountryNumberOfPrefix("IT9"), -1);
    // -1 means no country: neither the bare prefix of a WAE-only entity nor its starred cty.dat
    // form is a key.
    EXPECT_EQ(CountryNumberOfPrefix("*IT9"), -1);
    EXPECT_GT(CountryNumberOfPrefix("3Y/b"), 0);
    EXPECT_NE(CountryNumberOfPrefix("3Y/b"), CountryNumberOfPrefix("3Y/p"));
}

TEST_F(DefaultCty, StatesKindsAndUsStates)
{
    TCountryRecord c;
    ASSERT_TRUE(GetCountry(static_cast<std::uint16_t>(CountryNumberOfPrefix("K")), c));
    EXPECT_EQ(c.StatesKind, skUsStates);
    ASSERT_TRUE(GetCountry(static_cast<std::uint16_t>(CountryNumberOfPrefix("KH6")), c));
    EXPECT_EQ(c.StatesKind, skHawaii);
    ASSERT_TRUE(GetCountry(static_cast<std::uint16_t>(CountryNumberOfPrefix("KL")), c));
    EXPECT_EQ(c.StatesKind, skAlaska);
    ASSERT_TRUE(GetCountry(static_cast<std::uint16_t>(CountryNumberOfPrefix("DL")), c));
    EXPECT_EQ(c.StatesKind, skNoState);

    // Record 0 of the states is the empty state, so 50 states give 51 records.
    EXPECT_EQ(CountryDb.States->Count(), 51) << "the 50 states and the empty state 0";
    struct StateZone {
        const char* state;
        int zone;
    };
    for (StateZone s : {StateZone{"CA", 3}, StateZone{"WA", 3}, StateZone{"TX", 4}, StateZone{"IL", 4},
                        StateZone{"NY", 5}, StateZone{"FL", 5}, StateZone{"AK", 1}, StateZone{"HI", 31}}) {
        TUsStateRecord r;
        ASSERT_TRUE(GetState(StateNumber(s.state), r)) << s.state;
        EXPECT_EQ(r.CqZone, s.zone) << s.state;
    }
    // a US QSO with its state: the state's zone
    std::uint8_t state = StateNumber("CA"), zone = 0;
    std::uint16_t country = 0;
    // The supplied state CA decides the zone, giving 3 where W1AW alone resolves to 5.
    LookupCall("W1AW", test::Day(2024, 1, 1), state, country, zone);
    EXPECT_EQ(zone, 3);
    // With state 0, the lookup fills in the state itself for a KH6 call.
    state = 0;
    LookupCall("KH6XYZ", test::Day(2024, 1, 1), state, country, zone);
    EXPECT_EQ(state, StateNumber("HI"));
    // Stations cty.dat lists where they are now (=W1ND(4), =AD7HI(4), =KN4RD(4), =N5HC(5)):
    // with the state of the QSO, the zone of that state (WAZ: Maine 5, Utah 3, Florida 5, New
    // Mexico 4); without one, the file's zone.
    const struct {
        const char* call;
        const char* state;
        int zone, fileZone;
    } moved[] = {{"W1ND", "ME", 5, 4}, {"AD7HI", "UT", 3, 4}, {"KN4RD", "FL", 5, 4}, {"N5HC", "NM", 4, 5}};
    // Each call is looked up twice. With the QSO's state, that state's zone wins over the zone
    // cty.dat gives the call; with state 0, the file's zone stands.
    for (const auto& m : moved) {
        state = StateNumber(m.state);
        LookupCall(m.call, test::Day(2021, 1, 1), state, country, zone);
        EXPECT_EQ(zone, m.zone) << m.call;
        // state is in-out, so it is reset before the second lookup.
        state = 0;
        LookupCall(m.call, test::Day(2021, 1, 1), state, country, zone);
        EXPECT_EQ(zone, m.fileZone) << m.call;
    }
}

TEST(CtyDatReader, OverridesAndErrors)
{
    // One record holds name, CQ and ITU zones, continent, latitude, longitude, UTC offset and
    // primary prefix. A star on the prefix marks it WAE-only and is stripped. The alias list may
    // span lines and ends at the semicolon.
    const auto ents = cty::ParseCtyDat("Somewhere:  14:  28:  EU:   41.90:   -12.43:    -1.0:  *AB1:\n"
                                       "    AB1,=AB1XY(16)[29],\r\n    AB2<1.0/2.0>{AS}~3.0~;\n");
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_TRUE(ents[0].waeOnly);
    EXPECT_EQ(ents[0].prefix, "AB1");
    EXPECT_EQ(ents[0].longitude, -12.43);
    ASSERT_EQ(ents[0].aliases.size(), 3u);
    // =AB1XY is an exact call with its own CQ zone in () and ITU zone in []. AB2 overrides
    // position in <>, continent in {} and UTC offset in ~~.
    EXPECT_TRUE(ents[0].aliases[1].exactCall);
    EXPECT_EQ(ents[0].aliases[1].cqZone, 16);
    EXPECT_EQ(ents[0].aliases[1].ituZone, 29);
    EXPECT_TRUE(ents[0].aliases[2].hasPosition && ents[0].aliases[2].hasContinent && ents[0].aliases[2].hasUtcOffset);
    // Each of these malformed texts makes the parser throw ECtyParseError rather than skip the
    // record.
    for (const char* bad : {"X: 1: 2: EU: 1: 2: 3:\n  A;\n", "X: 1: 2: EU: 1: 2: 3: X:\n  A,\n",
                            "X: a: 2: EU: 1: 2: 3: X:\n  A;\n", "   A;\n", "X: 1: 2: EU: 1: 2: 3: X:\n  A(5;\n",
                            "X: 1: 2: EU: 1: 2: 3: X:\n  A-B;\n"})
        EXPECT_THROW(cty::ParseCtyDat(bad), cty::ECtyParseError) << bad;
}

} // namespace
} // namespace korval

namespace korval {
namespace {

TEST(FreshStart, ShippedDefaultsGiveAWorkingCountryFile)
{
    // a new Korval home receives the shipped files, and the program can then load its country file
    test::TempDir home;
    // The shipped data folder is copied into an empty temporary home, as on a first start, and the
    // country file is loaded from there.
    test::ScopedHome scoped(home.path());
    CopyShippedDefaults(std::string(KORVAL_SOURCE_DIR) + "/data", home.path());
    ASSERT_TRUE(LoadCountryFile(true));
    // JA1ABC must resolve to Japan through the loaded file, and country 1 must have statistics.
    EXPECT_EQ(CountryPrefix(CountryOfCall("JA1ABC", test::Day(2024, 1, 1))), "JA");
    EXPECT_NE(CountryStatistics(1), nullptr);
    LoadWPXDeleted(); // no SAVE/KORVAL.WPX shipped: an empty list, no error
    EXPECT_FALSE(IsDeletedWPXPrefix("JA1"));
    FreeWPXDeleted();
    FreeCountryData(true);
}

TEST(FreshStart, BearingAndDistanceFromTheConfiguredHome)
{
    // Config is global, so it is copied here and restored at the end; the home position set below
    // then does not reach other tests.
    const TConfigRecord saved = Config;
    Config.SetOwnLatitude(48.2);
    Config.SetOwnLongitude(16.4);
    int heading = -1, dist = -1;
    // From home at 48.2 N 16.4 E, a point due north gives heading 0 and a point due south gives
    // 180.
    CalcBearingDistance(true, heading, dist, 60.0, 16.4);
    EXPECT_EQ(heading, 0);
    CalcBearingDistance(true, heading, dist, 10.0, 16.4);
    EXPECT_EQ(heading, 180);
    // With the first argument false, the same southern point gives 0, the opposite direction.
    CalcBearingDistance(false, heading, dist, 10.0, 16.4);
    EXPECT_EQ(heading, 0);
    // The home position itself is at distance 0.
    CalcBearingDistance(true, heading, dist, 48.2, 16.4);
    EXPECT_EQ(dist, 0);
    Config = saved;
}

} // namespace
} // namespace korval
