// The QSO window of the assembled program between one QSO and the next: what a save keeps of a
// QSO nobody touched, what a new entry starts with, what the undo of a field may bring back, what
// the window does before it asks about an unsaved entry, and what it offers its neighbours (the
// country list, the spot window, the WPX summary, the log list). Driven as the operator drives it
// and checked in the log as saved and loaded again.
#include "base/string_utils.h"

#include <QPushButton>
#include <cstring>

#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_notebook.h"
#include "exchange/windows/change_qsl.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "entry/windows/ovc_picture_field.h"
#include "exchange/windows/set_dialog.h"
#include "exchange/windows/x_summary.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/picklist.h"
#include "reference/windows/setup/setup_dialog.h"
#include "station/windows/cluster_terminals.h"
#include "station/windows/putout_window.h"
#include "tests/app/qso_window_fixture.h"

using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;

namespace {

// The middle of the cell at col and row of a grid's viewport, as the grid finds it (clear of the
// column edges, which size the columns).
QPoint CellPoint(const TMyGrid& grid, int col, int row)
{
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < grid.viewport()->width(); ++x)
        if (grid.ColAt(x) == col) {
            left = left < 0 ? x : left;
            right = x;
        }
    for (int y = 0; y < grid.viewport()->height(); ++y)
        if (grid.RowAt(y) == row) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return {(left + right) / 2, (top + bottom) / 2};
}

} // namespace

// ---- what a save keeps

// A QSO whose choice boxes hold a value the box has no item for (0: none, as every imported QSO
// off the satellite band and without a QSL route has) shows those boxes empty; Update QSO
// (Ctrl+U) after an edit of another field saves them as they were. QSOs with values keep theirs.
TEST_F(QsoWindowKeys, UpdateKeepsTheSatelliteModeAndQslRouteNobodyTouched)
{
    TQsoRecord none = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 3, mdCW);
    none.QslRoute = 0;
    none.SatMode = 0;
    TQsoRecord sat = Qso("W2BBB", CountryNumberOfPrefix("K"), SatBand, mdSSB);
    sat.QslRoute = 3;
    sat.SatMode = 4;
    sat.Time = 7200;
    Start({none, sat});
    RealMessageBoxes boxes(mrYes);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    for (const char* call : {"W2BBB", "DL1ABC"}) {
        if (std::string(call) != "W2BBB")
            Key(Qt::Key_PageUp);
        ASSERT_EQ(qso->Field(fCall)->GetAsString(), call);
        // The QSO shown after one with values: its boxes show that it has none.
        for (int f : {fSat, fQslRoute}) {
            if (std::string(call) == "DL1ABC") {
                EXPECT_EQ(qso->Wheel(f)->GetText().find_first_not_of(' '), std::string::npos)
                    << TQSOForm::FieldCaption(f) << ": " << qso->Wheel(f)->GetText();
            }
        }
        Type(fNote, "edited");
        Key(Qt::Key_U, Qt::ControlModifier);
        ASSERT_EQ(qso->Field(fCall)->GetAsString(), call);
    }
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 2);
    const TQsoRecord* dl = Find(*log, "DL1ABC");
    const TQsoRecord* w2 = Find(*log, "W2BBB");
    ASSERT_TRUE(dl && w2);
    EXPECT_EQ(NoteText(dl->Note), "edited");
    EXPECT_EQ(dl->SatMode, 0);
    EXPECT_EQ(dl->QslRoute, 0);
    EXPECT_EQ(dl->Band, 3);
    EXPECT_EQ(NoteText(w2->Note), "edited");
    EXPECT_EQ(w2->SatMode, 4);
    EXPECT_EQ(w2->QslRoute, 3);
    EXPECT_EQ(w2->Band, SatBand);
}

// ---- the undo of a field

