/*
 * Tables and helpers that describe the fields of an import/export filter and their formats, the
 * byte form of one filter record, and the list of filters kept by ID. The field table, the format
 * lists and the date layouts are indexed by the field, kind and format numbers that a TFieldEntry
 * stores, so their order must stay in step with the enums of the header. FixedLayout turns a
 * stored record into the form the fixed-field reader works with. LoadFilterFile and SaveFilterFile
 * move whole 193-byte records between a file and memory, and TFilterList keeps them sorted by ID
 * with no duplicates.
 */
#include "exchange/filter_record.h"

#include "logbook/config_record.h"
#include "logbook/paths.h"
#include "base/file_bytes.h"
#include "base/record_bytes.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korval {

namespace {

// Indexed by TFilterField: entry i must describe field i, so a moved entry gives another field's
// name, kind and notation. The third number is the notation FixedLayout forces on plain fields (1
// or 2) and is 0 for every other kind.
const TFilterFieldInfo fieldTable[FilterFieldCount] = {
    {"Awd group", fkPlain, 1},      {"Awd value", fkPlain, 1},      {"AwdX Award", fkAward, 0},
    {"Band", fkBand, 0},            {"Callsign", fkPlain, 1},       {"Confrm", fkYesNo, 0},
    {"County", fkPlain, 1},         {"County award", fkAward, 0},   {"Date", fkDate, 0},
    {"DXCC Band award", fkAward, 0}, {"DXCC Mixed award", fkAward, 0}, {"DXCC Mode award", fkAward, 0},
    {"DXCC valid", fkYesNo, 0},     {"Grid", fkPlain, 1},           {"Group", fkPlain, 2},
    {"IOTA", fkPlain, 1},           {"IOTA award", fkAward, 0},     {"Label", fkYesNo, 0},
    {"Mode", fkMode, 0},            {"Note1", fkNote, 0},           {"Note2", fkNote, 0},
    {"Note3", fkNote, 0},           {"Prefix", fkPlain, 1},         {"QRP", fkYesNo, 0},
    {"QSL Date", fkDate, 0},        {"QSL Method", fkQslMethod, 0}, {"Recvd", fkPlain, 1},
    {"rstR", fkPlain, 2},           {"rstS", fkPlain, 2},           {"Satellite", fkSatellite, 0},
    {"State", fkState, 0},          {"TenTen", fkPlain, 2},         {"Time", fkTime, 0},
    {"VUCC Award", fkAward, 0},     {"WAS Band award", fkAward, 0}, {"WAS Mixed award", fkAward, 0},
    {"WAS Mode award", fkAward, 0}, {"WAZ Band award", fkAward, 0}, {"WAZ Mixed award", fkAward, 0},
    {"WAZ Mode award", fkAward, 0}, {"WPX Band award", fkAward, 0}, {"WPX Mixed award", fkAward, 0},
    {"WPX Mode award", fkAward, 0}, {"YLop", fkYesNo, 0},           {"Zone", fkPlain, 2},
};

// Indexed by date format number, the same order as the date kind's format names. Positions are
// 1-based within the text: "DD-Mon-YYYY" is 11 long, with the day at 1 (2 characters), the month
// name at 4 (3 characters) and the year at 8 (4 characters).
const TDateLayout dateLayouts[DateFormatCount] = {
    {"YYMMDD", 6, 1, 2, 3, 2, 5, 2},       {"YYYYMMDD", 8, 1, 4, 5, 2, 7, 2},
    {"MM/DD/YY", 8, 7, 2, 1, 2, 4, 2},     {"MM/DD/YYYY", 10, 7, 4, 1, 2, 4, 2},
    {"DD/MM/YY", 8, 7, 2, 4, 2, 1, 2},     {"DD/MM/YYYY", 10, 7, 4, 4, 2, 1, 2},
    {"DD-Mon-YY", 9, 8, 2, 4, 3, 1, 2},    {"DD-Mon-YYYY", 11, 8, 4, 4, 3, 1, 2},
    {"Mon-DD-YY", 9, 8, 2, 1, 3, 5, 2},    {"Mon-DD-YYYY", 11, 8, 4, 1, 3, 5, 2},
    {"DDMMYY", 6, 5, 2, 3, 2, 1, 2},       {"DDMMYYYY", 8, 5, 4, 3, 2, 1, 2},
    {"DDMMM-YY", 8, 7, 2, 3, 3, 1, 2},     {"YY\\MM\\DD", 8, 1, 2, 4, 2, 7, 2},
    {"MMDDYY", 6, 5, 2, 1, 2, 3, 2},       {"DDMonYY", 7, 6, 2, 3, 3, 1, 2},
    {"YYYY-MM-DD", 10, 1, 4, 6, 2, 9, 2},
};

std::vector<std::vector<std::string>> makeKindFormats()
{
    // One list per kind, indexed by TFieldKind; a name's position is the Fmt value stored for a
    // field, so the band and mode lists follow the order of the bf and mf enums.
    std::vector<std::vector<std::string>> k(FieldKindCount);
    k[fkPlain] = {"?????", "String", "Number"};
    k[fkBand] = {"160,80,40", "16,80,40", "Freq MHz", "Freq KHz", "160m, 10m lft", "160, 10 lft",
                 "1=10,2=15,3=20", "1=6,2=10,3=12", "1=160,2=80"};
    // Date formats share the layout table's order, so date format n is read with dateLayouts[n].
    for (const auto& d : dateLayouts)
        k[fkDate].push_back(d.Name);
    k[fkNote] = {"Store with Call", "Store with QSO", "Note follows QSO"};
    k[fkUse] = {"Ignore", "Use"};
    k[fkQslMethod] = {"Korval", "DXBASE"};
    k[fkMode] = {"CW,PHO,FSK", "CW,SSB,RTT", "1=CW,2=FSK,3=PHO", "0=CW,1=PHO,2=FSK", "C=CW,P=PHO,R=FSK",
                 " CW,SSB,RTT rght", "C=CW,S=PHO,R=RTTY", "0=USB,1=LSB,2=CW", "SSB,AM,FM,PSK3"};
    k[fkYesNo] = {"Y/N", "1/0"};
    k[fkAward] = {"Y/N/*", "1/0/*", "0/1/2", "Logwin"};
    k[fkSatellite] = {"Flag", "Korval", "DXBASE"};
    k[fkState] = {"CA, VA", "CA, LAX", "Spokane, WA"};
    k[fkTime] = {"HH:MM", "HHMM", "HHMMSS"};
    return k;
}

// Only ASCII letters are raised; every other byte passes unchanged.
std::string upperId(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

} // namespace

const TFilterFieldInfo& FilterFieldInfo(int field)
{
    // Throws for an index outside 0..44 instead of reading past the table; FilterFieldName goes
    // through the same check.
    if (field < 0 || field >= FilterFieldCount)
        throw std::out_of_range("filter field");
    return fieldTable[field];
}

const char* FilterFieldName(int field) { return FilterFieldInfo(field).Name; }

const std::vector<std::string>& KindFormats(int kind)
{
    // Built once, on the first call, and kept for the rest of the run, so the references returned
    // stay valid.
    static const std::vector<std::vector<std::string>> formats = makeKindFormats();
    if (kind < 0 || kind >= FieldKindCount)
        throw std::out_of_range("field kind");
    return formats[static_cast<std::size_t>(kind)];
}

std::vector<std::string> FieldFormats(int field)
{
    // A copy, so the QSL Date field can gain its extra entry without changing the shared list; the
    // entry lands at index 17, the value of QslDateFlagFormat, because the date kind has 17
    // formats.
    std::vector<std::string> f = KindFormats(FilterFieldInfo(field).Kind);
    if (field == fiQslDate)
        f.push_back("Flag QSO date");
    return f;
}

const TDateLayout& DateLayout(int format)
{
    // An unknown format, such as the QSL Date flag format 17, reads with layout 0 (YYMMDD) instead
    // of failing.
    if (format < 0 || format >= DateFormatCount)
        format = 0;
    return dateLayouts[format];
}

TFieldLength FieldLengthRule(int field, int format)
{
    // Editable false means the format fixes the length; {0, true} leaves it to the operator, as
    // for the frequency band formats, the "Spokane, WA" state format, notes and every plain field
    // but Zone.
    switch (FilterFieldInfo(field).Kind) {
    case fkBand:
        switch (format) {
        case bfKey3: case bfKeyLeft: return {3, false};
        case bfKey2: case bf1to6: case bf1to160: return {2, false};
        case bfKeyM: return {4, false};
        case bf1to3: return {1, false};
        default: return {0, true};
        }
    case fkDate:
        // The flag form of the QSL Date is a single character, not a date.
        if (field == fiQslDate && format == QslDateFlagFormat)
            return {1, false};
        return {DateLayout(format).Length, false};
    case fkQslMethod: case fkYesNo: case fkAward: case fkSatellite:
        return {1, false};
    case fkMode:
        switch (format) {
        case mfGroup: case mfGroupSsb: case mfGroupRight: return {3, false};
        case mfName: return {4, false};
        default: return {1, false};
        }
    case fkState:
        if (format == 0)
            return {2, false};
        if (format == 1)
            return {3, false};
        return {0, true};
    case fkTime:
        // 5 for "HH:MM", 4 for "HHMM", and 6 for "HHMMSS" or any other value.
        return {format == tfHHcMM ? 5 : format == tfHHMM ? 4 : 6, false};
    default:
        if (field == fiZone)
            return {2, false};
        return {0, true};
    }
}

TFilterRecord FixedLayout(const TFilterRecord& filter)
{
    // Works on a copy; the caller's record is left as stored.
    TFilterRecord f = filter;
    for (int i = 0; i < FilterFieldCount; ++i) {
        TFieldEntry& e = f.Field(i);
        const int kind = FilterFieldInfo(i).Kind;
        // The field table fixes the notation of the plain fields.
        if (kind == fkPlain)
            e.Fmt = static_cast<std::uint8_t>(FilterFieldInfo(i).DefaultNotation);
        else if (e.Fmt >= KindFormats(kind).size() + (i == fiQslDate ? 1 : 0))
            e.Fmt = 0;
        // The rule is taken after the format is settled, so a reset format also resets the length:
        // a Time field with Fmt 1 gets Len 4, and a band field with Fmt 9 becomes bfKey3 with Len
        // 3.
        const TFieldLength rule = FieldLengthRule(i, e.Fmt);
        if (!rule.Editable)
            e.Len = static_cast<std::uint8_t>(rule.Length);
    }
    // Only a Callsign that has a length is moved; one with length 0 stays absent.
    if (f.Field(fiCallsign).Pos == 0 && f.Field(fiCallsign).Len != 0)
        f.Field(fiCallsign).Pos = 1;
    // A date's parts are parted by a character of the line: no line break or other control
    // character, which would end or change the line.
    const auto dateChar = static_cast<unsigned char>(f.DateChar);
    if (dateChar < 0x20 || dateChar == 0x7F)
        f.DateChar = '/';
    return f;
}

std::string TFilterRecord::ToBytes() const
{
    // Any byte the Put calls leave stays zero. Each string takes one byte more than its capacity
    // in the offsets (Ext at 0 with 3 characters, RecLen at 4), and the 45 field entries of 3
    // bytes from offset 58 end exactly at 193.
    std::string out(FilterRecordSize, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(out.data());
    PutShortStr(b, flt_off::Ext, 3, Ext);
    PutU8(b, flt_off::RecLen, RecLen);
    PutShortStr(b, flt_off::Id, 8, Id);
    PutU8(b, flt_off::Usage, Usage);
    PutShortStr(b, flt_off::Description, 30, Description);
    PutU8(b, flt_off::DateChar, static_cast<std::uint8_t>(DateChar));
    PutI32(b, flt_off::Modified, Modified);
    PutShortStr(b, flt_off::NoteExt, 3, NoteExt);
    PutU8(b, flt_off::FilterFreq, FilterFreq ? 1 : 0);
    PutU8(b, flt_off::FilterImport, FilterImport ? 1 : 0);
    PutU8(b, flt_off::FilterDupes, FilterDupes ? 1 : 0);
    for (int i = 0; i < FilterFieldCount; ++i) {
        std::size_t o = flt_off::Fields + 3 * static_cast<std::size_t>(i);
        PutU8(b, o, Field(i).Pos);
        PutU8(b, o + 1, Field(i).Fmt);
        PutU8(b, o + 2, Field(i).Len);
    }
    return out;
}

// b must point at FilterRecordSize readable bytes. Any nonzero flag byte reads as true, so a
// record read and written back may differ in those bytes.
TFilterRecord TFilterRecord::FromBytes(const std::uint8_t* b)
{
    TFilterRecord r;
    r.Ext = GetShortStr(b, flt_off::Ext, 3);
    r.RecLen = GetU8(b, flt_off::RecLen);
    r.Id = GetShortStr(b, flt_off::Id, 8);
    r.Usage = GetU8(b, flt_off::Usage);
    r.Description = GetShortStr(b, flt_off::Description, 30);
    r.DateChar = static_cast<char>(GetU8(b, flt_off::DateChar));
    r.Modified = GetI32(b, flt_off::Modified);
    r.NoteExt = GetShortStr(b, flt_off::NoteExt, 3);
    r.FilterFreq = GetU8(b, flt_off::FilterFreq) != 0;
    r.FilterImport = GetU8(b, flt_off::FilterImport) != 0;
    r.FilterDupes = GetU8(b, flt_off::FilterDupes) != 0;
    for (int i = 0; i < FilterFieldCount; ++i) {
        std::size_t o = flt_off::Fields + 3 * static_cast<std::size_t>(i);
        r.Field(i) = {GetU8(b, o), GetU8(b, o + 1), GetU8(b, o + 2)};
    }
    return r;
}

bool IsValidFilterId(std::string_view id)
{
    // An empty ID passes, which the unnamed filter of New needs; bytes from 0x80 up are accepted.
    if (id.size() > 8 || id == "." || id == "..")
        return false;
    for (char c : id) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::vector<TFilterRecord> LoadFilterFile(const std::string& path, bool* damaged)
{
    std::vector<TFilterRecord> out;
    // Cleared first so that every return leaves a defined answer.
    if (damaged)
        *damaged = false;
    std::string bytes;
    if (const TFileStatus status = ReadFileBytes(path, bytes); status != TFileStatus::Ok) {
        // A missing file is an empty list; a folder or an unreadable file in its place is damage.
        if (damaged)
            *damaged = status != TFileStatus::Missing;
        return out;
    }
    // Every whole record is kept, whatever its ID holds: an ID that would make no safe file
    // name is refused where a file is named after it (translation table, conversion script).
    for (std::size_t o = 0; o + FilterRecordSize <= bytes.size(); o += FilterRecordSize)
        out.push_back(TFilterRecord::FromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()) + o));
    // A trailing part of a record is dropped and flagged: a 400-byte file gives two records (386
    // bytes), and the 14 bytes left over set damaged.
    if (damaged)
        *damaged = bytes.size() % FilterRecordSize != 0;
    return out;
}

void SaveFilterFile(const std::string& path, std::vector<TFilterRecord> filters)
{
    // Sorts the copy taken by value, so the caller's order is kept; the stable sort keeps equal
    // IDs in their given order, and IDs compare byte by byte, case included.
    std::stable_sort(filters.begin(), filters.end(),
                     [](const TFilterRecord& a, const TFilterRecord& b) { return a.Id < b.Id; });
    std::string bytes;
    // Records follow each other in sorted order, 193 bytes each with nothing between them, which
    // is how LoadFilterFile reads them back by offset.
    bytes.reserve(filters.size() * FilterRecordSize);
    for (const auto& r : filters)
        bytes += r.ToBytes();
    auto file = PrepareFileRewrite(path);
    file->write(bytes);
    file->commit();
}

std::string FilterFileName() { return GetDataFileName(dfFilters); }

const char* UsageText(std::uint8_t usage)
{
    switch (usage) {
    case fuImport: return "Imp";
    case fuImpExp: return "I/E";
    // fuBinaryImp and any unknown value both show as "BIN".
    default: return "BIN";
    }
}

int TFilterList::IndexOf(std::string_view id) const
{
    // Linear search with an exact, case-sensitive comparison.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Id == id)
            return static_cast<int>(i);
    return -1;
}

bool TFilterList::Add(const TFilterRecord& r, int* index)
{
    if (IndexOf(r.Id) >= 0)
        return false;
    // lower_bound over the ID order keeps items_ sorted, which holds only while records enter
    // through Add; the index comes from the iterator insert returns, so it is the record's final
    // place.
    auto it = std::lower_bound(items_.begin(), items_.end(), r,
                               [](const TFilterRecord& a, const TFilterRecord& b) { return a.Id < b.Id; });
    it = items_.insert(it, r);
    if (index)
        *index = static_cast<int>(it - items_.begin());
    return true;
}

void TFilterList::Delete(int i)
{
    // An index out of range is ignored.
    if (i >= 0 && i < Count())
        items_.erase(items_.begin() + i);
}

bool TFilterList::Replace(int i, const TFilterRecord& r, int* index)
{
    // The check runs before Delete so that a refused replacement leaves the list untouched; r may
    // keep record i's own ID. Once it passes, the ID is free and Add succeeds, giving the new
    // index, which differs from i when the ID moves the record in the order.
    int other = IndexOf(r.Id);
    if (other >= 0 && other != i)
        return false;
    Delete(i);
    return Add(r, index);
}

int TFilterList::Copy(int i, std::int32_t today)
{
    if (i < 0 || i >= Count())
        return -1;
    TFilterRecord c = items_[static_cast<std::size_t>(i)];
    c.Modified = today;
    // Cut to the 30 characters the record stores.
    c.Description = ("Cpy " + c.Description).substr(0, 30);
    const bool adif = c.IsAdif();
    // Examples: "ABCDEFGH" gives "&ABCDEFG", and "ADIF2" gives "ADIF2&". An 8-character ADIF ID
    // such as "ADIFXXXX" loses the added "&" to the cut, and the next line puts it back as
    // "ADIFXXX&".
    std::string base = adif ? (c.Id + "&").substr(0, 8) : ("&" + c.Id).substr(0, 8);
    if (adif && base.size() == 8 && base[7] != '&')
        base[7] = '&';
    std::string id = base;
    // While the ID is taken, a number 1 to 99 replaces the tail so the ID stays within 8: base
    // "&ABCDEFG" tries "&ABCDEF1", and at 10 "&ABCDE10". The first four characters of an ADIF base
    // always survive, so the copy still starts with "ADIF".
    for (int n = 1; IndexOf(id) >= 0; ++n) {
        if (n > 99)
            return -1;
        std::string suffix = std::to_string(n);
        id = base.substr(0, std::min<std::size_t>(base.size(), 8 - suffix.size())) + suffix;
    }
    c.Id = id;
    int index = -1;
    Add(c, &index);
    return index;
}

int TFilterList::New(std::int32_t today)
{
    // IDs are unique, so at most one unnamed filter can exist.
    int existing = IndexOf("");
    if (existing >= 0)
        return existing;
    TFilterRecord r;
    // A zero date separator, which FixedLayout reads as "/".
    r.DateChar = '\0';
    r.Modified = today;
    int index = -1;
    Add(r, &index);
    return index;
}

void TFilterList::Assign(const std::vector<TFilterRecord>& records)
{
    items_.clear();
    for (const auto& r : records) {
        TFilterRecord c = r;
        // IDs are raised to capitals before the uniqueness check, so "abc" and "ABC" count as one
        // ID and only the first is kept; the result is in ID order whatever the input order.
        c.Id = upperId(c.Id);
        Add(c);
    }
}

} // namespace korval
