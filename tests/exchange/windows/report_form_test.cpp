// The report window offscreen: every report of the Reports menu opened from its entry point on a
// sample log, double-clicks browsing the QSOs behind a cell through the QSO window's search, the
// report file read back by a CSV reader, and the two choice dialogs.
#include <QAction>
#include <QApplication>
#include <QTest>

#include "exchange/small_report.h"
#include "exchange/windows/get_cust_awd_form.h"
#include "exchange/windows/get_report_mode.h"
#include "exchange/windows/report_form.h"
#include "exchange/windows/report_setup.h"
#include "pdf_pages.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_check_list.h"
#include "grids/windows/popup_box.h"
#include "base/string_utils.h"
#include "logbook/custom_award.h"
#include "logbook/qso_entry.h"
#include "logbook/windows/qso_form.h"
#include "report_fixture.h"
#include "test_support.h"

using namespace korval;
using namespace korval::test;

namespace {

// Answers the report's mode/band and custom-award questions from its fields without showing a
// dialog; SetUp installs it with SetReportQuestions, and TearDown puts the earlier answerer back.
class TScriptedReportQuestions : public TReportQuestions {
public:
    // mode, band and award are what the next question hands back; setting answer to false makes
    // the question report a cancel, which is how the listing test gets a null window from
    // OpenReport.
    int mode = 0, band = 0, award = 0;
    bool answer = true;
    // Both kinds of question add to the same count, so the menu-entry test checks the difference
    // before and after each OpenReport.
    int asked = 0;
    bool AskModeBand(QWidget*, int& m, int& b) override
    {
        ++asked;
        m = mode;
        b = band;
        return answer;
    }
    bool AskCustomAward(QWidget*, int& index) override
    {
        ++asked;
        index = award;
        return answer;
    }
};

// Splits a tab-separated report line into its cells, keeping empty ones: "DL\tC\tW" finds a tab at
// 2 giving "DL", then at 5 giving "C", then none, so the rest "W" ends the list; "a\t\tb" gives
// "a", "" and "b", and a line without tabs is one field.
std::vector<std::string> Fields(const std::string& tabLine)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = tabLine.find('\t', start);
        // With no tab left, npos as the length takes the rest of the line as the last field.
        f.push_back(tabLine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return f;
        start = tab + 1;
    }
}

} // namespace

