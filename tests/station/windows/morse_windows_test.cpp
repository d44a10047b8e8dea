// The CW keyboard and CW parameters windows offscreen over a sender on a hand-run clock and a
// recording key line: speed keys, typed and function-key text, the marquee, settings cancelled
// only with OK, the check boxes that force each other, Tune and the speed measurement.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "entry/windows/ovc_numeric_field.h"
#include "logbook/config_record.h"
#include "platform/key_line.h"
#include "platform/message_dlg.h"
#include "platform/precise_clock.h"
#include "station/morse_sender.h"
#include "station/windows/button_frame.h"
#include "station/windows/morse_dialog.h"
#include "station/windows/morse_kb.h"

namespace korval {
namespace {

// Saves the global Config and sets the CW options these tests need. It then builds a sender on the
// hand-run clock whose line factory ignores the settings and always returns the one recording
// line, so every key change can be read back from `line`. TearDown undoes this in reverse order.
class MorseWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Config is global, so a copy is kept and written back in TearDown; each test can change
        // it freely.
        saved_ = Config;
        Config.SetCwKeyingInterface(2);
        Config.SetCwPttDelay(0);
        Config.SetCwImmediate(true);
        Config.SetCwEcho(true);
        // The recording line stamps events with the manual clock, so recorded times follow the
        // clock's steps, not wall time.
        line = std::make_shared<TRecordingKeyLine>([this] { return clock.NowNs(); });
        sender = std::make_unique<TMorseSender>(
            clock, [this](const TMorseSettings&, bool) { return line; }, nullptr, MorseSettingsFromConfig());
        // Registers the sender globally; the windows reach it through MorseSender().
        SetMorseSender(sender.get());
    }
    void TearDown() override
    {
        // The keyboard window is closed and its queued events run before the sender is destroyed;
        // the global pointer is cleared afterwards.
        TMorseKb::CloseWindow();
        QApplication::processEvents();
        sender.reset();
        SetMorseSender(nullptr);
        Config = saved_;
    }
    TMorseKb* OpenKb()
    {
        // Opened without a parent; waiting until the window is exposed makes the key events below
        // reach a shown window.
        TMorseKb* kb = TMorseKb::Open(nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(kb));
        return kb;
    }
    // Runs `body` on the CW parameters window once it is up (it runs modally).
    void OnDialog(std::function<void(TMorseDialog&)> body)
    {
        // Settings1Click runs the dialog modally and does not return until it closes. A zero timer
        // therefore fires inside that modal loop, when activeModalWidget is the dialog; the ASSERT
        // only leaves the lambda.
        QTimer::singleShot(0, [body] {
            auto* d = qobject_cast<TMorseDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            body(*d);
        });
    }

    TConfigRecord saved_;
    TManualClock clock;
    std::shared_ptr<TRecordingKeyLine> line;
    std::unique_ptr<TMorseSender> sender;
};

// A speed set before a key press, the key, and the speed both character and spacing WPM must have
// afterwards.
struct SpeedCase {
    int before, after;
    char key;
};
TEST_F(MorseWindowsTest, PlusAndMinusStepBothSpeedsWithinTheirLimits)
{
    TMorseKb* kb = OpenKb();
    // Steps are 2: 58 + gives 60, but 59 + stays at 59, so a step that would pass the upper limit
    // is refused rather than clamped. At the low end 7 - gives 5 and 6 - stays at 6.
    for (const SpeedCase& c : {SpeedCase{58, 60, '+'}, SpeedCase{59, 59, '+'}, SpeedCase{7, 5, '-'},
                               SpeedCase{6, 6, '-'}, SpeedCase{20, 22, '+'}}) {
        Config.SetCwCharWpm(c.before);
        Config.SetCwSpacingWpm(c.before);
        QTest::keyClick(kb, c.key);
        EXPECT_EQ(Config.CwCharWpm(), c.after) << c.before << " " << c.key;
        EXPECT_EQ(Config.CwSpacingWpm(), c.after) << c.before << " " << c.key;
    }
    EXPECT_EQ(kb->windowTitle(), QStringLiteral("CW Keyboard 21 WPM")) << "the effective speed of 22/22";
    EXPECT_EQ(sender->Timing().Dot, 56);
}

