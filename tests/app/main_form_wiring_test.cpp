// Commands and settings that reach from one window into another, driven the way the operator
// drives them: through the main window's menus and the windows it creates, the setup saved with
// "Save Changes and Exit", the report windows of the QSO window's Reports menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_base_field.h"
#include "exchange/windows/report_form.h"
#include "exchange/windows/report_setup.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/ovc_table.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "base/day_number.h"
#include "base/ini_file.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/input_query.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "logbook/windows/same_call.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "reference/windows/setup/setup_dialog.h"
#include "reference/windows/work_copy_editors.h"
#include "station/spot_record.h"
#include "station/windows/cluster_terminals.h"
#include "station/windows/packet_window.h"
#include "station/windows/putout_window.h"
#include "station/psk31/psk_sound_card.h"
#include "station/windows/button_frame.h"
#include "station/windows/morse_kb.h"
#include "station/windows/psk31_window.h"
#include "grids/windows/ovc_splitter.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"
#include "tests/app/operator_typing.h"

using namespace korval;
using test::AllBandsAndModes;
namespace fs = std::filesystem;

namespace {

using test::WithModal;

// The setup window's control by name set as the operator types or ticks it.
void SetControl(TSetupDialog& dlg, const char* name, const std::string& value)
{
    QWidget* w = dlg.Control(name);
    ASSERT_NE(w, nullptr) << name;
    dlg.SetupNoteBook->SetPageIndex(dlg.PageOf(w));
    if (auto* field = dynamic_cast<TOvcBaseEntryField*>(w))
        field->SetAsString(value);
    else if (auto* box = dynamic_cast<QCheckBox*>(w))
        box->setChecked(value == "1");
    else
        FAIL() << name << " is of no kind set here";
}

const char* const kVp8Spot = "DX de W3LPL:     14025.0  VP8LP        CW up 2                        1140Z";
const char* const kDlSpot = "DX de DL1ABC:    14030.0  JA1XYZ       CW                             1141Z";

struct WiringTest : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    ScopedMessageRecorder unexpected;  // a message nobody answers would block the test

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config = TConfigRecord();
        Config.SetWarnUnsavedQso(false);
    }
    void TearDown() override
    {
        FreeCurrentLog();
        Config = savedConfig;
    }
    std::unique_ptr<TMainForm> Start() { return test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}}); }
    // A packet terminal on telnet, left unconnected, so that the spot window is open.
    static void ConfigurePacketTerminal()
    {
        TPortSettings ps = Config.PacketPort();
        ps.SetTerminalKind(2);
        ps.SetComPort(9);
        Config.SetPortSettings(0, ps);
    }
    // The QSOs as the log file holds them; `last` is the log the program opens.
    void WriteLog(const std::vector<TQsoRecord>& qsos, const std::string& name = "SAVE/WIRING.KVL")
    {
        TQsoData log(home.file(name));
        for (const TQsoRecord& q : qsos)
            log.InsertQso(new TQsoRecord(q));
        ASSERT_TRUE(WriteLogFile(log, true));
        Config.SetLastLogFile(home.file(name));
    }
    static TQsoRecord Qso(const std::string& call, TDayNumber date, int band = 5, bool confirmed = false)
    {
        TQsoRecord q;
        q.Call.assign(call);
        q.Date = date;
        q.Time = 3600;
        q.Band = static_cast<std::uint8_t>(band);
        q.Mode = mdCW;
        q.RstSent = q.RstRcvd = 599;
        q.Flags = qfValidForAwards | (confirmed ? qfQslReceived : 0);
        return q;
    }
    static std::string SpotCell(TPutoutW& w, int col, int row)
    {
        std::string v;
        w.Grid()->OnGetCell(w.Grid(), col, row, v);
        return v;
    }
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};


// The report window of the Reports-menu entry with this class and argument.
TReportForm* OpenReportOf(TQSOForm& qso, const char* reportClass, int argument)
{
    const auto& entries = ReportEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (std::string(entries[i].reportClass) == reportClass && entries[i].argument == argument) {
            const auto before = qso.findChildren<TReportForm*>();
            qso.ReportAction(static_cast<int>(i))->trigger();
            for (TReportForm* f : qso.findChildren<TReportForm*>())
                if (std::find(before.begin(), before.end(), f) == before.end())
                    return f;
        }
    return nullptr;
}

} // namespace

