// The QSO window of the assembled program off the happy path, driven as the operator drives it:
// keys typed into its fields, its questions answered in the program's own message boxes, and the
// log checked as it was saved and loaded again.
#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_check_list.h"
#include "logbook/qso_call_entry.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/log_dialogs.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/help_window.h"
#include "logbook/windows/picklist.h"
#include "station/windows/morse_kb.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/event_loop.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>

#include <vector>

using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;

// ---- Confirm/Label (F2)

// F2 with its questions: the card was sent already, the QSO counts for DXCC, and the next step is
// a new search for the next card. Every answer is Yes, and the QSO is marked received as well as
// submitted, whether it was reached by a search (F2 in the QSO window) or picked in the log list
// (its Confirm/Label).
struct ConfirmWithQuestions : QsoWindowKeys, ::testing::WithParamInterface<bool> {};

TEST_P(ConfirmWithQuestions, MarksTheQslReceived)
{
    const bool fromList = GetParam();
    Config.SetConfirmMarksQsl(true);
    Config.SetConfirmLabelAction(1);
    Config.SetConfirmNextAction(2);
    Config.SetShowAwardQuestion(true);
    Config.SetAwardSettings(akDxcc, TAwardSettings::Defaults());
    TQsoRecord sent = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 5, mdCW);
    sent.QslSentDate = EncodeDayNumber(2020, 6, 1);
    TQsoRecord other = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB);
    other.Time = 7200;
    ASSERT_GT(sent.Country, 0);
    Start({sent, other});

    RealMessageBoxes boxes(mrYes);
    if (fromList) {
        qso->Action(cmLogbook)->trigger();
        auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
        ASSERT_NE(list, nullptr);
        int row = 0;
        for (int r = 1; r <= 2; ++r)
            if (list->QsoAt(r)->Call.view() == "DL1ABC")
                row = r;
        ASSERT_GT(row, 0);
        list->DG->SelectRow(row);
        list->Confirmlabel1->trigger();
        Settle();
    } else {
        qso->Action(TQSOForm::cmSearch)->trigger();  // F8
        Settle();
        ASSERT_EQ(qso->EntryMode(), emSearch);
        Type(fCall, "DL1ABC");
        Key(Qt::Key_Return);
        ASSERT_EQ(qso->EntryMode(), emBrowse);
        ASSERT_EQ(qso->Field(fCall)->GetAsString(), "DL1ABC");
        Key(Qt::Key_F2);
        EXPECT_EQ(qso->EntryMode(), emSearch) << "a new search for the next card";
    }
    EXPECT_EQ(boxes.texts().size(), 2u) << "the saved QSO is not asked about again: "
                                        << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    const TQsoRecord* q = Find(*log, "DL1ABC");
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->HasFlag(qfQslReceived)) << ::testing::PrintToString(boxes.texts());
    EXPECT_TRUE(q->HasFlag(qfLabelToPrint));
    EXPECT_NE(q->AwardFlags & 0x4u, 0u) << "DXCC mixed submitted";
    EXPECT_FALSE(Find(*log, "W2BBB")->HasFlag(qfQslReceived));
}