// Ctrl+Z in a field takes back the typing of this QSO only: after a QSO was logged the empty call
// field stays empty (Enter then logs nothing), and after a move to another QSO the note field
// keeps that QSO's note instead of the one shown before.
TEST_F(QsoWindowKeys, CtrlZDoesNotReachAcrossQsos)
{
    TQsoRecord first = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB, "first note");
    TQsoRecord second = Qso("K2AAA", CountryNumberOfPrefix("K"), 5, mdSSB, "second note");
    second.Time = 7200;
    Start({first, second});
    RealMessageBoxes boxes(mrYes);

    // Browsing: the note field of the last QSO, then the one before it with the field still focused.
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "K2AAA");
    Type(fNote, "");
    ASSERT_EQ(qso->focusWidget(), qso->Control(fNote));
    Key(Qt::Key_PageUp);
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "W2BBB");
    ASSERT_EQ(qso->Field(fNote)->GetAsString(), "first note");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(qso->Field(fNote)->GetAsString(), "first note");
    EXPECT_EQ(qso->Entry().Fields.Text[fNote], "first note");

    // Adding: a QSO logged with Enter in the call field, then Ctrl+Z in the new entry's call.
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emOffline);
    Type(fCall, "DL1ABC");
    Key(Qt::Key_Return);
    ASSERT_EQ(CurrentLog()->Count(), 3) << ::testing::PrintToString(boxes.texts());
    ASSERT_EQ(qso->focusWidget(), qso->Control(fCall));
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "");
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "");
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 3) << "DL1ABC logged once";
    EXPECT_EQ(NoteText(Find(*log, "W2BBB")->Note), "first note");
    EXPECT_EQ(NoteText(Find(*log, "K2AAA")->Note), "second note");
}

// ---- a new entry's defaults

// Preferences > QSO "Default label" set to Y: every new QSO, off-line and real time, carries the
// label flag. A factory setup shows N there, which is what it does.
TEST_F(QsoWindowKeys, TheDefaultLabelChosenInPreferencesGoesWithNewQsos)
{
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    RealMessageBoxes boxes(mrYes);
    test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
        test::CloseIfOpen close{dlg};
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        TOvcNotebook* nb = dlg.SetupNoteBook;
        for (int i = 0; i < nb->GetPageCount(); ++i)
            if (nb->GetPageAt(i)->GetCaption() == "QSO") {
                const TTabRect t = nb->GetPageAt(i)->TabRect();
                QTest::mouseClick(nb, Qt::LeftButton, {}, QPoint(t.left + t.Width() / 2, t.top + t.Height() / 2));
            }
        Settle();
        auto* label = qobject_cast<TWheelx*>(dlg.Control("DefQSO_Label"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(TrimSpaces(label->GetText()), "N") << "what a factory setup does";
        label->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(label, Qt::Key_Up);  // from "N" to "Y"
        Settle();
        EXPECT_EQ(TrimSpaces(label->GetText()), "Y");
        dlg.Savechangesandexit1Click();
    });
    Settle();

    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emOffline);
    EXPECT_EQ(TrimSpaces(qso->Wheel(fLabel)->GetText()), "Y");
    Type(fCall, "DL1ABC");
    Key(Qt::Key_Return);
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    Type(fCall, "JA1XYZ");
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 3) << ::testing::PrintToString(boxes.texts());
    for (const char* call : {"DL1ABC", "JA1XYZ"}) {
        const TQsoRecord* q = Find(*log, call);
        ASSERT_NE(q, nullptr) << call;
        EXPECT_TRUE(q->HasFlag(qfLabelToPrint)) << call;
    }
    EXPECT_FALSE(Find(*log, "W2BBB")->HasFlag(qfLabelToPrint)) << "a logged QSO is left as it was";
}

// ---- before the question about an unsaved entry

// File > Close while the QSO window, minimised, holds a call typed but not logged: the window is
// restored and has the focus when "Save the QSO you just added?" is asked, and Yes logs the QSO
// before the log is saved and closed.
TEST_F(QsoWindowKeys, AMinimisedWindowComesUpBeforeItAsksAboutTheUnsavedQso)
{
    Config.SetWarnUnsavedQso(true);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emOffline);
    Type(fCall, "DL1ABC");
    qso->showMinimized();
    form->activateWindow();
    Settle();
    ASSERT_TRUE(qso->isMinimized());

    std::vector<std::string> texts;
    bool minimisedAtQuestion = true, activeAtQuestion = false;
    TQSOForm* window = qso;
    const TMessageHandler previous = SetMessageHandler([&](const TMessageRequest& req) {
        texts.push_back(req.text);
        if (req.text == "Save the QSO you just added?") {
            QCoreApplication::processEvents();
            minimisedAtQuestion = window->isMinimized();
            activeAtQuestion = QApplication::activeWindow() == window;
        }
        return test::AnswerMessageBox(req, mrYes);
    });
    form->Close1->trigger();
    SetMessageHandler(previous);
    Settle();

    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Save the QSO you just added?");
    EXPECT_FALSE(minimisedAtQuestion) << "restored before the question";
    EXPECT_TRUE(activeAtQuestion) << "the window asking has the focus";
    EXPECT_EQ(form->QsoForm(), nullptr) << "the log closed: " << ::testing::PrintToString(texts);
    qso = nullptr;

    TQsoData log(file);
    ScopedMessageRecorder quiet;
    ASSERT_TRUE(LoadLogFileInto(log, file, true, 3));
    EXPECT_EQ(log.Count(), 2);
    EXPECT_NE(Find(log, "DL1ABC"), nullptr);
}

