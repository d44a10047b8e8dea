#include "base/record_bytes.h"

#include <gtest/gtest.h>

TEST(RecordBytes, LittleEndianFieldsAndShortStrings)
{
    std::uint8_t b[32] = {};
    korval::PutU16(b, 0, 0x1234);
    korval::PutI32(b, 2, -2);
    korval::PutDouble(b, 6, 1.5);
    korval::PutShortStr(b, 14, 5, "ABCDEFG");
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_EQ(korval::GetI32(b, 2), -2);
    EXPECT_EQ(b[13], 0x3F);  // 1.5 = 0x3FF8000000000000, high byte last
    EXPECT_EQ(korval::GetDouble(b, 6), 1.5);
    EXPECT_EQ(b[14], 5);
    EXPECT_EQ(korval::GetShortStr(b, 14, 5), "ABCDE");
    b[14] = 200;  // a damaged length byte reads no further than the field
    EXPECT_EQ(korval::GetShortStr(b, 14, 5), "ABCDE");
}

// 64-bit values, in a record and appended to bytes put together in order; high bytes with their
// top bit set, which a signed char must not turn into anything but the byte.
TEST(RecordBytes, SixtyFourBitAndAppendedValues)
{
    std::uint8_t b[10] = {};
    korval::PutU64(b, 1, 0x8899AABBCCDDEEFFull);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(b[8], 0x88);
    EXPECT_EQ(b[9], 0);
    EXPECT_EQ(korval::GetU64(b, 1), 0x8899AABBCCDDEEFFull);

    std::string out = "M";
    korval::AppendU32(out, 0xDEADBEEFu);
    korval::AppendU64(out, 0x8000000000000001ull);
    EXPECT_EQ(out, std::string("M\xEF\xBE\xAD\xDE\x01\0\0\0\0\0\0\x80", 13));
    const auto* p = reinterpret_cast<const std::uint8_t*>(out.data());
    EXPECT_EQ(korval::GetU32(p, 1), 0xDEADBEEFu);
    EXPECT_EQ(korval::GetU64(p, 5), 0x8000000000000001ull);
}