INSTANTIATE_TEST_SUITE_P(SearchAndLogList, ConfirmWithQuestions, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromTheLogList" : "AfterASearch"; });

// F2 with "Alert when Confirming New Band or Mode" on a log where DL has been confirmed on 20 m CW
// for years (DL1XYZ in 2015): a card for another DL QSO on 20 m CW confirms nothing new and asks
// nothing; a card for a DL QSO on 40 m CW confirms the band (of DXCC, of CQ zone 14 and of the
// WPX prefix DL1) and asks about those alone. Yes submits what was asked about, and the log as saved says so.
struct NewConfirmationCase {
    const char* name;
    int band;
    std::vector<std::string> lines;  // of the question; none: no question
    std::uint32_t submitted;         // the award flags the saved QSO carries
};
struct AlertOnlyForNewConfirmations : QsoWindowKeys, ::testing::WithParamInterface<NewConfirmationCase> {};

TEST_P(AlertOnlyForNewConfirmations, AsksOnlyAboutWhatTheCardConfirmsFirst)
{
    Config.SetConfirmMarksQsl(true);
    Config.SetConfirmLabelAction(0);
    Config.SetConfirmNextAction(0);
    Config.SetShowAwardQuestion(true);
    TQsoRecord old = Qso("DL1XYZ", CountryNumberOfPrefix("DL"), 5, mdCW);
    old.Date = EncodeDayNumber(2015, 5, 1);
    old.Flags |= qfQslReceived;
    TQsoRecord card = Qso("DL1ABC", CountryNumberOfPrefix("DL"), GetParam().band, mdCW);
    ASSERT_GT(card.Country, 0);
    Start({old, card});
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "DL1ABC") << "the last QSO is shown";

    RealMessageBoxes boxes(mrYes);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Settle();
    Key(Qt::Key_F2);
    std::vector<std::string> questions;
    for (const std::string& t : boxes.texts())
        if (t.rfind("Confirming this QSO contributes to:", 0) == 0)
            questions.push_back(t);
    if (GetParam().lines.empty()) {
        EXPECT_TRUE(questions.empty()) << ::testing::PrintToString(questions);
    } else {
        std::string want = "Confirming this QSO contributes to:\r\r";
        for (const std::string& line : GetParam().lines)
            want += line + "\r";
        want += "\rDo you want to submit?";
        EXPECT_EQ(questions, std::vector<std::string>{want});
    }

    const auto log = SavedLog();
    const TQsoRecord* q = Find(*log, "DL1ABC");
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->HasFlag(qfQslReceived));
    EXPECT_EQ(q->AwardFlags, GetParam().submitted);
    EXPECT_EQ(Find(*log, "DL1XYZ")->AwardFlags, 0u) << "the old card is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cards, AlertOnlyForNewConfirmations,
    ::testing::Values(NewConfirmationCase{"SameBandAndMode", 5, {}, 0u},
                      NewConfirmationCase{"NewBand", 3, {"DXCC Band", "WAZ Band", "WPX Band"}, afDxccBand | afWazBand | afWpxBand}),
    [](const auto& info) { return std::string(info.param.name); });

// With the factory settings the key has nothing to do: the first F2 says so and where to set it;
// the QSO is left as it was.
TEST_F(QsoWindowKeys, ConfirmSetToNothingSaysSoOnceAndChangesNothing)
{
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB, "worked on a dipole")});
    RealMessageBoxes boxes;
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Settle();
    Key(Qt::Key_F2);
    Key(Qt::Key_F2);
    ASSERT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(boxes.texts()[0], "The F2 key (Confirm/Label) is set to do nothing.\r"
                                "Choose what it does in File > Preferences, page F2 Key.");
    const auto log = SavedLog();
    const TQsoRecord* q = Find(*log, "W2BBB");
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(q->HasFlag(qfQslReceived));
    EXPECT_EQ(NoteText(q->Note), "worked on a dipole");
}

// ---- search

// A search for a call the log lacks: after "No matching QSO found" the window is still searching,
// its boxes blank as the operator left them; the call corrected, Enter searches again and finds
// the QSO. The QSO shown before the search is never written over.
TEST_F(QsoWindowKeys, ASearchThatFindsNothingStaysASearch)
{
    TQsoRecord dl = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 3, mdCW);
    TQsoRecord w2 = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB, "long path at sunrise");
    w2.Time = 7200;
    Start({dl, w2});
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "W2BBB") << "the last QSO is shown";

    RealMessageBoxes boxes(mrYes);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_F8);
    ASSERT_EQ(qso->EntryMode(), emSearch);
    Type(fCall, "ZZ9ZZZ");
    Key(Qt::Key_Return);
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{"No matching QSO found"});
    EXPECT_EQ(qso->EntryMode(), emSearch);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "ZZ9ZZZ");
    for (int f : {fMode, fBand, fLabel, fConf, fQrp, fYl})
        EXPECT_EQ(qso->Wheel(f)->GetText().find_first_not_of(' '), std::string::npos)
            << "no value nobody chose in " << TQSOForm::FieldCaption(f) << ": " << qso->Wheel(f)->GetText();
    form->AppIdle();
    EXPECT_NE(form->PanStatus->text(), QStringLiteral("Filter Active"));

    Type(fCall, "DL1ABC");
    Key(Qt::Key_Return);
    EXPECT_EQ(boxes.texts().size(), 1u) << "no question about saving: "
                                        << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(qso->EntryMode(), emBrowse);
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "DL1ABC");

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 2);
    const TQsoRecord* q = Find(*log, "W2BBB");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Band, 5);
    EXPECT_EQ(q->Mode, mdSSB);
    EXPECT_EQ(q->Time, 7200);
    EXPECT_EQ(NoteText(q->Note), "long path at sunrise");
    EXPECT_FALSE(q->HasFlag(qfQslReceived));
    ASSERT_NE(Find(*log, "DL1ABC"), nullptr);
    EXPECT_EQ(Find(*log, "DL1ABC")->Band, 3);
}

