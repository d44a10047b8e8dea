// The table, choice-box and spinner controls as the operator meets them in the program's own
// dialogs: each dialog opened from the main window as the program opens it, then typed into and
// clicked with the keyboard and mouse.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "active_window.h"
#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "exchange/windows/contest_dialog.h"
#include "exchange/windows/import_dialogs.h"
#include "exchange/windows/set_flags.h"
#include "exchange/windows/mark_qsl_dialog.h"
#include "globe/windows/world_map.h"
#include "grids/windows/ovc_spinner.h"
#include "grids/windows/ovc_table.h"
#include "grids/windows/popup_box.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "base/day_number.h"
#include "logbook/qso_data.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "grids/windows/ovc_notebook.h"
#include "reference/windows/setup/setup_dialog.h"
#include "reference/windows/work_copy_editors.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

struct ControlsInDialogs : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    ScopedMessageRecorder unexpected;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config = TConfigRecord();
        Config.SetUserLevel(2);
        form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
    }
    void TearDown() override
    {
        form.reset();
        FreeCurrentLog();
        Config = savedConfig;
    }
};

void AddManagers(std::initializer_list<const char*> calls)
{
    CountryDb.QslManagers = std::make_unique<TQSLMgrIndex>();
    for (const char* call : calls) {
        TQslManagerRecord r;
        r.Call = call;
        r.Manager = "G3ABC";
        CountryDb.QslManagers->InsertRecord(r.ToBytes().data());
    }
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void Type(const QString& text)
{
    for (QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

QPoint CellCentre(TOvcTable* t, int row, int col) { return t->CellRectOf(row, col).center(); }

// Table > Insert as the menu gives it.
void InsertFromMenu(QDialog& d)
{
    for (QAction* a : d.findChild<QMenuBar*>()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Table"))
            for (QAction* item : a->menu()->actions())
                if (item->text() == QStringLiteral("Insert"))
                    item->trigger();
    Settle();
}

std::vector<std::string> Stations(const TEditQSLMgrDialog& d)
{
    std::vector<std::string> out;
    for (const TQslMgrRow& r : d.Rows())
        out.push_back(r.Station);
    return out;
}

std::string ActiveStation(const TEditQSLMgrDialog& d)
{
    const int r = d.Table->ActiveRow();
    return r >= 1 && r <= static_cast<int>(d.Rows().size()) ? d.Rows()[r - 1].Station : "row " + std::to_string(r);
}

void Wheel(QWidget* w, QPoint at, int delta)
{
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(ControlsInDialogs, AfterInsertTheKeysGoToTheNewRowAndTypeOverItsPlaceholders)
{
    AddManagers({"3B8AA", "VP8XX"});
    test::WithModal<TEditQSLMgrDialog>([&] { form->QSLManagers1->trigger(); }, [&](TEditQSLMgrDialog& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        // The search field is first (its focus may come a little after the window's, on a busy machine).
        (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == d.F_CallSearch; }, 5000);
        ASSERT_EQ(QApplication::focusWidget(), d.F_CallSearch);
        Type("VP");
        InsertFromMenu(d);
        Type("6T7I");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        Settle();
        EXPECT_EQ(d.F_CallSearch->GetAsString(), "VP");
        EXPECT_EQ(Stations(d), (std::vector<std::string>{"3B8AA", "6T7I", "VP8XX"}));
        // Opened by a click or a double click, a placeholder cell is typed over all the same.
        InsertFromMenu(d);
        const int row = d.Table->ActiveRow();
        QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, row, 1));
        Settle();
        ASSERT_TRUE(d.Table->InEditingState());
        Type("K1AB");
        // A double click: the first press moves to the cell, the second opens it.
        QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, row, 3));
        QTest::mouseDClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, row, 3));
        Settle();
        Type("W1XY");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        Settle();
        EXPECT_EQ(Stations(d), (std::vector<std::string>{"3B8AA", "6T7I", "K1AB", "VP8XX"}));
        EXPECT_EQ(d.Rows()[2].Manager, "W1XY");
        d.reject();
    });
}

