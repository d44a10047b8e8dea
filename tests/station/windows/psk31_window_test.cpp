// The PSK31 terminal and its settings dialog offscreen over a scripted modem that records every
// call: the start-up order, a failing sound card, where received text goes, tuning, transmit and
// the settings sent to the channels. One test runs the real modem over a WAV file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "comms/com_port_map.h"
#include "logbook/config_record.h"
#include "platform/message_dlg.h"
#include "platform/port_io.h"
#include "platform/precise_clock.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_message.h"
#include "station/key_lines.h"
#include "station/morse_sender.h"
#include "station/psk31/psk_key_port.h"
#include "station/psk31/psk_modem.h"
#include "station/psk31/psk_transmitter.h"
#include "station/psk31/wav_file.h"
#include "station/psk31/wav_sound_card.h"
#include "station/windows/morse_kb.h"
#include "station/windows/psk31_window.h"
#include "station/windows/psk_dialog.h"
#include "test_support.h"
#include "thread_order.h"

namespace korval {
namespace {

// Tests build a TPSK31Window with Open around a TScriptedCore, which logs each modem call as a
// string in the form Call gives, for example "fnSetAFCLimit(80,0)" from a name and {80,0}, or
// "fnStopTX()" with no arguments. The window owns the core and the fixture keeps only a raw
// pointer, so core is usable only while window lives. Each test drains the log with Take before
// the step it checks, so an expected list holds just that step's calls. Settings go into Config
// before Open, and the tests read them back after the window acts.
std::string Call(const char* name, std::initializer_list<int> args = {})
{
    std::string s = name;
    s += '(';
    bool first = true;
    for (int a : args) {
        s += (first ? "" : ",") + std::to_string(a);
        first = false;
    }
    return s + ')';
}

// A modem core that records instead of running: setters append to calls, and queries return the
// fields below so a test can choose what the window sees.
class TScriptedCore : public TPskCore {
public:
    std::vector<std::string> calls;
    // Returned by fnStartSoundCard; Open(1) uses a nonzero value to make the start fail.
    int startResult = 0;
    // Returned by fnGetTXCharsRemaining; a nonzero value makes releasing transmit take the abort
    // path.
    int charsRemaining = 0;
    // Channel 1's frequency, kept so fnGetRXFrequency(1) can answer; channel 0 always reads 0.
    int rx1 = 1600;
    // Captured at start so tests can call the window back as the modem's own thread would.
    TPskCoreEvents* events = nullptr;

    int fnStartSoundCard(TPskCoreEvents* e, int card, int channels) override
    {
        events = e;
        calls.push_back(Call("fnStartSoundCard", {card, channels}));
        return startResult;
    }
    void fnStopSoundCard() override { calls.push_back(Call("fnStopSoundCard")); }
    // Fixed text that the failing-start test expects to see in the status line.
    std::string fnGetErrorString() override { return "no device here"; }
    void fnSetFFTMode(int a, int b, int c) override { calls.push_back(Call("fnSetFFTMode", {a, b, c})); }
    void fnSetRXPSKMode(int a, int b) override { calls.push_back(Call("fnSetRXPSKMode", {a, b})); }
    void fnSetAFCLimit(int a, int b) override { calls.push_back(Call("fnSetAFCLimit", {a, b})); }
    void fnSetSquelchThreshold(int a, int b, int c) override { calls.push_back(Call("fnSetSquelchThreshold", {a, b, c})); }
    void fnSetRXFrequency(int a, int b, int c) override
    {
        // Only the channel in the third argument is checked; channel 0 frequencies are logged but
        // not stored.
        if (c == 1)
            rx1 = a;
        calls.push_back(Call("fnSetRXFrequency", {a, b, c}));
    }
    int fnGetRXFrequency(int ch) override { return ch == 1 ? rx1 : 0; }
    int fnGetFFTData(int*, int, int) override { return 0; }
    void fnGetVectorData(int*, int) override {}
    void fnSetTXFrequency(int a) override { calls.push_back(Call("fnSetTXFrequency", {a})); }
    void fnStartTX(int a) override { calls.push_back(Call("fnStartTX", {a})); }
    void fnStopTX() override { calls.push_back(Call("fnStopTX")); }
    void fnAbortTX() override { calls.push_back(Call("fnAbortTX")); }
    void fnClearTXBuffer() override { calls.push_back(Call("fnClearTXBuffer")); }
    int fnGetTXCharsRemaining() override { return charsRemaining; }
    void fnSendTXCharacter(int a, int b) override { calls.push_back(Call("fnSendTXCharacter", {a, b})); }
    // Built by hand because Call formats only integers.
    void fnSetCWIDString(const std::string& s) override { calls.push_back("fnSetCWIDString(" + s + ")"); }
    void fnSetCWIDSpeed(int a) override { calls.push_back(Call("fnSetCWIDSpeed", {a})); }
    int fnGetClosestPeak(int, int) override { return 0; }
    void fnRewindInput() override { calls.push_back(Call("fnRewindInput")); }

