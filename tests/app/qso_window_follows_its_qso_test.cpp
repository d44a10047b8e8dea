// The QSO window acts on the QSO it shows, whatever moved the log under it: an import or a merge
// through the filter window, a double-click in the QSL-routing window, a selection, a delete in a
// filtered view. Each test drives the assembled program as the operator does and reads the log
// as File > Save wrote it.
#include "exchange/windows/change_qsl.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "exchange/windows/set_dialog.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/same_call.h"
#include "logbook/windows/qso_commands.h"
#include "tests/app/qso_window_fixture.h"

#include <QCheckBox>
#include <QPushButton>

using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;

namespace {

std::string Tag(const std::string& name, const std::string& value)
{
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

struct FollowsItsQso : QsoWindowKeys {
    test::ScopedExchangeFiles files;

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        Config.SetUserLevel(3);
    }
    static TQsoRecord At(const char* call, int hour, const char* note = "")
    {
        const TDayNumber day = EncodeDayNumber(2024, 3, 1);
        TQsoRecord q = Qso(call, CountryOfCall(call, day), 5, mdCW, note);
        q.Date = day;
        q.Time = hour * 3600;
        return q;
    }
    // File > Import/Export, the ADIF row: the work runs in the window, which is closed after it.
    void InFilterWindow(const std::function<void(TPickIEFilter&)>& work)
    {
        test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            work(w);
            w.close();
        });
        Settle();
    }
    // The question about duplicates answered with OK on its first item, "Issue warning and stop".
    static void AnswerDuplicates(QAction* command)
    {
        test::WithModal<TAskDupesImport>([&] { command->trigger(); },
                                         [](TAskDupesImport& q) { QTest::mouseClick(q.Button1, Qt::LeftButton); });
    }
    // One 15 m CW QSO of 2020 in an ADIF file, older than every QSO of the test's logs.
    std::string OldQsoFile()
    {
        const std::string file = home.file("ja.adi");
        test::WriteAll(file, "<EOH>\n" + Tag("CALL", "JA1XYZ") + Tag("QSO_DATE", "20200101") + Tag("TIME_ON", "1200") +
                                 Tag("BAND", "15m") + Tag("MODE", "CW") + "<EOR>\n");
        return file;
    }
    // The same QSO in a Korval log of its own.
    std::string OldQsoLog()
    {
        const std::string file = home.file("laptop.kvl");
        TQsoData log(file);
        TQsoRecord q = At("JA1XYZ", 12);
        q.Date = EncodeDayNumber(2020, 1, 1);
        q.Band = 6;
        log.InsertQso(new TQsoRecord(q));
        EXPECT_TRUE(WriteLogFile(log, true));
        return file;
    }
    std::string Shown() const { return qso->Field(fCall)->GetEditString(); }
    static std::vector<std::string> Calls(const TQsoData& log)
    {
        std::vector<std::string> calls;
        for (const TQsoRecord* q : log.Qsos())
            calls.push_back(q->Call.str());
        std::sort(calls.begin(), calls.end());
        return calls;
    }
};

enum class TChange { Import, Merge };
enum class TCommand { DeleteQso, CtrlU, F2 };
struct TShownCase {
    TChange change;
    TCommand command;
    const char* name;
};

class AfterAnImport : public FollowsItsQso, public ::testing::WithParamInterface<TShownCase> {};

