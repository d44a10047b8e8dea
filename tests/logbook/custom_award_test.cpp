/*
 * Checks the custom award list parsed from award file text. Bracketed section headers start
 * awards, and key=value lines either set known fields or fill a per-award value table. Every
 * rejected line goes into one error message that names the file and the line. A parsed list is
 * installed with SetCustAwardList, and LongAwdName and LongAwdVal then answer from it;
 * LoadCustAwards fills the same list from SAVE/KORVAL.AWD under the home directory. Tests that
 * install a list set it back to null at the end, so later tests start without one.
 */
#include "logbook/custom_award.h"
#include "logbook/country_db.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/message_dlg.h"
#include "test_support.h"

using namespace korval;

TEST(CustomAward, SectionsKeysAndValues)
{
    // Captures the message dialogs raised while loading, so duplicate and bad-line reports can be
    // compared instead of shown.
    ScopedMessageRecorder msgs;
    auto list = TCustAwardList::LoadFromText(
        "  [CHAMPIONSHIP-OF-THE-WORLD-ONE]  \r\n"
        "\r\n"
        "modes=1N\r\n"
        "bands=YYYYYYYYN\r\n"
        "prefix=DL,OE\r\n"
        "pictmsk=!!!!999999\r\n"
        "ab=Alpha Bravo\r\n"
        "just a comment\r\n"
        "[cham2]\r\n"                       // same ID CHAM ignoring case: dropped
        "[10-10]\r\n"
        "awdname=Ten-Ten International Net\r\n",
        "KORVAL.AWD");
    // Only two awards remain: an ID is the first four characters of the header, upper-cased, so
    // [cham2] gives CHAM again and is dropped with a message.
    ASSERT_EQ(list->Count(), 2);
    const TCustAward* a = list->Find("cham");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ID, "CHAM");
    // The long name is the trimmed header text cut to 20 characters; awdname= sets it the same way
    // for 10-1.
    EXPECT_EQ(a->LongName, "CHAMPIONSHIP-OF-THE-");
    // Flags are indexed from 1. "1N" sets mode 1 on and mode 2 off, and mode 3 keeps its default
    // of on; "YYYYYYYYN" leaves band 9 as the only band off.
    EXPECT_EQ(a->Modes[1], 1);
    EXPECT_EQ(a->Modes[2], 0);
    EXPECT_EQ(a->Modes[3], 1);  // beyond the value: kept
    EXPECT_EQ(a->Bands[8], 1);
    EXPECT_EQ(a->Bands[9], 0);
    EXPECT_EQ(a->Bands[10], 1);
    // The picture mask keeps only its first 8 characters.
    EXPECT_EQ(a->PictureMask, "!!!!9999");
    // Prefixes match whole list entries only: OE is listed and O is not, and an empty prefix fails
    // once a list exists.
    EXPECT_TRUE(a->HasPrefix("OE"));
    EXPECT_FALSE(a->HasPrefix("O"));
    EXPECT_FALSE(a->HasPrefix(""));
    // A key that is no known field, like ab, becomes a value table entry with its key upper-cased;
    // a line without '=' is passed over.
    ASSERT_TRUE(a->HasValueTable());
    EXPECT_EQ(a->Values()[0].first, "AB");
    EXPECT_EQ(a->LongValue("ab"), "Alpha Bravo");

    const TCustAward* t = list->Find("10-1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->LongName, "Ten-Ten Internationa");
    // With no prefix= line the award has no restriction, so even the empty prefix passes.
    EXPECT_TRUE(t->HasPrefix(""));  // no restriction
    EXPECT_EQ(msgs.texts(), std::vector<std::string>{"Duplicate award = cham"});

    SetCustAwardList(std::move(list));
    // The global lookups give an empty string for an empty or unknown award ID and for a value
    // missing from the table.
    EXPECT_EQ(LongAwdName("CHAM"), "CHAMPIONSHIP-OF-THE-");
    EXPECT_EQ(LongAwdName(""), "");
    EXPECT_EQ(LongAwdName("NONE"), "");
    EXPECT_EQ(LongAwdVal("CHAM", "ab"), "Alpha Bravo");
    EXPECT_EQ(LongAwdVal("CHAM", "zz"), "");
    // An award without a value table returns the short value itself as its long value.
    EXPECT_EQ(LongAwdVal("10-1", "1234"), "1234");  // no table: the value itself
    EXPECT_EQ(LongAwdVal("", "1234"), "");
    SetCustAwardList(nullptr);
}

