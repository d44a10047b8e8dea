// The main window with a simulated radio on a pseudo-terminal: the QSO window in real-time entry
// follows the radio's band and mode through the idle-time poll, and the Radio menu starts and
// stops the radio and follows its failures.
#include "active_window.h"
#include "app/main_form.h"
#include "app/setup_services.h"

#include "exchange/export_driver.h"
#include "exchange/windows/import_dialogs.h"

#include "entry/ovc_intl.h"
#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_base_field.h"
#include "entry/windows/ovc_intl_locale.h"
#include "entry/windows/ovc_numeric_field.h"
#include "station/windows/set_radio_frequency.h"
#include "logbook/config_record.h"
#include "logbook/entry_mode.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/qso_form.h"
#include "reference/windows/setup/setup_dialog.h"
#include "platform/message_dlg.h"
#include "grids/windows/my_grid.h"
#include "station/windows/cluster_terminals.h"
#include "station/windows/putout_window.h"
#include "station/windows/radio_control.h"
#include "station/morse_sender.h"
#include "logbook/bands_modes.h"
#include "logbook/windows/qso_commands.h"
#include "tests/app/main_form_radio.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

namespace {

// The entry fields' settings as the start-up takes them from a desktop locale, the earlier ones
// back when the test ends.
struct ScopedDesktop {
    TOvcIntlSettings saved = OvcIntlSup().Settings();
    explicit ScopedDesktop(const char* locale)
    {
        OvcIntlSup().Apply(IntlSettingsFromLocale(locale));
        SyncFieldIntl();
    }
    ~ScopedDesktop()
    {
        OvcIntlSup().Apply(saved);
        SyncFieldIntl();
    }
};

// The default start log with one QSO: K1XYZ on 20 m CW.
void WriteOneQsoStartLog()
{
    TQsoData log(GetDataFileName(dfLog));
    auto* r = new TQsoRecord;
    r->Call.assign("K1XYZ");
    r->Date = 45000;
    r->Band = 5;
    r->Mode = 4;
    log.BeginBulk(false, 1);
    log.BulkAdd(r);
    log.EndBulk(true);
    ASSERT_TRUE(WriteLogFile(log, true));
}

using MainFormRadio = MainFormWithRadio;

TEST_F(MainFormRadio, RealTimeEntryFollowsTheRadiosBandAndModeWithinOnePollPeriod)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    TQSOForm& qso = Show();
    ASSERT_NE(Radio(), nullptr);
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Stop Radio");
    EXPECT_TRUE(form->Scanner1->isEnabled() && form->Panorama1->isEnabled() && form->SetFrequency1->isEnabled());

    qso.Addrealtime1Click();  // a fresh real-time entry asks the radio at once
    Spin(50);
    EXPECT_EQ(qso.Entry().GetBand(), 5);   // 20 m
    EXPECT_EQ(qso.Entry().GetMode(), 14);  // SSB
    EXPECT_FALSE(qso.Entry().BandBoxEnabled());

    radio.freqHz = 7030000;
    radio.modeCode = 3;  // CW
    Tick(PollMs - 100);
    EXPECT_EQ(qso.Entry().GetBand(), 5);
    Tick(100);
    EXPECT_EQ(qso.Entry().GetBand(), 3);  // 40 m
    EXPECT_EQ(qso.Entry().GetMode(), 4);  // CW

    // "Ignore Mode in real-time": the band still follows, the mode is the operator's.
    form->Ignoremodeinrealtime1->trigger();
    EXPECT_TRUE(qso.Entry().ModeBoxEnabled());
    radio.freqHz = 21074000;
    radio.modeCode = 2;
    Tick(PollMs);
    EXPECT_EQ(qso.Entry().GetBand(), 7);  // 15 m
    EXPECT_EQ(qso.Entry().GetMode(), 4);
    EXPECT_TRUE(messages.texts().empty());
}

