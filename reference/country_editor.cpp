/*
 * Edits the country table of TCountryData and keeps the country numbers stored in prefix mappings
 * and exception calls consistent with it. A country's number is its index in the sorted country
 * collection, so adding, changing or deleting a country can shift other countries' numbers. Every
 * such edit therefore runs Renumber with a mapping from old numbers to new. CheckCountryErrors
 * lists inconsistencies in dates and references. The save helpers write the database's bytes only
 * after those bytes parse again.
 */
#include "reference/country_editor.h"

#include "logbook/paths.h"
#include "base/string_utils.h"
#include "platform/atomic_file.h"

#include <functional>

namespace korval {
namespace {

// These are the byte offsets of the little-endian 16-bit country number within a prefix-map record
// and within an exception-call record.
constexpr std::size_t MapCountryOffset = 5;
constexpr std::size_t CallCountryOffset = 13;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Rewrites the country number of every mapping and exception call in place; neither
// collection is ordered by it.
void Renumber(TCountryData& db, const std::function<std::uint16_t(std::uint16_t)>& map)
{
    for (std::int32_t i = 0; i < db.Prefixes->Count(); ++i) {
        std::uint8_t* r = db.Prefixes->Record(i) + MapCountryOffset;
        Put16(r, map(Get16(r)));
    }
    for (std::int32_t i = 0; i < db.ExceptionCalls->Count(); ++i) {
        std::uint8_t* r = db.ExceptionCalls->Record(i) + CallCountryOffset;
        Put16(r, map(Get16(r)));
    }
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TCountryEditResult CheckPrefix(const TCountryData& db, const std::string& prefix, std::int32_t self)
{
    if (prefix.empty())
        return TCountryEditResult::EmptyPrefix;
    // Passing self lets an updated country keep its own prefix. For a new country, -1 never
    // matches, so any existing prefix counts as a duplicate.
    const std::int32_t at = CountryNumberOfPrefixIn(*db.Countries, prefix);
    return at >= 0 && at != self ? TCountryEditResult::DuplicatePrefix : TCountryEditResult::Done;
}

TCountryRecord Normalised(TCountryRecord rec)
{
    // The prefix is cut to CountryPrefixCap before upper-casing, and an unset end date is stored
    // as OpenEndDate.
    rec.Prefix = Upper(rec.Prefix.substr(0, CountryPrefixCap));
    if (rec.EndDate == NoDate)
        rec.EndDate = OpenEndDate;
    return rec;
}

std::string FindingLine(const std::string& message, const std::string& country, const std::string& prefix)
{
    return message + " " + PadRight(country, 8) + PadRight(prefix, 7);
}

} // namespace

TCountryEdit AddCountry(TCountryData& db, const TCountryRecord& input)
{
    const TCountryRecord rec = Normalised(input);
    TCountryEdit edit;
    edit.Result = CheckPrefix(db, rec.Prefix, -1);
    if (edit.Result != TCountryEditResult::Done)
        return edit;
    const std::string bytes = rec.ToBytes();
    const std::int32_t at = db.Countries->InsertRecord(bytes.data());
    const auto n = static_cast<std::uint16_t>(at);
    // Every reference at or above the new position moves up one. For example, after inserting at
    // 7, references 7 and 8 become 8 and 9. References of 0 are left as they are.
    Renumber(db, [n](std::uint16_t ref) { return ref >= n && ref != 0 ? static_cast<std::uint16_t>(ref + 1) : ref; });
    edit.Number = at;
    return edit;
}

TCountryEdit UpdateCountry(TCountryData& db, std::int32_t number, const TCountryRecord& input)
{
    TCountryEdit edit;
    if (number < 1 || number >= db.Countries->Count()) {
        edit.Result = TCountryEditResult::NoSuchCountry;
        return edit;
    }
    const TCountryRecord rec = Normalised(input);
    edit.Result = CheckPrefix(db, rec.Prefix, number);
    if (edit.Result != TCountryEditResult::Done)
        return edit;
    // The record is deleted and inserted again, because a changed record may sort to a different
    // position.
    db.Countries->DeleteRecord(number);
    const std::string bytes = rec.ToBytes();
    const std::int32_t moved = db.Countries->InsertRecord(bytes.data());
    const auto oldN = static_cast<std::uint16_t>(number), newN = static_cast<std::uint16_t>(moved);
    if (oldN != newN)
        Renumber(db, [oldN, newN](std::uint16_t ref) -> std::uint16_t {
            if (ref == oldN)
                return newN;
            if (oldN < newN && ref > oldN && ref <= newN)
                return static_cast<std::uint16_t>(ref - 1);
            if (oldN > newN && ref >= newN && ref < oldN)
                return static_cast<std::uint16_t>(ref + 1);
            return ref;
        });
    edit.Number = moved;
    return edit;
}

bool DeleteCountry(TCountryData& db, std::int32_t number)
{
    if (number < 1 || number >= db.Countries->Count())
        return false;
    const auto n = static_cast<std::uint16_t>(number);
    // The loops run back to front, so each deletion leaves the indexes still to be visited
    // unchanged.
    for (std::int32_t i = db.Prefixes->Count() - 1; i >= 0; --i)
        if (Get16(db.Prefixes->Record(i) + MapCountryOffset) == n)
            db.Prefixes->DeleteRecord(i);
    for (std::int32_t i = db.ExceptionCalls->Count() - 1; i >= 0; --i)
        if (Get16(db.ExceptionCalls->Record(i) + CallCountryOffset) == n)
            db.ExceptionCalls->DeleteRecord(i);
    // This runs only after every reference to n is gone, so no entry is left pointing at the
    // country that takes over n. Higher numbers then close the gap.
    Renumber(db, [n](std::uint16_t ref) { return ref > n ? static_cast<std::uint16_t>(ref - 1) : ref; });
    db.Countries->DeleteRecord(number);
    return true;
}

std::vector<std::string> CheckCountryErrors(const TCountryData& db)
{
    std::vector<std::string> lines;
    const std::int32_t countries = db.Countries->Count();
    auto country = [&](std::int32_t n) { return TCountryRecord::FromBytes(db.Countries->Record(n)); };
    // Index 0 is skipped in countries, and likewise in the mappings below. Number 0 is never a
    // valid country reference.
    for (std::int32_t i = 1; i < countries; ++i) {
        const TCountryRecord c = country(i);
        if (c.StartDate > c.EndDate)
            lines.push_back(FindingLine("C-start > C-end", c.Prefix, ""));
    }
    const std::int32_t maps = db.Prefixes->Count();
    for (std::int32_t i = 1; i < maps; ++i) {
        const TPrefixMapRecord m = TPrefixMapRecord::FromBytes(db.Prefixes->Record(i));
        const bool known = m.Country >= 1 && m.Country < countries;
        const std::string cPrefix = known ? country(m.Country).Prefix : std::string();
        if (m.StartDate > m.EndDate)
            lines.push_back(FindingLine("M-start > M-end", cPrefix, m.Prefix));
        // A mapping without a valid country is reported once, and its further checks are skipped
        // because they need the country record.
        if (m.Country == 0 || !known) {
            lines.push_back(FindingLine("No country for " + std::to_string(i), cPrefix, m.Prefix));
            continue;
        }
        // This walks back only while earlier mappings have the same prefix, so only a contiguous
        // run of equal prefixes is compared.
        for (std::int32_t k = i - 1; k >= 1; --k) {
            const TPrefixMapRecord o = TPrefixMapRecord::FromBytes(db.Prefixes->Record(k));
            if (o.Prefix != m.Prefix)
                break;
            // The comparisons are strict, so ranges that only touch do not overlap. For example,
            // one range ending on day 100 and another starting on day 100 are not reported.
            if (m.StartDate < o.EndDate && m.EndDate > o.StartDate)
                lines.push_back(FindingLine("Overlap", cPrefix, m.Prefix));
        }
        const TCountryRecord c = country(m.Country);
        if (m.StartDate < c.StartDate)
            lines.push_back(FindingLine("M-start < C-start", cPrefix, m.Prefix));
        if (m.EndDate > c.EndDate)
            lines.push_back(FindingLine("M-end > C-end", cPrefix, m.Prefix));
    }
    // This closing line is always added, even when nothing was found.
    lines.push_back("End of error listing");
    return lines;
}

namespace {

void CheckBytesLoad(const std::string& bytes, const std::string& path)
{
    TCountryData probe;
    std::string reason;
    // The bytes are parsed into a throwaway probe, so the caller's database is never changed by
    // the check.
    if (!ReadCountryDatabase(bytes, probe, false, &reason))
        throw EFileWriteError(path + ": the edited country data would not load again (" + reason + ")");
}

} // namespace

void CheckCountryDataLoads(const TCountryData& db, const std::string& path)
{
    CheckBytesLoad(CountryDatabaseBytes(db), path);
}

void SaveCheckedCountryFile(const TCountryData& db, const std::string& path)
{
    const std::string bytes = CountryDatabaseBytes(db);
    // The check runs before the write, so a failing check throws and the file on disk is left
    // unchanged.
    CheckBytesLoad(bytes, path);
    RewriteDataFile(path, bytes);
}

} // namespace korval
