/*
 * Tests TSpotList with a fixed UTC clock, a stub classifier and an announcer that only records
 * calls. The areas covered are merging repeated reports of one call and band, band and QSX
 * handling, capacity, dating spots across midnight, whole-entry list matching, the binary spot
 * file, text export under different locales, and rechecks after a logged QSO. Each fixture test
 * builds a fresh list from the same three collaborators, and the clock is reset to the default
 * source when the fixture ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/day_number.h"
#include "station/spot_list.h"
#include "test_support.h"

using namespace korval;

namespace {

constexpr std::int64_t kDay = 1737763200;  // 2025-01-25 00:00 UTC

// Pins the UTC clock to one instant; the destructor installs an empty source again so later tests
// see the default clock.
struct Clock {
    explicit Clock(std::int64_t t) { Set(t); }
    ~Clock() { SetUtcClockSource({}); }
    void Set(std::int64_t t) { SetUtcClockSource([t] { return t; }); }
};

struct CountingAnnouncer : TSpotAnnouncer {
    std::vector<std::string> calls;
    void Announce(const TSpotRecord& s) override { calls.push_back(s.call); }
};

// Everything is a new country unless the test says otherwise.
struct Classifier : TSpotClassifier {
    char reason = '1';
    char AwardReason(const TSpotRecord&) override { return reason; }
    // Each rfind(prefix, 0) == 0 is a prefix test: calls starting DL give 230 and zone 14, calls
    // starting K give 291, and anything else gives 0 and zone 5. CountryPrefix maps 230 and 291
    // back to their prefixes.
    int Country(const std::string& call, TDayNumber) override { return call.rfind("DL", 0) == 0 ? 230 : call.rfind("K", 0) == 0 ? 291 : 0; }
    std::string CountryPrefix(int c) override { return c == 230 ? "DL" : c == 291 ? "K" : ""; }
    int CqZone(const std::string& call, TDayNumber) override { return call.rfind("DL", 0) == 0 ? 14 : 5; }
};

// The time is in minutes after midnight, as the text export shows: 600 is written as 10:00.
TSpotRecord Spot(const char* call, double freq, int time, const char* remarks = "CW", double qsx = 0) {
    TSpotRecord s;
    s.call = call;
    s.spotter = "DL1ABC";
    s.frequency = freq;
    s.qsxFrequency = qsx;
    s.time = static_cast<std::uint16_t>(time);
    s.date = EncodeDayNumber(2025, 1, 25);
    s.remarks = remarks;
    return s;
}

template <class F> TSpotListSettings Settings(F change) {
    TSpotListSettings s;
    change(s);
    return s;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SpotListTest : public ::testing::Test {
protected:
    Clock clock{kDay + 12 * 3600};
    Classifier classifier;
    CountingAnnouncer announcer;
    TSpotList list{classifier, &announcer};
};

TEST_F(SpotListTest, ALaterReportReplacesTheListedSpotWithoutAnnouncingAgain) {
    // The later report at 610 replaces the one at 600 in place, and the announcer is not called a
    // second time.
    ASSERT_TRUE(list.AddSpot(Spot("VP8LP", 14025.0, 600)));
    ASSERT_TRUE(list.AddSpot(Spot("VP8LP", 14027.0, 610, "CW UP")));
    ASSERT_EQ(list.spots().size(), 1u);
    EXPECT_DOUBLE_EQ(list.spots()[0].frequency, 14027.0);
    EXPECT_EQ(announcer.calls.size(), 1u);
    EXPECT_FALSE(list.AddSpot(Spot("VP8LP", 14020.0, 590)));  // an older report of it
    EXPECT_FALSE(list.AddSpot(Spot("VP8LP", 14027.0, 610, "CW UP")));  // the same report again
    EXPECT_TRUE(list.AddSpot(Spot("VP8LP", 7005.0, 620)));  // another band is another spot
    EXPECT_EQ(list.spots().size(), 2u);
    EXPECT_EQ(announcer.calls.size(), 2u);
}

TEST_F(SpotListTest, AMicrowaveSpotGetsTheLastBand) {
    ASSERT_TRUE(list.AddSpot(Spot("GB3CCX/B", 10368961.9, 1045)));  // a 10 GHz beacon
    EXPECT_EQ(list.spots()[0].band, 15);
}

TEST_F(SpotListTest, ShortQsxIsTakenAsLowDigitsOrDropped) {
    // A QSX of 225 is read as the low digits of 14195, giving 14225. A value of 3700 cannot be
    // read that way, so it is cleared and the remarks get a "QSX? " prefix. A full 14230 is kept
    // as it is.
    TSpotRecord s = Spot("K1ABC", 14195.0, 600, "QSX 225", 225);
    TSpotList::FixShortQsx(s);
    EXPECT_DOUBLE_EQ(s.qsxFrequency, 14225.0);
    s = Spot("K1ABC", 14195.0, 600, "QSX 3700", 3700);
    TSpotList::FixShortQsx(s);
    EXPECT_EQ(s.qsxFrequency, 0.0);
    EXPECT_EQ(s.remarks, "QSX? QSX 3700");
    s = Spot("K1ABC", 14195.0, 600, "QSX 14230", 14230);
    TSpotList::FixShortQsx(s);
    EXPECT_DOUBLE_EQ(s.qsxFrequency, 14230.0);
}

TEST_F(SpotListTest, CapacityIsNeverExceededAndBelowOneMeansOne) {
    list.SetSettings(Settings([](auto& c) { c.capacity = 100; }));
    // One hundred fifty spots pass through a list of 100, so the first fifty, K0AB to K49AB, are
    // evicted oldest first.
    for (int i = 0; i < 150; ++i) {
        list.AddSpot(Spot(("K" + std::to_string(i) + "AB").c_str(), 14000.0 + i, i));
        ASSERT_LE(list.spots().size(), 100u);
    }
    EXPECT_EQ(list.spots().front().call, "K50AB");  // the oldest went first
    list.SetSettings(Settings([](auto& c) { c.capacity = 0; }));
    EXPECT_TRUE(list.AddSpot(Spot("VP8LP", 14025.0, 800)));
    EXPECT_EQ(list.spots().size(), 1u);
}

TEST_F(SpotListTest, SpotsAreDatedAcrossMidnight) {
    // A 23:59 spot seen at 00:05 belongs to the previous day. A 00:03 spot seen at 23:58 belongs
    // to the next day. A spot with no time takes the clock's minute, 10, and today's date.
    clock.Set(kDay + 5 * 60);  // 00:05
    TSpotRecord s = Spot("K1ABC", 14025.0, 23 * 60 + 59);
    s.date = NoDate;
    list.AddSpot(s);
    EXPECT_EQ(list.spots()[0].date, EncodeDayNumber(2025, 1, 24));
    clock.Set(kDay - 2 * 60);  // 23:58 the day before
    s = Spot("DL1XYZ", 14025.0, 3);
    s.date = NoDate;
    list.AddSpot(s);
    EXPECT_EQ(list.spots().back().date, EncodeDayNumber(2025, 1, 25));
    clock.Set(kDay + 10 * 60);  // 00:10: a spot without time is as of now, today
    s = Spot("VP8LP", 7005.0, NoSpotTime);
    s.date = NoDate;
    list.AddSpot(s);
    auto it = std::find_if(list.spots().begin(), list.spots().end(), [](auto& r) { return r.call == "VP8LP"; });
    ASSERT_NE(it, list.spots().end());
    EXPECT_EQ(it->date, EncodeDayNumber(2025, 1, 25));
    EXPECT_EQ(it->time, 10);
}

TEST_F(SpotListTest, AlertAndSpotterListsMatchWholeEntries) {
    // Entries are matched whole after the space following a comma is skipped, so "XK1ABC" does not
    // match K1ABC and "VK" does not match K.
    EXPECT_TRUE(TSpotList::InCommaList("XK1ABC, K1ABC", "K1ABC"));
    EXPECT_FALSE(TSpotList::InCommaList("XK1ABC,", "K1ABC"));
    EXPECT_FALSE(TSpotList::InCommaList("VK,DL", "K"));
    classifier.reason = '5';
    list.SetSettings(Settings([](auto& c) {
        c.callsignAlert = "XK1ABC";
        // The "#14" entry matches by CQ zone: spotter DL1ABC is in zone 14, so the spot is
        // accepted, while the announcer stays silent.
        c.okPrefixes = "VK,#14";
        c.dxAlert = 0;
    }));
    list.AddSpot(Spot("K1ABC", 14025.0, 600));
    EXPECT_EQ(list.spots()[0].reason, '5');  // DL spotter: zone 14 is listed
    EXPECT_TRUE(announcer.calls.empty());
    list.SetSettings(Settings([](auto& c) {
        c.ignoreGray = true;
        c.okPrefixes = "VK";
        c.dxAlert = 0;
    }));
    TSpotRecord fromK = Spot("VP8LP", 14025.0, 600);
    fromK.spotter = "K1XX-2";
    // The spotter starts with K, which is zone 5 and not the listed "VK" prefix, so the spot is
    // gray, and with ignoreGray set AddSpot refuses it.
    EXPECT_FALSE(list.AddSpot(fromK));  // K is not VK: the spot is gray and dropped
}

TEST_F(SpotListTest, SpotFileRoundTripsAndDamagedFilesAreRefused) {
    test::TempDir dir;
    const std::string f1 = dir.file("KORVAL.PUT"), f2 = dir.file("B.PUT"), f3 = dir.file("C.PUT");
    list.AddSpot(Spot("VP8LP", 14025.0, 600, "CW UP 2", 14027.0));
    list.AddSpot(Spot("K1ABC", 7005.5, 610));
    list.Save(f1);
    std::string bytes = ReadAll(f1);
    // The file is a 6-byte header followed by fixed-size records; the last test shows a record is
    // 89 bytes.
    ASSERT_EQ(bytes.size(), 6 + 2 * TSpotRecord::Size);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x05SPOTB"));

    // Loading, rechecking and saving again must reproduce the file byte for byte, which the f2 and
    // f3 comparison checks.
    auto reload = [&](const std::string& from, const std::string& to) {
        TSpotList other(classifier, nullptr);
        EXPECT_EQ(other.Load(from), TSpotFileResult::Loaded);
        other.RecheckAllSpots();
        other.Save(to);
        return other.spots();
    };
    auto loaded = reload(f1, f2);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].call, "VP8LP");
    EXPECT_DOUBLE_EQ(loaded[0].qsxFrequency, 14027.0);
    EXPECT_EQ(loaded[0].remarks, "CW UP 2");
    reload(f2, f3);
    EXPECT_EQ(ReadAll(f2), ReadAll(f3));

    auto write = [&](const std::string& content) {
        std::ofstream(f2, std::ios::binary | std::ios::trunc) << content;
    };
    TSpotList other(classifier, nullptr);
    write(bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(other.Load(f2), TSpotFileResult::Damaged);
    std::string badLength = bytes;
    // Offset 18 of a record holds the call's length (5 for VP8LP in the last test); 200 cannot
    // fit, so the file is damaged.
    badLength[6 + 18] = static_cast<char>(200);
    write(badLength);
    EXPECT_EQ(other.Load(f2), TSpotFileResult::Damaged);
    write("\x05SPOTX" + bytes.substr(6));
    EXPECT_EQ(other.Load(f2), TSpotFileResult::Incompatible);
    write("\x05SP");
    EXPECT_EQ(other.Load(f2), TSpotFileResult::TooShort);
    // No failed Load leaves spots behind in the list.
    EXPECT_TRUE(other.spots().empty());

    list.Clear();
    // Saving an empty list removes the existing file instead of writing just a header.
    list.Save(f1);
    EXPECT_FALSE(std::filesystem::exists(f1));
}

TEST_F(SpotListTest, SpotsAsTextWriteTheFrequencyWithAPointInEveryDesktopLocale) {
    list.AddSpot(Spot("VP8LP", 14025.5, 600, "CW UP 2"));
    // Locales that use a decimal comma must still produce "14025.5", so the text stays parseable
    // as comma-separated fields.
    for (const char* locale : test::kDesktopLocales) {
        test::ScopedLocale scoped(locale);
        ASSERT_TRUE(scoped.Ok()) << locale << " is not installed (scripts/deps.sh generates it)";
        EXPECT_EQ(list.SpotsAsText(), "25-Jan-2025,10:00,VP8LP,14025.5,CW,DL1ABC,\"CW UP 2\"\n") << locale;
    }
}

TEST_F(SpotListTest, ALoggedQsoRechecksOnlyTheSpotsOfItsCountryAndUnknownOnes) {
    list.SetSettings(Settings([](TSpotListSettings& s) { s.ignoreGray = true; }));
    ASSERT_TRUE(list.AddSpot(Spot("DL7XX", 14025.0, 600)));
    ASSERT_TRUE(list.AddSpot(Spot("K1ABC", 14030.0, 601)));
    ASSERT_TRUE(list.AddSpot(Spot("ZZ9ZZ", 14035.0, 602)));  // no known country
    // After the QSO the classifier calls every spot '6'. Only the country 230 spot and the
    // unknown-country spot are rechecked and dropped, while K1ABC keeps its old reason.
    classifier.reason = '6';  // the QSO made every spot uninteresting, but only some are asked
    list.RecheckSpotsForCountry(230);
    ASSERT_EQ(list.spots().size(), 1u);
    EXPECT_EQ(list.spots()[0].call, "K1ABC");
    EXPECT_EQ(list.spots()[0].reason, '1');
}

TEST(SpotRecordBytes, SizeAndOffsets) {
    TSpotRecord s;
    s.call = "VP8LP";
    s.reason = '3';
    s.time = 0x0102;
    s.arrival = 7;
    auto b = s.toBytes();
    EXPECT_EQ(b.size(), 89u);
    // Offsets in the 89 bytes: the call length is at 18, the reason at 46, and the time's low byte
    // at 49 (0x0102 stores 0x02 first). The arrival value is at 85.
    EXPECT_EQ(b[18], 5);
    EXPECT_EQ(b[46], '3');
    EXPECT_EQ(b[49], 0x02);
    EXPECT_EQ(b[85], 7);
}

} // namespace
