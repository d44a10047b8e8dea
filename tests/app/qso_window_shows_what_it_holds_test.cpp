// The QSO window of the assembled program shows what the entry holds, and asks about what is in
// it: a choice typed that no item begins with changes nothing; an edit taken back is no edit;
// after "No" the QSO is shown as logged; the dupe colour and the country follow the call as it is
// typed; Update saves what the window shows. Keys typed into the real fields, the log checked as
// saved and loaded again.
#include "tests/app/qso_window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>

#include "grids/windows/popup_box.h"
#include "logbook/windows/help_window.h"

#include <string>
#include <vector>

using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;

namespace {

struct ShownAndAsked : QsoWindowKeys {
    std::string Shown(int field) { return qso->Field(field)->GetEditString(); }
    // The notice a choice field shows under itself; empty when none is up.
    std::string NoticeOf(int field)
    {
        auto* n = qso->findChild<QLabel*>(QString::fromLatin1(QsoFieldName(field)) + QStringLiteral("Notice"));
        return n && n->isVisible() ? ToWin1252(n->text()) : std::string();
    }
    void RealTimeEntry()
    {
        Key(Qt::Key_R, Qt::ControlModifier);
        ASSERT_EQ(qso->EntryMode(), emRealTime);
    }
};

// A text typed into a choice field that no item begins with: the choice stays what it was before
// the typing (no item of the first letters is taken on the way), the notice names the whole text
// and stays until the field is left. The QSO is not logged while the text stands there: Return
// takes the operator back to it, and once Backspace has taken it back the QSO is logged with what
// the field shows.
struct TypedChoiceCase {
    const char* name;
    int field;
    const char* typed;
    const char* stays;
};
struct TypedChoice : ShownAndAsked, ::testing::WithParamInterface<TypedChoiceCase> {};

TEST_P(TypedChoice, ThatNoItemBeginsWithChangesNothing)
{
    const TypedChoiceCase& c = GetParam();
    Config.SetDefaultMode(mdSSB);
    Config.SetDefaultBand(5);  // 20m
    Start({});
    RealMessageBoxes boxes;
    RealTimeEntry();
    Type(fCall, "DL1ABC");
    TWheelx* box = qso->Wheel(c.field);
    ASSERT_EQ(box->GetText(), c.stays);
    QTest::mouseClick(box, Qt::LeftButton);
    Settle(5);
    ASSERT_EQ(Focused(), box);
    QTest::keyClicks(box, c.typed);
    Settle();
    EXPECT_EQ(box->GetText(), c.stays);
    EXPECT_EQ(c.field == fMode ? ModeName(qso->Entry().GetMode()) : BandName(qso->Entry().GetBand()), c.stays);
    const std::string notice = std::string(TQSOForm::FieldCaption(c.field)) + ": no choice begins with \"" + c.typed +
                               "\": it stays " + c.stays + ". The QSO is not logged while \"" + c.typed +
                               "\" stands here: Backspace takes it back.";
    EXPECT_EQ(NoticeOf(c.field), notice);
    QTest::qWait(1500);  // read at leisure
    EXPECT_EQ(NoticeOf(c.field), notice);
    Key(Qt::Key_Tab);
    EXPECT_EQ(NoticeOf(c.field), "");
    Key(Qt::Key_Return);
    EXPECT_EQ(CurrentLog()->Count(), 0) << "logged over the keys the field did not take";
    EXPECT_EQ(Focused(), box);
    EXPECT_EQ(NoticeOf(c.field), notice);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(NoticeOf(c.field), "");
    EXPECT_EQ(box->GetText(), c.stays);
    Key(Qt::Key_Return);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    const TQsoRecord* q = Find(*log, "DL1ABC");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(ModeName(q->Mode), "SSB");
    EXPECT_EQ(BandName(q->Band), "20m");
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedChoice,
                         ::testing::Values(TypedChoiceCase{"Ft8IntoMode", fMode, "FT8", "SSB"},
                                           TypedChoiceCase{"SixtyMetresIntoBand", fBand, "60m", "20m"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A change taken back with Ctrl+Z is no change: Ctrl+R starts the next QSO without a question,
// and the QSO typed behind it is logged.
struct TakenBack : ShownAndAsked, ::testing::WithParamInterface<int> {};

TEST_P(TakenBack, EditIsNoEditAndAsksNothing)
{
    const int field = GetParam();
    Start({Qso("SP5ABC", CountryNumberOfPrefix("SP"), 5, mdSSB)}, {}, {{"SP5ABC", "Jan"}});
    ASSERT_EQ(Shown(fCall), "SP5ABC");
    RealMessageBoxes boxes(mrNo);
    Type(field, "W1AW");
    ASSERT_EQ(Shown(field), "W1AW");
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Shown(field), field == fCall ? "SP5ABC" : "Jan");
    Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(qso->EntryMode(), emRealTime);
    Type(fCall, "K1ZZ");
    Key(Qt::Key_Return);

    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 2);
    EXPECT_NE(Find(*log, "K1ZZ"), nullptr);
    EXPECT_NE(Find(*log, "SP5ABC"), nullptr);
    EXPECT_EQ(log->GetCallNote("SP5ABC"), "Jan");
}

INSTANTIATE_TEST_SUITE_P(Fields, TakenBack, ::testing::Values(fCall, fCallNotes),
                         [](const auto& info) { return info.param == fCall ? "Call" : "CallNotes"; });

// "Save the changes to this QSO?" answered No: the window shows the QSO as it is in the log, and
// the next command asks nothing more.
TEST_F(ShownAndAsked, AfterNoTheQsoIsShownAsLogged)
{
    Start({Qso("SP5ABC", CountryNumberOfPrefix("SP"), 5, mdSSB, "first")}, {}, {{"SP5ABC", "Jan"}});
    RealMessageBoxes boxes(mrNo);
    QWidget* call = qso->Control(fCall);
    QTest::mouseClick(call, Qt::LeftButton);
    Settle(5);
    Key(Qt::Key_End);
    QTest::keyClicks(Focused(), "W1AW");
    Type(fCallNotes, "");
    Key(Qt::Key_Delete);
    ASSERT_EQ(Shown(fCall), "SP5ABCW1AW");
    ASSERT_EQ(Shown(fCallNotes), "");
    Key(Qt::Key_Return);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].rfind("Save the changes to this QSO?\r\rAs logged:\rSP5ABC ", 0), 0u) << boxes.texts()[0];
    EXPECT_EQ(Shown(fCall), "SP5ABC");
    EXPECT_EQ(Shown(fCallNotes), "Jan");
    EXPECT_EQ(Shown(fNote), "first");
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "SP5ABC");
    Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(qso->EntryMode(), emRealTime);

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->At(0)->Call.view(), "SP5ABC");
    EXPECT_EQ(log->GetCallNote("SP5ABC"), "Jan");
}