// ---- what the window offers its neighbours

// The prefix field's right-click menu has "Show Countries": the country chosen from the list
// "Prefix" gives the QSO its prefix, zone and country name, and the QSO is saved with them.
TEST_F(QsoWindowKeys, ShowCountriesFromThePrefixFieldsRightClick)
{
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    RealMessageBoxes boxes(mrYes);
    const std::uint16_t japan = static_cast<std::uint16_t>(CountryNumberOfPrefix("JA"));
    ASSERT_GT(japan, 0);
    int lists = 0;
    QStringList items;
    test::WithModal<TPicklist>([&] { items = RightClick(fPrefix, QStringLiteral("Show Countries")); },
                               [&](TPicklist& list) {
                                   ++lists;
                                   EXPECT_EQ(list.windowTitle(), QStringLiteral("Prefix"));
                                   // Read, a step into the list, then its search typed.
                                   test::ReadTheBox();
                                   QTest::keyClick(list.focusWidget(), Qt::Key_Home);
                                   QTest::keyClicks(list.focusWidget(), "Japan");
                                   QTest::keyClick(list.focusWidget(), Qt::Key_Return);
                               });
    ASSERT_EQ(lists, 1);
    EXPECT_EQ(items, QStringList{"Show Countries"});
    EXPECT_EQ(qso->Field(fPrefix)->GetAsString(), "JA");
    EXPECT_EQ(qso->Field(fZone)->GetAsString(), "25");
    EXPECT_EQ(qso->CountryDisplay()->GetAsString(), CountryName(japan));
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Return);  // "Save the changes to this QSO?" Yes
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Save the changes to this QSO?"});

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->At(0)->Country, japan);
    EXPECT_EQ(log->At(0)->Zone, 25);
}

// A spot clicked in the spot window while the real-time entry is empty shows its country in the
// entry and its call's prefix in the WPX summary, also after the idle refresh; the call field
// stays empty and nothing is logged. A call typed then takes over the summary.
TEST_F(QsoWindowKeys, ASpotPreviewGivesItsCallToTheWpxSummary)
{
    // The packet terminal on an internet connection not made: its spot window is open.
    TPortSettings ps = Config.PacketPort();
    ps.SetTerminalKind(2);
    ps.SetComPort(9);
    Config.SetPortSettings(0, ps);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    RealMessageBoxes boxes;
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    spots->AddPendingLine("DX de W3LPL:     14025.0  VP8LP        CW up 2                        1140Z");
    spots->AppIdle();
    ASSERT_EQ(spots->List().spots().size(), 1u);

    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    qso->Action(TQSOForm::cmWpxSummary)->trigger();
    auto* wpx = qobject_cast<TXSummary*>(form->ChildWindows()->Window(cwWpxSummary));
    ASSERT_NE(wpx, nullptr);
    form->AppIdle();
    EXPECT_EQ(wpx->windowTitle(), QStringLiteral("WPX = <none>"));

    // The operator goes to the spot window (the QSO window's empty call field is left) and clicks
    // the spot.
    qso->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(qso));
    spots->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(spots));
    Settle();
    QTest::mouseClick(spots->Grid()->viewport(), Qt::LeftButton, {}, CellPoint(*spots->Grid(), 1, 1));
    Settle();
    EXPECT_EQ(qso->CountryDisplay()->GetAsString().substr(0, 6), "SPOT: ");
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "");
    form->AppIdle();
    EXPECT_EQ(wpx->windowTitle(), QStringLiteral("WPX = VP8"));

    qso->activateWindow();  // back to the QSO window: the spot stays shown until a call is typed
    ASSERT_TRUE(QTest::qWaitForWindowActive(qso));
    form->AppIdle();
    EXPECT_EQ(wpx->windowTitle(), QStringLiteral("WPX = VP8"));
    Type(fCall, "JA1XYZ");
    Key(Qt::Key_Tab);
    form->AppIdle();
    EXPECT_EQ(wpx->windowTitle(), QStringLiteral("WPX = JA1"));
    Key(Qt::Key_Escape);  // the entry is not logged
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 1);
}

