// The country editor offscreen over the small fixture database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include "active_window.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_list_box.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/ovc_table.h"
#include "logbook/country_fixture.h"
#include "platform/message_dlg.h"
#include "reference/windows/country_editor_window.h"
#include "test_support.h"
#include "window_fit.h"

namespace korval {
namespace {

// The database lives in the global CountryDb that the window reads and writes, so SetUp fills it
// and TearDown empties it once the window is gone.
class CountryEditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountryDb = test::MakeFixtureDb();
        // A country file keeps an empty first mapping and exception call, as it keeps its first country.
        CountryDb.Prefixes->InsertRecord(TPrefixMapRecord{}.ToBytes().data());
        CountryDb.ExceptionCalls->InsertRecord(TExceptionCallRecord{}.ToBytes().data());
        w = std::make_unique<TFctyed>();
        // The window must be shown and active before keys sent to its focus widget reach it.
        w->show();
        w->activateWindow();
        ASSERT_TRUE(test::WaitUntilActive(w.get()));
    }
    void TearDown() override
    {
        // The window is destroyed before the database it shows is emptied.
        w.reset();
        CountryDb = TCountryData::Empty();
    }
    // Reference rows, the other countries' mappings of the same prefix, carry a *; withReferences
    // false leaves them out.
    std::vector<std::string> MapRows(bool withReferences = true) const
    {
        std::vector<std::string> out;
        for (const TWrkMap& m : w->WrkMaps())
            if (withReferences || !m.Reference)
                out.push_back(m.Prefix + ">" + m.MapCountry + (m.Reference ? "*" : ""));
        return out;
    }
    // Which country prefix every mapping and exception call of the database names.
    static std::vector<std::string> Resolved()
    {
        // Unlike MapRows this reads the database itself, including the empty first entries.
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < CountryDb.Prefixes->Count(); ++i) {
            const auto m = TPrefixMapRecord::FromBytes(CountryDb.Prefixes->Record(i));
            out.push_back(m.Prefix + ">" + CountryPrefix(m.Country));
        }
        for (std::int32_t i = 0; i < CountryDb.ExceptionCalls->Count(); ++i) {
            const auto c = TExceptionCallRecord::FromBytes(CountryDb.ExceptionCalls->Record(i));
            out.push_back(c.Call + ">" + CountryPrefix(c.Country));
        }
        return out;
    }

    std::unique_ptr<TFctyed> w;
};

TEST_F(CountryEditorWindow, ShowsACountryWithItsMappingsCallsAndOtherCountriesOfTheSamePrefix)
{
    test::ExpectControlsFit(w.get(), "country editor");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Country Editor"));
    // The first real country, Germany, is shown on opening.
    EXPECT_EQ(w->Current(), 1);
    EXPECT_EQ(w->F_prefix->GetAsString(), "DL");
    EXPECT_EQ(w->F_cname->GetAsString(), "Germany");
    // Y2 belongs to Germany from the reunification and to East Germany before it.
    EXPECT_EQ(MapRows(), (std::vector<std::string>{"DA>DL", "DL>DL", "Y2>DL", "Y2>Y2*"}));
    w->NB->SetPageIndex(TFctyed::pgMappings);
    // Each notebook page is shown in turn, so the fit check sees its controls.
    for (int p : {TFctyed::pgDetails, TFctyed::pgMappings, TFctyed::pgCallsigns, TFctyed::pgMessages}) {
        w->NB->SetPageIndex(p);
        test::ExpectControlsFit(w.get(), "country editor page " + std::to_string(p));
    }
    // Last jumps to the final country, Y2, with its one exception call.
    w->LastClick();
    EXPECT_EQ(w->F_prefix->GetAsString(), "Y2");
    ASSERT_EQ(w->WrkCalls().size(), 1u);
    EXPECT_EQ(w->WrkCalls()[0].Call, "Y21ABC");
    w->NextClick(); // stops at the last one
    EXPECT_EQ(w->F_prefix->GetAsString(), "Y2");
    // Stands in for the country choice: picks the entry starting with OE, or -1 when there is
    // none.
    w->AskCountry = [](const std::vector<std::string>& entries, int) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].rfind("OE ", 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    w->FindClick();
    EXPECT_EQ(w->F_prefix->GetAsString(), "OE");
    EXPECT_EQ(w->WrkCalls().size(), 1u); // DL0XYZ from 2010
}

