/*
 * Provides in-place helpers on zero-terminated char buffers, an integer parser, case mapping and a
 * letter set for the 8-bit character set, a normaliser for real-number text, and one process-wide
 * store of user mask settings. Every buffer helper writes into memory the caller supplies and
 * terminates it, and none of them grows a buffer. Callers must leave room: 33 bytes for binary
 * text, 13 for octal, 9 for 32-bit hex and 5 for 16-bit hex. The insert and delete helpers ignore
 * out-of-range positions and nonpositive counts, and the copy helper then yields an empty string.
 */
#include "entry/ovc_support.h"

#include "base/string_utils.h"

#include <cstring>

namespace korval {

namespace {

int len(const char* s) { return int(std::strlen(s)); }

// Writes exactly the requested number of hex digits, lowest nibble last, so high digits are
// zero-padded and bits above them are dropped. Example: v 0x1A with 4 digits gives "001A".
char* hexDigits(char* dest, uint32_t v, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        dest[i] = hex[v & 0xF];
        v >>= 4;
    }
    dest[digits] = 0;
    return dest;
}

} // namespace

char* BinaryText(char* dest, uint32_t l)
{
    // Bits are written most significant first, always 32 digits.
    for (int i = 0; i < 32; ++i)
        dest[i] = (l & (0x80000000u >> i)) ? '1' : '0';
    dest[32] = 0;
    return dest;
}

char* FillChars(char* dest, char ch, int n)
{
    // A negative count is treated as zero and gives an empty string.
    n = n < 0 ? 0 : n;
    std::memset(dest, ch, size_t(n));
    dest[n] = 0;
    return dest;
}

char* HexText32(char* dest, uint32_t l) { return hexDigits(dest, l, 8); }
char* HexText16(char* dest, uint16_t w) { return hexDigits(dest, w, 4); }

char* OctalText32(char* dest, uint32_t l)
{
    // Twelve octal digits cover 36 bits, so the leading digit of a 32-bit value is at most 3.
    for (int i = 11; i >= 0; --i) {
        dest[i] = char('0' + (l & 7));
        l >>= 3;
    }
    dest[12] = 0;
    return dest;
}

char* DeleteCharAt(char* s, int pos)
{
    return DeleteSub(s, pos, 1);
}

char* InsertCharAt(char* s, char ch, int pos)
{
    return InsertChars(s, ch, pos, 1);
}

bool FindChar(const char* s, char ch, int& pos)
{
    const char* p = std::strchr(s, ch);
    // A NUL search character is refused, since strchr would otherwise find the terminator.
    if (!p || ch == 0)
        return false;
    pos = int(p - s);
    return true;
}

char* InsertChars(char* s, char ch, int pos, int count)
{
    int n = len(s);
    if (pos < 0 || pos > n || count <= 0)
        return s;
    // The move includes the terminator, so the buffer must hold n + count + 1 bytes.
    std::memmove(s + pos + count, s + pos, size_t(n - pos + 1));
    std::memset(s + pos, ch, size_t(count));
    return s;
}

char* CopySub(char* dest, const char* s, int pos, int count)
{
    int n = len(s);
    if (pos < 0 || pos >= n || count <= 0) {
        dest[0] = 0;
        return dest;
    }
    // Count is clipped to the end of the text. Example: "abcdef" with pos 4 and count 9 copies
    // "ef".
    if (count > n - pos)
        count = n - pos;
    std::memmove(dest, s + pos, size_t(count));
    dest[count] = 0;
    return dest;
}

char* DeleteSub(char* s, int pos, int count)
{
    int n = len(s);
    if (pos < 0 || pos >= n || count <= 0)
        return s;
    // Count is clipped the same way: "abcdef" with pos 2 and count 10 leaves "ab".
    if (count > n - pos)
        count = n - pos;
    std::memmove(s + pos, s + pos + count, size_t(n - pos - count + 1));
    return s;
}

char* InsertSub(char* s, const char* sub, int pos)
{
    int n = len(s), k = len(sub);
    if (pos < 0 || pos > n || k == 0)
        return s;
    std::memmove(s + pos + k, s + pos, size_t(n - pos + 1));
    std::memcpy(s + pos, sub, size_t(k));
    return s;
}