// Contest mode: a call that was a dupe, changed in its field to a new one, drops the dupe colour
// and New Zealand at once, before it is left.
TEST_F(ShownAndAsked, DupeColourAndCountryFollowTheCallAsTyped)
{
    Config.SetContestMode(true);
    Config.SetDefaultMode(mdCW);
    Config.SetDefaultBand(5);
    TQsoRecord zl = Qso("ZL1DQC", CountryNumberOfPrefix("ZL"), 5, mdCW);
    zl.Date = UtcToday();
    Config.SetContestStartDate(static_cast<std::uint16_t>(zl.Date - 1));
    Start({zl});
    RealMessageBoxes boxes;
    RealTimeEntry();
    const QColor red(255, 0, 0);
    auto base = [&] { return qso->Control(fCall)->palette().color(QPalette::Base); };
    Type(fCall, "ZL1DQC");
    Key(Qt::Key_Tab);
    ASSERT_EQ(base(), red);
    ASSERT_EQ(qso->CountryDisplay()->GetEditString(), "New Zealand");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focused(), qso->Control(fCall));
    QTest::keyClicks(Focused(), "K2DT");
    Settle();
    EXPECT_EQ(Shown(fCall), "K2DT");
    EXPECT_NE(base(), red);
    EXPECT_FALSE(qso->Entry().Fields.CallIsDupe);
    EXPECT_EQ(qso->CountryDisplay()->GetEditString(), CountryName(static_cast<std::uint16_t>(CountryNumberOfPrefix("K"))));
    EXPECT_EQ(Shown(fPrefix), "K");
    // Back to the dupe, as typed: red again.
    Key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Focused(), "ZL1DQC");
    Settle();
    EXPECT_EQ(base(), red);
    EXPECT_EQ(qso->CountryDisplay()->GetEditString(), "New Zealand");
}

