// The main window's messages and keys as the assembled program handles them: the QSO window's
// band and mode reaching the summaries, F9 from any window, the hints setting, the sorting notice,
// the caption after Close, the QSO window's close button, the contest serial in the CW macros,
// the group pick list, a second start, the input font and the log list after a bulk delete.
#include "app/main_form.h"
#include "app/startup.h"
#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_base_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_list_box.h"
#include "grids/windows/ovc_notebook.h"
#include "exchange/windows/x_summary.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/popup_box.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/sort_orders.h"
#include "base/my_list.h"
#include "base/string_utils.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/picklist.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "reference/windows/setup/setup_dialog.h"
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
using test::Spin;
using test::WithModal;
using test::ChooseFromMenu;
namespace fs = std::filesystem;

namespace {

// A log of n QSOs, calls alternating DL1ABC and K1XYZ, 20 m SSB, with two named groups.
void WriteLog(const std::string& name, int n)
{
    TQsoData log(name);
    log.GroupNames = {"Contest", "Portable"};
    log.BeginBulk(false, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto* r = new TQsoRecord;
        r->Call.assign(i % 2 ? "DL1ABC" : "K1XYZ");
        r->Date = static_cast<std::uint16_t>(40000 + i / 86400);
        r->Time = i % 86400;
        r->Band = 5;
        r->Mode = 14; // SSB
        r->RstSent = r->RstRcvd = 59;
        r->Group = 0;
        log.BulkAdd(r);
    }
    log.EndBulk(true);
    ASSERT_TRUE(WriteLogFile(log, true));
}

std::unique_ptr<TQsoData> LoadAgain(const std::string& name)
{
    auto log = std::make_unique<TQsoData>(name);
    ScopedMessageRecorder quiet;
    if (!LoadLogFileInto(*log, name, true, 3))
        return nullptr;
    return log;
}

struct MainFormMessages : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    TFileDialogHandler previousDialogs;
    std::string logFile;

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config = TConfigRecord();
        previousDialogs = SetFileDialogHandler([](const TFileDialogRequest&) { return std::nullopt; });
        logFile = home.file("SAVE/RUN.KVL");
    }
    void TearDown() override
    {
        SetFileDialogHandler(previousDialogs);
        FreeCurrentLog();
        Config = savedConfig;
    }
    // The main window as the program starts it, its start log (the last log) open.
    std::unique_ptr<TMainForm> Start(int qsos = 10)
    {
        if (qsos > 0 && !fs::exists(logFile))
            WriteLog(logFile, qsos);
        Config.SetLastLogFile(logFile);
        auto form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
        Spin(20);
        return form;
    }
    // Gives a window the focus as the window system does when the operator clicks into it.
    static void Activate(QWidget* w)
    {
        w->activateWindow();
        w->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        Spin(10);
    }
    static void TypeInto(TQSOForm& qso, int field, const char* text)
    {
        QWidget* w = qso.Control(field);
        w->setFocus(Qt::TabFocusReason);
        Spin(10);
        QTest::keyClicks(w, text);
    }
    static TLogbook* OpenLogList(TQSOForm& qso)
    {
        qso.Action(TQSOForm::cmLogbook)->trigger();
        Spin(20);
        const QList<TLogbook*> lists = qso.findChildren<TLogbook*>();
        return lists.size() == 1 ? lists.front() : nullptr;
    }
};

} // namespace