// ---- the log list and the same-call window

TEST_F(WiringTest, TheLogListAndTheSameCallWindowConfirmTheirRowsQsoAndClose)
{
    const TDayNumber day = EncodeDayNumber(2020, 1, 1);
    WriteLog({Qso("K1XYZ", day), Qso("DL1ABC", day + 1), Qso("K1XYZ", day + 2)});
    Config.SetConfirmMarksQsl(true);
    Config.SetConfirmLabelAction(1);
    Config.SetConfirmNextAction(0);
    Config.SetShowAwardQuestion(false);
    Config.SetConfirmQslRoute(3);
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 3);

    // The operator looks the first K1XYZ up in the log list and confirms it from there.
    qso->Action(cmLogbook)->trigger();
    auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
    ASSERT_NE(list, nullptr);
    int row = 0;
    for (int r = 1; r <= 3; ++r)
        if (list->QsoAt(r)->Date == day)
            row = r;
    ASSERT_GT(row, 0);
    list->DG->SelectRow(row);
    ASSERT_TRUE(list->Confirmlabel1->isEnabled());
    ASSERT_TRUE(list->ConfirmSWL1->isEnabled());
    list->Confirmlabel1->trigger();
    Settle();
    // Saving the QSO replaced its record: it is found again by its day.
    auto onDay = [](TDayNumber d) -> const TQsoRecord* {
        for (const TQsoRecord* q : CurrentLog()->Qsos())
            if (q->Date == d)
                return q;
        return nullptr;
    };
    const TQsoRecord* first = onDay(day);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->HasFlag(qfQslReceived));
    EXPECT_TRUE(first->HasFlag(qfLabelToPrint));
    EXPECT_EQ(first->QslRoute, 3);
    EXPECT_FALSE(onDay(day + 2)->HasFlag(qfQslReceived));
    EXPECT_EQ(form->ChildWindows()->Window(cwLogbook), nullptr) << "the list closed";
    // The QSO window shows the confirmed QSO with its marks.
    EXPECT_EQ(qso->Entry().ViewAt(qso->Entry().CurrentIndex()), first);
    EXPECT_EQ(qso->Wheel(fConf)->GetSelection(), ynYes);
    EXPECT_EQ(qso->Wheel(fLabel)->GetSelection(), ynYes);

    // The same-call window of that station confirms the other K1XYZ for a listener.
    qso->Action(cmSameCall)->trigger();
    form->AppIdle();
    auto* same = qobject_cast<TSameCall*>(form->ChildWindows()->Window(cwSameCall));
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->QsoCount(), 2);
    const int other = same->QsoAt(1) == first ? 2 : 1;
    const TQsoRecord* second = same->QsoAt(other);
    ASSERT_EQ(second->Date, day + 2);
    same->DG->SelectRow(other);
    ASSERT_TRUE(same->ConfirmSWL1->isEnabled());
    ASSERT_TRUE(same->Confirmlabel1->isEnabled());
    const TInputQueryHandler previous = SetInputQueryHandler([](const std::string&, const std::string& prompt, std::string& value) {
        EXPECT_EQ(prompt, "SWL number");
        value = "onl1234";
        return true;
    });
    same->ConfirmSWL1->trigger();
    SetInputQueryHandler(previous);
    Settle();
    ASSERT_EQ(CurrentLog()->Swl().size(), 1u);
    EXPECT_EQ(CurrentLog()->Swl()[0].Call.str(), "ONL1234");
    EXPECT_EQ(CurrentLog()->Swl()[0].Date, day + 2);
    EXPECT_EQ(form->ChildWindows()->Window(cwSameCall), nullptr) << "the same-call window closed";
    EXPECT_EQ(qso->Entry().ViewAt(qso->Entry().CurrentIndex()), onDay(day + 2));
    EXPECT_TRUE(unexpected.texts().empty());
}