TEST_F(CountryEditorWindow, APrefixChangeAndAnAddKeepEveryReferenceOnItsCountry)
{
    ScopedMessageRecorder msgs;
    std::vector<std::string> want = Resolved();
    // France is country 2; renamed ZF it sorts last, as number 7, and every reference to it must
    // follow.
    w->ShowCountry(2); // France
    w->F_prefix->SetAsString("ZF");
    w->UpdateCountryClick();
    EXPECT_EQ(w->Current(), 7);
    EXPECT_EQ(w->F_prefix->GetAsString(), "ZF");
    // Only the entries that ended in >F now end in >ZF.
    for (std::string& r : want)
        if (r.size() > 2 && r.substr(r.size() - 2) == ">F")
            r.replace(r.size() - 1, 1, "ZF");
    EXPECT_EQ(Resolved(), want);

    // A new country typed over the shown one goes in key order; a prefix in use is refused.
    w->F_prefix->SetAsString("OE");
    // OE is taken, so the add is refused with a message and nothing is added.
    w->AddCountryClick();
    EXPECT_EQ(msgs.texts(), std::vector<std::string>{"The prefix OE belongs to another country"});
    // Lower case is stored as 3A, which sorts ahead of DL, so the new country becomes number 1 and
    // the references shift with it.
    w->F_prefix->SetAsString("3a");
    w->F_cname->SetAsString("Monaco");
    w->AddCountryClick();
    EXPECT_EQ(w->Current(), 1);
    EXPECT_EQ(CountryPrefix(1), "3A");
    EXPECT_EQ(Resolved(), want);
    // A new country starts with no mappings, and the database is flagged as changed.
    EXPECT_TRUE(w->WrkMaps().empty());
    EXPECT_TRUE(CountryDataModified());
}

TEST_F(CountryEditorWindow, MappingRowsAreAddedAndWrittenBackWithoutTheReferenceRows)
{
    ScopedMessageRecorder msgs;
    // A Mappings command on another page warns and switches.
    w->MapAdd();
    EXPECT_EQ(msgs.texts(), std::vector<std::string>{"Command not executed!\rSwitching to correct page"});
    EXPECT_EQ(w->NB->PageIndex(), TFctyed::pgMappings);
    // The warning switched pages without adding a row.
    EXPECT_EQ(w->WrkMaps().size(), 4u);
    w->MapAdd();
    ASSERT_EQ(w->WrkMaps().size(), 5u);
    // Table rows count from 1, so the fifth mapping is row 5.
    EXPECT_EQ(w->MapTable->ActiveRow(), 5);
    // Typed into the new row's prefix cell.
    w->MapTable->setFocus();
    // Each key goes to whichever widget has focus at that moment, which can change once editing
    // begins.
    for (QChar c : QStringLiteral("dj"))
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    ASSERT_TRUE(w->MapTable->InEditingState());
    // F2 ends the editing; the prefix is stored upper-cased.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QCoreApplication::processEvents(); // the cell hands the key on to the table
    EXPECT_FALSE(w->MapTable->InEditingState());
    EXPECT_EQ(w->WrkMaps().back().Prefix, "DJ");
    // The reference row cannot be deleted.
    w->MapTable->SetActiveCell(4, 1);
    // Row 4 is the reference row Y2>Y2*, which stays.
    w->MapDelete();
    EXPECT_EQ(w->WrkMaps().size(), 5u);
    w->MapTable->SetActiveCell(1, 1); // DA
    w->MapDelete();
    // Writing back sorts the rows and leaves the reference row out, so East Germany's Y2 mapping
    // keeps its country.
    w->MapUpdate();
    EXPECT_EQ(MapRows(), (std::vector<std::string>{"DJ>DL", "DL>DL", "Y2>DL", "Y2>Y2*"}));
    std::int32_t at = 0;
    TPrefixMapRecord key;
    key.Prefix = "Y2";
    // The key carries only the prefix; Search sets at to the position it finds.
    CountryDb.Prefixes->Search(key.ToBytes().data(), at);
    EXPECT_EQ(TPrefixMapRecord::FromBytes(CountryDb.Prefixes->Record(at)).Country, 7); // East Germany's stays

    w->NB->SetPageIndex(TFctyed::pgCallsigns);
    w->CallAdd();
    ASSERT_EQ(w->WrkCalls().size(), 1u);
    w->CallUpdate(); // an empty call is left out
    EXPECT_TRUE(w->WrkCalls().empty());
}

