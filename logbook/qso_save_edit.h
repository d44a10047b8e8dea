#pragma once
// What the question before saving an edit of a logged QSO weighs: whether the edit changes what
// the QSO window shows of the QSO at all, whether it makes the QSO another station's (its call
// changes: corrected, or the next station's call typed on over a QSO shown to browse),
// and the question itself, which then names the QSO as logged and as it would become, with No
// for Return's answer: a logged QSO is replaced only by an operator who has read what goes.
#include <string>
#include <string_view>

#include "logbook/qso_record.h"

namespace korval {

// The edit (a record built from the fields, with the note given apart) differs from the logged
// QSO in what the window shows of it: every field, the flags and award bits it has boxes for,
// the note.
bool EditDiffers(const TQsoRecord& edited, std::string_view editedNote, const TQsoRecord& logged);

// Saving the edit would make the logged QSO another station's: its call changes.
bool MakesAnotherStation(const TQsoRecord& edited, const TQsoRecord& logged);

// One line naming a QSO for the operator: call, date, time, band, mode, reports, exchange.
std::string QsoSummaryLine(const TQsoRecord& q);

struct TSaveEditQuestion {
    std::string text = "Save the changes to this QSO?";
    unsigned defaultButton = 0;  // a TMsgDlgBtn; 0 for Yes
};
// "Save the changes to this QSO?"; where the save would make the QSO another station's, with the
// QSO as logged and as it would become, and No as the default.
TSaveEditQuestion SaveEditQuestion(const TQsoRecord& edited, const TQsoRecord& logged);

} // namespace korval