// ---- a time typed by hand

// The time typed first and the call after it: the QSO is posted (off-line entry) or saved (an
// edit of a logged QSO) at the time typed, not at the time the entry was opened or the QSO had.
struct TypedTime : QsoWindowKeys, ::testing::WithParamInterface<bool> {};

TEST_P(TypedTime, IsPostedAsTypedAfterTheCallWasEdited)
{
    const bool edit = GetParam();
    const std::int64_t noon = 1588334400;  // 1 May 2020, 12:00:00 UTC
    SetUtcClockSource([noon] { return noon; });
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    RealMessageBoxes boxes(mrYes);
    if (!edit) {
        qso->Action(TQSOForm::cmAddOffline)->trigger();
        Settle();
        ASSERT_EQ(qso->EntryMode(), emOffline);
    }
    Type(fTime, "1234");
    ASSERT_EQ(qso->Field(fTime)->GetAsString().substr(0, 5), "12:34");
    Type(fCall, "W2BBC");
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), edit ? 1 : 2) << ::testing::PrintToString(boxes.texts());
    const TQsoRecord* q = Find(*log, "W2BBC");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Time, 12 * 3600 + 34 * 60);
}

INSTANTIATE_TEST_SUITE_P(OfflineAndEdit, TypedTime, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Edit" : "Offline"; });

// ---- choice boxes and pick lists

// A QSO without QSL route (0, as every imported QSO without one): its route box shows nothing,
// and Update QSO (Ctrl+U) after a change of another field saves the route as it was. A QSO
// with a route keeps its own.
TEST_F(QsoWindowKeys, UpdateKeepsAQslRouteOfNone)
{
    TQsoRecord none = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 3, mdCW);
    none.QslRoute = 0;
    TQsoRecord direct = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB);
    direct.QslRoute = 2;
    direct.Time = 7200;
    Start({none, direct});
    RealMessageBoxes boxes(mrYes);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Home, Qt::ControlModifier);  // the first QSO
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "DL1ABC");
    EXPECT_EQ(qso->Wheel(fQslRoute)->GetText().find_first_not_of(' '), std::string::npos)
        << qso->Wheel(fQslRoute)->GetText();
    for (const char* call : {"DL1ABC", "W2BBB"}) {
        if (std::string(call) != "DL1ABC")
            qso->Action(TQSOForm::cmNext)->trigger();
        ASSERT_EQ(qso->Field(fCall)->GetAsString(), call);
        Type(fNote, "edited");
        Key(Qt::Key_U, Qt::ControlModifier);  // saves the QSO, which stays shown
        ASSERT_EQ(qso->Field(fCall)->GetAsString(), call);
    }
    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 2);
    EXPECT_EQ(NoteText(Find(*log, "DL1ABC")->Note), "edited");
    EXPECT_EQ(Find(*log, "DL1ABC")->QslRoute, 0);
    EXPECT_EQ(NoteText(Find(*log, "W2BBB")->Note), "edited");
    EXPECT_EQ(Find(*log, "W2BBB")->QslRoute, 2);
}