TEST_F(WiringTest, EveryItemOfTheLogListsAndTheSameCallWindowsMenusIsEnabledAndRuns)
{
    const TDayNumber day = EncodeDayNumber(2020, 1, 1);
    WriteLog({Qso("K1XYZ", day), Qso("K1XYZ", day + 1)});
    Config.SetConfirmMarksQsl(true);
    Config.SetConfirmLabelAction(1);
    Config.SetShowAwardQuestion(false);
    ScopedMessageRecorder yes(mrYes);
    InstallLogListPrinting();  // as the program's start-up does
    int printAsked = 0;
    const auto previousSetup = SetReportSetupAnswer([&](bool, TSetupChoice&) {
        ++printAsked;
        return false;
    });
    int swlAsked = 0;
    const TInputQueryHandler previousQuery = SetInputQueryHandler([&](const std::string&, const std::string&, std::string&) {
        ++swlAsked;
        return false;
    });
    // The report designer and selector are cancelled.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    answer.start(20);
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    const std::string written = home.file("LIST.TXT");
    for (const auto& [command, slot] : {std::pair{cmLogbook, int(cwLogbook)}, std::pair{cmSameCall, int(cwSameCall)}}) {
        auto menuOf = [&]() -> QMenu* {
            if (!form->ChildWindows()->Window(slot)) {
                qso->Action(command)->trigger();
                form->AppIdle();
            }
            QWidget* w = form->ChildWindows()->Window(slot);
            if (auto* list = qobject_cast<TLogbook*>(w)) {
                list->AskFileName = [&] { return written; };
                list->DG->SelectRow(1);
                return list->PopupMenu1;
            }
            auto* same = qobject_cast<TSameCall*>(w);
            if (!same)
                return nullptr;
            same->DG->SelectRow(1);
            return same->PopupMenu1;
        };
        QMenu* menu = menuOf();
        ASSERT_NE(menu, nullptr);
        std::vector<QString> items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items.push_back(a->text());
        for (const QString& item : items) {
            SCOPED_TRACE(item.toStdString());
            menu = menuOf();
            ASSERT_NE(menu, nullptr);
            QAction* action = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == item)
                    action = a;
            ASSERT_NE(action, nullptr);
            EXPECT_TRUE(action->isEnabled());
            action->trigger();
            Settle();
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
    SetInputQueryHandler(previousQuery);
    SetReportSetupAnswer(previousSetup);
    TLogbook::PrintCommand = {};
    // What the items did: the list printed (the setup asked), was written, confirmed a card and
    // asked for a listener twice.
    EXPECT_EQ(printAsked, 1);
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(swlAsked, 2);
    EXPECT_TRUE(std::any_of(CurrentLog()->Qsos().begin(), CurrentLog()->Qsos().end(),
                            [](const TQsoRecord* q) { return q->HasFlag(qfQslReceived); }));
}

// ---- reports

namespace {

// Calls of `count` different countries (other than `except`), as the shipped country database
// resolves them on the date; the database is loaded for the look-up and freed again.
std::vector<std::string> CallsOfCountries(int count, std::uint16_t except, TDayNumber date)
{
    std::vector<std::string> calls;
    EXPECT_TRUE(LoadCountryFile(false));
    InstallCountryLookup();
    std::set<std::uint16_t> seen{0, except};
    for (int c = 1; c < CountryDb.Countries->Count() && static_cast<int>(calls.size()) < count; ++c) {
        const std::string prefix = CountryPrefix(static_cast<std::uint16_t>(c));
        for (const std::string& call : {prefix + "1AA", prefix + "AA", prefix + "1A"}) {
            const std::uint16_t country = CountryOfCall(call, date);
            if (prefix.find_first_of("/-") == std::string::npos && seen.insert(country).second) {
                calls.push_back(call);
                break;
            }
        }
    }
    FreeCountryData(false);
    return calls;
}

} // namespace

TEST_F(WiringTest, ASubmissionSendsOneCardWhereOneCardServesEveryCategory)
{
    // A hundred and one countries confirmed on 20m CW make DXCC claimable in every category.
    // Germany has one more card, newer, on 40m, where nothing is claimable: the 20m card that
    // takes Germany's band cell takes its CW and mixed cells too, and Germany lists once.
    const TDayNumber day = EncodeDayNumber(2010, 1, 1);
    ASSERT_TRUE(LoadCountryFile(false));
    InstallCountryLookup();
    const std::uint16_t germany = CountryOfCall("DL1ABC", day);
    FreeCountryData(false);
    std::vector<TQsoRecord> qsos;
    for (const std::string& call : CallsOfCountries(100, germany, day))
        qsos.push_back(Qso(call, day, 5, true));
    ASSERT_EQ(qsos.size(), 100u);
    qsos.push_back(Qso("DL1ABC", day, 5, true));
    qsos.push_back(Qso("DL2XYZ", day + 100, 3, true));
    WriteLog(qsos);
    ScopedMessageRecorder yes(mrYes);
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    TReportForm* report = OpenReportOf(*qso, "TDXCCReport", 0);
    ASSERT_NE(report, nullptr);
    const TQsoRecord* dl1 = nullptr;
    const TQsoRecord* dl2 = nullptr;
    for (const TQsoRecord* q : CurrentLog()->Qsos())
        (q->Call.str() == "DL1ABC" ? dl1 : q->Call.str() == "DL2XYZ" ? dl2 : q) = q;
    ASSERT_TRUE(dl1 && dl2);
    EXPECT_EQ(dl1->AwardFlags & (afDxccMixed | afDxccMode | afDxccBand), afDxccMixed | afDxccMode | afDxccBand);
    EXPECT_EQ(dl2->AwardFlags, 0u);
    // The window lists one line for each of the 101 countries.
    EXPECT_EQ(report->DG->RowCount, 102);
    int germanLines = 0;
    for (const std::string& line : report->Report().Lines)
        germanLines += line.find("\tDL") != std::string::npos ? 1 : 0;
    EXPECT_EQ(germanLines, 1);
}

TEST_F(WiringTest, AReportLineEndingInTabGetsEmptyFieldsUpToTheTitlesInItsFile)
{
    // The county listing ends the line of a county never worked after its name; in the file the
    // row still has a field for each title (number, county, call, date, band, status).
    WriteLog({Qso("K1XYZ", EncodeDayNumber(2020, 1, 1))});
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    AllBandsAndModes questions;
    TReportForm* report = OpenReportOf(*qso, "TCountyReport", 1);
    ASSERT_NE(report, nullptr);
    ASSERT_GT(report->Report().RowCount(), 10);
    ASSERT_EQ(report->Report().Lines[0].back(), '\t');
    ASSERT_EQ(report->Report().Heading.Columns.size(), 6u);
    const std::string file = home.file("COUNTIES.csv");
    ASSERT_TRUE(report->WriteToFile(file));
    const std::string csv = test::ReadAll(file);
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
        ASSERT_FALSE(csv.substr(at, end - at).empty());
    EXPECT_EQ(lines, report->Report().Lines.size() + 1);
    // A county never worked: its number, its name and four empty fields.
    const std::string first = csv.substr(csv.find("\r\n") + 2, csv.find("\r\n", csv.find("\r\n") + 2) - csv.find("\r\n") - 2);
    EXPECT_TRUE(std::regex_match(first, std::regex("1,[A-Z]{2} [^,]+,,,,"))) << first;
}

// ---- the spot window and the setup

TEST_F(WiringTest, SpotSettingsSavedInThePreferencesReachTheOpenSpotWindow)
{
    ConfigurePacketTerminal();
    Config.SetSpotterFilter("DL");  // W3LPL's spots are of no interest
    auto form = Start();
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    spots->AddPendingLine(kVp8Spot);
    spots->AddPendingLine(kDlSpot);
    spots->AppIdle();
    ASSERT_EQ(spots->List().spots().size(), 2u);
    auto reasonOf = [&](const std::string& call) {
        for (const TSpotRecord& s : spots->List().spots())
            if (s.call == call)
                return s.reason;
        return '?';
    };
    ASSERT_EQ(reasonOf("VP8LP"), '6');

    // The alert call and "Ignore 'Gray' Spots": the gray spot goes, the alert call is a new one.
    WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
        SetControl(dlg, "Packet_IgnoreGray", "1");
        SetControl(dlg, "Packet_DXCallsign", "JA1XYZ");
        SetControl(dlg, "Packet_max_putout", "10");
        dlg.Savechangesandexit1Click();
    });
    Settle();
    ASSERT_EQ(spots->List().spots().size(), 1u);
    EXPECT_EQ(SpotCell(*spots, 1, 1), "JA1XYZ");
    EXPECT_EQ(reasonOf("JA1XYZ"), '1');
    EXPECT_EQ(spots->Grid()->RowCount, 2) << "the grid shows one spot";

    // The capacity of 10 holds from now on.
    for (int i = 0; i < 12; ++i)
        spots->AddPendingLine("DX de DL2AB:     21025.0  ZS" + std::to_string(i) + "AAA       CW                             1142Z");
    spots->AppIdle();
    EXPECT_EQ(spots->List().spots().size(), 10u);
}

