// The windows around the QSO window follow every change of the log as the operator makes it: a
// label run that re-routes QSOs reaches the QSO window's fields (an Update after it keeps the new
// route), the QSL-routing counts and the worked-status marks are those of the log as it is now,
// the group typed into an entry follows its name, a report window made before a change says so and
// is made again for Write to File, the spot list acts on the spot the operator pointed at however
// many spots arrive meanwhile, PgUp after two QSOs of one second goes back to the one logged last,
// an import that replaces the QSO shown from a file of hours and minutes shows its replacement,
// and Confirm / Label from the log list asks about an unsaved edit once. What was saved is checked
// in the log as File > Save wrote it and as it is loaded again.
#include "exchange/label_print.h"
#include "exchange/windows/elements_dialog.h"
#include "exchange/windows/label_windows.h"
#include "exchange/windows/report_form.h"
#include "exchange/windows/report_setup.h"
#include "exchange/windows/x_summary.h"
#include "base/record_bytes.h"
#include "base/string_utils.h"
#include "logbook/country_db.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/logbook.h"
#include "reporting/windows/qt_printer_system.h"
#include "tests/app/qso_window_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

using namespace korval;

namespace {

struct WindowsFollowTheLog : test::QsoWindowKeys {
    test::ScopedExchangeFiles files;

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
    }
    void TearDown() override
    {
        QsoWindowKeys::TearDown();
        SetReportPrinterSystem(nullptr);
    }
    // The main window's idle time, when it refreshes the windows it was asked to.
    void Idle()
    {
        Settle();
        form->AppIdle();
        Settle();
    }
    static TQsoRecord At(const char* call, int month, int day, int seconds = 3600)
    {
        TQsoRecord q = Qso(call, CountryNumberOfPrefix(std::string(call).substr(0, 2)), 5, mdCW);
        q.Date = EncodeDayNumber(2020, month, day);
        q.Time = seconds;
        return q;
    }
    // A QSO whose label is to be printed, by the bureau.
    static TQsoRecord Queued(const char* call, int month, int day)
    {
        TQsoRecord q = At(call, month, day);
        q.Flags |= qfLabelToPrint;
        q.QslRoute = 1;
        return q;
    }
    // The label runs go to a PDF file, or to the preview (with no preview window: nothing to close).
    void PrintToPdf()
    {
        SetReportPrinterSystem(std::make_unique<TQtPrinterSystem>());
        ReportDevice().SelectPrinter(std::string(kPdfPrinter) + " on " + kPdfPort, true);
    }
    // Labels > Print QSL Labels with the alternate route (for QSOs to a country without a bureau)
    // chosen by typing its name, Print, and the dialog closed when it is still open.
    void LabelRun(const char* alternate, bool toFile)
    {
        const auto previous =
            SetReportSetupAnswer(toFile ? AnswerToFile(home.file("labels.pdf")) : AnswerToPreview());
        test::WithModal<TPrintLabelsDialog>([&] { qso->Action(cmPrintQslLabels)->trigger(); }, [&](TPrintLabelsDialog& d) {
            QTest::mouseClick(d.Fqso_methodx, Qt::LeftButton);
            QTest::keyClicks(d.Fqso_methodx, alternate);
            if (d.Fqso_methodx->view()->isVisible())
                QTest::keyClick(d.Fqso_methodx->view(), Qt::Key_Return);
            EXPECT_EQ(d.Fqso_methodx->currentText().toStdString(), alternate);
            QTest::mouseClick(d.BtnPrint, Qt::LeftButton);
            if (d.isVisible())
                QTest::mouseClick(d.BtnClose, Qt::LeftButton);
        });
        SetReportSetupAnswer(previous);
        Idle();
    }
    void Update()
    {
        Key(Qt::Key_U, Qt::ControlModifier);
        Settle();
    }
    std::string Shown(int field) { return TrimSpaces(qso->Wheel(field) ? qso->Wheel(field)->GetText() : qso->Field(field)->GetEditString()); }
};

// ---- a label run's re-routing ----

