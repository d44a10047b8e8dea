// The per-entity reports (IOTA, counties, VUCC, custom award), the rate sheet and the report
// file, on crafted logs whose lines were worked out by hand.
#include "report_fixture.h"

#include "exchange/rate_report.h"
#include "exchange/small_report.h"
#include "base/string_utils.h"
#include "logbook/qso_entry.h"
#include "test_support.h"

using namespace korval;
using namespace korval::test;

// EU005: confirmed on 20m, worked later on 40m; EU001 (not in the reference list): only a QSO
// with report received 0, which counts as worked; NA046: in the reference list, never worked.
class IotaReportTest : public ReportTest {
protected:
    // Inserts NA046 straight into the IOTA reference data, so it can only show up in the full and
    // needed listings. The QSO with report received 0 makes EU001 a worked-only entity.
    // SetFlags(false, false) comes last, so that a later Modified() check sees only what a report
    // changes and not what these inserts did.
    void SetUp() override
    {
        ReportTest::SetUp();
        const TIotaRecord unworked{"NA046", -73.0, 40.8, "Long Island"};
        CountryDb.Iota->InsertRecord(unworked.ToBytes().data());
        // The true argument marks this QSO as confirmed. Keeping its pointer lets the submission
        // and browse tests check this one record.
        confirmed = Add({"G3AAA", Day(2020, 1, 1), 0, 5, mdCW, true}, [](TQsoRecord& q) { q.Iota = "EU005"; });
        Add({"G3BBB", Day(2021, 1, 1), 0, 3, mdCW}, [](TQsoRecord& q) { q.Iota = "EU005"; });
        Add({"G3CCC", Day(2020, 1, 1), 0, 5, mdCW}, [](TQsoRecord& q) {
            q.Iota = "EU001";
            q.RstRcvd = 0;
        });
        log->SetFlags(false, false);
    }
    // Set by SetUp to the confirmed 20m EU005 QSO. It stays null until SetUp has run.
    TQsoRecord* confirmed = nullptr;
};

// EU005 has two QSOs: a confirmed one on band 5 (20m) in 2020 and a worked one on band 3 (40m) in
// 2021. The listing keeps only the confirmed one, with status C. The full listing adds NA046 from
// the reference list with empty QSO fields. The needed listing drops EU005 because it is
// confirmed, and keeps worked EU001 and unworked NA046.
TEST_F(IotaReportTest, ListingsKeepTheBestQsoOfEachEntity)
{
    TIOTAReport worked(log.get(), srListing);
    worked.MakeReport();
    EXPECT_EQ(worked.Heading.Title, "IOTA Listing");
    EXPECT_EQ(worked.Heading.HeadingLine(), "Nr\tIOTA\tName\tCallsign\tDate\tBand\tStatus");
    // EU001 has no entry in the reference list, so its name cell reads "** UNKNOWN **".
    const std::string eu001 = "EU001\t** UNKNOWN **\tG3CCC\t01-Jan-2020\t20m\tW";
    const std::string eu005 = "EU005\tGreat Britain\tG3AAA\t01-Jan-2020\t20m\tC";
    EXPECT_EQ(worked.Lines, (std::vector<std::string>{"1\t" + eu001, "2\t" + eu005}))
        << "an entity whose only QSO has no report received is worked";

    TIOTAReport full(log.get(), srFullListing);
    full.MakeReport();
    EXPECT_EQ(full.Lines, (std::vector<std::string>{"1\t" + eu001, "2\t" + eu005, "3\tNA046\tLong Island\t"}));

    TIOTAReport needed(log.get(), srNeededListing);
    needed.MakeReport();
    EXPECT_EQ(needed.Lines, (std::vector<std::string>{"1\t" + eu001, "2\tNA046\tLong Island\t"}));
}