// The QSO window posts "band, mode, call or prefix changed" when the operator turns the band and
// mode boxes; the open summary highlights the cell of the new band and mode group.
TEST_F(MainFormMessages, TheSummaryFollowsTheBandAndModeTurnedInTheQsoWindow)
{
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    qso->Action(TQSOForm::cmAddOffline)->trigger();
    Activate(qso);
    TypeInto(*qso, fCall, "DL1ABC");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Spin(10);
    qso->Action(TQSOForm::cmZoneSummary)->trigger();
    Spin(30);
    auto* summary = qobject_cast<TXSummary*>(form->ChildWindows()->Window(cwZoneSummary));
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(qso->Entry().GetBand(), 5);
    ASSERT_TRUE(summary->DG->CellFrame);
    EXPECT_EQ(summary->DG->Header[static_cast<std::size_t>(summary->DG->Col)].caption, "20m");
    EXPECT_EQ(summary->DG->Row, 2) << "phone";

    // 20 m SSB becomes 15 m CW with the keys of the two boxes.
    Activate(qso);
    qso->Control(fBand)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(qso->Control(fBand), Qt::Key_Down);
    qso->Control(fMode)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(qso->Control(fMode), Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(qso->Control(fMode), Qt::Key_Down);
    Spin(30);
    ASSERT_EQ(qso->Entry().GetBand(), 7);
    ASSERT_EQ(qso->Entry().GetMode(), 4);
    ASSERT_TRUE(summary->DG->CellFrame);
    EXPECT_EQ(summary->DG->Header[static_cast<std::size_t>(summary->DG->Col)].caption, "15m");
    EXPECT_EQ(summary->DG->Row, 3) << "CW";
}

// F9 released in any window of the program (here the log list) brings the QSO window forward,
// also when it was minimised.
TEST_F(MainFormMessages, F9ReleasedInAnyWindowBringsTheQsoWindowForward)
{
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    TLogbook* list = OpenLogList(*qso);
    ASSERT_NE(list, nullptr);
    for (bool minimised : {false, true}) {
        if (minimised)
            qso->showMinimized();
        Activate(list);
        ASSERT_EQ(QApplication::activeWindow(), list);
        QTest::keyPress(list->DG, Qt::Key_F9);
        QTest::keyRelease(list->DG, Qt::Key_F9);
        Spin(20);
        EXPECT_EQ(QApplication::activeWindow(), qso) << "minimised " << minimised;
        EXPECT_FALSE(qso->isMinimized());
    }
    // Without a QSO window the key is left alone.
    form->Close1Click();
    Spin(10);
    ASSERT_EQ(form->QsoForm(), nullptr);
    Activate(form.get());
    QTest::keyRelease(form.get(), Qt::Key_F9);
    EXPECT_EQ(QApplication::activeWindow(), form.get());
}

// "Show Hints" off: no tool tip comes up; on: the disk panel tells the log's QSO count.
TEST_F(MainFormMessages, ToolTipsFollowTheShowHintsSetting)
{
    for (bool hints : {false, true}) {
        Config.SetShowHints(hints);
        auto form = Start();
        QToolTip::hideText();
        Spin(10);
        QLabel* panel = form->PanDisk;
        ASSERT_EQ(panel->toolTip(), QStringLiteral("10 QSOs"));
        const QPoint at = panel->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, panel->mapToGlobal(at));
        QApplication::sendEvent(panel, &help);
        Spin(20);
        EXPECT_EQ(QToolTip::isVisible(), hints) << "Show Hints " << hints;
        if (hints) {
            EXPECT_EQ(QToolTip::text(), QStringLiteral("10 QSOs"));
        }
        QToolTip::hideText();
        ScopedMessageRecorder noSave(mrNo);
        form->close();
    }
}

