#include "logbook/qso_call_entry.h"

#include <initializer_list>
#include <string_view>

#include "logbook/call_lookup.h"
#include "logbook/child_window.h"
#include "logbook/country_db.h"
#include "logbook/call_syntax.h"
#include "logbook/main_form_code.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry_host.h"
#include "logbook/qso_location.h"
#include "logbook/qso_lookup.h"
#include "base/string_utils.h"

namespace korval {

namespace {

// The most recent QSO of a call in the by-call index, or null.
const TQsoRecord* LastQsoOfCall(const TQsoData& log, std::string_view call)
{
    TQsoRecord key;
    key.Call.assign(call);
    key.Date = 65535;
    key.Time = 0x7fffffff;
    key.Band = 255;
    key.Mode = 255;
    int i = 0;
    log.ByCall().Find(key, i);
    if (i > 0 && log.ByCall().At(i - 1)->Call == call)
        return log.ByCall().At(i - 1);
    return nullptr;
}

// The call's verdict for the awards: a maritime mobile counts for none.
int AwardVerdict(const std::string& call) { return call.find("/MM") != std::string::npos ? ynNo : ynYes; }

} // namespace

std::string TQsoCallEntry::EnteredCall() const { return UpperAscii(TrimSpaces(fields_.Text[fCall])).substr(0, 12); }

TQsoRecord TQsoCallEntry::LookUpEntered() const
{
    TQsoRecord look;
    look.Call.assign(EnteredCall());
    look.Date = FieldDayNumber(fields_.Date);
    QsoLookup().LookupCall(look);
    return look;
}

void TQsoCallEntry::MarkDirty(std::initializer_list<int> slots)
{
    for (int s : slots)
        host_.MarkChildDirty(s);
}

bool TQsoCallEntry::NotesFollow(const std::string& oldCall, const std::string& newCall) const
{
    if (oldCall.empty() || newCall.empty() || oldCall == newCall || !log_.GetCallNote(newCall).empty())
        return false;
    TQsoRecord key;
    key.Call.assign(oldCall);
    int i = 0;
    log_.ByCall().Find(key, i);
    int qsos = 0;
    for (; i < log_.ByCall().Count() && log_.ByCall().At(i)->Call == oldCall; ++i)
        ++qsos;
    return qsos <= 1;
}

void TQsoCallEntry::FillFromCall(const std::string& call, const TQsoRecord& look)
{
    auto fill = [this](int field, const std::string& text) {
        if (!fields_.EverModified[field])
            fields_.SetText(field, text);
    };
    fill(fCallNotes, log_.GetCallNote(NotesFollow(loggedCall_, call) ? loggedCall_ : call));
    fill(fQslMgr, GetQslManager(call, look.Date));
    shownFor_ = call;
    // A logged QSO keeps what was logged with it: a corrected call is the same QSO.
    if (!loggedCall_.empty())
        return;
    std::string iota, county, grid;
    std::string state = StateAbbrev(look.State);
    bool yl = false;
    if (const TQsoRecord* last = LastQsoOfCall(log_, call)) {
        state = StateAbbrev(last->State);
        iota = last->Iota.str();
        grid = last->Grid.str();
        county = (last->State && last->County) ? CountyName(last->State, last->County) : std::string();
        yl = last->HasFlag(qfYL);
    }
    if (iota.empty() && look.Country) {
        TCountryRecord c;
        if (GetCountry(look.Country, c))
            iota = c.DefaultIota;
    }
    fill(fIota, iota);
    fill(fCnty, county);
    fill(fGrid, grid);
    fill(fState, state);
    // A YL flag carried from another call's QSO is not this call's.
    if (!fields_.EverModified[fYl])
        fields_.SetSel(fYl, yl ? ynYes : ynNo);
}

bool TQsoCallEntry::Entered()
{
    const std::string call = EnteredCall();
    const bool valid = IsValidCall(call);
    const TQsoRecord look = LookUpEntered();
    fields_.SetSel(fValid, AwardVerdict(call));
    fields_.SetText(fZone, std::to_string(look.Zone));
    FillFromCall(call, look);
    location_.ShowCountry(look.Country);
    location_.ShowHeading();
    // What the lookup filled in is fresh: the exits run again only for what is edited from now
    // on. What the operator typed stays marked as his, to be saved (or asked about) as typed; a
    // time typed keeps its mark as well, and is posted as typed (the call is often corrected
    // after the time).
    for (int f = 0; f < kQsoFieldCount; ++f)
        if (f != fTime)
            fields_.SetModified(f, false);
    MarkDirty({cwSameCall, cwWpxSummary, cwZoneSummary, cwIotaSummary, cwGridSummary, cwStateSummary, cwMasterCalls});
    host_.PostToMainForm(mfWorkedStatusChanged);
    return valid;
}

void TQsoCallEntry::Changed()
{
    const std::string call = EnteredCall();
    if (call == shownFor_)
        return;
    const TQsoRecord look = LookUpEntered();
    FillFromCall(call, look);
    // The verdict shown is the typed call's, never that of the call before it (or of no call).
    if (!fields_.EverModified[fValid])
        fields_.SetSel(fValid, AwardVerdict(call));
    // The country shown is the call's as typed (a prefix the operator typed stays his); the
    // state waits for the whole call, since a call being typed passes through other countries.
    if (!fields_.EverModified[fPrefix]) {
        location_.ShowCountry(look.Country, false);
        if (look.Country && !fields_.EverModified[fZone])
            fields_.SetText(fZone, std::to_string(look.Zone));
    }
    location_.ShowHeading();
}

void TQsoCallEntry::DateExit()
{
    if (!fields_.Modified[fDate])
        return;
    const TQsoRecord look = LookUpEntered();
    fields_.SetText(fQslMgr, GetQslManager(look.Call.view(), look.Date));
    fields_.SetText(fZone, std::to_string(look.Zone));
    location_.ShowCountry(look.Country);
}

void TQsoCallEntry::PrefixExit()
{
    if (!fields_.Modified[fPrefix])
        return;
    std::int32_t c = CountryNumberOfPrefix(UpperAscii(TrimSpaces(fields_.Text[fPrefix])).substr(0, 5));
    if (c < 0)
        c = 0;
    TCountryRecord rec;
    fields_.SetText(fZone, std::to_string(GetCountry(static_cast<std::uint16_t>(c), rec) ? rec.CqZone : 0));
    host_.MarkChildDirty(cwZoneSummary);
    location_.ShowCountry(static_cast<std::uint16_t>(c));
    fields_.SetModified(fPrefix, true);
    fields_.SetEverModified(fPrefix, true);
    host_.PostToMainForm(mfWorkedStatusChanged);
}

void TQsoCallEntry::StateExit()
{
    if (!fields_.Modified[fState])
        return;
    const TQsoRecord look = LookUpEntered();
    fields_.SetText(fCnty, {});
    std::uint8_t st = StateNumber(TrimSpaces(fields_.Text[fState]));
    TUsStateRecord s;
    int zone = (st && GetState(st, s)) ? s.CqZone : look.Zone;
    if (std::to_string(zone) != TrimSpaces(fields_.Text[fZone])) {
        fields_.SetText(fZone, std::to_string(zone));
        host_.MarkChildDirty(cwZoneSummary);
    }
    MarkDirty({cwStateSummary, cwCountryInfo});
}

std::string SpotCountryText(const std::string& countryName) { return "SPOT: " + countryName.substr(0, 34); }

bool TQsoCallEntry::Preview(const std::string& call, TDayNumber date)
{
    if (!TrimSpaces(fields_.Text[fCall]).empty())
        return false;
    TQsoRecord look;
    look.Call.assign(UpperAscii(call).substr(0, 12));
    look.Date = date;
    QsoLookup().LookupCall(look);
    TCountryRecord c;
    if (look.Country && GetCountry(look.Country, c)) {
        fields_.SetText(fPrefix, c.Prefix);
        fields_.SetCountryText(SpotCountryText(c.Name));
        fields_.SetText(fZone, std::to_string(look.Zone));
        MarkDirty({cwCountrySummary, cwCountryInfo, cwZoneSummary});
        return true;
    }
    fields_.SetCountryText({});
    fields_.SetText(fPrefix, {});
    fields_.SetText(fZone, {});
    return false;
}

} // namespace korval