// G4XYZ, DL1ABC and W1AW logged; F8, W1AW typed, and in the filter window an export of the QSOs
// of the search (so that the window browses W1AW), then an import (or a merge) of a QSO older than
// all of them, which stands before them in the log. The window still shows W1AW: Delete QSO,
// Ctrl+U and F2 act on W1AW, not on the QSO now at W1AW's old place (DL1ABC), and the caption
// still names the order.
TEST_P(AfterAnImport, TheShownQsoIsTheOneActedOn)
{
    Config.SetConfirmMarksQsl(true);
    Config.SetConfirmLabelAction(1);
    Config.SetShowAwardQuestion(false);
    const std::string adif = OldQsoFile(), kvl = OldQsoLog();
    Start({At("G4XYZ", 10), At("DL1ABC", 11), At("W1AW", 12)});
    RealMessageBoxes boxes(mrOk);
    Key(Qt::Key_F8);
    Type(fCall, "W1AW");
    InFilterWindow([&](TPickIEFilter& w) {
        files.answers.push_back(home.file("w1aw.adi"));
        boxes.answer(mrYes);  // only the QSOs of the search
        w.Export1->trigger();
        ASSERT_EQ(qso->EntryMode(), emBrowse);
        if (GetParam().change == TChange::Import) {
            files.answers.push_back(adif);
            AnswerDuplicates(w.Import1);
        } else {
            files.answers.push_back(kvl);
            AnswerDuplicates(w.MergeKorvallog1);
        }
    });
    ASSERT_EQ(CurrentLog()->Count(), 4);
    EXPECT_EQ(Shown(), "W1AW");
    EXPECT_NE(qso->windowTitle().indexOf(" sorted by Date"), -1) << qso->windowTitle().toStdString();

    switch (GetParam().command) {
    case TCommand::DeleteQso:
        boxes.answer(mrYes);
        qso->Action(TQSOForm::cmDelete)->trigger();
        break;
    case TCommand::CtrlU:
        Type(fNote, "edited");
        Key(Qt::Key_U, Qt::ControlModifier);
        break;
    case TCommand::F2:
        Key(Qt::Key_F2);
        break;
    }
    Settle();
    const auto saved = SavedLog();
    const TQsoRecord* w1aw = Find(*saved, "W1AW");
    const TQsoRecord* dl = Find(*saved, "DL1ABC");
    ASSERT_NE(dl, nullptr) << "a QSO the search did not match went";
    EXPECT_EQ(NoteText(dl->Note), "");
    EXPECT_FALSE(dl->HasFlag(qfQslReceived));
    switch (GetParam().command) {
    case TCommand::DeleteQso:
        EXPECT_EQ(w1aw, nullptr);
        EXPECT_EQ(Calls(*saved), (std::vector<std::string>{"DL1ABC", "G4XYZ", "JA1XYZ"}));
        break;
    case TCommand::CtrlU:
        ASSERT_NE(w1aw, nullptr);
        EXPECT_EQ(NoteText(w1aw->Note), "edited");
        EXPECT_EQ(Calls(*saved), (std::vector<std::string>{"DL1ABC", "G4XYZ", "JA1XYZ", "W1AW"}));
        break;
    case TCommand::F2:
        ASSERT_NE(w1aw, nullptr);
        EXPECT_TRUE(w1aw->HasFlag(qfQslReceived));
        EXPECT_TRUE(w1aw->HasFlag(qfLabelToPrint));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(ImportOrMerge, AfterAnImport,
                         ::testing::Values(TShownCase{TChange::Import, TCommand::DeleteQso, "ImportDelete"},
                                           TShownCase{TChange::Import, TCommand::CtrlU, "ImportUpdate"},
                                           TShownCase{TChange::Import, TCommand::F2, "ImportConfirm"},
                                           TShownCase{TChange::Merge, TCommand::DeleteQso, "MergeDelete"},
                                           TShownCase{TChange::Merge, TCommand::CtrlU, "MergeUpdate"},
                                           TShownCase{TChange::Merge, TCommand::F2, "MergeConfirm"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An edit typed over the QSO shown is not lost or written elsewhere by an import: the import asks
// about it first, and Yes saves it into the QSO it was typed for.
TEST_F(FollowsItsQso, AnEditTypedBeforeAnImportIsAskedAboutFirst)
{
    const std::string adif = OldQsoFile();
    Start({At("G4XYZ", 10), At("DL1ABC", 11), At("W1AW", 12)});
    RealMessageBoxes boxes(mrOk);
    ASSERT_EQ(Shown(), "W1AW");
    Type(fNote, "typed first");
    InFilterWindow([&](TPickIEFilter& w) {
        files.answers.push_back(adif);
        boxes.answer(mrYes);  // save the changes
        AnswerDuplicates(w.Import1);
    });
    EXPECT_NE(std::find(boxes.texts().begin(), boxes.texts().end(), "Save the changes to this QSO?"), boxes.texts().end());
    EXPECT_EQ(Shown(), "W1AW");
    const auto saved = SavedLog();
    ASSERT_NE(Find(*saved, "W1AW"), nullptr);
    EXPECT_EQ(NoteText(Find(*saved, "W1AW")->Note), "typed first");
    EXPECT_EQ(NoteText(Find(*saved, "DL1ABC")->Note), "");
}

struct RoutingCase {
    bool fromSearch;
    const char* name;
};
class RoutingDoubleClick : public FollowsItsQso, public ::testing::WithParamInterface<RoutingCase> {};

// A new QSO being typed (or a search), then a double-click in Labels > Change QSL Routing: the
// entry is finished as before any change of mode (the QSO is offered for saving), and the window
// browses the QSOs of the cell. What was typed is never written over a QSO of the log.
TEST_P(RoutingDoubleClick, FinishesTheEntryFirstAndBrowsesTheCell)
{
    Config.SetWarnUnsavedQso(true);
    TQsoRecord queued = At("W1AW", 12);
    queued.Flags |= qfLabelToPrint;
    Start({At("DL1ABC", 11), queued});
    RealMessageBoxes boxes(mrOk);
    if (GetParam().fromSearch) {
        Key(Qt::Key_F8);
        Type(fCall, "W1AW");
    } else {
        Key(Qt::Key_R, Qt::ControlModifier);
        Type(fCall, "G3XYZ");
        boxes.answer(mrYes);  // "Save the QSO you just added?"
    }
    qso->Action(TQSOForm::cmChangeQslRouting)->trigger();
    Settle();
    TChangeQSL* routing = RoutingWindow();
    ASSERT_NE(routing, nullptr);
    // The cell that counts W1AW.
    int row = 0, col = 0;
    for (int r = 1; r <= 4 && !row; ++r)
        for (int c = 1; c <= 4 && !row; ++c) {
            std::string value;
            routing->DG->OnGetCell(routing->DG, c, r, value);
            if (value == "1")
                row = r, col = c;
        }
    ASSERT_GT(row, 0);
    DoubleClickCell(*routing->DG, col, row);
    EXPECT_EQ(qso->EntryMode(), emBrowse);
    EXPECT_EQ(Shown(), "W1AW");
    routing->close();
    Settle();
    EXPECT_EQ(qso->EntryMode(), emIdle);
    Type(fZone, "15");
    boxes.answer(mrYes);  // "Save the changes to this QSO?"
    Key(Qt::Key_Return);
    const auto saved = SavedLog();
    const TQsoRecord* w1aw = Find(*saved, "W1AW");
    ASSERT_NE(w1aw, nullptr);
    EXPECT_EQ(w1aw->Zone, 15);
    EXPECT_EQ(w1aw->Date, EncodeDayNumber(2024, 3, 1));
    EXPECT_EQ(w1aw->Band, 5);
    ASSERT_NE(Find(*saved, "DL1ABC"), nullptr);
    if (GetParam().fromSearch)
        EXPECT_EQ(Calls(*saved), (std::vector<std::string>{"DL1ABC", "W1AW"}));
    else
        EXPECT_EQ(Calls(*saved), (std::vector<std::string>{"DL1ABC", "G3XYZ", "W1AW"}));
}

INSTANTIATE_TEST_SUITE_P(EntryOrSearch, RoutingDoubleClick,
                         ::testing::Values(RoutingCase{false, "NewQso"}, RoutingCase{true, "Search"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Log > Selection of a new selection that no QSO passes (QRP only) while K3CCC is shown: the view
// starts again from its first QSO, the window shows it, and Ctrl+U saves into the QSO it shows.
TEST_F(FollowsItsQso, ASelectionNoQsoPassesShowsTheQsoActedOn)
{
    Start({At("K1AAA", 10), At("K2BBB", 11), At("K3CCC", 12)});
    RealMessageBoxes boxes(mrOk);
    qso->Action(TQSOForm::cmLast)->trigger();
    ASSERT_EQ(Shown(), "K3CCC");
    test::WithModal<TSetDialog>([&] { qso->Action(TQSOForm::cmSelection)->trigger(); }, [](TSetDialog& d) {
        QTest::mouseClick(d.AddButton, Qt::LeftButton);
        QTest::mouseClick(d.F_QRP, Qt::LeftButton, {}, QPoint(4, d.F_QRP->height() / 2));
        ASSERT_TRUE(d.F_QRP->isChecked());
        QTest::mouseClick(d.UpdateButton, Qt::LeftButton);
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    });
    Settle();
    const std::string shown = Shown();
    Type(fNote, "edited");
    Key(Qt::Key_U, Qt::ControlModifier);
    const auto saved = SavedLog();
    EXPECT_EQ(Calls(*saved), (std::vector<std::string>{"K1AAA", "K2BBB", "K3CCC"}));
    const TQsoRecord* edited = Find(*saved, shown.c_str());
    ASSERT_NE(edited, nullptr) << shown;
    for (const TQsoRecord* q : saved->Qsos())
        EXPECT_EQ(NoteText(q->Note), q == edited ? "edited" : "") << q->Call.str();
}

// F8, SQ1XPK, Enter: Delete QSO on the first of its three QSOs shows the next QSO of the search,
// and Ctrl+U changes that one. Deleting the last of them leaves the search: the window shows a
// QSO of the log without "Filter Active" over it.
TEST_F(FollowsItsQso, DeleteInASearchShowsTheNextQsoOfTheSearch)
{
    Start({At("SQ1XPK", 8), At("G4XYZ", 9), At("SQ1XPK", 10), At("DL1ABC", 11), At("SQ1XPK", 12), At("W1AW", 13)});
    RealMessageBoxes boxes(mrOk);
    Key(Qt::Key_F8);
    Type(fCall, "SQ1XPK");
    Key(Qt::Key_Return);
    ASSERT_EQ(qso->EntryMode(), emBrowse);
    ASSERT_EQ(Shown(), "SQ1XPK");
    boxes.answer(mrYes);
    qso->Action(TQSOForm::cmDelete)->trigger();
    Settle();
    EXPECT_EQ(qso->EntryMode(), emBrowse);
    EXPECT_EQ(Shown(), "SQ1XPK");
    Type(fNote, "second");
    Key(Qt::Key_U, Qt::ControlModifier);
    auto saved = SavedLog();
    int second = 0;
    for (const TQsoRecord* q : saved->Qsos()) {
        if (NoteText(q->Note) == "second") {
            EXPECT_EQ(q->Call.str(), "SQ1XPK");
            EXPECT_EQ(q->Time, 10 * 3600);
            ++second;
        }
    }
    EXPECT_EQ(second, 1);
    for (int i = 0; i < 2; ++i) {
        boxes.answer(mrYes);
        qso->Action(TQSOForm::cmDelete)->trigger();
        Settle();
    }
    EXPECT_EQ(qso->EntryMode(), emIdle);
    Type(fNote, "last");
    Key(Qt::Key_U, Qt::ControlModifier);
    const std::string shown = Shown();
    saved = SavedLog();
    EXPECT_EQ(Calls(*saved), (std::vector<std::string>{"DL1ABC", "G4XYZ", "W1AW"}));
    ASSERT_NE(Find(*saved, shown.c_str()), nullptr) << shown;
    EXPECT_EQ(NoteText(Find(*saved, shown.c_str())->Note), "last");
}

// An edit typed over the QSO shown, then Confirm / Label on that QSO's row in the same-call
// window: asked once whether to save the edit, Yes. The save gives the QSO a new record; the
// confirmation goes to that record, and the edit is in it.
TEST_F(FollowsItsQso, ConfirmingTheRowOfAnEditedQsoConfirmsItAsSaved)
{
    Config.SetConfirmMarksQsl(true);
    Config.SetConfirmLabelAction(1);
    Config.SetShowAwardQuestion(false);
    Start({At("K1AAA", 10), At("W2XYZ", 11), At("K1AAA", 12)});
    RealMessageBoxes boxes(mrOk);
    ASSERT_EQ(Shown(), "K1AAA");
    qso->Action(TQSOForm::cmSameCall)->trigger();
    Settle();
    form->AppIdle();
    Settle();
    auto* same = qobject_cast<TSameCall*>(ChildWindowSlots()->Window(cwSameCall));
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->QsoCount(), 2);
    Type(fNote, "edited");
    boxes.answer(mrYes);  // "Save the changes to this QSO?", once, as the QSO window goes to the row
    int row = 0;
    for (int r = 1; r <= same->QsoCount(); ++r)
        if (same->QsoAt(r)->Time == 12 * 3600)
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_TRUE(RightClickRow(same->DG, row, "Confirm / Label"));
    const auto saved = SavedLog();
    for (const TQsoRecord* q : saved->Qsos()) {
        const bool edited = q->Call.view() == "K1AAA" && q->Time == 12 * 3600;
        EXPECT_EQ(NoteText(q->Note), edited ? "edited" : "") << q->Call.str() << " " << q->Time;
        EXPECT_EQ(q->HasFlag(qfQslReceived), edited) << q->Call.str() << " " << q->Time;
    }
}

} // namespace