struct LabelRunCase {
    const char* name;
    const char* alternate;  // the alternate route of QSOs to a country without a bureau
    bool toFile;            // else the preview
};
struct LabelRunRerouting : WindowsFollowTheLog, ::testing::WithParamInterface<LabelRunCase> {};

} // namespace

// Bhutan (A5) without a QSL bureau (the country editor's Bureau field, in the country file the
// program loads); DL1ABC and A51AB queued for labels by the bureau, the QSO window showing A51AB.
// A label run with another route for bureau-less countries re-routes A51AB (or drops its label
// with "Ignore"): the QSO window shows it at once, so a note typed and Update QSO (Ctrl+U) keep the
// new route; the card does not go back to the bureau of a country that has none. The run to a file
// is followed by the QSL-date question, answered No.
TEST_P(LabelRunRerouting, ReachesTheQsoWindowAndAnUpdateKeepsIt)
{
    const int bhutan = CountryNumberOfPrefix("A5");
    ASSERT_GE(bhutan, 0);
    PutU8(CountryDb.Countries->Record(bhutan), cty_off::Bureau, NoQslBureau);
    SaveCountryFile(true);
    Start({Queued("DL1ABC", 5, 1), Queued("A51AB", 5, 2)});
    PrintToPdf();
    ScopedMessageRecorder no(mrNo);
    ASSERT_EQ(Shown(fCall), "A51AB");
    ASSERT_EQ(Shown(fQslRoute), "Buro");

    const bool ignore = std::string(GetParam().alternate) == "Ignore";
    LabelRun(GetParam().alternate, GetParam().toFile);
    ASSERT_TRUE(qso->Entry().EntryMode() == emIdle) << qso->Entry().EntryMode();
    ASSERT_EQ(Shown(fCall), "A51AB");
    if (ignore)
        EXPECT_EQ(Shown(fLabel), "N") << "the label dropped";
    else
        EXPECT_EQ(Shown(fQslRoute), GetParam().alternate) << "the route the run gave";

    Type(fNote, "via the manager");
    Update();
    const auto saved = SavedLog();
    const TQsoRecord* a5 = Find(*saved, "A51AB");
    const TQsoRecord* dl = Find(*saved, "DL1ABC");
    ASSERT_NE(a5, nullptr);
    ASSERT_NE(dl, nullptr);
    EXPECT_EQ(NoteText(a5->Note), "via the manager");
    if (ignore) {
        EXPECT_FALSE(a5->HasFlag(qfLabelToPrint)) << "the update put the dropped label back";
        EXPECT_EQ(a5->QslRoute, 1);
    } else {
        EXPECT_EQ(a5->QslRoute, qrDirect) << "the update wrote the bureau back";
    }
    EXPECT_EQ(dl->QslRoute, 1) << "a country with a bureau keeps it";
}

