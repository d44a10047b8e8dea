// The filter list window and the filter editor, offscreen.
#include "exchange_fixture.h"

#include "entry/windows/ovc_simple_field.h"
#include "exchange/filter_editor.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "exchange/windows/report_setup.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "platform/shipped_defaults.h"
#include "pdf_pages.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <cstring>
#include <filesystem>

using namespace korval;
using namespace korval::test;

// Runs before each test. It sets user level 3, so the filter menu is usable. It saves two filters:
// ADIF, taken from AdifFilter with a description, and DXB, an import-only filter with no
// description.
class FilterWindowTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Config.SetUserLevel(3);
        TFilterRecord adif = AdifFilter();
        adif.Description = "ADIF";
        TFilterRecord fixed;
        fixed.Id = "DXB";
        fixed.Usage = fuImport;
        SaveFilterFile(FilterFileName(), {adif, fixed});
    }
};

// The cell in column 1, row 1 shows the usage of ADIF as "I/E"; rows are 1-based. Import stays
// disabled while no log is open. Two deletes at the current index empty the list, and Edit then
// turns off. accept() saves the empty list as a file, so the file still exists and loads with no
// filters.
TEST_F(FilterWindowTest, ListsFiltersAndDeletingAllIsSaved)
{
    {
        TPickIEFilter w;
        ASSERT_EQ(w.Filters().Count(), 2);
        std::string cell;
        w.DG->OnGetCell(w.DG, 1, 1, cell);
        EXPECT_EQ(cell, "I/E");
        EXPECT_FALSE(w.Import1->isEnabled());  // no log open
        w.SetCurrentIndex(0);
        w.DeleteFilter();
        w.DeleteFilter();
        EXPECT_EQ(w.Filters().Count(), 0);
        EXPECT_FALSE(w.Edit2->isEnabled());
        w.accept();
    }
    EXPECT_TRUE(std::filesystem::exists(FilterFileName()));
    EXPECT_TRUE(LoadFilterFile(FilterFileName()).empty());
}

// IDs with a blank, a point or a plus are names like any other: listed without a word of damage,
// and still in the file after a change in the window.
TEST_F(FilterWindowTest, IdsWithBlankPointOrPlusAreListedAndKept)
{
    // Three filters are added to the two saved by SetUp. The window lists all five sorted by ID,
    // so the new IDs fall between and after ADIF and DXB.
    std::vector<TFilterRecord> filters = LoadFilterFile(FilterFileName());
    for (const char* id : {"MY LOG", "LOG.V2", "CT+"}) {
        TFilterRecord r;
        r.Id = id;
        r.Usage = fuImpExp;
        r.Description = std::string("kept ") + id;
        filters.push_back(r);
    }
    SaveFilterFile(FilterFileName(), filters);
    {
        TPickIEFilter w;
        ASSERT_EQ(w.Filters().Count(), 5);
        std::vector<std::string> ids;
        for (int row = 1; row <= w.Filters().Count(); ++row) {
            std::string cell;
            w.DG->OnGetCell(w.DG, 0, row, cell);
            ids.push_back(cell);
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"ADIF", "CT+", "DXB", "LOG.V2", "MY LOG"}));
        // Deleting DXB and accepting rewrites the file. The three new IDs must come back with
        // their descriptions, and no message may be raised.
        w.SetCurrentIndex(w.Filters().IndexOf("DXB"));
        w.DeleteFilter();
        w.accept();
    }
    EXPECT_TRUE(messages.texts().empty());
    std::vector<std::string> kept;
    for (const TFilterRecord& r : LoadFilterFile(FilterFileName()))
        kept.push_back(r.Id + "|" + r.Description);
    EXPECT_EQ(kept, (std::vector<std::string>{"ADIF|ADIF", "CT+|kept CT+", "LOG.V2|kept LOG.V2", "MY LOG|kept MY LOG"}));
}

