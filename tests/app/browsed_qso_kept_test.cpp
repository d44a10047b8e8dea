// A logged QSO shown to browse is replaced only by an operator who has read what goes. Contest
// mode, "Warn if QSO not saved" off, a contester's Tab order (Tab from the call to the exchange):
// the window shows the last QSO logged, UA8TCX 334, at the program's start, after Escape from an
// entry (the contester's reflex to stop the CW) and after PgUp from one, with the caret at the end
// of its call and nothing selected. The next station typed on as usual, `DL9NXT` Tab `111` Return
// and Return again, at an operator's rhythms: "Save the changes to this QSO?" names the QSO as
// logged and as it would become, Return answers No, and the log as saved and read again holds
// UA8TCX as it was. The keys go where the focus is, the program's own boxes take the rest.
#include "logbook/country_db.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

using namespace korval;
using test::After;
using test::Strokes;
using test::TStroke;

namespace {

enum TScene { scAtStart, scAfterEscape, scAfterPgUp };

struct TRhythm {
    const char* name;
    int pace;     // ms a key
    int pauseMs;  // before the next call and before each Return after the first
    int returns;  // Returns after the exchange
};

// Straight on, the second Return once the question's first moments are past; a pause of a second
// before each part; Return again and again, every 300 ms.
const TRhythm kRhythms[] = {
    {"StraightOn", 35, 700, 2},
    {"AfterAPauseOfASecond", 35, 1000, 2},
    {"ReturnAgainAndAgain", 35, 300, 5},
};

const TStroke kTab{Qt::Key_Tab, 0, Qt::NoModifier};
const TStroke kReturn{Qt::Key_Return, 0, Qt::NoModifier};
const TStroke kEscape{Qt::Key_Escape, 0, Qt::NoModifier};

struct BrowsedQsoKept : test::QsoWindowKeys, ::testing::WithParamInterface<std::tuple<TScene, int>> {};

TEST_P(BrowsedQsoKept, TheNextStationTypedOnDoesNotReplaceIt)
{
    const auto [scene, r] = GetParam();
    const TRhythm& rhythm = kRhythms[r];
    Config.SetContestMode(true);
    Config.SetContestSerial(12);
    // Log > Disable Fields: Tab goes from the call to the exchange.
    for (int f = fPrefix; f <= fRstr; ++f)
        Config.SetFieldDisabled(f, true);
    TQsoRecord ua8tcx = Qso("UA8TCX", CountryNumberOfPrefix("UA9"), 5, mdCW);
    ua8tcx.Exchange.assign("334");
    Start({ua8tcx});
    // Every row in reach of the Tab key, as a contester has the window.
    while (qso->WindowSize() != TQSOForm::kLargestWindowSize)
        qso->Action(TQSOForm::cmNextWindowSize)->trigger();
    test::OperatorMessageBoxes boxes(true);

    switch (scene) {
    case scAtStart:
        break;
    case scAfterEscape:
        test::TypeAtSpeed(std::vector<TStroke>{{Qt::Key_R, 0, Qt::ControlModifier}} + Strokes("DL9ESC") +
                              std::vector<TStroke>{kTab} + Strokes("222") + std::vector<TStroke>{kEscape},
                          rhythm.pace);
        break;
    case scAfterPgUp:
        test::TypeAtSpeed({{Qt::Key_R, 0, Qt::ControlModifier}, {Qt::Key_PageUp, 0, Qt::NoModifier}}, rhythm.pace);
        break;
    }
    // The QSO shown to browse: its call not selected for the next key to overtype.
    Settle();
    ASSERT_EQ(qso->EntryMode(), emIdle);
    ASSERT_EQ(Focused(), qso->Control(fCall));
    TOvcBaseEntryField* call = qso->Field(fCall);
    ASSERT_EQ(call->GetEditString(), "UA8TCX");
    EXPECT_FALSE(call->Engine().HasSelection());
    EXPECT_EQ(call->Engine().CaretPos(), 6);

    std::vector<TStroke> keys = After(rhythm.pauseMs, Strokes("DL9NXT")) + std::vector<TStroke>{kTab} + Strokes("111") +
                                std::vector<TStroke>{kReturn};
    for (int i = 1; i < rhythm.returns; ++i)
        keys = keys + After(rhythm.pauseMs - rhythm.pace, {kReturn});
    test::TypeAtSpeed(keys, rhythm.pace);

    // Asked with both QSOs named, and answered No by a Return of the operator's.
    ASSERT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
    const std::string& asked = boxes.texts()[0];
    EXPECT_EQ(asked.rfind("Save the changes to this QSO?\r\rAs logged:\rUA8TCX ", 0), 0u) << asked;
    EXPECT_NE(asked.find("  Exchange 334\rAs it would become:\rUA8TCXDL9NXT "), std::string::npos) << asked;
    EXPECT_NE(asked.find("  Exchange 111"), std::string::npos) << asked;
    EXPECT_EQ(boxes.unanswered(), 0) << "no Return answered the question";
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "UA8TCX");

    const auto saved = SavedLog();
    ASSERT_EQ(saved->Count(), 1);
    EXPECT_EQ(saved->At(0)->Call.view(), "UA8TCX");
    EXPECT_EQ(saved->At(0)->Exchange.view(), "334");
    EXPECT_EQ(saved->At(0)->Time, ua8tcx.Time);
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<TScene, int>>& info)
{
    static const char* const scenes[] = {"AtStart", "AfterEscape", "AfterPgUp"};
    return std::string(scenes[std::get<0>(info.param)]) + "_" + kRhythms[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(ScenesByRhythms, BrowsedQsoKept,
                         ::testing::Combine(::testing::Values(scAtStart, scAfterEscape, scAfterPgUp),
                                            ::testing::Range(0, static_cast<int>(std::size(kRhythms)))),
                         RowName);

// Yes, answered with the button's Alt letter once the question is read, still saves a corrected
// call: the question guards the log, it does not forbid the correction.
using BrowsedQsoCorrected = test::QsoWindowKeys;

TEST_F(BrowsedQsoCorrected, ByTheOperatorsYes)
{
    Start({Qso("UA8TCX", CountryNumberOfPrefix("UA9"), 5, mdCW)});
    test::OperatorMessageBoxes boxes(true);
    ASSERT_EQ(Focused(), qso->Control(fCall));
    test::TypeAtSpeed(std::vector<TStroke>{{Qt::Key_Backspace, 0, Qt::NoModifier}} + Strokes("Z") +
                          std::vector<TStroke>{kReturn} + After(1200, {{Qt::Key_Y, 0, Qt::AltModifier}}),
                      35);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("\rAs it would become:\rUA8TCZ "), std::string::npos) << boxes.texts()[0];
    const auto saved = SavedLog();
    ASSERT_EQ(saved->Count(), 1);
    EXPECT_EQ(saved->At(0)->Call.view(), "UA8TCZ");
}

} // namespace
