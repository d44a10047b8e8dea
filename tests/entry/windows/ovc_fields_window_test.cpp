// The entry fields as windows, offscreen: keys through the command tables, typed and composed
// characters, and the exit validation with its one error report.
#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "active_window.h"
#include "entry/ovc_command_processor.h"
#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "entry/ovc_vkeys.h"
#include "base/string_utils.h"
#include "platform/message_dlg.h"

namespace korval {
namespace {

// A dialog with a controller, a date field, a text field, a number field and two buttons.
class FieldForm : public ::testing::Test {
protected:
    // The controller is created before the fields, and every widget is a child of form, so
    // destroying form frees them all. The ASSERT stops the test if the window never becomes
    // active, because focus changes would not arrive otherwise.
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        controller = new TOvcController(form.get());
        date = new TOvcPictureField(form.get());
        date->SetDataType(pftDate);
        date->SetPictureMask("mm/dd/yyyy");
        date->move(10, 10);
        text = new TOvcSimpleField(form.get());
        text->move(10, 40);
        number = new TOvcNumericField(form.get());
        number->move(10, 70);
        ok = new QPushButton("OK", form.get());
        ok->move(10, 100);
        cancel = new QPushButton("Cancel", form.get());
        cancel->move(100, 100);
        form->resize(300, 140);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(test::WaitUntilActive(form.get()));
    }

    // Gives the focus the way tabbing would. Settle then lets a field's exit check, and any
    // refocus it makes, run before the test reads hasFocus.
    void Focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        Settle();
    }

    static void Settle()
    {
        // Several passes are made because handling one event can post another, such as the refocus
        // that follows a failed exit check.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // These pointers do not own the widgets; they stay valid while form lives.
    std::unique_ptr<QWidget> form;
    TOvcController* controller = nullptr;
    TOvcPictureField* date = nullptr;
    TOvcSimpleField* text = nullptr;
    TOvcNumericField* number = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

TEST_F(FieldForm, LeavingAnInvalidDateRefocusesItWithOneError)
{
    ScopedMessageRecorder recorder;
    Focus(date);
    QTest::keyClick(date, Qt::Key_Home);
    // After Home, the digits fill the mm/dd/yyyy mask as 02/30/2024, which is not a valid date.
    QTest::keyClicks(date, "02302024");
    // Leaving for OK runs the check. The field takes the focus back and reports exactly one
    // message.
    Focus(ok);
    EXPECT_TRUE(date->hasFocus());
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"Value is not a valid date"});
    // Tabbing on from the refocused field tries again and reports again, once.
    Focus(text);
    EXPECT_TRUE(date->hasFocus());
    EXPECT_EQ(recorder.texts().size(), 2u);
    // Mended, the field lets the focus go.
    QTest::keyClick(date, Qt::Key_Home);
    // Only month and day are retyped, and the year 2024 stays, giving 02/28/2024. The count stays
    // at 2 because a valid exit reports nothing.
    QTest::keyClicks(date, "0228");
    Focus(ok);
    EXPECT_TRUE(ok->hasFocus());
    EXPECT_EQ(recorder.texts().size(), 2u);
    EXPECT_EQ(date->GetAsStDate(), DMYToDate(28, 2, 2024, 0));
}

TEST_F(FieldForm, TheControllersErrorEventReceivesTheReport)
{
    std::vector<std::pair<uint16_t, std::string>> errors;
    // With OnError set, the report goes to this handler with the offending field as sender. The
    // test expects no other report.
    controller->OnError = [&](QObject* sender, uint16_t code, const std::string& msg) {
        EXPECT_EQ(sender, number);
        errors.emplace_back(code, msg);
    };
    number->SetDataType(nftByte);
    number->SetRangeLo("1");
    number->SetRangeHi("40");
    Focus(number);
    // 41 is above RangeHi 40, so the exit check gives oeRangeError and keeps the focus in the
    // field.
    QTest::keyClicks(number, "41");
    Focus(ok);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, oeRangeError);
    EXPECT_EQ(errors[0].second, "Value is not within required range");
    EXPECT_TRUE(number->hasFocus());
}

