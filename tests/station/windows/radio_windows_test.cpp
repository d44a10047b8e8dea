// The scanner, panorama and set-frequency windows offscreen, tuning a simulated ASCII radio on a
// pseudo-terminal through the program's radio.
#include "entry/windows/ovc_numeric_field.h"
#include "grids/windows/ovc_base_table_cell.h"
#include "grids/windows/ovc_table.h"
#include "grids/windows/popup_box.h"
#include "station/windows/panorama_window.h"
#include "station/windows/scanner_window.h"
#include "station/windows/set_radio_frequency.h"
#include "tests/station/windows/radio_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

namespace {

// Mode codes as the Kenwood simulator's modeCode field holds them.
constexpr int KenwoodCW = 3, KenwoodLSB = 1;

class RadioWindows : public RadioWindowFixture {
protected:
    // Starts the Kenwood simulator through the fixture and opens the program's radio on it. A
    // failed CreateRadio is recorded, but the simulator is still returned.
    TKenwoodSim& Start()
    {
        TKenwoodSim& s = StartSim<TKenwoodSim>("Kenwood TS-590S");
        EXPECT_TRUE(CreateRadio());
        return s;
    }
};

// ---- set frequency ----

struct StepCase {
    // The mode the simulator reports when the window opens, the key and modifiers pressed in the
    // frequency field, and the frequency in Hz the simulator must reach.
    int modeCode;
    int key;
    Qt::KeyboardModifiers modifiers;
    long expectHz;
};

class SetFrequencyKeys : public RadioWindows, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SetFrequencyKeys, StepTheMainFrequencyByTheModesStep)
{
    const StepCase& c = GetParam();
    TKenwoodSim& radio = Start();
    radio.modeCode = c.modeCode;
    TSetRadioFrequency w;
    w.show();
    ASSERT_DOUBLE_EQ(w.F_AVFO->GetAsFloat(), 14250.0);
    QTest::keyClick(w.F_AVFO, static_cast<Qt::Key>(c.key), c.modifiers);
    // The set command goes out over the pseudo-terminal and the reply comes back through the event
    // loop, so the test spins until the frequency arrives.
    EXPECT_TRUE(SpinUntil([&] { return radio.freqHz == c.expectHz; })) << radio.freqHz;
}

// Steps from 14250000 Hz. In CW, plain Up adds 100 Hz, Shift adds 1 kHz and Control adds 10 Hz. In
// LSB, plain Up and Down move 500 Hz and Shift moves 5 kHz. Control with Shift and Up in LSB lands
// at 14150000.
INSTANTIATE_TEST_SUITE_P(
    CwAndPhone, SetFrequencyKeys,
    ::testing::Values(StepCase {KenwoodCW, Qt::Key_Up, Qt::NoModifier, 14250100},
                      StepCase {KenwoodCW, Qt::Key_Up, Qt::ShiftModifier, 14251000},
                      StepCase {KenwoodCW, Qt::Key_Up, Qt::ControlModifier, 14250010},
                      StepCase {KenwoodLSB, Qt::Key_Up, Qt::NoModifier, 14250500},
                      StepCase {KenwoodLSB, Qt::Key_Up, Qt::ShiftModifier, 14255000},
                      StepCase {KenwoodLSB, Qt::Key_Down, Qt::NoModifier, 14249500},
                      StepCase {KenwoodLSB, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, 14150000}));

