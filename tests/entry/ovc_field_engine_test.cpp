// The field engines driven without a display: typing, commands, typed values, validation.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entry/ovc_command_processor.h"
#include "entry/ovc_exceptions.h"
#include "entry/ovc_intl.h"
#include "entry/ovc_numeric_engine.h"
#include "entry/ovc_picture_engine.h"
#include "entry/ovc_simple_engine.h"
#include "platform/char_sets.h"
#include "test_support.h"

namespace korval {
namespace {

// Records what a field asks of its window and controller.
class FakeHost : public TOvcFieldHost {
public:
    // Returned by value on every EditEnv call, so a test changing env affects the next command.
    TOvcEditEnv env;
    // Read on each conversion, so changing it alters later date results without retyping.
    int epoch = 1930;
    int beeps = 0;
    int changes = 0;
    std::vector<bool> advances;
    std::vector<uint16_t> userCommands;
    std::vector<uint16_t> posted;
    std::string clipboard;
    // One flag for every field using this host, standing for the controller's pending-error state.
    bool errorPending = false;
    int refocus = 0;
    uint16_t userCode = 0;  // what OnUserValidation puts when not 0
    // What ccCompleteDate fills in.
    TStDate today = 0;

    TOvcEditEnv EditEnv() const override { return env; }
    int ControllerEpoch() const override { return epoch; }
    void Beep() override { ++beeps; }
    void AdvanceFocus(bool forward) override { advances.push_back(forward); }
    void UserCommand(uint16_t cmd) override { userCommands.push_back(cmd); }
    void PostErrorReport(uint16_t code) override { posted.push_back(code); }
    std::string ClipboardText() const override { return clipboard; }
    void SetClipboardText(const std::string& s) override { clipboard = s; }
    void FieldChanged() override { ++changes; }
    bool ControllerErrorPending() const override { return errorPending; }
    void SetControllerErrorPending(bool v) override { errorPending = v; }
    void RequestRefocus() override { ++refocus; }
    // Leaves code untouched when userCode is 0, so the field's own result stands.
    void UserValidation(uint16_t& code) override
    {
        if (userCode)
            code = userCode;
    }
    TStDate Today() const override { return today; }
};

void Type(TOvcFieldEngine& f, const std::string& text)
{
    // Each character becomes one ccChar command whose other message fields are zero and false.
    for (char c : text)
        f.ExecuteCommand(ccChar, TOvcEditMsg{c, 0, false});
}

// ------------------------------------------------------------------ simple field

struct SimpleDefault {
    int type;
    int maxLength;
    char mask;
};

class SimpleDefaults : public ::testing::TestWithParam<SimpleDefault> {};

TEST_P(SimpleDefaults, DataTypeSetsMaxLengthAndMask)
{
    TOvcSimpleFieldEngine f;
    f.SetDataType(GetParam().type);
    EXPECT_EQ(f.MaxLength(), GetParam().maxLength);
    EXPECT_EQ(f.PictureMask(), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Types, SimpleDefaults,
                         ::testing::Values(SimpleDefault{sftString, 15, 'X'}, SimpleDefault{sftChar, 1, 'X'},
                                           SimpleDefault{sftBoolean, 1, 'B'}, SimpleDefault{sftYesNo, 1, 'Y'},
                                           SimpleDefault{sftLongInt, 11, 'i'}, SimpleDefault{sftWord, 5, '9'},
                                           SimpleDefault{sftInteger, 6, 'i'}, SimpleDefault{sftByte, 3, '9'},
                                           SimpleDefault{sftShortInt, 4, 'i'}, SimpleDefault{sftReal, 14, '#'},
                                           SimpleDefault{sftDouble, 14, '#'}, SimpleDefault{sftComp, 14, 'i'}));

TEST(SimpleField, UpperCaseMaskConvertsTypedAndProgramValues)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    // The '!' mask upper-cases both typed keys and values the program sets.
    f.SetPictureMask('!');
    f.FocusGained(false);
    Type(f, "dl1abc");
    EXPECT_EQ(f.GetAsString(), "DL1ABC");
    f.SetAsString("w1aw/p");
    EXPECT_EQ(f.GetEditString(), "W1AW/P");
    // A value longer than MaxLength is cut.
    f.SetAsString(std::string(20, 'q'));
    EXPECT_EQ(f.GetEditString(), std::string(15, 'Q'));
}

TEST(SimpleField, CommandsEditTheText)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.FocusGained(false);
    Type(f, "abcd");
    f.ExecuteCommand(ccHome);
    EXPECT_EQ(f.CaretPos(), 0);
    f.ExecuteCommand(ccDel);
    EXPECT_EQ(f.GetEditString(), "bcd");
    f.ExecuteCommand(ccEnd);
    f.ExecuteCommand(ccBack);
    EXPECT_EQ(f.GetEditString(), "bc");
    f.ExecuteCommand(ccLeft);
    Type(f, "X");
    EXPECT_EQ(f.GetEditString(), "bXc");
    f.ExecuteCommand(ccIns);  // overwrite
    Type(f, "Y");
    EXPECT_EQ(f.GetEditString(), "bXY");
    // Extends the selection from the caret back to the start: 0 to 3.
    f.ExecuteCommand(ccExtendHome);
    EXPECT_EQ(f.SelStart(), 0);
    EXPECT_EQ(f.SelEnd(), 3);
    f.ExecuteCommand(ccCopy);
    EXPECT_EQ(host.clipboard, "bXY");
    // Delete with a selection removes the whole selection.
    f.ExecuteCommand(ccDel);
    EXPECT_EQ(f.GetEditString(), "");
    EXPECT_TRUE(f.GetModified());
    EXPECT_GT(host.changes, 0);
    // Restore returns to what the field held at focus gain and clears Modified.
    f.ExecuteCommand(ccRestore);
    EXPECT_EQ(f.GetEditString(), "");  // what it held when editing began
    EXPECT_FALSE(f.GetModified());
}

TEST(SimpleField, FullFieldLeavesOrBeeps)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetMaxLength(3);
    f.FocusGained(false);
    f.ExecuteCommand(ccIns);  // overwrite mode
    Type(f, "abc");
    EXPECT_EQ(host.beeps, 0);
    // In overwrite mode a fourth key in a full three-character field beeps and is dropped.
    Type(f, "d");
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(f.GetEditString(), "abc");
    // With AutoAdvanceChar the extra key moves the focus forward instead; true means forward.
    host.env.AutoAdvanceChar = true;
    Type(f, "e");
    ASSERT_EQ(host.advances.size(), 1u);
    EXPECT_TRUE(host.advances[0]);
}