// There is one key column and 14 band columns. Band n fills field n of the row, so the 40m QSO
// (band 3) puts W in field 3 and the 20m QSO (band 5) puts C in field 5. Every other band cell
// holds the same filler byte.
TEST_F(IotaReportTest, BandAndModeListingsShowTheStatusPerColumn)
{
    TIOTAReport bands(log.get(), srBandListing);
    bands.MakeReport();
    EXPECT_EQ(bands.Heading.ColumnCount(), 1 + 14) << "no Sat column";
    EXPECT_EQ(bands.Lines[1], "EU005\t\xB7\t\xB7\tW\t\xB7\tC\t\xB7\t\xB7\t\xB7\t\xB7\t\xB7\t\xB7\t\xB7\t\xB7\t\xB7");
    TIOTAReport modes(log.get(), srModeListing);
    modes.MakeReport();
    EXPECT_EQ(modes.Heading.HeadingLine(), "IOTA\tMIX\tPHO\tCW\tRTTY");
    // The status string follows the heading order MIX, PHO, CW, RTTY. Both EU005 QSOs are CW, so
    // only MIX and CW carry the best status C.
    EXPECT_EQ(Statuses(modes.Lines[1], 1), "C.C.");
}

// Each row counts the entities at their best status on that row. 40m has only EU005, worked (W 1).
// 20m has EU001 worked and EU005 confirmed, a total of 2. The Total row counts each entity once at
// its best status over all bands. So EU005 is counted as C only, giving 1 + 1 = 2 and not 3. The
// table has 14 band rows plus Total, which makes 15.
TEST_F(IotaReportTest, SummariesCountTheBestStatusPerBandModeAndTotal)
{
    TIOTAReport bands(log.get(), srBandSummary);
    bands.MakeReport();
    EXPECT_EQ(bands.Heading.Title, "IOTA Band Summary");
    EXPECT_EQ(bands.Heading.HeadingLine(), "Band\tWorked\tQSL sent\tConfirmed\tSubmitted\tChecked\tTotal");
    ASSERT_EQ(bands.RowCount(), 15);
    EXPECT_EQ(bands.Lines[2], "40m\t1\t.\t.\t.\t.\t1");
    EXPECT_EQ(bands.Lines[4], "20m\t1\t.\t1\t.\t.\t2");
    EXPECT_EQ(bands.Lines[14], "Total\t1\t.\t1\t.\t.\t2");
    TIOTAReport modes(log.get(), srModeSummary);
    modes.MakeReport();
    EXPECT_EQ(modes.Lines, (std::vector<std::string>{"MIX\t1\t.\t1\t.\t.\t2", "PHO\t.\t.\t.\t.\t.\t.",
                                                     "CW\t1\t.\t1\t.\t.\t2", "RTTY\t.\t.\t.\t.\t.\t.",
                                                     "Total\t1\t.\t1\t.\t.\t2"}));
}

// Submission lists only confirmed entities and sets afIota on the listed QSO, which marks the log
// modified.
TEST_F(IotaReportTest, SubmissionMarksTheListedQsosOnceAndARerunChangesNothing)
{
    TIOTAReport r(log.get(), srSubmission);
    r.MakeReport();
    EXPECT_EQ(r.Heading.HeadingLine(), "Nr\tIOTA\tName\tCallsign\tDate\tBand");
    EXPECT_EQ(r.Lines, std::vector<std::string>{"1\tEU005\tGreat Britain\tG3AAA\t01-Jan-2020\t20m"});
    EXPECT_EQ(confirmed->AwardFlags, afIota);
    EXPECT_TRUE(log->Modified());
    // The flags are reset before the rerun, so the Modified() check below shows whether the second
    // run wrote anything.
    log->SetFlags(false, false);
    TIOTAReport again(log.get(), srSubmission);
    again.MakeReport();
    EXPECT_EQ(again.Lines, r.Lines) << "listed again as submitted";
    EXPECT_FALSE(again.ChangedAwardFlags());
    EXPECT_FALSE(log->Modified());
    // Exactly one QSO may carry afIota. This shows the rerun did not mark the 40m EU005 QSO or any
    // other QSO.
    int marked = 0;
    for (const TQsoRecord* q : log->Qsos())
        marked += (q->AwardFlags & afIota) != 0;
    EXPECT_EQ(marked, 1);
}

