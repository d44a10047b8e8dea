/*
 * Exports and imports the IOTA and address work copies as comma-separated text lines whose fields
 * may be double-quoted. Each export writes one CRLF-ended line per entry. Each import reads the
 * nonblank lines, splits them with SplitQuotedFields, checks them, and upper-cases the key field
 * and cuts it to its width. It then merges each entry into a work copy kept sorted by key. An
 * import counts added, replaced, skipped, erroneous and, with deleteFirst, deleted entries in a
 * TImportSummary.
 */
#include "reference/work_copy_text.h"

#include <algorithm>
#include <cmath>

#include "base/decimal_text.h"
#include "base/string_utils.h"

namespace korval {

namespace {

// Calls fn for each line of the text without its line end; blank lines are left out.
template <typename Fn>
void ForEachLine(std::string_view text, Fn fn)
{
    // A last line with no '\n' is still passed on, so "a\r\nb" yields "a" then "b".
    std::size_t at = 0;
    while (at < text.size()) {
        const auto nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        // Lines ending in CRLF lose the '\r' here, before the blank test.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!TrimSpaces(line).empty())
            fn(line);
    }
}

// Embedded quotes are doubled, so ab"c becomes "ab""c", which SplitQuotedFields reads back as
// ab"c.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

bool ParseNumber(const std::string& field, double low, double high, double& value)
{
    // An empty field is rejected before parsing; the range check is inclusive, and NaN and
    // infinities fail it.
    if (field.empty())
        return false;
    return ParseDecimal(field, value) && std::isfinite(value) && value >= low && value <= high;
}

// Inserts or replaces by key in a work copy kept in key order.
template <typename Entry, typename Key, typename Same>
void Merge(std::vector<Entry>& work, Entry e, Key key, Same same, TImportSummary& s)
{
    // lower_bound needs the work copy sorted by key, and inserting at the found place keeps it
    // sorted. A key repeated within one import replaces the earlier line's entry.
    auto it = std::lower_bound(work.begin(), work.end(), key(e),
                               [&](const Entry& x, const std::string& k) { return key(x) < k; });
    if (it == work.end() || key(*it) != key(e)) {
        work.insert(it, std::move(e));
        ++s.Added;
    } else if (same(*it, e)) {
        ++s.Skipped;
    } else {
        *it = std::move(e);
        ++s.Replaced;
    }
}

// A key cut to its field width loses the spaces the cut leaves at its end, or it would not read
// back as itself: the next import trims every field and lands on a different entry.
std::string KeyField(const std::string& field, std::size_t width)
{
    // The field is upper-cased, then cut, then trimmed: with width 5, "oc 1 abc" becomes "OC 1 "
    // and then "OC 1".
    return TrimSpaces(UpperAscii(field).substr(0, width));
}

template <typename Entry>
void DeleteFirst(std::vector<Entry>& work, bool deleteFirst, TImportSummary& s)
{
    if (!deleteFirst)
        return;
    // Deleted holds the entry count from before the clear, and the clear runs before any line is
    // read, so a text of only bad lines still empties the work copy.
    s.Deleted = static_cast<int>(work.size());
    work.clear();
}

} // namespace

std::vector<std::string> SplitQuotedFields(std::string_view line)
{
    // Starting with one empty field means an empty line gives one field, and "a,,b" gives three.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Inside quotes a doubled quote gives one literal quote; outside quotes a pair only
            // toggles twice and adds nothing.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Trimming runs after unquoting, so spaces inside the quotes at a field's ends are removed
    // too.
    for (std::string& f : fields)
        f = TrimSpaces(f);
    return fields;
}

std::string ExportIota(const std::vector<TIotaEntry>& entries)
{
    std::string out;
    for (const TIotaEntry& e : entries) {
        // Reference unquoted, name quoted, and latitude and longitude with three decimals padded
        // left to width 6, so 5.5 gives " 5.500".
        out += e.Reference + "," + Quoted(e.Name) + "," + PadLeft(FormatFixed(e.Latitude, 3), 6) + "," +
               PadLeft(FormatFixed(e.Longitude, 3), 6) + "\r\n";
    }
    return out;
}

TImportSummary ImportIota(std::vector<TIotaEntry>& work, std::string_view text, bool deleteFirst)
{
    TImportSummary s;
    DeleteFirst(work, deleteFirst, s);
    ForEachLine(text, [&](std::string_view line) {
        const std::vector<std::string> f = SplitQuotedFields(line);
        TIotaEntry e;
        // Extra fields past the fourth are ignored; a missing reference or an out-of-range
        // coordinate counts the whole line as an error.
        if (f.size() < 4 || f[0].empty() || !ParseNumber(f[2], -90, 90, e.Latitude) ||
            !ParseNumber(f[3], -180, 180, e.Longitude)) {
            ++s.Errors;
            return;
        }
        e.Reference = KeyField(f[0], 5);
        // The name keeps its first 51 characters.
        e.Name = f[1].substr(0, 51);
        // An unchanged entry counts as replaced: the IOTA summary has no skipped line.
        Merge(work, std::move(e), [](const TIotaEntry& x) { return x.Reference; },
              [](const TIotaEntry&, const TIotaEntry&) { return false; }, s);
    });
    return s;
}

std::string ExportAddresses(const std::vector<TAddressEntry>& entries)
{
    std::string out;
    for (const TAddressEntry& e : entries) {
        out += Quoted(e.Call);
        std::size_t at = 0;
        // An empty text writes only the call. Otherwise each separator-delimited piece becomes its
        // own quoted field, so call K1ABC with text A, separator, B gives "K1ABC","A","B".
        while (at <= e.Text.size() && !e.Text.empty()) {
            const auto sep = e.Text.find(AddressLineSeparator, at);
            out += "," + Quoted(e.Text.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
            if (sep == std::string::npos)
                break;
            at = sep + 1;
        }
        out += "\r\n";
    }
    return out;
}

TImportSummary ImportAddresses(std::vector<TAddressEntry>& work, std::string_view text, bool deleteFirst)
{
    TImportSummary s;
    DeleteFirst(work, deleteFirst, s);
    ForEachLine(text, [&](std::string_view line) {
        const std::vector<std::string> f = SplitQuotedFields(line);
        TAddressEntry e;
        // f[0] always exists because SplitQuotedFields returns at least one field; the call is cut
        // to 12 characters.
        e.Call = KeyField(f[0], 12);
        if (e.Call.empty()) {
            ++s.Errors;
            return;
        }
        // A call without any address line brings nothing to store.
        if (f.size() < 2 || std::all_of(f.begin() + 1, f.end(), [](const std::string& x) { return x.empty(); })) {
            ++s.Skipped;
            return;
        }
        // Empty fields between filled ones are kept, so their lines stay in the joined text.
        for (std::size_t i = 1; i < f.size(); ++i) {
            if (i > 1)
                e.Text += AddressLineSeparator;
            e.Text += f[i];
        }
        // The cut comes after joining, so a long text can lose its last lines or end in the middle
        // of one.
        e.Text = e.Text.substr(0, AddressTextMax);
        Merge(work, std::move(e), [](const TAddressEntry& x) { return x.Call; },
              [](const TAddressEntry&, const TAddressEntry&) { return false; }, s);
    });
    return s;
}

} // namespace korval