TEST_F(RadioWindows, SetFrequencyFollowsTheRadioAndClosesWhenItStops)
{
    TKenwoodSim& radio = Start();
    // A QPointer lets the test see the window delete itself.
    QPointer<TSetRadioFrequency> w = new TSetRadioFrequency;
    w->show();
    EXPECT_EQ(w->Radio_Mode->GetText(), "SSB");
    radio.freqHz = 7010000;
    radio.modeCode = KenwoodCW;
    // Button1 reads the radio again and picks up the changed frequency and mode.
    w->Button1->click();
    EXPECT_DOUBLE_EQ(w->F_AVFO->GetAsFloat(), 7010.0);
    EXPECT_EQ(w->Radio_Mode->GetText(), "CW");

    // Choosing a mode sends it with the shown frequency.
    w->Radio_Mode->SetSelection(w->Radio_Mode->GetItems().IndexOf("RTTY") + 1);
    EXPECT_TRUE(SpinUntil([&] { return radio.modeCode == 6; }));

    // With the radio gone, UpdateFromRadio schedules the window's deletion, and sending the
    // deferred deletes carries it out.
    FreeRadio(false);
    w->UpdateFromRadio();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// Deletes its victim later when it gets an event (from deeper in the event loop than its sender).
struct TLaterDeleter : QObject {
    QPointer<QObject> victim;
    bool event(QEvent*) override
    {
        if (victim)
            victim->deleteLater();
        return true;
    }
};

TEST_F(RadioWindows, AnExchangeWaitsOnlyForPortDataAndRunsNoOtherPendingWork)
{
    TKenwoodSim& radio = Start();
    // The 30 ms reply delay makes the read below wait on the port.
    radio.replyDelayMs = 30;
    TLaterDeleter deleter;
    deleter.victim = new QObject;
    QObject context;
    bool posted = false, keptDuringRead = false, postedDuringRead = true;
    // Inside this timer callback, the test schedules a deferred delete and posts a queued call,
    // then starts a read. While that read waits for data, neither of the two may run; both must
    // run afterwards in the outer spin.
    QTimer::singleShot(0, &context, [&] {
        QEvent poke(QEvent::User);
        QCoreApplication::sendEvent(&deleter, &poke);
        QMetaObject::invokeMethod(&context, [&] { posted = true; }, Qt::QueuedConnection);
        double rx = 0, tx = 0;
        std::uint8_t mode = 0;
        bool split = false;
        EXPECT_FALSE(Radio()->ReadFrequencyAndMode(rx, tx, mode, split));
        keptDuringRead = !deleter.victim.isNull();
        postedDuringRead = posted;
    });
    EXPECT_TRUE(SpinUntil([&] { return posted && deleter.victim.isNull(); }));
    EXPECT_TRUE(keptDuringRead);
    EXPECT_FALSE(postedDuringRead);
}

TEST_F(RadioWindows, SetFrequencySaysSoWhenTheRadioRefuses)
{
    TIcomSim& radio = StartSim<TIcomSim>("Icom IC-7300");
    radio.freqHz = 7074000;
    // The simulator answers every frequency command with a refusal.
    radio.Refuse(0x05);  // the frequency: NG
    ASSERT_TRUE(CreateRadio());
    TSetRadioFrequency w;
    w.show();
    ASSERT_DOUBLE_EQ(w.F_AVFO->GetAsFloat(), 7074.0);
    // Each of the two Up presses asks for a frequency that is refused.
    QTest::keyClick(w.F_AVFO, Qt::Key_Up);
    QTest::keyClick(w.F_AVFO, Qt::Key_Up);
    EXPECT_TRUE(SpinUntil([&] { return !messages.texts().empty(); }));
    Spin(50);
    // Both refusals produce a single box, the frequency is unchanged, and the radio stays enabled.
    EXPECT_EQ(messages.texts(), std::vector<std::string> {"Radio error number 12\rPress Help for details"})
        << "one box for the refused steps";
    EXPECT_EQ(radio.freqHz, 7074000);
    EXPECT_FALSE(Radio()->Disabled());
}

TEST_F(RadioWindows, TheProgramStaysResponsiveWhileADeadRadioIsRetried)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    Config.SetRadioRetries(3);
    ASSERT_TRUE(CreateRadio());
    // The silent simulator never answers, and each try times out after 400 ms. After 100 ms the
    // read returns early and leaves the radio busy retrying.
    radio.silent = true;
    Radio()->SetTimeoutMs(400);
    Radio()->SetLateAfterMs(100);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QLineEdit edit;
    edit.show();

    double rx = 0, tx = 0;
    std::uint8_t mode = 0;
    bool split = false;
    // The read comes back after the 100 ms limit, well before the three tries of 400 ms each would
    // end.
    EXPECT_TRUE(Radio()->ReadFrequencyAndMode(rx, tx, mode, split));
    ASSERT_FALSE(Radio()->Disabled()) << "the read gave up softly instead of waiting out the tries";
    EXPECT_TRUE(Radio()->Busy());
    const int ticksAtReturn = ticks;
    // Typing reaches its window while the radio is tried again.
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "D"));
    bool typedWhileBusy = false;
    EXPECT_TRUE(SpinUntil([&] {
        typedWhileBusy = typedWhileBusy || (edit.text() == "D" && Radio() && Radio()->Busy());
        return !messages.notices().empty();
    }));
    EXPECT_TRUE(typedWhileBusy);
    // More than 20 ticks of the 10 ms timer passed during the retries.
    EXPECT_GT(ticks - ticksAtReturn, 20) << "the event loop went on during the tries";
    // A notice, not a box: the operator typing meanwhile keeps the keys.
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(messages.notices(), std::vector<std::string> {"Radio timed out\rRadio interface has been disabled"});
    EXPECT_EQ(radio.Received(), "AI0;IF;IF;IF;") << "the Init command, then every try";
}