// Builds a six-QSO sample log, a two-entry custom award list and a shown QSO window; reports are
// opened with that window as their parent.
class ReportFormTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        Config.SetWarnUnsavedQso(false);
        Config.SetCallSearchMethod(2);
        Config.SetDateSearchMethod(1);
        Config.SetContestStartDate(Day(2020, 1, 1));
        // Five of the QSOs keep their record pointers so a test can change one before a report is
        // computed, as the submitted-cell test does to dl3; W6ABC is added without one.
        dl1 = Add({"DL1AA", Day(2020, 1, 1), 3600, 5, mdCW, true});
        dl2 = Add({"DL2BB", Day(2020, 1, 2), 3600, 3, mdSSB});
        dl3 = Add({"DL3CC", Day(2020, 1, 3), 3600, 5, mdCW, true});
        f5 = Add({"F5XX", Day(2020, 1, 3), 7200, 5, mdSSB}, [](TQsoRecord& q) { q.QslSentDate = Day(2020, 2, 1); });
        // G3AAA carries the IOTA reference and the TST award value A that the IOTA and
        // custom-report tests read back.
        g3 = Add({"G3AAA", Day(2020, 1, 4), 0, 5, mdCW, true}, [](TQsoRecord& q) {
            q.Iota = "EU005";
            q.CustAwdId = "TST";
            q.CustAwdVal = "A";
        });
        Add({"W6ABC", Day(2020, 1, 5), 0, 5, mdCW, true}, [](TQsoRecord& q) {
            q.State = StateNumber("CA");
            q.County = 37;
            q.Grid = "CM87";
        });
        // The award name and the value's name both hold a comma and double quotes, so the file
        // test can check that a CSV reader gets them back as single, unchanged fields.
        auto awards = TCustAwardList::LoadFromText("[TST]\nawdname=Test, \"quoted\" award\nA=Alpha, \"the first\"\n", "T");
        SetCustAwardList(std::move(awards));
        previous_ = SetReportQuestions(&questions);
        // Events are processed after show so the window is up before any report is opened over it.
        form = std::make_unique<TQSOForm>(log.get());
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The QSO window goes first; as the Qt parent of the report windows it deletes those still
        // open, before the questions and awards they used are swapped back.
        form.reset();
        SetReportQuestions(previous_);
        SetCustAwardList(std::make_unique<TCustAwardList>());
        ReportTest::TearDown();
    }
    // The QSOs the QSO window's search now browses.
    std::vector<std::string> Browsed()
    {
        // Empty unless the QSO window is browsing, so a double-click that starts no search yields
        // an empty list; otherwise the calls come in log order.
        std::vector<std::string> calls;
        if (form->EntryMode() != emBrowse)
            return calls;
        for (const TQsoRecord* q : log->Qsos())
            if (form->Entry().MatchesSearch(*q))
                calls.push_back(q->Call.str());
        return calls;
    }
    // Column of a title in the report's heading.
    static int Column(TReportForm* w, const std::string& title)
    {
        // Gives -1 when no column heading matches the title.
        for (int i = 0; i < w->Report().Heading.ColumnCount(); ++i)
            if (w->Report().Heading.Columns[static_cast<std::size_t>(i)].Title == title)
                return i;
        return -1;
    }
    static int Row(TReportForm* w, const std::string& key, int field = 0)
    {
        // Report rows count from 1, row 0 of the grid being the heading, and the first row whose
        // cell in the given field equals key wins; -1 if none does.
        for (int r = 1; r <= w->Report().RowCount(); ++r)
            if (w->Report().Cell(field, r) == key)
                return r;
        return -1;
    }

    TScriptedReportQuestions questions;
    std::unique_ptr<TQSOForm> form;
    TQsoRecord *dl1 = nullptr, *dl2 = nullptr, *dl3 = nullptr, *f5 = nullptr, *g3 = nullptr;

private:
    TReportQuestions* previous_ = nullptr;
};

// A report class name as ReportClassOfName takes it and the argument OpenReport gets with that
// class.
struct MenuEntry {
    const char* name;
    int argument;
};

