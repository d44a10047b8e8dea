/*
 * Checks the QSO window's fields and answers a refused value with a message or a pick list that
 * fills the field back in. ValidateField returns 0 or an error code. For a refused field,
 * FieldError shows a range message or opens the country, state, county or IOTA list. The pick
 * lists read CountryDb's indexes, write the choice through fields_ and mark the matching summary
 * child window dirty through host_. The exit handlers also mark summaries dirty, and for the grid
 * they reformat it and refresh the heading.
 */
#include "logbook/qso_validators.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "logbook/call_lookup.h"
#include "logbook/child_window.h"
#include "logbook/country_db.h"
#include "logbook/custom_award.h"
#include "logbook/entry_field_errors.h"
#include "logbook/was_state.h"
#include "logbook/position.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry_host.h"
#include "logbook/qso_location.h"
#include "base/record_bytes.h"
#include "base/string_utils.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {

// Returns false when no IOTA index is loaded, so any non-empty reference is then refused.
bool IotaKnown(const std::string& ref)
{
    if (!CountryDb.Iota)
        return false;
    auto key = MakeShortStrKey(ref);
    return CountryDb.Iota->IndexOfKey(key.data()) >= 0;
}

// Returns 0 for country 0 or for a country GetCountry cannot read.
std::uint8_t StatesKindOf(std::uint16_t country)
{
    TCountryRecord c;
    return country && GetCountry(country, c) ? c.StatesKind : 0;
}

// The prefix is trimmed, uppercased and cut to 5 characters. An unknown prefix (a negative number)
// gives country 0.
std::uint16_t PrefixCountry(const std::string& prefix)
{
    std::int32_t c = CountryNumberOfPrefix(UpperAscii(TrimSpaces(prefix)).substr(0, 5));
    return static_cast<std::uint16_t>(c < 0 ? 0 : c);
}

} // namespace

int TQsoValidators::ValidateField(int field, bool search) const
{
    const std::string text = fields_.Text[static_cast<std::size_t>(field)];
    if (field == fPrefix) {
        std::string p = UpperAscii(text).substr(0, 5);
        // In search the prefix may carry a leading "!" and then "*", and both are stripped before
        // the lookup, so "!*DL" is checked as "DL". The cut to 5 characters comes before the
        // stripping.
        if (search) {
            if (!p.empty() && p[0] == '!')
                p.erase(0, 1);
            if (!p.empty() && p[0] == '*')
                p.erase(0, 1);
        }
        p = TrimSpaces(p);
        // An empty prefix passes; otherwise it must be a known prefix.
        return !p.empty() && CountryNumberOfPrefix(p) < 0 ? oeUnknownValue : 0;
    }
    // Beyond the prefix, search mode accepts any text.
    if (search)
        return 0;
    switch (field) {
    case fZone: {
        long v = FieldTextToInt(text);
        // 0 to 40 inclusive, the same range FieldError's message gives.
        return v < 0 || v > 40 ? oeRangeError : 0;
    }
    case fGroup: {
        long v = FieldTextToInt(text);
        return v < 0 || v > 253 ? oeRangeError : 0;
    }
    case fGrid:
        return IsValidGrid(TrimSpaces(text)) ? 0 : oeUnknownValue;
    case fIota: {
        std::string ref = UpperAscii(text);
        // Only trailing spaces are dropped before the key lookup.
        while (!ref.empty() && ref.back() == ' ')
            ref.pop_back();
        return ref.empty() || IotaKnown(ref) ? 0 : oeUnknownValue;
    }
    case fState: {
        const std::uint16_t country = PrefixCountry(fields_.Text[fPrefix]);
        const std::string st = UpperAscii(TrimSpaces(text));
        const std::string two = st.substr(0, 2);
        const bool known = StateNumber(two) != 0;
        // The state is checked against the country of the prefix field. WasStateFor must give back
        // the same two letters for that country's state kind, and non-empty text whose first two
        // letters are no known state is refused.
        if (WasStateFor(StatesKindOf(country), two, known) != two || (!st.empty() && !known))
            return oeUnknownValue;
        return 0;
    }
    case fCnty: {
        const std::string name = TrimSpaces(text).substr(0, 18);
        // Only a county the operator changed is checked, so an empty or untouched county passes.
        // The name is cut to 18 characters first.
        if (!fields_.Modified[fCnty] || name.empty())
            return 0;
        const std::string st = UpperAscii(TrimSpaces(fields_.Text[fState]));
        // A county needs a known state in the state field and a county of that name in that state.
        if (st.empty() || StateNumber(st) == 0 || CountyNumberOfField(st, name) == 0)
            return oeUnknownValue;
        return 0;
    }
    default:
        return 0;
    }
}