// A QSO logged in real time keeps the frequency the radio gave, as an import keeps a file's
// FREQ (the "Freq=" line of its note), and the ADIF export writes it as FREQ; a QSO logged
// after the radio stopped has none.
TEST_F(MainFormRadio, RealTimeQsoKeepsTheRadiosFrequencyForTheExport)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    radio.freqHz = 7004500;
    radio.modeCode = 3;  // CW
    TQSOForm& qso = Show();
    auto post = [&](const char* call) {
        qso.Addrealtime1Click();
        Spin(50);
        qso.activateWindow();
        QWidget* field = qso.Control(fCall);
        field->setFocus(Qt::TabFocusReason);
        Spin(10);
        QTest::keyClicks(field, call);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Spin(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Spin(20);
        for (const TQsoRecord* q : CurrentLog()->Qsos())
            if (q->Call.view() == call)
                return q;
        return static_cast<const TQsoRecord*>(nullptr);
    };
    const TQsoRecord* zl = post("ZL7X");
    ASSERT_NE(zl, nullptr) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(zl->Band, 3);
    EXPECT_EQ(NoteText(zl->Note), "Freq=7.004500");

    radio.freqHz = 14025500;
    Tick(PollMs);
    const TQsoRecord* ja = post("JA1ABC");
    ASSERT_NE(ja, nullptr);
    EXPECT_EQ(NoteText(ja->Note), "Freq=14.025500");

    form->FlipRadio1->trigger();  // Stop Radio
    Spin(50);
    const TQsoRecord* dl = post("DL1ABC");
    ASSERT_NE(dl, nullptr);
    EXPECT_EQ(NoteText(dl->Note), "");

    const std::string file = home.file("rt.adi");
    ASSERT_TRUE(ExportQsos(file, DefaultAdifFilter(), true, {CurrentLog()->Qsos().begin(), CurrentLog()->Qsos().end()},
                           *CurrentLog())
                    .Written);
    const std::string text = ReadAll(file);
    auto recordOf = [&](const char* call) {
        const std::size_t p = text.rfind("<qso_date", text.find(call));
        return text.substr(p, text.find("<eor>", p) - p);
    };
    EXPECT_NE(recordOf("<call:4>ZL7X").find("<freq:8>7.004500"), std::string::npos) << text;
    EXPECT_NE(recordOf("<call:6>JA1ABC").find("<freq:9>14.025500"), std::string::npos) << text;
    EXPECT_EQ(recordOf("<call:6>DL1ABC").find("<freq:"), std::string::npos) << text;
    EXPECT_EQ(text.find("Freq="), std::string::npos) << text;
}

TEST_F(MainFormRadio, RealTimeEntryFromAShownQsoStartsBlankWithTheRadiosBand)
{
    StartSim<TKenwoodSim>("Kenwood TS-590S").freqHz = 21074000;
    WriteOneQsoStartLog();
    TQSOForm& qso = Show();
    ASSERT_EQ(qso.Entry().Fields.Text[fCall], "K1XYZ");
    qso.Addrealtime1Click();
    Spin(50);
    EXPECT_EQ(qso.Entry().Fields.Text[fCall], "");  // the shown QSO is not brought back
    EXPECT_EQ(qso.Entry().GetBand(), 7);              // 15 m, asked at once
}