// Once a log with a QSO is current, ADIF allows both import and export. DXB is fuImport, so Export
// turns off. Dropping to user level 1 and calling UpdateMenus turns off the whole filter menu.
TEST_F(FilterWindowTest, MenuStateFollowsLogUserLevelAndUsage)
{
    auto log = std::make_unique<TQsoData>();
    auto* q = new TQsoRecord;
    q->Call = "K1AB";
    log->InsertQso(q);
    SetCurrentLog(std::move(log));
    TPickIEFilter w;
    w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
    EXPECT_TRUE(w.Export1->isEnabled());
    EXPECT_TRUE(w.Import1->isEnabled());
    w.SetCurrentIndex(w.Filters().IndexOf("DXB"));
    EXPECT_FALSE(w.Export1->isEnabled());  // an import-only filter
    Config.SetUserLevel(1);
    w.UpdateMenus();
    EXPECT_FALSE(w.FilterMenu->isEnabled());
    // Releases the log this test made current, so later tests start with no open log.
    FreeCurrentLog();
}

// CopyFilter names the copy after its source with "&" appended. That brings the count to 3. Two
// NewFilter calls then bring it only to 4, so the second call adds no filter.
TEST_F(FilterWindowTest, CopyNewAndEditRefusingATakenId)
{
    TPickIEFilter w;
    w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
    w.CopyFilter();
    EXPECT_GE(w.Filters().IndexOf("ADIF&"), 0);
    w.NewFilter();
    w.NewFilter();
    EXPECT_EQ(w.Filters().Count(), 4);
    w.SetCurrentIndex(w.Filters().IndexOf("DXB"));
    bool saved = true;
    // RunEditor stands in for running the editor modally. Renaming DXB to the taken ID ADIF leaves
    // the dialog not accepted and raises the message checked below.
    w.RunEditor = [&](TIEDialog2& d) {
        d.F_IE_id->SetAsString("ADIF");
        d.SaveChangesAndExit();
        saved = d.result() == QDialog::Accepted;
        return saved;
    };
    w.EditFilter();
    EXPECT_FALSE(saved);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().back(), "A filter with the ID ADIF exists already");
    // The second edit renames DXB to DXBASE. The old ID is gone afterwards, the new description is
    // stored, and the saved filter carries '/' as its DateChar.
    w.RunEditor = [&](TIEDialog2& d) {
        d.F_IE_id->SetAsString("DXBASE");
        d.F_IE_description->SetAsString("DXbase text");
        d.SaveChangesAndExit();
        return d.result() == QDialog::Accepted;
    };
    w.EditFilter();
    int i = w.Filters().IndexOf("DXBASE");
    ASSERT_GE(i, 0);
    EXPECT_EQ(w.Filters().At(i).Description, "DXbase text");
    EXPECT_EQ(w.Filters().At(i).DateChar, '/');
    EXPECT_EQ(w.Filters().IndexOf("DXB"), -1);
}

// The type list is offset by one, so format f is selection f + 1. A frequency format keeps the
// length field editable. bfKeyM fixes the length at 4 and disables the field, while position 10 is
// kept. The QSL date field offers 18 format items.
TEST_F(FilterWindowTest, EditorFieldFormatsLengthsAndAllocation)
{
    TFilterRecord r;
    r.Id = "X";
    TIEDialog2 d(r, nullptr, -1);
    d.ShowField(fiBand);
    d.F_FldPos->SetAsString("10");
    d.F_FldTyp->SetSelection(bfFreqMHz + 1);
    d.FormatChanged();
    EXPECT_TRUE(d.F_FldLen->isEnabled());
    d.F_FldTyp->SetSelection(bfKeyM + 1);
    d.FormatChanged();
    EXPECT_FALSE(d.F_FldLen->isEnabled());
    EXPECT_EQ(d.Record().Field(fiBand).Len, 4);
    EXPECT_EQ(d.Record().Field(fiBand).Pos, 10);
    d.ShowField(fiQslDate);
    EXPECT_EQ(d.F_FldTyp->GetItems().Count(), 18);

    TFilterRecord two;
    two.Field(fiCallsign) = {1, 0, 12};
    two.Field(fiGrid) = {10, 0, 6};
    std::vector<std::string> lines = AllocationLines(two);
    EXPECT_EQ(lines[0], "  1 Callsign");
    EXPECT_EQ(lines[10], " 11 Callsign Also Grid");
    EXPECT_EQ(lines[14], " 15 Grid");
    EXPECT_EQ(lines[15], " 16 ");
}

