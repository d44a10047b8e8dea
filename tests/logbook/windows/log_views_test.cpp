// The log list, the same-call window, the pick list and the small dialogs over a QSO window.
#include "logbook/windows/qso_form_fixture.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_check_list.h"
#include "grids/windows/ovc_list_box.h"
#include "logbook/child_window.h"
#include "logbook/configured_formats.h"
#include "logbook/log_file.h"
#include "logbook/note_editing.h"
#include "logbook/report_definitions.h"
#include "logbook/windows/log_dialogs.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/picklist.h"
#include "logbook/windows/same_call.h"
#include "platform/message_dlg.h"
#include "test_support.h"
#include "tests/event_loop.h"

namespace korval {

namespace {

// Runs fn on the modal dialog of type T once it is up.
template <typename T>
void WhenShown(std::function<void(T*)> fn)
{
    QTimer::singleShot(0, [fn] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            fn(d);
            return;
        }
        WhenShown<T>(fn);
    });
}

class LogViewsTest : public QsoFormTest {
protected:
    void SetUp() override
    {
        QsoFormTest::SetUp();
        // One report: the row number, the call, the group name and the QSO note.
        auto defs = std::make_unique<TReportDefinitions>();
        defs->SetItem(0, TReportDefinition{"Listing", soDate, 20, {rpfNumber, rpfCallsign, rpfGroupname, rpfQSONotes}});
        SetReportDefinitions(std::move(defs));
    }
    void TearDown() override
    {
        SetReportDefinitions(nullptr);
        QsoFormTest::TearDown();
    }
    // Child windows take the activation when shown; typing goes to the QSO window again.
    void Front()
    {
        form_->activateWindow();
        Settle();
    }
    static std::string Cell(TMyGrid* g, int col, int row)
    {
        std::string v;
        g->OnGetCell(g, col, row, v);
        return v;
    }
};

} // namespace

TEST_F(LogViewsTest, APostedQsoShowsAtOnceInTheLogListAndTheSameCallWindow)
{
    auto* list = new TLogbook(form_.get());
    auto* same = new TSameCall(form_.get());
    list->show();
    same->show();
    Front();
    ASSERT_EQ(list->DG->RowCount, 2);
    EXPECT_EQ(list->windowTitle(), "Report: Listing sorted by Date");
    EXPECT_EQ(same->windowTitle(), "Double-click to go to QSO");

    form_->Action(TQSOForm::cmAddOffline)->trigger();
    Settle();
    TypeInto(fCall, "w6xyz/p");
    same->RefreshChild();  // what the main window does at idle time
    EXPECT_EQ(same->windowTitle(), "W6XYZ");
    EXPECT_EQ(same->QsoCount(), 1);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    ASSERT_EQ(log_->Count(), 2);

    // Neither window was refreshed: both were told by the logbook.
    EXPECT_EQ(list->DG->RowCount, 3);
    EXPECT_EQ(Cell(list->DG, 1, 2), "W6XYZ/P");
    EXPECT_EQ(Cell(list->DG, 0, 2), "2");
    EXPECT_EQ(list->DG->Row, 2) << "the list follows a QSO added at its end";
    ASSERT_EQ(same->QsoCount(), 2);
    EXPECT_EQ(same->QsoAt(2)->Call, "W6XYZ/P");

    // The same-call window takes the operator to the older QSO.
    Key(Qt::Key_Escape);
    same->DG->SelectRow(1);
    same->GotoQSO1Click();
    EXPECT_EQ(form_->EntryMode(), emIdle);
    EXPECT_EQ(F(fCall)->GetAsString(), "W6XYZ");
    EXPECT_EQ(form_->Entry().CurrentIndex(), 0);

    // Deleted in the QSO window: gone from both.
    ScopedMessageRecorder answers(mrYes);
    form_->Action(TQSOForm::cmDelete)->trigger();
    Settle();
    EXPECT_EQ(log_->Count(), 1);
    EXPECT_EQ(list->View().Count(), 1);
    EXPECT_EQ(same->QsoCount(), 1);
    EXPECT_EQ(same->QsoAt(1)->Call, "W6XYZ/P");

    QSignalSpy closed(list, &TChildForm::ChildWindowClosed);
    list->close();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toInt(), cwLogbook);
    EXPECT_NE(Config.Placement(psLogb).Width, 0) << "its placement is kept";
}