bool FindSub(const char* s, const char* sub, int& pos)
{
    // An empty pattern is reported as not found rather than as a match at 0.
    if (!*sub)
        return false;
    const char* p = std::strstr(s, sub);
    if (!p)
        return false;
    pos = int(p - s);
    return true;
}

// Parses decimal text, or hex text after 0x, into l. On failure l holds the index of the offending
// character, or -1 when the text is longer than MaxEditLen. Example: "12a" fails with l = 2.
bool TextToLong(const char* s, int32_t& l)
{
    int n = len(s);
    if (n > MaxEditLen) {
        l = -1;
        return false;
    }
    // Trailing blanks and control characters are ignored, but only leading spaces are.
    while (n > 0 && uint8_t(s[n - 1]) <= ' ')
        --n;
    int i = 0;
    while (i < n && s[i] == ' ')
        ++i;
    if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        if (i >= n) {
            l = i;
            return false;
        }
        uint32_t v = 0;
        for (int k = i; k < n; ++k) {
            char c = s[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            // At most eight hex digits are read and taken as unsigned bits, so "0xFFFFFFFF" gives
            // -1.
            if (d < 0 || k - i >= 8) {
                l = k;
                return false;
            }
            v = v * 16 + uint32_t(d);
        }
        l = int32_t(v);
        return true;
    }
    bool neg = false;
    if (i < n && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    if (i >= n) {
        l = i;
        return false;
    }
    int64_t v = 0;
    for (int k = i; k < n; ++k) {
        if (s[k] < '0' || s[k] > '9') {
            l = k;
            return false;
        }
        v = v * 10 + (s[k] - '0');
        // The bound is one larger for negative numbers so that -2147483648 parses. The check runs
        // after every digit, which keeps v far inside its 64 bits.
        if (v > (neg ? 2147483648LL : 2147483647LL)) {
            l = k;
            return false;
        }
    }
    l = int32_t(neg ? -v : v);
    return true;
}

char* TrimBlanks(char* s)
{
    // Trim's view points into s, so memmove handles the overlapping copy.
    const std::string_view t = Trim(s);
    std::memmove(s, t.data(), t.size());
    s[t.size()] = 0;
    return s;
}

char* TrimTrailingControls(char* s)
{
    int n = len(s);
    // Every byte below 33, that is controls and spaces, is cut from the end.
    while (n > 0 && uint8_t(s[n - 1]) < 33)
        --n;
    s[n] = 0;
    return s;
}

// Removes trailing fraction zeros from the mantissa. Examples: "1.500E3" becomes "1.5E3", and
// "2.00E1" loses its point as well and becomes "2E1".
char* TrimExponentZeros(char* s)
{
    int e;
    if (!FindChar(s, 'E', e) && !FindChar(s, 'e', e))
        return s;
    int start = e;
    while (start > 0 && s[start - 1] == '0')
        --start;
    if (start > 0 && s[start - 1] == '.')
        --start;
    else {
        // Zeros count only in a fraction: "100E2" keeps its zeros.
        int dot;
        if (!FindChar(s, '.', dot) || dot > e)
            return s;
    }
    DeleteSub(s, start, e - start);
    return s;
}

char* TrimFractionZeros(char* s)
{
    int dot;
    if (!FindChar(s, '.', dot))
        return s;
    int n = len(s);
    // The point itself stays, so "2.500" becomes "2.5" and "3.000" becomes "3.".
    while (n > dot + 1 && s[n - 1] == '0')
        --n;
    s[n] = 0;
    return s;
}

char CharLower(char ch)
{
    uint8_t c = uint8_t(ch);
    // ASCII capitals and the upper block, except one code, move by 0x20, three further codes move
    // by 0x10, and one code maps to 0xFF. CharUpper undoes each of these pairs exactly.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return char(c + 0x10);
    if (c == 0x9F)
        return char(0xFF);
    return ch;
}

char CharUpper(char ch)
{
    uint8_t c = uint8_t(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return char(c - 0x20);
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return char(c - 0x10);
    if (c == 0xFF)
        return char(0x9F);
    return ch;
}

const std::bitset<256>& OvcHighLetters()
{
    // Built once, on first use: eleven listed codes plus 0xC0 to 0xFF, except 0xD7 and 0xF7.
    static const std::bitset<256> set = [] {
        std::bitset<256> b;
        for (int c : {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA})
            b.set(size_t(c));
        for (int c = 0xC0; c <= 0xFF; ++c)
            if (c != 0xD7 && c != 0xF7)
                b.set(size_t(c));
        return b;
    }();
    return set;
}

std::string NormaliseRealText(const std::string& text, char decimalChar)
{
    // Trims the text, drops a trailing decimal character and maps the locale's decimal character
    // to '.'. Example with ',': " 1,5 " gives "1.5", "3," gives "3" and ",5" gives "0.5".
    std::string s = TrimSpaces(text);
    if (!s.empty() && s.back() == decimalChar)
        s.pop_back();
    for (char& c : s)
        if (c == decimalChar)
            c = '.';
    // Blanks next to the point.
    size_t dot = s.find('.');
    if (dot != std::string::npos) {
        size_t b = dot, e = dot + 1;
        while (b > 0 && s[b - 1] == ' ')
            --b;
        while (e < s.size() && s[e] == ' ')
            ++e;
        s = s.substr(0, b) + "." + s.substr(e);
    }
    size_t ex = s.find_first_of("eE");
    // A mantissa gets a point and is padded with zeros to 12 characters. Example: "1E5" becomes
    // "1.0000000000E5".
    if (ex != std::string::npos) {
        std::string mant = s.substr(0, ex), rest = s.substr(ex);
        if (mant.find('.') == std::string::npos)
            mant += '.';
        if (mant.back() == '.')
            mant += '0';
        while (mant.size() < 12)
            mant += '0';
        s = mant + rest;
    }
    dot = s.find('.');
    if (dot != std::string::npos) {
        // A point gets a digit on each side where one is missing, so "-.5" becomes "-0.5". Empty
        // text becomes "0".
        if (dot + 1 >= s.size() || !(s[dot + 1] >= '0' && s[dot + 1] <= '9'))
            s.insert(dot + 1, 1, '0');
        if (dot == 0 || s[dot - 1] == '-' || s[dot - 1] == '+')
            s.insert(dot, 1, '0');
    }
    if (s.empty())
        s.assign(1, '0');
    return s;
}

TOvcUserData::TOvcUserData()
{
    // Each of the eight user sets starts with every code except 0, and substitutes 241 to 248
    // start out showing themselves.
    for (auto& set : sets_) {
        set.set();
        set.reset(0);
    }
    for (int i = 0; i < 8; ++i)
        subst_[i] = char(241 + i);
}

std::bitset<256> TOvcUserData::UserCharSet(char maskChar) const
{
    // Mask characters '1' to '8' select a user set. Any other character gives an empty set, and
    // the setters below ignore it.
    return maskChar >= '1' && maskChar <= '8' ? sets_[maskChar - '1'] : std::bitset<256>();
}

void TOvcUserData::SetUserCharSet(char maskChar, const std::bitset<256>& set)
{
    if (maskChar >= '1' && maskChar <= '8')
        sets_[maskChar - '1'] = set;
}

uint8_t TOvcUserData::UserCharCase(char maskChar) const
{
    return maskChar >= '1' && maskChar <= '8' ? cases_[maskChar - '1'] : 0;
}

void TOvcUserData::SetUserCharCase(char maskChar, uint8_t rule)
{
    if (maskChar >= '1' && maskChar <= '8')
        cases_[maskChar - '1'] = rule;
}

char TOvcUserData::SubstituteChar(char ch) const
{
    uint8_t c = uint8_t(ch);
    // Codes outside 241 to 248 have no substitute and give 0.
    return c >= 241 && c <= 248 ? subst_[c - 241] : char(0);
}

void TOvcUserData::SetSubstituteChar(char ch, char shown)
{
    uint8_t c = uint8_t(ch);
    if (c >= 241 && c <= 248)
        subst_[c - 241] = shown;
}


TOvcUserData& OvcUserData()
{
    // One shared instance is created on the first call, so changes made through it apply to every
    // field.
    static TOvcUserData data;
    return data;
}

} // namespace korval
