#pragma once
// The two character sets the program's text meets: its own 8-bit set, Windows-1252, and UTF-8
// (other programs' files, the desktop's texts). One table of the 8-bit set for the engines'
// conversions and the windows' codec alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korval {

// The characters of the bytes 0x80 to 0x9F; every other byte is the character of its own value.
// The five bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control
// characters of their own value, both ways, so that they come back as the bytes they were.
inline constexpr char16_t kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character of a byte of the 8-bit set.
constexpr char32_t Win1252Char(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? kWin1252High[b - 0x80] : b;
}

// The byte of a character in the 8-bit set, or -1 where the set lacks it.
constexpr int Win1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kWin1252High[i] == cp)
            return 0x80 + i;
    return -1;
}

// The length of the well-formed UTF-8 sequence of a character above 127 at in[i] (2 to 4), its
// code point in cp; 0 when there is none (a stray byte, a cut, an overlong form, a surrogate).
inline std::size_t Utf8Sequence(std::string_view in, std::size_t i, char32_t& cp)
{
    const unsigned char c = static_cast<unsigned char>(in[i]);
    std::size_t extra;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1Fu, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0Fu, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (i + extra >= in.size())
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(in[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

inline void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace korval
