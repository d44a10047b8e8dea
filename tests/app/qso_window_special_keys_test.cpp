// Station > Special Keys CW/RTTY in the assembled program: the QSO window's function keys send
// the CW macros while the operator stays in real-time entry, from one QSO to the next and from
// spot to spot, and are the window's own keys again once the entry is left, the menu item
// showing which.
#include "station/windows/morse_kb.h"
#include "tests/app/qso_window_fixture.h"

#include <QLabel>

using namespace korval;
using test::QsoWindowKeys;

namespace {

const char* const kSpotLine = "DX de W3LPL:     14025.0  DL1ZZZ       CW up 2                        1140Z\r\n";

struct SpecialKeys : QsoWindowKeys {
    ScopedMessageRecorder told;  // whatever the program says meanwhile, answered at once

    // The program on a log of one QSO with the spot window up, in real-time entry with the CW
    // keyboard open and Special Keys CW/RTTY ticked. The keyer is slow, so that the macro of a
    // key stands whole in the keyboard's panel while its first letter is being sent.
    TPutoutW* StartInRealTimeWithSpecialKeys(bool cwKeyboard = true)
    {
        Config.SetOwnCall("K1KOR");
        Config.SetCwCharWpm(5);
        Config.SetCwSpacingWpm(5);
        TPutoutW* spots = StartWithSpots({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)}, kSpotLine);
        Key(Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(qso->EntryMode(), emRealTime);
        if (cwKeyboard) {
            qso->Action(TQSOForm::cmCwKeyboard)->trigger();
            EXPECT_NE(TMorseKb::Instance(), nullptr);
            qso->activateWindow();
        }
        SpecialKeysItem()->trigger();
        EXPECT_TRUE(SpecialKeysItem()->isChecked());
        qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
        Settle();
        return spots;
    }
    void TearDown() override
    {
        TMorseKb::CloseWindow();
        QsoWindowKeys::TearDown();
    }
    QAction* SpecialKeysItem() const { return qso->Action(TQSOForm::cmSpecialKeys); }
    // The text the CW keyboard shows as still to be sent; empty when it shows nothing.
    static std::string CwPanel()
    {
        TMorseKb* kb = TMorseKb::Instance();
        if (!kb)
            return "(no CW keyboard)";
        if (!QTest::qWaitFor([kb] { return !kb->KbInp->text().isEmpty(); }, 1000))
            return {};
        return kb->KbInp->text().toStdString();
    }
};

// ---- the next QSO keeps them

// The next QSO started by Add Real-time (Ctrl+R) on a call typed, or by a spot double-clicked in
// the spot window: Special Keys stays ticked, and F2 sends the "Reply" macro with the new call.
struct NextQsoCase {
    const char* name;
    bool fromSpot;
    const char* call;
};
struct NextQsoKeepsSpecialKeys : SpecialKeys, ::testing::WithParamInterface<NextQsoCase> {};

TEST_P(NextQsoKeepsSpecialKeys, AndF2SendsTheMacroForTheNewCall)
{
    TPutoutW* spots = StartInRealTimeWithSpecialKeys();
    ASSERT_NE(spots, nullptr);
    Type(fCall, "W1AW");
    if (GetParam().fromSpot) {
        ClickSpot(*spots, 1, true);
        Settle();
    } else {
        Key(Qt::Key_R, Qt::ControlModifier);
        ASSERT_EQ(qso->Field(fCall)->GetAsString(), "") << "a new entry";
        Type(fCall, GetParam().call);
    }
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), GetParam().call);
    EXPECT_TRUE(SpecialKeysItem()->isChecked());
    EXPECT_TRUE(SpecialKeysItem()->isEnabled());

    Key(Qt::Key_F2);
    EXPECT_EQ(CwPanel(), std::string(GetParam().call) + " DE K1KOR 599  ");
    EXPECT_TRUE(SpecialKeysItem()->isChecked());
    EXPECT_EQ(qso->EntryMode(), emRealTime);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), GetParam().call);
    for (const std::string& t : told.texts())
        EXPECT_EQ(t.find("Confirm/Label"), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(CtrlRAndSpot, NextQsoKeepsSpecialKeys,
                         ::testing::Values(NextQsoCase{"AddRealTime", false, "DL1XYZ"},
                                           NextQsoCase{"SpotDoubleClicked", true, "DL1ZZZ"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- leaving real-time entry ends them

// Escape ends the entry and the special keys with it, the item disabled until the next
// real-time entry; browsing to the first or last QSO and off-line entry leave them off, the item
// disabled too. Add Real-time offers the item again, unticked.
struct LeaveCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    int mode;  // the entry mode left in
};
struct LeavingRealTimeEndsSpecialKeys : SpecialKeys, ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingRealTimeEndsSpecialKeys, AndTheItemSaysSo)
{
    StartInRealTimeWithSpecialKeys();
    Type(fCall, "W1AW");
    Key(GetParam().key, GetParam().mods);
    ASSERT_EQ(qso->EntryMode(), GetParam().mode);
    EXPECT_FALSE(SpecialKeysItem()->isChecked());
    EXPECT_FALSE(SpecialKeysItem()->isEnabled());

    Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(SpecialKeysItem()->isEnabled()) << "offered again in real-time entry";
    EXPECT_FALSE(SpecialKeysItem()->isChecked());
}

INSTANTIATE_TEST_SUITE_P(
    EscapeBrowseOffline, LeavingRealTimeEndsSpecialKeys,
    ::testing::Values(LeaveCase{"Escape", Qt::Key_Escape, Qt::NoModifier, emIdle},
                      LeaveCase{"First", Qt::Key_Home, Qt::ControlModifier, emIdle},
                      LeaveCase{"Last", Qt::Key_End, Qt::ControlModifier, emIdle},
                      LeaveCase{"AddOffline", Qt::Key_O, Qt::ControlModifier, emOffline}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- nothing to send them to

// Special keys with neither the CW keyboard nor the RTTY terminal open (never opened, or the CW
// keyboard closed since): the first function key finds nobody to send its macro and gives the
// keys back to the window, and the menu item shows it unticked.
struct NoTerminalCase {
    const char* name;
    bool keyboardClosed;
};
struct SpecialKeysWithoutATerminal : SpecialKeys, ::testing::WithParamInterface<NoTerminalCase> {};

TEST_P(SpecialKeysWithoutATerminal, GoOffAtTheKeyAndTheItemUnticks)
{
    StartInRealTimeWithSpecialKeys(GetParam().keyboardClosed);
    if (GetParam().keyboardClosed) {
        TMorseKb::Instance()->close();
        Settle();
        ASSERT_EQ(TMorseKb::Instance(), nullptr);
        qso->activateWindow();
    }
    ASSERT_TRUE(SpecialKeysItem()->isChecked());
    Type(fCall, "W1AW");
    Key(Qt::Key_F2);
    EXPECT_FALSE(SpecialKeysItem()->isChecked());
    EXPECT_TRUE(SpecialKeysItem()->isEnabled()) << "to be ticked again once a terminal is open";
    EXPECT_EQ(qso->EntryMode(), emRealTime);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "W1AW");
}

INSTANTIATE_TEST_SUITE_P(NeverOpenedAndClosed, SpecialKeysWithoutATerminal,
                         ::testing::Values(NoTerminalCase{"NeverOpened", false},
                                           NoTerminalCase{"KeyboardClosed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
