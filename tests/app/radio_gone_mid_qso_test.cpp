// A radio lost or found while a QSO is typed changes neither the fields' Tab order nor what Tab
// reaches until that QSO is logged or given up. The main window as app/ creates it over a
// simulated radio on a pseudo-terminal, on 15 m CW; real-time entry; a call begun, then the
// radio's cable pulled (the pseudo-terminal goes away) or Radio > Start Radio; the QSO typed on
// with the Tabs it began with and "579": logged with 579. The next QSO follows the radio as it is
// now: where the operator's habit puts "579" into the mode box, which does not take it, the QSO is
// not logged over the keys, the box says so (no box takes the keys), and once Backspace takes
// them back it is logged as typed. At an operator's rhythms; the log as saved and read again.
#include "app/main_form.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/qso_form.h"
#include "platform/windows/win1252.h"
#include "station/windows/radio_control.h"
#include "tests/app/main_form_radio.h"
#include "tests/app/operator_typing.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

namespace {

struct TRhythm {
    const char* name;
    int pace;     // ms a key
    int pauseMs;  // before the Tabs and before the Return
    int returns;  // Returns that end each QSO, 300 ms apart
};

const TRhythm kRhythms[] = {
    {"StraightOn", 35, 0, 1},
    {"AfterAPauseOfASecond", 35, 1000, 1},
    {"ReturnAgainAndAgain", 35, 0, 3},
};

enum TChange { chLost, chFound };

std::vector<TStroke> Keys(Qt::Key key, int count)
{
    return std::vector<TStroke>(static_cast<std::size_t>(count), TStroke{key, 0, Qt::NoModifier});
}

class RadioGoneMidQso : public MainFormWithRadio, public ::testing::WithParamInterface<std::tuple<TChange, int>> {
protected:
    // The radio's cable pulled: the pseudo-terminal goes, and the next polls find no radio.
    void PullTheCable()
    {
        sim->Stop();
        ::close(master);
        master = -1;
        for (int i = 0; i < 10 && Radio(); ++i)
            Tick(PollMs);
        Spin(50);
    }
    // The keys that end a QSO: its report, then Return (again and again in that rhythm).
    static std::vector<TStroke> ReportAndReturn(const TRhythm& r)
    {
        std::vector<TStroke> keys = Strokes("579") + After(r.pauseMs, {TStroke{Qt::Key_Return, 0, Qt::NoModifier}});
        for (int i = 1; i < r.returns; ++i)
            keys = keys + After(300 - r.pace, Keys(Qt::Key_Return, 1));
        return keys;
    }
    std::string NoticeOf(TQSOForm& qso, int field)
    {
        auto* n = qso.findChild<QLabel*>(QString::fromLatin1(QsoFieldName(field)) + QStringLiteral("Notice"));
        return n && n->isVisible() ? ToWin1252(n->text()) : std::string();
    }
};

TEST_P(RadioGoneMidQso, KeepsTheTabOrderOfTheQsoBeingTyped)
{
    const auto [change, r] = GetParam();
    const TRhythm& rhythm = kRhythms[r];
    Config.SetWarnUnsavedQso(false);
    Config.SetDefaultMode(mdCW);
    TKenwoodSim& radio = StartSim<TKenwoodSim>("Kenwood TS-590S");
    radio.freqHz = 21025000;
    radio.modeCode = 3;  // CW
    TQSOForm& qso = Show();
    ASSERT_NE(Radio(), nullptr);
    while (qso.WindowSize() != TQSOForm::kLargestWindowSize)
        qso.Action(TQSOForm::cmNextWindowSize)->trigger();
    if (change == chFound) {
        form->FlipRadio1->trigger();  // Stop Radio: the QSO begins without one
        Spin(50);
        ASSERT_EQ(Radio(), nullptr);
    }
    qso.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qso));
    qso.Control(fCall)->setFocus(Qt::OtherFocusReason);
    OperatorMessageBoxes boxes(true);

    TypeAtSpeed(std::vector<TStroke>{{Qt::Key_R, 0, Qt::ControlModifier}} + Strokes("PY2A"), rhythm.pace);
    Spin(50);
    ASSERT_EQ(qso.EntryMode(), emRealTime);
    // Tab from the call to RST sent: Prefix, Date, Time, and Mode and Band unless the radio sets them.
    const int tabsBegun = change == chLost ? 4 : 6;
    const int tabsNext = change == chLost ? 6 : 4;
    if (change == chLost) {
        ASSERT_EQ(BandName(qso.Entry().GetBand()), "15m");
        PullTheCable();
        ASSERT_EQ(Radio(), nullptr) << "the radio is still there";
    } else {
        form->FlipRadio1->trigger();  // Start Radio
        ASSERT_TRUE(SpinUntil([] { return Radio() != nullptr; }));
        Tick(PollMs);
    }
    // The QSO being typed keeps its boxes and its Tab order.
    EXPECT_EQ(qso.Control(fMode)->isEnabled(), change == chFound);
    EXPECT_EQ(qso.Control(fBand)->isEnabled(), change == chFound);

    TypeAtSpeed(Strokes("BC") + After(rhythm.pauseMs, Keys(Qt::Key_Tab, tabsBegun)) + ReportAndReturn(rhythm),
                rhythm.pace);
    ASSERT_EQ(CurrentLog()->Count(), 1) << "the QSO begun is not logged";
    EXPECT_EQ(CurrentLog()->At(0)->RstSent, 579);

    // The next QSO follows the radio as it is now.
    EXPECT_EQ(qso.Control(fMode)->isEnabled(), change == chLost);
    if (change == chLost) {
        // Typed with the Tabs of the QSO before: "579" goes into the mode box, which does not take
        // it. The QSO waits, and the box says why.
        TypeAtSpeed(Strokes("PY2BBB") + After(rhythm.pauseMs, Keys(Qt::Key_Tab, tabsBegun)) + ReportAndReturn(rhythm),
                    rhythm.pace);
        EXPECT_EQ(CurrentLog()->Count(), 1) << "logged over the keys the mode box did not take";
        EXPECT_EQ(QApplication::focusWidget(), qso.Control(fMode));
        EXPECT_EQ(qso.Wheel(fMode)->GetText(), "CW");
        EXPECT_EQ(NoticeOf(qso, fMode), "Mode: no choice begins with \"579\": it stays CW. The QSO is not logged while "
                                        "\"579\" stands here: Backspace takes it back.");
        TypeAtSpeed(After(rhythm.pauseMs, Keys(Qt::Key_Backspace, 1)) + Keys(Qt::Key_Tab, 2) + ReportAndReturn(rhythm),
                    rhythm.pace);
        EXPECT_EQ(NoticeOf(qso, fMode), "");
    } else {
        TypeAtSpeed(Strokes("PY2BBB") + After(rhythm.pauseMs, Keys(Qt::Key_Tab, tabsNext)) + ReportAndReturn(rhythm),
                    rhythm.pace);
    }
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    form->Save1Click();
    TQsoData saved(CurrentLog()->FileName);
    ASSERT_TRUE(LoadLogFileInto(saved, CurrentLog()->FileName, true, 3));
    ASSERT_EQ(saved.Count(), 2) << ::testing::PrintToString(messages.texts());
    for (const TQsoRecord* q : saved.Qsos()) {
        EXPECT_EQ(q->RstSent, 579) << q->Call.str();
        EXPECT_EQ(BandName(q->Band), "15m") << q->Call.str();
        EXPECT_EQ(q->Mode, mdCW) << q->Call.str();
    }
    const TQsoRecord* first = saved.At(0)->Call.view() == "PY2ABC" ? saved.At(0) : saved.At(1);
    EXPECT_EQ(first->Call.view(), "PY2ABC");
    // The QSO made on the radio's frequency keeps it, also when the radio went while it was typed.
    if (change == chLost) {
        EXPECT_EQ(NoteText(first->Note), "Freq=21.025000");
    }
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<TChange, int>>& info)
{
    return std::string(std::get<0>(info.param) == chLost ? "CablePulled" : "RadioStarted") + "_" +
           kRhythms[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(ChangesByRhythms, RadioGoneMidQso,
                         ::testing::Combine(::testing::Values(chLost, chFound),
                                            ::testing::Range(0, static_cast<int>(std::size(kRhythms)))),
                         RowName);

} // namespace