TEST_F(FieldForm, LeavingForACancelButtonDoesNotValidate)
{
    ScopedMessageRecorder recorder;
    // Marking cancel as special lets the focus leave for it unchecked. The invalid month 13
    // therefore stays, with the field still modified.
    controller->OnIsSpecialControl = [&](QObject*, QWidget* w, bool& special) { special = w == cancel; };
    Focus(date);
    QTest::keyClick(date, Qt::Key_Home);
    QTest::keyClicks(date, "13");
    Focus(cancel);
    EXPECT_TRUE(cancel->hasFocus());
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_TRUE(date->GetModified());
}

TEST_F(FieldForm, KeysActAsTheCommandTablesSay)
{
    Focus(text);
    QTest::keyClicks(text, "abcd");
    EXPECT_EQ(text->GetEditString(), "abcd");
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_Delete);
    EXPECT_EQ(text->GetEditString(), "bcd");
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->GetEditString(), "bc");
    QTest::keyClick(text, Qt::Key_Left);
    QTest::keyClicks(text, "X");
    EXPECT_EQ(text->GetEditString(), "bXc");
    // After "bc", End and Left, the caret sits at 1. Typing X leaves it at 2, so Shift+Home
    // selects 0 to 2.
    QTest::keyClick(text, Qt::Key_Home, Qt::ShiftModifier);  // ccExtendHome
    int a = 0, b = 0;
    text->GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
    // Ctrl+Z brings back the value the field had on entry, which was empty.
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);  // ccUndo becomes ccRestore
    EXPECT_EQ(text->GetEditString(), "");
}

TEST_F(FieldForm, AComposedCharacterArrivesAsTypedInput)
{
    Focus(text);
    QInputMethodEvent compose;
    // The commit string is the UTF-8 pair for é.
    compose.setCommitString(QString::fromUtf8("\xC3\xA9"));  // é
    QApplication::sendEvent(text, &compose);
    // The field keeps the 8-bit code 0xE9, not the UTF-8 pair.
    EXPECT_EQ(text->GetEditString(), "\xE9");
    text->SetPictureMask('!');
    // The '!' mask upper-cases the text already held, so 0xE9 becomes 0xC9.
    EXPECT_EQ(text->GetEditString(), "\xC9");  // the value is kept, upper-cased
    QTest::keyClick(text, Qt::Key_End);
    // The same composed é is typed at the end and is upper-cased by the mask.
    QApplication::sendEvent(text, &compose);
    EXPECT_EQ(text->GetEditString(), "\xC9\xC9");
}

TEST_F(FieldForm, UserCommandsReachTheForm)
{
    // The program's windows map Up and Down to the user commands and step whole days on them.
    TOvcCommandTable* table = controller->EntryCommands().GetTable("Default");
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < table->GetCount(); ++i) {
        TOvcCmdRec r = table->GetCommandRec(i);
        if (r.Key1 == VK_UP && r.SS1 == 0)
            table->ExchangeCommand(i, {r.Key1, r.SS1, r.Key2, r.SS2, ccUser0});
        if (r.Key1 == VK_DOWN && r.SS1 == 0)
            table->ExchangeCommand(i, {r.Key1, r.SS1, r.Key2, r.SS2, ccUser1});
    }
    std::vector<uint16_t> commands;
    date->OnUserCommand = [&](QObject*, uint16_t cmd) {
        commands.push_back(cmd);
        // Each user command moves the date one day: ccUser0 forward, ccUser1 back.
        date->SetAsStDate(date->GetAsStDate() + (cmd == ccUser0 ? 1 : -1));
        date->SetModified(true);
    };
    date->SetAsStDate(DMYToDate(31, 12, 2023, 0));
    Focus(date);
    QTest::keyClick(date, Qt::Key_Up);
    // 12/31/2023 plus one day gives 01/01/2024.
    EXPECT_EQ(date->GetEditString(), "01/01/2024");
    QTest::keyClick(date, Qt::Key_Down);
    QTest::keyClick(date, Qt::Key_Down);
    // Two steps back from 01/01/2024 give 12/30/2023.
    EXPECT_EQ(date->GetEditString(), "12/30/2023");
    // ccUser0 once, then ccUser1 twice, written as their values.
    EXPECT_EQ(commands, (std::vector<uint16_t>{256, 257, 257}));
}

