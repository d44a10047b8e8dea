// Filter records: the stored layout, the filter file, the list's ID rules and the field rules.
#include "exchange_fixture.h"

#include "exchange/filter_record.h"
#include "exchange/translation_table.h"
#include "base/record_bytes.h"

#include <filesystem>

using namespace korval;
using namespace korval::test;

// Each short string takes one byte more than its capacity, so "ADI" (capacity 3) fills bytes 0 to
// 3, RecLen sits at 4, Id (capacity 8) fills 5 to 13, and Usage follows at 14.
TEST(FilterRecord, LayoutIsPinned)
{
    TFilterRecord r;
    r.Ext = "ADI";
    r.RecLen = 120;
    r.Id = "ADIF";
    r.Usage = fuImpExp;
    r.Description = "ADIF 3";
    r.DateChar = '-';
    r.Modified = 154000;
    r.NoteExt = "NOT";
    r.FilterImport = true;
    r.Field(fiZone) = {116, 0, 2};
    r.Field(fiAwdGroup) = {1, 2, 3};
    const std::string b = r.ToBytes();
    ASSERT_EQ(b.size(), 193u);
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
    EXPECT_EQ(GetShortStr(p, 0, 3), "ADI");
    EXPECT_EQ(p[4], 120);
    EXPECT_EQ(GetShortStr(p, 5, 8), "ADIF");
    EXPECT_EQ(p[14], 1);
    EXPECT_EQ(GetShortStr(p, 15, 30), "ADIF 3");
    EXPECT_EQ(p[46], '-');
    EXPECT_EQ(GetI32(p, 47), 154000);
    EXPECT_EQ(GetShortStr(p, 51, 3), "NOT");
    EXPECT_EQ(p[55], 0);
    EXPECT_EQ(p[56], 1);
    EXPECT_EQ(p[58], 1);
    EXPECT_EQ(p[60], 3);
    // Field entries are three bytes (position, format, length) from offset 58, so fiZone's
    // position lands at 58 + 3 * 44.
    EXPECT_EQ(p[58 + 3 * 44], 116);
    // Reading the bytes back must give a record equal to the one written.
    EXPECT_EQ(TFilterRecord::FromBytes(p), r);
}

TEST_F(ExchangeTest, FilterFileKeepsRecordsAndAnEmptyListIsSaved)
{
    TFilterRecord a;
    a.Id = "ZED";
    TFilterRecord b;
    b.Id = "ADIF";
    const std::string path = FilterFileName();
    SaveFilterFile(path, {a, b});
    std::vector<TFilterRecord> back = LoadFilterFile(path);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Id, "ADIF");  // written in ID order
    // 386 is 2 × 193, so the file holds the records back to back with nothing between or around
    // them.
    EXPECT_EQ(ReadAll(path).size(), 386u);
    // An empty list still writes the file rather than leaving the old one.
    SaveFilterFile(path, {});
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(LoadFilterFile(path).empty());
    bool damaged = false;
    // Three bytes after a whole record are too few for a second one: the whole record loads and
    // the file is reported damaged.
    WriteAll(path, a.ToBytes() + "xyz");
    EXPECT_EQ(LoadFilterFile(path, &damaged).size(), 1u);
    EXPECT_TRUE(damaged);
}