// Sorting a large log (the QSO window's Sort menu) shows "Sorting" in the status panel while it
// runs, with the busy cursor, and the panel's text again afterwards.
TEST_F(MainFormMessages, ALongSortShowsSortingInTheStatusPanel)
{
    auto form = Start(SortNotifyThreshold);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    Spin(20);
    const QString before = form->PanStatus->text();
    std::vector<QString> painted;
    bool busyCursor = false;
    struct PaintSpy : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                seen();
            return false;
        }
    } spy;
    spy.seen = [&] {
        painted.push_back(form->PanStatus->text());
        busyCursor = busyCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    form->PanStatus->installEventFilter(&spy);
    qso->SortAction(soBand)->trigger();
    form->PanStatus->removeEventFilter(&spy);
    EXPECT_NE(std::find(painted.begin(), painted.end(), QStringLiteral("Sorting")), painted.end());
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(form->PanStatus->text(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// File > Close: the caption names no log any more.
TEST_F(MainFormMessages, TheCaptionNamesNoLogAfterClose)
{
    auto form = Start();
    ASSERT_TRUE(form->windowTitle().contains(QStringLiteral("RUN.KVL")));
    form->Close1->trigger();
    EXPECT_EQ(CurrentLog(), nullptr);
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("RUN.KVL"))) << form->windowTitle().toStdString();
}

// The QSO window's close button: the QSO just typed is offered for saving, then the log closes
// (its save question answered) and the next start opens none. Cancel keeps the window and the log.
TEST_F(MainFormMessages, TheQsoWindowsCloseButtonFinishesTheEntryAndClosesTheLog)
{
    Config.SetWarnUnsavedQso(true);
    auto form = Start();
    QPointer<TQSOForm> qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    qso->Action(TQSOForm::cmAddOffline)->trigger();
    Activate(qso);
    TypeInto(*qso, fCall, "JA1XYZ");
    {
        ScopedMessageRecorder cancel(mrCancel);
        EXPECT_FALSE(qso->close());
        Spin(30);
        ASSERT_FALSE(qso.isNull()) << "Cancel keeps the entry";
        EXPECT_TRUE(qso->isVisible());
        EXPECT_EQ(cancel.texts(), std::vector<std::string>{"Save the QSO you just added?"});
    }
    ScopedMessageRecorder rec;
    rec.answer(mrYes); // save the QSO just added
    rec.answer(mrYes); // save the log
    qso->close();
    Spin(30);
    EXPECT_TRUE(qso.isNull());
    EXPECT_EQ(CurrentLog(), nullptr);
    ASSERT_EQ(rec.texts().size(), 2u) << ::testing::PrintToString(rec.texts());
    EXPECT_EQ(rec.texts()[0], "Save the QSO you just added?");
    EXPECT_EQ(Config.LastLogFile(), "<none>");
    auto saved = LoadAgain(logFile);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->Count(), 11);
    bool found = false;
    for (const TQsoRecord* r : saved->Qsos())
        found = found || r->Call.str() == "JA1XYZ";
    EXPECT_TRUE(found);
}

// "%#" in a CW key sends the contest serial number, three digits at least, in real-time entry.
TEST_F(MainFormMessages, TheContestSerialGoesOutInTheCwMacro)
{
    Config.SetContestMode(true);
    Config.SetContestSerial(7);
    Config.SetCwKey(0, "NR|5NN NR %# TU");
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    qso->Action(TQSOForm::cmAddRealTime)->trigger();
    Spin(20);
    ASSERT_TRUE(form->M_Nr->isVisible());
    ASSERT_EQ(form->M_Nr->text(), QStringLiteral("7"));
    QPointer<TMorseKb> kb = TMorseKb::Open(qso);
    ASSERT_NE(kb, nullptr);
    Activate(kb);
    QTest::keyPress(kb, Qt::Key_F1);
    QTest::keyRelease(kb, Qt::Key_F1);
    ASSERT_NE(MorseSender(), nullptr);
    const std::string queued = MorseSender()->BufferText();
    MorseSender()->ClearBuffer();
    EXPECT_NE(queued.find("NR 007 TU"), std::string::npos) << queued;
}

