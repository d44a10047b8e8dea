// The callsign notes in the QSO window of the assembled program: a note is shown and kept whole,
// and what the window shows for a call (its notes, what its last QSO carried) is what goes into
// the log when the call is corrected before Enter or Ctrl+U. Keys typed as the operator types
// them; the log checked as it was saved and loaded again.
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "tests/app/qso_window_fixture.h"

#include <string>
#include <vector>

using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;

namespace {

struct CallNotes : QsoWindowKeys {
    std::string Shown(int field) { return qso->Field(field)->GetEditString(); }
};

// The note an ADIF import makes of NAME, QTH and QSL_VIA (101 characters), and a note as long as
// a callsign note may be.
const std::string kImportedNote =
    "Alexander Maximilian Friedrich|Bad Neustadt an der Saale, Unterfranken, Bavaria, Germany|QSLVIA DJ9ZB";
const std::string kLongestNote = std::string(200, 'a') + std::string(54, 'b') + "Z";

struct LongNote : CallNotes, ::testing::WithParamInterface<std::string> {};

// The field shows the whole note; End, Backspace and Ctrl+U take off its last character and
// nothing else.
TEST_P(LongNote, IsShownWholeAndEditedAtItsEnd)
{
    const std::string note = GetParam();
    Start({Qso("DL1XYZ", CountryNumberOfPrefix("DL"), 5, mdCW)}, {}, {{"DL1XYZ", note}});
    ASSERT_EQ(Shown(fCall), "DL1XYZ");
    EXPECT_EQ(Shown(fCallNotes), note);

    RealMessageBoxes boxes;
    QWidget* notes = qso->Control(fCallNotes);
    for (int i = 0; i < TQSOForm::kWindowSizeCount && !notes->isEnabled(); ++i)
        qso->Action(TQSOForm::cmNextWindowSize)->trigger();
    QTest::mouseClick(notes, Qt::LeftButton);
    Settle(5);
    ASSERT_EQ(Focused(), notes);
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(Shown(fCallNotes), note.substr(0, note.size() - 1));

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->GetCallNote("DL1XYZ"), note.substr(0, note.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(Notes, LongNote, ::testing::Values(kImportedNote, kLongestNote),
                         [](const auto& info) { return info.param.size() == 255 ? "Longest" : "Imported"; });

// Notes typed for a call that is then corrected before Enter are the notes of the QSO logged.
TEST_F(CallNotes, NotesTypedBeforeTheCallIsCorrectedGoWithTheQsoLogged)
{
    Start({});
    RealMessageBoxes boxes;
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    Type(fCall, "G4XQZ");
    Key(Qt::Key_Tab);
    Type(fCallNotes, "Bob|London");
    RetypeCall("G4XQY");
    EXPECT_EQ(Shown(fCallNotes), "Bob|London");
    Key(Qt::Key_Return);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->At(0)->Call.view(), "G4XQY");
    EXPECT_EQ(log->GetCallNote("G4XQY"), "Bob|London");
    EXPECT_EQ(log->GetCallNote("G4XQZ"), "");
}

// W1AW taken in with Tab shows its notes and what its last QSO carried (state, grid, YL); the
// call then corrected to K1ZX in the field: the window shows K1ZX's own (none for a new call,
// those of its last QSO for a call worked before), F2 sends K1ZX's name, and Enter logs what
// the window showed. W1AW's QSO and notes are left as they were.
struct CorrectedCallCase {
    const char* name;
    bool k1zxWorked;
    const char* notes;  // K1ZX's
    const char* state;
    const char* grid;
    const char* sent;
};
struct CorrectedCall : CallNotes, ::testing::WithParamInterface<CorrectedCallCase> {};

TEST_P(CorrectedCall, ShowsSendsAndLogsTheValuesOfTheCallShown)
{
    const CorrectedCallCase& c = GetParam();
    Config.SetCwImmediate(false);  // the text waits in the keyer's buffer, where the test reads it
    Config.SetCwKey(1, "Name|%@ %n");
    const int usa = CountryNumberOfPrefix("K");
    TQsoRecord w1aw = Qso("W1AW", usa, 5, mdCW);
    w1aw.State = StateNumber("CT");
    w1aw.Grid.assign("FN31");
    w1aw.Flags |= qfYL;
    std::vector<TQsoRecord> qsos{w1aw};
    std::vector<std::pair<std::string, std::string>> notes{{"W1AW", "Hiram, Newington"}};
    if (c.k1zxWorked) {
        TQsoRecord k1zx = Qso("K1ZX", usa, 3, mdCW);
        k1zx.Date = EncodeDayNumber(2019, 3, 1);
        k1zx.State = StateNumber("ME");
        k1zx.Grid.assign("FN43");
        qsos.push_back(k1zx);
        notes.emplace_back("K1ZX", "Tom, Portland");
    }
    Start(qsos, {}, notes);
    RealMessageBoxes boxes;  // the keyer's one-time notice is acknowledged
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    qso->Action(TQSOForm::cmSpecialKeys)->trigger();
    ASSERT_TRUE(qso->SpecialKeys());
    qso->activateWindow();
    Settle();

    Type(fCall, "W1AW");
    Key(Qt::Key_Tab);
    ASSERT_EQ(Shown(fCallNotes), "Hiram, Newington");
    ASSERT_EQ(Shown(fState), "CT");
    ASSERT_EQ(Shown(fGrid), "FN31");
    ASSERT_EQ(qso->Wheel(fYl)->GetSelection(), ynYes);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(qso->focusWidget(), qso->Control(fCall));
    Key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Focused(), "K1ZX");
    Settle();

    EXPECT_EQ(Shown(fCallNotes), c.notes);
    EXPECT_EQ(Shown(fState), c.state);
    EXPECT_EQ(Shown(fGrid), c.grid);
    EXPECT_EQ(qso->Wheel(fYl)->GetSelection(), ynNo);
    Key(Qt::Key_F2);
    EXPECT_EQ(Sent(), c.sent);
    Key(Qt::Key_Return);
    TMorseKb::CloseWindow();

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), static_cast<int>(qsos.size()) + 1) << ::testing::PrintToString(boxes.texts());
    const TQsoRecord* logged = nullptr;
    for (const TQsoRecord* q : log->Qsos())
        if (q->Call.view() == "K1ZX" && q->Date != EncodeDayNumber(2019, 3, 1))
            logged = q;
    ASSERT_NE(logged, nullptr);
    EXPECT_EQ(StateAbbrev(logged->State), c.state);
    EXPECT_EQ(logged->Grid.str(), c.grid);
    EXPECT_FALSE(logged->HasFlag(qfYL));
    EXPECT_EQ(log->GetCallNote("K1ZX"), c.notes);
    EXPECT_EQ(log->GetCallNote("W1AW"), "Hiram, Newington");
    const TQsoRecord* old = Find(*log, "W1AW");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(StateAbbrev(old->State), "CT");
    EXPECT_TRUE(old->HasFlag(qfYL));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CorrectedCall,
    ::testing::Values(CorrectedCallCase{"NewCall", false, "", "", "", "K1ZX  "},
                      CorrectedCallCase{"WorkedBefore", true, "Tom, Portland", "ME", "FN43", "K1ZX TOM "}),
    [](const auto& info) { return std::string(info.param.name); });

