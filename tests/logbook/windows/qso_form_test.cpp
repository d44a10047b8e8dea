// The QSO window on screen (offscreen): typing a call and leaving it, posting with Enter,
// search mode with the blank choice items, and the validation messages.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "qso_form_fixture.h"
#include "entry/windows/ovc_base_field.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/qso_data.h"
#include "logbook/windows/qso_form.h"
#include "logbook/qso_lookup.h"
#include "platform/message_dlg.h"

namespace korval {
namespace {

using test::Day;

TEST_F(QsoFormTest, TypedCallFillsCountryAndPostsWithEnter)
{
    // The fixture's log holds one QSO, for W6XYZ, and the idle window shows it.
    EXPECT_EQ(form_->EntryMode(), emIdle);
    EXPECT_EQ(F(fCall)->GetAsString(), "W6XYZ") << "the last QSO is shown";
    EXPECT_TRUE(form_->Action(TQSOForm::cmLogbook)->isEnabled()) << "the log list opens over a log";

    form_->Action(TQSOForm::cmAddOffline)->trigger();
    Settle();
    ASSERT_EQ(form_->EntryMode(), emOffline);
    TypeInto(fCall, "W6XYZ");
    // Leaving the call field with Tab is what fills the country display and the prefix, zone, grid
    // and state fields from the call.
    Key(Qt::Key_Tab);
    EXPECT_EQ(form_->CountryDisplay()->GetAsString(), "United States");
    EXPECT_EQ(F(fPrefix)->GetAsString(), "K");
    EXPECT_EQ(F(fZone)->GetAsString(), "3");
    EXPECT_EQ(F(fGrid)->GetAsString(), "CM87");
    EXPECT_EQ(F(fState)->GetAsString(), "CA");

    TypeInto(fNote, "first");
    // Return posts the entry: the log grows from one QSO to two, and the window stays in off-line
    // entry with a blank entry for the next QSO.
    Key(Qt::Key_Return);
    ASSERT_EQ(log_->Count(), 2);
    EXPECT_EQ(form_->EntryMode(), emOffline);
    EXPECT_TRUE(F(fCall)->GetAsString().empty()) << "the next entry is blank";
    const TQsoRecord* posted = log_->At(1);
    EXPECT_EQ(posted->Call, "W6XYZ");
    EXPECT_EQ(posted->Zone, 3);
    EXPECT_EQ(NoteText(posted->Note), "first");

    // Escape ends off-line entry and returns to idle, which then shows the QSO just posted.
    Key(Qt::Key_Escape);
    EXPECT_EQ(form_->EntryMode(), emIdle);
    EXPECT_EQ(F(fCall)->GetAsString(), "W6XYZ");
    EXPECT_EQ(F(fNote)->GetAsString(), "first") << "the window shows the posted QSO";
}

TEST_F(QsoFormTest, SearchModeShowsBlankItemsAndEnterBrowses)
{
    // This second QSO does not match the pattern W6* typed below, so the search selects one of the
    // two QSOs.
    auto* extra = new TQsoRecord;
    extra->Call.assign("DL1ABC");
    extra->Date = Day(2019, 6, 1);
    extra->Mode = mdSSB;
    extra->Band = 3;
    log_->InsertQso(extra);

    form_->Action(TQSOForm::cmSearch)->trigger();
    Settle();
    ASSERT_EQ(form_->EntryMode(), emSearch);
    TWheelx* mode = form_->Wheel(fMode);
    // In search mode each choice box has a blank item at selection 0 ahead of its real items:
    // ModeCount + 1 items for the mode box, and the award box starts on its blank too.
    EXPECT_TRUE(mode->AllowDefault());
    EXPECT_EQ(mode->GetSelection(), 0);
    EXPECT_EQ(mode->GetItems().Count(), ModeCount + 1);
    EXPECT_EQ(form_->Wheel(fAwDxccMixed)->GetSelection(), 0);

    TypeInto(fCall, "W6*");
    Key(Qt::Key_Return);
    EXPECT_EQ(form_->EntryMode(), emBrowse);
    // Once the results are browsed, the blank item is no longer offered.
    EXPECT_FALSE(mode->AllowDefault());
    EXPECT_EQ(F(fCall)->GetAsString(), "W6XYZ");
    EXPECT_EQ(form_->Entry().CountSelected(), 1);

    Key(Qt::Key_Escape);
    EXPECT_EQ(form_->EntryMode(), emIdle);
}

// The window closes while the operator is in a choice box of a search (its blank item shown): the
// box losing the focus as the window goes is no edit, and reaches no entry.
TEST_F(QsoFormTest, ClosingWithAChoiceBoxInFocusIsNoEdit)
{
    form_->Action(TQSOForm::cmSearch)->trigger();
    Settle();
    ASSERT_EQ(form_->EntryMode(), emSearch);
    // The mode box takes the focus with its blank item shown, and the window is then destroyed
    // while it holds the focus.
    form_->Control(fMode)->setFocus(Qt::TabFocusReason);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), form_->Control(fMode));
    form_.reset();
    Settle();
    // The count is still the fixture's single QSO, so nothing was posted as the focus left.
    EXPECT_EQ(log_->Count(), 1);
}

TEST_F(QsoFormTest, ValidationMessagesGoThroughTheMessageBox)
{
    // The recorder collects the texts of the message boxes raised while it lives, in order.
    ScopedMessageRecorder rec;
    form_->Action(TQSOForm::cmAddOffline)->trigger();
    Settle();
    // Return on "D/" gives the first message, Bad Callsign, and posts nothing.
    TypeInto(fCall, "D/");
    Key(Qt::Key_Return);
    TypeInto(fCall, "DL1ABC");
    form_->Wheel(fMode)->SetSelection(mdSSB);
    // A report of 599 with the SSB mode is the rejected combination and gives the second message.
    TypeInto(fRsts, "599");
    F(fCall)->setFocus();
    Settle();
    Key(Qt::Key_Return);
    EXPECT_EQ(rec.texts(), (std::vector<std::string>{"Bad Callsign", "Invalid Combination of Mode and RST"}));
    EXPECT_EQ(log_->Count(), 1);

    // Zone 41 is one past the range 0..40; its message comes on leaving the field with Tab, as the
    // third text.
    TypeInto(fZone, "41");
    Key(Qt::Key_Tab);
    ASSERT_GE(rec.texts().size(), 3u);
    EXPECT_EQ(rec.texts()[2], "Valid range is 0..40");
}

} // namespace
} // namespace korval