TEST(SimpleField, InsertPushesDropsTheLastCharacter)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetMaxLength(3);
    f.FocusGained(false);
    Type(f, "abc");
    f.ExecuteCommand(ccHome);
    // Inserting at Home into a full field pushes the text right and drops the last character, 'c'.
    Type(f, "z");
    EXPECT_EQ(f.GetEditString(), "zab");
    // Without InsertPushes the full field refuses the key with a beep.
    host.env.InsertPushes = false;
    Type(f, "y");
    EXPECT_EQ(f.GetEditString(), "zab");
    EXPECT_EQ(host.beeps, 1);
}

TEST(SimpleField, PropertySettersIgnoreOutOfRangeValues)
{
    TOvcSimpleFieldEngine f;
    // 0 and 256 lie outside the accepted lengths, so the default 15 is kept.
    f.SetMaxLength(0);
    EXPECT_EQ(f.MaxLength(), 15);
    f.SetMaxLength(256);
    EXPECT_EQ(f.MaxLength(), 15);
    // The two options exclude each other; insert wins and overtype is dropped.
    f.SetOptions({efoForceInsert, efoForceOvertype});
    EXPECT_TRUE(f.Options().Contains(efoForceInsert));
    EXPECT_FALSE(f.Options().Contains(efoForceOvertype));
    // 14 is no simple data type.
    EXPECT_THROW(f.SetDataType(14), EOvcException);
    EXPECT_THROW(f.SetPictureMask('d'), EInvalidPictureMask);
    // A string field has no integer or date value.
    EXPECT_THROW(f.GetAsInteger(), EInvalidDataType);
    EXPECT_THROW(f.GetAsStDate(), EInvalidDataType);
}

TEST(SimpleField, RangesFollowTheDataType)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    // A Byte's default range is 0 to 255.
    f.SetDataType(sftByte);
    EXPECT_EQ(f.GetRangeLo(), "0");
    EXPECT_EQ(f.GetRangeHi(), "255");
    f.SetDataType(sftWord);
    // 70000 exceeds a Word's 65535.
    EXPECT_THROW(f.SetRangeHi("70000"), EInvalidRangeValue);
    try {
        f.SetRangeHi("70000");
    } catch (const EInvalidRangeValue& e) {
        EXPECT_STREQ(e.what(), "Invalid range. Enter a value between (0) and (65535)");
    }
    f.SetRangeLo("10");
    f.SetRangeHi("60");
    f.FocusGained(false);
    Type(f, "61");
    // 61 is above the high limit 60; GetAsInteger then gives 0 and LastError keeps the code.
    EXPECT_EQ(f.ValidateContents(false), oeRangeError);
    EXPECT_EQ(f.GetAsInteger(), 0);
    EXPECT_EQ(f.LastError(), oeRangeError);
    // A number field's text comes back as it stands, valid or not.
    EXPECT_EQ(f.GetAsString(), "61");
    f.ExecuteCommand(ccBack);
    EXPECT_EQ(f.GetAsInteger(), 0);  // 6 is below the range
    Type(f, "0");
    // "60" lies inside 10 to 60.
    EXPECT_EQ(f.GetAsInteger(), 60);
}

TEST(SimpleField, NumbersValidateAndRoundTrip)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetDataType(sftDouble);
    // DecimalPlaces starts at 0.
    f.SetAsFloat(14.074);
    EXPECT_EQ(f.GetEditString(), "14");  // DecimalPlaces 0 formats without decimals
    f.SetDecimalPlaces(3);
    f.SetAsFloat(14.074);
    EXPECT_EQ(f.GetEditString(), "14.074");
    EXPECT_DOUBLE_EQ(f.GetAsFloat(), 14.074);
    f.SetAsFloat(1e30);
    // 1e30 is shown in exponent form.
    EXPECT_EQ(f.GetEditString(), "1E+30");
    // Text that is no number is rejected and the previous value stays.
    EXPECT_THROW(f.SetAsString("abc"), EEntryFieldError);
    EXPECT_EQ(f.GetEditString(), "1E+30");
    f.FocusGained(false);
    f.ExecuteCommand(ccDelLine);
    // A '-' between digits makes the text no valid number.
    Type(f, "1-2");
    EXPECT_EQ(f.ValidateContents(false), oeInvalidNumber);
    EXPECT_DOUBLE_EQ(f.GetAsFloat(), 0);
    EXPECT_THROW(f.SetAsInteger(3), EInvalidDataType);
}

TEST(SimpleField, RequiredFieldReportsBeforeTheTypeCheck)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetDataType(sftInteger);
    // An empty required field reports before its text is checked as an integer; true asks for the
    // error to be posted to the host.
    f.SetOptions({efoInputRequired});
    EXPECT_EQ(f.ValidateContents(true), oeRequiredField);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(TOvcFieldEngine::ErrorText(host.posted[0], ""), "A value is required in this field");
}

TEST(SimpleField, UserValidationCodesAndTexts)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    // A code set by the host's UserValidation becomes the field's result.
    host.userCode = 32769;
    EXPECT_EQ(f.ValidateContents(false), 32769);
    // A user code takes the given text; 300 gets a generic text and 256 the range text.
    EXPECT_EQ(TOvcFieldEngine::ErrorText(32769, "Unknown country"), "Unknown country");
    EXPECT_EQ(TOvcFieldEngine::ErrorText(300, ""), "Entry Error");
    EXPECT_EQ(TOvcFieldEngine::ErrorText(256, ""), "Value is not within required range");
}

TEST(SimpleField, ExitValidationReportsOnceWhileAnErrorIsPending)
{
    FakeHost host;
    TOvcSimpleFieldEngine a(&host), b(&host);
    a.SetDataType(sftByte);
    b.SetDataType(sftByte);
    // a and b share one host and so one pending-error flag.
    a.FocusGained(false);
    Type(a, "999");
    // Leaving with an invalid value fails, posts the error and sets the flag.
    EXPECT_FALSE(a.efCanClose(true));
    EXPECT_TRUE(host.errorPending);
    b.FocusGained(false);
    Type(b, "888");
    // b fails too, but the pending flag keeps it from posting a second error; both fields still
    // ask for the focus back.
    EXPECT_FALSE(b.efCanClose(true));
    // 999 is a number beyond what a Byte holds: out of range like 254.
    EXPECT_EQ(host.posted, std::vector<uint16_t>{oeRangeError});
    EXPECT_EQ(host.refocus, 2);
    // Soft validation lets the focus go and marks the field invalid.
    b.SetOptions({efoSoftValidation});
    EXPECT_TRUE(b.efCanClose(true));
    EXPECT_TRUE(b.State() & sefInvalid);
}