TEST_F(WiringTest, TheSpotFileIsRewrittenWithItsBackupCopy)
{
    ConfigurePacketTerminal();
    Config.SetKeepBackup(true);
    Config.SetBackupSpots(true);
    const std::string file = home.file("SAVE/KORVAL.PUT");
    const std::string old = std::string("\x05SPOTB");
    test::WriteAll(file, old);
    auto form = Start();
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    spots->AddPendingLine(kVp8Spot);
    spots->AppIdle();
    form->AutoSave();
    ASSERT_TRUE(fs::exists(home.file("SAVE/KORVAL.~UT")));
    EXPECT_EQ(test::ReadAll(home.file("SAVE/KORVAL.~UT")), old);
    EXPECT_EQ(test::ReadAll(file).size(), 6 + TSpotRecord::Size);
}

TEST_F(WiringTest, ASpotFileLargerThanTheListGivesTheNewestSpotsUpToItsCapacity)
{
    ConfigurePacketTerminal();
    Config.SetSpotListCapacity(100);
    Config.SetSpotSortOrder(1);  // arrival
    std::string bytes("\x05SPOTB");
    for (int i = 0; i < 5000; ++i) {
        TSpotRecord s;
        s.frequency = 14000.0 + i % 300;
        s.band = 5;
        s.mode = mdCW;
        s.call = "K" + std::to_string(i) + "A";
        s.spotter = "W3LPL";
        s.reason = '5';
        s.date = EncodeDayNumber(2025, 1, 25);
        s.time = static_cast<std::uint16_t>(i % 1440);
        s.arrival = i;
        const auto record = s.toBytes();
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    test::WriteAll(home.file("SAVE/KORVAL.PUT"), bytes);
    auto form = Start();
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    ASSERT_EQ(spots->List().spots().size(), 100u);
    EXPECT_EQ(spots->Grid()->RowCount, 101);
    EXPECT_EQ(SpotCell(*spots, 1, 1), "K4900A");
    EXPECT_EQ(SpotCell(*spots, 1, 100), "K4999A");
}

// The spots follow the log that is open: closing it leaves them unclassified, and the log the
// operator opens next classifies them against itself at once, not only after the next setup save.
// A smaller capacity saved in the Preferences holds at once, not only when the next spot comes.
TEST_F(WiringTest, SpotsFollowEachLogOpenedAndASmallerCapacityHoldsAtOnce)
{
    ConfigurePacketTerminal();
    WriteLog({}, "SAVE/EMPTY.KVL");
    WriteLog({Qso("VP8LP", EncodeDayNumber(2024, 1, 5), 5, true)});  // VP8 confirmed on 20 m CW: opened at start
    auto answers = SetFileDialogHandler([&](const TFileDialogRequest&) -> std::optional<std::string> {
        return home.file("SAVE/EMPTY.KVL");
    });
    struct Restore {
        TFileDialogHandler previous;
        ~Restore() { SetFileDialogHandler(previous); }
    } restore{answers};
    auto form = Start();
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    spots->AddPendingLine(kVp8Spot);
    spots->AppIdle();
    ASSERT_EQ(spots->List().spots().size(), 1u);
    const char confirmed = spots->List().spots()[0].reason;
    EXPECT_NE(confirmed, '1') << "VP8 is confirmed in the open log";

    form->Close1->trigger();
    Settle();
    EXPECT_EQ(spots->List().spots()[0].reason, '5') << "no log: nothing is known";
    form->Open1->trigger();
    Settle();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->FileName, home.file("SAVE/EMPTY.KVL"));
    EXPECT_EQ(spots->List().spots()[0].reason, '1') << "a new country for the empty log just opened";

    for (int i = 0; i < 14; ++i)
        spots->AddPendingLine("DX de DL2AB:     21025.0  ZS" + std::to_string(i) + "AAA       CW                             1142Z");
    spots->AppIdle();
    ASSERT_EQ(spots->List().spots().size(), 15u);
    WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
        SetControl(dlg, "Packet_max_putout", "10");
        dlg.Savechangesandexit1Click();
    });
    Settle();
    EXPECT_EQ(spots->List().spots().size(), 10u);
    EXPECT_EQ(spots->Grid()->RowCount, 11) << "the grid shows the ten spots kept";
}

