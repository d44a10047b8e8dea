/*
 * Exercises the calendar collection and its file. Events are kept in start order with notes cut to
 * 40 characters. The current file form is a 10-byte header that opens with CALB, followed by
 * fixed-size records. The old form, with a 4-byte header, is still read and is saved again in the
 * current form. Damaged bytes and a directory in the file's place throw ECalendarFileError. The
 * startup check CalendarHasEventToday, Cleanup and the date rule are covered too. OldRecord builds
 * a record byte by byte, so the layout is pinned independently of the encoder.
 */
#include "reference/cal_collection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Start and end go in bytes 0 to 3 as little-endian 16-bit day numbers, the note's length in byte
// 4 and the note from byte 5, with zeros up to CalEventSize. For 45000 (0xAFC8), bytes 0 and 1 are
// 0xC8 and 0xAF. The note must fit in the record.
std::string OldRecord(std::uint16_t start, std::uint16_t end, const std::string& note)
{
    std::string r(CalEventSize, '\0');
    r[0] = char(start & 0xFF); r[1] = char(start >> 8);
    r[2] = char(end & 0xFF); r[3] = char(end >> 8);
    r[4] = char(note.size());
    r.replace(5, note.size(), note);
    return r;
}

TEST(CalendarFile, RecordLayoutAndOrder)
{
    TCalCollection c;
    // Each insert answers where the event went (the window selects it there), also when the
    // list grows and its items move.
    EXPECT_EQ(c.InsertRecord({45000, 45002, "CQ WW"}), 0u);
    // 44990 starts before 45000, so the DXpedition takes index 0 and pushes CQ WW to 1.
    EXPECT_EQ(c.InsertRecord({44990, 45100, "DXpedition"}), 0u);
    // This has the same start as CQ WW, but with end 45001 before 45002 it lands ahead of it at 1;
    // its 50-character note is kept as 40.
    EXPECT_EQ(c.InsertRecord({45000, 45001, std::string(50, 'x')}), 1u);
    ASSERT_EQ(c.Count(), 3u);
    EXPECT_EQ(c.At(0).Note, "DXpedition");
    EXPECT_EQ(c.At(1).Note, std::string(40, 'x'));
    const std::string b = c.ToBytes();
    // The current form is a 10-byte header followed by one fixed-size record per event.
    ASSERT_EQ(b.size(), 10 + 3 * CalEventSize);
    // Byte 6 of the header holds the event count, 3 here.
    EXPECT_EQ(b.substr(0, 10), std::string("CALB\x2e\0\3\0\0\0", 10));
    // Records keep the old layout, so the first one matches a hand-built one.
    EXPECT_EQ(b.substr(10, CalEventSize), OldRecord(44990, 45100, "DXpedition"));
    EXPECT_EQ(TCalCollection::FromBytes(b).ToBytes(), b);
}

TEST(CalendarFile, OldFormIsReadAndSavedInTheCurrentForm)
{
    const test::TempDir tmp;
    const fs::path dir = tmp.path();
    const fs::path file = dir / "KORVAL.CAL";
    // Old form: a 4-byte header without the CALB tag, then two records out of start order (45010
    // before 45000).
    std::ofstream(file, std::ios::binary) << std::string("\x2e\0\2\0", 4) + OldRecord(45010, 45012, "Field day") +
                                                 OldRecord(45000, 45000, "Sprint");
    TCalCollection c = LoadCalendar(file.string());
    ASSERT_EQ(c.Count(), 2u);
    // Loading sorts the events, so Sprint (45000) comes first.
    EXPECT_EQ(c.At(0).Note, "Sprint");
    // Saving rewrites the file in the current form, which starts with CALB.
    SaveCalendar(file.string(), c);
    const std::string saved = ReadAll(file);
    EXPECT_EQ(saved, c.ToBytes());
    EXPECT_EQ(saved.substr(0, 4), "CALB");
}

TEST(CalendarFile, DamagedFilesAreRefused)
{
    const std::string good = [] { TCalCollection c; c.InsertRecord({1, 2, "a"}); return c.ToBytes(); }();
    // The last record is one byte short.
    EXPECT_THROW(TCalCollection::FromBytes(good.substr(0, good.size() - 1)), ECalendarFileError);
    // The header is cut off after five bytes.
    EXPECT_THROW(TCalCollection::FromBytes("CALB\x2f"), ECalendarFileError);
    std::string wrongSize = good;
    // The records are intact, yet a header whose byte 4 differs from the written value is refused.
    wrongSize[4] = 47;
    EXPECT_THROW(TCalCollection::FromBytes(wrongSize), ECalendarFileError);
    std::string huge = good;
    // Byte 9 is the high end of the count that starts at byte 6, so the header now claims far more
    // events than follow.
    huge[9] = '\x7f';
    EXPECT_THROW(TCalCollection::FromBytes(huge), ECalendarFileError);
}