TEST_F(ReportFormTest, EveryMenuEntryOpensItsReportShowingTheComputedLines)
{
    // The twenty entries of the larger reports, some of them opened with both argument 0 and 1.
    const MenuEntry entries[] = {
        {"TCountryListing", 0}, {"TCountryListing", 1}, {"TCountryNeededListing", 0}, {"TCountrySummaryReport", 0},
        {"TCountrySummaryReport", 1}, {"TDXCCReport", 0}, {"TDXCCReport", 1}, {"TStateListing", 0},
        {"TStateSummaryReport", 0}, {"TWASReport", 0}, {"TWASReport", 1}, {"TZoneListing", 0},
        {"TZoneSummaryReport", 0}, {"TWAZReport", 0}, {"TWAZReport", 1}, {"TWPXListing", 0},
        {"TWPXSummaryReport", 1}, {"TWPXSummaryReport", 0}, {"TWPXSubmission", 0}, {"TRateReport", 0},
    };
    std::vector<MenuEntry> all(std::begin(entries), std::end(entries));
    // The four small reports are each opened with kinds 0 to 7, adding 32 entries for 52 in all.
    for (const char* small : {"TIOTAReport", "TCountyReport", "TVUCCReport", "TCustomReport"})
        for (int kind = 0; kind <= 7; ++kind)
            all.push_back({small, kind});
    for (const MenuEntry& e : all) {
        SCOPED_TRACE(std::string(e.name) + " " + std::to_string(e.argument));
        TReportClass cls;
        ASSERT_TRUE(ReportClassOfName(e.name, cls));
        const int asked = questions.asked;
        TReportForm* w = OpenReport(cls, e.argument, form.get());
        ASSERT_NE(w, nullptr);
        // Exactly one question is put for a report that asks for mode and band and for the custom
        // report, which asks for its award; every other report asks nothing.
        EXPECT_EQ(questions.asked - asked, ReportAsksModeBand(cls) || cls == TReportClass::CustomReport ? 1 : 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), form.get());
        EXPECT_EQ(w->windowTitle().toStdString(), w->Report().Heading.Title);
        EXPECT_FALSE(w->windowTitle().isEmpty());
        // One heading row plus one per line, yet never fewer than one row: a report with no lines
        // still has its heading row.
        ASSERT_EQ(w->DG->RowCount, std::max(1, w->Report().RowCount() + 1));
        EXPECT_EQ(w->DG->ColCount, w->Report().Heading.ColumnCount());
        for (int r = 1; r <= w->Report().RowCount(); ++r) {
            // Only the fields a line holds are compared, so a line ending early leaves its
            // trailing cells unchecked here.
            const std::vector<std::string> want = Fields(w->Report().Lines[static_cast<std::size_t>(r - 1)]);
            for (int c = 0; c < static_cast<int>(want.size()); ++c) {
                std::string cell;
                w->DG->OnGetCell(w->DG, c, r, cell);
                ASSERT_EQ(cell, want[static_cast<std::size_t>(c)]) << "row " << r << " col " << c;
            }
        }
        EXPECT_TRUE(w->Print1->isEnabled());
        EXPECT_TRUE(w->WritetoFile1->isEnabled());
        // Rows are selected as a whole only for the classes from IOTAReport through CustomReport
        // in the enum's order.
        EXPECT_EQ(w->DG->RowSelect, cls >= TReportClass::IOTAReport && cls <= TReportClass::CustomReport);
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(ReportFormTest, PrintSendsTheShownLinesThroughTheListingPrinter)
{
    TempDir dir;
    ScopedPdfPrinter pdfPrinter;
    TReportForm* w = OpenReport(TReportClass::CountryListing, 0, form.get());
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->Report().RowCount(), 0);
    const std::string pdf = dir.file("listing.pdf");
    int asked = 0;
    // The setup question is answered with printing to the PDF file and counted in asked; the
    // earlier answer is restored right after the print.
    const auto previous = SetReportSetupAnswer(AnswerToFile(pdf, &asked));
    w->Print1->trigger();
    QTest::qWait(20);  // the print runs once the menu's work is done
    SetReportSetupAnswer(previous);
    EXPECT_EQ(asked, 1);
    const std::string text = PdfText(pdf, "-raw");
    EXPECT_NE(text.find(w->Report().Heading.Title.substr(0, 20)), std::string::npos);
    EXPECT_NE(text.find(w->Report().Heading.Columns[0].Title), std::string::npos);
    EXPECT_NE(text.find(w->Report().Cell(0, 1)), std::string::npos);
    w->close();
    QApplication::processEvents();
}

