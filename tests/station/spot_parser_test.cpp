/*
 * Checks the spot parser against a table of cluster lines. Each LineCase pairs a line with the
 * fields a parse must yield, or with spot false when the parser must refuse it. The parameterized
 * test parses every case under each desktop locale, with the UTC clock pinned so that a date
 * without a year gets a known year. The remaining tests cover a parser built on a catch-all
 * template, cutting of very long lines, and TSpotLineQueue. The queue only collects lines in
 * AddPendingLine; ProcessPendingLines then parses them, passing spots and talk to two callbacks
 * and announcing a drained burst through the update sink.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/day_number.h"
#include "station/spot_line_queue.h"
#include "station/spot_parser.h"
#include "test_support.h"

using namespace korval;

namespace {

// 2025-01-25 12:00 UTC: dates without a year take 2025.
class FixedClock {
public:
    // Installs a clock source that always returns the same count of seconds, so year inference
    // does not depend on the day the tests run; the destructor passes an empty source so that no
    // later test keeps this clock.
    FixedClock() { SetUtcClockSource([] { return std::int64_t{1737806400}; }); }
    ~FixedClock() { SetUtcClockSource({}); }
};

// Members are filled by position, so a case that wants remarks or a QSX value must also spell out
// spotter, time and the three date parts. The defaults are what a parse must leave in a field the
// line does not carry.
struct LineCase {
    const char* name;
    const char* line;
    bool spot;
    double freq = 0;
    const char* call = "";
    const char* spotter = "";
    // Minutes after midnight UTC: 2132Z gives 21 * 60 + 32 = 1292, and 1505Z gives 905.
    int time = NoSpotTime;
    // With y set, the parsed date must equal EncodeDayNumber(y, m, d); with y 0 it must be NoDate.
    int y = 0, m = 0, d = 0;  // 0: no date
    // Compared upper-cased, with inner blanks kept and with the time and anything after it left
    // out (the JO70 after 1328Z is not in the remarks).
    const char* remarks = "";
    // Derived from the remarks: "UP 2" on 14025.0 gives 14027.0, "dn 5" on 3795.0 gives 3790.0,
    // "QSX 14225" gives 14225 as it stands; 0 when no keyword stands as a word of its own.
    double qsx = 0;
};


// Where the lines come from:
//  [dh1tw] DXSpider/AR-Cluster node output kept as fixtures in dh1tw/DX-Cluster-Parser, testing.py
//  [rbn]   Reverse Beacon Network telnet lines quoted in public logger sources on GitHub
//          (a Pascal contest logger's comments and a Go RBN client's comments)
//  [cc]    CC Cluster node lines with the trailing locator, quoted in a public Python test script
//  [hamclock] HamClock's cluster parser comment (generic cluster server)
//  [kisset] prowl/kisset DXSpot.java comment (a DXSpider FT8 line with no time field)
//  [layout] show/dx listing lines written in DXSpider's and AR-Cluster's column layout
//  Talk/WWV/WCY lines: [dh1tw] fixtures and a DXSpider PC93 formatter's test.
const LineCase kLines[] = {
    {"dh1tw_1", "DX de CT3FW:     21004.8  HC2AO        599 TKS(CW)QSL READ,QRZ.COM    2132Z", true, 21004.8, "HC2AO",
     "CT3FW", 21 * 60 + 32, 0, 0, 0, "599 TKS(CW)QSL READ,QRZ.COM"},
    {"dh1tw_2", "DX de DL6NAA: 10368887.0  DL7VTX/B     55s in JO50VFjo62 never hrd B4 1505Z", true, 10368887.0,
     "DL7VTX/B", "DL6NAA", 15 * 60 + 5, 0, 0, 0, "55S IN JO50VFJO62 NEVER HRD B4"},
    {"dh1tw_3", "DX de CT3FW:     21004.8  IDIOT        599 TKS(CW)QSL READ,QRZ.COM    2132Z", true, 21004.8, "IDIOT",
     "CT3FW", 1292, 0, 0, 0, "599 TKS(CW)QSL READ,QRZ.COM"},
    {"dh1tw_4_locator_after_time", "DX de OK1TEH:   144000.0  C0NTEST      -> www.darkside.cz/qrv.php     1328Z JO70",
     true, 144000.0, "C0NTEST", "OK1TEH", 13 * 60 + 28, 0, 0, 0, "-> WWW.DARKSIDE.CZ/QRV.PHP"},
    {"dh1tw_5", "DX de DK7UK:     50099.0  EA5/ON4CAU   JN48QT<ES>IM98 QRP 5W LOOP ANT 1206Z", true, 50099.0, "EA5/ON4CAU",
     "DK7UK", 726, 0, 0, 0, "JN48QT<ES>IM98 QRP 5W LOOP ANT"},
    {"dh1tw_6", "DX de UA3ZBK:    14170.0  UR8EW/QRP    POWER 2-GU81+SPYDER            1211Z", true, 14170.0, "UR8EW/QRP",
     "UA3ZBK", 731, 0, 0, 0, "POWER 2-GU81+SPYDER"},
    {"dh1tw_7_no_colon", "DX de 9K2/K2SES  14205.0  DK0HY                                       0921Z", true, 14205.0,
     "DK0HY", "9K2/K2SES", 9 * 60 + 21},
    {"dh1tw_8_no_blank", "DX de DK1CS:9330368887.0  DL7VTX/B                                    1505Z", true, 9330368887.0,
     "DL7VTX/B", "DK1CS", 905},
    {"dh1tw_9_four_char_freq", "DX de DH1TW:        23.0  DS1TW                                       1505Z", true, 23.0, "DS1TW",
     "DH1TW", 905},
    {"dh1tw_10_no_colon", "DX de DH1TW    234.0  DS1TW                                          1505Z", true, 234.0, "DS1TW",
     "DH1TW", 905},
    // A server's show/dx-style announcement: no colon after the spotter, a 10 GHz beacon.
    {"no_colon_10ghz_beacon", "DX de GW3TKH  10368961.9  GB3CCX/B     IO82 559 QSB                  1745Z", true, 10368961.9,
     "GB3CCX/B", "GW3TKH", 17 * 60 + 45, 0, 0, 0, "IO82 559 QSB"},
    {"dh1tw_11", "DX de DH1TW:       234.0  DS1TW                                       1505Z", true, 234.0, "DS1TW", "DH1TW", 905},
    {"dh1tw_12", "DX de DH1TW:     50105.0  ZD6DYA                                      1505Z", true, 50105.0, "ZD6DYA", "DH1TW", 905},
    {"rbn_w1nt_node_suffix", "DX de W1NT-6-#:  14045.0  V3MIWTJ      CW 16 dB 21 WPM CQ             1208Z", true, 14045.0,
     "V3MIWTJ", "W1NT-6-#", 728, 0, 0, 0, "CW 16 DB 21 WPM CQ"},
    {"rbn_w3lpl", "DX de W3LPL-#:   14010.6  SM5DYC       CW 14 dB 22 WPM CQ             1208Z", true, 14010.6, "SM5DYC",
     "W3LPL-#", 728, 0, 0, 0, "CW 14 DB 22 WPM CQ"},
    {"rbn_g4zfe", "DX de G4ZFE-#: 10111.0 LZ2PC CW 11 dB 22 WPM CQ 1928Z", true, 10111.0, "LZ2PC", "G4ZFE-#", 19 * 60 + 28, 0, 0,
     0, "CW 11 DB 22 WPM CQ"},
    {"cc_locator_and_zone", "DX de DJ5LA:     24891.0  VP2VI        QSX 24892.30  CW                FK78 1442Z JO44", true,
     24891.0, "VP2VI", "DJ5LA", 14 * 60 + 42, 0, 0, 0, "QSX 24892.30  CW                F", 24892.3},
    {"cc_usb", "DX de KC1LAA:    28471.0  CX7RM        USB                           14 1442Z  8", true, 28471.0, "CX7RM",
     "KC1LAA", 882, 0, 0, 0, "USB                           14"},
    {"hamclock", "DX de KD0AA:     18100.0  JR1FYS       FT8 LOUD in FL!                2156Z EL98", true, 18100.0, "JR1FYS",
     "KD0AA", 21 * 60 + 56, 0, 0, 0, "FT8 LOUD IN FL!"},
    {"kisset_no_time", "DX de G4ABC:     14074.0  EA1AHA        FT8   0 dB  1236 Hz", false},
    // Listing lines (show/dx): frequency, call, date, time, remarks, spotter in angle brackets.
    {"layout_spider_listing", "  14195.0 HC2AO       25-Jan-2025 2132Z 599 TKS QSL READ  <CT3FW>", true, 14195.0, "HC2AO",
     "CT3FW", 1292, 2025, 1, 25, "599 TKS QSL READ"},
    {"layout_spider_one_digit_day", "   7005.0 VP8LP        5-Jan-2025 0101Z up 2            <G3SXW>", true, 7005.0, "VP8LP",
     "G3SXW", 61, 2025, 1, 5, "UP 2", 7007.0},
    {"layout_two_digit_year", "  21025.0 JY4CI       24-Dec-24 2359Z                   <DL1ABC-2>", true, 21025.0, "JY4CI",
     "DL1ABC-2", 1439, 2024, 12, 24, ""},
    {"layout_numeric_date", "  14025.0 K1ABC       25/01/2025 1234Z cq contest      <W1AW>", true, 14025.0, "K1ABC", "W1AW", 754,
     2025, 1, 25, "CQ CONTEST"},
    {"layout_month_first", "  14025.0 K1ABC       Jan 25 2025 1234Z cq             <W1AW>", true, 14025.0, "K1ABC", "W1AW", 754,
     2025, 1, 25, "CQ"},
    {"layout_no_year_takes_clock_year", "  14025.0 K1ABC       25-Jan 1234Z cq           <W1AW>", true, 14025.0, "K1ABC", "W1AW",
     754, 2025, 1, 25, "CQ"},
    // Talk, bulletins and node chatter: never spots.
    {"talk_to_all", "To ALL de IK8CNT: UA4WHX pse beaming south        ", false},
    {"talk_to_all_2", "To ALL de DL5ML: to DX0HQ pse lsn for EU        ", false},
    {"talk_pc93", "To ALL de IZ7AUH-6: hello", false},
    {"wwv", "WWV de VE7CC <09>:   SFI=113, A=18, K=2, Minor w/G1 -> No Storms", false},
    {"wwv_2", "WWV de W0MU <18Z> : SFI=163, A=9, K=3, No Storms -> No Storms", false},
    {"wcy", "WCY de DK0WCY-2 <20> : K=3 expK=3 A=23 R=88 SFI=113 SA=eru GMF=min Au=no", false},
    {"node_chatter", "Local users: 518", false},
    {"node_chatter_2", "To see FT8 spots you MUST enter SET/FT8", false},
    // Shapes the templates are defined by.
    {"qsx_up_offset", "DX de W1AW:     14025.0  K1ABC        UP 2                     1234Z", true, 14025.0, "K1ABC", "W1AW", 754,
     0, 0, 0, "UP 2", 14027.0},
    {"qsx_absolute", "DX de W1AW:     14195.0  K1ABC        QSX 14225                1234Z", true, 14195.0, "K1ABC", "W1AW", 754,
     0, 0, 0, "QSX 14225", 14225.0},
    {"qsx_small_without_direction", "DX de W1AW:     14195.0  K1ABC        QSX 5                    1234Z", true, 14195.0,
     "K1ABC", "W1AW", 754, 0, 0, 0, "QSX 5", 5.0},
    {"qsx_keyword_order", "DX de W1AW:     14195.0  K1ABC        UP 5 QSX 14230           1234Z", true, 14195.0, "K1ABC", "W1AW",
     754, 0, 0, 0, "UP 5 QSX 14230", 14230.0},
    {"qsx_down", "DX de W1AW:     3795.0  K1ABC        dn 5                    1234Z", true, 3795.0, "K1ABC", "W1AW", 754, 0, 0,
     0, "DN 5", 3790.0},
    // Keywords are words of their own (digits may follow at once); a number that runs into
    // letters is no frequency.
    {"qsx_up_inside_group", "DX de W1AW:     14260.0  K1ABC        IOTA GROUP 2             1234Z", true, 14260.0, "K1ABC",
     "W1AW", 754, 0, 0, 0, "IOTA GROUP 2", 0},
    {"qsx_wkd_power", "DX de W1AW:     14243.0  K1ABC        TNX QSO WKD 100W         1234Z", true, 14243.0, "K1ABC", "W1AW",
     754, 0, 0, 0, "TNX QSO WKD 100W", 0},
    {"qsx_up_without_blank", "DX de W1AW:     14025.0  K1ABC        CQ UP2                   1234Z", true, 14025.0, "K1ABC",
     "W1AW", 754, 0, 0, 0, "CQ UP2", 14027.0},
    {"qsx_after_a_dash", "DX de W1AW:     7005.0  K1ABC        5NN-UP 1.5               1234Z", true, 7005.0, "K1ABC",
     "W1AW", 754, 0, 0, 0, "5NN-UP 1.5", 7006.5},
    {"qsx_setup_is_no_up", "DX de W1AW:     14025.0  K1ABC        NEW SETUP 5              1234Z", true, 14025.0, "K1ABC",
     "W1AW", 754, 0, 0, 0, "NEW SETUP 5", 0},
    {"no_time_fits_none", "DX de W1AW:     14025.0  K1ABC        UP 2", false},
    {"dx_template_ends_after_freq", "DX K1ABC 14025.0", true, 14025.0, "K1ABC"},
    {"dx_template_with_remarks", "DX K1ABC 14025.0 cq cq", true, 14025.0, "K1ABC", "", NoSpotTime, 0, 0, 0, "CQ CQ"},
    {"eight_chars", "DX K1A 1", false},
    {"nine_chars_tried", "DX KA1 14", false},
    {"freq_three_chars", "DX de W1AW:     7.0  K1ABC        cq                1234Z", false},
    {"freq_four_chars", "DX de W1AW:     14.0  K1ABC        cq                1234Z", true, 14.0, "K1ABC", "W1AW", 754, 0, 0, 0,
     "CQ"},
    {"call_thirteen_chars", "DX de W1AW:     14025.0  VP2E/DL2001IRT cq          1234Z", false},
    {"call_twelve_chars", "DX de W1AW:     14025.0  VP2E/DL2001I cq            1234Z", true, 14025.0, "VP2E/DL2001I", "W1AW",
     754, 0, 0, 0, "CQ"},
    {"call_two_chars", "DX de W1AW:     14025.0  K1        cq                 1234Z", false},
    {"call_digits_only", "DX de W1AW:     14025.0  12345        cq             1234Z", false},
    {"lower_case_line", "dx de w1aw:     14025.0  k1abc        cq             1234z", true, 14025.0, "K1ABC", "W1AW", 754, 0, 0,
     0, "CQ"},
    // Refused values: the line is then no spot.
    {"time_9999", "DX de W1AW:     14025.0  K1ABC        cq             9999Z", false},
    {"time_2360", "DX de W1AW:     14025.0  K1ABC        cq             2360Z", false},
    {"date_99_99", "  14025.0 K1ABC       99/99/2025 1234Z cq      <W1AW>", false},
    {"date_31_feb", "  14025.0 K1ABC       31-Feb-2025 1234Z cq      <W1AW>", false},
    {"freq_dotted_quad", "DX de W1AW:     1.2.3.4  K1ABC        cq             1234Z", false},
    // A month name in the remarks is no date: the date element here is numeric.
    {"month_word_in_remarks", "  14025.0 K1ABC       25/01/2025 1234Z DECENT SIGS    <W1AW>", true, 14025.0, "K1ABC", "W1AW",
     754, 2025, 1, 25, "DECENT SIGS"},
};

// Empty fixture; the instantiation below turns each kLines entry into a test of its own.
class SpotLines : public ::testing::TestWithParam<LineCase> {};

// Under every desktop locale: the frequencies on a cluster's lines have a point, whatever the
// desktop writes.
TEST_P(SpotLines, MapToFieldsOrAreNoSpot) {
    // Must live through every parse in the loop: layout_no_year_takes_clock_year expects the
    // pinned year.
    FixedClock clock;
    const LineCase& c = GetParam();
    // Runs the same case under every desktop locale, because a locale with a decimal comma must
    // not change how "14025.0" is read.
    for (const char* locale : test::kDesktopLocales) {
        test::ScopedLocale scoped(locale);
        // Fails outright instead of letting the case pass without the locale ever being applied.
        ASSERT_TRUE(scoped.Ok()) << locale << " is not installed (scripts/deps.sh generates it)";
        SCOPED_TRACE(locale);
        // A fresh parser and record for each locale, so nothing left from a parse under an earlier
        // locale can make a later check pass.
        TSpotParser parser;
        TSpotRecord s;
        // Stops the case at a wrong accept or refuse, since the field checks below would then
        // compare garbage.
        ASSERT_EQ(parser.ParseLine(c.line, s), c.spot) << c.line;
        // A refused line has no fields to compare; the return also leaves the locale loop, so the
        // refusal itself is checked under the first locale.
        if (!c.spot) return;
        // EXPECT_DOUBLE_EQ allows only a few units of rounding, so the frequency must come out of
        // the text with its point read as the decimal separator.
        EXPECT_DOUBLE_EQ(s.frequency, c.freq);
        EXPECT_EQ(s.call, c.call);
        EXPECT_EQ(s.spotter, c.spotter);
        EXPECT_EQ(s.time, c.time);
        EXPECT_EQ(s.date, c.y ? EncodeDayNumber(c.y, c.m, c.d) : NoDate);
        EXPECT_EQ(s.remarks, c.remarks);
        // A tolerance rather than exact equality, because the QSX value is computed by adding or
        // subtracting an offset from the frequency.
        EXPECT_NEAR(s.qsxFrequency, c.qsx, 1e-9);
    }
}

// The name lambda makes each case's name the test's name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ClusterLines, SpotLines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpotParser, StarAcceptsAnyLineAndLongLinesAreCutSafely) {
    // The first of the four template strings takes DX, a call and then anything at all; the other
    // three are left empty.
    TSpotParser star({"DX|c|*", "", "", ""});
    TSpotRecord s;
    // "!!!! anything at all" would fit none of the default shapes, yet the star accepts it and the
    // call is still filled in.
    EXPECT_TRUE(star.ParseLine("DX K1ABC !!!! anything at all", s));
    EXPECT_EQ(s.call, "K1ABC");

    TSpotParser parser;
    // The line is 344 characters long with 1234Z starting at character 339; it is refused, so the
    // cut falls before that time.
    std::string line300 = "DX de W1AW:     14025.0  K1ABC        " + std::string(300, 'X') + " 1234Z";
    EXPECT_FALSE(parser.ParseLine(line300, s));  // the time lies past the cut
    std::string head = "DX de W1AW:     14025.0  K1ABC        cq 1234Z ";
    // Here the time ends at character 46, so the cut keeps at least that much. The Ys beyond it
    // never reach the remarks, which come out as "CQ".
    EXPECT_TRUE(parser.ParseLine(head + std::string(10 * 1024, 'Y'), s));
    EXPECT_EQ(s.call, "K1ABC");
    EXPECT_EQ(s.remarks, "CQ");  // the time is found from the right, before the cut
    // Trailing blanks after the time are neither remarks nor a reason to refuse the line.
    EXPECT_TRUE(parser.ParseLine(head + std::string(300, ' '), s));
    EXPECT_EQ(s.time, 754);
    EXPECT_EQ(s.remarks, "CQ");
    // A long line of blanks only has no time and no call, so it is refused.
    EXPECT_FALSE(parser.ParseLine(std::string(10 * 1024, ' '), s));
}

// spot-one-char-comment.txt (from the fuzzing round): three spots whose comments are "X", "?" and
// "XY"; the first two were no spots at all. Fed line by line as the cluster terminals feed them.
TEST(SpotLineQueue, SpotsWithACommentOfOneCharacterAreRead) {
    // Pins the year, as in the table test, so these lines parse the same way on any day.
    FixedClock clock;
    // Binary mode keeps the file's bytes as they are; getline splits only on newline, so a
    // carriage return before it stays in the line the queue gets.
    std::ifstream in(std::string(KORVAL_TEST_DATA) + "/spot-one-char-comment.txt", std::ios::binary);
    TSpotParser parser;
    std::vector<TSpotRecord> spots;
    // The second callback takes talk lines; this test ignores them.
    TSpotLineQueue q(parser, [&](const TSpotRecord& s) { spots.push_back(s); }, [](const std::string&) {});
    // AddPendingLine only queues the line; nothing is parsed until ProcessPendingLines.
    for (std::string line; std::getline(in, line);) q.AddPendingLine(line);
    q.ProcessPendingLines();
    // ASSERT so that the loop below never indexes past the collected spots.
    ASSERT_EQ(spots.size(), 3u);
    const char* remarks[] = {"X", "?", "XY"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(spots[i].call, "JA9WXG");
        EXPECT_DOUBLE_EQ(spots[i].frequency, 14025.0);
        EXPECT_EQ(spots[i].time, 21 * 60 + 12);
        EXPECT_EQ(spots[i].remarks, remarks[i]);
    }
}

TEST(SpotLineQueue, DrainsABurstRoutesTalkAndDropsWhilePaused) {
    TSpotParser parser;
    int spots = 0, suspends = 0, resumes = 0;
    std::vector<std::string> talk;
    TSpotLineQueue q(parser, [&](const TSpotRecord&) { ++spots; }, [&](const std::string& l) { talk.push_back(l); });
    // The sink gets true when a drain starts and false when it ends; the counts below show one
    // pair for the whole burst of 501 lines, not one per line.
    q.setUpdateSink([&](bool suspend) { (suspend ? suspends : resumes)++; });
    // With talk action 1 a talk line goes to the talk callback; action 0 later stops that.
    q.setTalkAction(1);
    // 500 identical lines are all delivered: the queue does not drop duplicates.
    for (int i = 0; i < 500; ++i) q.AddPendingLine("DX de W3LPL-#:   14010.6  SM5DYC       CW 14 dB 22 WPM CQ  1208Z");
    q.AddPendingLine("To ALL de IK8CNT: UA4WHX pse beaming south");
    q.ProcessPendingLines();
    EXPECT_EQ(spots, 500);
    ASSERT_EQ(talk.size(), 1u);
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);
    // A drain leaves nothing pending.
    EXPECT_EQ(q.pending(), 0u);

    // While paused, AddPendingLine discards the line instead of keeping it; pending stays 0, so it
    // is not delivered after the pause either.
    q.setPaused(true);
    q.AddPendingLine("DX de W3LPL-#:   14010.6  SM5DYC       CW 14 dB 22 WPM CQ  1208Z");
    EXPECT_EQ(q.pending(), 0u);
    q.setPaused(false);
    q.setTalkAction(0);
    q.AddPendingLine("To ALL de IK8CNT: hello");
    q.ProcessPendingLines();
    // The talk line was still drained, but with action 0 the callback never saw it.
    EXPECT_EQ(talk.size(), 1u);  // talk action off: not handed on
}

} // namespace
