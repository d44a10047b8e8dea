// The QSO being entered is held in one place: whatever reaches it besides the QSO window's own
// keys (a function key's macro, the export's search, the log list, a pick list answered after
// the fact) finds what the window shows, and what they change the window shows at once. Each
// test runs the steps an operator found the fault with, in the assembled program, and checks
// what was sent and the log as saved and loaded again.
#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_list_box.h"
#include "logbook/configured_formats.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/picklist.h"
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/event_loop.h"


using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;
namespace fs = std::filesystem;

namespace {

struct OneCopy : QsoWindowKeys {
    test::ScopedExchangeFiles files;

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        Config.SetUserLevel(3);
    }
    std::vector<std::string> ExportAdif(const std::string& file)
    {
        std::vector<std::string> calls = test::ExportAdifThroughTheFilterWindow(*form, files, file);
        Settle();
        return calls;
    }
};

} // namespace

// A search typed but not run, exported with "only the QSOs matching the search": the file holds
// the QSO found, and the window browses it with its own date, band, mode and flags. A note typed
// then and saved changes the note alone: the QSO keeps everything else.
TEST_F(OneCopy, AnExportDuringASearchLeavesTheFoundQsoAsItIs)
{
    Start({});
    RealMessageBoxes boxes(mrYes);
    Key(Qt::Key_O, Qt::ControlModifier);
    for (const char* call : {"DL1ABC", "W1AW"}) {
        Type(fCall, call);
        Key(Qt::Key_Tab);
        Key(Qt::Key_Return);
    }
    Key(Qt::Key_Escape);
    ASSERT_EQ(CurrentLog()->Count(), 2) << ::testing::PrintToString(boxes.texts());
    const TQsoRecord* logged = Find(*CurrentLog(), "W1AW");
    ASSERT_NE(logged, nullptr);
    const TQsoRecord before = *logged;
    ASSERT_GT(before.Date, 0);

    Key(Qt::Key_F8);
    ASSERT_EQ(qso->EntryMode(), emSearch);
    Type(fCall, "W1AW");  // no Enter: the export runs the search as typed
    EXPECT_EQ(ExportAdif(home.file("found.adi")), std::vector<std::string>{"W1AW"});
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().front(), "Export only the QSOs matching the search?\r(No exports every QSO of the selection)");

    // The window browses the QSO that went out, shown as browsing shows it.
    ASSERT_EQ(qso->EntryMode(), emBrowse);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "W1AW");
    EXPECT_EQ(qso->Field(fDate)->GetAsStDate(), DayNumberToStDate(before.Date));
    EXPECT_EQ(qso->Field(fTime)->GetAsStTime(), before.Time - before.Time % 60) << "shown to the minute";
    EXPECT_EQ(qso->Wheel(fMode)->GetSelection(), before.Mode);
    EXPECT_EQ(qso->Wheel(fBand)->GetSelection(), before.Band);
    for (int f : {fLabel, fConf, fQrp})
        EXPECT_EQ(qso->Wheel(f)->GetSelection(), before.HasFlag(FlagOfField(f)) ? ynYes : ynNo)
            << TQSOForm::FieldCaption(f);
    EXPECT_EQ(qso->Entry().CurrentRecordState(), rsShown);

    Type(fNote, "test");
    Key(Qt::Key_Return);  // "Save the changes to this QSO?" Yes
    EXPECT_EQ(boxes.texts().back(), "Save the changes to this QSO?");

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 2);
    const TQsoRecord* q = Find(*log, "W1AW");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(NoteText(q->Note), "test");
    EXPECT_EQ(q->Date, before.Date);
    EXPECT_EQ(q->Time, before.Time);
    EXPECT_EQ(q->Band, before.Band);
    EXPECT_EQ(q->Mode, before.Mode);
    EXPECT_EQ(q->RstSent, before.RstSent);
    EXPECT_EQ(q->RstRcvd, before.RstRcvd);
    EXPECT_EQ(q->Flags, before.Flags);
    EXPECT_EQ(q->Country, before.Country);
    EXPECT_EQ(q->Country, CountryNumberOfPrefix("K"));
    ASSERT_NE(Find(*log, "DL1ABC"), nullptr);
}

