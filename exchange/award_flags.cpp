/*
 * Rewrites the submitted and checked award bits of the selected QSOs in bulk, where each checked
 * bit sits one place above its submitted bit, and returns how many QSOs changed.
 */
#include "exchange/award_flags.h"

#include "logbook/qso_data.h"

namespace korval {

const char* const AwardFlagActionNames[4] = {"Clear Submitted", "Clear Checked", "Clear Subm && Checked",
                                             "Submitted -> Checked"};

long ChangeAwardFlags(TQsoData& log, std::uint32_t mask, int action)
{
    // For a mask of 0b01 the checked bit is 0b10; a mask of several bits shifts each of them.
    const std::uint32_t checked = mask << 1;
    long n = 0;
    for (TQsoRecord* q : log.Qsos()) {
        if (!log.InSelection(*q))
            continue;
        std::uint32_t f = q->AwardFlags;
        switch (action) {
        case faClearSubmitted:
            f &= ~mask;
            break;
        case faClearChecked:
            f &= ~checked;
            break;
        case faClearBoth:
            f &= ~(mask | checked);
            break;
        case faSubmittedToChecked:
            // Only a QSO with some submitted bit set moves; one without keeps its checked bits.
            if (f & mask)
                f = (f & ~mask) | checked;
            break;
        default:
            break;
        }
        // Only records whose bits really differ are edited and counted, so repeating an action
        // returns 0.
        if (f != q->AwardFlags) {
            EditInPlace(log.Fields, *q, [f](TQsoRecord& r) {
                r.AwardFlags = f;
                return true;
            });
            ++n;
        }
    }
    return n;
}

} // namespace korval