TEST(FilterList, IdsAreUniqueAndCopiesKeepTheirKind)
{
    TFilterList list;
    TFilterRecord adif;
    adif.Id = "ADIF";
    adif.Description = "ADIF files";
    TFilterRecord fixed;
    fixed.Id = "DXBASE";
    ASSERT_TRUE(list.Add(adif));
    ASSERT_TRUE(list.Add(fixed));
    // A second filter with an ID already in the list is refused.
    EXPECT_FALSE(list.Add(adif));
    // The second argument becomes the copy's Modified value. An ADIF copy gets "&" appended and
    // its description gets "Cpy " in front.
    int c = list.Copy(list.IndexOf("ADIF"), 5);
    ASSERT_GE(c, 0);
    EXPECT_TRUE(list.At(c).IsAdif());
    EXPECT_EQ(list.At(c).Id, "ADIF&");
    EXPECT_EQ(list.At(c).Description, "Cpy ADIF files");
    EXPECT_EQ(list.At(c).Modified, 5);
    // "ADIF&" is taken, so a number is added after it.
    int c2 = list.Copy(list.IndexOf("ADIF"), 5);
    EXPECT_EQ(list.At(c2).Id, "ADIF&1");
    int d = list.Copy(list.IndexOf("DXBASE"), 5);
    EXPECT_EQ(list.At(d).Id, "&DXBASE");
    // Renaming onto another filter's ID is refused.
    TFilterRecord renamed = list.At(d);
    renamed.Id = "ADIF";
    EXPECT_FALSE(list.Replace(d, renamed));
    // Five records exist before this line; a count of 6 shows that the two calls to New add only
    // one.
    EXPECT_EQ(list.New(9), list.New(9));
    EXPECT_EQ(list.Count(), 6);
}

TEST(FilterList, IdCharacters)
{
    for (const char* good : {"ADIF", "A_B-1", "&DXBASE", "", "12345678", "MY LOG", "LOG.V2", "CT+", "X.BAT", "..X"})
        EXPECT_TRUE(IsValidFilterId(good)) << good;
    // Nine characters is one too many. Path separators, "." and "..", and tabs are refused.
    for (const char* bad : {"../X", "123456789", "A/B", "A\\B", ".", "..", "A\tB"})
        EXPECT_FALSE(IsValidFilterId(bad)) << bad;
    EXPECT_FALSE(IsValidFilterId(std::string("AD\0IF", 5)));
}

TEST(FilterFields, LengthRules)
{
    EXPECT_TRUE(FieldLengthRule(fiBand, bfFreqMHz).Editable);
    EXPECT_EQ(FieldLengthRule(fiBand, bfKeyM).Length, 4);
    EXPECT_FALSE(FieldLengthRule(fiBand, bfKeyM).Editable);
    EXPECT_EQ(FieldLengthRule(fiDate, 7).Length, 11);  // DD-Mon-YYYY
    EXPECT_EQ(FieldFormats(fiQslDate).size(), 18u);
    // Index 17 is the last of the 18 formats, the one QslDateFlagFormat names.
    EXPECT_EQ(FieldFormats(fiQslDate)[17], "Flag QSO date");
    EXPECT_EQ(FieldLengthRule(fiQslDate, QslDateFlagFormat).Length, 1);
    EXPECT_EQ(FieldLengthRule(fiZone, 0).Length, 2);
    EXPECT_TRUE(FieldLengthRule(fiCallsign, 1).Editable);
    EXPECT_STREQ(FilterFieldName(fiWpxMode), "WPX Mode award");
}

TEST(TranslationTable, LinesAndLookups)
{
    // "KH6,110 " reads back as "110" while "DL , 230" keeps the blank on each side of the comma.
    // "nothing" has no comma, yet parsing still succeeds.
    auto t = ParseTwoColumnText("K,291\nKH6,110 \nDL , 230\nF,227\nFR,227\nnothing\n");
    std::string s;
    ASSERT_TRUE(TranslateCodeToPrefix(*t, "291", s));
    EXPECT_EQ(s, "K");
    ASSERT_TRUE(TranslatePrefixToCode(*t, "KH6", s));
    EXPECT_EQ(s, "110");
    ASSERT_TRUE(TranslatePrefixToCode(*t, "DL ", s));
    EXPECT_EQ(s, " 230");
    ASSERT_TRUE(TranslateCodeToPrefix(*t, "227", s));
    EXPECT_EQ(s, "FR");  // the line read last wins
    // Codes must match whole, so "1" does not find "110".
    EXPECT_FALSE(TranslateCodeToPrefix(*t, "1", s));
}