// A state the list does not know, typed into a US QSO: the "States" pick list answers it, and
// Escape there leaves the field as typed, to be mended by the operator; the QSO is not changed.
TEST_F(QsoWindowKeys, CancellingTheStatesListKeepsTheStateAsTyped)
{
    TQsoRecord w2 = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB);
    w2.State = StateNumber("NY");
    ASSERT_GT(w2.State, 0);
    Start({w2});
    RealMessageBoxes boxes(mrNo);
    Type(fState, "ZZ");
    int lists = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        test::WithModal<TPicklist>([&] { Key(Qt::Key_Tab); },
                                   [&](TPicklist& list) {
                                       ++lists;
                                       EXPECT_EQ(list.windowTitle(), QStringLiteral("States"));
                                       QTest::keyClick(&list, Qt::Key_Escape);
                                   });
        Settle();
        EXPECT_EQ(lists, attempt) << "refused again on the next attempt to leave";
        EXPECT_EQ(qso->Field(fState)->GetEditString(), "ZZ");
        EXPECT_EQ(qso->focusWidget(), qso->Control(fState)) << "the refused state is to be mended";
    }

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->At(0)->State, StateNumber("NY"));
}

// ---- spots

// A spot clicked in the spot window while the call field of a real-time entry is empty: the
// country display shows the spot's country after "SPOT: ", whole, and nothing is taken in or
// logged. Every country of the database fits the display so.
TEST_F(QsoWindowKeys, AClickedSpotShowsItsCountryWhole)
{
    TPutoutW* spots =
        StartWithSpots({}, "DX de W3LPL:     14025.0  DL1ZZZ       CW up 2                        1140Z\r\n");
    ASSERT_NE(spots, nullptr);
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    ClickSpot(*spots, 1, false);
    Settle();
    EXPECT_EQ(qso->CountryDisplay()->GetAsString(), "SPOT: Fed. Rep. of Germany");
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "");
    EXPECT_EQ(CurrentLog()->Count(), 0);

    TOvcBaseEntryField* display = qso->CountryDisplay();
    const int room = display->width() - 2 * display->TextMargin();
    for (std::int32_t n = 0; n <= CountryCount(); ++n) {
        const std::string text = SpotCountryText(CountryName(static_cast<std::uint16_t>(n)));
        EXPECT_GE(display->MaxLength(), static_cast<int>(text.size())) << text;
        EXPECT_LE(QFontMetrics(display->font()).horizontalAdvance(FromWin1252(text)), room) << text;
    }
}

// A spot double-clicked in contest entry puts the caret where Tab takes it to the reports: RST
// sent, or the first field after it the operator left in the Tab order (Log > Disable Fields,
// its boxes ticked with the keyboard). With both reports taken out, the serial typed next is the
// exchange, and the QSO is logged (and saved and read again) with its reports 599 and the
// exchange 123.
TEST_F(QsoWindowKeys, AGrabbedSpotPutsTheCaretWhereTheTabOrderSays)
{
    Config.SetContestMode(true);
    TPutoutW* spots =
        StartWithSpots({}, "DX de W3LPL:     14025.0  DL1ZZZ       CW up 2                        1140Z\r\n");
    ASSERT_NE(spots, nullptr);
    auto disable = [this](std::initializer_list<int> fields) {
        test::WithModal<TDisabledFields>([&] { qso->Action(cmDisableFields)->trigger(); }, [&](TDisabledFields& d) {
            test::ReadTheBox();
            for (int f = 1; f <= TDisabledFields::kFieldCount; ++f) {
                const bool want = std::find(fields.begin(), fields.end(), f) != fields.end();
                if ((d.CL->GetStates(f - 1) == cbChecked) != want)
                    QTest::keyClick(d.CL, Qt::Key_Space);
                QTest::keyClick(d.CL, Qt::Key_Down);
            }
            QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        });
        Settle();
    };
    const struct {
        std::initializer_list<int> disabled;
        int caret;
    } rows[] = {{{}, fRsts}, {{fRsts}, fRstr}, {{fPrefix, fRstr}, fRsts}, {{fRsts, fRstr}, fRecvd}};
    for (const auto& row : rows) {
        disable(row.disabled);
        ClickSpot(*spots, 1, true);
        Settle();
        ASSERT_EQ(qso->Field(fCall)->GetAsString(), "DL1ZZZ");
        EXPECT_EQ(qso->focusWidget(), qso->Control(row.caret)) << TQSOForm::FieldCaption(row.caret);
    }
    QTest::keyClicks(Focused(), "123");
    Key(Qt::Key_Return);
    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    const TQsoRecord* q = Find(*log, "DL1ZZZ");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->RstSent, 599);
    EXPECT_EQ(q->RstRcvd, 599);
    EXPECT_EQ(q->Exchange.str(), "123");
}