INSTANTIATE_TEST_SUITE_P(Runs, LabelRunRerouting,
                         ::testing::Values(LabelRunCase{"DirectToThePreview", "Direct", false},
                                           LabelRunCase{"DirectToAFileNotDated", "Direct", true},
                                           LabelRunCase{"IgnoredToAFileNotDated", "Ignore", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The counts of the QSL-routing window: class by class, the routes "Buro" to "$$$$".
std::string RoutingCounts(const TQslRouting& routing)
{
    std::string s;
    for (int cls = 0; cls < TQslRouting::kClasses; ++cls)
        for (int route = 1; route <= 4; ++route)
            s += std::to_string(routing.Cell(cls, route)) + (route == 4 ? ";" : ",");
    return s;
}
long QueuedTotal(const TQslRouting& routing)
{
    long n = 0;
    for (int cls = 0; cls < TQslRouting::kClasses; ++cls)
        for (int route = 0; route < TQslRouting::kRoutes; ++route)
            n += routing.Cell(cls, route);
    return n;
}

// The marks of a worked-status window, row by row.
std::string SummaryMarks(const TXSummary& w)
{
    std::string s;
    for (int row = 1; row < w.Summary().RowCount(); ++row) {
        for (int col = 1; col <= static_cast<int>(w.Summary().Bands().size()); ++col)
            s += w.Summary().CellText(col, row);
        s += ';';
    }
    return s;
}

} // namespace

// Labels > Change QSL Routing open over three QSOs queued for labels: a QSO deleted, a QSO logged
// with its label, and a label run whose labels are dated: after each the window counts what a
// window opened afresh counts.
TEST_F(WindowsFollowTheLog, TheQslRoutingCountsFollowTheLog)
{
    Start({Queued("DL1ABC", 5, 1), Queued("G3XYZ", 5, 2), Queued("F5AAA", 5, 3)});
    PrintToPdf();
    ScopedMessageRecorder yes(mrYes);
    qso->Action(cmChangeQslRouting)->trigger();
    Idle();
    TChangeQSL* routing = RoutingWindow();
    ASSERT_NE(routing, nullptr);
    ASSERT_EQ(QueuedTotal(routing->Routing()), 3);
    const auto fresh = [&] {
        TQslRouting counted(*CurrentLog());
        counted.Count();
        return RoutingCounts(counted);
    };

    qso->Action(cmDelete)->trigger();  // F5AAA, the QSO shown
    Idle();
    EXPECT_EQ(QueuedTotal(routing->Routing()), 2);
    EXPECT_EQ(RoutingCounts(routing->Routing()), fresh()) << "after Delete QSO";

    // QSO, Add Off-line in the QSO window's menu (the routing window is in front).
    qso->Action(cmAddOffline)->trigger();
    Type(fCall, "SM5ABC");
    Type(fQslRoute, "Buro");
    Type(fLabel, "Y");
    if (qso->Wheel(fLabel)->Dropped())
        Key(Qt::Key_Return);  // the item typed is taken from the box's list
    ASSERT_EQ(Shown(fLabel), "Y");
    ASSERT_EQ(Shown(fQslRoute), "Buro");
    Key(Qt::Key_Return);
    Idle();
    ASSERT_NE(Find(*CurrentLog(), "SM5ABC"), nullptr);
    EXPECT_EQ(QueuedTotal(routing->Routing()), 3);
    EXPECT_EQ(RoutingCounts(routing->Routing()), fresh()) << "after a QSO logged with its label";

    Key(Qt::Key_Escape);
    LabelRun("Buro", true);  // "Update QSL Date ...": Yes, the labels leave the queue
    EXPECT_EQ(QueuedTotal(routing->Routing()), 0);
    EXPECT_EQ(RoutingCounts(routing->Routing()), fresh()) << "after the label run";
    routing->close();
}

// The country summary open over a DL call being typed: Delete QSOs empties the log and the summary
// shows DL not worked; an import of a DL QSO makes it worked again. Each time the marks are those
// of a summary opened afresh.
TEST_F(WindowsFollowTheLog, TheWorkedStatusMarksFollowTheLog)
{
    TQsoRecord dl = At("DL1ABC", 5, 1);
    dl.Country = static_cast<std::uint16_t>(CountryNumberOfPrefix("DL"));
    Start({dl});
    ScopedMessageRecorder yes(mrYes);
    qso->Action(cmCountrySummary)->trigger();
    Key(Qt::Key_O, Qt::ControlModifier);
    Type(fCall, "DL2XYZ");
    Key(Qt::Key_Tab);
    Idle();
    auto* summary = qobject_cast<TXSummary*>(form->ChildWindows()->Window(cwCountrySummary));
    ASSERT_NE(summary, nullptr);
    const std::string worked = SummaryMarks(*summary);
    ASSERT_NE(worked.find('W'), std::string::npos) << worked;
    const auto afresh = [&] {
        summary->close();
        Settle();
        qso->Action(cmCountrySummary)->trigger();
        Idle();
        summary = qobject_cast<TXSummary*>(form->ChildWindows()->Window(cwCountrySummary));
        return summary ? SummaryMarks(*summary) : std::string("(none)");
    };

    qso->Action(cmDeleteQsos)->trigger();
    Idle();
    ASSERT_EQ(CurrentLog()->Count(), 0);
    ASSERT_EQ(Shown(fCall), "DL2XYZ") << "the entry stays";
    const std::string emptied = SummaryMarks(*summary);
    EXPECT_EQ(emptied.find('W'), std::string::npos) << emptied;
    EXPECT_EQ(emptied, afresh()) << "after Delete QSOs";

    ImportAdif(files, {{"DL3AAA", "20200601", "1200", "20m", "CW"}}, false);
    Idle();
    ASSERT_EQ(CurrentLog()->Count(), 1);
    const std::string imported = SummaryMarks(*summary);
    EXPECT_NE(imported.find('W'), std::string::npos) << imported;
    EXPECT_EQ(imported, afresh()) << "after the import";
}

// Filter > Edit Group Names while a QSO is typed with group 3: the first name deleted, the names
// after it move up, and so does the typed group: the QSO is logged under the name it was typed
// for.
TEST_F(WindowsFollowTheLog, TheGroupTypedFollowsItsName)
{
    Config.SetUserLevel(3);
    {
        TQsoData log(file);
        log.GroupNames = {"Field Day", "Sprint", "Club Contest"};
        TQsoRecord q = At("DL1ABC", 5, 1);
        q.Group = 2;
        log.InsertQso(new TQsoRecord(q));
        ASSERT_TRUE(WriteLogFile(log, true));
    }
    Config.SetLastLogFile(file);
    form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}, soundDevice});
    qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    Key(Qt::Key_O, Qt::ControlModifier);
    Type(fCall, "G3XYZ");
    Type(fGroup, "3");
    test::WithModal<TElementsDialog>([&] { qso->Action(cmEditGroupNames)->trigger(); }, [](TElementsDialog& d) {
        ASSERT_EQ(d.Editor().SelectedName(), "Field Day");
        QTest::mouseClick(d.DeleteSetButton, Qt::LeftButton);
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(Shown(fGroup), "2") << "the typed group follows its name";
    Key(Qt::Key_Return);
    const auto saved = SavedLog();
    ASSERT_EQ(saved->GroupNames, (std::vector<std::string>{"Sprint", "Club Contest"}));
    ASSERT_NE(Find(*saved, "G3XYZ"), nullptr);
    EXPECT_EQ(saved->GroupName(*Find(*saved, "G3XYZ")), "Club Contest");
    EXPECT_EQ(saved->GroupName(*Find(*saved, "DL1ABC")), "Sprint");
}

// The DXCC listing open over a log of one DL QSO, then the QSO deleted: the window says the log
// changed since, and Write to File writes the listing of the log as it is now (DL not worked);
// the caption is the report's own again.
TEST_F(WindowsFollowTheLog, AListingMadeBeforeAChangeIsMadeAgainForItsFile)
{
    TQsoRecord dl = At("DL1ABC", 5, 1);
    dl.Country = static_cast<std::uint16_t>(CountryNumberOfPrefix("DL"));
    Start({dl});
    test::AllBandsAndModes allBands;
    ScopedMessageRecorder yes(mrYes);
    TReportForm* report = test::OpenReportOf(*qso, "TCountryListing", 0);
    ASSERT_NE(report, nullptr);
    const QString title = report->windowTitle();
    auto dlLine = [&] {
        for (const std::string& line : report->Report().Lines)
            if (line.rfind("DL\t", 0) == 0)
                return line;
        return std::string();
    };
    ASSERT_NE(dlLine().find('W'), std::string::npos) << dlLine();

    qso->Action(cmDelete)->trigger();
    Idle();
    ASSERT_EQ(CurrentLog()->Count(), 0);
    EXPECT_TRUE(report->windowTitle().contains(QStringLiteral("the log changed since"))) << report->windowTitle().toStdString();
    ASSERT_TRUE(report->WriteToFile(home.file("dxcc.csv")));
    const std::string csv = test::ReadAll(home.file("dxcc.csv"));
    const auto at = csv.find("\nDL,");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(csv.substr(at, csv.find('\n', at + 1) - at).find('W'), std::string::npos) << "the file has the old counts";
    EXPECT_EQ(dlLine().find('W'), std::string::npos) << "the window shows the listing made again";
    EXPECT_EQ(report->windowTitle(), title);
}

// ---- the row the operator pointed at ----

namespace {

const char* const kSpots = "DX de W3LPL:     14025.0  VP8LP        CW up 2                        1140Z\r\n"
                           "DX de K1TTT:     14010.0  ZL7AA        599 TKS                        1141Z\r\n"
                           "DX de K2ABC:     21004.8  JA1XYZ       CW                             1142Z\r\n";
// A spot that arrives while the operator points: older than the others, it goes on top of the
// time order and moves every row down.
const char* const kArriving = "DX de DL1ABC:    14080.0  FT4YM        RTTY                           1130Z\r\n";

int SpotRow(const TPutoutW& spots, const std::string& call)
{
    const auto& list = const_cast<TPutoutW&>(spots).List().spots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].call == call)
            return static_cast<int>(i) + 1;
    return 0;
}