// A summary has no QSO rows, so browsing it fails with the first message. In the full listing, row
// 3 is NA046, which was never worked, and gives the second message. Row 2 is EU005; browsing it
// sets the entry's search so that only the listed confirmed QSO matches, not the later 40m one.
TEST_F(IotaReportTest, BrowsingNeedsAnEntryWithAQso)
{
    TQsoEntry entry(log.get());
    entry.Start();
    TIOTAReport summary(log.get(), srBandSummary);
    summary.MakeReport();
    EXPECT_FALSE(summary.Browse(0, 1, entry));
    TIOTAReport full(log.get(), srFullListing);
    full.MakeReport();
    EXPECT_FALSE(full.Browse(1, 3, entry));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cannot select QSO(s) from this report", "QSO does not exist"}));
    ASSERT_TRUE(full.Browse(1, 2, entry));
    int browsed = 0;
    for (const TQsoRecord* q : log->Qsos())
        browsed += entry.MatchesSearch(*q);
    EXPECT_EQ(browsed, 1);
    EXPECT_TRUE(entry.MatchesSearch(*confirmed));
}

// Only the QSO with both a state and a county gets a line. State CA with county 37 is shown as "CA
// Los Angeles". The QSO with a state only and the QSO with a county only are left out of both the
// listing and the full listing.
TEST_F(ReportTest, CountiesNeedStateAndCounty)
{
    Add({"K6AAA", Day(2020, 1, 1), 0, 5, mdCW}, [](TQsoRecord& q) {
        q.State = StateNumber("CA");
        q.County = 37;
    });
    Add({"K6BBB", Day(2020, 1, 1), 60, 5, mdCW}, [](TQsoRecord& q) { q.State = StateNumber("CA"); });
    Add({"K6CCC", Day(2020, 1, 1), 120, 5, mdCW}, [](TQsoRecord& q) { q.County = 37; });
    for (int kind : {srListing, srFullListing}) {
        TCountyReport r(log.get(), kind);
        r.MakeReport();
        EXPECT_EQ(r.Heading.HeadingLine(), "Nr\tCounty\tCallsign\tDate\tBand\tStatus");
        EXPECT_EQ(r.Lines, std::vector<std::string>{"1\tCA Los Angeles\tK6AAA\t01-Jan-2020\t20m\tW"}) << kind;
    }
}

// Holds the configured locator length and the grid keys the listing must give, in listing order.
struct VuccCase {
    int gridLength;
    std::vector<std::string> keys;
};
class VuccSquares : public ReportTest, public ::testing::WithParamInterface<VuccCase> {};

// With length 4, JN47ab and jn47cd fall into the single square JN47, and the bare "JN" is too
// short to count. With length 6, "JN47" is too short as well. Unconfirmed DL1AA still counts.
// JO50aa is on band 5 and is left out in both cases, since only band 11 counts here. The lowercase
// jn47cd is keyed as JN47cd.
TEST_P(VuccSquares, OnlyWholeSquaresOnVuccBandsCount)
{
    Config.SetGridSquareLength(static_cast<std::uint8_t>(GetParam().gridLength));
    auto grid = [this](const char* call, const char* g, int band, bool qsl) {
        Add({call, Day(2020, 1, 1), 0, band, mdSSB, qsl}, [g](TQsoRecord& q) { q.Grid = g; });
    };
    grid("DL1AA", "JN47ab", 11, false);
    grid("DL2BB", "jn47cd", 11, true);
    grid("DL3CC", "JN", 11, true);
    grid("DL4DD", "JN47", 11, true);
    grid("DL5EE", "JO50aa", 5, true);
    TVUCCReport r(log.get(), srListing);
    r.MakeReport();
    std::vector<std::string> keys;
    for (const std::string& l : r.Lines)
        keys.push_back(GetTabField(1, l));
    EXPECT_EQ(keys, GetParam().keys);
    // The grid column is exactly as wide as the configured locator length.
    EXPECT_EQ(r.Heading.Columns[1].Width, GetParam().gridLength);
}

