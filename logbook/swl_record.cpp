/*
 * Writes and reads two fixed-layout byte records, an SWL log entry and a QSO selection, at
 * hard-coded offsets. Each Put and Get pair uses the same offsets and must change together, or
 * records written before the change will read back shifted.
 */
#include "logbook/swl_record.h"

#include "base/record_bytes.h"

namespace korval {

void PutSwlRecord(std::uint8_t* b, const TSwlRecord& r)
{
    // The call takes bytes 0 to 12, so the date starts at 13 and the record ends with Printed at
    // byte 22.
    PutShortStr(b, 0, 12, r.Call.view());
    PutU16(b, 13, r.Date);
    PutI32(b, 15, r.Time);
    PutU8(b, 19, r.Band);
    PutU8(b, 20, r.Mode);
    PutU8(b, 21, r.Group);
    PutU8(b, 22, r.Printed);
}

void GetSwlRecord(const std::uint8_t* b, TSwlRecord& r)
{
    r.Call.assign(GetShortStr(b, 0, 12));
    r.Date = GetU16(b, 13);
    r.Time = GetI32(b, 15);
    r.Band = GetU8(b, 19);
    r.Mode = GetU8(b, 20);
    r.Group = GetU8(b, 21);
    r.Printed = GetU8(b, 22);
}

// Only the name is set; every other field keeps the value a default-built selection has.
TQsoSelection TQsoSelection::AllQsos()
{
    TQsoSelection s;
    s.Name.assign("All QSOs");
    return s;
}

void PutQsoSelection(std::uint8_t* b, const TQsoSelection& s)
{
    // Layout: name bytes 0 to 25, DateRange 26, FromDate 27–28, ToDate 29–30, GroupFlag 31, then
    // one byte per group at 32 to 63.
    PutShortStr(b, 0, 25, s.Name.view());
    PutU8(b, 26, s.DateRange);
    PutU16(b, 27, s.FromDate);
    PutU16(b, 29, s.ToDate);
    PutU8(b, 31, s.GroupFlag);
    for (int i = 0; i < 32; ++i)
        PutU8(b, 32 + i, s.Groups[i]);
}

void GetQsoSelection(const std::uint8_t* b, TQsoSelection& s)
{
    s.Name.assign(GetShortStr(b, 0, 25));
    s.DateRange = GetU8(b, 26);
    s.FromDate = GetU16(b, 27);
    s.ToDate = GetU16(b, 29);
    s.GroupFlag = GetU8(b, 31);
    for (int i = 0; i < 32; ++i)
        s.Groups[i] = GetU8(b, 32 + i);
}

} // namespace korval