struct SpotCommandCase {
    const char* command;  // the menu's item, or "" for a double-click
    bool zl7aaListed;     // after it
};
struct SpotArrivesWhilePointing : WindowsFollowTheLog, ::testing::WithParamInterface<SpotCommandCase> {};

} // namespace

// ZL7AA's row right-clicked, and a spot (FT4YM) arriving while the menu is open, or between the
// two clicks of a double-click on ZL7AA: the command acts on ZL7AA, the spot pointed at.
TEST_P(SpotArrivesWhilePointing, TheCommandActsOnTheSpotPointedAt)
{
    TPutoutW* spots = StartWithSpots({At("DL1ABC", 5, 1)}, kSpots);
    ASSERT_NE(spots, nullptr);
    ASSERT_FALSE(spots->holding());
    const int row = SpotRow(*spots, "ZL7AA");
    ASSERT_GT(row, 0);
    const auto arrive = [&] {
        spots->AddPendingLine(kArriving);
        form->AppIdle();
        ASSERT_EQ(SpotRow(*spots, "FT4YM"), 1);
    };
    const std::string command = GetParam().command;
    if (command.empty()) {
        const int pitch = spots->Grid()->DefaultRowHeight + spots->Grid()->GridLineWidth;
        const QPoint at(8, row * pitch + pitch / 2);
        QTest::mouseClick(spots->Grid()->viewport(), Qt::LeftButton, {}, at);
        arrive();
        QTest::mouseDClick(spots->Grid()->viewport(), Qt::LeftButton, {}, at);
        Settle();
    } else {
        QWidget* window = spots->Grid()->window();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const bool chosen = ChooseFromMenu(
            [&] {
                // Once the menu is up, the cluster's next spot comes in.
                QTimer::singleShot(0, [&] {
                    EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the spot arrives while the menu is open";
                    arrive();
                });
                QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                                  spots->Grid()->viewport()->mapTo(window, RowPoint(spots->Grid(), row)));
            },
            QString::fromStdString(command));
        ASSERT_TRUE(chosen) << command;
    }
    EXPECT_EQ(SpotRow(*spots, "FT4YM") > 0, true) << "the spot that arrived is listed";
    EXPECT_EQ(SpotRow(*spots, "ZL7AA") > 0, GetParam().zl7aaListed);
    if (command != "Delete") {
        EXPECT_EQ(qso->EntryMode(), emRealTime);
        EXPECT_EQ(Shown(fCall), "ZL7AA") << "the QSO started is the spot's pointed at";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, SpotArrivesWhilePointing,
                         ::testing::Values(SpotCommandCase{"Grab spot only", true}, SpotCommandCase{"Delete", false},
                                           SpotCommandCase{"", true}),
                         [](const auto& info) {
                             const std::string c = info.param.command;
                             return c.empty() ? std::string("DoubleClick") : c == "Delete" ? std::string("Delete") : std::string("GrabSpotOnly");
                         });