// The CW keyboard of a new home, whose keying line is "None": typed text cannot be keyed, and
// the window's notice line says so, with where to choose a line, without a box to take the keys.
// Its function keys, once shown, can be edited from its pop-up menu.
TEST_F(WiringTest, CwKeyboardWithoutAKeyingLineSaysSoInItsNoticeLineAndEditsItsShownKeys)
{
    ASSERT_EQ(Config.CwKeyingInterface(), 1) << "a new home keys nothing";
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    form->QsoForm()->Action(TQSOForm::cmCwKeyboard)->trigger();
    TMorseKb* kb = TMorseKb::Instance();
    ASSERT_NE(kb, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(kb));
    ScopedMessageRecorder told;
    QTest::keyClicks(kb, "cq cq de k1abc");
    QTest::keyRelease(kb, Qt::Key_F1);
    EXPECT_TRUE(told.texts().empty()) << ::testing::PrintToString(told.texts());
    // (Where the machine has no sound device, the same line says so after it.)
    ASSERT_TRUE(kb->KbNotice->isVisible());
    const std::string said = ToWin1252(kb->KbNotice->text().replace(QLatin1Char('\n'), QLatin1Char('\r')));
    EXPECT_EQ(said.rfind(TMorseKb::NoKeyLineText, 0), 0u) << said;

    auto editEnabledInTheMenu = [&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), kb->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(kb, &menu);
        const bool enabled = kb->EditFunctionKeys1->isEnabled();
        kb->FormPopUp->close();
        return enabled;
    };
    if (kb->ShowFunctionKeys1->isChecked())
        kb->ShowFunctionKeys1->trigger();
    EXPECT_FALSE(editEnabledInTheMenu()) << "no keys shown, none to edit";
    kb->ShowFunctionKeys1->trigger();
    ASSERT_TRUE(kb->ButtonFrame->isVisible());
    EXPECT_TRUE(editEnabledInTheMenu());
    WithModal<TPacketKeysDialog>([&] { kb->EditFunctionKeys1->trigger(); }, [](TPacketKeysDialog& d) { d.reject(); });
    TMorseKb::CloseWindow();
}