TEST(SimpleField, ReadOnlyRefusesChangesAndUserCommandsReachTheForm)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetOptions({efoReadOnly});
    f.FocusGained(false);
    // A read-only field beeps and keeps its text.
    Type(f, "a");
    EXPECT_EQ(f.GetEditString(), "");
    EXPECT_EQ(host.beeps, 1);
    // User commands pass through to the host as 256 and 257.
    f.ExecuteCommand(ccUser0);
    f.ExecuteCommand(ccUser1);
    EXPECT_EQ(host.userCommands, (std::vector<uint16_t>{256, 257}));
}

TEST(SimpleField, SelectionMessages)
{
    TOvcSimpleFieldEngine f;
    f.SetAsString("hello");
    // An end of -1 selects to the end, 5 here.
    f.SetSelection(0, -1);
    EXPECT_EQ(f.SelStart(), 0);
    EXPECT_EQ(f.SelEnd(), 5);
    // A negative start clears the selection.
    f.SetSelection(-1, 3);
    EXPECT_FALSE(f.HasSelection());
    f.SetSelection(1, 3);
    EXPECT_EQ(f.SelEnd() - f.SelStart(), 2);
}

TEST(SimpleField, ModifiedMarks)
{
    TOvcSimpleFieldEngine f;
    // EverModified is set with Modified and survives clearing it; only SetEverModified clears it.
    f.SetModified(true);
    EXPECT_TRUE(f.GetEverModified());
    f.SetModified(false);
    EXPECT_FALSE(f.GetModified());
    EXPECT_TRUE(f.GetEverModified());
    f.SetEverModified(false);
    EXPECT_FALSE(f.GetEverModified());
}

TEST(SimpleField, BooleanAndCharSteps)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetDataType(sftYesNo);
    f.FocusGained(false);
    // Lowercase y is stored as Y.
    Type(f, "y");
    EXPECT_EQ(f.GetEditString(), "Y");
    // A key that is neither yes nor no beeps.
    Type(f, "q");
    EXPECT_EQ(host.beeps, 1);
    // Increment toggles Y to N.
    f.ExecuteCommand(ccInc);
    EXPECT_EQ(f.GetEditString(), "N");
    // Stored text "yes" becomes "Y".
    f.SetAsString("yes");
    EXPECT_EQ(f.GetEditString(), "Y");
}

// ------------------------------------------------------------------ picture field

struct PictureDefault {
    int type;
    const char* mask;
};

class PictureDefaults : public ::testing::TestWithParam<PictureDefault> {};

