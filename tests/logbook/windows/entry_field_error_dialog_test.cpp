/*
 * Checks that ShowEntryFieldError, for code 256, shows a message built from the field's RangeLo
 * and RangeHi in place of the text passed, and for code 3 shows the passed text itself.
 */
#include "logbook/windows/entry_field_error_dialog.h"
#include "platform/message_dlg.h"

#include "entry/windows/ovc_numeric_field.h"
#include <gtest/gtest.h>

using namespace korval;

TEST(EntryFieldErrorDialog, RangeErrorsShowTheFieldsLimits)
{
    TOvcNumericField field;
    field.SetDataType(nftByte);
    field.SetRangeLo("0");
    field.SetRangeHi("40");
    ScopedMessageRecorder rec;
    ShowEntryFieldError(&field, 256, "ignored");
    ShowEntryFieldError(&field, 3, "Invalid date");
    EXPECT_EQ(rec.texts(), (std::vector<std::string>{"Value in range 0 to 40 expected", "Invalid date"}));
    EXPECT_EQ(rec.messages()[0].kind, TMsgDlgType::mtError);
}