// A logged QSO's call corrected from G4XQZ to G4XQY and saved: G4XQZ has no other QSO and G4XQY
// no notes, so the notes go with the corrected call; the notes field shows them (or what the
// operator typed there), the saved QSO has the corrected call, G4XQY's notes are what the field
// showed, and G4XQZ, worked no more, has none left. A correction taken in with Tab is still an
// edit: Enter offers to save it.
struct CorrectedLoggedCase {
    const char* name;
    const char* typedNotes;  // typed before the call is corrected; null: none
    bool tabThenEnter;       // else Ctrl+U in the call field
    const char* shown;       // in the notes field after the correction
};
struct CorrectedLoggedCall : CallNotes, ::testing::WithParamInterface<CorrectedLoggedCase> {};

TEST_P(CorrectedLoggedCall, SavesTheNotesShownWhichGoWithTheCall)
{
    const CorrectedLoggedCase& c = GetParam();
    Start({Qso("G4XQZ", CountryNumberOfPrefix("G"), 5, mdCW, "first QSO")}, {}, {{"G4XQZ", "Bob|London"}});
    ASSERT_EQ(Shown(fCall), "G4XQZ");
    ASSERT_EQ(Shown(fCallNotes), "Bob|London");

    RealMessageBoxes boxes(mrYes);
    if (c.typedNotes)
        Type(fCallNotes, c.typedNotes);
    RetypeCall("G4XQY");
    if (c.tabThenEnter) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(Shown(fCallNotes), c.shown);
        Key(Qt::Key_Return);
        // A call corrected makes the QSO another station's: the question names both.
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0].rfind("Save the changes to this QSO?\r\rAs logged:\rG4XQZ ", 0), 0u) << boxes.texts()[0];
        EXPECT_NE(boxes.texts()[0].find("\rAs it would become:\rG4XQY "), std::string::npos) << boxes.texts()[0];
    } else {
        EXPECT_EQ(Shown(fCallNotes), c.shown);
        Key(Qt::Key_U, Qt::ControlModifier);
        EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    }
    EXPECT_EQ(Shown(fCallNotes), c.shown);

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->At(0)->Call.view(), "G4XQY");
    EXPECT_EQ(NoteText(log->At(0)->Note), "first QSO");
    EXPECT_EQ(log->GetCallNote("G4XQY"), c.shown);
    EXPECT_EQ(log->GetCallNote("G4XQZ"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Saves, CorrectedLoggedCall,
    ::testing::Values(CorrectedLoggedCase{"CtrlUInTheCallField", nullptr, false, "Bob|London"},
                      CorrectedLoggedCase{"TabThenEnter", nullptr, true, "Bob|London"},
                      CorrectedLoggedCase{"NotesTypedFirst", "Bob|London|via buro", false, "Bob|London|via buro"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