// calendar-1390-desc.cal (from the fuzzing round): 1,390 events stored in descending start
// order, each of which was inserted on its own, moving the whole array (25,000 such events took
// 25 s). Read in one sort, they come out as the one-by-one inserts put them.
TEST(CalendarFile, EventsStoredInAnyOrderAreReadSorted)
{
    const fs::path file = fs::path(KORVAL_TEST_DATA) / "calendar-1390-desc.cal";
    const std::string bytes = ReadAll(file);
    const TCalCollection c = LoadCalendar(file.string());
    ASSERT_EQ(c.Count(), 1390u);
    TCalCollection inserted;
    // Skips the 10-byte header and wraps each stored record in a one-event file so FromBytes
    // decodes it. The events are then inserted one at a time, and the single sorted load must give
    // the same bytes.
    for (std::size_t at = 10; at < bytes.size(); at += CalEventSize)
        inserted.InsertRecord(TCalCollection::FromBytes(std::string("CALB\x2e\0\1\0\0\0", 10) +
                                                        bytes.substr(at, CalEventSize)).At(0));
    EXPECT_EQ(c.ToBytes(), inserted.ToBytes());
    // Stored in descending order, the events now run ascending.
    EXPECT_LT(c.At(0).Start, c.At(1389).Start);
}

TEST(CalendarFile, AFolderInPlaceOfTheFileIsRefusedByName)
{
    const test::TempDir tmp;
    const fs::path dir = tmp.path();
    const std::string file = (dir / "KORVAL.CAL").string();
    // A directory stands where the calendar file should be.
    fs::create_directory(file);
    try {
        LoadCalendar(file);
        ADD_FAILURE() << "read a folder";
    } catch (const ECalendarFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Calendar file " + file + " is not a file");
    }
    // The startup check answers false instead of throwing.
    EXPECT_FALSE(CalendarHasEventToday(file, 45000));
}

TEST(CalendarStartupCheck, EventsStartingOrEndingTodayCountAndEmptyDeletesTheFile)
{
    const test::TempDir tmp;
    const fs::path dir = tmp.path();
    const std::string file = (dir / "KORVAL.CAL").string();
    const TDayNumber today = 45000;
    // No file yet means no event today.
    EXPECT_FALSE(CalendarHasEventToday(file, today));
    struct Case { TDayNumber start, end; bool want; };
    // An event counts when it starts or ends on the day itself; one that ended yesterday or starts
    // tomorrow does not.
    for (const Case& k : {Case{today, today + 3, true}, Case{today - 3, today, true}, Case{today - 3, today - 1, false},
                          Case{today + 1, today + 2, false}, Case{today, today, true}}) {
        TCalCollection c;
        c.InsertRecord({k.start, k.end, "x"});
        SaveCalendar(file, c);
        EXPECT_EQ(CalendarHasEventToday(file, today), k.want) << k.start << ".." << k.end;
    }
    // Saving an empty collection deletes the file instead of writing an empty one, and the check
    // then finds nothing.
    SaveCalendar(file, TCalCollection{});
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(CalendarHasEventToday(file, today));
}

TEST(CalendarEdit, CleanupRemovesEveryExpiredEventAndEmptyDatesAreRefused)
{
    TCalCollection c;
    c.InsertRecord({100, 300, "running"});
    c.InsertRecord({150, 160, "expired after a running one"});
    c.InsertRecord({90, 99, "expired"});
    c.InsertRecord({200, 200, "today"});
    // Cleanup(200) removes the events ending before 200, here 90..99 and 150..160, and returns 2.
    // The second sits behind the still-running 100..300, so removal does not stop at the first
    // event kept. The event ending on 200 stays.
    EXPECT_EQ(c.Cleanup(200), 2u);
    ASSERT_EQ(c.Count(), 2u);
    EXPECT_EQ(c.At(0).Note, "running");
    EXPECT_EQ(c.At(1).Note, "today");

    // Start and end may be equal; a start after the end, or NoDate in either place, is refused.
    EXPECT_TRUE(CalendarDatesValid(5, 5));
    EXPECT_FALSE(CalendarDatesValid(6, 5));
    EXPECT_FALSE(CalendarDatesValid(NoDate, NoDate));
    EXPECT_FALSE(CalendarDatesValid(NoDate, 5));
}

} // namespace
} // namespace korval
