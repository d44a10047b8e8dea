/*
 * Tests TPicklistModel, which shows the records of a TTwoIndex as lines of a padded key, "| " and
 * the name. Lines appear either in name order or in key order, starting from a given first record.
 * The model keeps a selected line and reports the chosen record's key-order number across order
 * switches. Typed letters drive a type-ahead search. The fixture fills a list of seven country
 * records, with the empty placeholder as record 0, and the parameterised cases replay typed keys
 * against it.
 */
#include "logbook/picklist_model.h"

#include "base/record_bytes.h"
#include "base/sorted_collection.h"

#include <gtest/gtest.h>

#include <string>

using namespace korval;

namespace {

// Countries as the country database keeps them: a 3-byte key part (a short string of 2) and the
// name; record 0 is the empty placeholder.
class PicklistModelTest : public ::testing::Test {
protected:
    // The empty pair goes in first so it becomes record 0. A model starting at index 1 then shows
    // the other six records.
    void SetUp() override
    {
        for (const auto& [key, name] : std::vector<std::pair<const char*, const char*>>{
                 {"", ""}, {"DL", "Germany"}, {"F", "France"}, {"G", "England"}, {"GM", "Scotland"},
                 {"OE", "Austria"}, {"S5", "Slovenia"}})
            Insert(key, name);
    }
    void Insert(const char* key, const char* name)
    {
        // The key is a short string of at most 2 characters in bytes 0 to 2, and the name is a
        // short string of up to 255 characters from byte 3. The buffer starts zeroed.
        std::uint8_t rec[3 + 256] = {};
        PutShortStr(rec, 0, 2, key);
        PutShortStr(rec, 3, 255, name);
        list_.InsertRecord(rec);
    }
    TTwoIndex list_{3};
};

struct TypeCase {
    const char* typed;  // '\b' is Backspace
    const char* search;
    const char* line;
};
class PicklistTyping : public PicklistModelTest, public ::testing::WithParamInterface<TypeCase> {};

} // namespace

TEST_F(PicklistModelTest, LinesInNameOrderFromTheFirstIndexAndBackInKeyOrder)
{
    // First index 1 skips the placeholder. In name order the lines are Austria, England, France,
    // Germany, Scotland, Slovenia.
    TPicklistModel m(list_, 1);
    ASSERT_TRUE(m.ByName());
    ASSERT_EQ(m.LineCount(), 6);
    // The key is padded to seven characters before "| ": "OE" plus five spaces.
    EXPECT_EQ(m.Line(0), "OE     | Austria");
    EXPECT_EQ(m.Line(5), "S5     | Slovenia");
    // The result is 10, although no name in this list is longer than eight characters.
    EXPECT_EQ(m.LongestName(), 10);
    EXPECT_EQ(m.Chosen(), 5) << "the first line, Austria, is record 5 in key order";

    m.Select(3);  // Germany
    // Switching to key order keeps Germany chosen, and its line moves to 0 because DL sorts first.
    m.SetByName(false);
    EXPECT_EQ(m.Line(0), "DL     | Germany");
    EXPECT_EQ(m.Selected(), 0) << "the chosen record stays selected";
    EXPECT_EQ(m.Chosen(), 1);
    // An index past the end selects the last line, S5, which is record 6.
    m.Select(99);
    EXPECT_EQ(m.Chosen(), 6);

    // The record is added after m was built. A new model from index 0 counts the placeholder and
    // XX, giving 8 lines, and its 22-character name becomes the longest.
    Insert("XX", "A name longer than ten");
    TPicklistModel wide(list_, 0);
    EXPECT_EQ(wide.LineCount(), 8);
    EXPECT_EQ(wide.LongestName(), 22);
}

TEST_P(PicklistTyping, SelectsTheFirstLineThatBeginsWithTheTypedText)
{
    TPicklistModel m(list_, 1);
    // A "key:" prefix switches to key order before the rest is typed. Other cases type in name
    // order.
    if (std::string(GetParam().typed).rfind("key:", 0) == 0) {
        m.SetByName(false);
        for (const char* c = GetParam().typed + 4; *c; ++c)
            m.Type(*c);
    } else {
        for (const char* c = GetParam().typed; *c; ++c)
            m.Type(*c);
    }
    // The search text is held in upper case, whatever case was typed.
    EXPECT_EQ(m.SearchText(), GetParam().search);
    ASSERT_GE(m.Selected(), 0);
    EXPECT_EQ(m.Line(m.Selected()), GetParam().line);
}
// In the "slq" case, Q matches no line beginning, so the search keeps SL and the selection stays
// put. Backspace drops the last letter and moves back to Scotland. In the "zz" case the search is
// empty and the first line stays selected. In key order, "g" finds G before GM.
INSTANTIATE_TEST_SUITE_P(
    TypeAhead, PicklistTyping,
    ::testing::Values(TypeCase{"s", "S", "GM     | Scotland"},
                      TypeCase{"sl", "SL", "S5     | Slovenia"},
                      TypeCase{"slq", "SL", "S5     | Slovenia"},        // no such beginning: SL stays
                      TypeCase{"sl\b", "S", "GM     | Scotland"},
                      TypeCase{"zz", "", "OE     | Austria"},           // nothing begins with Z
                      TypeCase{"key:g", "G", "G      | England"},
                      TypeCase{"key:gm", "GM", "GM     | Scotland"},
                      TypeCase{"key:s5", "S5", "S5     | Slovenia"}));

TEST_F(PicklistModelTest, OtherKeysAreNotTaken)
{
    TPicklistModel m(list_, 1);
    // '-' and Return are not taken. '/' is taken yet adds nothing to the search.
    EXPECT_FALSE(m.Type('-'));
    EXPECT_FALSE(m.Type('\r'));
    EXPECT_TRUE(m.Type('/'));
    EXPECT_EQ(m.SearchText(), "");
}

// An empty list, or a first index past its end, shows nothing and chooses nothing.
TEST(PicklistModel, AnEmptyListHasNoLinesAndNothingChosen)
{
    // The first-index values 0, 1 and -3 all lie past the end of an empty list.
    TTwoIndex empty(3);
    for (int first : {0, 1, -3}) {
        TPicklistModel m(empty, first);
        EXPECT_EQ(m.LineCount(), 0);
        EXPECT_EQ(m.Selected(), -1);
        EXPECT_EQ(m.Chosen(), -1);
        // Typing is still taken on an empty list, and Select(2) leaves nothing chosen.
        EXPECT_TRUE(m.Type('a'));
        m.SetByName(false);
        m.Select(2);
        EXPECT_EQ(m.Chosen(), -1);
    }
}
