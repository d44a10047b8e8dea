// What the operator confirmed in the settings survives a crash: the program started, a CW function
// key edited and confirmed with OK, Log > Contest Mode switched on and the QSO window made one line
// taller with F5, a second of the program's clock, then kill -9; the next start has them all.
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "exchange/windows/contest_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include "station/morse_sender.h"
#include "station/windows/button_frame.h"
#include "station/windows/morse_kb.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/app/run_until_killed.h"
#include "tests/event_loop.h"

#include <csignal>
#include <unistd.h>

using namespace korval;

namespace {

struct SettingsKept : test::QsoWindowKeys {};

constexpr const char* kChildHome = "KORVAL_SETTINGS_KEPT_HOME";

// The run that is killed: a process of its own (this test program again, told by the variable
// which home to work in), as a fork of a program whose Qt threads already run could wait on them
// for ever. Every step through the program's own windows and keys, then kill -9.
TEST_F(SettingsKept, KilledRun)
{
    const char* childHome = std::getenv(kChildHome);
    if (!childHome)
        GTEST_SKIP() << "started by WhatWasConfirmedIsOnDiskBeforeACrash";
    test::ScopedHome there{childHome};
    file = std::string(childHome) + "/SAVE/KEYS.KVL";
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    TMorseKb* kb = TMorseKb::Instance();
    ASSERT_NE(kb, nullptr);
    if (!kb->ShowFunctionKeys1->isChecked())
        kb->ShowFunctionKeys1->trigger();
    bool edited = false;
    test::WithModal<TPacketKeysDialog>([&] { kb->EditFunctionKeys1->trigger(); },
                                       [&](TPacketKeysDialog& d) {
                                           test::ReadTheBox();
                                           TOvcSimpleField* f3 = d.F_Key[2];
                                           QTest::mouseClick(f3, Qt::LeftButton);
                                           f3->SelectAll();
                                           QTest::keyClicks(f3, "Rpt|%@ 5NN");
                                           QTest::mouseClick(d.Button1, Qt::LeftButton);
                                           edited = true;
                                       });
    ASSERT_TRUE(edited);
    TMorseKb::CloseWindow();
    test::WithModal<TContestDialog>([&] { qso->Action(cmContestMode)->trigger(); },
                                    [](TContestDialog& d) {
                                        QTest::mouseClick(d.F_enabled, Qt::LeftButton, {},
                                                          QPoint(6, d.F_enabled->height() / 2));
                                        QTest::mouseClick(d.F_seqnr, Qt::LeftButton);
                                        d.F_seqnr->SelectAll();
                                        QTest::keyClicks(d.F_seqnr, "1");
                                        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
                                    });
    ASSERT_TRUE(Config.ContestMode());
    Settle();
    qso->activateWindow();
    Key(Qt::Key_F5);
    Second();
    Second();
    raise(SIGKILL);
}

TEST_F(SettingsKept, WhatWasConfirmedIsOnDiskBeforeACrash)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    const int sizeAfter = (Config.QsoWindowSize() + 1) % TQSOForm::kWindowSizeCount;
    ASSERT_NO_FATAL_FAILURE(test::RunUntilKilled("SettingsKept.KilledRun", kChildHome, home.path()));

    // The next start, on the settings as the killed run left them on disk.
    Config = TConfigRecord();
    LoadConfiguration();
    EXPECT_EQ(Config.CwKey(2), "Rpt|%@ 5NN");
    EXPECT_TRUE(Config.ContestMode());
    Config.SetWarnUnsavedQso(false);
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    EXPECT_EQ(qso->WindowSize(), sizeAfter);
}

} // namespace