    // The calls since the last Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> c;
        // Swapping leaves calls empty, so the next Take returns only later calls.
        c.swap(calls);
        return c;
    }
};

class Psk31WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Config is reset so settings from one test never carry into the next.
        Config = TConfigRecord();
        Config.SetOwnCall("DL1ABC");
    }
    void TearDown() override { window.reset(); }

    TPSK31Window& Open(int startResult = 0)
    {
        auto c = std::make_unique<TScriptedCore>();
        c->startResult = startResult;
        // The pointer is taken before ownership moves into the window.
        core = c.get();
        window = std::make_unique<TPSK31Window>(nullptr, std::move(c));
        window->show();
        return *window;
    }

    ScopedMessageRecorder messages;
    test::TempDir tmp;  // outlives the window, whose sound card may read a file in it
    TScriptedCore* core = nullptr;
    std::unique_ptr<TPSK31Window> window;
};

TEST_F(Psk31WindowTest, StartsTheModemInItsOrderWithTheSettings)
{
    Config.SetPskBaseline(0);  // sent as 1
    Config.SetPskAfc(true);
    Config.SetPskAfcRange(80);
    Config.SetPskSquelch(40);
    Config.SetPskRxFreq(1200);
    Config.SetPskSecondFreq(1700);
    TPSK31Window& w = Open();
    // Squelch is set on both channels before the sound card starts and again after it. The last
    // argument of each per-channel call is the channel, and the 1 in the squelch calls is the
    // squelch mode.
    const std::vector<std::string> expected = {
        "fnSetSquelchThreshold(40,1,0)", "fnSetSquelchThreshold(40,1,1)", "fnStartSoundCard(0,2)",
        "fnSetFFTMode(3,100,1)",         "fnSetRXPSKMode(0,0)",           "fnSetRXPSKMode(0,1)",
        "fnSetAFCLimit(80,0)",           "fnSetAFCLimit(80,1)",           "fnSetSquelchThreshold(40,1,0)",
        "fnSetSquelchThreshold(40,1,1)", "fnSetRXFrequency(1200,0,0)",    "fnSetRXFrequency(1700,0,1)",
    };
    EXPECT_EQ(core->Take(), expected);
    EXPECT_TRUE(w.Running());
    EXPECT_EQ(w.StatusBar[0]->text(), "Rx: 1200");
    EXPECT_EQ(w.windowTitle(), "PSK31 Window");
    EXPECT_TRUE(messages.texts().empty());
    // The main window's answer to the opening restores the splitters.
    Config.SetPskSplitter(0, 50);
    SendWindowMessage(&w, WM_USER + 3, 2);
    // First pane's share of both panes in percent; 2 points allow for pixel rounding.
    EXPECT_NEAR(w.OvcSplitter1->sizes()[0] * 100.0 / (w.OvcSplitter1->sizes()[0] + w.OvcSplitter1->sizes()[1]), 50, 2);

    // Going stores the frequencies and stops the sound card.
    w.DisplayData(1234, 50);
    core->rx1 = 1750;
    // Emptied first so the close's calls alone are compared.
    core->Take();
    w.close();
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnStopSoundCard()"}));
    EXPECT_EQ(Config.PskRxFreq(), 1234);
    EXPECT_EQ(Config.PskSecondFreq(), 1750);
}

