/*
 * Covers the master callsign file: converting a text call list into a binary file, loading that
 * file into the lookup engine, and searching it. The binary form is the ZOLTMAS1 tag, a byte with
 * the longest call's length, the calls in sorted order with the high bit set on each one's first
 * character, and a closing 0xFF. Loading refuses foreign, truncated or damaged bytes, and a
 * refused foreign file leaves the engine empty. A parameter table runs partial calls against a
 * fixed list and expects the matches in file order.
 */
#include "reference/master_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_support.h"

namespace korval {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds 128 to the first character, the mark that opens each call in the file; call must not be
// empty.
std::string Marked(std::string call)
{
    call[0] = static_cast<char>(static_cast<unsigned char>(call[0]) + 128);
    return call;
}

// master.dta: mixed case, a duplicate (dl1abc, w1aw), the 1-2 character tokens "5" and "NY",
// a 16-character token, CR LF, tab and comma separators, and a last call without a line end.
TEST(MasterFileConversion, FixtureConvertsToExactBytes)
{
    const test::TempDir tmp;
    const fs::path dir = tmp.path();
    const fs::path target = dir / "KORVAL.MAS";
    std::vector<std::size_t> steps;
    // The callback collects the done count of each progress report.
    const std::size_t n = ConvertMasterFile(KORVAL_TEST_DATA "/master.dta", target.string(),
                                            [&](std::size_t done, std::size_t) { steps.push_back(done); });
    EXPECT_EQ(n, 7u);
    ASSERT_FALSE(steps.empty());
    // Byte 12 after the tag is the length of K1ABCDEFGHIJ. The calls come out upper-cased, sorted
    // and once each, without the short tokens or the 16-character one.
    const std::string expected = std::string("ZOLTMAS1") + char(12) + Marked("9A1A") + Marked("DL1ABC") +
                                 Marked("K1ABC/P") + Marked("K1ABCDEFGHIJ") + Marked("VA3XYZ") +
                                 Marked("W1AW") + Marked("ZZ9ZZZ") + char(0xFF);
    EXPECT_EQ(ReadAll(target), expected);
    for (const auto& e : fs::directory_iterator(dir)) // no temporary left behind
        EXPECT_EQ(e.path().filename(), "KORVAL.MAS");

    TMasterLookupEngine engine;
    ASSERT_EQ(engine.LoadFile(target.string()), TMasterLoadResult::Loaded);
    EXPECT_EQ(engine.CallCount(), 7u);
    EXPECT_EQ(engine.Longest(), 12);
}

TEST(MasterFileConversion, MissingSourceThrowsAndKeepsTheOldFile)
{
    const test::TempDir tmp;
    const fs::path dir = tmp.path();
    const fs::path target = dir / "KORVAL.MAS";
    std::ofstream(target, std::ios::binary) << "old";
    // A source that cannot be opened throws, and the old target keeps its content.
    EXPECT_THROW(ConvertMasterFile((dir / "nope.dta").string(), target.string()), std::runtime_error);
    EXPECT_EQ(ReadAll(target), "old");
}

TEST(MasterFileLoad, RefusesForeignTruncatedAndDamagedFiles)
{
    // Two calls, with 6 given as the longest length.
    const std::string good = EncodeMasterFile({{"DL1ABC", "W1AW"}, 6});
    TMasterLookupEngine engine;
    EXPECT_EQ(engine.LoadBytes(good), TMasterLoadResult::Loaded);
    // Only the tag changed; the failed load also drops what the previous load held.
    EXPECT_EQ(engine.LoadBytes("ZOLTMAS2" + good.substr(8)), TMasterLoadResult::NotMasterFile);
    EXPECT_FALSE(engine.Loaded());
    // Every cut from just past the tag up to one byte short is refused.
    for (std::size_t cut = 8; cut < good.size(); ++cut)
        EXPECT_NE(engine.LoadBytes(good.substr(0, cut)), TMasterLoadResult::Loaded) << "cut at " << cut;
    std::string bad = good;
    // Puts * among the first call's characters.
    bad[12] = '*';
    EXPECT_EQ(engine.LoadBytes(bad), TMasterLoadResult::Damaged);
    // A call of 13 characters (the fuzzing found one of 490) is no call of a master file.
    EXPECT_EQ(engine.LoadBytes(EncodeMasterFile({{"DL1ABCDEFGHIJ", "W1AW"}, 12})), TMasterLoadResult::Damaged);
    // Twelve characters is the longest call accepted.
    EXPECT_EQ(engine.LoadBytes(EncodeMasterFile({{"DL1ABCDEFGHI", "W1AW"}, 12})), TMasterLoadResult::Loaded);
    const test::TempDir tmp;
    EXPECT_EQ(engine.LoadFile(tmp.file("no_such.MAS")), TMasterLoadResult::NotFound);
}

struct SearchCase {
    const char* partial;
    bool subString;
    std::vector<std::string> want;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << '"' << c.partial << (c.subString ? "\" sub" : "\""); }

class MasterSearchTable : public ::testing::TestWithParam<SearchCase> {};

TEST_P(MasterSearchTable, ListsMatchesInFileOrder)
{
    TMasterLookupEngine engine;
    ASSERT_EQ(engine.LoadBytes(EncodeMasterFile(
                  {{"9A1A", "DL1ABC", "DL1ABD", "DL2ABC", "K1ABC", "W1AB/P", "W1AW", "W9ABC"}, 6})),
              TMasterLoadResult::Loaded);
    engine.SetSubString(GetParam().subString);
    // Search must report that it ran before Matches is read.
    ASSERT_TRUE(engine.Search(GetParam().partial));
    EXPECT_EQ(engine.Matches(), GetParam().want) << GetParam().partial;
}

INSTANTIATE_TEST_SUITE_P(Cases, MasterSearchTable, ::testing::Values(
    SearchCase{"DL1", false, {"DL1ABC", "DL1ABD"}},
    SearchCase{"dl", false, {"DL1ABC", "DL1ABD", "DL2ABC"}},
    SearchCase{"D", false, {}},
    SearchCase{"ABC", false, {}},
    SearchCase{"ABC", true, {"DL1ABC", "DL2ABC", "K1ABC", "W9ABC"}},
    SearchCase{"?ABC", false, {"DL1ABC", "DL2ABC", "K1ABC", "W9ABC"}},
    SearchCase{"???AB", false, {"DL1ABC", "DL1ABD", "DL2ABC", "K1ABC", "W1AB/P", "W9ABC"}},
    SearchCase{"DL?AB", false, {"DL1ABC", "DL1ABD", "DL2ABC"}},
    SearchCase{"W1A???", false, {"W1AB/P", "W1AW"}},
    SearchCase{"W?", false, {}},
    SearchCase{"B/P", true, {"W1AB/P"}}));

TEST(MasterSearch, SameCallTwiceSearchesOnceAndNothingLoadedSearchesNothing)
{
    TMasterLookupEngine engine;
    // With nothing loaded, Search returns false.
    EXPECT_FALSE(engine.Search("DL1"));
    ASSERT_EQ(engine.LoadBytes(EncodeMasterFile({{"DL1ABC"}, 6})), TMasterLoadResult::Loaded);
    EXPECT_TRUE(engine.Search("DL1"));
    // dl1 equals the last search once upper-cased, so it does not search again.
    EXPECT_FALSE(engine.Search("dl1"));
    // A new pattern searches again.
    EXPECT_TRUE(engine.Search("DL1A"));
    EXPECT_EQ(engine.Matches(), std::vector<std::string>{"DL1ABC"});
}

} // namespace
} // namespace korval