// A radio set up in File > Preferences while real-time entry runs: saving the setup starts it
// (the setup's restart of the ports), and it is polled from then on, not only after Radio > Stop
// Radio and Start Radio.
TEST_F(MainFormRadio, ARadioStartedBySavingTheSetupIsPolledInRealTimeEntry)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    const std::string model = Config.RadioModel();
    Config.SetRadioModel("");
    TQSOForm& qso = Show();
    qso.Action(TQSOForm::cmAddRealTime)->trigger();
    Spin(50);
    ASSERT_EQ(Radio(), nullptr);

    Config.SetRadioModel(model);
    TMainSetupServices(*form).CreateRadio();
    Spin(50);
    ASSERT_NE(Radio(), nullptr);
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Stop Radio");
    EXPECT_NE(radio.Received().find("FA;"), std::string::npos) << "asked at once: " << radio.Received();
    for (const auto& [hz, band] : {std::pair{7030000L, 3}, std::pair{21074000L, 7}}) {
        radio.freqHz = hz;
        Tick(PollMs);
        EXPECT_EQ(qso.Entry().GetBand(), band) << hz << " Hz";
    }
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(MainFormRadio, RadioMenuStopsAndStartsTheRadioAndAFailedRadioIsStopped)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    Config.SetRadioRetries(1);
    TQSOForm& qso = Show();
    qso.Addrealtime1Click();
    Spin(50);

    form->FlipRadio1->trigger();
    Spin(50);
    EXPECT_EQ(Radio(), nullptr);
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Start Radio");
    EXPECT_FALSE(form->Scanner1->isEnabled());
    EXPECT_TRUE(qso.Entry().BandBoxEnabled());  // the operator sets the band again

    form->FlipRadio1->trigger();
    Spin(50);
    ASSERT_NE(Radio(), nullptr);
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Stop Radio");

    // Stopped and started again before the main window hears of the stop (what the definition
    // editor does): the new radio keeps running.
    FreeRadio();
    ASSERT_TRUE(CreateRadio());
    Spin(50);
    ASSERT_NE(Radio(), nullptr);
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Stop Radio");

    radio.silent = true;
    Tick(PollMs);
    EXPECT_TRUE(SpinUntil([] { return Radio() == nullptr; }));
    Spin(50);
    // Said in the status strip, in red, without a box that would take the keys typed meanwhile.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    EXPECT_TRUE(form->PanNotice->isVisible());
    EXPECT_EQ(form->PanNotice->text().toStdString(), "Radio timed out - Radio interface has been disabled");
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Start Radio");

    // Started again from the menu: the notice of the radio that failed goes.
    radio.silent = false;
    form->FlipRadio1->trigger();
    Spin(50);
    ASSERT_NE(Radio(), nullptr);
    EXPECT_FALSE(form->PanNotice->isVisible());
}

// A settings file of another station, merged in Preferences, names a radio on a COM port this home
// does not map: saving says which port, which device it stands for and where to map it, and the
// Radio menu stays usable, so Start Radio starts the radio once the port is mapped.
TEST_F(MainFormRadio, AMergedRadioOnAPortNotMappedHereSaysWhereToMapItAndKeepsTheMenu)
{
    int port = 0;
    for (int n = 8; n >= 2 && port == 0; --n)
        if (!std::filesystem::exists("/dev/ttyS" + std::to_string(n - 1)))
            port = n;
    if (port == 0)
        GTEST_SKIP() << "every COM port of the setup has its default device here";
    const std::string com = "COM" + std::to_string(port), device = "/dev/ttyS" + std::to_string(port - 1);
    Ship(home, "Kenwood TS-590S");
    Show();
    ASSERT_FALSE(form->Radio1->isEnabled()) << "no radio set up yet";
    const std::string ini = home.file("other-station.ini");
    WriteAll(ini, "[Radio]\r\nHardware_RadioType=Kenwood TS-590S\r\nHardware_RadioCOMPort=" + com + "\r\n");
    bool merged = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TSetupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->AskIniFile = [&](bool) { return ini; };
        dlg->MergeINIfile1->trigger();
        dlg->Savechangesandexit1->trigger();
        merged = true;
    });
    form->Preferences1->trigger();
    ASSERT_TRUE(merged);
    Spin(50);
    EXPECT_EQ(Config.RadioComPort(), port);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "ie_BadId - Specified comport doesn't exist\r" + com + " is the device " + device +
                                    ", which does not exist.\rMap " + com + " to its device with a line such as " + com +
                                    "=/dev/ttyUSB0 in " + home.file(kComPortMapName) +
                                    ", or choose another port in File > Preferences."});
    EXPECT_TRUE(form->Radio1->isEnabled());
    EXPECT_TRUE(form->FlipRadio1->isEnabled());
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Start Radio");

    WriteAll(home.file(kComPortMapName), com + "=" + ttyname(slave) + "\n");
    sim = std::make_unique<TKenwoodSim>(master);
    sim->Start();
    form->FlipRadio1->trigger();
    Spin(50);
    EXPECT_NE(Radio(), nullptr);
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Stop Radio");
    EXPECT_EQ(messages.texts().size(), 1u);
}