INSTANTIATE_TEST_SUITE_P(FourAndSix, VuccSquares,
                         ::testing::Values(VuccCase{4, {"JN47"}}, VuccCase{6, {"JN47ab", "JN47cd"}}));

// Only band 5 is enabled, and the award ID matches without regard to case, so "tst" counts. Value
// B has no text of its own and gets "** UNKNOWN **". The QSO on band 3 and the QSO for award OTH
// give no line.
TEST_F(ReportTest, CustomAwardListsItsValuesWithTheirTextsOnItsBands)
{
    TCustAward award;
    award.ID = "TST";
    award.LongName = "Test Award";
    // All bands are cleared first, so band 5 is the only band of the award.
    award.Bands.fill(0);
    award.Bands[5] = 1;
    award.AddValue("A", "Alpha");
    auto value = [this](const char* call, const char* id, const char* v, int band) {
        Add({call, Day(2020, 1, 1), 0, band, mdCW}, [id, v](TQsoRecord& q) {
            q.CustAwdId = id;
            q.CustAwdVal = v;
        });
    };
    value("DL1AA", "tst", "A", 5);
    value("DL2BB", "TST", "B", 5);
    value("DL3CC", "TST", "C", 3);
    value("DL4DD", "OTH", "D", 5);
    TCustomReport r(log.get(), srListing, award);
    r.MakeReport();
    EXPECT_EQ(r.Heading.Title, "Test Award Listing");
    EXPECT_EQ(r.Heading.HeadingLine(), "Nr\tAwdVal\tAwdStr\tCallsign\tDate\tBand\tStatus");
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"1\tA\tAlpha\tDL1AA\t01-Jan-2020\t20m\tW",
                                                 "2\tB\t** UNKNOWN **\tDL2BB\t01-Jan-2020\t20m\tW"}));
}

// The contest starts on 1 June at 12:00, and each row is labelled with the whole hours since the
// start, plus one. 00:30 after the start gives hour 0, so row "1". 02:10 gives row "3". 01:00 the
// next day is 13 hours, so row "14". The QSO before the start and the ones 49 and 60 hours after
// are not counted, so the Total row holds 3. Row 50 appears with "." cells.
TEST_F(ReportTest, RateSheetCountsWholeHoursFromTheContestStartForTwoDays)
{
    Config.SetContestStartDate(Day(2024, 6, 1));
    Config.SetContestStartTime(12 * 3600);
    Add({"DL1AA", Day(2024, 6, 1), 11 * 3600, 5, mdCW});         // before the start
    Add({"DL2BB", Day(2024, 6, 1), 12 * 3600 + 1800, 5, mdCW});  // 00:30 after
    Add({"DL3CC", Day(2024, 6, 1), 14 * 3600 + 600, 3, mdSSB});  // 02:10 after
    Add({"DL4DD", Day(2024, 6, 2), 3600, 3, mdSSB});             // 13 hours after
    Add({"DL5EE", Day(2024, 6, 3), 13 * 3600, 5, mdCW});         // 49 hours after: the end
    Add({"DL6FF", Day(2024, 6, 4), 0, 5, mdCW});
    TRateReport r(log.get());
    r.MakeReport();
    EXPECT_EQ(r.Heading.Title, "Rate Sheet");
    // The counts are 2 leading fields, 3 more, then 15 band cells.
    EXPECT_EQ(r.Heading.ColumnCount(), 2 + 3 + 15);
    std::vector<std::string> firstCells;
    for (const std::string& l : r.Lines)
        firstCells.push_back(GetTabField(0, l) + " " + GetTabField(1, l) + " " + GetTabField(3, l));
    EXPECT_EQ(firstCells, (std::vector<std::string>{"1 1 1", "3 1 .", "14 1 .", "50 . .", "Total 3 1"}));
    // Band 5 lands in field 2 + 3 + 5 − 1 = 9. The 00:30 CW QSO on 20m puts its 1 there.
    EXPECT_EQ(GetTabField(2 + 3 + 5 - 1, r.Lines[0]), "1") << "20m column";
}