// The packet terminal before any connection: a typed line is not sent, and Enter says that the
// terminal is not connected and how to connect, in the terminal's notice line: two lines typed
// on at 90 ms a key both stay in the terminal, and no box takes the second one.
TEST_F(WiringTest, ALineTypedBeforeConnectingSaysHowToConnect)
{
    ConfigurePacketTerminal();
    auto form = Start();
    TPacketW* packet = form->Terminals()->PacketWindow();
    ASSERT_NE(packet, nullptr);
    packet->activateWindow();
    packet->Memo1->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(packet));
    test::OperatorMessageBoxes told;
    test::TypeAtSpeed(test::Strokes("sh/dx\rsh/wwv\r"), 90);
    EXPECT_TRUE(told.texts().empty()) << told.texts().front();
    EXPECT_TRUE(packet->NoticeLine->isVisible());
    EXPECT_EQ(ToWin1252(packet->NoticeLine->text().replace(QLatin1Char('\n'), QLatin1Char('\r'))),
              TPacketW::NotConnectedText);
    EXPECT_NE(packet->Memo1->toPlainText().indexOf(QStringLiteral("sh/wwv")), -1)
        << "the second line went elsewhere: " << packet->Memo1->toPlainText().toStdString();
}

namespace {

// The PSK31 sound device of the test's machine named as one that is missing, for as long as it lives.
struct MissingPskDevice {
    const char* previous = std::getenv(PskDeviceVariable);
    std::string kept = previous ? previous : "";
    MissingPskDevice() { setenv(PskDeviceVariable, "korval_no_such_sound_device", 1); }
    ~MissingPskDevice() { previous ? setenv(PskDeviceVariable, kept.c_str(), 1) : unsetenv(PskDeviceVariable); }
};

// Window > PSK31 of the QSO window: the PSK31 window once it is shown, null when none came up.
TPSK31Window* OpenPsk31(TQSOForm& qso)
{
    qso.Action(TQSOForm::cmPsk31)->trigger();
    TPSK31Window* psk = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPSK31Window*>(w); p && p->isVisible())
                psk = p;
        return psk != nullptr;
    }, 3000);
    return shown ? psk : nullptr;
}

} // namespace