TEST_F(MainFormRadio, APollLeftToASlowRadioIsAskedAgain)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    TQSOForm& qso = Show();
    qso.Addrealtime1Click();
    Spin(50);
    ASSERT_EQ(qso.Entry().GetBand(), 5);
    Radio()->SetTimeoutMs(600);
    Radio()->SetLateAfterMs(100);
    radio.dropCommands = 1;  // the next poll's first try goes unanswered
    radio.freqHz = 7030000;
    Tick(PollMs);
    ASSERT_TRUE(Radio() && Radio()->Busy()) << "the poll gave up; its second try is still to come";
    EXPECT_TRUE(SpinUntil([] { return Radio() && !Radio()->Busy(); }));
    // The next poll waits for the answer in place, however long a busy machine takes to pass it
    // on: handed to the background after 100 ms it would be left to a later poll again.
    Radio()->SetLateAfterMs(0);
    Radio()->SetTimeoutMs(3000);
    Tick(1000);
    EXPECT_EQ(qso.Entry().GetBand(), 3) << "polled again once the radio answered";
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(MainFormRadio, DoubleClickedSpotTunesTheRunningRadio)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    TPortSettings ps = Config.PacketPort();
    ps.SetTerminalKind(2);
    ps.SetComPort(10); // the spot window without a network
    Config.SetPortSettings(0, ps);
    Show();
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    spots->AddPendingLine("DX de W3LPL:     14025.0  JA1ABC       cw 559                         1234Z");
    ASSERT_TRUE(SpinUntil([&] {
        spots->AppIdle();
        return spots->List().spots().size() == 1;
    }));
    QMenu* popup = spots->PopupMenu();
    emit popup->aboutToShow();
    QAction* grab = nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == QStringLiteral("Grab spot and set radio"))
            grab = a;
    ASSERT_NE(grab, nullptr);
    EXPECT_TRUE(grab->isEnabled());
    spots->Grid()->OnDblClick(spots->Grid());
    Spin(50);
    EXPECT_EQ(radio.freqHz, 14025000);

    form->FlipRadio1->trigger(); // stopped: nothing left to tune
    Spin(50);
    emit popup->aboutToShow();
    EXPECT_FALSE(grab->isEnabled());
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
}

// A spot window sorted by frequency follows the radio: each poll selects the spot nearest to the
// radio's frequency, also while the QSO window only browses the log.
TEST_F(MainFormRadio, ASpotListSortedByFrequencyFollowsTheRadio)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    TPortSettings ps = Config.PacketPort();
    ps.SetTerminalKind(2);
    ps.SetComPort(10); // the spot window without a network
    Config.SetPortSettings(0, ps);
    WriteOneQsoStartLog();
    TQSOForm& qso = Show();
    ASSERT_EQ(qso.EntryMode(), emIdle);
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    for (const char* line : {"DX de W3LPL:     14025.0  JA1ABC       cw 559                         1234Z",
                             "DX de W3LPL:     21025.0  VK2XYZ       cw                             1235Z",
                             "DX de W3LPL:     14070.0  ZS6AAA       psk                            1236Z"})
        spots->AddPendingLine(line);
    ASSERT_TRUE(SpinUntil([&] {
        spots->AppIdle();
        return spots->List().spots().size() == 3;
    }));
    QAction* byFrequency = nullptr;
    for (QAction* a : spots->PopupMenu()->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Frequency"))
            byFrequency = a;
    ASSERT_NE(byFrequency, nullptr);
    byFrequency->trigger(); // Sort > Frequency
    Spin(50);
    for (const auto& [hz, call] : {std::pair{14068000L, "ZS6AAA"}, std::pair{21020000L, "VK2XYZ"},
                                   std::pair{14020000L, "JA1ABC"}}) {
        radio.freqHz = hz;
        Tick(PollMs);
        const TSpotRecord* selected = spots->SpotAt(spots->Grid()->Row);
        ASSERT_NE(selected, nullptr) << hz;
        EXPECT_EQ(selected->call, call) << hz << " Hz";
    }
    EXPECT_EQ(qso.EntryMode(), emIdle);
    EXPECT_EQ(qso.Entry().GetBand(), 5) << "the browsed QSO keeps its band";
    EXPECT_TRUE(messages.texts().empty());
}