TEST_F(ReportFormTest, ListingShowsTheStatusOfEachCellAndCancelOpensNothing)
{
    TReportForm* w = OpenReport(TReportClass::CountryListing, 0, form.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Countries listing (ALL modes, ALL bands)");
    EXPECT_EQ(w->DG->toolTip(), "Double-click to find QSOs (popup)");
    // DL is the country's key in the first field, which Row searches by default.
    const int dl = Row(w, "DL");
    std::string cell;
    // DL was worked on 20 m by DL1AA and DL3CC and on 40 m by DL2BB, so the two cells show
    // different letters.
    w->DG->OnGetCell(w->DG, Column(w, "20"), dl, cell);
    EXPECT_EQ(cell, "C");
    w->DG->OnGetCell(w->DG, Column(w, "40"), dl, cell);
    EXPECT_EQ(cell, "W");
    w->close();
    // With the question cancelled, OpenReport makes no window and returns null.
    questions.answer = false;
    EXPECT_EQ(OpenReport(TReportClass::ZoneListing, 0, form.get()), nullptr);
}

TEST_F(ReportFormTest, DoubleClickOnAStatusCellBrowsesExactlyTheQsosBehindIt)
{
    TReportForm* w = OpenReport(TReportClass::CountryListing, 0, form.get());
    ASSERT_NE(w, nullptr);
    const int dl = Row(w, "DL");
    struct {
        const char* column;
        int row;
        std::vector<std::string> calls;
    } cases[] = {
        {"20", dl, {"DL1AA", "DL3CC"}},
        {"40", dl, {"DL2BB"}},
        {"MIX", dl, {"DL1AA", "DL3CC"}},
        {"PHO", dl, {"DL2BB"}},
        {"CW", dl, {"DL1AA", "DL3CC"}},
        {"20", Row(w, "F"), {"F5XX"}},
    };
    for (const auto& c : cases) {
        w->DGDblClick(Column(w, c.column), c.row);
        EXPECT_EQ(Browsed(), c.calls) << c.column << " row " << c.row;
        // Browsing starts at the first matching QSO, so the QSO window's current entry is the
        // first call of the case.
        EXPECT_EQ(form->Entry().ViewAt(form->Entry().CurrentIndex())->Call.str(), c.calls.front());
    }
    EXPECT_TRUE(messages.texts().empty());

    // DL has no RTTY QSO, and the Country column is neither a mode nor a band; each click adds its
    // own message, in this order.
    w->DGDblClick(Column(w, "RTTY"), dl);
    w->DGDblClick(Column(w, "Country"), dl);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cannot select a QSO that never occured",
                                                          "Please select a mode or a band"}));
    w->close();
}

TEST_F(ReportFormTest, ASubmittedCellBrowsesTheQsosCarryingItsBit)
{
    // Giving only dl3 the award bit turns DL's 20 m cell to S, and browsing that cell then finds
    // only dl3 rather than both 20 m QSOs.
    dl3->AwardFlags = afDxccBand;
    TReportForm* w = OpenReport(TReportClass::CountryListing, 0, form.get());
    ASSERT_NE(w, nullptr);
    std::string cell;
    w->DG->OnGetCell(w->DG, Column(w, "20"), Row(w, "DL"), cell);
    EXPECT_EQ(cell, "S");
    w->DGDblClick(Column(w, "20"), Row(w, "DL"));
    EXPECT_EQ(Browsed(), std::vector<std::string>{"DL3CC"});
    w->close();
}