// The QSL-routing window's double click on a count installs a filter of the QSOs behind it: the
// QSO window browses them and the log list window comes up listing them.
TEST_F(QsoWindowKeys, AFilterFromTheQslRoutingWindowOpensTheLogList)
{
    TQsoRecord buro = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 5, mdCW);
    TQsoRecord direct = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB);
    direct.QslRoute = 3;
    direct.Flags |= qfLabelToPrint;  // queued for a card
    direct.Time = 7200;
    Start({buro, direct});
    RealMessageBoxes boxes;
    ASSERT_EQ(form->ChildWindows()->Window(cwLogbook), nullptr);

    qso->Action(TQSOForm::cmChangeQslRouting)->trigger();
    Settle();
    TChangeQSL* routing = RoutingWindow();
    ASSERT_NE(routing, nullptr);
    TMyGrid* grid = routing->DG;
    int row = 0;
    for (int r = 1; r < grid->RowCount && row == 0; ++r) {
        std::string count;
        grid->OnGetCell(grid, 3, r, count);  // the Direct column
        if (count == "1")
            row = r;
    }
    ASSERT_GT(row, 0) << "the queued QSO is counted";
    // The click selects the cell; the grid's double-click handler runs on it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(*grid, 3, row));
    ASSERT_EQ(grid->Col, 3);
    ASSERT_EQ(grid->Row, row);
    grid->OnDblClick(grid);
    Settle();

    EXPECT_EQ(qso->EntryMode(), emBrowse);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "W2BBB");
    auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
    ASSERT_NE(list, nullptr) << "the log list came up";
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->DG->RowCount, 2) << "the heading and the one QSO of the filter";
    routing->close();
    Settle();
    EXPECT_EQ(qso->EntryMode(), emIdle);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
}

// ---- a QSO typed, found again by an import

// A paper log typed in off-line: Ctrl+O, DL1XYZ, the time 1200, Enter. The time field takes hours
// and minutes, so the QSO's time gives no seconds, as a file's HHMM gives none: the same QSO in an
// online logbook's download (TIME_ON 120037), imported with "Issue warning and stop", stops the
// import at it; with "Imported QSO is ignored" it is counted as a duplicate and the log holds it
// once. Merged from a log of its own, the download's QSO is that QSO too.
TEST_F(QsoWindowKeys, AQsoTypedInHoursAndMinutesIsTheDownloadsQsoOfThatMinute)
{
    test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emOffline);
    Type(fCall, "DL1XYZ");
    Type(fTime, "1200");
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    ASSERT_NE(Find(*CurrentLog(), "DL1XYZ"), nullptr);
    TQsoRecord typedQso = *Find(*CurrentLog(), "DL1XYZ");
    typedQso.Note = nullptr;
    typedQso.Kept = 0;
    const TQsoRecord* typed = &typedQso;
    ASSERT_EQ(typed->Time, 12 * 3600);
    int y = 0, m = 0, d = 0;
    DecodeDayNumber(typed->Date, y, m, d);
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
    const std::string band = BandInfo(typed->Band).Name, mode = ModeName(typed->Mode);
    const std::string record = std::string("<CALL:6>DL1XYZ<QSO_DATE:8>") + date + "<TIME_ON:6>120037<BAND:" +
                               std::to_string(band.size()) + ">" + band + "<MODE:" + std::to_string(mode.size()) + ">" +
                               mode + "<QSL_RCVD:1>Y<eor>\n";
    const std::string download = home.file("lotw.adi");
    test::WriteAll(download, "<eoh>\n" + record);

    test::ScopedFileAnswers files;
    struct TCase {
        int line;  // of the duplicate question
        const char* summary;
    };
    for (const TCase& c : {TCase{0, "Import aborted because of duplicate QSO\rCall = DL1XYZ"},
                           TCase{2, "One Duplicate QSO  processed"}}) {
        SCOPED_TRACE(c.line);
        ScopedMessageRecorder told;
        files.chooserAnswers.push_back(download);
        test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
            test::CloseIfOpen close{w};
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            test::WithModal<TAskDupesImport>([&] { w.Import1->trigger(); }, [&c](TAskDupesImport& q) {
                QTest::mouseClick(q.RG, Qt::LeftButton);
                QTest::keyClick(q.RG, Qt::Key_Home);
                for (int i = 0; i < c.line; ++i)
                    QTest::keyClick(q.RG, Qt::Key_Down);
                if (q.RG->Dropped())
                    QTest::keyClick(q.RG, Qt::Key_Return);
                QTest::mouseClick(q.Button1, Qt::LeftButton);
            });
            w.close();
        });
        ASSERT_EQ(told.texts().size(), 1u) << ::testing::PrintToString(told.texts());
        EXPECT_NE(told.texts()[0].find(c.summary), std::string::npos) << told.texts()[0];
        const auto log = SavedLog();
        ASSERT_EQ(log->Count(), 2) << "DL1XYZ once";
    }

    // The log saved and merged with a log of the download alone: nothing is added.
    {
        TQsoData other(home.file("LOTW.KVL"));
        auto* q = new TQsoRecord(typedQso);
        q->Time = 12 * 3600 + 37;
        other.InsertQso(q);
        ASSERT_TRUE(WriteLogFile(other, true));
    }
    ScopedMessageRecorder quiet;
    EXPECT_TRUE(LoadLogFileInto(*CurrentLog(), home.file("LOTW.KVL"), false, dpSkip));
    EXPECT_EQ(CurrentLog()->Count(), 2);
}