// Function keys with the special keys on: key 2 sends the call the field shows at the moment the
// key is pressed, whether the call was taken in with Tab or not; key 3 with "%l" logs the QSO as
// shown (its call retyped after it was taken in) and the window goes on to the next entry, as
// Enter does.
TEST_F(OneCopy, AFunctionKeySendsAndLogsTheCallTheFieldShows)
{
    Config.SetOwnCall("K1ABC");
    Config.SetCwImmediate(false);  // the text waits in the keyer's buffer, where the test reads it
    Config.SetCwKey(1, "Call|%@ DE %~ 599");
    Config.SetCwKey(2, "Log|TU %@ %l");
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    RealMessageBoxes boxes;  // the keyer's one-time notice is acknowledged
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    qso->Action(TQSOForm::cmSpecialKeys)->trigger();
    ASSERT_TRUE(qso->SpecialKeys());
    qso->activateWindow();
    Settle();

    Type(fCall, "DL1ABC");  // never taken in
    Key(Qt::Key_F2);
    EXPECT_EQ(Sent(), "DL1ABC DE K1ABC 599 ");
    RetypeCall("G3XYZ");
    Key(Qt::Key_F2);
    EXPECT_EQ(Sent(), "G3XYZ DE K1ABC 599 ");

    RetypeCall("DL1ABC");
    Key(Qt::Key_Tab);  // taken in
    RetypeCall("G3XYZ");
    Key(Qt::Key_F3);
    EXPECT_EQ(Sent(), "TU G3XYZ  ") << "the key's text, and the blank after every key";
    EXPECT_EQ(qso->EntryMode(), emRealTime);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "") << "the next entry, as after Enter";
    EXPECT_EQ(qso->Field(fPrefix)->GetAsString(), "");
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "");

    TMorseKb::CloseWindow();
    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 2) << ::testing::PrintToString(boxes.texts());
    const TQsoRecord* q = Find(*log, "G3XYZ");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Country, CountryNumberOfPrefix("G"));
    EXPECT_EQ(Find(*log, "DL1ABC"), nullptr);
}

// A report typed into the prefix field by mistake (Tab from the call lands there) and Enter: the
// prefix is refused before anything is logged. The "Prefix" chooser comes up for this QSO;
// cancelled, nothing is logged and the prefix is to be mended; answered (typing "Eng" lands on
// England), the QSO is logged with England, and no chooser comes up over the next entry.
TEST_F(OneCopy, ARefusedPrefixIsSettledForItsOwnQsoBeforeItIsLogged)
{
    Start({});
    RealMessageBoxes boxes;
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    Type(fCall, "G4XYZ");
    Key(Qt::Key_Tab);
    ASSERT_EQ(qso->focusWidget(), qso->Control(fPrefix));
    ASSERT_EQ(qso->Field(fPrefix)->GetEditString(), "G");
    QTest::keyClicks(qso->Control(fPrefix), "57");
    Settle();
    ASSERT_EQ(qso->Field(fPrefix)->GetEditString(), "57");

    int choosers = 0;
    test::WithModal<TPicklist>([&] { Key(Qt::Key_Return); },
                               [&](TPicklist& list) {
                                   ++choosers;
                                   EXPECT_EQ(list.windowTitle(), QStringLiteral("Prefix"));
                                   test::ReadTheBox();
                                   QTest::keyClick(&list, Qt::Key_Escape);
                               });
    Settle();
    EXPECT_EQ(CurrentLog()->Count(), 0) << "nothing logged with a prefix the field refuses";
    EXPECT_EQ(qso->Field(fPrefix)->GetEditString(), "57");
    EXPECT_EQ(qso->focusWidget(), qso->Control(fPrefix));

    std::string chosenLine;
    test::WithModal<TPicklist>([&] { Key(Qt::Key_Return); },
                               [&](TPicklist& list) {
                                   ++choosers;
                                   test::ReadTheBox();
                                   QTest::keyClick(list.ListBox1, Qt::Key_Down);
                                   QTest::keyClicks(list.ListBox1, "Eng");
                                   chosenLine = list.Model().Line(list.Model().Selected());
                                   QTest::keyClick(list.ListBox1, Qt::Key_Return);
                               });
    EXPECT_NE(chosenLine.find("England"), std::string::npos) << chosenLine;
    // Whatever else comes up now would be asked over the next entry.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* list = qobject_cast<TPicklist*>(QApplication::activeModalWidget())) {
            ++choosers;
            list->reject();
        }
    });
    watch.start(5);
    Settle(200);
    watch.stop();
    EXPECT_EQ(choosers, 2);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "");
    EXPECT_EQ(qso->Field(fPrefix)->GetAsString(), "") << "the next entry's prefix is its own";

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1) << ::testing::PrintToString(boxes.texts());
    const TQsoRecord* q = Find(*log, "G4XYZ");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Country, CountryNumberOfPrefix("G"));
    EXPECT_EQ(q->RstRcvd, 59);
}