// On an empty manager database the table keeps one row, which holds no entry: it takes no typing
// (what was typed there was lost when a row was inserted). Ins, which the menu gives Table >
// Insert, works from the search field the editor opens in; the keys go to the new row, and the
// manager is saved in the country file.
TEST_F(ControlsInDialogs, OnAnEmptyManagerDatabaseTheKeysGoToTheInsertedRowOnly)
{
    AddManagers({});
    test::WithModal<TEditQSLMgrDialog>([&] { form->QSLManagers1->trigger(); }, [&](TEditQSLMgrDialog& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        ASSERT_TRUE(d.Rows().empty());
        EXPECT_EQ(d.Table->RowLimit(), 2) << "one row under the heading, not nine";
        QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, 1, 1));
        Settle();
        Type("K1AB");
        EXPECT_FALSE(d.Table->InEditingState());
        EXPECT_TRUE(d.Rows().empty());
        QTest::mouseClick(d.F_CallSearch, Qt::LeftButton);
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), d.F_CallSearch);
        QTest::keyClick(d.F_CallSearch, Qt::Key_Insert);
        Settle();
        ASSERT_EQ(Stations(d), std::vector<std::string>{"??CALL??"});
        Type("K1AB");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        Settle();
        QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, 1, 3));
        QTest::mouseDClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, 1, 3));
        Settle();
        Type("W1XY");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        Settle();
        EXPECT_EQ(Stations(d), std::vector<std::string>{"K1AB"});
        EXPECT_EQ(d.F_CallSearch->GetAsString(), "");
        d.SaveClick();
    });
    TCountryData saved;
    ASSERT_TRUE(ReadCountryDatabase(test::ReadAll(home.file("SAVE/KORVAL.CTY")), saved, false));
    ASSERT_EQ(saved.QslManagers->Count(), 1);
    const TQslManagerRecord r = TQslManagerRecord::FromBytes(saved.QslManagers->Record(0));
    EXPECT_EQ(r.Call, "K1AB");
    EXPECT_EQ(r.Manager, "W1XY");
}

TEST_F(ControlsInDialogs, TheIotaEditorsNewRowIsTypedOverToo)
{
    test::WithModal<TEditIOTADialog>([&] { form->IOTA1->trigger(); }, [&](TEditIOTADialog& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        const std::size_t before = d.Work().size();
        InsertFromMenu(d);
        Type("ZZ999");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        Settle();
        const int row = d.Table->ActiveRow();
        ASSERT_EQ(d.Work().size(), before + 1);
        ASSERT_EQ(d.Work()[static_cast<std::size_t>(row - 1)].Reference, "ZZ999");
        QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, row, 2));
        QTest::mouseDClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, row, 2));
        Settle();
        Type("Nowhere");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        Settle();
        EXPECT_EQ(d.Work()[static_cast<std::size_t>(d.Table->ActiveRow() - 1)].Name, "Nowhere");
        d.reject();
    });
}

// Each move after an edit: the station the cursor must be on once the edited row has gone to
// its place.
struct MoveAfterEdit {
    const char* name;
    std::function<void(TEditQSLMgrDialog&)> move;
    const char* expected;
};

TEST_F(ControlsInDialogs, AfterTheResortTheCursorFollowsTheOperatorsMove)
{
    const MoveAfterEdit moves[] = {
        {"Down", [](TEditQSLMgrDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }, "VP8XX"},
        {"Up", [](TEditQSLMgrDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); }, "3B8AA"},
        {"click", [](TEditQSLMgrDialog& d) {
             QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, 1, 3));
         }, "3B8AA"},
        {"wheel over another cell", [](TEditQSLMgrDialog& d) {
             Wheel(d.Table->viewport(), CellCentre(d.Table, 4, 3), -120);
         }, "VP8XX"},
        {"F2, then Down", [](TEditQSLMgrDialog&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
             Settle();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
         }, "ZS1A"},
    };
    for (const MoveAfterEdit& m : moves) {
        AddManagers({"3B8AA", "5X1A", "VP8XX", "ZS1A"});
        test::WithModal<TEditQSLMgrDialog>([&] { form->QSLManagers1->trigger(); }, [&](TEditQSLMgrDialog& d) {
            ASSERT_TRUE(test::WaitUntilActive(&d));
            QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, 2, 1));
            Settle();
            Type("ZZ9Z");
            ASSERT_TRUE(d.Table->InEditingState());
            m.move(d);
            Settle();
            EXPECT_EQ(Stations(d), (std::vector<std::string>{"3B8AA", "VP8XX", "ZS1A", "ZZ9Z"})) << m.name;
            EXPECT_EQ(ActiveStation(d), m.expected) << m.name;
            // The next move goes on from there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            Settle();
            EXPECT_FALSE(d.Table->InEditingState());
            d.reject();
        });
    }
}