TEST_F(CountryEditorWindow, TheCheckListsFindingsAndADoubleClickShowsTheirCountry)
{
    // A DK mapping that starts later, and a second DK mapping whose dates overlap it.
    TPrefixMapRecord late{"DK", 6, 15, 0, OpenEndDate};
    late.StartDate = test::Day(2000, 1, 1);
    CountryDb.Prefixes->InsertRecord(late.ToBytes().data());
    TPrefixMapRecord overlap{"DK", 1, 14, 0, OpenEndDate};
    CountryDb.Prefixes->InsertRecord(overlap.ToBytes().data());
    // The check switches to the messages page and lists one overlap, shown under OE, then the
    // closing line.
    w->CheckForErrors();
    EXPECT_EQ(w->NB->PageIndex(), TFctyed::pgMessages);
    ASSERT_EQ(w->LB->Items().Count(), 2);
    EXPECT_EQ(w->LB->Items().Strings(0), "Overlap OE      DK     ");
    EXPECT_EQ(w->LB->Items().Strings(1), "End of error listing");
    w->MessageChosen(1); // the last line names no country
    EXPECT_EQ(w->Current(), 1);
    // Choosing a finding shows the country it names.
    w->MessageChosen(0);
    EXPECT_EQ(w->F_prefix->GetAsString(), "OE");
}

TEST_F(CountryEditorWindow, AMergeWithEveryStepDeclinedChangesNothing)
{
    test::TempDir dir;
    const std::string other = dir.file("OTHER.CTY");
    test::WriteAll(other, CountryDatabaseBytes(test::MakeFixtureDb()));
    const std::string before = CountryDatabaseBytes(CountryDb);
    // The merge source is a copy of the same fixture, and the recorder answers No to every
    // question.
    ScopedMessageRecorder msgs(mrNo);
    w->AskMergeFile = [&] { return other; };
    w->MergeOtherCountryFile();
    EXPECT_EQ(msgs.texts(), (std::vector<std::string>{"Merge Exception Calls", "Merge IOTAs", "Merge QSL Managers",
                                                      "Merge QSL addresses"}));
    // The listing holds five lines, the fourth marking the declined addresses step.
    EXPECT_EQ(w->LB->Items().Count(), 5);
    EXPECT_EQ(w->LB->Items().Strings(3), "Merge QSL addresses (Skipped)");
    // Declining every step leaves the database byte for byte as it was.
    EXPECT_EQ(CountryDatabaseBytes(CountryDb), before);

    // A file that is no country file is refused with a message.
    test::WriteAll(other, "not a country file");
    w->MergeOtherCountryFile();
    // Exactly one more message, and still no change.
    EXPECT_EQ(msgs.texts().size(), 5u);
    EXPECT_EQ(CountryDatabaseBytes(CountryDb), before);
}

} // namespace
} // namespace korval