TEST_P(PictureDefaults, DataTypeSetsTheMask)
{
    TOvcPictureFieldEngine f;
    // Decimals set before the type are reset to 0 by SetDataType; MaxLength follows the mask's
    // length.
    f.SetDecimalPlaces(3);
    f.SetDataType(GetParam().type);
    EXPECT_EQ(f.PictureMask(), GetParam().mask);
    EXPECT_EQ(f.MaxLength(), static_cast<int>(std::string(GetParam().mask).size()));
    EXPECT_EQ(f.DecimalPlaces(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, PictureDefaults,
                         ::testing::Values(PictureDefault{pftChar, "X"}, PictureDefault{pftBoolean, "B"},
                                           PictureDefault{pftYesNo, "Y"}, PictureDefault{pftLongInt, "iiiiiiiiiii"},
                                           PictureDefault{pftWord, "99999"}, PictureDefault{pftInteger, "iiiiii"},
                                           PictureDefault{pftByte, "999"}, PictureDefault{pftShortInt, "iiii"},
                                           PictureDefault{pftDouble, "##########"},
                                           PictureDefault{pftComp, "iiiiiiiiii"}));

TEST(PictureField, DateAndTimeTakeTheInternationalMasks)
{
    TOvcPictureFieldEngine f;
    f.SetDataType(pftDate);
    EXPECT_EQ(f.PictureMask(), OvcIntlSup().DateMask(false));  // the short date has a two-digit year
    f.SetDataType(pftTime);
    // The time mask includes seconds.
    EXPECT_EQ(f.PictureMask(), OvcIntlSup().TimeMask(true));
    EXPECT_EQ(f.MaxLength(), static_cast<int>(f.PictureMask().size()));
}

// picture-field-copy.bin, found by fuzzing: a picture field of type 14 with the mask
// "\xff" "66", a binary value, then (command, character) pairs of mouse drags, focus changes and
// typing; its last drag left the selection past the text the field held, and ccCopy threw.
TEST(PictureField, CopyingASelectionPastTheTextCopiesWhatIsThere)
{
    // Layout as read here: byte 1 gives the data type (mod 16), the mask runs from byte 2 to the
    // next NUL, and the command bytes follow; their first 32 bytes also serve as the initial
    // value.
    std::ifstream in(std::string(KORVAL_TEST_DATA) + "/picture-field-copy.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 6u);
    const std::size_t nul = bytes.find('\0', 2);
    const std::string mask = bytes.substr(2, nul - 2), commands = bytes.substr(nul + 1);
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(static_cast<uint8_t>(bytes[1]) % 16);
    f.SetPictureMask(mask);
    f.SetAsString(commands.substr(0, 32));
    // Pairs of command and character: 0xFE loses the focus, other values from 0xFD up are skipped,
    // the character mod 40 and the command's low bit fill the rest of the message.
    for (std::size_t i = 0; i + 1 < commands.size(); i += 2) {
        const auto cmd = static_cast<uint8_t>(commands[i]);
        const char ch = commands[i + 1];
        if (cmd == 0xFE) {
            f.FocusLost();
        } else if (cmd < 0xFD) {
            ASSERT_NO_THROW(f.ExecuteCommand(cmd, TOvcEditMsg{ch, static_cast<uint8_t>(ch) % 40, (cmd & 1) != 0}))
                << "command " << int(cmd) << " at " << i;
        }
    }
    // The three-character mask bounds the field's text, so a copy is at most 3 bytes.
    EXPECT_LE(host.clipboard.size(), 3u);
}

TEST(PictureField, TypingSkipsLiterals)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    // Literals "(", ")", space and "-" are skipped by typing.
    f.SetPictureMask("(999) 999-9999");
    f.FocusGained(false);
    f.ExecuteCommand(ccHome);
    // Ten digits fill the ten digit positions.
    Type(f, "5551234567");
    EXPECT_EQ(f.GetEditString(), "(555) 123-4567");
    EXPECT_EQ(f.GetAsString(), "(555) 123-4567");
    // Backspace blanks digit positions and leaves the literals.
    f.ExecuteCommand(ccBack);
    f.ExecuteCommand(ccBack);
    EXPECT_EQ(f.GetEditString(), "(555) 123-45  ");
    Type(f, "x");  // not a digit
    EXPECT_EQ(host.beeps, 1);
}

// A field handed the focus back (after an error, from another window) before it was ever entered
// has no copy to restore: Restore must leave the whole mask in place for the typing that follows.
TEST(PictureField, RestoreWithoutACopyKeepsTheMask)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetPictureMask(std::string(25, 'X'));
    f.SetAsString("VP8ORK");
    // true stands for the focus handed back, as described above.
    f.FocusGained(true);
    // With no copy saved, Undo must keep all 25 positions.
    f.ExecuteCommand(ccUndo);
    ASSERT_EQ(f.GetEditString().size(), 25u);
    f.ExecuteCommand(ccHome);
    // 30 keys into 25 positions: the extras are dropped and the length stays 25.
    Type(f, std::string(30, 'K'));
    EXPECT_EQ(f.GetEditString().size(), 25u);
}

// A number typed with the separator that is not the desktop's decimal character: the character is
// refused with a beep and no message in the middle of the typing, the keys after it still reach
// the field, and the field holds its number back (validation fails, leaving it is allowed with the
// error colours) until the operator mends it: the decimal character at once, a deletion, typing
// over a selection, a value the program stores. "\b" is Backspace, "\x01" selects all.
TEST(NumberFields, ARefusedSeparatorHoldsTheNumberBackUntilItIsMended)
{
    // FieldIntl is shared by all fields, so it is saved and put back after the cases.
    TOvcFieldIntl& intl = FieldIntl();
    const TOvcFieldIntl saved = intl;
    struct Case { char decimal; const char* keys; double value; bool held; };
    // Once a separator is refused, only the decimal character at once, a Backspace (right after or
    // later) or typing over a selection mends the field; a decimal character later ("14023.5,")
    // does not, so the digits stay 140235.
    for (const Case& c : {Case{',', "14023,5", 14023.5, false}, Case{',', "14023.5", 140235, true},
                          Case{'.', "14023,5", 140235, true}, Case{'.', "14023.5", 14023.5, false},
                          Case{',', "14023.,5", 14023.5, false}, Case{',', "14023.5,", 140235, true},
                          Case{',', "14023.5\b,5", 14023.5, false}, Case{',', "14023.5\x01" "7,5", 7.5, false},
                          Case{',', "14023.\b,5", 14023.5, false}}) {
        intl.DecimalChar = c.decimal;
        // The thousands character is whichever of '.' and ',' is not the decimal one.
        intl.ThousandsChar = c.decimal == ',' ? '.' : ',';
        FakeHost host;
        TOvcNumericFieldEngine numeric(&host);
        numeric.SetNumericDataType(nftDouble);
        numeric.SetNumericPictureMask("#######.##");
        TOvcSimpleFieldEngine simple(&host);
        simple.SetDataType(sftDouble);
        TOvcPictureFieldEngine picture(&host);
        picture.SetDataType(pftDouble);
        picture.SetPictureMask("#######.##");
        // The same keys go to all three engines, with counters reset and a focus gain and loss
        // around each.
        for (TOvcFieldEngine* f : std::initializer_list<TOvcFieldEngine*>{&numeric, &simple, &picture}) {
            const std::string trace = std::string(c.keys) + " with " + c.decimal + ", field class " +
                                      std::to_string(f->FieldClass());
            host.posted.clear();
            host.beeps = 0;
            f->FocusGained(false);
            for (const char* k = c.keys; *k; ++k) {
                if (*k == '\b')
                    f->ExecuteCommand(ccBack);
                else if (*k == '\x01')
                    f->SelectAll();
                else
                    f->ExecuteCommand(ccChar, TOvcEditMsg{*k, 0, false});
            }
            EXPECT_TRUE(host.posted.empty()) << trace;
            EXPECT_EQ(f->HoldsLessThanTyped(), c.held) << trace;
            EXPECT_EQ(bool(f->State() & sefInvalid), c.held) << trace;
            // The picture field's value is not checked while it holds back.
            if (f != &picture || !c.held) {
                EXPECT_DOUBLE_EQ(f->GetAsFloat(), c.value) << trace;
            }
            EXPECT_EQ(f->ValidateContents(false), c.held ? oeInvalidNumber : oeNone) << trace;
            // Leaving is allowed even while the number is held: no refocus is asked.
            EXPECT_TRUE(f->efCanClose(true)) << trace;
            EXPECT_EQ(host.refocus, 0) << trace;
            if (c.held) {
                EXPECT_EQ(f->RefusedChar(), c.decimal == ',' ? '.' : ',') << trace;
                EXPECT_GE(host.beeps, 1) << trace;
                // A value the program stores also mends the field.
                f->SetAsFloat(7.5);
                EXPECT_FALSE(f->HoldsLessThanTyped()) << trace;
                EXPECT_EQ(f->ValidateContents(false), oeNone) << trace;
            }
            f->FocusLost();
        }
    }
    intl = saved;
}

// Keys typed as the operator types them: characters (a letter the 8-bit set lacks as itself),
// "\b" Backspace, "\x01" select all.
void Keys(TOvcFieldEngine& f, const std::u32string& keys)
{
    // Win1252Byte is negative for a character without an 8-bit byte; such a key goes as a code
    // point in the message's fourth field.
    for (char32_t k : keys) {
        if (k == U'\b')
            f.ExecuteCommand(ccBack);
        else if (k == U'\x01')
            f.SelectAll();
        else if (k < 256 && Win1252Byte(k) >= 0)
            f.ExecuteCommand(ccChar, TOvcEditMsg{static_cast<char>(Win1252Byte(k)), 0, false});
        else
            f.ExecuteCommand(ccChar, TOvcEditMsg{0, 0, false, k});
    }
}

// A text field that keeps UTF-8 holds what was typed as an import holds a name: a line with a
// letter the 8-bit set lacks in UTF-8 (the line "Łukasz, Łódź" whole, its "ó" too), every other
// line in the 8-bit set; deleting the last such letter brings the line back to the 8-bit set.
// Caret and deletions count letters, the capacity counts the bytes the log keeps.
TEST(SimpleField, AFieldKeepingUtf8HoldsTypedLettersAsTheImportKeepsThem)
{
    struct Case { std::u32string keys; int capacity; std::string held; int caret; };
    // Caret counts letters, capacity counts bytes. "ŁŁŁ" in 4 bytes fits two Ł of two bytes each;
    // in "abŁ" the Ł would make 4 bytes, so it is dropped and "ab" stays 8-bit. After "|" the ü
    // stays one byte, so each part chooses its set; once ř is deleted, í is stored as one byte.
    for (const Case& c : {Case{U"Łukasz, Łódź", 255, "\xC5\x81ukasz, \xC5\x81\xC3\xB3" "d\xC5\xBA", 12},
                          Case{U"Müller", 255, "M\xFCller", 6},
                          Case{U"Jiří\b\b", 255, "Ji", 2},
                          Case{U"Jiř\bí", 255, "Ji\xED", 3},
                          Case{U"Ştefan|Müller", 255, "\xC5\x9Etefan|M\xFCller", 13},
                          Case{U"ŁŁŁ", 4, "\xC5\x81\xC5\x81", 2},
                          Case{U"abŁ", 3, "ab", 2},
                          Case{U"Łó\x01Paweł", 255, "Pawe\xC5\x82", 5}}) {
        FakeHost host;
        TOvcSimpleFieldEngine f(&host);
        f.SetMaxLength(c.capacity);
        f.SetKeepsUtf8(true);
        f.FocusGained(false);
        Keys(f, c.keys);
        const std::string trace = testing::PrintToString(std::vector<uint32_t>(c.keys.begin(), c.keys.end()));
        EXPECT_EQ(f.GetEditString(), c.held) << trace;
        EXPECT_EQ(f.GetAsString(), c.held) << trace;
        EXPECT_EQ(f.CaretPos(), c.caret) << trace;
        // Letters dropped for capacity are not shown as refusals.
        EXPECT_EQ(f.ShownRefusal(), TRefusal::None) << trace;
    }
}

// What the program puts into such a field and what the operator copies and pastes there stay the
// letters they are: a name kept in UTF-8 is shown as letters, edited letter by letter, and a part
// copied out of it is the same letters (an "ó" of a UTF-8 line is copied as the 8-bit set's ó).
TEST(SimpleField, AFieldKeepingUtf8EditsAndCopiesAStoredNameByLetters)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetMaxLength(255);
    f.SetKeepsUtf8(true);
    // Four letters in six bytes.
    f.SetAsString("\xC5\x81\xC3\xB3" "d\xC5\xBA");  // Łódź
    f.FocusGained(false);
    EXPECT_EQ(f.TextLength(), 4);
    // Letter 1 to 2 is ó, copied as one 8-bit byte.
    f.SetSelection(1, 2);
    f.CopyToClipboard();
    EXPECT_EQ(host.clipboard, "\xF3");
    // 4 is a letter index, the end of the text.
    f.SetInsertionPoint(4);
    f.ExecuteCommand(ccBack);
    EXPECT_EQ(f.GetEditString(), "\xC5\x81\xC3\xB3" "d");
    host.clipboard = "\xC5\xBA";  // ź, as the window gives the desktop's clipboard
    f.ExecuteCommand(ccPaste);
    EXPECT_EQ(f.GetEditString(), "\xC5\x81\xC3\xB3" "d\xC5\xBA");
}

