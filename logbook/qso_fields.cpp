/*
 * Maps slot numbers to what the window and the search need (control kind, QSO flag, award mask,
 * control name, date conversions) and implements the writes of TQsoFields. Every write ends in
 * Change, ChangeBoth or Tell, so the observer hears of a value only when it really changed, and
 * hears of it once. The Edit variants call Mark first and then the matching Set, so marks are
 * already set when the observer is told. Date and time slots have a third state besides a value
 * and empty: unreadable, with the value held at -1.
 */
#include "logbook/qso_fields.h"

#include "logbook/qso_record.h"

namespace korval {

// Only the two date slots, the time slot and the listed boxes get a kind of their own; the award
// boxes fAwDxccMixed..fAwVucc are caught by the range test, and every other slot, fAwdSel
// included, falls to Text.
TQsoFieldKind QsoFieldKind(int field)
{
    switch (field) {
    case fDate:
    case fQslDate:
        return TQsoFieldKind::Date;
    case fTime:
        return TQsoFieldKind::Time;
    case fMode: case fBand: case fLabel: case fQslRoute: case fConf: case fQrp: case fYl: case fSat:
    case fAwdType: case fAwCnty: case fAwCustAwd: case fValid:
        return TQsoFieldKind::Choice;
    default:
        return field >= fAwDxccMixed && field <= fAwVucc ? TQsoFieldKind::Choice : TQsoFieldKind::Text;
    }
}

// Only the Y/N slots that map onto a QSO flag appear here; fSat is a choice box but returns 0.
std::uint8_t FlagOfField(int field)
{
    switch (field) {
    case fConf: return qfQslReceived;
    case fLabel: return qfLabelToPrint;
    case fQrp: return qfQRP;
    case fYl: return qfYL;
    case fValid: return qfValidForAwards;
    default: return 0;
    }
}

// Both an empty field (-1) and a date the conversion rejects come out as 0, so callers test for 0
// alone, as Compile does before making a date condition.
TDayNumber FieldDayNumber(std::int32_t fieldDate)
{
    if (fieldDate < 0)
        return 0;
    try {
        return StDateToDayNumber(fieldDate);
    } catch (const EDateRangeError&) {
        return 0;
    }
}

// A day outside the range comes back as -1, the same value as an empty field.
std::int32_t FieldDateOfDay(TDayNumber day)
{
    try {
        return DayNumberToStDate(day);
    } catch (const EDateRangeError&) {
        return -1;
    }
}

// The table holds one entry per award box, indexed by field - fAwDxccMixed (14 entries for slots
// 27..40), so its order must follow the enum; fAwCnty and fAwCustAwd lie outside that range and
// are tested separately.
std::uint32_t AwardMaskOfField(int field)
{
    static const std::uint32_t masks[] = {0x4,     0x40,       0x10,       0x4000,  0x40000, 0x10000, 0x100,
                                          0x400,   0x1000,     0x10000000, 0x400000, 0x40000000, 0x100000, 0x1};
    if (field >= fAwDxccMixed && field <= fAwVucc)
        return masks[field - fAwDxccMixed];
    if (field == fAwCnty)
        return 0x1000000;
    if (field == fAwCustAwd)
        return 0x4000000;
    return 0;
}

// A record's route or satellite mode n is looked up at index n - 1.
const char* const QslRouteNames[kQslRouteCount] = {"Buro", "QSLSvc", "Direct", "$$$$", "Other", "Ignore"};
const char* const SatModeNames[kSatModeCount] = {"------", "435/145", "144/435", "1269/436", "435/2400",
                                                 "2m/10m", "15m/10m", "15m/2m", "Other"};

const char* QsoFieldName(int field)
{
    static const char* const names[kQsoFieldCount] = {
        "FQso_Call", "FQso_Prefix", "FQso_Date", "FQso_Time", "Fqso_modex", "Fqso_bandx", "Fqso_rsts",
        "fqso_rstr", "Fqso_recvd", "FQso_Zone", "FQso_State", "FQso_Cnty", "Fqso_grid", "FQso_CallNotes",
        "FQso_Qsl_Mgr", "Fqso_noteqso", "Fqso_iota", "Fqso_labelx", "Fqso_QSLdate", "Fqso_qsl_methodx",
        "Fqso_confx", "Fqso_qrpx", "Fqso_ylx", "Fqso_satx", "Fqso_awdtype", "Fqso_awdsel", "Fqso_awdval",
        "Faw_dxcc_mixed", "Faw_dxcc_band", "Faw_dxcc_mode", "Faw_waz_mixed", "Faw_waz_band", "Faw_waz_mode",
        "Faw_was_mixed", "Faw_was_band", "Faw_was_mode", "Faw_wpx_mixed", "Faw_wpx_band", "Faw_wpx_mode",
        "Faw_IOTA", "Faw_VUCC", "FQSO_group", "Faw_cnty", "Faw_awd_mixed", "Faw_valid"};
    // Any number outside 0..kQsoFieldCount-1 gets an empty name rather than an index past the
    // table.
    return field >= 0 && field < kQsoFieldCount ? names[field] : "";
}

std::int32_t TQsoFields::DateTimeOf(int field) const
{
    // Any slot other than the three date and time slots gives -1, the same as an empty value.
    return field == fDate ? date_ : field == fTime ? time_ : field == fQslDate ? qslDate_ : -1;
}

int TQsoFields::FirstUnreadable() const
{
    // Checked in the order date, time, QSL date, so the date is reported first when several are
    // unreadable.
    for (int f : {fDate, fTime, fQslDate})
        if (Unreadable(f))
            return f;
    return -1;
}

void TQsoFields::SetText(int field, const std::string& text)
{
    // field must be a slot number; the observer is told with that slot number, and only when the
    // text differs.
    Change(text_[static_cast<std::size_t>(field)], text, field);
}

void TQsoFields::SetSel(int field, int sel)
{
    Change(sel_[static_cast<std::size_t>(field)], sel, field);
}

void TQsoFields::SetDateTime(int field, std::int32_t value)
{
    // Any field that is not a date or time slot is ignored without telling anyone.
    std::int32_t* slot = field == fDate ? &date_ : field == fTime ? &time_ : field == fQslDate ? &qslDate_ : nullptr;
    if (!slot)
        return;
    bool& unreadable = unreadable_[static_cast<std::size_t>(field)];
    // A value given replaces a text the field could not read, even when it is "empty" too.
    if (*slot == value && !unreadable)
        return;
    *slot = value;
    // Giving a value always ends the unreadable state, so a later FirstUnreadable no longer finds
    // this slot.
    unreadable = false;
    Tell(field);
}

void TQsoFields::SetCountryText(const std::string& text) { Change(countryText_, text, kShowCountry); }

void TQsoFields::SetDirDist(const std::string& text) { Change(dirDist_, text, kShowDirDist); }

void TQsoFields::SetCallIsDupe(bool on) { Change(callIsDupe_, on, kShowDupe); }

void TQsoFields::SetAwardControls(bool selVisible, bool valVisible)
{
    ChangeBoth(awdSelVisible_, awdValVisible_, selVisible, valVisible, kShowAwardControls);
}

void TQsoFields::SetAwardItems(const std::vector<std::string>& items) { Change(awardItems_, items, kShowAwardItems); }

void TQsoFields::SetBlankItems(bool on) { Change(blankItems_, on, kShowBlankItems); }

void TQsoFields::SetBoxesEnabled(bool band, bool mode)
{
    ChangeBoth(bandBoxEnabled_, modeBoxEnabled_, band, mode, kShowBoxesEnabled);
}

void TQsoFields::SetRefusedKeys(int field, const std::string& keys)
{
    // Every field's refused keys are reported as the single item kShowRefusedKeys, not by slot
    // number; the observer reads RefusedKeys to find which field changed.
    Change(refusedKeys_[static_cast<std::size_t>(field)], keys, kShowRefusedKeys);
}

void TQsoFields::ClearRefusedKeys()
{
    // Tells the observer once for each field that held keys; fields already empty cause no call.
    for (int f = 0; f < kQsoFieldCount; ++f)
        SetRefusedKeys(f, {});
}

int TQsoFields::FirstRefusedKeys() const
{
    for (int f = 0; f < kQsoFieldCount; ++f)
        if (!refusedKeys_[static_cast<std::size_t>(f)].empty())
            return f;
    return -1;
}

void TQsoFields::Mark(int field)
{
    // Modified can be reset by the engine through SetModified, while everModified_ is only cleared
    // by ClearModified or SetEverModified.
    modified_[static_cast<std::size_t>(field)] = true;
    everModified_[static_cast<std::size_t>(field)] = true;
}

void TQsoFields::Edit(int field, const std::string& text)
{
    // Marking before writing means the observer, called inside SetText, already sees the slot as
    // modified.
    Mark(field);
    SetText(field, text);
}

void TQsoFields::EditSel(int field, int sel)
{
    Mark(field);
    SetSel(field, sel);
}

void TQsoFields::EditDateTime(int field, std::int32_t value)
{
    Mark(field);
    SetDateTime(field, value);
}

void TQsoFields::EditUnreadable(int field)
{
    // Text and choice slots are ignored, unmarked.
    if (QsoFieldKind(field) != TQsoFieldKind::Date && QsoFieldKind(field) != TQsoFieldKind::Time)
        return;
    // The slot is marked even when it is already unreadable and nothing else changes.
    Mark(field);
    std::int32_t& slot = field == fDate ? date_ : field == fTime ? time_ : qslDate_;
    bool& unreadable = unreadable_[static_cast<std::size_t>(field)];
    // Already unreadable: no second notice. Example: fDate holding a valid day becomes -1 with the
    // flag set, and the observer is told fDate once.
    if (unreadable && slot == -1)
        return;
    slot = -1;
    unreadable = true;
    Tell(field);
}

void TQsoFields::ClearModified()
{
    // Only the marks are cleared; unreadable flags and refused keys stay as they are.
    modified_.fill(false);
    everModified_.fill(false);
}

bool TQsoFields::AnyEverModified() const
{
    for (bool b : everModified_)
        if (b)
            return true;
    return false;
}

} // namespace korval