// The set-frequency window open when the program ends comes back with the radio at the next
// start; closed, it stays closed.
TEST_F(MainFormRadio, TheSetFrequencyWindowOpenAtExitComesBackAtTheNextStart)
{
    StartSim<TKenwoodSim>("Kenwood TS-590S");
    for (bool open : {true, false}) {
        Show();
        ASSERT_NE(Radio(), nullptr);
        if (open) {
            form->SetFrequency1->trigger();
            Spin(20);
            ASSERT_NE(form->SetFrequencyWindow(), nullptr);
        } else {
            ASSERT_NE(form->SetFrequencyWindow(), nullptr) << "it came back";
            form->SetFrequencyWindow()->close(); // the operator closes it
            Spin(20);
        }
        ASSERT_TRUE(form->close());
        form.reset();
        FreeCurrentLog();
        const std::string saved = ReadAll(home.file("SAVE/KORVAL.CFG"));
        ASSERT_EQ(saved.size(), TConfigRecord::Size);
        EXPECT_EQ(saved[1107], open ? 1 : 0) << "open " << open;
    }
    Show();
    Spin(50);
    EXPECT_EQ(form->SetFrequencyWindow(), nullptr);
}

// On a decimal-comma desktop a frequency typed with a point: the point is refused without a box
// in the middle of the typing (the digits after it still reach the field, which shows why it
// holds less than was typed), and Enter sends nothing to the radio but names the field and the
// desktop's decimal character. Retyped with the comma, Enter tunes the radio.
TEST_F(MainFormRadio, AFrequencyThatLostARefusedPointNeverReachesTheRadio)
{
    ScopedDesktop desktop("de_DE");
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    Show();
    form->SetFrequency1->trigger();
    TSetRadioFrequency* w = form->SetFrequencyWindow();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(test::WaitUntilActive(w));
    Spin(50);
    ASSERT_EQ(radio.freqHz, 14250000);
    QTest::mouseClick(w->F_AVFO, Qt::LeftButton);
    QTest::keyClick(w->F_AVFO, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->F_AVFO, "7031.5");
    Spin(20);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    EXPECT_EQ(QApplication::focusWidget(), w->F_AVFO);
    EXPECT_TRUE(w->F_AVFO->HoldsLessThanTyped());
    auto* notice = w->findChild<QLabel*>(QStringLiteral("F_AVFONotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(),
              "Main Frequency: \".\" is not taken: the decimal character of this desktop is \",\"");
    QTest::keyClick(w->F_AVFO, Qt::Key_Return);
    Spin(100);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Main Frequency holds 70315: the \".\" typed was not taken, "
                                                         "as the decimal character of this desktop is \",\"."});
    EXPECT_EQ(radio.freqHz, 14250000) << "nothing was sent";
    QTest::keyClick(w->F_AVFO, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->F_AVFO, "7031,5");
    EXPECT_FALSE(notice->isVisible());
    QTest::keyClick(w->F_AVFO, Qt::Key_Return);
    EXPECT_TRUE(SpinUntil([&] { return radio.freqHz == 7031500; })) << radio.freqHz;
    EXPECT_EQ(messages.texts().size(), 1u);
}

TEST_F(MainFormRadio, MissingDefinitionIsRadioErrorOneAndLeavesNoRadio)
{
    Config.SetRadioModel("Unknown Radio");
    Show();
    EXPECT_EQ(Radio(), nullptr);
    EXPECT_EQ(messages.texts(), std::vector<std::string> {"Radio error number 1\rPress Help for details"});
    EXPECT_TRUE(form->Radio1->isEnabled());
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Start Radio");
}

} // namespace

