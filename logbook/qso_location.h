#pragma once
// Where the station of the entry is: the country fields shown for a country, and the heading and
// distance from home to the grid, IOTA island or country the fields name.
#include <cstdint>

#include "logbook/qso_fields.h"

namespace korval {

class TQsoEntryHost;

class TQsoLocation {
public:
    // fields and host must outlive this object.
    TQsoLocation(TQsoFields& fields, TQsoEntryHost& host) : fields_(fields), host_(host) {}

    // Prefix, country name and the state as the country has states; country 0 (or unknown)
    // clears prefix, name, state and zone. Without withState the state is left as it is (a call
    // still being typed passes through other countries on its way).
    void ShowCountry(std::uint16_t country, bool withState = true);
    // The heading display from the grid, else the IOTA island, else the prefix's country.
    void ShowHeading();
    double Longitude() const { return lon_; }
    double Latitude() const { return lat_; }
    // The heading the display shows, as a number for the rotator (0 while it shows none): the
    // display's text is for the operator's eye, in the desktop's way of writing numbers.
    int Heading() const { return heading_; }

private:
    TQsoFields& fields_;
    TQsoEntryHost& host_;
    double lon_ = 0, lat_ = 0;
    int heading_ = 0;
};

} // namespace korval