// Show group names: the first group of the pick list is group 1, and choosing it puts 1 into the
// Group field; the QSO saved with it keeps it.
TEST_F(MainFormMessages, TheFirstGroupOfThePickListCanBeChosen)
{
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    Activate(qso);
    const TQsoRecord* shown = qso->Entry().ViewAt(qso->Entry().CurrentIndex());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Group, 0);
    // The Group field's right-click menu, "Show group names", as the operator opens the list.
    QWidget* group = qso->Control(fGroup);
    for (int i = 0; i < TQSOForm::kWindowSizeCount && !group->isEnabled(); ++i)
        qso->Action(TQSOForm::cmNextWindowSize)->trigger();
    auto showGroupNames = [&] {
        ChooseFromMenu(
            [&] {
                const QPoint at = group->rect().center();
                QContextMenuEvent e(QContextMenuEvent::Mouse, at, group->mapToGlobal(at));
                QApplication::sendEvent(group, &e);
            },
            QStringLiteral("Show group names"));
    };
    WithModal<TPicklist>(showGroupNames,
                         [](TPicklist& list) {
                             test::ReadTheBox();
                             QTest::keyClick(list.ListBox1, Qt::Key_Home);
                             QTest::keyClick(list.ListBox1, Qt::Key_Return);
                         });
    Spin(10);
    EXPECT_EQ(TrimSpaces(qso->Field(fGroup)->GetAsString()), "1");
    {
        ScopedMessageRecorder rec;
        qso->Action(TQSOForm::cmUpdate)->trigger();
        Spin(10);
        EXPECT_TRUE(rec.texts().empty()) << rec.texts().front();
    }
    form->Save1->trigger();
    auto saved = LoadAgain(logFile);
    ASSERT_NE(saved, nullptr);
    int inGroup1 = 0;
    for (const TQsoRecord* r : saved->Qsos())
        inGroup1 += r->Group == 1;
    EXPECT_EQ(inGroup1, 1);
}

// Deleting the QSOs of a search (QSO > Delete QSOs) while the log list is open: the list holds
// only QSOs still in the log from that moment on, and draws them.
TEST_F(MainFormMessages, TheLogListShowsOnlyQsosStillInTheLogAfterABulkDelete)
{
    auto form = Start(40);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    TLogbook* list = OpenLogList(*qso);
    ASSERT_NE(list, nullptr);
    Activate(qso);
    qso->Action(TQSOForm::cmSearch)->trigger();
    Spin(10);
    TypeInto(*qso, fCall, "DL1ABC");
    QTest::keyClick(qso->Control(fCall), Qt::Key_Return);
    Spin(30);
    ASSERT_EQ(list->View().Count(), 20) << "the search's QSOs";
    {
        ScopedMessageRecorder rec(mrYes);
        qso->Action(TQSOForm::cmDeleteQsos)->trigger();
        ASSERT_EQ(CurrentLog()->Count(), 20);
        // Before the event loop runs again, the list must not hold a freed QSO.
        ASSERT_EQ(list->View().Count(), 0);
        ASSERT_LE(list->DG->RowCount, 1);
        list->grab(); // draws what it holds
    }
    Spin(30);
    qso->Action(TQSOForm::cmCancelFilter)->trigger();
    Spin(30);
    EXPECT_EQ(list->View().Count(), 20);
    for (int row = 1; row <= list->View().Count(); ++row)
        EXPECT_EQ(list->QsoAt(row)->Call.str(), "K1XYZ");
    form->Save1->trigger();
    auto saved = LoadAgain(logFile);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Count(), 20);
}