// ---- scanner ----

TEST_F(RadioWindows, ScannerTunesTheDoubleClickedChannelAndStoresTheRadiosFrequency)
{
    TKenwoodSim& radio = Start();
    // Cells are addressed row first; the row number is the channel number. Column 2 is the
    // description, column 3 the mode and column 4 the frequency.
    Config.SetScannerChannel(2, {true, 4 /* CW */, "Net", 7030.0, 0});
    TScanner w;
    w.show();
    EXPECT_EQ(w.CellText(2, 2), "Net");
    EXPECT_EQ(w.CellText(2, 3), "CW");
    const QRect cell = w.ScanTable->CellRectOf(2, 2);
    // A double-click on channel 2 tunes the simulator to 7030000 Hz in CW.
    QTest::mouseDClick(w.ScanTable->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(SpinUntil([&] { return radio.freqHz == 7030000 && radio.modeCode == KenwoodCW; })) << radio.freqHz;

    radio.freqHz = 21074000;
    radio.modeCode = 2;  // USB
    w.ScanTable->SetActiveRow(3);
    // The radio's reading is stored in the active row, row 3. The status shows "Read Freq" until
    // the reading arrives.
    w.NewFreqButton->click();
    EXPECT_EQ(w.FScanStatus->text().toStdString(), "Read Freq");
    EXPECT_TRUE(SpinUntil([&] { return Config.ScannerChannel(3).FrequencyKHz == 21074.0; }));
    w.StopButton->click();
    EXPECT_EQ(w.FScanStatus->text().toStdString(), "Idle");
    const TScannerChannel stored = Config.ScannerChannel(3);
    EXPECT_TRUE(stored.Active);
    // The channel keeps the USB reading as mode 14 in its own numbering, not as the simulator's
    // code 2.
    EXPECT_EQ(stored.Mode, 14);
    EXPECT_EQ(stored.QsxKHz, 0.0);
    EXPECT_EQ(w.CellText(3, 4), "21074.000");
}

TEST_F(RadioWindows, ScannerChannelsAreEditedInTheTable)
{
    Start();
    TScanner w;
    w.show();
    w.ScanTable->setFocus();
    // Opens the editor with F2 on row 4 at the given column, types the text, and ends the edit
    // with F2. Typing "CW" is stored as mode 4, as in channel 2 above.
    auto type = [&](int col, const char* text) {
        w.ScanTable->SetActiveCell(4, col);
        QTest::keyClick(w.ScanTable, Qt::Key_F2);
        QWidget* editor = w.ScanTable->EditingCell() ? w.ScanTable->EditingCell()->CellEditor() : nullptr;
        ASSERT_NE(editor, nullptr) << col;
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_F2);  // F2 starts and ends a cell's edit
        Spin(20);
    };
    type(1, "Y");
    type(2, "40m net");
    type(3, "CW");
    type(4, "7040");
    const TScannerChannel c = Config.ScannerChannel(4);
    EXPECT_TRUE(c.Active);
    EXPECT_EQ(c.Description, "40m net");
    EXPECT_EQ(c.Mode, 4);
    EXPECT_DOUBLE_EQ(c.FrequencyKHz, 7040.0);
}