// A QSO of a mode the mode table lacks (an import's FT8, filed under RTTY) is listed with the
// mode and reports its file gave, which its note keeps; once it is in another mode, that one.
TEST_F(LogViewsTest, TheLogListAndTheSameCallWindowShowTheFilesOwnMode)
{
    auto defs = std::make_unique<TReportDefinitions>();
    defs->SetItem(0, TReportDefinition{"Modes", soDate, 20, {rpfCallsign, rpfMode, rpfRstS, rpfRstR}});
    SetReportDefinitions(std::move(defs));
    TQsoRecord* ft8 = AddQso("W6XYZ", Day(2020, 2, 1));
    ft8->Mode = mdRTTY;
    ft8->RstSent = ft8->RstRcvd = 599;
    log_->Fields.Set(*ft8, {{"MODE", "FT8"}, {"RST_SENT", "-10"}, {"RST_RCVD", "+05"}});
    Reopen();
    auto* list = new TLogbook(form_.get());
    auto* same = new TSameCall(form_.get());
    list->show();
    same->show();
    Front();
    ASSERT_EQ(list->DG->RowCount, 3);
    EXPECT_EQ(Cell(list->DG, 1, 2), "FT8");
    EXPECT_EQ(Cell(list->DG, 2, 2), "-10");
    EXPECT_EQ(Cell(list->DG, 3, 2), "+05");
    EXPECT_EQ(Cell(list->DG, 1, 1), "CW");
    F(fCall)->SelectAll();
    QTest::keyClicks(F(fCall), "W6XYZ");
    same->Refresh();
    ASSERT_EQ(same->QsoCount(), 2);
    EXPECT_EQ(Cell(same->DG, 3, 2), "FT8");
    EXPECT_EQ(Cell(same->DG, 3, 1), "CW");
    ft8->Mode = mdCW;
    ft8->RstSent = 579;
    EXPECT_EQ(Cell(list->DG, 1, 2), "CW");
    EXPECT_EQ(Cell(list->DG, 2, 2), "579");
}

// A log of an older version keeps the ADIF values the record lacks in an "ADIF<" line of the
// QSO's note: loaded, the line leaves the note for the fields kept beside the record, and the log
// list shows the note without it and the mode it keeps.
TEST_F(LogViewsTest, TheLogListShowsNoKeptValuesLineInTheNotesColumn)
{
    test::TempDir dir;
    TQsoRecord* old = AddQso("W6XYZ", Day(2020, 2, 1));
    old->Mode = mdRTTY;
    old->RstSent = 599;  // the default an import gave for the report the record cannot hold
    SetQsoNote(*old, "ADIF<MODE:3>FT8<RST_SENT:3>-10|Freq=14.074|nice");
    log_->FileName = dir.file("OLD.KVL");
    {
        ScopedMessageRecorder quiet;
        ASSERT_TRUE(WriteLogFile(*log_, true));
        // As the older version wrote it: without the mark at the end that says the present form.
        std::string bytes = test::ReadAll(dir.file("OLD.KVL"));
        bytes.resize(bytes.size() - kKeptFieldsMarkBytes);
        test::WriteAll(dir.file("OLD.KVL"), bytes);
        form_.reset();
        log_ = std::make_unique<TQsoData>();
        ASSERT_TRUE(LoadLogFileInto(*log_, dir.file("OLD.KVL"), true, 3));
    }
    auto defs = std::make_unique<TReportDefinitions>();
    defs->SetItem(0, TReportDefinition{"Modes", soDate, 20, {rpfCallsign, rpfMode, rpfRstS, rpfQSONotes}});
    SetReportDefinitions(std::move(defs));
    Reopen();
    auto* list = new TLogbook(form_.get());
    list->show();
    Front();
    ASSERT_EQ(list->DG->RowCount, 3);
    EXPECT_EQ(Cell(list->DG, 1, 2), "FT8");
    EXPECT_EQ(Cell(list->DG, 2, 2), "-10");
    EXPECT_EQ(Cell(list->DG, 3, 2), "Freq=14.074|nice");
}

