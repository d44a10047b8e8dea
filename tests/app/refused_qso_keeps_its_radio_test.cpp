// A real-time QSO whose post the program refused, with a simulated radio on a pseudo-terminal
// turned to the next station while the refusal is up: the QSO keeps the band, mode, frequency and
// reports it had at its Return while the operator mends it, and the radio's reading goes to the
// QSO after it. The program's own box, the keys typed into the main window as app/ creates it,
// the log checked as saved and loaded again.
#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_base_field.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/qso_form.h"
#include "platform/windows/message_box.h"
#include "platform/windows/win1252.h"
#include "station/windows/radio_control.h"
#include "tests/app/main_form_radio.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

namespace {

class RefusedQsoAndRadio : public MainFormWithRadio {
protected:
    void SetUp() override
    {
        MainFormWithRadio::SetUp();
        Config.SetWarnUnsavedQso(false);
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        Spin(10);
    }
    static void Keys(const char* text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        Spin(10);
    }
};

TEST_F(RefusedQsoAndRadio, KeepsWhatItHadAtItsReturnWhileTheRadioTurns)
{
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    radio.freqHz = 7150000;
    radio.modeCode = 1;  // LSB
    TQSOForm& qso = Show();
    ASSERT_NE(Radio(), nullptr);
    // Every row in reach of the Tab key.
    while (qso.WindowSize() != TQSOForm::kLargestWindowSize)
        qso.Action(TQSOForm::cmNextWindowSize)->trigger();
    qso.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qso));
    qso.Control(fCall)->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso.EntryMode(), emRealTime);
    Spin(50);
    ASSERT_EQ(BandName(qso.Entry().GetBand()), "40m");
    ASSERT_EQ(qso.Entry().GetMode(), mdSSB);

    // The program's own box; while it is up the operator turns the radio to the next station and
    // the poll reads it; then he reads the box and clicks OK.
    std::vector<std::string> boxes;
    TMessageHandler previous = SetMessageHandler([&](const TMessageRequest& req) {
        boxes.push_back(req.text);
        QTimer::singleShot(100, qApp, [&] {
            radio.freqHz = 14025000;
            radio.modeCode = 3;  // CW
            Tick(PollMs);
            Tick(PollMs);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->buttons().value(0)->click();
        });
        return ShowMessageBox(req);
    });
    Keys("OK1ABC");
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Tab);
    Keys("599");
    const int typedInto = qso.Entry().Fields.Text[fRstr] == "599" ? fRstr : fRsts;
    ASSERT_EQ(qso.Entry().Fields.Text[typedInto], "599");
    Key(Qt::Key_Return);
    ASSERT_EQ(boxes, std::vector<std::string>{"Invalid Combination of Mode and RST"});
    SetMessageHandler(previous);

    // The operator reads his QSO again while the radio is polled: it is as it was at its Return.
    for (int i = 0; i < 3; ++i)
        Tick(PollMs);
    EXPECT_EQ(BandName(qso.Entry().GetBand()), "40m");
    EXPECT_EQ(qso.Entry().GetMode(), mdSSB);
    EXPECT_EQ(qso.Wheel(fBand)->GetText(), "40m");
    EXPECT_EQ(qso.Wheel(fMode)->GetText(), "SSB");
    EXPECT_EQ(qso.Field(typedInto)->GetEditString(), "599");
    EXPECT_EQ(qso.Field(typedInto == fRstr ? fRsts : fRstr)->GetEditString(), "59");

    // Mended where the caret stands, and logged as made.
    // (A box closed offscreen does not hand the activation back by itself.)
    qso.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qso));
    ASSERT_EQ(qso.focusWidget(), qso.Control(typedInto));
    Key(Qt::Key_A, Qt::ControlModifier);
    Keys("59");
    Tick(PollMs);
    Key(Qt::Key_Return);
    // The next QSO is on the radio's band and mode.
    Tick(PollMs);
    EXPECT_EQ(BandName(qso.Entry().GetBand()), "20m");
    EXPECT_EQ(qso.Entry().GetMode(), mdCW);
    EXPECT_EQ(qso.Entry().Fields.Text[fRsts], "599");

    form->Save1Click();
    TQsoData saved(CurrentLog()->FileName);
    ASSERT_TRUE(LoadLogFileInto(saved, CurrentLog()->FileName, true, 3));
    ASSERT_EQ(saved.Count(), 1) << ::testing::PrintToString(messages.texts());
    const TQsoRecord* q = saved.At(0);
    EXPECT_EQ(q->Call.view(), "OK1ABC");
    EXPECT_EQ(BandName(q->Band), "40m");
    EXPECT_EQ(q->Mode, mdSSB);
    EXPECT_EQ(q->RstSent, 59);
    EXPECT_EQ(q->RstRcvd, 59);
    EXPECT_EQ(NoteText(q->Note), "Freq=7.150000");
}

} // namespace