// A field that keeps only the 8-bit set refuses a letter the set lacks where it is seen (a beep,
// the refusal shown), typed or pasted, and never holds another character in its place; the keys
// after it still go into the field.
TEST(SimpleField, ALetterTheEightBitSetLacksIsRefusedNotReplaced)
{
    FakeHost host;
    TOvcSimpleFieldEngine f(&host);
    f.SetMaxLength(12);
    f.SetPictureMask('!');
    f.FocusGained(false);
    // Ł is dropped with one beep and shown refused; the keys after it are typed.
    Keys(f, U"SPŁ9");
    EXPECT_EQ(f.GetEditString(), "SP9");
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(f.ShownRefusal(), TRefusal::NotIn8Bit);
    EXPECT_EQ(f.ShownRefusedChar(), U'Ł');
    EXPECT_EQ(f.ValidateContents(false), oeNone) << "the refusal holds nothing back";
    // Losing the focus clears the shown refusal.
    f.FocusLost();
    EXPECT_EQ(f.ShownRefusal(), TRefusal::None);
    f.FocusGained(false);
    host.clipboard = "\xC5\x81" "AB";  // ŁAB
    f.SetInsertionPoint(3);
    // The pasted Ł is dropped and "AB" goes in.
    f.ExecuteCommand(ccPaste);
    EXPECT_EQ(f.GetEditString(), "SP9AB");
    EXPECT_EQ(f.ShownRefusal(), TRefusal::NotIn8Bit);
}

// A paper log typed into a time field: a key the time does not take ("q") is shown refused, and
// the reflex Backspace right after it takes back only that key, not the good digit before it, so
// that 1 0 q Backspace 4 0 is 10:40 (it was 14:0_ or worse). A Backspace later deletes as ever.
// Dates alike.
TEST(PictureField, ABackspaceRightAfterARefusedKeyTakesNothingGoodAway)
{
    struct Case { bool date; std::u32string keys; std::string held; bool shown; };
    // "1040\b" deletes the 0 as usual; in "10405\b" the 5 finds the field full and is refused, so
    // the Backspace takes only it and 10:40 stays. Without a Backspace the refused key stays
    // shown.
    for (const Case& c : {Case{false, U"10q\b40", "10:40", false}, Case{false, U"10q40", "10:40", true},
                          Case{false, U"1040\b", "10:4 ", false}, Case{false, U"10405\b", "10:40", false},
                          Case{false, U"10Ł\b40", "10:40", false},
                          Case{true, U"12x\b312020", "12/31/2020", false}}) {
        FakeHost host;
        TOvcPictureFieldEngine f(&host);
        f.SetDataType(c.date ? pftDate : pftTime);
        f.SetPictureMask(c.date ? "mm/dd/yyyy" : "hh:mm");
        f.FocusGained(false);
        // Everything selected, so typing replaces it.
        f.SelectAll();
        Keys(f, c.keys);
        const std::string trace = testing::PrintToString(std::vector<uint32_t>(c.keys.begin(), c.keys.end()));
        EXPECT_EQ(f.GetEditString(), c.held) << trace;
        EXPECT_EQ(f.ShownRefusal() != TRefusal::None, c.shown) << trace;
        if (c.shown) {
            EXPECT_EQ(f.ShownRefusedChar(), U'q') << trace;
        }
        EXPECT_TRUE(host.posted.empty()) << trace;
    }
}