void TQsoValidators::FieldError(int field, bool search)
{
    switch (field) {
    case fZone:
        MessageDlg("Valid range is 0..40", TMsgDlgType::mtWarning, mbOK);
        break;
    case fGroup:
        MessageDlg("Valid range is 0..253", TMsgDlgType::mtWarning, mbOK);
        break;
    case fGrid:
        MessageDlg("Not a good GRID", TMsgDlgType::mtError, mbOK);
        break;
    case fIota:
        ShowIotaListing();
        break;
    case fState:
        ShowStates();
        break;
    case fPrefix:
        ShowCountries(search);
        break;
    case fCnty:
        // Without a state there is no county list to offer, so a message takes its place.
        if (TrimSpaces(fields_.Text[fState]).empty())
            MessageDlg("No State information available", TMsgDlgType::mtError, mbOK);
        else
            ShowCounties();
        break;
    default:
        break;
    }
}

void TQsoValidators::ShowCountries(bool search)
{
    if (!CountryDb.Countries)
        return;
    int chosen = host_.ShowPicklist("Prefix", *CountryDb.Countries, 0);
    // The chosen position is used directly as the country number, so 0 or less means nothing was
    // chosen.
    if (chosen <= 0)
        return;
    TCountryRecord c;
    if (!GetCountry(static_cast<std::uint16_t>(chosen), c))
        return;
    fields_.SetEverModified(fPrefix, true);
    fields_.SetText(fPrefix, c.Prefix);
    // Outside search the zone is filled from the country's CQ zone and the country is shown on the
    // location display. In search the prefix alone is set.
    if (!search) {
        fields_.SetText(fZone, std::to_string(c.CqZone));
        host_.MarkChildDirty(cwZoneSummary);
        location_.ShowCountry(static_cast<std::uint16_t>(chosen));
    }
}

void TQsoValidators::ShowStates()
{
    const std::uint16_t country = PrefixCountry(fields_.Text[fPrefix]);
    // What is offered depends on the state kind of the prefix's country. US states get a pick
    // list, a country without states gets a message and a cleared field, and Hawaii or Alaska get
    // a fixed HI or AK.
    switch (StatesKindOf(country)) {
    case skUsStates: {
        if (!CountryDb.States)
            return;
        int chosen = host_.ShowPicklist("States", *CountryDb.States, 1);
        TUsStateRecord s;
        if (chosen > 0 && GetState(static_cast<std::uint8_t>(chosen), s))
            fields_.Edit(fState, s.Abbrev);
        break;
    }
    case skNoState:
        MessageDlg("There are no states in this country\r", TMsgDlgType::mtError, mbOK);
        fields_.SetText(fState, {});
        break;
    case skHawaii:
    case skAlaska: {
        const std::string st = StatesKindOf(country) == skHawaii ? "HI" : "AK";
        // The field and its summary change only when the text differs, so a repeat does not mark
        // the summary dirty again.
        if (fields_.Text[fState] != st) {
            fields_.SetText(fState, st);
            host_.MarkChildDirty(cwStateSummary);
        }
        break;
    }
    default:
        break;
    }
}

void TQsoValidators::ShowCounties()
{
    // Only the first two letters of the state field count.
    const std::string st = UpperAscii(TrimSpaces(fields_.Text[fState])).substr(0, 2);
    std::uint8_t stateNo = StateNumber(st);
    if (st.empty() || stateNo == 0) {
        MessageDlg("No State Information Available", TMsgDlgType::mtError, mbOK);
        return;
    }
    if (!CountryDb.Counties)
        return;
    // The state's counties, keyed by code and number as the county index keeps them.
    TTwoIndex counties(CountryDb.Counties->KeyLen());
    // Every county record is scanned, and one whose key, uppercased, starts with the state code is
    // copied into the temporary index.
    for (std::int32_t i = 0; i < CountryDb.Counties->Count(); ++i) {
        TCountyRecord c = TCountyRecord::FromBytes(CountryDb.Counties->Record(i));
        if (UpperAscii(c.Key).rfind(st, 0) == 0)
            counties.InsertRecord(CountryDb.Counties->Record(i));
    }
    TUsStateRecord s;
    GetState(stateNo, s);
    int chosen = host_.ShowPicklist(s.Name + " Counties", counties, 0);
    if (chosen < 0 || chosen >= counties.Count())
        return;
    // The position indexes the state's own list, so position 0 is county 1. When CountyName knows
    // no name, the list record's tail supplies it.
    std::string name = CountyName(stateNo, static_cast<std::uint16_t>(chosen + 1));
    if (name.empty())
        counties.GetTail(chosen, name);
    fields_.Edit(fCnty, name);
}