// ZL1DQC, then S57HQ logged in the same second of real-time entry (fast typing; the clock stands):
// PgUp goes back to S57HQ, the QSO logged last, which the date order puts before ZL1DQC. The busted
// call corrected there and Ctrl+U change S57HQ, and ZL1DQC stays as it was.
TEST_F(WindowsFollowTheLog, PgUpAfterTwoQsosOfOneSecondShowsTheOneLoggedLast)
{
    Start({At("DL1ABC", 5, 1)});
    Key(Qt::Key_R, Qt::ControlModifier);
    for (const char* call : {"ZL1DQC", "S57HQ"}) {
        Type(fCall, call);
        Key(Qt::Key_Return);
    }
    ASSERT_EQ(CurrentLog()->Count(), 3);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Shown(fCall), "S57HQ");
    RetypeCall("S57HX");
    Update();
    const auto saved = SavedLog();
    EXPECT_NE(Find(*saved, "ZL1DQC"), nullptr) << "the good QSO was overwritten";
    EXPECT_NE(Find(*saved, "S57HX"), nullptr);
    EXPECT_EQ(Find(*saved, "S57HQ"), nullptr);
}

// The QSO shown, W1AW at 12:34:27, is replaced by an import of a file of hours and minutes (12:34,
// the same QSO by the minute): the QSO window shows the replacement, not the QSO after it.
TEST_F(WindowsFollowTheLog, AnImportReplacingTheQsoShownFromAFileOfMinutesShowsTheReplacement)
{
    TQsoRecord w = At("W1AW", 5, 1, 12 * 3600 + 34 * 60 + 27);
    w.Band = 5;
    Start({w, At("K2XX", 5, 1, 13 * 3600), At("DL1ABC", 4, 1)});
    qso->Action(cmFirst)->trigger();
    qso->Action(cmNext)->trigger();
    ASSERT_EQ(Shown(fCall), "W1AW");
    ImportAdif(files, {{"W1AW", "20200501", "1234", "20m", "CW"}}, true);
    Idle();
    ASSERT_EQ(CurrentLog()->Count(), 3);
    EXPECT_EQ(Shown(fCall), "W1AW") << "the window moved on to the next QSO";
    ASSERT_NE(qso->Entry().ShownQso(), nullptr);
    EXPECT_EQ(qso->Entry().ShownQso()->Time, 12 * 3600 + 34 * 60) << "the replacement";
}

