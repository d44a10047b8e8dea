#include "entry/windows/ovc_intl_locale.h"

#include <gtest/gtest.h>

using namespace korval;

TEST(OvcIntl, SettingsFromALocale)
{
    TOvcIntlSettings de = IntlSettingsFromLocale("de_DE");
    EXPECT_EQ(de.sDecimal, ",");
    EXPECT_EQ(de.sThousand, ".");
    EXPECT_EQ(de.sDate, ".");
    EXPECT_EQ(de.monthNames[2], "M\xE4rz");  // Windows-1252
    TOvcIntlSup intl(de);
    EXPECT_EQ(intl.DecimalChar(), ',');
    EXPECT_EQ(intl.CommaChar(), '.');
}

// What the fields take from a desktop (Qt's locale data for each, as the start-up reads it): the
// decimal character stays the desktop's where the digits are grouped with a narrow no-break space
// the 8-bit character set lacks; without a locale ("C", a Debian system's default) the dates keep
// the program's own "/" and month-day-year picture, never a blank.
TEST(OvcIntl, DesktopsKeepTheirDecimalCharacterAndDateSeparator)
{
    struct Case { const char* locale; char decimal, thousands, date; const char* mask; const char* shown; };
    for (const Case& c : {Case{"C", '.', ',', '/', "mm/dd/yyyy", "12/13/2026"},
                          Case{"en_US", '.', ',', '/', "mm/dd/yyyy", "12/13/2026"},
                          Case{"de_DE", ',', '.', '.', "dd/mm/yyyy", "13.12.2026"},
                          Case{"fr_FR", ',', ' ', '/', "dd/mm/yyyy", "13/12/2026"},
                          Case{"sv_SE", ',', ' ', '-', "yyyy/mm/dd", "2026-12-13"},
                          Case{"cs_CZ", ',', ' ', '.', "dd/mm/yyyy", "13.12.2026"}}) {
        TOvcIntlSup intl(IntlSettingsFromLocale(c.locale));
        EXPECT_EQ(intl.DecimalChar(), c.decimal) << c.locale;
        EXPECT_EQ(intl.CommaChar(), c.thousands) << c.locale;
        EXPECT_EQ(intl.DateSlashChar(), c.date) << c.locale;
        EXPECT_EQ(intl.FormatDate(intl.DateMask(true), DMYToDate(13, 12, 2026, 0), false).find(' '), std::string::npos)
            << c.locale;
        EXPECT_EQ(intl.FormatDate(c.mask, DMYToDate(13, 12, 2026, 0), false), c.shown) << c.locale;
    }
}