// ---- the fields' right-click menus

// The state, county, IOTA, group and custom-award fields have their menus; other fields keep the
// edit menu of their own.
TEST_F(QsoWindowKeys, FieldsOfferTheirPickListsOnTheRightClick)
{
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB)});
    RealMessageBoxes boxes;
    const struct {
        int field;
        QStringList items;
    } menus[] = {
        {fState, {"Show States"}},
        {fCnty, {"Show Counties", "Check other QSOs"}},
        {fIota, {"Show IOTA Listing"}},
        {fGroup, {"Show group names"}},
        {fAwdType, {"Check other QSOs"}},
    };
    for (const auto& m : menus)
        EXPECT_EQ(RightClick(m.field), m.items) << TQSOForm::FieldCaption(m.field);
    EXPECT_FALSE(RightClick(fCall).contains(QStringLiteral("Check other QSOs")));
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
}

// "Show States" chooses the state from its list, which is saved with the QSO; "Check other
// QSOs" of the county names the best-placed QSO of that county.
TEST_F(QsoWindowKeys, ShowStatesAndCheckOtherQsosFromTheRightClick)
{
    const std::uint8_t ny = StateNumber("NY");
    ASSERT_GT(ny, 0);
    const std::string county = CountyName(ny, 1);
    ASSERT_FALSE(county.empty());
    TQsoRecord confirmed = Qso("K2AAA", CountryNumberOfPrefix("K"), 5, mdSSB);
    confirmed.State = ny;
    confirmed.County = 1;
    confirmed.Flags |= qfQslReceived;
    TQsoRecord w2 = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB);
    w2.Time = 7200;
    Start({confirmed, w2});
    ASSERT_EQ(qso->Field(fCall)->GetAsString(), "W2BBB");

    RealMessageBoxes boxes(mrYes);
    int lists = 0;
    test::WithModal<TPicklist>([&] { RightClick(fState, QStringLiteral("Show States")); },
                               [&](TPicklist& list) {
                                   ++lists;
                                   EXPECT_EQ(list.windowTitle(), QStringLiteral("States"));
                                   test::ReadTheBox();
                                   QTest::keyClick(list.focusWidget(), Qt::Key_Home);
                                   QTest::keyClicks(list.focusWidget(), "New York");
                                   QTest::keyClick(list.focusWidget(), Qt::Key_Return);
                               });
    ASSERT_EQ(lists, 1);
    EXPECT_EQ(qso->Field(fState)->GetAsString(), "NY");
    Type(fCnty, county.c_str());
    RightClick(fCnty, QStringLiteral("Check other QSOs"));
    ASSERT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(boxes.texts()[0].substr(0, 6), "K2AAA\r");
    EXPECT_NE(boxes.texts()[0].find("Confirmed"), std::string::npos) << boxes.texts()[0];

    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Return);  // "Save the changes to this QSO?" Yes
    const auto log = SavedLog();
    const TQsoRecord* q = Find(*log, "W2BBB");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->State, ny);
    EXPECT_EQ(q->County, 1);
}