TEST_F(ReportFormTest, MouseDoubleClickOnAnEntityLineBrowsesItsQso)
{
    TReportForm* w = OpenReport(TReportClass::IOTAReport, srListing, form.get());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->DG->toolTip(), "(popup)");
    // A point three pixels inside the cell at column 1, row 1, so the real mouse double-click
    // reaches the grid's handler through Qt's event delivery.
    const QPoint at(w->DG->ColLeft(1) + 3, w->DG->RowTop(1) + 3);
    QTest::mouseDClick(w->DG->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(Browsed(), std::vector<std::string>{"G3AAA"});
    w->close();

    // A band summary has no QSOs behind its cells, so the double-click only puts up a message.
    TReportForm* summary = OpenReport(TReportClass::IOTAReport, srBandSummary, form.get());
    summary->DGDblClick(1, 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Cannot select QSO(s) from this report"});
    summary->close();
}

TEST_F(ReportFormTest, TheReportFileReadsBackFieldForField)
{
    TReportForm* w = OpenReport(TReportClass::CustomReport, srFullListing, form.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Test, \"quoted\" award Full listing");
    TempDir dir;
    const std::string name = dir.path() + "/out/custom.csv";
    ASSERT_TRUE(w->WriteToFile(name));
    const auto rows = ReadCsv(ReadAll(name));
    // One heading row comes before a row per report line.
    ASSERT_EQ(rows.size(), w->Report().Lines.size() + 1);
    const std::vector<std::string> titles = Fields(w->Report().Heading.HeadingLine());
    EXPECT_EQ(rows[0], titles);
    // A line that ends early (an award value never worked) has empty fields up to the titles.
    for (std::size_t i = 0; i < w->Report().Lines.size(); ++i) {
        std::vector<std::string> want = Fields(w->Report().Lines[i]);
        // Fields missing from a short line are read back as empty strings, so the expected row is
        // padded to the heading's width.
        if (want.size() < titles.size())
            want.resize(titles.size());
        EXPECT_EQ(rows[i + 1], want);
    }
    // The award value's name, with its comma and quotes, is the third field of the first data row.
    EXPECT_EQ(rows[1][2], "Alpha, \"the first\"");
    w->close();
}

TEST_F(ReportFormTest, ANarrowReportShrinksItsWindowToTheGrid)
{
    TReportForm* narrow = OpenReport(TReportClass::ZoneSummaryReport, 0, form.get());
    ASSERT_NE(narrow, nullptr);
    // The narrow report's window is the grid's width plus 30, while a grid wider than the window
    // leaves it at 640.
    EXPECT_EQ(narrow->width(), narrow->DG->GridWith() + 30);
    TReportForm* wide = OpenReport(TReportClass::CountryListing, 0, form.get());
    EXPECT_EQ(wide->width(), 640) << "a wider grid keeps the window's size";
    narrow->close();
    wide->close();
}

TEST(ReportChoiceDialogs, ChoosingABandPutsTheModeBackToAllAndTheOtherWayRound)
{
    TGetReportMode d;
    EXPECT_EQ(d.CL_station_bands->Items()[5], "  20m");
    EXPECT_EQ(d.CL_station_modes->GetStates(0), cbChecked);
    // Choose picks an item in one list; choosing a band sets the mode group back to 0, and
    // choosing a mode sets the band back to 0.
    d.Choose(d.CL_station_modes, 2);
    EXPECT_EQ(d.ModeGroup(), 2);
    d.Choose(d.CL_station_bands, 5);
    EXPECT_EQ(d.Band(), 5);
    EXPECT_EQ(d.ModeGroup(), 0);
    EXPECT_EQ(d.CL_station_modes->GetStates(0), cbChecked);
    EXPECT_EQ(d.CL_station_modes->GetStates(2), cbUnchecked);
    d.Choose(d.CL_station_modes, 1);
    EXPECT_EQ(d.Band(), 0);
    EXPECT_EQ(d.CL_station_bands->GetStates(5), cbUnchecked);
    // Unchecking the only checked mode leaves it checked, so ModeGroup still gives 1.
    d.CL_station_modes->SetStates(1, cbUnchecked);
    EXPECT_EQ(d.CL_station_modes->GetStates(1), cbChecked) << "one item stays checked";
    EXPECT_EQ(d.ModeGroup(), 1);
}

TEST(ReportChoiceDialogs, AwardsAreListedByNameAndAnswerWithTheirIndex)
{
    // AAA is loaded before BBB, but the box lists the awards by name, so Alpha comes first and the
    // preselected entry answers index 1, BBB's place in the list.
    auto list = TCustAwardList::LoadFromText("[AAA]\nawdname=Zulu award\n[BBB]\nawdname=Alpha award\n", "T");
    TGetCustAwdForm d(*list);
    ASSERT_EQ(d.CBAwds->GetItems().Count(), 2);
    EXPECT_EQ(d.CBAwds->GetItems()[0], "Alpha award");
    EXPECT_EQ(d.AwardIndex(), 1);
    // Selecting the entry numbered 2, Zulu award, answers 0, the index of AAA.
    d.CBAwds->SetSelection(2);
    EXPECT_EQ(d.AwardIndex(), 0);
}