namespace {

void MainMenuLeaves(QMenu* menu, const std::string& path, std::vector<std::pair<std::string, QAction*>>& out)
{
    for (QAction* a : menu->actions()) {
        const std::string here = path + " > " + a->text().toStdString();
        if (a->menu())
            MainMenuLeaves(a->menu(), here, out);
        else if (!a->isSeparator())
            out.emplace_back(here, a);
    }
}

} // namespace

// Every command of the main window's menus runs, with a radio attached and the highest user
// level: each question or dialog it asks is cancelled. Closing the log and leaving the program
// come last, as they end the rest.
TEST_F(MainFormRadio, EveryMainWindowCommandRuns)
{
    StartSim<TKenwoodSim>("Kenwood TS-590S");
    Config.SetUserLevel(3);
    Show();
    ScopedMessageRecorder rec(mrCancel);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else if (modal)
            modal->close();
    });
    answer.start(20);
    std::vector<std::pair<std::string, QAction*>> items;
    for (QAction* top : form->menuBar()->actions())
        if (top->menu())
            MainMenuLeaves(top->menu(), top->text().toStdString(), items);
    std::vector<std::pair<std::string, QAction*>> last;
    std::size_t ran = 0;
    for (const auto& item : items) {
        const auto& [path, action] = item;
        if (action == form->Close1 || action == form->Exit1) {
            last.push_back(item);
            continue;
        }
        // A command that stopped the radio (Stop Radio) has it started again for the next one.
        if (!action->isEnabled() && !Radio())
            form->FlipRadio1->trigger();
        Spin(20);
        if (!action->isEnabled()) {
            ADD_FAILURE() << path << " is disabled";
            continue;
        }
        EXPECT_NO_THROW(action->trigger()) << path;
        Spin(20);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << path << " left a dialog open";
        ++ran;
    }
    for (const auto& [path, action] : last) {
        EXPECT_TRUE(action->isEnabled()) << path;
        action->trigger();
        Spin(20);
        ++ran;
    }
    EXPECT_EQ(ran, items.size());
    EXPECT_GE(items.size(), 29u);
    answer.stop();
}

// The radio is polled while the CW keyboard sends: Special Keys on, W1AW typed and F2 pressed
// five times (minutes of CW at 10 WPM), and meanwhile the radio turned to 21.024 MHz CW; the QSO
// window is on 15 m CW within a poll period, and the QSO is logged there.
TEST_F(MainFormRadio, TheRadioIsPolledWhileCwGoesOut)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    Config.SetCwCharWpm(10);
    Config.SetCwSpacingWpm(10);
    TQSOForm& qso = Show();
    qso.Addrealtime1Click();
    Spin(50);
    ASSERT_EQ(qso.Entry().GetBand(), 5);
    qso.Action(TQSOForm::cmCwKeyboard)->trigger();
    Spin(50);
    qso.Action(cmSpecialKeys)->trigger();
    qso.activateWindow();
    QWidget* call = qso.Control(fCall);
    call->setFocus();
    QTest::keyClicks(call, "W1AW");
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(call, Qt::Key_F2);
    Spin(50);
    TMorseSender* sender = MorseSender();
    ASSERT_NE(sender, nullptr);
    ASSERT_FALSE(sender->IsIdle()) << "the F2 macro is not being sent";

    radio.freqHz = 21024000;
    radio.modeCode = 3;  // CW
    Tick(PollMs);
    ASSERT_FALSE(sender->IsIdle()) << "the CW ended before the poll: the test shows nothing";
    EXPECT_EQ(qso.Entry().GetBand(), 7) << "the band of minutes ago while CW went out";
    EXPECT_EQ(qso.Entry().GetMode(), ModeFromName("CW"));
    QTest::keyClick(call, Qt::Key_Return);
    Spin(20);
    const TQsoRecord* logged = nullptr;
    for (const TQsoRecord* q : CurrentLog()->Qsos())
        if (q->Call.view() == "W1AW")
            logged = q;
    ASSERT_NE(logged, nullptr);
    EXPECT_EQ(logged->Band, 7);
    sender->ClearBuffer();
}