// An edit typed over the QSO shown, then Confirm / Label from the log list's right-click menu on
// another row: "Save the changes to this QSO?" is asked once, and No leaves the QSO as it was.
TEST_F(WindowsFollowTheLog, ConfirmFromTheLogListAsksAboutAnEditOnce)
{
    Config.SetConfirmMarksQsl(true);
    Config.SetConfirmLabelAction(0);
    Config.SetShowAwardQuestion(false);
    Start({At("DL1ABC", 5, 1), At("G3XYZ", 5, 2)});
    test::RealMessageBoxes boxes(mrNo);
    qso->Action(cmLogbook)->trigger();
    Idle();
    auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
    ASSERT_NE(list, nullptr);
    Type(fNote, "edited");
    int row = 0;
    for (int r = 1; r < list->DG->RowCount; ++r)
        if (list->QsoAt(r)->Call.view() == "DL1ABC")
            row = r;
    ASSERT_GT(row, 0);
    EXPECT_TRUE(RightClickRow(list->DG, row, QStringLiteral("Confirm / Label")));
    EXPECT_EQ(std::count(boxes.texts().begin(), boxes.texts().end(), "Save the changes to this QSO?"), 1)
        << ::testing::PrintToString(boxes.texts());
    const auto saved = SavedLog();
    EXPECT_EQ(NoteText(Find(*saved, "G3XYZ")->Note), "") << "the edit answered No was saved";
    EXPECT_TRUE(Find(*saved, "DL1ABC")->HasFlag(qfQslReceived)) << "the row's QSO is confirmed";
}
