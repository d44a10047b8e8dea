// The QSL-manager, IOTA and manager-address editors offscreen over a small database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "active_window.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_table.h"
#include "grids/windows/popup_box.h"
#include "logbook/country_fixture.h"
#include "platform/message_dlg.h"
#include "reference/work_copies.h"
#include "reference/windows/work_copy_editors.h"
#include "test_support.h"
#include "window_fit.h"

namespace korval {
namespace {

// Each test gets the fixture country database with its manager table replaced by three entries,
// all managed by G3ABC; TearDown leaves an empty database.
class WorkCopyEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountryDb = test::MakeFixtureDb();
        CountryDb.QslManagers = std::make_unique<TQSLMgrIndex>();
        for (const char* call : {"3B8AA", "5X1A", "VP8XX"}) {
            TQslManagerRecord r;
            r.Call = call;
            r.Manager = "G3ABC";
            CountryDb.QslManagers->InsertRecord(r.ToBytes().data());
        }
    }
    void TearDown() override { CountryDb = TCountryData::Empty(); }
    // Shows the dialog and waits until it is active, so focus and keys reach it; a failed wait
    // ends only this helper.
    template <class Dialog>
    void Show(Dialog& d)
    {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(test::WaitUntilActive(&d));
    }
    // A temporary folder for the exported and imported text files.
    test::TempDir dir;
};

TEST_F(WorkCopyEditors, TheManagerTableInsertsSearchesExportsImportsAndSaves)
{
    TEditQSLMgrDialog d;
    Show(d);
    test::ExpectControlsFit(&d, "QSL manager editor");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("QSL Manager dabase"));
    ASSERT_EQ(d.Rows().size(), 3u);
    // Locate goes to the first row at or after the text: "5" lands on 5X1A in row 2.
    d.Locate("5");
    EXPECT_EQ(d.Table->ActiveRow(), 2);
    d.Locate("ZZ");
    EXPECT_EQ(d.Table->ActiveRow(), 3); // none at or after: the last row
    // The new row holds a placeholder call at the end of the list and becomes active; deleting it
    // gives three rows again.
    d.InsertRow();
    ASSERT_EQ(d.Rows().size(), 4u);
    EXPECT_EQ(d.Rows().back().Station, "??CALL??");
    EXPECT_EQ(d.Table->ActiveRow(), 4);
    d.DeleteRow();
    EXPECT_EQ(d.Rows().size(), 3u);

    // Export, then import the same file without deleting: every line replaced or skipped.
    ScopedMessageRecorder msgs(mrNo);
    const std::string file = dir.file("MGR.txt");
    d.AskFile = [&](bool) { return file; };
    d.ExportClick();
    EXPECT_EQ(msgs.texts().back(), "3 Manager written");
    const std::string exported = test::ReadAll(file);
    // Each line is call, date and manager ending in CR LF; an entry without a date leaves the
    // middle field empty.
    EXPECT_NE(exported.find("3B8AA,,G3ABC\r\n"), std::string::npos);
    d.ImportClick();
    // Message 0 is the export count; the delete question and the import summary follow it.
    EXPECT_EQ(msgs.texts()[1], "Do you want to DELETE existing QSL manager information");
    EXPECT_EQ(msgs.texts()[2], (TImportSummary{0, 0, 0, 3, 0}.Text()));
    EXPECT_EQ(d.Rows().size(), 3u);

    // A changed manager saved back into the database.
    test::WriteAll(file, "3B8AA,,DL1ZZ\r\nNEW1,01/02/2003,K1ABC\r\n");
    d.ImportClick();
    EXPECT_EQ(msgs.texts().back(), (TImportSummary{0, 1, 1, 0, 0}.Text()));
    d.SaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const auto work = QslManagerWorkCopy(CountryDb);
    ASSERT_EQ(work.size(), 4u);
    EXPECT_EQ(work[0].Manager, "DL1ZZ");
    // Saving marks the country data as modified.
    EXPECT_TRUE(CountryDataModified());
}

TEST_F(WorkCopyEditors, AnEditedStationMovesToItsPlaceInKeyOrder)
{
    TEditQSLMgrDialog d;
    Show(d);
    d.Table->setFocus();
    d.Table->SetActiveCell(1, 1); // 3B8AA
    // The keys are typed one at a time into whatever widget has focus in 3B8AA's cell; F2 then
    // ends the edit.
    for (QChar c : QStringLiteral("zz1a"))
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    // Several rounds of events, so work queued after the edit has run before the rows are checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(d.Rows().size(), 3u);
    // The call is stored in upper case and moved from the first row to the last, and the active
    // row follows it.
    EXPECT_EQ(d.Rows().back().Station, "ZZ1A");
    EXPECT_EQ(d.Table->ActiveRow(), 3);
    // Cancel leaves the database as it was.
    d.reject();
    EXPECT_EQ(QslManagerWorkCopy(CountryDb)[0].Station, "3B8AA");
}