// A custom award with a value list: "Select Award value" of the value's right-click menu chooses
// another value from the list "Award Value", and the QSO is saved with its key.
TEST_F(QsoWindowKeys, SelectAwardValueFromTheRightClick)
{
    // A custom award of German stations whose values are a list of names by key.
    test::WriteAll(home.file("SAVE/KORVAL.AWD"), "[DLDOK]\r\nawdname=German DOKs\r\nprefix=DL\r\nmodes=YYY\r\n"
                                                 "bands=YYYYYYYYYYYYYYY\r\nab=Alpha Bravo\r\ncd=Charlie Delta\r\n");
    TQsoRecord dl = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 5, mdCW);
    dl.CustAwdId.assign("DLDO");
    dl.CustAwdVal.assign("AB");
    Start({dl});
    ASSERT_TRUE(qso->Control(fAwdSel)->isVisibleTo(qso)) << "the award's value list is shown";
    EXPECT_EQ(qso->Field(fAwdSel)->GetAsString(), "Alpha Bravo");

    RealMessageBoxes boxes(mrYes);
    int lists = 0;
    QStringList items;
    test::WithModal<TPicklist>([&] { items = RightClick(fAwdSel, QStringLiteral("Select Award value")); },
                               [&](TPicklist& list) {
                                   ++lists;
                                   EXPECT_EQ(list.windowTitle(), QStringLiteral("Award Value"));
                                   test::ReadTheBox();
                                   QTest::keyClick(list.focusWidget(), Qt::Key_Home);
                                   QTest::keyClicks(list.focusWidget(), "Charlie");
                                   QTest::keyClick(list.focusWidget(), Qt::Key_Return);
                               });
    ASSERT_EQ(lists, 1);
    EXPECT_EQ(items, QStringList({"Select Award value", "Check other QSOs"}));
    EXPECT_EQ(qso->Field(fAwdSel)->GetAsString(), "Charlie Delta");
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Return);  // "Save the changes to this QSO?" Yes
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Save the changes to this QSO?"});

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->At(0)->CustAwdId.str(), "DLDO");
    EXPECT_EQ(log->At(0)->CustAwdVal.str(), "CD");
}

// ---- the CW keys in contest entry

// Real-time entry with Special Keys on and the CW keyboard open, on a new home's keying line
// ("None") and a sound device that is missing: F1 sends the CQ macro, and the keyboard window's
// notice line tells of both, with no box; typing the next call then goes into the call field,
// with no message coming up in the middle of it.
TEST_F(QsoWindowKeys, TheCwKeysNoticesStandInTheKeyboardWindow)
{
    soundDevice = "korval_missing_sound_device";
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    ASSERT_EQ(Config.CwKeyingInterface(), 1) << "a new home keys nothing";
    qso->Action(TQSOForm::cmAddRealTime)->trigger();
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    ASSERT_NE(TMorseKb::Instance(), nullptr);
    qso->activateWindow();
    qso->Action(TQSOForm::cmSpecialKeys)->trigger();
    ASSERT_TRUE(qso->SpecialKeys());
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Settle();

    RealMessageBoxes boxes;
    Key(Qt::Key_F1);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    const std::string said =
        ToWin1252(TMorseKb::Instance()->KbNotice->text().replace(QLatin1Char('\n'), QLatin1Char('\r')));
    EXPECT_EQ(said.rfind(TMorseKb::NoKeyLineText, 0), 0u) << said;
    EXPECT_NE(said.find("\rNo sound device: korval_missing_sound_device"), std::string::npos) << said;

    // The CQ goes out meanwhile (its side tone would find the device missing now); the next
    // call is typed into the call field.
    Settle(300);
    for (const char* key : {"K", "1", "A", "B", "C"}) {
        QTest::keyClicks(Focused(), key);
        Settle(100);
    }
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "K1ABC");
    TMorseKb::CloseWindow();
}

// ---- choice fields typed into while their list is open

