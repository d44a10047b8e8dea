/*
 * Exports the QSL-manager work copy as "STATION,date,MANAGER" lines and reads such lines back into
 * it. Each imported line's outcome is counted in a TImportSummary. ImportQslManagers keeps work
 * sorted by station with lower_bound inserts. It matches an existing entry by station and, where
 * several entries share the station, by date.
 */
#include "reference/qsl_manager_text.h"

#include "base/string_utils.h"

#include <algorithm>
#include <cstdio>

namespace korval {
namespace {

std::string Upper(std::string s)
{
    // Only ASCII letters change; other bytes are kept.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A call cut to its 12 places, trimmed again after the cut so that an export reads back as the
// same station.
std::string CallField(std::string_view field)
{
    // Example: "  w1aw         /p" becomes "W1AW         /P", is cut to "W1AW        " and is
    // trimmed to "W1AW".
    const std::string cut = Upper(std::string(Trim(field, kBlanksAndTabs))).substr(0, 12);
    return std::string(Trim(cut, kBlanksAndTabs));
}

bool Digits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "dd/mm/yyyy" at its fixed positions, checked before it is taken.
bool ParseDate(const std::string& field, TDayNumber& day)
{
    // The digit checks mean the stoi calls below always get plain digits.
    if (field.size() != 10 || !Digits(field.substr(0, 2)) || !Digits(field.substr(3, 2)) ||
        !Digits(field.substr(6, 4)))
        return false;
    // TryEncodeDayNumber refuses a day that does not exist, and a result equal to NoDate is
    // refused too, since it would read as no date.
    return TryEncodeDayNumber(std::stoi(field.substr(6, 4)), std::stoi(field.substr(3, 2)),
                              std::stoi(field.substr(0, 2)), day) && day != NoDate;
}

} // namespace

std::string TImportSummary::Text(bool withSkipped) const
{
    // The summary lines are separated by a bare CR.
    std::string t = "Deleted : " + std::to_string(Deleted) + "\rAdded   : " + std::to_string(Added) +
                    "\rReplaced: " + std::to_string(Replaced);
    if (withSkipped)
        t += "\rSkipped : " + std::to_string(Skipped);
    return t + "\rErrors  : " + std::to_string(Errors);
}

std::string ExportQslManagers(const std::vector<TQslMgrEntry>& entries)
{
    std::string out;
    for (const TQslMgrEntry& e : entries) {
        std::string date;
        // An entry without a date exports an empty field between the commas.
        if (e.Date != NoDate) {
            int y, m, d;
            DecodeDayNumber(e.Date, y, m, d);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
            date = buf;
        }
        out += e.Station + "," + date + "," + e.Manager + "\r\n";
    }
    return out;
}

TImportSummary ImportQslManagers(std::vector<TQslMgrEntry>& work, std::string_view text, bool deleteFirst)
{
    TImportSummary s;
    if (deleteFirst) {
        // Deleted counts the entries removed before the import.
        s.Deleted = static_cast<int>(work.size());
        work.clear();
    }
    auto byStation = [](const TQslMgrEntry& e, const std::string& key) { return e.Station < key; };
    std::size_t at = 0;
    while (at < text.size()) {
        auto nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        // Both LF and CR LF line ends are accepted.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines are not errors and are not counted.
        if (Trim(line, kBlanksAndTabs).empty())
            continue;
        const auto c1 = line.find(',');
        // The manager is everything after the second comma, further commas included.
        const auto c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string_view::npos) {
            ++s.Errors;
            continue;
        }
        TQslMgrEntry e;
        e.Station = CallField(line.substr(0, c1));
        e.Manager = CallField(line.substr(c2 + 1));
        const std::string date(Trim(line.substr(c1 + 1, c2 - c1 - 1), kBlanksAndTabs));
        // An empty manager is accepted; an empty station or a date that fails to parse counts as
        // an error.
        if (e.Station.empty() || (!date.empty() && !ParseDate(date, e.Date))) {
            ++s.Errors;
            continue;
        }
        // lower_bound points at the first entry for the station, or at the place where it belongs.
        auto it = std::lower_bound(work.begin(), work.end(), e.Station, byStation);
        // A station with managers from several dates: the line's own date picks its entry, so
        // reading back an export leaves every dated entry as it was.
        for (auto same = it; same != work.end() && same->Station == e.Station; ++same)
            if (same->Date == e.Date) {
                it = same;
                break;
            }
        // With no entry of the same date, it stays at the station's first entry, so that entry's
        // manager is replaced and its date kept. A new entry is added only for a station not yet
        // in work, and inserting at it keeps work sorted.
        if (it == work.end() || it->Station != e.Station) {
            work.insert(it, std::move(e));
            ++s.Added;
        } else if (it->Manager != e.Manager) {
            it->Manager = e.Manager;
            ++s.Replaced;
        } else {
            ++s.Skipped;
        }
    }
    return s;
}

} // namespace korval