TEST_F(WorkCopyEditors, TheIotaTableRoundTripsThroughItsTextFile)
{
    TEditIOTADialog d;
    Show(d);
    test::ExpectControlsFit(&d, "IOTA editor");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("IOTA database"));
    const auto before = d.Work();
    ASSERT_FALSE(before.empty());
    d.InsertRow();
    EXPECT_EQ(d.Work().back().Reference, "?????");
    EXPECT_EQ(d.Work().back().Name, "??Name??");
    d.DeleteRow();
    // The recorder answers Yes, so this import deletes the existing entries first.
    ScopedMessageRecorder msgs(mrYes);
    const std::string file = dir.file("IOTA.txt");
    d.AskFile = [&](bool) { return file; };
    d.ExportClick();
    EXPECT_EQ(msgs.texts().back(), std::to_string(before.size()) + " written");
    d.ImportClick(); // deleting first: every entry deleted and added again
    const int n = static_cast<int>(before.size());
    // Text(false) gives the summary's wording used for the IOTA import.
    EXPECT_EQ(msgs.texts().back(), (TImportSummary{n, n, 0, 0, 0}.Text(false)));
    ASSERT_EQ(d.Work().size(), before.size());
    EXPECT_EQ(d.Work()[0].Reference, before[0].Reference);
    EXPECT_EQ(d.Work()[0].Name, before[0].Name);
    d.SaveClick();
    EXPECT_EQ(IotaWorkCopy(CountryDb).size(), before.size());
}

TEST_F(WorkCopyEditors, TheAddressEditorAddsRefusesDuplicatesAndNeverEmptiesItsList)
{
    TEditAddressDialog d;
    Show(d);
    test::ExpectControlsFit(&d, "address editor");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("QSL Manager Addresses"));
    ScopedMessageRecorder msgs;
    // A lower-case call is stored in upper case and sorted before the fixture's W3HNK, so it is
    // entry 0.
    d.LB->SetText("g3abc");
    d.AddAddress();
    ASSERT_EQ(d.Work().size(), 2u); // the fixture's W3HNK and G3ABC
    ASSERT_EQ(d.Shown(), 0);
    EXPECT_EQ(d.Work()[0].Call, "G3ABC");
    d.Memo1->setPlainText(QStringLiteral("J. Smith\nLondon"));
    d.Memo1->document()->setModified(true);
    d.LB->SetText("G3ABC");
    d.AddAddress();
    EXPECT_EQ(msgs.texts(), std::vector<std::string>{"Please change the manager\rbefore adding an entry"});
    d.ShowEntry(1); // stores the changed text under G3ABC first
    // The memo's line break is stored as the byte 0xFF.
    EXPECT_EQ(d.Work()[0].Text, std::string("J. Smith\xFFLondon"));
    EXPECT_EQ(d.Memo1->toPlainText(), QStringLiteral("Joe\nBox 1"));
    d.DeleteAddress(); // W3HNK, the last: the one before it is shown
    EXPECT_EQ(d.Shown(), 0);
    EXPECT_EQ(d.Memo1->toPlainText(), QStringLiteral("J. Smith\nLondon"));
    // Deleting the last real entry leaves one placeholder call with empty text, so the list never
    // becomes empty.
    d.DeleteAddress();
    ASSERT_EQ(d.Work().size(), 1u);
    EXPECT_EQ(d.Work()[0].Call, TEditAddressDialog::PlaceholderCall);
    EXPECT_TRUE(d.Work()[0].Text.empty());
}

TEST(WorkCopies, StoringKeepsThePlaceholderRecordsAndReadsBackTheSameEntries)
{
    TCountryData db = TCountryData::Empty();
    // A default record in each table plays the placeholder that storing keeps.
    db.QslManagers->InsertRecord(TQslManagerRecord{}.ToBytes().data());
    db.Iota->InsertRecord(TIotaRecord{}.ToBytes().data());
    const std::vector<TQslMgrEntry> mgrs{{"3B8AA", NoDate, "G3ABC"}, {"5X1A", 40000, "DL1ABC"}};
    StoreQslManagers(db, mgrs);
    // The two entries plus the kept placeholder; the work copy reads back only the two.
    EXPECT_EQ(db.QslManagers->Count(), 3);
    const auto back = QslManagerWorkCopy(db);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Date, NoDate);
    EXPECT_EQ(back[1].Date, 40000);
    const std::vector<TIotaEntry> iota{{"EU001", "Island, big", -10.5, 45.25}};
    StoreIota(db, iota);
    // Storing twice still gives 2 records, not 3, because a store replaces the previously stored
    // entries.
    StoreIota(db, iota);
    EXPECT_EQ(db.Iota->Count(), 2);
    EXPECT_EQ(IotaWorkCopy(db)[0].Longitude, -10.5);
    // The 0xFF byte in an address text is kept through the store and the reread.
    StoreAddresses(db, {{"G3ABC", std::string("A\xFF" "B")}});
    const auto addr = AddressWorkCopy(db);
    ASSERT_EQ(addr.size(), 1u);
    EXPECT_EQ(addr[0].Text, std::string("A\xFF" "B"));
}

} // namespace
} // namespace korval