TEST_F(Psk31WindowTest, AFailingSoundCardIsShownAndNothingElseStarts)
{
    // A start result of 1 makes fnStartSoundCard report failure.
    TPSK31Window& w = Open(1);
    // In the window's status line, not in a box that would take the keys of an operator typing
    // when the window comes back by itself.
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(w.StatusBar[4]->text().toStdString(), "Error starting the soundcard: no device here");
    // The start is the last call: nothing is configured after it fails.
    EXPECT_EQ(core->Take().back(), "fnStartSoundCard(0,2)");
    EXPECT_FALSE(w.Running());
    EXPECT_TRUE(w.isVisible());
    // With the modem not running, received text and a transmit request leave no text and no calls.
    w.RxChar('A', 0);
    w.SetTransmit(true);
    EXPECT_TRUE(w.Terminal->toPlainText().isEmpty());
    EXPECT_TRUE(core->Take().empty());
}

TEST_F(Psk31WindowTest, ReceivedTextGoesToItsChannelAndTheHeldText)
{
    TPSK31Window& w = Open();
    // 13 becomes a line break, 7 leaves nothing, and 8 removes the Y before it, so the terminal
    // reads "CQ\nDX".
    for (int ch : {int('C'), int('Q'), 7, 13, int('D'), int('X'), int('Y'), 8})
        w.RxChar(ch, 0);
    EXPECT_EQ(w.Terminal->toPlainText(), "CQ\nDX");
    w.RxChar('Z', 1);  // second channel off: dropped
    EXPECT_TRUE(w.Channel2->toPlainText().isEmpty());
    w.SetSecondChannel(true);
    w.RxChar('Z', 1);
    EXPECT_EQ(w.Channel2->toPlainText(), "Z");

    // While holding, text is kept back; releasing appends all of it, here " DE".
    w.SetHolding(true);
    EXPECT_EQ(w.windowTitle(), "PSK31 Window [HOLDING]");
    for (int ch : {int(' '), int('D'), int('E')})
        w.RxChar(ch, 0);
    EXPECT_EQ(w.Terminal->toPlainText(), "CQ\nDX");
    w.SetHolding(false);
    EXPECT_EQ(w.Terminal->toPlainText(), "CQ\nDX DE");
    EXPECT_EQ(w.windowTitle(), "PSK31 Window");
}

TEST_F(Psk31WindowTest, ReportsWaitForTheWindowsThreadAndAreDroppedWhenNotRunning)
{
    TPSK31Window& w = Open();
    // Called through the pointer the core kept, as the modem's thread would.
    core->events->RxChar('K', 0);
    core->events->Imd(-24, 0);
    EXPECT_TRUE(w.Terminal->toPlainText().isEmpty());  // queued, not run on the caller's side
    // Runs the queued reports on this thread.
    QApplication::processEvents();
    EXPECT_EQ(w.Terminal->toPlainText(), "K");
    EXPECT_EQ(w.StatusBar[3]->text(), "IMD: -24dB");
    w.ClockError(2500, 0);
    EXPECT_EQ(w.StatusBar[4]->text(), "Clk Err: 2500ppm");
    // 100 ppm clears the field that 2500 ppm filled.
    w.ClockError(100, 0);
    EXPECT_TRUE(w.StatusBar[4]->text().isEmpty());
    // The earlier channel 0 reading stays.
    w.Imd(-10, 1);  // channel 1 is not shown
    EXPECT_EQ(w.StatusBar[3]->text(), "IMD: -24dB");
}

TEST_F(Psk31WindowTest, ClicksFortyHertzAwayKeepTheLineFiftyStartANewOne)
{
    TPSK31Window& w = Open();
    w.SetZoom(1);  // 100..3200 Hz over 3100 pixels: one pixel a hertz
    w.RxChar('A', 0);
    core->Take();
    // x = 1440 pixels gives 100 + 1440 = 1540 Hz, 40 Hz above 1500: tuned, and the line goes on.
    w.TuneClick(1500 - 100 + 40, 3100, false);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetRXFrequency(1540,15,0)"}));
    EXPECT_EQ(w.Terminal->toPlainText(), "A");
    // x = 1490 gives 1590 Hz, 50 Hz from 1540: a line break is added.
    w.TuneClick(1540 - 100 + 50, 3100, false);
    EXPECT_EQ(w.Terminal->toPlainText(), "A\n");
    EXPECT_EQ(w.StatusBar[0]->text(), "Rx: 1590");
    // Ctrl opens the second channel instead of tuning.
    w.TuneClick(10, 3100, true);
    // One call, and the second channel's pane becomes visible.
    EXPECT_TRUE(core->Take().size() == 1);
    EXPECT_FALSE(w.Channel2->isHidden());
}

