/*
 * Turns the QSO window's slots into the conditions of a search by example. Compile empties the
 * search, copies the configured call and date search methods, and walks all slots in tab order,
 * using each slot's search kind to decide whether it holds something and, if so, what value or
 * pattern the condition carries. When dates are searched by range, it then asks the host for a
 * start and end for each date condition. AddWpxAndModeGroup appends two conditions that have no
 * slot and must run after Compile, since Compile clears everything. The outside filter is stored
 * in the search too, and Clear drops it.
 */
#include "logbook/qso_filter.h"

#include <utility>

#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/qso_award_fields.h"
#include "logbook/qso_entry_host.h"
#include "base/string_utils.h"

namespace korval {

namespace {

// Search kind of each tab order.
constexpr std::uint8_t kSearchKinds[kQsoFieldCount] = {
    skCall, skPrefix, skQsoDate, skTime, skByteSel, skByteSel, skRst, skRst, skText, skByteEqual,
    skStateAbbrev, skCountyName, skGrid, skCallNote, skQslMgr, skQsoNote, skText, skFlag, skQslDate, skByteSel,
    skFlag, skFlag, skFlag, skByteSel, skCustAwdId, skCustAwdVal, skCustAwdVal, skAward, skAward, skAward,
    skAward, skAward, skAward, skAward, skAward, skAward, skAward, skAward, skAward, skAward, skAward,
    skByteEqual, skAward, skAward, skFlag};

} // namespace

void TQsoFilter::Clear()
{
    search_.Clear();
    // Because Compile begins with Clear, compiling a search also removes any outside filter.
    search_.OutsideFilter = nullptr;
}

void TQsoFilter::SetOutsideFilter(std::function<bool(const TQsoRecord&)> filter)
{
    search_.OutsideFilter = std::move(filter);
}

void TQsoFilter::Compile(const TQsoFields& fields, const TQsoAwardFields& awards, TQsoEntryHost& host)
{
    Clear();
    search_.CallMethod = Config.CallSearchMethod();
    search_.DateMethod = Config.DateSearchMethod();
    const auto& T = fields.Text;
    const auto& S = fields.Sel;
    // A date equal to this day is stored in the condition as Value 0 rather than as its day
    // number.
    const TDayNumber marker = EncodeDayNumber(1901, 1, 1);
    for (int f = 0; f < kQsoFieldCount; ++f) {
        TSearchCondition c;
        c.Field = static_cast<std::uint8_t>(f);
        c.Kind = kSearchKinds[f];
        // The text is trimmed, so a field holding only spaces makes no condition.
        const std::string text = TrimSpaces(T[f]);
        bool make = false;
        switch (c.Kind) {
        case skByteEqual:
            make = !text.empty();
            c.Value = static_cast<std::uint32_t>(FieldTextToInt(text));
            break;
        case skByteSel:
            // Selection 0 is the blank item of search mode, meaning "any": no condition.
            make = S[f] != 0;
            c.Value = static_cast<std::uint32_t>(S[f]);
            break;
        case skQsoDate:
        case skQslDate: {
            // An empty or out-of-range date gives 0 and so no condition.
            TDayNumber d = FieldDayNumber(f == fDate ? fields.Date : fields.QslDate);
            make = d != 0;
            c.Value = d == marker ? 0 : d;
            break;
        }
        case skTime:
            // Only an empty time (-1) is skipped; 0 seconds is a real condition.
            make = fields.Time >= 0;
            c.Value = static_cast<std::uint32_t>(fields.Time);
            break;
        case skFlag:
            // Yes searches for the flag being set; No sets Negate on the same flag value. Example:
            // fQrp set to No gives Value qfQRP with Negate true.
            make = S[f] != ynBlank;
            c.Value = FlagOfField(f);
            c.Negate = S[f] == ynNo;
            break;
        case skAward: {
            const std::uint32_t m = AwardMaskOfField(f);
            make = S[f] != aiBlank;
            // With m the submitted bit and m * 2 the credited bit: "--" gives both bits negated
            // (neither may be set), Submitted gives m, Credited gives m * 2.
            c.Value = S[f] == aiNone ? (m | (m * 2)) : S[f] == aiSubmitted ? m : m * 2;
            c.Negate = S[f] == aiNone;
            break;
        }
        case skRst: {
            int rst = 0;
            make = !text.empty();
            // A report that StrToRst cannot read still makes a condition, with Value 0.
            c.Value = StrToRst(text, rst) ? static_cast<std::uint32_t>(rst) : 0;
            break;
        }
        case skCustAwdId:
            make = S[f] != 0;
            // Item 1 ("---") searches for an empty award id; any later item uses the award
            // selected in the award fields.
            c.Pattern = S[f] == 1 ? std::string() : awards.SelectedId();
            break;
        case skCustAwdVal: {
            // Skipped for fAwdSel so that only the fAwdVal pass builds the value condition, whose
            // Field is then set to whichever control is shown; with neither shown, v stays empty
            // and no condition is made.
            if (f == fAwdSel)  // one condition for the value, from whichever control is shown
                break;
            std::string v;
            if (fields.AwdValVisible) {
                v = TrimSpaces(T[fAwdVal]);
            } else if (fields.AwdSelVisible) {
                TQsoRecord tmp;
                awards.Take(tmp);
                v = tmp.CustAwdVal.str();
            }
            make = !v.empty();
            c.Field = static_cast<std::uint8_t>(fields.AwdValVisible ? fAwdVal : fAwdSel);
            c.Pattern = v;
            break;
        }
        default: {  // the pattern kinds
            make = !text.empty();
            c.Pattern = text;
            // Note patterns get a '*' at each end unless one is already there, so "dx" becomes
            // "*dx*" and matches anywhere in the note.
            if ((c.Kind == skCallNote || c.Kind == skQsoNote) && make) {
                if (c.Pattern.front() != '*')
                    c.Pattern.insert(c.Pattern.begin(), '*');
                if (c.Pattern.back() != '*')
                    c.Pattern += '*';
            }
            break;
        }
        }
        if (make)
            search_.Add(c);
    }
    // Each date condition opens the range dialog. The proposed end is the last range end given,
    // kept across compiles, or the start date when there was none yet.
    if (search_.DateMethod == dsRange) {
        for (auto& c : search_.Conditions) {
            if (c.Kind != skQsoDate)
                continue;
            TDayNumber start = static_cast<TDayNumber>(c.Value);
            TDayNumber end = lastRangeEnd_ ? lastRangeEnd_ : start;
            host.AskDateRange(start, end);
            c.Value = start;
            search_.RangeEnd = end;
            lastRangeEnd_ = end;
        }
    }
}

void TQsoFilter::AddWpxAndModeGroup(const std::string& wpxExpression, int modeGroup)
{
    // An empty expression adds nothing, and neither does mode group 0; both conditions come after
    // those Compile made.
    if (!wpxExpression.empty()) {
        TSearchCondition c;
        c.Kind = skWpx;
        c.Pattern = wpxExpression;
        search_.Add(c);
    }
    if (modeGroup != 0) {
        TSearchCondition c;
        c.Kind = skModeGroup;
        c.Value = static_cast<std::uint32_t>(modeGroup);
        search_.Add(c);
    }
}

} // namespace korval