// A mistyped call corrected with Ctrl+U: the QSO keeps the state and the notes the window showed
// with it, in the log as saved and loaded again. Notes logged under the old call go with the
// corrected call where the old call has no other QSO.
struct CorrectedWithUpdateCase {
    const char* name;
    bool typedWithIt;     // state and notes typed in the same edit; else logged with the QSO before
    bool oldCallElsewhere;  // N1QTX has another QSO
    const char* newNotes;   // N1QXT's notes after the save
    const char* oldNotes;   // N1QTX's
};
struct CorrectedWithUpdate : ShownAndAsked, ::testing::WithParamInterface<CorrectedWithUpdateCase> {};

TEST_P(CorrectedWithUpdate, KeepsWhatTheWindowShows)
{
    const CorrectedWithUpdateCase& c = GetParam();
    const int usa = CountryNumberOfPrefix("K");
    TQsoRecord qtx = Qso("N1QTX", usa, 5, mdSSB);
    std::vector<TQsoRecord> qsos{Qso("DL1ABC", CountryNumberOfPrefix("DL"), 5, mdSSB)};
    std::vector<std::pair<std::string, std::string>> notes;
    if (!c.typedWithIt) {
        qtx.State = StateNumber("NH");
        notes.emplace_back("N1QTX", "Sue, Keene");
    }
    qsos.push_back(qtx);
    if (c.oldCallElsewhere) {
        TQsoRecord other = Qso("N1QTX", usa, 3, mdCW);
        other.Date = EncodeDayNumber(2019, 1, 1);
        qsos.push_back(other);
    }
    Start(qsos, {}, notes);
    RealMessageBoxes boxes(mrNo);
    // Search N1QTX (the QSO of 2020).
    Key(Qt::Key_F8);
    ASSERT_EQ(qso->EntryMode(), emSearch);
    Type(fCall, "N1QTX");
    Key(Qt::Key_Return);
    ASSERT_EQ(qso->EntryMode(), emBrowse);
    while (qso->Entry().ShownQso() && qso->Entry().ShownQso()->Date != qtx.Date)
        Key(Qt::Key_PageDown);
    ASSERT_EQ(Shown(fCall), "N1QTX");
    if (c.typedWithIt) {
        Type(fState, "NH");
        Key(Qt::Key_Tab);
        Type(fCallNotes, "Sue, Keene");
    }
    RetypeCall("N1QXT");
    EXPECT_EQ(Shown(fState), "NH");
    EXPECT_EQ(Shown(fCallNotes), c.newNotes);
    Key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(Shown(fCall), "N1QXT");
    EXPECT_EQ(Shown(fState), "NH");
    EXPECT_EQ(Shown(fCallNotes), c.newNotes);

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), static_cast<int>(qsos.size()));
    const TQsoRecord* q = Find(*log, "N1QXT");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(StateAbbrev(q->State), "NH");
    EXPECT_EQ(log->GetCallNote("N1QXT"), c.newNotes);
    EXPECT_EQ(log->GetCallNote("N1QTX"), c.oldNotes);
}

INSTANTIATE_TEST_SUITE_P(
    Corrections, CorrectedWithUpdate,
    ::testing::Values(CorrectedWithUpdateCase{"TypedWithIt", true, false, "Sue, Keene", ""},
                      CorrectedWithUpdateCase{"LoggedBefore", false, false, "Sue, Keene", ""},
                      CorrectedWithUpdateCase{"LoggedBeforeOldCallWorkedAgain", false, true, "", "Sue, Keene"}),
    [](const auto& info) { return std::string(info.param.name); });

// F1 opens the help; Enter in its search line finds the next place of the text, and the help
// stays open.
TEST_F(ShownAndAsked, EnterInTheHelpSearchFindsTheNextPlace)
{
    SetHelpFile(KORVAL_SOURCE_DIR "/README.md");
    Start({Qso("SP5ABC", CountryNumberOfPrefix("SP"), 5, mdSSB)});
    Key(Qt::Key_F1);
    QPointer<THelpWindow> help;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<THelpWindow*>(w); h && h->isVisible())
            help = h;
    ASSERT_NE(help, nullptr);
    QLineEdit* search = help->SearchText();
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, "QSO");
    std::vector<int> places;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(search, Qt::Key_Return);
        Settle();
        ASSERT_TRUE(help && help->isVisible()) << "Enter " << i + 1 << " closed the help";
        places.push_back(help->Browser()->textCursor().selectionStart());
        EXPECT_EQ(help->Browser()->textCursor().selectedText().toUpper(), "QSO");
    }
    EXPECT_LT(places[0], places[1]);
    EXPECT_LT(places[1], places[2]);
    help->close();
}

} // namespace