TEST_F(RadioWindows, ClosingTheScannerWhileItScansStopsTheSweep)
{
    TKenwoodSim& radio = Start();
    Config.SetScanDelay(4);
    Config.SetScannerChannel(2, {true, 4, "A", 7030.0, 0});
    Config.SetScannerChannel(5, {true, 4, "B", 10110.0, 0});
    {
        TScanner w;
        w.show();
        w.ScanButton->click();
        EXPECT_EQ(w.FScanStatus->text().toStdString(), "Scanning");
        EXPECT_TRUE(w.ScanTimer->isActive());
        EXPECT_TRUE(SpinUntil([&] { return radio.freqHz == 7030000; }));
        // Exit stops the sweep's timer. Fifty milliseconds after the window is destroyed, the
        // radio is still on channel 2 and has not stepped to channel 5.
        w.ExitButton->click();
        EXPECT_FALSE(w.ScanTimer->isActive());
    }
    Spin(50);
    EXPECT_EQ(radio.freqHz, 7030000);
}

// ---- panorama ----

TEST_F(RadioWindows, PanoramaSweepDrawsEachReadingAsABar)
{
    TKenwoodSim& radio = Start();
    radio.sMeter = 19;  // x 0.6 = S 11: nine rows in the text colour, two in red
    TPanorama w;
    w.show();
    EXPECT_DOUBLE_EQ(w.F_Center->GetAsFloat(), 14250.0);
    w.ScanButton->click();
    const QImage& image = w.IMReadings->Picture();
    // Bars grow up from the baseline in rows of RowHeight. The checks look just inside row 9 (text
    // colour), just above row 9 (red) and above row 11 (the base colour).
    const int h = w.RowHeight(), base = w.Baseline();
    const QColor text = w.palette().color(QPalette::WindowText);
    // Waits until x = 19 shows the text colour at the baseline, so the sweep has drawn past the
    // first reading.
    EXPECT_TRUE(SpinUntil([&] { return QColor(image.pixel(1 + 6 * 3, base - 1)) == text; }));
    EXPECT_EQ(QColor(image.pixel(1, base - 9 * h + 1)), text);
    EXPECT_EQ(QColor(image.pixel(1, base - 9 * h - 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(1, base - 11 * h - 1)), w.palette().color(QPalette::Base));

    // Cancel ends the sweep and tunes back to the centre.
    w.BtnCancel->click();
    EXPECT_FALSE(w.StepTimer->isActive());
    // Cancel stops the step timer at once; the return to 14250000 Hz arrives through the event
    // loop.
    EXPECT_TRUE(SpinUntil([&] { return radio.freqHz == 14250000; }));
}

TEST_F(RadioWindows, PanoramaRightClickTunesToTheFrequencyUnderTheMouse)
{
    TKenwoodSim& radio = Start();
    TPanorama w;
    w.show();
    // 100 steps across: x = 60 is step 10, 40 kHz below the centre.
    QTest::mousePress(w.IMReadings, Qt::RightButton, {}, QPoint(60, 100));
    EXPECT_DOUBLE_EQ(w.F_Center->GetAsFloat(), 14210.0);
    EXPECT_TRUE(SpinUntil([&] { return radio.freqHz == 14210000; })) << radio.freqHz;
    // Releasing the right button puts the centre back to 14250.
    QTest::mouseRelease(w.IMReadings, Qt::RightButton, {}, QPoint(60, 100));
    EXPECT_DOUBLE_EQ(w.F_Center->GetAsFloat(), 14250.0);
}

} // namespace