struct RateHourCase {
    TDayNumber date;
    int time, hour;
};
class RateHours : public ::testing::TestWithParam<RateHourCase> {};
// The start is day D at 43200 s. A time of day earlier than the start borrows one day. For D+1 at
// 43199 this gives (86400 + 43199 − 43200) / 3600 = 23.99, truncated to 23. D+1 at 43200 gives
// exactly 24. Anything before the start, even one second before or the previous day, gives −1.
TEST_P(RateHours, BorrowsADayForAnEarlierTimeOfDay)
{
    EXPECT_EQ(RateHour(Day(2024, 6, 1), 43200, GetParam().date, GetParam().time), GetParam().hour);
}
INSTANTIATE_TEST_SUITE_P(Edges, RateHours,
                         ::testing::Values(RateHourCase{Day(2024, 5, 31), 50000, -1},
                                           RateHourCase{Day(2024, 6, 1), 43199, -1},
                                           RateHourCase{Day(2024, 6, 1), 43200, 0},
                                           RateHourCase{Day(2024, 6, 2), 43199, 23},
                                           RateHourCase{Day(2024, 6, 2), 43200, 24}));

struct CsvCase {
    const char* name;
    std::string line, csv;
};
class CsvLines : public ::testing::TestWithParam<CsvCase> {};
// Tabs become commas. A field holding a comma, a double quote or CR/LF is wrapped in quotes, and
// inner quotes are doubled. One trailing tab is dropped, so "a\tb\t" ends at b, but "a\t\t" still
// keeps one empty last field. A leading empty field is kept, and a 300-character field passes
// through whole.
TEST_P(CsvLines, FieldsAreWrittenAsRfc4180)
{
    EXPECT_EQ(CsvLine(GetParam().line), GetParam().csv);
}
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvLines,
    ::testing::Values(CsvCase{"Plain", "a\tb\tc", "a,b,c"}, CsvCase{"Comma", "a\tb,c", "a,\"b,c\""},
                      CsvCase{"Quote", "say \"hi\"\tx", "\"say \"\"hi\"\"\",x"},
                      CsvCase{"LineBreak", "a\r\nb", "\"a\r\nb\""}, CsvCase{"EmptyMiddle", "a\t\tb", "a,,b"},
                      CsvCase{"TabAtTheEnd", "a\tb\t", "a,b"}, CsvCase{"EmptyLast", "a\t\t", "a,"},
                      CsvCase{"LeadingTab", "\tCALL", ",CALL"},
                      CsvCase{"Long", std::string(300, 'x') + "\ty", std::string(300, 'x') + ",y"}),
    [](const auto& info) { return std::string(info.param.name); });

// WriteReportFile creates the missing folders a/b itself. With the lines cleared, the file holds
// only the CSV form of the heading line, ended by CR/LF.
TEST_F(ReportTest, ReportFileHasTheTitlesThenTheLinesInMadeFolders)
{
    TempDir dir;
    TRateReport r(log.get());
    r.MakeReport();
    r.Lines.clear();
    const std::string name = dir.path() + "/a/b/rate.csv";
    WriteReportFile(r, name);
    EXPECT_EQ(ReadAll(name), CsvLine(r.Heading.HeadingLine()) + "\r\n");
}