TEST(CustomAward, BadLinesAreReportedWithFileAndLineAndSkipped)
{
    ScopedMessageRecorder msgs;
    auto list = TCustAwardList::LoadFromText(
        "early=value\n"        // 1: no award yet
        "[DOK]\n"              // 2
        "=nothing\n"           // 3: empty key
        "A01=\n"               // 4: empty value
        "A01=Aachen\n"         // 5
        "a01=Again\n"          // 6: duplicate short value
        "B02=aachen\n"         // 7: duplicate long value
        "C03=Cologne\n",       // 8
        "SAVE/KORVAL.AWD");
    ASSERT_EQ(list->Count(), 1);
    const TCustAward& dok = list->At(0);
    ASSERT_EQ(dok.Values().size(), 2u);
    EXPECT_EQ(dok.LongValue("C03"), "Cologne");
    EXPECT_EQ(dok.LongValue("A01"), "Aachen");
    // All rejected lines come in a single error message, one part per line, and an accepted line
    // such as the fifth is not named.
    ASSERT_EQ(msgs.messages().size(), 1u);
    const std::string& m = msgs.messages()[0].text;
    EXPECT_EQ(msgs.messages()[0].kind, TMsgDlgType::mtError);
    // Duplicates are detected ignoring case, for short keys and long values alike, and the message
    // quotes them as written.
    for (const char* part : {"SAVE/KORVAL.AWD, line 1: No award defined", "line 3: Bad key value = ",
                             "line 4: Bad value pair: ", "line 6: Duplicate key = a01",
                             "line 7: Duplicate value = aachen"})
        EXPECT_NE(m.find(part), std::string::npos) << part << " in\n" << m;
    EXPECT_EQ(m.find("line 5"), std::string::npos);
}

// Pairs come in any order and are read in short-value order; a short value is cut to 8 before
// it is compared.
TEST(CustomAward, ValuesInAnyOrderAreKeptInShortValueOrder)
{
    ScopedMessageRecorder msgs;
    // Short values are cut to 8 characters, so LONGVALUE1 and longvaluE2 both become LONGVALU, and
    // the second is reported as a duplicate.
    auto list = TCustAwardList::LoadFromText("[DOK]\nz09=Zwickau\nB02=Bonn\nLONGVALUE1=First\nA01=Aachen\n"
                                             "longvaluE2=Second\n",
                                             "KORVAL.AWD");
    ASSERT_EQ(list->Count(), 1);
    const TCustAward& dok = list->At(0);
    std::vector<std::string> keys;
    for (const auto& v : dok.Values())
        keys.push_back(v.first);
    // The table holds upper-cased short values in sorted order, whatever the order of the lines.
    EXPECT_EQ(keys, (std::vector<std::string>{"A01", "B02", "LONGVALU", "Z09"}));
    EXPECT_EQ(dok.LongValue("longvalu"), "First");
    EXPECT_EQ(dok.LongValue("Z09"), "Zwickau");
    ASSERT_EQ(msgs.messages().size(), 1u);
    EXPECT_NE(msgs.messages()[0].text.find("line 6: Duplicate key = longvaluE2"), std::string::npos);
}

// A folder in the place of the award file (or of the country file) is refused with a message;
// it used to let the stream's "Is a directory" failure out of the main window's start.
TEST(CustomAward, AFolderInPlaceOfTheFileIsReportedAndGivesAnEmptyList)
{
    korval::test::TempDir dir;
    korval::test::ScopedHome home(dir.path());
    // A directory at the award file's path makes the file unreadable, and loading must not throw.
    std::filesystem::create_directories(dir.file("SAVE/KORVAL.AWD"));
    ScopedMessageRecorder messages;
    ASSERT_NO_THROW(LoadCustAwards());
    EXPECT_EQ(CustAwardList().Count(), 0);
    // The message text and the path are joined with a carriage return.
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"The custom award file cannot be read:\r" + dir.file("SAVE/KORVAL.AWD")});
    std::string reason;
    // The country loader refuses a directory too and reports why through the reason argument.
    EXPECT_FALSE(LoadCountryFileFrom(dir.file("SAVE"), false, &reason));
    EXPECT_EQ(reason, dir.file("SAVE") + " is not a file");
    SetCustAwardList(nullptr);
}

TEST(CustomAward, MissingFileGivesAnEmptyList)
{
    korval::test::TempDir dir;
    korval::test::ScopedHome home(dir.path());
    // With no SAVE folder at all, the list is simply empty.
    LoadCustAwards();
    EXPECT_EQ(CustAwardList().Count(), 0);
    std::filesystem::create_directories(dir.file("SAVE"));
    // The file is also found under its lower-case name.
    korval::test::WriteAll(dir.file("SAVE/korval.awd"), "[IOTA]\nawdname=Islands\n");
    LoadCustAwards();
    EXPECT_EQ(LongAwdName("IOTA"), "Islands");
    // Clears the global list so that other tests do not see IOTA.
    SetCustAwardList(nullptr);
}