// A search for a call of three QSOs; the first row of the log list double-clicked, its received
// report changed and Update QSO (Ctrl+U): the window shows the QSO just updated, not another QSO
// of the search, and only that QSO changed in the log.
TEST_F(OneCopy, UpdateFromTheFilteredListShowsTheQsoUpdated)
{
    std::vector<TQsoRecord> qsos;
    for (int day = 1; day <= 3; ++day) {
        TQsoRecord q = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB);
        q.Date = EncodeDayNumber(2020, 5, day);
        qsos.push_back(q);
    }
    TQsoRecord dl = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 3, mdCW);
    dl.Date = EncodeDayNumber(2020, 5, 4);
    qsos.push_back(dl);
    Start(qsos);
    RealMessageBoxes boxes(mrYes);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_F8);
    Type(fCall, "W2BBB");
    Key(Qt::Key_Return);
    ASSERT_EQ(qso->EntryMode(), emBrowse);
    Key(Qt::Key_End, Qt::ControlModifier);  // the last QSO of the search
    ASSERT_EQ(qso->Field(fDate)->GetAsStDate(), DayNumberToStDate(EncodeDayNumber(2020, 5, 3)));

    qso->Action(cmLogbook)->trigger();
    auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    Settle();
    ASSERT_EQ(list->DG->RowCount, 4) << "the header and the three QSOs of the search";
    ASSERT_EQ(list->QsoAt(1)->Date, EncodeDayNumber(2020, 5, 1));
    const int pitch = list->DG->DefaultRowHeight + list->DG->GridLineWidth;
    // A double-click: the first click selects the row, the second opens its QSO.
    const QPoint firstRow(8, pitch + pitch / 2);
    QTest::mouseClick(list->DG->viewport(), Qt::LeftButton, {}, firstRow);
    QTest::mouseDClick(list->DG->viewport(), Qt::LeftButton, {}, firstRow);
    Settle();
    ASSERT_EQ(qso->Field(fDate)->GetAsStDate(), DayNumberToStDate(EncodeDayNumber(2020, 5, 1)));

    Type(fRstr, "57");
    Key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(qso->EntryMode(), emBrowse);
    EXPECT_EQ(qso->Field(fDate)->GetAsStDate(), DayNumberToStDate(EncodeDayNumber(2020, 5, 1)))
        << "the QSO just updated stays shown";
    EXPECT_EQ(qso->Field(fRstr)->GetAsString(), "57");
    EXPECT_EQ(qso->Entry().ViewAt(qso->Entry().CurrentIndex())->RstRcvd, 57);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 4);
    for (const TQsoRecord* q : log->Qsos()) {
        const bool chosen = q->Call.view() == "W2BBB" && q->Date == EncodeDayNumber(2020, 5, 1);
        EXPECT_EQ(q->RstRcvd, chosen ? 57 : q->Mode == mdCW ? 599 : 59) << q->Call.str() << " of " << q->Date;
    }
}

// A question asked in the middle of an operation holds the entry as it was asked about: the clock
// ticking while "Save the QSO you just added?" is up moves neither the time shown nor the time
// the QSO is saved with.
TEST_F(OneCopy, TheEntryWaitsWhileItsQuestionIsOpen)
{
    std::int64_t now = 1588334400;  // 1 May 2020, 12:00:00 UTC
    SetUtcClockSource([&now] { return now; });
    Config.SetWarnUnsavedQso(true);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    Type(fCall, "DL1ABC");
    const std::int32_t asked = qso->Field(fTime)->GetAsStTime();
    ASSERT_EQ(asked, 12 * 3600);

    std::vector<std::string> questions;
    std::int32_t shownMeanwhile = -1;
    const TMessageHandler previous = SetMessageHandler([&](const TMessageRequest& req) {
        questions.push_back(req.text);
        // Once the box is up: two minutes pass on the main window's clock, then Yes.
        bool ticked = false;
        const int outside = QThread::currentThread()->loopLevel();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || QThread::currentThread()->loopLevel() <= outside)
                return;
            if (!ticked) {
                ticked = true;
                for (int s = 0; s < 120; ++s) {
                    ++now;
                    clock.Advance(1000);
                    driver.Fire();
                }
                shownMeanwhile = qso->Field(fTime)->GetAsStTime();
                return;
            }
            poll.stop();
            box->button(QMessageBox::Yes)->click();
        });
        poll.start(5);
        return ShowMessageBox(req);
    });
    Key(Qt::Key_Escape);
    SetMessageHandler(previous);
    ASSERT_EQ(questions, std::vector<std::string>{"Save the QSO you just added?"});
    EXPECT_EQ(shownMeanwhile, asked) << "the field kept its time while the question was open";

    const auto log = SavedLog();
    const TQsoRecord* q = Find(*log, "DL1ABC");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Time, asked);
}
