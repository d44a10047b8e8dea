#pragma once
// The shipped country database (data/SAVE/KORVAL.CTY) as the call lookup of a benchmark.
#include <cstdio>
#include <string>

#include "logbook/call_lookup.h"
#include "logbook/country_db.h"

namespace korval::bench {

// Loads data/SAVE/KORVAL.CTY with its statistics and installs it as the call lookup; false (with
// the reason on stderr) when it cannot be read.
inline bool LoadShippedCountryDatabase()
{
    const std::string cty = std::string(KORVAL_SOURCE_DIR) + "/data/SAVE/KORVAL.CTY";
    std::string reason;
    if (!LoadCountryFileFrom(cty, true, &reason)) {
        std::fprintf(stderr, "country file: %s\n", reason.c_str());
        return false;
    }
    InstallCountryLookup();
    return true;
}

} // namespace korval::bench