TEST_F(LogViewsTest, GoingToAQsoOutsideTheSelectionOrTheSearchIsRefused)
{
    AddQso("W6XYZ/7", Day(2020, 2, 1))->Group = 5;
    Reopen();
    log_->Selection.GroupFlag = true;
    log_->Selection.SetBit(0, true);  // group 0 only
    auto* same = new TSameCall(form_.get());
    same->show();
    Front();
    F(fCall)->SelectAll();
    QTest::keyClicks(F(fCall), "W6XYZ");
    same->Refresh();
    ASSERT_EQ(same->QsoCount(), 2);
    // The call typed over the shown QSO's is an edit of it: a QSO that cannot be shown is refused
    // before the edit is asked about, and the edit stays as typed.
    ScopedMessageRecorder messages;
    messages.answer(mrNo);
    same->DG->SelectRow(2);
    same->GotoQSO1Click();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"QSO is not in current Selection"}));
    log_->Selection = TQsoSelection::AllQsos();

    form_->Action(TQSOForm::cmSearch)->trigger();
    TypeInto(fCall, "W6XYZ/7");
    Key(Qt::Key_Return);
    ASSERT_EQ(form_->EntryMode(), emBrowse);
    same->DG->SelectRow(1);
    same->GotoQSO1Click();
    EXPECT_EQ(messages.texts().back(), "QSO does not match current filter");
}

TEST_F(LogViewsTest, WriteToFileKeepsSeparatorsAndQuotesOfEveryValue)
{
    log_->GroupNames = {"Field Day, 2020"};
    log_->At(0)->Group = 1;
    SetQsoNote(*log_->At(0), "said \"hi\"");
    auto* list = new TLogbook(form_.get());
    test::TempDir dir;
    list->AskFileName = [&] { return dir.file("list.txt"); };
    ScopedMessageRecorder answers(mrYes);
    list->WritetoFile1Click();
    EXPECT_EQ(test::ReadAll(dir.file("list.txt")), "1,W6XYZ,\"Field Day, 2020\",\"said \"\"hi\"\"\"\r\n");
    delete list;
}

// A million QSOs: the list opens on them and goes to the end asking only for the cells on screen.
TEST_F(LogViewsTest, TheLogListOfAMillionQsosAsksOnlyForTheCellsOnScreen)
{
    constexpr int kQsos = 1000000;
    log_->BeginBulk(false, kQsos);
    for (int i = 1; i < kQsos; ++i) {
        TQsoRecord* q = log_->NewQsoRecord();
        q->Call.assign("K" + std::to_string(i));
        q->Date = static_cast<TDayNumber>(Day(2019, 1, 2) + i / 1000);
        q->Time = i % 1000;
        log_->BulkAdd(q);
    }
    log_->EndBulk(true);
    Reopen();
    auto* list = new TLogbook(form_.get());
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    Settle();
    ASSERT_EQ(list->DG->RowCount, kQsos + 1);
    const long long before = list->DG->CellRequests();
    list->DG->setFocus();
    QTest::keyClick(list->DG, Qt::Key_End, Qt::ControlModifier);
    list->DG->viewport()->repaint();
    Settle();
    EXPECT_EQ(list->DG->Row, kQsos);
    const long long asked = list->DG->CellRequests() - before;
    const int onScreen = (list->DG->VisibleDataRows() + 2) * list->DG->ColCount;
    EXPECT_GT(asked, 0);
    EXPECT_LE(asked, 3 * onScreen) << "a repaint or two of the rows on screen";
    EXPECT_EQ(Cell(list->DG, 0, kQsos), "1000000");
    EXPECT_EQ(Cell(list->DG, 1, kQsos), "K999999");
}

