/*
 * Checks the small text and number helpers: word and long comparison, digit extraction, zero and
 * blank padding, trimming with chosen character sets, count phrases, tab fields, character
 * positions, length-prefixed short strings, coordinate parsing and file size. Each test calls the
 * helpers directly with fixed inputs. Only the file-size test touches the disk, through a
 * temporary directory from the test support.
 */
#include "base/string_utils.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace korval;

TEST(StringUtils, NumbersAndPadding)
{
    // CompareWords gives -1, 0 or 1 by order, and 65535 counts as greater than 2, so the words
    // compare as unsigned values.
    EXPECT_EQ(CompareWords(1, 2), -1);
    EXPECT_EQ(CompareWords(65535, 2), 1);
    EXPECT_EQ(CompareLongs(-5, -5), 0);
    EXPECT_EQ(MaxLong(-3, -7), -3);
    // DigitsValue keeps only the digits and reads them as one number: "K1-23a4" gives 1, 2, 3, 4,
    // which is 1234. An empty text gives 0.
    EXPECT_EQ(DigitsValue("K1-23a4"), 1234);
    EXPECT_EQ(DigitsValue(""), 0);
    // 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(DigitsValue("70000"), static_cast<std::uint16_t>(70000));  // kept to 16 bits
    EXPECT_EQ(ZeroPadNumber(7, 3), "007");
    // ZeroPadNumber keeps the lowest digits when the number is wider than the width: 12345 at
    // width 3 gives "345".
    EXPECT_EQ(ZeroPadNumber(12345, 3), "345");
    EXPECT_EQ(PadRight("abc", 5), "abc  ");
    // PadRight cuts a longer text down to the width, while PadLeft leaves a longer text whole.
    EXPECT_EQ(PadRight("abcdef", 3), "abc");
    EXPECT_EQ(PadLeft("ab", 4), "  ab");
    EXPECT_EQ(PadLeft("abcde", 4), "abcde");
    EXPECT_EQ(TrimRightShort("ab  "), "ab");
    EXPECT_EQ(TrimRightShort("   "), "");
    EXPECT_EQ(ByteToHex(0x0A), "0A");
    EXPECT_EQ(ByteToHex(0xFF), "FF");
    // HexDigitValue reads only upper-case letters: 'b' gives 0, not 11.
    EXPECT_EQ(HexDigitValue('B'), 11);
    EXPECT_EQ(HexDigitValue('b'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
}

// Each reader trims its own set of characters; the ends go, the inside stays.
TEST(StringUtils, TrimCutsTheGivenCharactersAtTheEnds)
{
    // Each case holds a text, the set of characters to cut, and the expected results of Trim,
    // TrimLeft and TrimRight.
    struct Case { std::string_view text, cut, both, left, right; };
    // The length 7 is given explicitly so the embedded NUL bytes stay in the view instead of
    // ending the literal.
    const std::string_view nul("\0 a\0b \x1f", 7);
    // The expected results all equal the input, because no byte of it is in the cut set.
    const std::string_view nbsp = "\xa0" "a" "\xa0";  // Windows-1252 no-break space: not a control
    for (const Case& c : {
             Case{"  a b  ", kBlanks, "a b", "a b  ", "  a b"},
             Case{"", kBlanks, "", "", ""},
             Case{"    ", kBlanks, "", "", ""},
             Case{"\ta\t ", kBlanks, "\ta\t", "\ta\t ", "\ta\t"},
             Case{" \ta b\t ", kBlanksAndTabs, "a b", "a b\t ", " \ta b"},
             Case{"\r\n\v\f a\n", kWhitespace, "a", "a\n", "\r\n\v\f a"},
             Case{nul, kBlankAndControls, std::string_view("a\0b", 3), std::string_view("a\0b \x1f", 5),
                  std::string_view("\0 a\0b", 5)},
             Case{nbsp, kBlankAndControls, nbsp, nbsp, nbsp},
         }) {
        EXPECT_EQ(Trim(c.text, c.cut), c.both) << c.text;
        EXPECT_EQ(TrimLeft(c.text, c.cut), c.left) << c.text;
        EXPECT_EQ(TrimRight(c.text, c.cut), c.right) << c.text;
    }
    const std::string text = "  DL1ABC ";
    // Trim with no set given still cuts the blanks at both ends.
    const std::string_view view = Trim(text);
    EXPECT_EQ(view.data(), text.data() + 2);  // a view into the text, no copy
    const std::string blanks = "   ";
    EXPECT_EQ(Trim(blanks).data(), blanks.data() + 3);  // empty, but still inside the text
    EXPECT_EQ(TrimSpaces(text), "DL1ABC");
    // TrimSpaces cuts only spaces, and the tabs at the ends stop it, so the text comes back
    // unchanged.
    EXPECT_EQ(TrimSpaces("\t x \t"), "\t x \t");
}

TEST(StringUtils, CountText)
{
    // CountText writes 0 as "No" and 1 as "One", adds an s from 2 on, and ends each result with a
    // space.
    EXPECT_EQ(CountText(0, "QSO"), "No QSO ");
    EXPECT_EQ(CountText(1, "QSO"), "One QSO ");
    EXPECT_EQ(CountText(2, "QSO"), "2 QSOs ");
}

TEST(StringUtils, FieldsAndPositions)
{
    // GetTabField counts fields from 0. An empty field between two tabs and an index past the last
    // field both give "".
    EXPECT_EQ(GetTabField(0, "a\tb\tc"), "a");
    EXPECT_EQ(GetTabField(2, "a\tb\tc"), "c");
    EXPECT_EQ(GetTabField(1, "a\t\tc"), "");
    EXPECT_EQ(GetTabField(3, "a\tb\tc"), "");
    // PosCharShort and LastPosCharShort count from 1 and give 0 when the character is absent,
    // while PosCharSet counts from 0 and gives -1.
    EXPECT_EQ(PosCharShort('/', "DL/K1ABC/P"), 3);
    EXPECT_EQ(LastPosCharShort('/', "DL/K1ABC/P"), 9);
    EXPECT_EQ(PosCharShort('x', "abc"), 0);
    EXPECT_EQ(PosCharSet("0123456789", "DL1ABC"), 2);
    EXPECT_EQ(PosCharSet("0123456789", "ABC"), -1);
    EXPECT_EQ(MakeStringList({"Buro", "Direct"}), (std::vector<std::string>{"Buro", "Direct"}));
}

TEST(StringUtils, ShortStrCopies)
{
    // NewShortStr gives a length-prefixed copy: byte 0 holds the length and the text follows. Each
    // copy is released with DisposeShortStr.
    std::uint8_t* p = NewShortStr("note");
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(ShortStrText(p), "note");
    DisposeShortStr(p);
    // A 300-character text is capped at 255, the most one length byte holds.
    p = NewShortStr(std::string(300, 'n'));
    EXPECT_EQ(p[0], 255);
    DisposeShortStr(p);
}

TEST(StringUtils, Coordinates)
{
    struct Row {
        const char* text;
        bool ok;
        double value;
    } rows[] = {{"12.5W", true, -12.5}, {" 47.25 n ", true, 47.25}, {"33S", true, -33}, {"8e", true, 8},
                {"-71.1", true, -71.1}, {"", false, 0}, {"W", false, 0}, {"12x", false, 0}};
    for (const Row& r : rows) {
        double v = 99;
        EXPECT_EQ(StrToCoord(r.text, v), r.ok) << r.text;
        // Only rows that parse have their value checked.
        if (r.ok) {
            EXPECT_DOUBLE_EQ(v, r.value) << r.text;
        }
    }
    // FormatGridLocator upper-cases the field letters and lower-cases the subsquare letters, and a
    // two-letter locator comes back in capitals.
    EXPECT_EQ(FormatGridLocator("jn47AB"), "JN47ab");
    EXPECT_EQ(FormatGridLocator("fn"), "FN");
}

TEST(StringUtils, FileSize)
{
    korval::test::TempDir dir;
    korval::test::WriteAll(dir.file("f"), "12345");
    EXPECT_EQ(GetFileSize(dir.file("f")), 5);
    // A file that does not exist reports size 0 instead of raising.
    EXPECT_EQ(GetFileSize(dir.file("missing")), 0);
}
