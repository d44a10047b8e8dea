/*
 * Among the QSOs of the log's selection, finds the one that matches the entered key and has the
 * highest award status, and reports it in a message box. Only the first QSO to reach a status is
 * kept.
 */
#include "logbook/other_qsos.h"

#include <algorithm>
#include <cstdint>

#include "base/day_number.h"
#include "logbook/award_status.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/configured_formats.h"
#include "logbook/country_db.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

namespace korval {

void CheckOtherQsos(const TQsoData& log, int kind, const std::string& state, const std::string& county,
                    const std::string& id, const std::string& value)
{
    // Each kind needs its parts: state and county, the award id alone, or the id and the value.
    const bool noKey = kind == okStateCounty  ? (state.empty() || county.empty())
                       : kind == okCustomAward ? id.empty()
                                               : (id.empty() || value.empty());
    if (noKey) {
        MessageDlg("Not a valid search", TMsgDlgType::mtWarning, mbOK);
        return;
    }
    const std::uint8_t stateNo = StateNumber(state);
    // Only a state and county search compares counties; for the other kinds this stays 0 and is
    // not used.
    const std::uint16_t countyNo = kind == okStateCounty ? CountyNumberOfField(state, county) : 0;
    // A QSO without a report received counts as any other, as it does for the awards.
    auto statusOf = [](const TQsoRecord& q) -> int {
        // A received QSL counts as submitted when any award flag is set, else as confirmed.
        // Without one, a sent QSL or a plain QSO counts only when its date is on or after the
        // configured cutoff.
        if (q.HasFlag(qfQslReceived))
            return q.AwardFlags ? asSubmitted : asConfirmed;
        if (q.QslSentDate)
            return q.Date >= Config.QslSentCutoff() ? asQslSent : asNone;
        return q.Date >= Config.WorkedCutoff() ? asWorked : asNone;
    };
    const TQsoRecord* best = nullptr;
    int bestStatus = asNone;
    for (const TQsoRecord* q : log.Qsos()) {
        if (!log.InSelection(*q))
            continue;
        bool same = kind == okStateCounty  ? (q->State == stateNo && q->County == countyNo)
                    : kind == okCustomAward ? q->CustAwdId == id
                                            : (q->CustAwdId == id && q->CustAwdVal == value);
        if (!same)
            continue;
        int st = statusOf(*q);
        // Strictly greater, so among QSOs of equal status the first in log order is reported.
        if (st > bestStatus) {
            bestStatus = st;
            best = q;
        }
    }
    if (!best) {
        MessageDlg("No matching qso found", TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // A submitted QSO reads as confirmed.
    static const char* const names[] = {"Not worked", "Worked", "QSL sent", "Confirmed"};
    // The fields are separated by carriage returns, so each one shows on its own line.
    MessageDlg(best->Call.str() + "\r" + FormatDayNumber(best->Date) + "\r" + SecondsToHHMM(best->Time) + "\r" +
                   BandName(best->Band) + "\r" + names[std::min<int>(bestStatus, asConfirmed)],
               TMsgDlgType::mtInformation, mbOK);
}

} // namespace korval