TEST_F(ControlsInDialogs, TheWheelOverTheCellBeingEditedScrollsAsOverAnyOther)
{
    AddManagers({"3B8AA", "5X1A", "VP8XX", "ZS1A"});
    test::WithModal<TEditQSLMgrDialog>([&] { form->QSLManagers1->trigger(); }, [&](TEditQSLMgrDialog& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        QTest::mouseClick(d.Table->viewport(), Qt::LeftButton, {}, CellCentre(d.Table, 1, 3));
        Settle();
        Type("G4XYZ");
        ASSERT_TRUE(d.Table->InEditingState());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, d.Table);
        Wheel(editor, editor->rect().center(), -120);
        Settle();
        EXPECT_FALSE(d.Table->InEditingState());
        EXPECT_EQ(ActiveStation(d), "5X1A");
        EXPECT_EQ(d.Rows()[0].Manager, "G4XYZ"); // what was typed is kept
        Wheel(d.Table->viewport(), CellCentre(d.Table, 2, 2), 120);
        Settle();
        EXPECT_EQ(ActiveStation(d), "3B8AA");
        d.reject();
    });
}

namespace {

// Tabs into a field, which selects its whole text, and types over it.
void TypeOver(TOvcBaseEntryField* field, const QString& text)
{
    QWidget* before = field->previousInFocusChain();
    while (before && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    ASSERT_NE(before, nullptr);
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    Type(text);
}

void ClickSpinner(TOvcSpinner* s, bool up)
{
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 2, up ? s->height() / 4 : s->height() * 3 / 4));
    Settle();
}

