#include "logbook/windows/entry_field_error_dialog.h"

#include <QObject>

#include "entry/windows/ovc_base_field.h"
#include "logbook/entry_field_errors.h"
#include "platform/message_dlg.h"

namespace korval {

void ShowEntryFieldError(QObject* sender, int errorCode, const std::string& message)
{
    std::string lo, hi;
    // The limits the field itself holds: every dialog's range message names them.
    if (auto* field = qobject_cast<TOvcBaseEntryField*>(sender)) {
        lo = field->GetRangeLo();
        hi = field->GetRangeHi();
    }
    MessageDlg(EntryFieldErrorText(errorCode, message, lo, hi), TMsgDlgType::mtError, mbOK);
}

} // namespace korval