TEST_F(Psk31WindowTest, DisplaySpansAndPalette)
{
    struct Case {
        int zoom, rx, low, high;
    } cases[] = {{1, 1500, 100, 3200}, {2, 1504, 501, 2499}, {4, 1500, 1001, 1999}, {4, 300, 100, 1098}, {2, 3100, 1202, 3200}};
    for (const Case& c : cases) {
        const TPskSpan s = PskDisplaySpan(c.zoom, c.rx);
        EXPECT_EQ(s.lowHz, c.low) << c.zoom << " " << c.rx;
        EXPECT_EQ(s.highHz, c.high) << c.zoom << " " << c.rx;
        // The first bin is the low edge over 3.90625, rounded: 501 / 3.90625 = 128.26 gives 128.
        EXPECT_EQ(s.firstBin, static_cast<int>(std::lround(c.low / 3.90625)));
    }
    const auto p = PskWaterfallPalette(false);
    EXPECT_EQ(p[0], qRgb(0, 0, 0));
    EXPECT_EQ(p[63], qRgb(0, 0, 255));  // 252 is written as 255
    EXPECT_EQ(p[64], qRgb(0, 0, 255));
    EXPECT_EQ(p[128], qRgb(0, 255, 255));
    EXPECT_EQ(p[192], qRgb(255, 255, 0));
    EXPECT_EQ(p[255], qRgb(255, 255, 255));
    // The alternate palette reaches at index 64 the colour the normal one has at 128, and starts
    // again from black at 128.
    const auto a = PskWaterfallPalette(true);
    EXPECT_EQ(a[127], qRgb(255, 255, 248));  // 32 steps: the last is 31 * 8
    EXPECT_EQ(a[128], qRgb(0, 0, 0));
    EXPECT_EQ(a[64], p[128]);
}

TEST_F(Psk31WindowTest, TransmitKeysAndReleasingWithTextWaitingAbortsIt)
{
    // Net off, so the transmit frequency is set apart from reception.
    Config.SetPskNet(false);
    TPSK31Window& w = Open();
    w.SetTxFrequency(1800);
    core->Take();
    // Pressing the button sends the transmit frequency before starting.
    QTest::mouseClick(w.TxBtn, Qt::LeftButton);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetTXFrequency(1800)", "fnStartTX(0)"}));
    EXPECT_TRUE(w.TxBtn->isChecked());
    // Typed letters go as their codes with 0; Escape and Ctrl+C go as codes with 1. Ctrl+C first
    // sends the own call from SetUp as the CW ID.
    QTest::keyClicks(w.TxBuf, "cq");
    QTest::keyClick(w.TxBuf, Qt::Key_Escape);
    QTest::keyClick(w.TxBuf, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSendTXCharacter(99,0)", "fnSendTXCharacter(113,0)",
                                                      "fnSendTXCharacter(1,1)", "fnSetCWIDString(DL1ABC)",
                                                      "fnSetCWIDSpeed(1)", "fnSendTXCharacter(2,1)"}));
    // Keys sent to the modem still stay in the buffer.
    EXPECT_EQ(w.TxBuf->toPlainText(), "cq");
    // With 5 characters still waiting, releasing aborts and clears the buffer instead of stopping.
    core->charsRemaining = 5;
    QTest::mouseClick(w.TxBtn, Qt::LeftButton);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnAbortTX()", "fnClearTXBuffer()"}));
    // With nothing waiting the transmission ends normally; Ctrl+X starts it again.
    core->charsRemaining = 0;
    QTest::keyClick(w.TxBuf, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(core->Take().back(), "fnStartTX(0)");
    QTest::mouseClick(w.TxBtn, Qt::LeftButton);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnStopTX()"}));
    // Modem reports: transmitting styles the button, ended releases it, CPU busy goes to the
    // status line.
    w.SetTransmit(true);
    w.TxStatus(tsTransmitting);
    EXPECT_NE(w.TxBtn->styleSheet(), QString());
    w.TxStatus(tsEnded);
    EXPECT_FALSE(w.TxBtn->isChecked());
    w.TxStatus(tsCpuBusy);
    EXPECT_EQ(w.StatusBar[4]->text(), "CPU busy");
}

