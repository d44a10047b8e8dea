/*
 * Checks that ScrambleString keeps the length and that UnscrambleString restores the text exactly,
 * even with zero and high bytes, and that scrambled plain text holds no zero, double quote or
 * backslash byte.
 */
#include "logbook/unscramble.h"

#include <gtest/gtest.h>

#include <string>

using namespace korval;

TEST(Unscramble, RevealsWhatWasScrambled)
{
    EXPECT_EQ(UnscrambleString(""), "");
    const std::string texts[] = {"A backup copy of a log file was found\rdue to an abnormal program termination.",
                                 "x", std::string("\0\"\\\x80\xa2\xdc\xe9", 7)};
    for (const std::string& t : texts) {
        std::string s = ScrambleString(t);
        EXPECT_EQ(s.size(), t.size());
        EXPECT_EQ(UnscrambleString(s), t);
    }
    // The stored form of plain 7-bit text holds none of the awkward bytes.
    std::string s = ScrambleString(texts[0]);
    EXPECT_NE(s, texts[0]);
    EXPECT_EQ(s.find('\0'), std::string::npos);
    EXPECT_EQ(s.find('"'), std::string::npos);
    EXPECT_EQ(s.find('\\'), std::string::npos);
}