// A click whose button-up is already queued when the press comes, as a quick click on a
// busy desktop is.
void QuickClickSpinner(TOvcSpinner* s, bool up)
{
    const QPointF at(s->width() / 2, up ? s->height() / 4 : s->height() * 3 / 4);
    QCoreApplication::postEvent(s, new QMouseEvent(QEvent::MouseButtonRelease, at, s->mapToGlobal(at),
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QMouseEvent press(QEvent::MouseButtonPress, at, s->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(s, &press);
    Settle();
}

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every spinner of a window is laid out at a size it can be seen and clicked at, even with the
// window made as small as it goes.
void ExpectSpinnersShown(QWidget* w, const char* name)
{
    const auto spinners = w->findChildren<TOvcSpinner*>();
    ASSERT_FALSE(spinners.isEmpty()) << name;
    const QSize size = w->size();
    w->resize(1, 1);
    Settle();
    for (TOvcSpinner* s : spinners) {
        EXPECT_TRUE(s->isVisible()) << name;
        EXPECT_GE(s->width(), 13) << name;
        EXPECT_GE(s->height(), 13) << name;
    }
    w->resize(size);
    Settle();
}

} // namespace

TEST_F(ControlsInDialogs, TheContestDialogsSequenceNumberSpinnerShowsAndSteps)
{
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    test::WithModal<TContestDialog>([&] { qso->RunCommand(cmContestMode); }, [&](TContestDialog& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        ExpectSpinnersShown(&d, "contest dialog");
        // A quick click while another control has the focus: the button is up again before the
        // field has taken the focus over, and the click is one step, not a held button.
        d.F_enabled->setFocus();
        const int start = d.F_seqnr->GetAsInteger();
        QuickClickSpinner(d.SeqSpinner, true);
        Wait(800); // past the first repeat of a held button
        EXPECT_EQ(d.F_seqnr->GetAsInteger(), start + 1);
        TypeOver(d.F_seqnr, "41");
        ClickSpinner(d.SeqSpinner, true);
        ClickSpinner(d.SeqSpinner, true);
        ClickSpinner(d.SeqSpinner, false);
        EXPECT_EQ(d.F_seqnr->GetAsInteger(), 42);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Config.ContestSerial(), 42);
}

TEST_F(ControlsInDialogs, TheMarkForQslDialogShowsItsSpinners)
{
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    test::WithModal<TMarkQSLDialog>([&] { OpenMarkForQsl(qso); }, [&](TMarkQSLDialog& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        ExpectSpinnersShown(&d, "mark for QSL");
        d.reject();
    });
}

// A step past either end of the range stops at that end; only a step from the end itself wraps.
TEST_F(ControlsInDialogs, TheWorldMapsMinutesSpinnerClampsAtItsRange)
{
    form->Worldmap1->trigger();
    TWorldMap* map = form->WorldMapWindow();
    ASSERT_NE(map, nullptr);
    map->activateWindow();
    ASSERT_TRUE(test::WaitUntilActive(map));
    map->Propagation1->trigger(); // its panel holds the minutes
    Settle();
    ExpectSpinnersShown(map, "world map");
    struct Step {
        const char* typed;
        bool up;
        int expected;
    };
    for (const Step& s : {Step{"1438", true, 1440}, Step{"1440", true, 5}, Step{"7", false, 5}, Step{"5", false, 1440},
                          Step{"600", true, 605}}) {
        TypeOver(map->F_Mins, QString::fromLatin1(s.typed));
        ClickSpinner(map->OvcSpinner1, s.up);
        EXPECT_EQ(map->F_Mins->GetAsInteger(), s.expected) << s.typed << (s.up ? " up" : " down");
    }
    map->close();
}

namespace {

// Opens a choice box's list with the mouse: a first click focuses the box, the next drops it.
TPopupBoxLB* DropList(TCustomPopupBox* box)
{
    if (!box->hasFocus())
        QTest::mouseClick(box, Qt::LeftButton);
    if (!box->Dropped())
        QTest::mouseClick(box, Qt::LeftButton);
    Settle();
    return box->Dropped() ? box->ListWindow() : nullptr;
}

void ClickLine(TPopupBoxLB* lb, int index)
{
    const int line = index - lb->TopIndex();
    QTest::mouseClick(lb, Qt::LeftButton, {}, QPoint(10, 1 + line * lb->ItemHeight() + lb->ItemHeight() / 2));
    Settle();
}

} // namespace

// The list of a box near the bottom of a small dialog reaches beyond the dialog and shows every
// line, so the last choice can be seen and clicked.
TEST_F(ControlsInDialogs, TheDuplicateOptionsListShowsEveryChoiceBeyondItsDialog)
{
    int policy = -1;
    test::WithModal<TAskDupesImport>([&] { EXPECT_TRUE(TDialogImportQuestions(form.get()).AskDupesImportPolicy(policy)); },
                                     [&](TAskDupesImport& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        TPopupBoxLB* lb = DropList(d.RG);
        ASSERT_NE(lb, nullptr);
        EXPECT_TRUE(lb->isVisible());
        EXPECT_EQ(lb->TopIndex(), 0);
        EXPECT_GE(lb->VisibleLines(), 3);
        ClickLine(lb, 2);
        EXPECT_EQ(d.RG->GetText(), "Imported QSO is ignored");
        // Moving the dialog closes an open list rather than leave it behind.
        ASSERT_NE(DropList(d.RG), nullptr);
        d.move(d.pos() + QPoint(40, 30));
        Settle();
        EXPECT_FALSE(d.RG->Dropped());
        EXPECT_FALSE(lb->isVisible());
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(policy, 2);
}

// A list longer than its window opens with the current choice among its neighbours and a scroll
// bar that reaches the lines out of sight.
TEST_F(ControlsInDialogs, TheAwardListShowsTheChoiceAmongItsNeighboursAndScrolls)
{
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    test::WithModal<TSetFlags>([&] { qso->RunCommand(cmChangeAwardFlags); }, [&](TSetFlags& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        const int count = d.F_award->GetItems().Count();
        ASSERT_GE(count, 12);
        if (!d.F_award->hasFocus())
            QTest::mouseClick(d.F_award, Qt::LeftButton);
        ASSERT_FALSE(d.F_award->Dropped());
        for (int i = 1; i < 8; ++i)
            QTest::keyClick(d.F_award, Qt::Key_Down);
        ASSERT_EQ(d.F_award->GetSelection(), 8);
        TPopupBoxLB* lb = DropList(d.F_award);
        ASSERT_NE(lb, nullptr);
        ASSERT_LT(lb->VisibleLines(), count);
        EXPECT_LT(lb->TopIndex(), 7) << "the choice before the current one shows";
        EXPECT_GT(lb->TopIndex() + lb->VisibleLines() - 1, 7) << "the choice after the current one shows";
        auto* bar = lb->findChild<QScrollBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        // Clicks below the thumb page down to the last line, which a click then takes.
        for (int i = 0; i < count && lb->TopIndex() + lb->VisibleLines() < count; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 2));
        ASSERT_EQ(lb->TopIndex() + lb->VisibleLines(), count);
        ClickLine(lb, count - 1);
        EXPECT_EQ(d.F_award->GetSelection(), count);
        d.reject();
    });
}

// Reports > Change Award Flags names its third action with one "&", as the operator reads it;
// chosen with the keyboard, it clears both marks of the QSO, in the log as saved.
TEST_F(ControlsInDialogs, TheClearBothActionReadsWithOneAmpersandAndClearsBothMarks)
{
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    auto* q = new TQsoRecord;
    q->Call.assign("K1ABC");
    q->Date = EncodeDayNumber(2020, 1, 1);
    q->Band = 5;
    q->Mode = 1;
    q->AwardFlags = afCustAwd | (afCustAwd << 1);  // submitted and checked
    CurrentLog()->InsertQso(q);
    test::WithModal<TSetFlags>([&] { qso->RunCommand(cmChangeAwardFlags); }, [&](TSetFlags& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        ASSERT_EQ(d.F_award->GetText(), "Cust Awd");
        QTest::mouseClick(d.F_action, Qt::LeftButton);
        if (d.F_action->Dropped())
            QTest::keyClick(d.F_action, Qt::Key_Escape);
        QTest::keyClick(d.F_action, Qt::Key_Down);
        QTest::keyClick(d.F_action, Qt::Key_Down);
        EXPECT_EQ(d.F_action->GetText(), "Clear Subm & Checked");
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        EXPECT_EQ(d.F_Count->text().toStdString(), "1");
        d.reject();
    });
    form->Save1Click();
    TQsoData saved;
    ASSERT_TRUE(LoadLogFileInto(saved, CurrentLog()->FileName, true, 0));
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.Qsos()[0]->AwardFlags & (afCustAwd | (afCustAwd << 1)), 0u);
}

// A Preferences list of eight ports with the third chosen: the first two show above it.
TEST_F(ControlsInDialogs, ThePortListOfPreferencesShowsThePortsBeforeTheChosenOne)
{
    test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& d) {
        ASSERT_TRUE(test::WaitUntilActive(&d));
        auto* port = qobject_cast<TWheelx*>(d.Control("Hardware_RadioCOMPort"));
        ASSERT_NE(port, nullptr);
        d.SetupNoteBook->SetPageIndex(d.PageOf(port));
        Settle();
        QTest::mouseClick(port, Qt::LeftButton);
        ASSERT_TRUE(port->hasFocus());
        QTest::keyClick(port, Qt::Key_Home);
        QTest::keyClick(port, Qt::Key_Down);
        QTest::keyClick(port, Qt::Key_Down);
        ASSERT_EQ(port->GetText(), "COM3");
        TPopupBoxLB* lb = DropList(port);
        ASSERT_NE(lb, nullptr);
        EXPECT_EQ(lb->TopIndex(), 0) << "COM1 and COM2 show";
        const auto* bar = lb->findChild<QScrollBar*>();
        EXPECT_TRUE(lb->VisibleLines() >= port->GetItems().Count() || (bar && bar->isVisible()));
        QTest::keyClick(port, Qt::Key_Escape);
        d.Cancelchangesandexit2Click();
    });
}
