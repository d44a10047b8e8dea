// What a settings dialog shows is the settings only once the operator confirms it, and then only
// what he changed there. The program started; the rotator window opened and a band rule changed
// in it, left open; Preferences opened, the QSO window made taller meanwhile (its height is the
// record's at once), an address line typed, "Save Changes and Exit"; the label editor opened,
// Custom1 given 5 labels across, the QSO window taller again, Cancel; the label editor again,
// 5 across, Preview refused ("... 13.813 inches wide, the page only 8.500"), two seconds of the
// program's clock (its settings write), then kill -9 with the editor and the rotator window still
// open. KORVAL.CFG as read back: the address and the window height last set are there, the
// layout and the band rule never confirmed are not, and the next start opens the QSO window as
// tall as it was left.
#include "entry/windows/ovc_base_field.h"
#include "exchange/label_layout.h"
#include "exchange/windows/label_windows.h"
#include "grids/windows/ovc_notebook.h"
#include "reference/windows/setup/setup_dialog.h"
#include "station/windows/rotate_form.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/app/run_until_killed.h"
#include "tests/event_loop.h"

#include <QComboBox>
#include <QSpinBox>

#include <csignal>
#include <unistd.h>

using namespace korval;

namespace {

constexpr const char* kChildHome = "KORVAL_DIALOG_SETTINGS_HOME";
constexpr const char* kAddress = "12 Harbour Road";
constexpr int kRuleBand = 5;

struct DialogSettingsKept : test::QsoWindowKeys {
    // The QSO window dragged taller with the mouse until it snaps to the next size; that size.
    int Taller()
    {
        const int was = qso->WindowSize();
        for (int h = qso->height() + 4; qso->WindowSize() == was && h < 3000; h += 4) {
            qso->resize(qso->width(), h);
            Settle(2);
        }
        Settle();
        return qso->WindowSize();
    }
    // A choice box answered with the keyboard: line (0 the first) of its list.
    static void Choose(TWheelx* box, int line)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < line; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        if (box->Dropped())
            QTest::keyClick(box, Qt::Key_Return);
        Settle(5);
    }
    // The label editor's Custom1 given five labels across, typed.
    static void FiveAcross(TLabelEditor& e)
    {
        test::ReadTheBox();
        e.CBW->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(e.CBW, Qt::Key_Home);
        ASSERT_EQ(e.CBW->currentText(), QStringLiteral("Custom1"));
        QTest::mouseClick(e.F_NumAcross, Qt::LeftButton);
        QTest::keyClick(e.F_NumAcross, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e.F_NumAcross, "5");
        Settle(5);
        ASSERT_EQ(e.F_NumAcross->value(), 5);
    }
};

// The run that is killed: a process of its own (this test program again, told by the variable
// which home to work in), as a fork of a program whose Qt threads already run could wait on them.
TEST_F(DialogSettingsKept, KilledRun)
{
    const char* childHome = std::getenv(kChildHome);
    if (!childHome)
        GTEST_SKIP() << "started by OnlyWhatWasConfirmedIsOnDiskAfterACrash";
    test::ScopedHome there{childHome};
    file = std::string(childHome) + "/SAVE/KEYS.KVL";
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    ScopedMessageRecorder told;

    qso->Action(TQSOForm::cmRotatorParameters)->trigger();
    TRotateForm* rotator = RotatorControl().RotateForm();
    ASSERT_NE(rotator, nullptr);
    Choose(rotator->F_Band, kRuleBand - 1);
    Choose(rotator->F_Status, 3);  // "Reverse"
    ASSERT_EQ(rotator->Shown().rules[kRuleBand], 3);

    int size = qso->WindowSize();
    test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& d) {
        test::ReadTheBox();
        size = Taller();
        d.SetupNoteBook->SetPageIndex(TSetupDialog::pgPersonal);
        auto* line = dynamic_cast<TOvcBaseEntryField*>(d.Control("Personal_Addr3"));
        ASSERT_NE(line, nullptr);
        QTest::mouseClick(line, Qt::LeftButton);
        line->SelectAll();
        QTest::keyClicks(line, kAddress);
        d.Savechangesandexit1->trigger();
    });
    EXPECT_EQ(Config.QsoWindowSize(), size);
    EXPECT_EQ(Config.AddressLine(2), kAddress);

    test::WithModal<TLabelEditor>([&] { form->Labeldefinitions1->trigger(); }, [&](TLabelEditor& e) {
        FiveAcross(e);
        size = Taller();
        QTest::mouseClick(e.BtnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(Config.QsoWindowSize(), size);

    test::WithModal<TLabelEditor>([&] { form->Labeldefinitions1->trigger(); }, [&](TLabelEditor& e) {
        FiveAcross(e);
        QTest::mouseClick(e.BtnPreview, Qt::LeftButton);
        Settle();
        ASSERT_FALSE(told.texts().empty());
        EXPECT_NE(told.texts().back().find("13.813 inches wide, the page only 8.500"), std::string::npos)
            << told.texts().back();
        Second();
        Second();
        raise(SIGKILL);
    });
}

TEST_F(DialogSettingsKept, OnlyWhatWasConfirmedIsOnDiskAfterACrash)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    const int across = CustomLabelLayout(Config, 0).NumAcross;
    ASSERT_NE(across, 5);
    const int sizeBefore = Config.QsoWindowSize();
    ASSERT_LE(sizeBefore + 2, TQSOForm::kWindowSizeCount - 1);
    ASSERT_NO_FATAL_FAILURE(test::RunUntilKilled("DialogSettingsKept.KilledRun", kChildHome, home.path()));

    // KORVAL.CFG as the killed run left it.
    Config = TConfigRecord();
    LoadConfiguration();
    EXPECT_EQ(Config.AddressLine(2), kAddress) << "confirmed in Preferences";
    EXPECT_EQ(CustomLabelLayout(Config, 0).NumAcross, across) << "never confirmed with OK";
    EXPECT_EQ(Config.RotatorRule(kRuleBand), 0) << "never confirmed with OK";
    EXPECT_EQ(Config.QsoWindowSize(), sizeBefore + 2) << "the height as the operator left it";
    Config.SetWarnUnsavedQso(false);
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    EXPECT_EQ(qso->WindowSize(), sizeBefore + 2);
}

} // namespace