// PSK31 keys its transmitter through the keyer ("CW interface PTT"), whose parallel port cannot
// be opened (no driver). The operator opens the CW keyboard while PSK31 transmits: the keyer
// tries its port again and says "Could not open CW driver" in the program's message box, and
// while the box is up the modem says the text has ended. The window thread goes on: PTT is
// released, and the box answers. A watchdog fails the test should the thread hang instead.
TEST_F(Psk31WindowTest, TransmissionEndingWhileTheKeyerSaysItsPortIsMissingHangsNothing)
{
    // Fails the test if the window thread is still hung after 30 seconds.
    test::Watchdog watchdog(std::chrono::seconds(30), "the window thread hung with \"Could not open CW driver\" up");
    Config.SetPskKeying(2);
    Config.SetCwKeyingInterface(2); // LPT1
    // Every open of a parallel port fails; the old opener is kept to restore at the end.
    const TPortIo::TOpener opener = PortIo().SetOpener([](int, std::string& error) {
        error = "/dev/parport0: No such file or directory";
        return std::unique_ptr<TLptDevice>();
    });
    TManualClock clock;
    TMorseSender sender(clock, &OpenKeyLine, nullptr, MorseSettingsFromConfig());
    SetMorseSender(&sender);
    sender.Start();
    TPSK31Window& w = Open();
    QTest::mouseClick(w.TxBtn, Qt::LeftButton);
    // The window's transmit is keyed through the sender's PTT.
    ASSERT_TRUE(sender.PttHeld());

    QStringList shown;
    bool ended = false;
    QTimer operatorAndModem;
    // Polled every 5 ms while the box runs its modal loop. The first tick with the box up queues
    // tsEnded. Later ticks wait until the button shows it was handled inside that loop, then
    // record the text and click OK.
    QObject::connect(&operatorAndModem, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!ended) {
            ended = true;
            core->events->TxStatus(tsEnded); // queued to the window, as the modem's thread does
        } else if (!w.TxBtn->isChecked()) {
            shown << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    operatorAndModem.start(5);
    // The keyer's port chosen again, as a save of Preferences with a changed keyer does.
    const TMessageHandler previous = SetMessageHandler(ShowMessageBox);
    // The test expects the box to be shown, handled and answered within this call.
    sender.SelectKeyingPort(true);
    SetMessageHandler(previous);
    operatorAndModem.stop();

    EXPECT_EQ(shown, QStringList{"Could not open CW driver"});
    EXPECT_FALSE(sender.PttHeld());
    EXPECT_FALSE(w.TxBtn->isChecked());
    // Runs any queued events before the sender is detached and stopped.
    QApplication::processEvents();
    SetMorseSender(nullptr);
    sender.Stop();
    PortIo().SetOpener(opener);
}

TEST_F(Psk31WindowTest, MarkersMeterAndFunctionKeys)
{
    // F1 label and text, split at the bar.
    Config.SetPskKey(0, "CQ|CQ CQ de %m");
    TPSK31Window& w = Open();
    // The marker takes the current reception frequency, 1500.
    w.SetMarker(1);
    EXPECT_EQ(w.MarkerHz(1), 1500);
    EXPECT_EQ(w.MarkerLabel(1), "1");
    w.SetMarker(1);  // the same frequency again clears it
    EXPECT_EQ(w.MarkerHz(1), 0);
    w.SetMarker(2);
    // Tunes away from 1500 so going to marker 2 has something to change.
    w.TuneClick(100, 3100, false);
    core->Take();
    w.GotoMarker(2);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetRXFrequency(1500,0,0)"}));
    w.GotoMarker(1);  // unset: nothing
    EXPECT_TRUE(core->Take().empty());

    // A click at 25 of 100 gives squelch 75, counted from the far end, and stores it in Config.
    w.MeterClick(25, 100);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetSquelchThreshold(75,1,0)", "fnSetSquelchThreshold(75,1,1)"}));
    EXPECT_EQ(Config.PskSquelch(), 75);

    QTest::keyClick(w.TxBuf, Qt::Key_F1);
    EXPECT_TRUE(w.TxBuf->toPlainText().startsWith("CQ CQ de"));
    // F1 puts the key's text into the buffer and sends it, starting with C (67).
    EXPECT_EQ(core->Take().front(), "fnSendTXCharacter(67,0)");
}

TEST_F(Psk31WindowTest, SettingsGoToTheChannelsTheyBelongTo)
{
    Config.SetPskAfc(false);
    Config.SetPskAfcRange(100);
    TPSK31Window& w = Open();
    w.Settings1Click();
    TPskDialog* d = w.Dialog();
    ASSERT_NE(d, nullptr);
    // A second click reuses the open dialog.
    w.Settings1Click();
    EXPECT_EQ(w.Dialog(), d);  // one dialog
    EXPECT_FALSE(d->TxFreq->isEnabled());  // Net on
    EXPECT_TRUE(d->RxFreq->isEnabled());   // AFC off
    core->Take();

    // AFC is off, so a new range sends limit 0 to both channels; turning AFC on sends 60.
    d->AFCRnge->setValue(60);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetAFCLimit(0,0)", "fnSetAFCLimit(0,1)"}));
    d->AFC->setChecked(true);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetAFCLimit(60,0)", "fnSetAFCLimit(60,1)"}));
    EXPECT_FALSE(d->RxFreq->isEnabled());
    // Baseline 0 is sent as 1, as at start.
    d->BaseLine->setValue(0);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetFFTMode(3,100,1)"}));
    d->RxFreq->setValue(1111);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetRXFrequency(1111,0,0)"}));
    // Squelch mode off sends mode 0 with the threshold 50, which was never changed.
    d->SquelchMode->setChecked(false);
    EXPECT_EQ(core->Take(), std::vector<std::string>({"fnSetSquelchThreshold(50,0,0)", "fnSetSquelchThreshold(50,0,1)"}));
    // These settings make no modem calls; they go to the status bar and Config.
    d->Net->setChecked(false);
    d->TxFreq->setValue(1900);
    EXPECT_EQ(w.StatusBar[2]->text(), "Tx: 1900");
    d->CenterFreq->setValue(1000);
    d->AlternateColors->setChecked(true);
    EXPECT_TRUE(core->Take().empty());
    EXPECT_EQ(Config.PskCenterFreq(), 1000);
    EXPECT_TRUE(Config.PskAltColours());
    d->Keying->setCurrentIndex(0);
    // The combo index is stored one higher.
    EXPECT_EQ(Config.PskKeying(), 1);
}

TEST_F(Psk31WindowTest, AKeyingChangeDropsTheLinesAndClosesThePort)
{
    // A pseudo-terminal stands in for COM9 through the port map.
    const std::string& folder = tmp.path();
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    // The port map file routes COM9 to the pseudo-terminal's slave path.
    std::ofstream(folder + "/COMPORTS.INI") << "COM9=" << ptsname(master) << "\n";
    const std::string oldFolder = TComPortMap::Folder();
    TComPortMap::SetFolder(folder);
    Config.SetPskKeying(11);  // COM9
    TPSK31Window& w = Open();
    // Transmitting opens the keying port.
    w.SetTransmit(true);
    EXPECT_TRUE(PskKeyPort().IsOpen());
    w.Settings1Click();
    // A change to another setting leaves the port open; only a keying change closes it.
    w.Dialog()->F_Other->setChecked(true);
    EXPECT_TRUE(PskKeyPort().IsOpen());
    w.Dialog()->Keying->setCurrentIndex(0);
    EXPECT_FALSE(PskKeyPort().IsOpen());
    // Restored so later tests see the normal port map.
    TComPortMap::SetFolder(oldFolder);
    close(master);
}

// The real modem over a WAV file our transmitter made: the terminal shows the text.
TEST_F(Psk31WindowTest, ReceivesAWavFileThroughTheRealModem)
{
    TPskTransmitter tx;
    tx.SetFrequency(1500);
    tx.Start();
    for (char c : std::string("CQ CQ de DL1ABC pse k\r"))
        tx.Send(c, false);
    // Eight seconds of audio at the modem's sample rate.
    std::vector<float> sound(8 * PskSampleRate);
    tx.Render(sound.data(), static_cast<int>(sound.size()));
    const std::string path = tmp.file("psk_window_in.wav");
    std::ofstream(path, std::ios::binary) << WavBytes(sound, PskSampleRate);

    Config.SetPskRxFreq(1500);
    window = std::make_unique<TPSK31Window>(
        nullptr, std::make_unique<TPskModem>([path] { return std::make_unique<TWavSoundCard>(path, "", false); }));
    window->show();
    ASSERT_TRUE(window->Running());
    // Polls for up to 20 seconds; only the end of the sent text is checked.
    QTRY_VERIFY_WITH_TIMEOUT(window->Terminal->toPlainText().contains("DL1ABC pse k"), 20000);
}

} // namespace
} // namespace korval