// A prefix no country has, left with Tab: the "Prefix" list is asked for this entry and the
// typed prefix stays until it is answered; cancelled, the prefix is to be mended, chosen, the
// entry takes the country with its zone.
TEST_F(LogViewsTest, LeavingARefusedPrefixAsksForTheCountryBeforeTakingIt)
{
    form_->Action(TQSOForm::cmAddOffline)->trigger();
    Settle();
    TypeInto(fCall, "DL1ABC");
    Key(Qt::Key_Tab);
    ASSERT_EQ(F(fPrefix)->GetEditString(), "DL");
    TypeInto(fPrefix, "57");
    int lists = 0;
    WhenShown<TPicklist>([&lists](TPicklist* p) {
        ++lists;
        p->reject();
    });
    Key(Qt::Key_Tab);
    Settle();
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(F(fPrefix)->GetEditString(), "57") << "kept as typed, to be mended";
    EXPECT_EQ(form_->Entry().Fields.Text[fPrefix], "57");
    EXPECT_EQ(F(fZone)->GetEditString(), "14");
    EXPECT_EQ(form_->focusWidget(), form_->Control(fPrefix));

    Front();  // the list closed offscreen hands no activation back
    WhenShown<TPicklist>([&lists](TPicklist* p) {
        ++lists;
        test::ReadTheBox();
        QTest::keyClick(p->ListBox1, Qt::Key_Down);
        QTest::keyClicks(p->ListBox1, "fr");
        QTest::keyClick(p->ListBox1, Qt::Key_Return);
    });
    KeyIn(fPrefix, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(F(fPrefix)->GetEditString(), "F");
    EXPECT_EQ(form_->CountryDisplay()->GetEditString(), "France");
    EXPECT_EQ(F(fZone)->GetEditString(), "14");
}

TEST_F(LogViewsTest, PickListTypeAheadChoosesTheRecordAndCancelChoosesNothing)
{
    // The countries by name: Alaska, Austria, East Germany, France, Germany, Hawaii, ...
    WhenShown<TPicklist>([](TPicklist* p) {
        EXPECT_EQ(p->windowTitle(), "Prefix");
        EXPECT_TRUE(p->SortbyName1->isChecked());
        test::ReadTheBox();
        QTest::keyClick(p->ListBox1, Qt::Key_Down);
        QTest::keyClicks(p->ListBox1, "aus");
        QTest::keyClick(p->ListBox1, Qt::Key_Return);
    });
    form_->Action(TQSOForm::cmAddOffline)->trigger();
    Settle();
    form_->Entry().ShowCountries();
    EXPECT_EQ(form_->Entry().Fields.Text[fPrefix], "OE");

    WhenShown<TPicklist>([](TPicklist* p) {
        test::ReadTheBox();
        QTest::keyClick(p->ListBox1, Qt::Key_Down);
        QTest::keyClicks(p->ListBox1, "ha");
        p->Cancel1->trigger();
    });
    EXPECT_EQ(ShowPicklist(form_.get(), "Prefix", *CountryDb.Countries, 0), -1);

    // In key order the typed text is a prefix: "K" then "KL" lands on Alaska (KL7).
    TPicklist keys(form_.get(), "Prefix", *CountryDb.Countries, 1);
    keys.SortbyName1->trigger();
    EXPECT_FALSE(keys.SortbyName1->isChecked());
    QTest::keyClick(keys.ListBox1, Qt::Key_Home);
    QTest::keyClicks(keys.ListBox1, "kl");
    EXPECT_EQ(keys.Model().Chosen(), 5);
    EXPECT_EQ(keys.ListBox1->ItemIndex(), keys.Model().Selected());

    TTwoIndex empty(3);
    WhenShown<TPicklist>([](TPicklist* p) {
        EXPECT_EQ(p->ListBox1->Items().Count(), 0);
        test::ReadTheBox();
        QTest::keyClicks(p->ListBox1, "x");
        QTest::keyClick(p->ListBox1, Qt::Key_Return);
        p->reject();
    });
    EXPECT_EQ(ShowPicklist(form_.get(), "None", empty, 0), -1);
}

TEST_F(LogViewsTest, TheTabKeySkipsTheFieldsDisabledInTheDialog)
{
    for (int f = 1; f <= TDisabledFields::kFieldCount; ++f)
        Config.SetFieldDisabled(f, false);
    WhenShown<TDisabledFields>([](TDisabledFields* d) {
        EXPECT_EQ(d->CL->Items().Count(), 23);
        EXPECT_EQ(d->CL->Items()[0], "Prefix");
        EXPECT_EQ(d->CL->ItemIndex(), 0);
        for (int f : {fPrefix, fDate, fTime})
            d->CL->SetStates(f - 1, cbChecked);
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    form_->DisableFields1Click();
    EXPECT_TRUE(Config.FieldDisabled(fDate));
    EXPECT_FALSE(Config.FieldDisabled(fMode));

    Front();
    form_->Action(TQSOForm::cmAddOffline)->trigger();
    Settle();
    form_->Control(fCall)->setFocus();
    Settle();
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form_->Control(fMode));

    // Cancel keeps the flags.
    WhenShown<TDisabledFields>([](TDisabledFields* d) {
        d->CL->SetStates(fMode - 1, cbChecked);
        QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
    });
    form_->DisableFields1Click();
    EXPECT_FALSE(Config.FieldDisabled(fMode));
}

TEST_F(LogViewsTest, CtrlEEditsTheNoteAsLinesAndTheManagersAddress)
{
    form_->Action(TQSOForm::cmAddOffline)->trigger();
    Settle();
    form_->Control(fNote)->setFocus();
    Settle();
    QTest::keyClicks(F(fNote), "first|second");
    WhenShown<TEditNote>([](TEditNote* d) {
        EXPECT_EQ(d->windowTitle(), "QSO Notes");
        EXPECT_EQ(d->Lines(), (std::vector<std::string>{"first", "second"}));
        d->Memo1->moveCursor(QTextCursor::End);
        QTest::keyClick(d->Memo1, Qt::Key_Return);
        QTest::keyClicks(d->Memo1, "third ");
        QTest::keyClick(d->Memo1, Qt::Key_D, Qt::ControlModifier);
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    QTest::keyClick(form_->Control(fNote), Qt::Key_E, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(F(fNote)->GetAsString(), "first|second|third " + FormatDayNumber(Day(2020, 5, 1)));

    ScopedMessageRecorder messages;
    form_->EditManagerAddress(false);
    ASSERT_EQ(messages.texts().size(), 1u) << "no manager call";
    F(fQslMgr)->SelectAll();
    QTest::keyClicks(F(fQslMgr), "w3hnk");
    WhenShown<TEditAddress>([](TEditAddress* d) {
        EXPECT_EQ(d->windowTitle(), "Address for W3HNK");
        EXPECT_EQ(d->Lines(), (std::vector<std::string>{"Joe", "Box 1"}));
        d->SetLines({"Joe", "Box 2"});
        d->Memo1->document()->setModified(true);
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    form_->EditManagerAddress(false);
    EXPECT_EQ(ManagerAddressLines("W3HNK"), (std::vector<std::string>{"Joe", "Box 2"}));
    EXPECT_EQ(CountryDb.ManagerAddresses->Count(), 1);
}

} // namespace korval