TEST(PictureField, FullLengthValueIsCopiedOnlyWhenItsLiteralsMatch)
{
    TOvcPictureFieldEngine f;
    f.SetPictureMask("99-99");
    f.SetAsString("12-34");
    EXPECT_EQ(f.GetEditString(), "12-34");
    // Exactly MaxLength long but without the literal: merged, never copied over the "-".
    f.SetAsString("12345");
    EXPECT_EQ(f.GetEditString(), "12-34");
    f.SetAsString("56");
    EXPECT_EQ(f.GetEditString(), "56-  ");
}

TEST(PictureField, UpperCaseMaskAppliesToFullLengthValues)
{
    TOvcPictureFieldEngine f;
    f.SetPictureMask("!!!!!!");
    f.SetAsString("dl1abc");
    EXPECT_EQ(f.GetEditString(), "DL1ABC");
}

TEST(PictureField, DatesWithTwoDigitYearsResolveThroughTheEpoch)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDate);
    f.SetPictureMask("mm/dd/yy");
    f.FocusGained(false);
    f.ExecuteCommand(ccHome);
    // 03/15/25: year 25 with epoch 1930 is 2025; 75 is 1975.
    Type(f, "031525");
    EXPECT_EQ(f.GetAsStDate(), DMYToDate(15, 3, 2025, 0));
    f.ExecuteCommand(ccHome);
    Type(f, "031575");
    EXPECT_EQ(f.GetAsStDate(), DMYToDate(15, 3, 1975, 0));
    // The epoch is read on each conversion: 75 with 2000 gives 2075.
    host.epoch = 2000;
    EXPECT_EQ(f.GetAsStDate(), DMYToDate(15, 3, 2075, 0));
}

TEST(PictureField, InvalidAndEmptyDates)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDate);
    f.SetPictureMask("mm/dd/yyyy");
    EXPECT_EQ(f.GetAsStDate(), BadDate);  // empty: valid, but no date
    EXPECT_EQ(f.LastError(), 0);
    f.FocusGained(false);
    f.ExecuteCommand(ccHome);
    // 30 February does not exist.
    Type(f, "02302024");
    EXPECT_EQ(f.GetAsStDate(), BadDate);
    EXPECT_EQ(f.LastError(), oeInvalidDate);
    EXPECT_EQ(TOvcFieldEngine::ErrorText(f.LastError(), ""), "Value is not a valid date");
    // BadDate shows blanks with the literals.
    f.SetAsStDate(BadDate);
    EXPECT_EQ(f.GetEditString(), "  /  /    ");
}

TEST(PictureField, DateRangeChecks)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDate);
    f.SetPictureMask("mm/dd/yyyy");
    f.SetRangeSlots({}, {});  // RangeHi 0: every valid date
    f.SetAsStDate(DMYToDate(1, 1, 3999, 0));
    EXPECT_EQ(f.ValidateContents(false), 0);
    // Limits are given as text in the mask's format; 3999 lies above 2079.
    f.SetRangeLo("01/01/1900");
    f.SetRangeHi("12/31/2079");
    EXPECT_EQ(f.ValidateContents(false), oeRangeError);
    EXPECT_EQ(f.GetRangeHi(), "12/31/2079");
}

TEST(PictureField, StepsTheDateComponentUnderTheCaret)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDate);
    f.SetPictureMask("mm/dd/yyyy");
    f.SetAsStDate(DMYToDate(31, 1, 2024, 0));
    f.FocusGained(false);
    f.ExecuteCommand(ccHome);  // month
    // From 01/31 the month steps to February and the day is cut to 29, as 2024 is a leap year.
    f.ExecuteCommand(ccInc);
    EXPECT_EQ(f.GetEditString(), "02/29/2024");
    f.SetInsertionPoint(3);  // day
    // Position 3 is in the day: 29 February plus one rolls to 1 March.
    f.ExecuteCommand(ccInc);
    EXPECT_EQ(f.GetEditString(), "03/01/2024");
    f.SetInsertionPoint(7);  // year
    // Position 7 is in the year.
    f.ExecuteCommand(ccDec);
    EXPECT_EQ(f.GetEditString(), "03/01/2023");
    EXPECT_TRUE(f.GetModified());
}

TEST(PictureField, StepsTimeAroundTheClock)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftTime);
    f.SetPictureMask("hh:mm");
    f.SetAsStTime(23 * 3600 + 59 * 60);
    f.FocusGained(false);
    f.SetInsertionPoint(4);
    // Position 4 is in the minutes; one minute past 23:59 wraps the whole time to 00:00.
    f.ExecuteCommand(ccInc);
    EXPECT_EQ(f.GetEditString(), "00:00");
    EXPECT_EQ(f.GetAsStTime(), 0);
    f.ExecuteCommand(ccHome);
    // Hour 0 stepped down wraps to 23.
    f.ExecuteCommand(ccDec);
    EXPECT_EQ(f.GetAsStTime(), 23 * 3600);
    f.ExecuteCommand(ccHome);
    // 25:99 is no time.
    Type(f, "2599");
    EXPECT_EQ(f.GetAsStTime(), BadTime);
    EXPECT_EQ(f.LastError(), oeInvalidTime);
}

TEST(PictureField, CompleteDateFillsTheComponentOrTheWholeField)
{
    FakeHost host;
    host.today = DMYToDate(9, 12, 2026, 0);
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDate);
    f.SetPictureMask("mm/dd/yyyy");
    f.FocusGained(false);  // everything selected
    // Everything is selected, so the whole of today is filled in.
    f.ExecuteCommand(ccCompleteDate);
    EXPECT_EQ(f.GetEditString(), "12/09/2026");
    f.ExecuteCommand(ccDelLine);
    f.ExecuteCommand(ccHome);
    // With the caret at an empty month only the month is filled, and the caret moves to the day at
    // 3.
    f.ExecuteCommand(ccCompleteDate);
    EXPECT_EQ(f.GetEditString(), "12/  /    ");
    EXPECT_EQ(f.CaretPos(), 3);
}

TEST(PictureField, TimeRangeTextShorterThanTheMaskIsNoTime)
{
    TOvcPictureFieldEngine f;
    f.SetDataType(pftTime);
    // "12:0" is shorter than the default time mask, so it is no time: the range text stays empty
    // and its slot reads -1.
    f.SetRangeHi("12:0");
    EXPECT_EQ(f.GetRangeHi(), "");
    EXPECT_EQ(SlotToInt(fsubTime, f.RangeHiSlot()), -1);
}