// Off-line entry of a paper log: DL1XYZ at 1200 typed, K1ABC with the time kept from the entry
// before (Tab, Return), W2XYZ at 1205 typed. None of the three times gives seconds, the kept one
// no more than the typed ones: a download of the same QSOs with seconds (120037, 120012, 120550),
// imported with "Imported QSO is ignored", finds each, and the log as saved and read again holds
// each QSO once.
TEST_F(QsoWindowKeys, AnOfflineTimeKeptFromTheEntryBeforeIsFoundByItsMinuteToo)
{
    test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emOffline);
    auto typed = [this](const char* text) {
        QTest::keyClicks(Focused(), text);
        Settle();
    };
    typed("DL1XYZ");
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Tab);
    ASSERT_EQ(qso->focusWidget(), qso->Control(fTime));
    typed("1200");
    Key(Qt::Key_Return);
    typed("K1ABC");
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    typed("W2XYZ");
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Tab);
    typed("1205");
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    ASSERT_EQ(CurrentLog()->Count(), 4);

    const char* const calls[] = {"DL1XYZ", "K1ABC", "W2XYZ"};
    const char* const times[] = {"120037", "120012", "120550"};
    std::string download = "<eoh>\n";
    for (int i = 0; i < 3; ++i) {
        const TQsoRecord* q = Find(*CurrentLog(), calls[i]);
        ASSERT_NE(q, nullptr) << calls[i];
        ASSERT_EQ(q->Time, 12 * 3600 + (i == 2 ? 300 : 0)) << calls[i];
        int y = 0, m = 0, d = 0;
        DecodeDayNumber(q->Date, y, m, d);
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
        const std::string band = BandInfo(q->Band).Name, mode = ModeName(q->Mode);
        auto tag = [](const char* name, const std::string& value) {
            return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
        };
        download += tag("CALL", calls[i]) + tag("QSO_DATE", date) + tag("TIME_ON", times[i]) + tag("BAND", band) +
                    tag("MODE", mode) + tag("QSL_RCVD", "Y") + "<eor>\n";
    }
    const std::string file = home.file("lotw.adi");
    test::WriteAll(file, download);

    test::ScopedFileAnswers files;
    files.chooserAnswers.push_back(file);
    ScopedMessageRecorder told;
    test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
        test::CloseIfOpen close{w};
        w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
        test::WithModal<TAskDupesImport>([&] { w.Import1->trigger(); }, [](TAskDupesImport& q) {
            QTest::mouseClick(q.RG, Qt::LeftButton);
            QTest::keyClick(q.RG, Qt::Key_Home);
            for (int i = 0; i < 2; ++i)
                QTest::keyClick(q.RG, Qt::Key_Down);
            if (q.RG->Dropped())
                QTest::keyClick(q.RG, Qt::Key_Return);
            ASSERT_EQ(q.RG->GetText(), "Imported QSO is ignored");
            QTest::mouseClick(q.Button1, Qt::LeftButton);
        });
        w.close();
    });
    ASSERT_EQ(told.texts().size(), 1u) << ::testing::PrintToString(told.texts());
    EXPECT_NE(told.texts()[0].find("3 Duplicate QSOs  processed"), std::string::npos) << told.texts()[0];
    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 4);
    for (const char* call : calls) {
        int n = 0;
        for (const TQsoRecord* q : log->Qsos())
            n += q->Call.view() == call;
        EXPECT_EQ(n, 1) << call;
    }
}