TEST_F(MorseWindowsTest, TypedCharactersAreQueuedUpperCasedOthersIgnored)
{
    TMorseKb* kb = OpenKb();
    // The typed lower case is queued upper-cased. Of the two trailing signs one is not queued and
    // Backspace takes the other back, so DL1ABC ends the text.
    QTest::keyClicks(kb, "cq de dl1abc?#");
    QTest::keyClick(kb, Qt::Key_Backspace);
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, QString::fromUtf8("ä"));
    QApplication::sendEvent(kb, &umlaut);
    // The buffer holds one byte per character: ä arrives upper-cased as the Latin-1 byte 0xC4.
    EXPECT_EQ(sender->BufferText(), "CQ DE DL1ABC\xC4");
    // The marquee follows the buffer on a timer of its own.
    (void)QTest::qWaitFor([&] { return kb->KbInp->text() == QString::fromUtf8("CQ DE DL1ABCÄ"); }, 5000);
    EXPECT_EQ(kb->KbInp->text(), QString::fromUtf8("CQ DE DL1ABCÄ")) << "the marquee shows the text to send";
}

TEST_F(MorseWindowsTest, FunctionKeysSendTheirMacroAndReportWhatDoesNotFit)
{
    // Macros are "label|text". Slot 0 is F1 and slot 8 is Ctrl+F1.
    Config.SetCwKey(0, "CQ|cq test");
    Config.SetCwKey(8, "TU|tu");
    TMorseKb* kb = OpenKb();
    // Function keys act on key release, not on press; the text is queued upper-cased with a
    // trailing blank.
    QTest::keyRelease(kb, Qt::Key_F1);
    EXPECT_EQ(sender->BufferText(), "CQ TEST ");
    QTest::keyRelease(kb, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(sender->BufferText(), "CQ TEST TU ");
    EXPECT_EQ(kb->ButtonFrame->SectionNumber(1), QStringLiteral("1"));
    EXPECT_EQ(kb->ButtonFrame->SectionLabel(1), QStringLiteral("CQ"));

    sender->ClearBuffer();
    sender->Step();
    // The buffer starts empty, and the 8-character macro "CQ TEST " added to the 250 Es loses its
    // last 3 characters. So BufferCapacity is 250 + 8 - 3 = 255.
    sender->QueueText(std::string(250, 'E'));
    ScopedMessageRecorder messages;
    kb->SendFunctionKey(1);
    EXPECT_EQ(sender->BufferText().size(), TMorseSender::BufferCapacity);
    // Said in the notice line, which takes no keys; no box.
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(kb->KbNotice->text().contains(QStringLiteral("The send buffer is full: the last 3 characters were not queued")))
        << kb->KbNotice->text().toStdString();
    // Gone once the buffer is emptied.
    kb->StopSending1Click();
    EXPECT_FALSE(kb->KbNotice->text().contains(QStringLiteral("send buffer is full"))) << kb->KbNotice->text().toStdString();
}

// The window's settings are heard at once (the sender keys by them) but reach the configuration
// only with OK, and then only those the operator changed: a speed changed meanwhile by another
// path (the keyboard's +) stays. Cancel leaves the configuration as it was and the sender keys
// by it again.
TEST_F(MorseWindowsTest, SettingsReachTheConfigurationOnlyWithOk)
{
    TMorseKb* kb = OpenKb();
    const TConfigRecord before = Config;
    // `before` is captured by value because the body runs later, inside the dialog's modal loop.
    OnDialog([before](TMorseDialog& d) {
        d.F_speed->SetAsInteger(12);
        // Each change handler is called directly after its field is set.
        d.F_speedChange();
        d.F_weight->SetAsInteger(150);
        d.F_weightChange();
        // Turns the marquee and show-function-keys check boxes, both of which Cancel must also
        // undo.
        QTest::mouseClick(d.F_Marquee, Qt::LeftButton);
        QTest::mouseClick(d.F_ShowFunc, Qt::LeftButton);
        EXPECT_EQ(MorseSender()->Settings().charWpm, 12) << "the operator hears the speed he sets";
        EXPECT_EQ(MorseSender()->Settings().spacingWpm, 12) << "the spacing follows a lower character speed";
        EXPECT_TRUE(Config == before) << "nothing in the configuration before OK";
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
    // Returns only after the timer body has clicked Cancel.
    kb->Settings1Click();
    EXPECT_TRUE(Config == before);
    EXPECT_EQ(sender->Timing().Dot, 61) << "the sender keys by the configuration again";

    OnDialog([](TMorseDialog& d) {
        d.F_weight->SetAsInteger(80);
        d.F_weightChange();
        // Written straight to Config to stand for the keyboard's + while the dialog is open; OK
        // must not overwrite it.
        Config.SetCwCharWpm(24);  // the keyboard's + while the window is up
        QTest::mouseClick(d.OkBtn, Qt::LeftButton);
    });
    kb->Settings1Click();
    EXPECT_EQ(Config.CwWeight(), 80);
    EXPECT_EQ(Config.CwCharWpm(), 24);
    // Still 20: the 12 set in the cancelled session did not stick, and this session changed only
    // the weight.
    EXPECT_EQ(Config.CwSpacingWpm(), 20);
    EXPECT_EQ(sender->Settings().weight, 80);
    EXPECT_EQ(sender->Settings().charWpm, 24);
}

TEST_F(MorseWindowsTest, MarqueeAndImmediateForceEachOther)
{
    // Built directly, without the keyboard window; accept() is the same as OK.
    TMorseDialog d;
    d.show();
    // Both start checked because SetUp turned on CwEcho, which the marquee box shows, and
    // CwImmediate.
    ASSERT_TRUE(d.F_Marquee->isChecked() && d.F_Immediate->isChecked());
    QTest::mouseClick(d.F_Immediate, Qt::LeftButton);
    EXPECT_TRUE(d.F_Marquee->isChecked());
    QTest::mouseClick(d.F_Marquee, Qt::LeftButton);
    EXPECT_TRUE(d.F_Immediate->isChecked()) << "marquee off turns immediate on";
    QTest::mouseClick(d.F_Immediate, Qt::LeftButton);
    EXPECT_TRUE(d.F_Marquee->isChecked()) << "immediate off turns the marquee on";
    QTest::mouseClick(d.F_Immediate, Qt::LeftButton);
    QTest::mouseClick(d.F_Marquee, Qt::LeftButton);
    // Over the whole sequence, unchecking either box while the other is off turns the other on, so
    // the two are never both off.
    EXPECT_TRUE(d.F_Immediate->isChecked());
    d.accept();
    // Accepted with the marquee off and immediate forced on.
    EXPECT_FALSE(Config.CwEcho());
    EXPECT_TRUE(Config.CwImmediate());
}

TEST_F(MorseWindowsTest, SpeedOutsideItsRangeIsNotStored)
{
    TMorseDialog d;
    d.show();
    // 0 lies outside the range of both fields; accept() keeps the values Config already had.
    d.F_speed->SetAsInteger(0);
    d.F_speedChange();
    d.F_Tone->SetAsInteger(0);
    d.F_ToneChange();
    d.accept();
    EXPECT_EQ(Config.CwCharWpm(), 20);
    EXPECT_EQ(Config.CwSideToneHz(), 850);
}

TEST_F(MorseWindowsTest, TuneKeysUntilStoppedClosedOrTimedOut)
{
    // Interface 1 offers nothing to key.
    Config.SetCwKeyingInterface(1);
    {
        TMorseDialog d;
        d.show();
        EXPECT_FALSE(d.TuneBtn->isEnabled()) << "nothing to key without an interface";
        d.reject();
    }
    Config.SetCwKeyingInterface(2);
    TMorseDialog d;
    d.show();
    ASSERT_TRUE(d.TuneBtn->isEnabled());
    QTest::mouseClick(d.TuneBtn, Qt::LeftButton);
    // Last() is the latest event on the recording line: key down while tuning.
    EXPECT_TRUE(line->Last().key);
    EXPECT_EQ(d.TuneBtn->text(), QStringLiteral("&Stop"));
    QTest::mouseClick(d.TuneBtn, Qt::LeftButton);
    EXPECT_FALSE(line->Last().key);

    QTest::mouseClick(d.TuneBtn, Qt::LeftButton);
    d.reject(); // closing while tuning releases the key
    EXPECT_FALSE(line->Last().key);

    // The manual clock is never advanced here, so the 50 ms limit runs on real time; the wait
    // below allows 2 s for it.
    d.SetTuneLimitMs(50);
    // Shown again after the reject above.
    d.show();
    QTest::mouseClick(d.TuneBtn, Qt::LeftButton);
    EXPECT_TRUE(line->Last().key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !line->Last().key; }, 2000)) << "a forgotten carrier ends by itself";
    EXPECT_FALSE(d.Tuning());
    d.reject();
}

TEST_F(MorseWindowsTest, MeasureShowsTheSpeedAndHoldsTheWindowOpenMeanwhile)
{
    TMorseDialog d;
    d.show();
    QTest::mouseClick(d.CalibrateBtn, Qt::LeftButton);
    // While measuring, the button stays disabled and reject() does not close the window.
    EXPECT_FALSE(d.CalibrateBtn->isEnabled());
    d.reject();
    EXPECT_TRUE(d.isVisible()) << "the window stays while measuring";
    sender->Start(); // the hand-run clock makes the two words take no real time
    // The button turns back on when the measurement is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.CalibrateBtn->isEnabled(); }, 5000));
    EXPECT_NEAR(d.F_measured->GetAsFloat(), 19.7, 0.05);
    EXPECT_EQ(d.F_measured->GetDisplayString(), "19.7");
    d.reject();
    EXPECT_FALSE(d.isVisible());
}

} // namespace
} // namespace korval
