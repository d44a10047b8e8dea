// Spots announced in Morse in the assembled program, while the operator sends in the CW
// keyboard: the announcement goes from the cluster's spot through the announcer's thread to the
// keyer, apart from the operator's text, so the keyboard's Backspace takes the operator's own
// letters and what is typed after it is sent as typed.
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "station/windows/putout_window.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

using namespace korval;
using test::Strokes;

namespace {

struct CwAnnouncements : test::QsoWindowKeys {
    void TearDown() override
    {
        TMorseKb::CloseWindow();
        QsoWindowKeys::TearDown();
    }
};

// The keyer at 5 WPM, so that what is typed stands in its buffer while the first letter goes
// out. "CQ DE K1KOR" typed in the CW keyboard, a spot of DL2YYY comes in from the cluster and is
// announced in Morse, then two Backspaces and F1 ("TU"). The Backspaces took the operator's "OR",
// not the announcement's "> ", whose "<" would have left keying off for everything after it.
TEST_F(CwAnnouncements, BackspaceInTheCwKeyboardTakesTheOperatorsLettersNotTheAnnouncement)
{
    soundDevice = "korval_missing_sound_device";
    Config.SetOwnCall("K1KOR");
    Config.SetCwCharWpm(5);
    Config.SetCwSpacingWpm(5);
    Config.SetCwKey(0, "TU|TU");
    Config.SetAnnounceLevel(4);
    Config.SetAnnounceContent(0); // the spot of the start beeps; the one that comes later is sent in Morse
    TPutoutW* spots = StartWithSpots({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)},
                                     "DX de W3LPL:     14025.0  DL1ZZZ       CW up 2                        1140Z\r\n");
    ASSERT_NE(spots, nullptr);
    Config.SetAnnounceContent(1);
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    TMorseKb* kb = TMorseKb::Instance();
    ASSERT_NE(kb, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(kb));
    test::OperatorMessageBoxes boxes;
    // The keys go where the window system sends them: wait until that is the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([kb] { return QGuiApplication::focusWindow() == kb->windowHandle(); }));
    test::TypeAtSpeed(Strokes("cq de k1kor"), 90);
    ASSERT_EQ(MorseSender()->BufferText(), "CQ DE K1KOR");

    const std::size_t before = spots->List().spots().size();
    spots->AddPendingLine("DX de W3LPL:     14030.0  DL2YYY       CW                             1141Z");
    form->AppIdle();
    ASSERT_EQ(spots->List().spots().size(), before + 1);
    Settle(300); // the announcer's thread hands the announcement to the keyer

    ASSERT_TRUE(kb->isActiveWindow());
    test::TypeAtSpeed(std::vector<test::TStroke>{} + Qt::Key_Backspace + Qt::Key_Backspace + Qt::Key_F1, 90);
    EXPECT_EQ(MorseSender()->BufferText(), "CQ DE K1KTU ");
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
}

} // namespace
