// A QSO is checked for the awards as it is saved, with the call it is saved with. "Warn if QSO not
// saved" ticked; real-time entry; `1234` Return ("Bad Callsign", read and answered by Return); the
// call mended by Ctrl+A and `PY0SP` (an entity the log does not have) and the entry left with
// Escape: "Save the QSO you just added?" answered Yes by Return. The question takes the focus from
// the call field, and the window gets it back from the window manager only after the answer was
// acted on, so the call's exit never ran for PY0SP: the QSO must still be saved with PY0SP's own
// lookup and verdict ("Valid", counted for DXCC), not with the "Invalid" the entry showed before a
// call was taken in. Driven at an operator's rhythms, keys where the focus is, the program's own
// boxes; the log as saved and read again.
#include "logbook/call_lookup.h"
#include "logbook/country_db.h"
#include "logbook/qso_lookup.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

using namespace korval;
using test::After;
using test::Strokes;
using test::TStroke;

namespace {

struct TRhythm {
    const char* name;
    int pace;            // ms a key
    int readMs;          // a box read, then answered
    int pauseMs;         // before each part of the keys
    int answerReturns;   // Returns that answer the last question, every 350 ms after it came
};

const TRhythm kRhythms[] = {
    {"StraightOn", 35, 700, 0, 1},
    {"AfterAPauseOfASecond", 35, 1000, 1000, 1},
    {"ReturnAgainAndAgain", 35, 700, 0, 3},
};

struct AwardVerdictOfTheSavedCall : test::QsoWindowKeys, ::testing::WithParamInterface<TRhythm> {};

TEST_P(AwardVerdictOfTheSavedCall, IsTheCallsOwn)
{
    const TRhythm& rhythm = GetParam();
    Config.SetWarnUnsavedQso(true);
    Start({Qso("UA8TCX", CountryNumberOfPrefix("UA9"), 5, mdCW)});
    test::OperatorMessageBoxes boxes(true);
    const TStroke ret{Qt::Key_Return, 0, Qt::NoModifier};

    std::vector<TStroke> keys{{Qt::Key_R, 0, Qt::ControlModifier}};
    keys = keys + After(rhythm.pauseMs, Strokes("1234")) + std::vector<TStroke>{ret} + After(rhythm.readMs, {ret}) +
           After(rhythm.pauseMs, {{Qt::Key_A, 0, Qt::ControlModifier}}) + Strokes("PY0SP") +
           After(rhythm.pauseMs, {{Qt::Key_Escape, 0, Qt::NoModifier}});
    // The question answered: by one Return once it is read, or by Returns every 350 ms (the first
    // in its first moments is not taken; one after it has been answered reaches the next entry).
    for (int i = 0; i < rhythm.answerReturns; ++i)
        keys = keys + After(rhythm.answerReturns == 1 ? rhythm.readMs : 350 - rhythm.pace, {ret});
    test::TypeAtSpeed(keys, rhythm.pace);

    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Bad Callsign", "Save the QSO you just added?"}));
    EXPECT_EQ(boxes.unanswered(), 0);

    const auto saved = SavedLog();
    const TQsoRecord* q = Find(*saved, "PY0SP");
    ASSERT_NE(q, nullptr) << "not saved";
    TQsoRecord look;
    look.Call.assign("PY0SP");
    look.Date = q->Date;
    QsoLookup().LookupCall(look);
    ASSERT_NE(look.Country, 0);
    EXPECT_EQ(q->Country, look.Country);
    EXPECT_EQ(q->Zone, look.Zone);
    EXPECT_TRUE(q->HasFlag(qfValidForAwards)) << "saved with the verdict of a call it no longer has";
    EXPECT_EQ(Find(*saved, "1234"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rhythms, AwardVerdictOfTheSavedCall, ::testing::ValuesIn(kRhythms),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
