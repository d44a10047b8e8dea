/*
 * Converts a text in the C library locale's encoding to the program's text by decoding it into
 * code points, then encoding them in the 8-bit set when each one has a byte there, else the whole
 * text as UTF-8. Bytes the locale cannot decode fall back to UTF-8 and then to the 8-bit set.
 */
#include "platform/system_text.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/char_sets.h"

namespace korval {

static_assert(sizeof(wchar_t) == 4, "the C library's wide characters are taken as Unicode code points");

std::string SystemText(std::string_view text)
{
    // Pure ASCII is the same in every encoding handled here, so it is returned unchanged.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::u32string chars;
    chars.reserve(text.size());
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            chars += c;
            ++i;
            continue;
        }
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        const auto cp = static_cast<char32_t>(wc);
        // The error results (size_t)-1 and -2 fail the n bound; surrogates and values past
        // U+10FFFF are refused as well.
        if (n != 0 && n <= text.size() - i && cp >= 0x80 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
            chars += cp;
            i += n;
            continue;
        }
        // After a failed decode the shift state is undefined, so it is reset before the next byte.
        state = std::mbstate_t{};
        char32_t utf8 = 0;
        if (const std::size_t m = Utf8Sequence(text, i, utf8)) {
            chars += utf8;
            i += m;
        } else {
            chars += Win1252Char(c);
            ++i;
        }
    }
    std::string out;
    out.reserve(chars.size());
    if (std::all_of(chars.begin(), chars.end(), [](char32_t cp) { return Win1252Byte(cp) >= 0; })) {
        for (char32_t cp : chars)
            out += static_cast<char>(Win1252Byte(cp));
    } else {
        for (char32_t cp : chars)
            AppendUtf8(out, cp);
    }
    return out;
}

std::string SystemErrorText(int err)
{
    char buf[256];
    // The GNU form of strerror_r returns a pointer to the text, which need not be buf.
    return SystemText(strerror_r(err, buf, sizeof buf));
}

} // namespace korval
