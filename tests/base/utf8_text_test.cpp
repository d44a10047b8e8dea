// A text of the program cut to a field's size: at a word, never inside a character or a word.
#include <gtest/gtest.h>

#include "base/utf8_text.h"

namespace korval {
namespace {

struct CutCase {
    const char* name;
    std::string text;
    std::size_t room;
    std::string cut;
};

class TextCutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextCutTable, EndsAtAWordThatFits)
{
    EXPECT_EQ(TextCutAtWord(GetParam().text, GetParam().room), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TextCutTable,
    ::testing::Values(
        CutCase{"FitsExactly", "nodev input: Datei oder Verzeichnis nicht gefunden", 50,
                "nodev input: Datei oder Verzeichnis nicht gefunden"},
        CutCase{"WordOverTheEnd", "default input: Datei oder Verzeichnis nicht gefunden", 50,
                "default input: Datei oder Verzeichnis nicht"},
        CutCase{"EndAtASpace", "Datei zu gross", 8, "Datei zu"},
        CutCase{"SpacesBeforeTheCut", "input:   Datei", 10, "input:"},
        // 8-bit characters are one byte each.
        CutCase{"EightBit", "Ger\xE4t ist voll", 9, "Ger\xE4t ist"},
        // A text kept in UTF-8 counts characters: "Нет места на диске" has 18, in 33 bytes.
        CutCase{"Utf8CountsCharacters",
                "\xD0\x9D\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB5\xD1\x81\xD1\x82\xD0\xB0 \xD0\xBD\xD0\xB0 "
                "\xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA\xD0\xB5",
                15, "\xD0\x9D\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB5\xD1\x81\xD1\x82\xD0\xB0 \xD0\xBD\xD0\xB0"},
        // One word longer than the field: cut inside it, but at a character.
        CutCase{"OneLongWord", "korval_no_such_sound_device", 10, "korval_no_"},
        CutCase{"OneLongUtf8Word", "\xD0\x96\xD0\xB6\xD0\xB6\xD0\xB6", 3, "\xD0\x96\xD0\xB6\xD0\xB6"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// The characters of a stored text and back, as the fields that keep UTF-8 edit it: a line with a
// letter the 8-bit set lacks is UTF-8 as a whole, the others 8-bit; a cut never splits a
// character.
TEST(StoredText, CharactersLinesAndCuts)
{
    const std::string stored = "M\xFCller|\xC5\x81\xC3\xB3" "d\xC5\xBA|\xC3\xA9";  // Müller|Łódź|Ã©
    const std::u32string chars = StoredTextChars(stored);
    EXPECT_EQ(chars, U"Müller|Łódź|Ã©");
    EXPECT_EQ(StoredTextOfChars(chars), stored);
    EXPECT_EQ(StoredTextOfChars(U"Łó"), "\xC5\x81\xC3\xB3");
    EXPECT_EQ(StoredTextOfChars(U"ó"), "\xF3");
    EXPECT_EQ(StoredTextCut("\xC5\x81\xC5\x81\xC5\x81", 5), "\xC5\x81\xC5\x81");
    EXPECT_EQ(StoredTextCut("M\xFCller", 3), "M\xFCl");
}

} // namespace
} // namespace korval
