// The callsign notes in the QSO window of the assembled program: a note is shown and kept whole,
// and what the window shows for a call (its notes, what its last QSO carried) is what goes into
// the log when the call is corrected before Enter or Ctrl+U. Keys typed as the operator types
// them; the log checked as it was saved and loaded again.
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

} // namespace