// Field Day: the operator clicks into Mode (its list opens) and types the mode, then Tab; the same
// with Band. What was typed is the choice, whether the list was open or not, and the QSO is
// logged with it; a letter no choice begins with beeps and says so under the field, and the
// choice stays as it was.
TEST_F(QsoWindowKeys, ATypedChoiceInAnOpenListIsTakenByTab)
{
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdSSB)});
    while (qso->WindowSize() != TQSOForm::kLargestWindowSize)
        qso->Action(TQSOForm::cmNextWindowSize)->trigger();
    qso->Action(TQSOForm::cmAddRealTime)->trigger();
    Settle();
    Type(fCall, "K9FD");
    Key(Qt::Key_Tab);

    struct TChoiceCase {
        int field;
        const char* typed;
        const char* shown;
    };
    for (const TChoiceCase& c : {TChoiceCase{fMode, "RTTY", "RTTY"}, TChoiceCase{fBand, "15m", "15m"}}) {
        auto* box = qobject_cast<TCustomPopupBox*>(qso->Control(c.field));
        ASSERT_NE(box, nullptr) << c.typed;
        ASSERT_TRUE(box->isEnabled()) << c.typed;
        QTest::mouseClick(box, Qt::LeftButton);
        Settle();
        ASSERT_TRUE(box->Dropped()) << "the click did not open the list of " << c.typed;
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Tab);
        Settle();
        EXPECT_FALSE(box->Dropped());
        EXPECT_EQ(box->GetText(), c.shown);
        EXPECT_NE(qso->focusWidget(), box) << "Tab went on";
    }
    EXPECT_EQ(qso->Entry().GetMode(), ModeFromName("RTTY"));
    EXPECT_EQ(qso->Entry().GetBand(), 7);

    // A letter no mode begins with: refused visibly, the mode kept.
    auto* mode = qobject_cast<TCustomPopupBox*>(qso->Control(fMode));
    QTest::mouseClick(mode, Qt::LeftButton);
    Settle();
    QTest::keyClick(mode, 'Q');
    Settle();
    EXPECT_EQ(mode->GetText(), "RTTY");
    auto* notice = qso->findChild<QLabel*>(mode->objectName() + QStringLiteral("Notice"));
    ASSERT_NE(notice, nullptr) << "nothing says the letter was not taken";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_NE(notice->text().indexOf(QStringLiteral("\"Q\"")), -1) << notice->text().toStdString();
    QTest::keyClick(mode, Qt::Key_Tab);
    Settle();
    EXPECT_FALSE(notice->isVisible());

    // The QSO waits for the letter to be taken back where it was typed.
    Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), mode);
    EXPECT_TRUE(notice->isVisible());
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(notice->isVisible());
    Key(Qt::Key_Return);
    auto saved = SavedLog();
    const TQsoRecord* k9fd = Find(*saved, "K9FD");
    ASSERT_NE(k9fd, nullptr);
    EXPECT_EQ(k9fd->Mode, ModeFromName("RTTY"));
    EXPECT_EQ(k9fd->Band, 7);
}

// ---- F1

// F1 in the QSO window shows the operator's guide, opened at the QSO window's own section, and
// none of the building and testing that the README begins with; the CW keyboard's Help opens the
// guide at its section.
TEST_F(QsoWindowKeys, F1OpensTheOperatorsGuideAtTheWindowsSection)
{
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdSSB)});
    SetHelpFile(KORVAL_SOURCE_DIR "/README.md");
    qso->activateWindow();
    Key(Qt::Key_F1);
    THelpWindow* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<THelpWindow*>(w); h && h->isVisible())
            help = h;
    ASSERT_NE(help, nullptr) << "F1 showed no help";
    const QString guide = help->Browser()->toPlainText();
    EXPECT_EQ(guide.indexOf(QStringLiteral("builds a release build")), -1) << "the build instructions are shown";
    EXPECT_EQ(guide.indexOf(QStringLiteral("FUZZ_SECONDS")), -1);
    // Whole to its end: a text such as "<ID>" in it is no tag that swallows what follows.
    EXPECT_NE(guide.indexOf(QStringLiteral("What Korval does not do yet")), -1);
    EXPECT_NE(guide.indexOf(QStringLiteral("A first year on the air")), -1) << "the beginner's part is missing";
    EXPECT_NE(guide.indexOf(QStringLiteral("Error executing <ID>")), -1);
    auto topLine = [help] {
        return help->Browser()->cursorForPosition(QPoint(4, 4)).block().text();
    };
    EXPECT_EQ(topLine(), QStringLiteral("Logging a QSO"));

    TMorseKb* kb = TMorseKb::Open(qso);
    ASSERT_NE(kb, nullptr);
    kb->Help1->trigger();
    Settle();
    EXPECT_EQ(topLine(), QStringLiteral("CW keying"));
    help->close();
    TMorseKb::CloseWindow();
}
