#pragma once
// What a list of QSOs (the log list, the same-call window) remembers of the QSO window's QSO. The
// list's current row follows the QSO window when that shows another QSO, and otherwise stays on the
// row the operator put it on: the QSO window showing its QSO again (after an import, a merge, a
// bulk edit) does not take the row the operator pointed at.
#include <optional>

#include "logbook/qso_record.h"
#include "logbook/sort_orders.h"

namespace korval {

class TFollowedQso {
public:
    // True when shown is another QSO than at the last call (and at the first call). The QSO is
    // known by its date, time, call, band and mode, so that the record a merge brought in its place
    // is the same QSO.
    bool MovedTo(const TQsoRecord* shown)
    {
        if (!shown)
            return false;
        const bool moved = !last_ || CompareQsoByDate(&*last_, shown) != 0;
        last_ = *shown;
        last_->Note = nullptr;
        return moved;
    }

private:
    std::optional<TQsoRecord> last_;
};

} // namespace korval