// The PSK31 window on a machine without the sound device: its status line says so when it opens;
// Tx then says that nothing is transmitted and its button does not stay down.
TEST_F(WiringTest, Psk31TxWithoutASoundCardSaysSoAndStaysUp)
{
    MissingPskDevice missing;
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    ScopedMessageRecorder told;
    TPSK31Window* psk = OpenPsk31(*form->QsoForm());
    ASSERT_NE(psk, nullptr);
    Settle();
    EXPECT_TRUE(told.texts().empty()) << told.texts().front();
    EXPECT_TRUE(psk->StatusBar[4]->text().startsWith(QStringLiteral("Error starting the soundcard: ")))
        << psk->StatusBar[4]->text().toStdString();
    QTest::mouseClick(psk->TxBtn, Qt::LeftButton);
    ASSERT_EQ(told.texts().size(), 1u);
    EXPECT_EQ(told.texts()[0].rfind(TPSK31Window::NoSoundCardText, 0), 0u) << told.texts()[0];
    EXPECT_FALSE(psk->TxBtn->isChecked());
    psk->close();
    Settle();
}

// The PSK31 window's function keys over the QSO window showing W1AW: F3 ("ReplCQ") types both
// calls into the transmit text in lower case, as the PSK31 keys are written; the own call is the
// one the setup holds.
TEST_F(WiringTest, Psk31FunctionKeysWriteTheCallsInLowerCase)
{
    MissingPskDevice missing;
    Config.SetOwnCall("DL1ABC");
    WriteLog({Qso("W1AW", EncodeDayNumber(2020, 5, 1))});
    auto form = Start();
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "W1AW");
    TPSK31Window* psk = OpenPsk31(*qso);
    ASSERT_NE(psk, nullptr);
    Settle();
    QTest::keyClick(psk->TxBuf, Qt::Key_F3);
    EXPECT_EQ(psk->TxBuf->toPlainText().toStdString(), "\n\nw1aw w1aw de dl1abc dl1abc dl1abc k\n");
    psk->close();
    Settle();
}

TEST_F(WiringTest, TheSettingsFileTakesTheOpenWindowsAndFillsWhatItLacksWithDefaults)
{
    ConfigurePacketTerminal();
    Config.SetMapProjection(3);
    Config.SetCwCharWpm(30);
    Config.SetPskCenterFreq(1200);
    Config.SetRotatorOffset(45);
    auto form = Start();
    TPacketW* packet = form->Terminals()->PacketWindow();
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(packet, nullptr);
    ASSERT_NE(spots, nullptr);
    const std::string exported = home.file("export.ini");
    const std::string merged = home.file("merge.ini");
    {
        TIniFile ini(merged, false);
        for (int col = 0; col < 7; ++col)
            ini.WriteInteger("PACKETCOL", "Col" + std::to_string(col), 40 + 10 * col);
        ini.UpdateFile();
    }
    WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
        // The operator moved the terminal's splitter to about a third meanwhile.
        packet->OvcSplitter1->SetPosition(packet->OvcSplitter1->height() * 30 / 100);
        const int shown = packet->SplitPercent();
        EXPECT_NEAR(shown, 30, 2);
        dlg.WriteIniFile(exported);
        EXPECT_EQ(TIniFile(exported).ReadInteger("W-PACK", "POSITION", 0), shown);

        dlg.MergeIniFile(merged);
        for (int col = 0; col < 7; ++col)
            EXPECT_EQ(spots->Grid()->ColWidth(col), 40 + 10 * col) << "column " << col;
        // What the file lacks takes the defaults: no map set up, the keyer and PSK31 as new.
        EXPECT_EQ(dlg.Copy.MapProjection(), 255);
        EXPECT_EQ(dlg.Copy.CwCharWpm(), 20);
        EXPECT_EQ(dlg.Copy.PskCenterFreq(), 1500);
        EXPECT_EQ(dlg.Copy.RotatorOffset(), 90);
        EXPECT_EQ(dlg.Copy.LastLogFile(), "");
        dlg.Cancelchangesandexit2Click();
    });
}