TEST(PictureField, SeparatorMovesToTheNextDateComponent)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDate);
    f.SetPictureMask("dd/mm/yyyy");
    f.FocusGained(false);
    f.ExecuteCommand(ccHome);
    f.ExecuteCommand(ccDelLine);
    Type(f, "3");
    // '/' ends the day early and moves to the month's first position, 3, without a beep.
    Type(f, "/");
    EXPECT_EQ(f.CaretPos(), 3);
    EXPECT_EQ(host.beeps, 0);
}

TEST(PictureField, RangeMessagesOfNumbers)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftByte);
    f.SetRangeLo("1");
    f.SetRangeHi("40");
    // 41 is above the limit 40.
    f.SetAsInteger(41);
    EXPECT_EQ(f.ValidateContents(true), oeRangeError);
    EXPECT_EQ(TOvcFieldEngine::ErrorText(host.posted.at(0), ""), "Value is not within required range");
    f.SetAsInteger(40);
    EXPECT_EQ(f.GetAsInteger(), 40);
}

TEST(PictureField, RealWithDecimalPointAlignsOnTyping)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDouble);
    f.SetPictureMask("####.###");
    f.SetAsFloat(0);
    f.FocusGained(false);
    f.ExecuteCommand(ccDelLine);
    f.ExecuteCommand(ccHome);
    // Moving back over the point filled the fraction with zeros; typing pushes them along.
    Type(f, "14.07");
    EXPECT_EQ(f.GetEditString(), "  14.070");
    EXPECT_TRUE(f.efCanClose(true));
    EXPECT_EQ(f.GetEditString(), "  14.070");
    EXPECT_DOUBLE_EQ(f.GetAsFloat(), 14.07);
}

TEST(PictureField, CurrencyMaskEditsWithSemiLiteralsHidden)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetDataType(pftDouble);
    f.SetPictureMask("$##,###.##");
    f.SetAsFloat(1234.5);
    // Unfocused, the '$' sits next to the digits and the comma groups thousands.
    EXPECT_EQ(f.GetEditString(), " $1,234.50");
    f.FocusGained(false);
    f.ExecuteCommand(ccEnd);
    // Focused, the semi-literals are blanked.
    EXPECT_EQ(f.GetEditString(), "   1234.50");
    f.FocusLost();
    EXPECT_EQ(f.GetEditString(), " $1,234.50");
    EXPECT_DOUBLE_EQ(f.GetAsFloat(), 1234.5);
}

TEST(PictureField, PasswordAndUninitializedDisplay)
{
    TOvcPictureFieldEngine f;
    f.SetPictureMask("XXX-XXX");
    f.SetAsString("abcdef");
    f.SetOptions({efoPasswordMode});
    // Only the input positions are masked; the '-' literal stays.
    EXPECT_EQ(f.GetDisplayString(), "***-***");
    f.SetOptions({});
    f.SetUninitialized(true);
    // An uninitialized field shows blanks until it gains the focus.
    EXPECT_EQ(f.GetDisplayString(), "       ");
    f.FocusGained(false);
    EXPECT_EQ(f.GetDisplayString(), "abc-def");
}

TEST(PictureField, MaskOptionsFollowTheLiterals)
{
    TOvcPictureFieldEngine f;
    f.SetOptions({efoTrimBlanks, efoRightJustify});
    f.SetPictureMask("XXXXX");
    EXPECT_TRUE(f.Options().Contains(efoTrimBlanks));
    // A mask with literals clears both options.
    f.SetPictureMask("99-99");
    EXPECT_FALSE(f.Options().Contains(efoTrimBlanks));
    EXPECT_FALSE(f.Options().Contains(efoRightJustify));
}

TEST(PictureField, MaxLengthBeyondTheMaskRepeatsItsLastCharacter)
{
    FakeHost host;
    TOvcPictureFieldEngine f(&host);
    f.SetPictureMask("X");
    // The last mask character repeats to 10 positions, so ten arbitrary keys fit.
    f.SetMaxLength(10);
    f.FocusGained(false);
    f.ExecuteCommand(ccHome);
    Type(f, "#$%&'()*+,");
    EXPECT_EQ(f.GetEditString(), "#$%&'()*+,");
    EXPECT_EQ(host.beeps, 0);
    TOvcPictureFieldEngine unfocused;
    // "!" repeated six times upper-cases all six.
    unfocused.SetPictureMask("!");
    unfocused.SetMaxLength(6);
    unfocused.SetAsString("dl1abc");
    EXPECT_EQ(unfocused.GetEditString(), "DL1ABC");
}

// ------------------------------------------------------------------ numeric field

TEST(NumericField, CalculatorEntryStaysRightAligned)
{
    FakeHost host;
    TOvcNumericFieldEngine f(&host);
    f.SetNumericDataType(nftDouble);
    f.SetNumericPictureMask("####.##");
    f.FocusGained(false);
    // Each digit enters at the right end and pushes the others left.
    Type(f, "1");
    EXPECT_EQ(f.GetEditString(), "      1");
    Type(f, "2");
    EXPECT_EQ(f.GetEditString(), "     12");
    Type(f, ".");
    EXPECT_EQ(f.GetEditString(), "    12.");
    Type(f, "5");
    EXPECT_EQ(f.GetEditString(), "   12.5");
    EXPECT_DOUBLE_EQ(f.GetAsFloat(), 12.5);
    EXPECT_TRUE(f.efCanClose(true));
    f.FocusLost();
    // Leaving the field formats the value with the mask's two decimals.
    EXPECT_EQ(f.GetEditString(), "  12.50");
}

// A field that shows a zero value with decimals ("0.00") and was entered without selecting it
// (a mouse click) takes the typed digits as a new number.
TEST(NumericField, AShownZeroWithDecimalsTakesTheTypedNumber)
{
    FakeHost host;
    TOvcNumericFieldEngine f(&host);
    f.SetNumericDataType(nftDouble);
    f.SetNumericPictureMask("#######.##");
    f.SetAsFloat(0);
    f.FocusGained(false);
    // Entered by a click, without the text selected.
    f.ExecuteCommand(ccMouse);
    Type(f, "14023.5");
    EXPECT_DOUBLE_EQ(f.GetAsFloat(), 14023.5);
}

TEST(NumericField, MinusTogglesTheSign)
{
    FakeHost host;
    TOvcNumericFieldEngine f(&host);
    f.FocusGained(false);
    // A '-' anywhere toggles the sign.
    Type(f, "42-");
    EXPECT_EQ(f.GetAsInteger(), -42);
    Type(f, "-");
    EXPECT_EQ(f.GetAsInteger(), 42);
    EXPECT_FALSE(f.Negative());
}