TEST_F(FilterWindowTest, PrintFilterPrintsTheSettingsAndFieldsAsAListing)
{
    TFilterRecord r;
    r.Id = "X";
    r.Description = "Contest export";
    r.Field(fiCallsign) = {1, 0, 12};
    TIEDialog2 d(r, nullptr, -1);
    ScopedPdfPrinter printer;
    TempDir dir;
    const std::string pdf = dir.file("filter.pdf");
    // The report setup is answered with a PDF file to print to. The previous answer is put back
    // before any check, so a failing check cannot leave it set.
    const TReportSetupAnswer previous = SetReportSetupAnswer(AnswerToFile(pdf));
    d.PrintFilter();
    SetReportSetupAnswer(previous);
    const std::string text = PdfText(pdf);
    for (const char* s : {"I/E Filter for Contest export", "Fieldname", "Value", "Length", "Description", "Callsign"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
}

// The duplicates dialog offers three choices, with the second (index 1) preselected. TConfirmPZC
// shows the log QSO's country 1 as "DL", the imported country 6 as "OE", and the imported zone 15.
TEST_F(FilterWindowTest, AskDupesImportOffersThreePolicies)
{
    TAskDupesImport d;
    EXPECT_EQ(d.windowTitle(), "Options for duplicate QSOs");
    EXPECT_EQ(d.RG->GetItems().Count(), 3);
    EXPECT_EQ(d.RG->GetSelection(), 1);
    TQsoRecord q;
    q.Call = "DL1X";
    q.Country = 1;
    q.Zone = 14;
    TConfirmPZC c(q, 6, 15);
    EXPECT_EQ(c.F_PDX->GetAsString(), "DL");
    EXPECT_EQ(c.F_PImp->GetAsString(), "OE");
    EXPECT_EQ(c.F_ZImp->GetAsString(), "15");
}

// The prefix/zone question of an import through the filter list window, with the shipped
// country file: US stations that the country file lists in the zone where they are now, worked
// from the state the file gives (W1ND in Maine is zone 5, AD7HI in Utah 3, KN4RD in Florida 5,
// N5HC in New Mexico 4 by the WAZ rules), raise no question; a file zone that disagrees with
// the state does, proposing the state's zone on the default button "Korval".
TEST_F(FilterWindowTest, ZoneQuestionProposesTheZoneOfTheFilesUsState)
{
    // Uses the shipped country file, so the zone lookups match those an installed program makes.
    // reason receives the error text if loading fails.
    std::string reason;
    ASSERT_TRUE(LoadCountryFileFrom(std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY", false, &reason)) << reason;
    // Builds one ADIF record. The call's length tag comes from strlen, while the other tags have
    // fixed lengths. cqz:1 therefore fits only single-digit zones.
    auto qso = [](const char* call, const char* state, const char* zone) {
        return "<call:" + std::to_string(std::strlen(call)) + ">" + call + "<qso_date:8>20210130<time_on:4>1500" +
               "<band:3>20m<mode:2>CW<state:2>" + state + "<cqz:1>" + zone + "<eor>\n";
    };
    WriteAll(dir.file("right.adi"), "<eoh>" + qso("W1ND", "ME", "5") + qso("AD7HI", "UT", "3") + qso("KN4RD", "FL", "5") +
                                        qso("N5HC", "NM", "4"));
    WriteAll(dir.file("wrong.adi"), "<eoh>" + qso("W1ND", "ME", "4"));
    std::string file;
    SetExchangeFileChooser([&](bool, const std::string&, const std::string&) { return dir.file(file); });
    struct TAsked {
        std::string call, korvalZone, importZone;
        bool korvalIsDefault;
    };
    std::vector<TAsked> asked;
    QTimer answer;
    // Every 20 ms the timer looks for a modal TConfirmPZC. It records the call, both zones and
    // whether Button1 is the default with the expected label, then clicks Button1 to answer.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TConfirmPZC*>(QApplication::activeModalWidget())) {
            asked.push_back({d->F_Call->GetAsString(), d->F_ZDX->GetAsString(), d->F_ZImp->GetAsString(),
                             d->Button1->isDefault() && d->Button1->text() == "Korval"});
            d->Button1->click();
        }
    });
    answer.start(20);
    for (const char* name : {"right.adi", "wrong.adi"}) {
        file = name;
        // Each file is imported into a fresh empty log. right.adi must import all four QSOs with
        // no question and no note. wrong.adi raises one question, and clicking Button1 keeps zone
        // 5 while the imported zone goes into the note as "Error:OtherZone=4".
        SetCurrentLog(std::make_unique<TQsoData>());
        TPickIEFilter w;
        w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
        w.Import();
        if (file == "right.adi") {
            ASSERT_EQ(CurrentLog()->Count(), 4);
            EXPECT_TRUE(asked.empty());
            for (const TQsoRecord* q : CurrentLog()->Qsos()) {
                EXPECT_EQ(NoteText(q->Note), "") << q->Call.str();
                EXPECT_EQ(CountryPrefix(q->Country), "K") << q->Call.str();
            }
        }
    }
    answer.stop();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].call, "W1ND");
    EXPECT_EQ(asked[0].korvalZone, "5");
    EXPECT_EQ(asked[0].importZone, "4");
    EXPECT_TRUE(asked[0].korvalIsDefault);
    ASSERT_EQ(CurrentLog()->Count(), 1);
    EXPECT_EQ(CurrentLog()->At(0)->Zone, 5);
    EXPECT_EQ(NoteText(CurrentLog()->At(0)->Note), "Error:OtherZone=4");
    // Clears the chooser and frees the country data, so later tests do not run with this test's
    // file or stub.
    SetExchangeFileChooser({});
    FreeCurrentLog();
    FreeCountryData(false);
}