TEST_F(WiringTest, TheSetupPagesAreCaptionedInTheHeadingFont)
{
    Config.SetFont(0, {"DejaVu Serif", 16, false});
    Config.SetFont(1, {"DejaVu Sans Mono", 7, false});
    Config.SetUserLevel(3);
    auto form = Start();
    WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& dlg) {
        EXPECT_EQ(dlg.SetupNoteBook->font().family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(dlg.SetupNoteBook->font().pointSize(), 16);
        // The active caption is painted in blue: the letters are as tall as the heading font
        // makes them (the tabs stand on the right, the text reads upwards: its height is across).
        const QImage shot = dlg.SetupNoteBook->grab().toImage();
        int left = shot.width(), right = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        QFont input(QStringLiteral("DejaVu Sans Mono"), 7);
        input.setBold(true);
        ASSERT_GE(right, left);
        EXPECT_GT(right - left + 1, QFontMetrics(input).height()) << "wider than the input font's letters";
        dlg.Cancelchangesandexit2Click();
    });
}

// ---- the table editors

TEST_F(WiringTest, TheTableEditorsKeepEditingACellWhileTheScrollBarMoves)
{
    Config.SetUserLevel(2);
    auto form = Start();
    auto scrollWhileEditing = [](TOvcTable& table, const char* name) {
        SCOPED_TRACE(name);
        QScrollBar* bar = table.verticalScrollBar();
        bar->setValue(bar->minimum());
        table.SetActiveCell(3, 1);
        ASSERT_LT(table.TopRow(), 3);
        ASSERT_TRUE(table.StartEditingState());
        ASSERT_NE(table.EditingCell(), nullptr);
        QWidget* editor = table.EditingCell()->CellEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "XY");
        const QRect before = editor->geometry();
        ASSERT_GT(bar->maximum(), bar->value() + 10) << "the table has rows to scroll";
        const int top = bar->value();
        // One row down: the editor moves up with its cell and keeps what was typed.
        bar->setValue(top + 1);
        ASSERT_TRUE(table.InEditingState()) << "the edit goes on";
        ASSERT_EQ(table.EditingCell() ? table.EditingCell()->CellEditor() : nullptr, editor);
        EXPECT_LT(editor->geometry().top(), before.top());
        EXPECT_EQ(editor->geometry(), table.EditorRectOf(3, 1));
        EXPECT_TRUE(editor->isVisible());
        // Far down the cell is out of sight, and so is the editor, until the cell is back.
        bar->setValue(top + 10);
        EXPECT_TRUE(table.InEditingState());
        EXPECT_FALSE(editor->isVisible());
        bar->setValue(top);
        EXPECT_TRUE(table.InEditingState());
        EXPECT_EQ(editor->geometry(), before);
        EXPECT_TRUE(editor->isVisible());
        // What was typed is still there.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            EXPECT_TRUE(line->text().contains(QStringLiteral("XY"))) << line->text().toStdString();
        else if (auto* field = dynamic_cast<TOvcBaseEntryField*>(editor))
            EXPECT_NE(field->GetAsString().find("XY"), std::string::npos) << field->GetAsString();
        else
            ADD_FAILURE() << "an editor of no kind known here";
    };
    WithModal<TEditIOTADialog>([&] { form->IOTA1->trigger(); }, [&](TEditIOTADialog& dlg) {
        while (dlg.Table->verticalScrollBar()->maximum() < 20)
            dlg.InsertRow();
        scrollWhileEditing(*dlg.Table, "IOTA");
        dlg.reject();
    });
    WithModal<TEditQSLMgrDialog>([&] { form->QSLManagers1->trigger(); }, [&](TEditQSLMgrDialog& dlg) {
        while (dlg.Table->verticalScrollBar()->maximum() < 20)
            dlg.InsertRow();
        scrollWhileEditing(*dlg.Table, "QSL managers");
        dlg.reject();
    });
}