TEST_F(FieldForm, NumericKeysEnterCalculatorStyle)
{
    number->SetDataType(nftDouble);
    number->SetPictureMask("####.##");
    Focus(number);
    QTest::keyClicks(number, "12.5");
    EXPECT_DOUBLE_EQ(number->GetAsFloat(), 12.5);
    // The value is right-aligned to the seven characters of "####.##".
    EXPECT_EQ(number->GetDisplayString(), "   12.5");
    // A minus key turns the whole value negative rather than being placed as a character.
    QTest::keyClicks(number, "-");
    EXPECT_DOUBLE_EQ(number->GetAsFloat(), -12.5);
    std::vector<int> changes;
    // The handler is set only now, so only the Backspace below is counted.
    number->OnChange = [&](QObject*) { changes.push_back(1); };
    // Backspace drops the last digit entered, so -12.5 becomes -12.
    QTest::keyClick(number, Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(number->GetAsFloat(), -12);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(FieldForm, LongTextScrollsTheCaretIntoView)
{
    // The limit is raised so all 60 characters fit, more than the field can show at once.
    text->SetMaxLength(100);
    Focus(text);
    QTest::keyClicks(text, QString(60, 'w'));
    // grab paints the field offscreen, so the display has been drawn when the scroll position is
    // read.
    EXPECT_FALSE(text->grab().toImage().isNull());
    EXPECT_GT(text->Engine().FirstVisible(), 0);
    // While the field has the focus, the caret pair is linked; leaving unlinks it.
    EXPECT_TRUE(text->CaretPair().Linked());
    QTest::keyClick(text, Qt::Key_Home);
    EXPECT_EQ(text->Engine().FirstVisible(), 0);
    Focus(ok);
    EXPECT_FALSE(text->CaretPair().Linked());
}

TEST_F(FieldForm, AssignCopiesSettingsButNotTypeOrMask)
{
    TOvcPictureField source(form.get());
    source.SetDataType(pftByte);
    source.SetRangeLo("1");
    source.SetRangeHi("99");
    source.SetOptions({efoReadOnly});
    // Assign takes the source's options, here read-only, but keeps the date type and mask this
    // field already had.
    date->Assign(source);
    EXPECT_EQ(date->DataType(), pftDate);
    EXPECT_EQ(date->PictureMask(), "mm/dd/yyyy");
    EXPECT_TRUE(date->ReadOnly());
}

TEST_F(FieldForm, ReturnAndEscapeAreLeftToTheDialog)
{
    Focus(text);
    // Return and Escape pass through without changing the text.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_EQ(text->GetEditString(), "");
}

// The focus a window gives its field when it opens is a new entry into the field, though it comes
// with the same reason as a return from another window: the text is selected, typing replaces it
// and Ctrl+Z gives it back.
TEST(FieldWindow, TheFieldAWindowOpensInIsEnteredAfresh)
{
    QWidget form;
    new TOvcController(&form);
    auto* call = new TOvcPictureField(&form);
    // 25 '!' positions upper-case every character. GetAsString pads to that width, so the checks
    // trim it.
    call->SetPictureMask(std::string(25, '!'));
    call->SetAsString("VP8ORK");
    auto* other = new TOvcSimpleField(&form);
    other->move(0, 40);
    // The focus is set before the window shows, so it arrives with the window's opening.
    call->setFocus();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(test::WaitUntilActive(&form));
    ASSERT_TRUE(call->hasFocus());
    // Entry selected "VP8ORK" whole, so typing replaces it instead of appending.
    QTest::keyClicks(call, "K1");
    EXPECT_EQ(TrimSpaces(call->GetAsString()), "K1");
    QTest::keyClick(call, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TrimSpaces(call->GetAsString()), "VP8ORK");
    // After the restore the text is selected again, so "K1ABC" replaces it too.
    QTest::keyClicks(call, "K1ABC");
    EXPECT_EQ(TrimSpaces(call->GetAsString()), "K1ABC");
}

} // namespace
} // namespace korval