// A fresh install: the shipped defaults copied into an empty home, the built-in configuration
// (user level 1, no filter menu). The shipped "ADIF" filter imports and exports through the
// filter list window, and a record without band and mode gets valid defaults, exported as such.
TEST_F(ExchangeTest, FreshHomeImportsAndExportsAdifThroughTheShippedFilter)
{
    // Resets Config to the built-in configuration, which has user level 1 and therefore no filter
    // menu. It then copies the shipped data into the empty home, so the ADIF filter comes from the
    // shipped file.
    Config = TConfigRecord();
    CopyShippedDefaults(std::string(KORVAL_SOURCE_DIR) + "/data", dir.path());
    WriteAll(dir.file("in.adi"), "<eoh><call:4>K1AB<qso_date:8>20240102<time_on:4>1200<eor>"
                                 "<call:4>W1AW<qso_date:8>20240102<time_on:4>1300<band:3>60m<mode:3>FT8<eor>");
    SetCurrentLog(std::make_unique<TQsoData>());
    // The chooser checks the filter string and extension the window passes. It returns out.adi for
    // saving and in.adi for opening.
    SetExchangeFileChooser([&](bool save, const std::string& filter, const std::string& ext) {
        EXPECT_EQ(filter, "ADIF|*.ADI");
        EXPECT_EQ(ext, "ADI");
        return dir.file(save ? "out.adi" : "in.adi");
    });
    {
        TPickIEFilter w;
        ASSERT_GE(w.Filters().IndexOf("ADIF"), 0);
        w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
        EXPECT_FALSE(w.FilterMenu->isEnabled());
        ASSERT_TRUE(w.Import1->isEnabled());
        w.Import();
        ASSERT_EQ(CurrentLog()->Count(), 2);
        // The record without band and mode gets band 5 and mdSSB. The 60m record gets band 0, yet
        // it is still exported with its own band text.
        EXPECT_EQ(CurrentLog()->At(0)->Band, 5);
        EXPECT_EQ(CurrentLog()->At(0)->Mode, mdSSB);
        EXPECT_EQ(CurrentLog()->At(1)->Band, 0);  // 60 m: no band of the table
        ASSERT_TRUE(w.Export1->isEnabled());
        w.Export();
    }
    // Mode and band are written padded to the tag length ("SSB "). No empty mode or band tag may
    // appear, and the text xxx must not appear either.
    const std::string out = ReadAll(dir.file("out.adi"));
    EXPECT_NE(out.find("<mode:3>SSB <band:3>20m"), std::string::npos) << out;
    EXPECT_NE(out.find("<mode:3>FT8 <band:3>60m"), std::string::npos) << out;
    EXPECT_EQ(out.find("<mode:0>"), std::string::npos);
    EXPECT_EQ(out.find("<band:0>"), std::string::npos);
    EXPECT_EQ(out.find("xxx"), std::string::npos);
    SetExchangeFileChooser({});
    FreeCurrentLog();
}
