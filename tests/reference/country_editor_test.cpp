/*
 * Checks the country editor functions over a small database built in memory. Countries are kept in
 * prefix order and numbered by position, and prefix mappings and exception calls name them by that
 * number. An edit that moves a country (renaming, adding, deleting) must renumber these references
 * so each still names its country. Resolved checks this by turning every reference into its
 * country's prefix. Refused edits must leave the database bytes unchanged, and the error listing
 * and the saved file are checked against fixed expectations.
 */
#include "reference/country_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "test_support.h"

namespace korval {
namespace {

// By default the record starts at day 0 and ends at OpenEndDate, with a name made from the prefix.
TCountryRecord Country(const std::string& prefix, TDayNumber start = 0, TDayNumber end = OpenEndDate)
{
    TCountryRecord c;
    c.Prefix = prefix;
    c.Name = "Land " + prefix;
    c.StartDate = start;
    c.EndDate = end;
    return c;
}

// Inserts a mapping from prefix to the country numbered country, with open dates by default.
void AddMap(TCountryData& db, const std::string& prefix, std::uint16_t country, TDayNumber start = 0,
            TDayNumber end = OpenEndDate)
{
    TPrefixMapRecord m;
    m.Prefix = prefix;
    m.Country = country;
    m.StartDate = start;
    m.EndDate = end;
    db.Prefixes->InsertRecord(m.ToBytes().data());
}

void AddCall(TCountryData& db, const std::string& call, std::uint16_t country)
{
    TExceptionCallRecord r;
    r.Call = call;
    r.Country = country;
    db.ExceptionCalls->InsertRecord(r.ToBytes().data());
}

// Countries DL(1) F(2) K(3) VE(4) after the placeholder, two mappings each, three exception calls.
TCountryData SmallDb()
{
    TCountryData db = TCountryData::Empty();
    for (const char* p : {"", "DL", "F", "K", "VE"})
        db.Countries->InsertRecord(Country(p).ToBytes().data());
    AddMap(db, "", 0);
    for (auto [p, n] : std::initializer_list<std::pair<const char*, int>>{
             {"DA", 1}, {"DL", 1}, {"F", 2}, {"TM", 2}, {"K", 3}, {"W", 3}, {"VE", 4}, {"VA", 4}})
        AddMap(db, p, static_cast<std::uint16_t>(n));
    AddCall(db, "", 0);
    AddCall(db, "DL0XX", 1);
    AddCall(db, "TM0A", 2);
    AddCall(db, "W1AW", 3);
    return db;
}

// Gives ? for a number past the list, so a dangling reference shows up in the comparison.
std::string CountryPrefixIn(const TCountryData& db, std::uint16_t n)
{
    return n < db.Countries->Count() ? TCountryRecord::FromBytes(db.Countries->Record(n)).Prefix : "?";
}

// Which country prefix every mapping and exception call resolves to.
std::map<std::string, std::string> Resolved(const TCountryData& db)
{
    std::map<std::string, std::string> out;
    // Starts at 1 to skip the empty placeholders in slot 0.
    for (std::int32_t i = 1; i < db.Prefixes->Count(); ++i) {
        const auto m = TPrefixMapRecord::FromBytes(db.Prefixes->Record(i));
        out["map " + m.Prefix] = CountryPrefixIn(db, m.Country);
    }
    for (std::int32_t i = 1; i < db.ExceptionCalls->Count(); ++i) {
        const auto c = TExceptionCallRecord::FromBytes(db.ExceptionCalls->Record(i));
        out["call " + c.Call] = CountryPrefixIn(db, c.Country);
    }
    return out;
}

TEST(CountryEditor, PrefixChangesAndAddsKeepEveryReferenceOnItsCountry)
{
    TCountryData db = SmallDb();
    auto want = Resolved(db);
    ASSERT_EQ(want["map TM"], "F");

    // Every reference that named 2 must now name 4.
    auto edit = UpdateCountry(db, 2, Country("ZF")); // moves behind VE
    ASSERT_EQ(edit.Result, TCountryEditResult::Done);
    EXPECT_EQ(edit.Number, 4);
    for (auto& [k, v] : want)
        if (v == "F")
            v = "ZF";
    EXPECT_EQ(Resolved(db), want);

    // Number 3 is now VE, since F left its place; AA sorts first.
    edit = UpdateCountry(db, 3, Country("AA")); // VE moves ahead of DL
    ASSERT_EQ(edit.Number, 1);
    for (auto& [k, v] : want)
        if (v == "VE")
            v = "AA";
    EXPECT_EQ(Resolved(db), want);

    // The prefix is stored in upper case. The insert shifts later countries up by one, yet every
    // reference keeps its country.
    edit = AddCountry(db, Country("g"));
    ASSERT_EQ(edit.Result, TCountryEditResult::Done);
    EXPECT_EQ(CountryPrefixIn(db, static_cast<std::uint16_t>(edit.Number)), "G");
    EXPECT_EQ(Resolved(db), want);
    // A mapping to the new country, so the next rename must carry it too.
    AddMap(db, "M", static_cast<std::uint16_t>(edit.Number));
    want["map M"] = "G";
    edit = UpdateCountry(db, edit.Number, Country("ZZ"));
    for (auto& [k, v] : want)
        if (v == "G")
            v = "ZZ";
    EXPECT_EQ(Resolved(db), want);

    // Deleting K removes the mappings and calls that named it instead of leaving them dangling.
    ASSERT_TRUE(DeleteCountry(db, CountryNumberOfPrefixIn(*db.Countries, "K")));
    std::erase_if(want, [](const auto& kv) { return kv.second == "K"; });
    EXPECT_EQ(Resolved(db), want);
}

TEST(CountryEditor, DuplicateAndEmptyPrefixesAreRefusedAndChangeNothing)
{
    TCountryData db = SmallDb();
    const std::string before = CountryDatabaseBytes(db);
    // Prefixes compare without regard to case, so k collides with K.
    EXPECT_EQ(AddCountry(db, Country("k")).Result, TCountryEditResult::DuplicatePrefix);
    EXPECT_EQ(AddCountry(db, Country("")).Result, TCountryEditResult::EmptyPrefix);
    EXPECT_EQ(UpdateCountry(db, 1, Country("VE")).Result, TCountryEditResult::DuplicatePrefix);
    // There is no country 9.
    EXPECT_EQ(UpdateCountry(db, 9, Country("XX")).Result, TCountryEditResult::NoSuchCountry);
    EXPECT_EQ(CountryDatabaseBytes(db), before);
    // Keeping its own prefix while changing the dates is no duplicate.
    EXPECT_EQ(UpdateCountry(db, 1, Country("DL", 5)).Result, TCountryEditResult::Done); // its own prefix
}

TEST(CountryEditor, CheckForErrorsLines)
{
    TCountryData db = TCountryData::Empty();
    db.Countries->InsertRecord(Country("").ToBytes().data());
    // Start 100 lies after end 90.
    db.Countries->InsertRecord(Country("DL", 100, 90).ToBytes().data()); // 1
    db.Countries->InsertRecord(Country("F", 100, 200).ToBytes().data()); // 2
    AddMap(db, "", 0);
    // DA points at the placeholder country 0.
    AddMap(db, "DA", 0);
    AddMap(db, "F", 2, 100, 150);
    AddMap(db, "F", 2, 150, 200);  // touches the one before: no overlap
    AddMap(db, "F", 2, 120, 160);  // overlaps both
    AddMap(db, "TM", 2, 90, 210);
    AddMap(db, "TX", 2, 130, 120);
    // Each finding is one fixed-width line: DL's start after its end, and DA mapped to no country.
    // The 120..160 mapping overlaps each of its F neighbours. TM runs past both ends of F's
    // 100..200, and TX starts after it ends.
    EXPECT_EQ(CheckCountryErrors(db), (std::vector<std::string>{
        "C-start > C-end DL             ",
        "No country for 1         DA     ",
        "Overlap F       F      ",
        "Overlap F       F      ",
        "M-start < C-start F       TM     ",
        "M-end > C-end F       TM     ",
        "M-start > M-end F       TX     ",
        "End of error listing"}));
}

TEST(CountryEditor, SavedFileLoadsAgain)
{
    const test::TempDir tmp;
    const std::filesystem::path dir = tmp.path();
    TCountryData db = SmallDb();
    AddCountry(db, Country("G"));
    const std::string path = (dir / "KORVAL.CTY").string();
    // Saves through the check, then the saved file must load again. The same bytes read back also
    // give a database whose references resolve alike.
    SaveCheckedCountryFile(db, path);
    EXPECT_TRUE(CountryFileLoads(path));
    TCountryData back;
    ASSERT_TRUE(ReadCountryDatabase(CountryDatabaseBytes(db), back, false));
    EXPECT_EQ(Resolved(back), Resolved(db));
}

} // namespace
} // namespace korval
