/*
 * Merges four tables of another country file into this one, in this order: exception calls, IOTAs,
 * QSL managers and QSL addresses. Each table runs as one step through RunStep, and the operator
 * can decline it. A step walks the other file's records from number 1 and skips a record whose
 * equal-keyed counterpart here already holds the same data. Otherwise it replaces or adds the
 * record with Store and logs one line to a TMessageLines. The list keeps only its newest Capacity
 * lines and counts the ones it pushes out, and the closing note reports that count. The result is
 * true when any step changed this file.
 */
#include "reference/country_merge.h"

#include "base/string_utils.h"
#include "logbook/configured_formats.h"

#include <cstring>
#include <vector>

namespace korval {

void TMessageLines::Add(std::string line)
{
    // When the list is full, the oldest line goes and is counted, so Dropped() tells how many
    // lines the list box cannot show.
    if (lines_.size() >= Capacity) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.push_back(std::move(line));
}

void TMessageLines::Clear()
{
    lines_.clear();
    // The dropped count belongs to the lines held, so it resets with them.
    dropped_ = 0;
}

namespace {

// Padded to the width of "Replaced" so the logged columns line up.
const char* Verb(bool replaced) { return replaced ? "Replaced" : "Added   "; }

// Runs one step over `count` records of the other file when the operator agrees.
template <class Each>
bool RunStep(const TMergeHooks& hooks, TMessageLines& out, const std::string& title, const std::string& caption,
             std::int32_t count, Each each)
{
    // A declined step logs its title with "(Skipped)", shows no progress and reports no change.
    if (hooks.Confirm && !hooks.Confirm(title)) {
        out.Add(title + " (Skipped)");
        return false;
    }
    // Record 0 is never merged, so the progress range is count - 1; a table of 0 or 1 records
    // gives a range of 0.
    if (hooks.Start)
        hooks.Start(caption, count > 1 ? count - 1 : 0);
    bool changed = false;
    for (std::int32_t i = 1; i < count; ++i) {
        changed |= each(i);
        if (hooks.Step)
            hooks.Step();
    }
    if (hooks.Finish)
        hooks.Finish();
    return changed;
}

// This file's number of the other file's country, by prefix, else by name; -1 when neither.
std::int32_t MatchCountry(const TCountryData& db, const TCountryRecord& c)
{
    // The prefix is tried first; only numbers from 1 up count as found.
    std::int32_t n = CountryNumberOfPrefixIn(*db.Countries, c.Prefix);
    if (n >= 1)
        return n;
    for (std::int32_t i = 1; i < db.Countries->Count(); ++i) {
        std::string name;
        db.Countries->GetTail(i, name);
        // The compare is case-insensitive ASCII; a record with an empty name never matches by
        // name.
        if (!c.Name.empty() && UpperAscii(name) == UpperAscii(c.Name))
            return i;
    }
    return -1;
}

// Puts the record in place of the equal-keyed one found, or adds it.
template <class Coll>
void Store(Coll& coll, const std::uint8_t* rec, std::int32_t found, bool exists)
{
    // The old record is removed before the insert so the collection places the new one by its key
    // without holding two equal keys; found is read only when exists is true.
    if (exists)
        coll.DeleteRecord(found);
    coll.InsertRecord(rec);
}

std::string CountryPrefixOf(const TCountryData& db, std::int32_t n)
{
    return TCountryRecord::FromBytes(db.Countries->Record(n)).Prefix;
}

std::string TailText(const TOneIndexTail& coll, std::int32_t i)
{
    std::string s;
    coll.GetTail(i, s);
    return s;
}

std::string FirstLine(const std::string& text)
{
    // Tail texts hold their lines separated by 0xFF bytes; the log shows only the text before the
    // first one.
    const std::size_t end = text.find('\xFF');
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

bool MergeCountryFile(TCountryData& db, const TCountryData& other, const TMergeHooks& hooks, TMessageLines& out)
{
    bool changed = false;
    changed |= RunStep(hooks, out, "Merge Exception Calls", "Exception calls", other.ExceptionCalls->Count(),
                       [&](std::int32_t i) {
        TExceptionCallRecord rec = TExceptionCallRecord::FromBytes(other.ExceptionCalls->Record(i));
        TCountryRecord country;
        // A country number past the other file's table leaves country empty, and number 0 is never
        // matched, so both cases end in the "Country?:" line.
        if (rec.Country < other.Countries->Count())
            country = TCountryRecord::FromBytes(other.Countries->Record(rec.Country));
        const std::int32_t here = rec.Country >= 1 ? MatchCountry(db, country) : -1;
        if (here < 1) {
            out.Add("Country?: " + country.Prefix + " " + country.Name);
            return false;
        }
        // The record takes this file's number for its country before it is turned into bytes, so
        // the search and the stored record both use this file's numbering.
        rec.Country = static_cast<std::uint16_t>(here);
        const std::string bytes = rec.ToBytes();
        std::int32_t at = 0;
        const bool exists = db.ExceptionCalls->Search(bytes.data(), at);
        if (exists) {
            const TExceptionCallRecord old = TExceptionCallRecord::FromBytes(db.ExceptionCalls->Record(at));
            // The same country and CQ zone count as unchanged; other fields are not compared.
            if (old.Country == rec.Country && old.CqZone == rec.CqZone)
                return false;
        }
        Store(*db.ExceptionCalls, reinterpret_cast<const std::uint8_t*>(bytes.data()), at, exists);
        // Columns: the call in 13, this file's country prefix in 6, the zone in 3, then the start
        // date.
        out.Add(std::string(Verb(exists)) + PadRight(rec.Call, 13) + PadRight(CountryPrefixOf(db, here), 6) +
                PadRight(std::to_string(rec.CqZone), 3) + FormatDayNumber(rec.StartDate));
        return true;
    });
    changed |= RunStep(hooks, out, "Merge IOTAs", "IOTAs", other.Iota->Count(), [&](std::int32_t i) {
        const std::uint8_t* rec = other.Iota->Record(i);
        std::int32_t at = 0;
        const bool exists = db.Iota->Search(rec, at);
        const std::string name = TailText(*other.Iota, i);
        // An IOTA whose name text matches is left as it is.
        if (exists && TailText(*db.Iota, at) == name)
            return false;
        Store(*db.Iota, rec, at, exists);
        out.Add(std::string(Verb(exists)) + PadRight(TIotaRecord::FromBytes(rec).Reference, 6) + name);
        return true;
    });
    changed |= RunStep(hooks, out, "Merge QSL Managers", "QSL managers", other.QslManagers->Count(),
                       [&](std::int32_t i) {
        const std::uint8_t* rec = other.QslManagers->Record(i);
        const TQslManagerRecord theirs = TQslManagerRecord::FromBytes(rec);
        std::int32_t at = 0;
        const bool exists = db.QslManagers->Search(rec, at);
        // Only the manager is compared, so a record with the same manager is kept as it is.
        if (exists && TQslManagerRecord::FromBytes(db.QslManagers->Record(at)).Manager == theirs.Manager)
            return false;
        Store(*db.QslManagers, rec, at, exists);
        out.Add(std::string(Verb(exists)) + PadRight(theirs.Call, 13) + PadRight(theirs.Manager, 12) +
                (theirs.StartDate != 0 ? FormatDayNumber(theirs.StartDate) : std::string()));
        return true;
    });
    changed |= RunStep(hooks, out, "Merge QSL addresses", "QSL addresses", other.ManagerAddresses->Count(),
                       [&](std::int32_t i) {
        const std::uint8_t* rec = other.ManagerAddresses->Record(i);
        std::int32_t at = 0;
        const bool exists = db.ManagerAddresses->Search(rec, at);
        const std::string text = TailText(*other.ManagerAddresses, i);
        // The whole address text is compared, though only its first line is logged.
        if (exists && TailText(*db.ManagerAddresses, at) == text)
            return false;
        Store(*db.ManagerAddresses, rec, at, exists);
        std::string key;
        other.ManagerAddresses->GetKeyString(i, key);
        out.Add(std::string(Verb(exists)) + PadRight(key, 13) + FirstLine(text));
        return true;
    });
    // This line is logged before the overflow check, so it is counted if it pushed a line out.
    out.Add("Merge complete");
    // Example: with the list full and 5 lines dropped, adding the note drops a sixth, so the note
    // reports 6.
    if (out.Dropped() > 0) {
        // The line itself pushes out one more when the list is full.
        const std::size_t dropped = out.Dropped() + (out.Lines().size() >= TMessageLines::Capacity ? 1 : 0);
        out.Add("List box capacity was exceeded " + std::to_string(dropped) + " lines not shown");
    }
    return changed;
}

} // namespace korval
