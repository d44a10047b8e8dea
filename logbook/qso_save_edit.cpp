/*
 * Works out the question asked before an edit replaces a logged QSO. EditDiffers compares what the
 * window shows, and MakesAnotherStation compares only the call. When the call changes,
 * SaveEditQuestion adds a QsoSummaryLine for the QSO as logged and as edited, and makes No the
 * default.
 */
#include "logbook/qso_save_edit.h"

#include <cstdint>

#include "base/day_number.h"
#include "logbook/bands_modes.h"
#include "logbook/configured_formats.h"
#include "logbook/qso_fields.h"
#include "platform/message_dlg.h"

namespace korval {

bool EditDiffers(const TQsoRecord& rec, std::string_view editedNote, const TQsoRecord& o)
{
    // What the fields hold of the record: the flags and award bits the window has boxes for.
    std::uint8_t flags = 0;
    std::uint32_t awards = 0;
    // Gathers the flag bit and award mask of every window field. Times 3 adds the credited bit
    // just above each submitted bit, so a single-bit mask such as afWasMixed 0x100 becomes 0x300.
    for (int f = 0; f < kQsoFieldCount; ++f) {
        flags |= FlagOfField(f);
        awards |= AwardMaskOfField(f) * 3;
    }
    // Flag and award bits the window has no box for are masked out on both sides, so a change
    // there alone is not an edit. The note is compared as text, and a null note reads as empty.
    const bool same = rec.Call == o.Call && rec.Date == o.Date && rec.Time == o.Time && rec.Country == o.Country &&
                      rec.Zone == o.Zone && rec.Mode == o.Mode && rec.Band == o.Band && rec.RstRcvd == o.RstRcvd &&
                      rec.RstSent == o.RstSent && rec.Exchange == o.Exchange && (rec.Flags & flags) == (o.Flags & flags) &&
                      rec.State == o.State && rec.County == o.County && rec.Iota == o.Iota &&
                      rec.QslSentDate == o.QslSentDate && rec.QslRoute == o.QslRoute && rec.SatMode == o.SatMode &&
                      rec.Grid == o.Grid && (rec.AwardFlags & awards) == (o.AwardFlags & awards) &&
                      rec.Group == o.Group && rec.CustAwdId == o.CustAwdId && rec.CustAwdVal == o.CustAwdVal &&
                      editedNote == NoteText(o.Note);
    return !same;
}

bool MakesAnotherStation(const TQsoRecord& edited, const TQsoRecord& logged)
{
    return !(edited.Call == logged.Call);
}

std::string QsoSummaryLine(const TQsoRecord& q)
{
    // A report of 0 shows as "-" and is not formatted.
    auto report = [](int rst) { return rst ? RstToStr(rst) : std::string("-"); };
    std::string line = q.Call.str() + "  " + FormatDayNumber(q.Date) + " " + SecondsToHHMM(q.Time) + "  " +
                       BandName(q.Band) + " " + ModeName(q.Mode) + "  RST " + report(q.RstSent) + "/" +
                       report(q.RstRcvd);
    if (!q.Exchange.empty())
        line += "  Exchange " + q.Exchange.str();
    return line;
}

TSaveEditQuestion SaveEditQuestion(const TQsoRecord& edited, const TQsoRecord& logged)
{
    TSaveEditQuestion q;
    if (MakesAnotherStation(edited, logged)) {
        // The \r breaks put both summaries under the default text. If the call is unchanged, the
        // default button stays 0 (Yes).
        q.text += "\r\rAs logged:\r" + QsoSummaryLine(logged) + "\rAs it would become:\r" + QsoSummaryLine(edited);
        q.defaultButton = mbNo;
    }
    return q;
}

} // namespace korval