// ---- small ones

// Log > Selection, the window made as small as it goes: the selection editor's date fields stay
// wide enough for a whole date, and one typed in shows all its ten characters (12/31/2024, not
// 2/31/2024).
TEST_F(QsoWindowKeys, TheSelectionEditorShowsAWholeDate)
{
    Config.SetUserLevel(3);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    test::WithModal<TSetDialog>([&] { qso->Action(TQSOForm::cmSelection)->trigger(); }, [](TSetDialog& d) {
        test::CloseIfOpen close{d};
        d.resize(1, 1);
        Settle();
        QTest::mouseClick(d.AddButton, Qt::LeftButton);
        for (TOvcPictureField* f : {d.F_DateStart, d.F_DateEnd}) {
            QTest::mouseClick(f, Qt::LeftButton);
            QTest::keyClick(f, Qt::Key_Home);
            QTest::keyClicks(f, "12312024");
            QTest::keyClick(f, Qt::Key_End);
            EXPECT_EQ(f->Engine().GetDisplayString().substr(0, 10), "12/31/2024");
            EXPECT_EQ(f->Engine().FirstVisible(), 0) << f->objectName().toStdString() << " scrolled";
            EXPECT_GE(f->width() - 2 * f->TextMargin() - 4, f->fontMetrics().horizontalAdvance(QStringLiteral("12/31/2024")))
                << f->objectName().toStdString();
        }
        d.reject();
    });
}

// File > Preferences raises the user level to Expert: the QSO window's Filter > Selection and Edit
// Group Names are enabled at once, and lowered again, disabled.
TEST_F(QsoWindowKeys, TheCommandsOfAUserLevelFollowPreferences)
{
    Config.SetUserLevel(1);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    ASSERT_FALSE(qso->Action(TQSOForm::cmSelection)->isEnabled());
    for (const char* level : {"Expert", "Regular"}) {
        SCOPED_TRACE(level);
        test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
            test::CloseIfOpen close{dlg};
            auto* box = qobject_cast<TWheelx*>(dlg.Control("Personal_UserLevel"));
            ASSERT_NE(box, nullptr);
            dlg.SetupNoteBook->SetPageIndex(dlg.PageOf(box));
            Settle();
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClicks(box, level);
            if (box->Dropped())
                QTest::keyClick(box, Qt::Key_Return);
            Settle();
            EXPECT_EQ(TrimSpaces(box->GetText()), level);
            dlg.Savechangesandexit1Click();
        });
        Settle();
        const bool expert = std::string(level) == "Expert";
        EXPECT_EQ(qso->Action(TQSOForm::cmSelection)->isEnabled(), expert);
        EXPECT_EQ(qso->Action(TQSOForm::cmEditGroupNames)->isEnabled(), expert);
    }
}

// File > Save as of a log without QSOs (a new log, notes and groups only): saved under the new
// name, which the log then has.
TEST_F(QsoWindowKeys, SaveAsOfALogWithoutQsosSavesIt)
{
    Start({}, {}, {{"W1AW", "ARRL"}});
    ASSERT_EQ(CurrentLog()->Count(), 0);
    test::ScopedFileAnswers files;
    const std::string other = home.file("SAVE/EMPTY.KVL");
    files.openAnswers.push_back(other);
    ScopedMessageRecorder told;
    form->Saveas1->trigger();
    EXPECT_TRUE(told.texts().empty()) << ::testing::PrintToString(told.texts());
    EXPECT_EQ(CurrentLog()->FileName, other);
    TQsoData back;
    ASSERT_TRUE(LoadLogFileInto(back, other, true, 3));
    EXPECT_EQ(back.GetCallNote("W1AW"), "ARRL");
    back.FileLock.Release();
}