void TQsoValidators::ShowIotaListing()
{
    if (!CountryDb.Iota)
        return;
    int chosen = host_.ShowPicklist("Select IOTA", *CountryDb.Iota, 1);
    if (chosen <= 0 || chosen >= CountryDb.Iota->Count())
        return;
    fields_.SetEverModified(fIota, true);
    fields_.SetText(fIota, TIotaRecord::FromBytes(CountryDb.Iota->Record(chosen)).Reference.substr(0, 5));
    host_.MarkChildDirty(cwIotaSummary);
}

void TQsoValidators::ShowGroupNames()
{
    // Records of the group number right-aligned in 3 characters (a short string) and the name.
    constexpr std::uint16_t keyLen = 4;
    TTwoIndex groups(keyLen);
    for (std::size_t i = 0; i < log_.GroupNames.size(); ++i) {
        // A record is a length byte and 3 characters of key, then the name at offset 4 with up to
        // 255 characters: 260 bytes.
        std::vector<std::uint8_t> rec(keyLen + 256, 0);
        PutShortStr(rec.data(), 0, keyLen - 1, PadLeft(std::to_string(i + 1), 3));
        PutShortStr(rec.data(), keyLen, 255, log_.GroupNames[i]);
        groups.InsertRecord(rec.data());
    }
    int chosen = host_.ShowPicklist("Select Group", groups, 0);
    // The list starts with group 1 at position 0: every position is a group.
    if (chosen >= 0 && chosen < groups.Count()) {
        std::string key;
        // The chosen record's key, the group number as keyed, is typed into the group field.
        groups.GetKeyString(chosen, key);
        fields_.Edit(fGroup, key);
    }
}

void TQsoValidators::SelectAwardValue(const std::string& awardId)
{
    const TCustAward* award = CustAwardList().Find(awardId);
    if (!award || !award->HasValueTable())
        return;
    // Records of the value's key (a short string of at most 8 characters) and its name.
    constexpr std::uint16_t keyLen = 9;
    TTwoIndex values(keyLen);
    for (const auto& [key, name] : award->Values()) {
        std::vector<std::uint8_t> rec(keyLen + 256, 0);
        PutShortStr(rec.data(), 0, keyLen - 1, key);
        PutShortStr(rec.data(), keyLen, 255, name);
        values.InsertRecord(rec.data());
    }
    const int chosen = host_.ShowPicklist("Award Value", values, 0);
    if (chosen < 0 || chosen >= values.Count())
        return;
    std::string name;
    // The name from the record's tail, not the key, goes into the award-value choice.
    values.GetTail(chosen, name);
    fields_.Edit(fAwdSel, name);
}

void TQsoValidators::GridExit(bool search)
{
    // An unmodified grid is left alone, and so is any grid in search, so a search pattern is never
    // reformatted.
    if (!fields_.Modified[fGrid] || search)
        return;
    fields_.SetEverModified(fGrid, true);
    // The locator is rewritten in its formatted form before the summary is marked and the heading
    // is shown.
    fields_.SetText(fGrid, FormatGridLocator(TrimSpaces(fields_.Text[fGrid])));
    host_.MarkChildDirty(cwGridSummary);
    location_.ShowHeading();
}

void TQsoValidators::ZoneExit()
{
    // Only a modified zone marks the zone summary dirty; IotaExit does the same for the IOTA
    // summary.
    if (fields_.Modified[fZone])
        host_.MarkChildDirty(cwZoneSummary);
}

void TQsoValidators::IotaExit()
{
    if (fields_.Modified[fIota])
        host_.MarkChildDirty(cwIotaSummary);
}

} // namespace korval