TEST(NumericField, LeadingZeroIsNotStoredAndOneDigitFieldsReplace)
{
    FakeHost host;
    TOvcNumericFieldEngine f(&host);
    f.FocusGained(false);
    Type(f, "0");
    // A leading zero is not stored, but the display shows 0 right-aligned in the 11 positions of
    // the default mask.
    EXPECT_EQ(f.WorkBuffer(), "");
    EXPECT_EQ(f.GetDisplayString(), "          0");
    TOvcNumericFieldEngine one(&host);
    one.SetNumericDataType(nftByte);
    one.SetNumericPictureMask("9");
    one.FocusGained(false);
    Type(one, "3");
    // In a one-digit field a new digit replaces the old one.
    Type(one, "7");
    EXPECT_EQ(one.GetAsInteger(), 7);
}

TEST(NumericField, DigitsStopAtTheMasksWidth)
{
    FakeHost host;
    TOvcNumericFieldEngine f(&host);
    // A Byte mask has three digits.
    f.SetNumericDataType(nftByte);
    f.FocusGained(false);
    Type(f, "123");
    EXPECT_EQ(host.beeps, 0);
    Type(f, "4");
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(f.GetAsInteger(), 123);
    Type(f, "-");  // a Byte mask takes no sign
    EXPECT_EQ(host.beeps, 2);
    // Backspace removes the last digit, 3.
    f.ExecuteCommand(ccBack);
    EXPECT_EQ(f.GetAsInteger(), 12);
}

TEST(NumericField, RangesAndDefaults)
{
    FakeHost host;
    TOvcNumericFieldEngine f(&host);
    EXPECT_EQ(f.PictureMaskText(), "iiiiiiiiiii");
    // The default LongInt range spans the whole 32-bit range.
    EXPECT_EQ(f.GetRangeLo(), "-2147483648");
    EXPECT_EQ(f.GetRangeHi(), "2147483647");
    // Written as an expression because 2147483648 does not fit an int literal before negation.
    f.SetAsInteger(-2147483647 - 1);
    EXPECT_EQ(f.GetAsInteger(), -2147483647 - 1);
    f.SetNumericDataType(nftDouble);
    EXPECT_EQ(f.PictureMaskText(), "##########");
    // Switching the type also resets the mask and the decimals.
    EXPECT_EQ(f.DecimalPlaces(), 0);
    f.SetNumericDataType(nftByte);
    f.SetRangeLo("0");
    f.SetRangeHi("253");
    f.FocusGained(false);
    Type(f, "254");
    EXPECT_EQ(f.ValidateContents(false), oeRangeError);
    // 10 is no numeric data type.
    EXPECT_THROW(f.SetNumericDataType(10), EOvcException);
}

TEST(NumericField, NegativeAmountsInParenthesesOrWithATrailingMinus)
{
    TOvcNumericFieldEngine f;
    f.SetNumericPictureMask("##########p");
    // The 'p' position holds the sign and is not counted: 11 characters, MaxLength 10.
    EXPECT_EQ(f.MaxLength(), 10);
    f.SetAsInteger(-12);
    EXPECT_EQ(f.GetDisplayString(), "(12)");
    f.SetAsInteger(12);
    EXPECT_EQ(f.GetDisplayString(), "12");
    f.SetNumericPictureMask("#####g");
    // 'g' shows a negative number with a trailing minus.
    f.SetAsInteger(-7);
    EXPECT_EQ(f.GetDisplayString(), "7-");
}

TEST(NumericField, DecimalCommaWithThousandsPoint)
{
    FakeHost host;
    TOvcFieldIntl saved = FieldIntl();
    FieldIntl().DecimalChar = ',';
    FieldIntl().ThousandsChar = '.';
    {
        TOvcNumericFieldEngine f(&host);
        f.SetNumericDataType(nftDouble);
        f.SetNumericPictureMask("##,###.##");
        f.SetAsFloat(-1234.5);
        // '.' groups thousands and ',' separates the decimals.
        EXPECT_EQ(f.GetEditString(), "-1.234,50");
        f.FocusGained(false);
        f.ExecuteCommand(ccDelLine);
        // The typed comma is the decimal character, giving 7.25.
        Type(f, "7,25");
        EXPECT_DOUBLE_EQ(f.GetAsFloat(), 7.25);
    }
    FieldIntl() = saved;
}

// What a field shows and takes follows the program's own decimal character, never the desktop's
// locale: a value set, typed, read back and hidden as zero is the same on a decimal-comma desktop.
TEST(Fields, NumbersFollowTheirOwnDecimalCharacterInEveryDesktopLocale)
{
    for (const char* locale : test::kDesktopLocales) {
        test::ScopedLocale scoped(locale);
        // A locale missing from the system fails the test instead of skipping it.
        ASSERT_TRUE(scoped.Ok()) << locale << " is not installed (scripts/deps.sh generates it)";
        SCOPED_TRACE(locale);
        FakeHost host;
        TOvcSimpleFieldEngine simple(&host);
        simple.SetDataType(sftDouble);
        simple.SetDecimalPlaces(3);
        simple.SetAsFloat(14.074);
        EXPECT_EQ(simple.GetEditString(), "14.074");
        EXPECT_DOUBLE_EQ(simple.GetAsFloat(), 14.074);
        simple.SetAsString("7.004");
        EXPECT_DOUBLE_EQ(simple.GetAsFloat(), 7.004);
        simple.SetAsFloat(1e30);
        EXPECT_EQ(simple.GetEditString(), "1E+30");

        TOvcPictureFieldEngine picture(&host);
        picture.SetDataType(pftDouble);
        picture.SetPictureMask("####.###");
        picture.SetAsFloat(0);
        picture.FocusGained(false);
        picture.ExecuteCommand(ccDelLine);
        picture.ExecuteCommand(ccHome);
        Type(picture, "14.07");
        EXPECT_TRUE(picture.efCanClose(true));
        EXPECT_DOUBLE_EQ(picture.GetAsFloat(), 14.07);
        picture.SetAsFloat(2107.5);
        EXPECT_EQ(picture.GetEditString(), "2107.500");

        // Zero is hidden, a small value is not.
        TOvcSimpleFieldEngine hidden(&host);
        hidden.SetDataType(sftDouble);
        hidden.SetDecimalPlaces(2);
        hidden.ZeroDisplay = zdHide;
        hidden.SetAsFloat(0);
        // The zero is shown as nothing but blanks.
        EXPECT_EQ(hidden.efGetDisplayString().find_first_not_of(' '), std::string::npos);
        hidden.SetAsFloat(0.25);
        EXPECT_EQ(hidden.efGetDisplayString(), "0.25");
    }
}

} // namespace
} // namespace korval
