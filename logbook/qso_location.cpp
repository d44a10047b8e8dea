/*
 * Fills the entry's country, prefix, state and zone fields for a country number, and builds the
 * heading-and-distance display from the first position that the grid, IOTA or prefix field yields.
 * Both methods write through the shared field set and then tell the host which child windows or
 * main-form notices must follow. ShowHeading also keeps the position and heading it displays, so
 * that Longitude, Latitude and Heading return the same values the display shows.
 */
#include "logbook/qso_location.h"

#include <string>

#include "entry/ovc_intl.h"
#include "logbook/call_lookup.h"
#include "logbook/child_window.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/was_state.h"
#include "logbook/main_form_code.h"
#include "logbook/position.h"
#include "logbook/qso_entry_host.h"
#include "base/string_utils.h"

namespace korval {

namespace {

// Grouped with the desktop's thousands character: "14,940" is 14.94 to a German eye.
std::string ThousandsSep(long v)
{
    const char comma = OvcIntlSup().CommaChar();
    std::string s = std::to_string(v < 0 ? -v : v), out;
    int n = 0;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        // The digits of the magnitude are walked from the right, and a separator goes in before
        // every third one, so 1234567 becomes 1,234,567 with the desktop's character. The sign is
        // put back only after grouping.
        if (n && n % 3 == 0)
            out.insert(out.begin(), comma);
        out.insert(out.begin(), *it);
        ++n;
    }
    return v < 0 ? "-" + out : out;
}

} // namespace

void TQsoLocation::ShowCountry(std::uint16_t country, bool withState)
{
    TCountryRecord c;
    if (country != 0 && GetCountry(country, c)) {
        fields_.SetText(fPrefix, c.Prefix);
        fields_.SetCountryText(c.Name);
        if (withState) {
            const std::string st = TrimSpaces(fields_.Text[fState]);
            // The state typed so far is passed along with whether it reads as a state number, and
            // the result is kept to its first two characters.
            fields_.SetText(fState, WasStateFor(c.StatesKind, st, StateNumber(st) != 0).substr(0, 2));
            host_.MarkChildDirty(cwStateSummary);
        }
    } else {
        fields_.SetCountryText({});
        fields_.SetText(fPrefix, {});
        if (withState)
            fields_.SetText(fState, {});
        fields_.SetText(fZone, {});
    }
    // Both branches change what the country, country-information and zone summaries show, so all
    // three are marked dirty either way.
    for (int slot : {cwCountrySummary, cwCountryInfo, cwZoneSummary})
        host_.MarkChildDirty(slot);
}

void TQsoLocation::ShowHeading()
{
    const auto& T = fields_.Text;
    double lon = 0, lat = 0;
    std::string label;
    const std::string grid = TrimSpaces(T[fGrid]);
    const std::string iota = UpperAscii(TrimSpaces(T[fIota]));
    const std::string prefix = UpperAscii(TrimSpaces(T[fPrefix]));
    if (!grid.empty() && GridToPosition(grid, lon, lat)) {
        label = grid;
    } else if (!iota.empty() && CountryDb.Iota) {
        auto key = MakeShortStrKey(iota);
        std::int32_t i = CountryDb.Iota->IndexOfKey(key.data());
        if (i >= 0) {
            TIotaRecord rec = TIotaRecord::FromBytes(CountryDb.Iota->Record(i));
            // An island stored with both coordinates zero counts as having no position and falls
            // through to the prefix.
            if (rec.Longitude != 0 || rec.Latitude != 0) {
                lon = rec.Longitude;
                lat = rec.Latitude;
                label = iota;
            }
        }
    }
    // State records carry no position, so a state never gives one.
    if (label.empty() && !prefix.empty()) {
        std::int32_t c = CountryNumberOfPrefix(prefix);
        TCountryRecord rec;
        if (c > 0 && GetCountry(static_cast<std::uint16_t>(c), rec)) {
            lon = rec.Longitude;
            lat = rec.Latitude;
            label = prefix;
        }
    }
    double homeLat = 0, homeLon = 0;
    // Without a home position there is nothing to measure from, so the display and the heading are
    // cleared rather than left over from an earlier call.
    if (label.empty() || !HomePosition(homeLat, homeLon)) {
        heading_ = 0;
        fields_.SetDirDist({});
        return;
    }
    int heading = 0, km = 0;
    CalcBearingDistance(true, heading, km, lat, lon);
    const bool miles = Config.DistanceUnit() == kDistanceInMiles;
    long dist = km;
    // Kilometres become miles rounded to the nearest whole one: 1000 km gives 621.37 plus 0.5, cut
    // to 621.
    if (miles)
        dist = static_cast<long>(km * 0.62137 + 0.5);
    std::string text = label + ": " + std::to_string(heading) + "\xB0 " + ThousandsSep(dist) + (miles ? "Mi" : "Km");
    // The position first: whoever is told of the display reads it.
    lon_ = lon;
    lat_ = lat;
    heading_ = heading;
    fields_.SetDirDist(text.substr(0, 20));
    host_.PostToMainForm(mfWorkedStatusChanged);
}

} // namespace korval