// The input font chosen in the Preferences: the QSO window's fields take it at once and after
// the next start, each label level with its field and beside it.
TEST_F(MainFormMessages, TheInputFontHoldsAfterARestartAndTheLabelsFollowIt)
{
    static constexpr int kSize = 20;
    auto checkLayout = [](TQSOForm& qso, const char* when) {
        for (int f : {fCall, fDate, fPrefix, fMode, fRsts, fNote, fState, fConf}) {
            QWidget* control = qso.Control(f);
            EXPECT_EQ(control->font().pointSize(), kSize) << when << " field " << f;
            EXPECT_GE(control->height(), QFontMetrics(control->font()).height()) << when << " field " << f;
            QLabel* label = nullptr;
            for (QLabel* l : qso.findChildren<QLabel*>())
                if (l->text() == QString::fromLatin1(TQSOForm::FieldCaption(f)) && l->geometry().right() < control->x() &&
                    std::abs(l->geometry().center().y() - control->geometry().center().y()) <= 1)
                    label = l;
            ASSERT_NE(label, nullptr) << when << ": no label level with field " << f;
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text())) << when;
            EXPECT_EQ(label->font().pointSize(), kSize) << when;
        }
        // No field, display or label covers another one.
        std::vector<QWidget*> shown{qso.CountryDisplay(), qso.HeadingDisplay()};
        for (int f = 0; f < kQsoFieldCount; ++f)
            if (f != fAwdVal && f != fAwdSel) // the custom award's value shows as one or the other
                shown.push_back(qso.Control(f));
        for (QLabel* l : qso.findChildren<QLabel*>())
            if (l->parentWidget() == &qso && !l->text().isEmpty() && l->text() != QStringLiteral("Value"))
                shown.push_back(l);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << when << ": " << shown[i]->objectName().toStdString() << " " << shown[j]->objectName().toStdString()
                    << " " << (qobject_cast<QLabel*>(shown[i]) ? qobject_cast<QLabel*>(shown[i])->text().toStdString() : "")
                    << " / " << (qobject_cast<QLabel*>(shown[j]) ? qobject_cast<QLabel*>(shown[j])->text().toStdString() : "");
    };
    {
        auto form = Start();
        TQSOForm* qso = form->QsoForm();
        ASSERT_NE(qso, nullptr);
        WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
            dlg.AskFont = [](QFont& font, TSetupDialog::TFontKind) {
                font.setPointSize(kSize);
                return true;
            };
            dlg.SetupNoteBook->SetPageIndex(dlg.PageOf(dlg.F_FontIName));
            Spin(10);
            QTest::mouseDClick(dlg.F_FontIName, Qt::LeftButton);
            dlg.Savechangesandexit1Click();
        });
        Spin(50);
        ASSERT_EQ(Config.Font(1).Size, kSize);
        checkLayout(*qso, "at once");
        ScopedMessageRecorder noSave(mrNo);
        form->close();
    }
    auto form = Start();
    ASSERT_EQ(Config.Font(1).Size, kSize) << "saved with the configuration";
    ASSERT_NE(form->QsoForm(), nullptr);
    checkLayout(*form->QsoForm(), "after the restart");
}

// ---- A second start ----

// A second start on the same home ends at once; the running program restores its minimised
// main window, QSO window and log list and brings the QSO window to the front.
TEST_F(MainFormMessages, ASecondStartRestoresAndRaisesTheRunningProgramsWindows)
{
    WriteLog(logFile, 10);
    Config.SetLastLogFile(logFile);
    NoteScreenMetrics();
    SaveConfiguration();
    test::TempDir shipped;
    TStartupOptions options{{}, shipped.path(), false, {}};
    int secondResult = -1;
    bool checked = false;
    QTimer::singleShot(0, [&] {
        TMainForm* form = MainForm();
        ASSERT_NE(form, nullptr);
        TQSOForm* qso = form->QsoForm();
        ASSERT_NE(qso, nullptr);
        TLogbook* list = OpenLogList(*qso);
        ASSERT_NE(list, nullptr);
        for (QWidget* w : std::initializer_list<QWidget*>{list, qso, form})
            w->showMinimized();
        Spin(20);
        ASSERT_TRUE(qso->isMinimized());
        secondResult = RunKorval(options); // the second start, while the first runs
        Spin(200);
        EXPECT_FALSE(form->isMinimized());
        EXPECT_FALSE(qso->isMinimized());
        EXPECT_FALSE(list->isMinimized());
        EXPECT_EQ(QApplication::activeWindow(), qso);
        checked = true;
        ScopedMessageRecorder noSave(mrNo);
        form->close();
    });
    EXPECT_EQ(RunKorval(options), 0);
    EXPECT_EQ(secondResult, 0);
    EXPECT_TRUE(checked);
}
