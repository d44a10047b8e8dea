/*
 * Converts between UTF-8 and the 8-bit set of stored texts. A text is split into lines at '|', and
 * each line is decided on its own: it stays UTF-8 only when it holds a character the 8-bit set
 * lacks. Utf8ToWin1252 is the test the other routines use for that decision. StoredTextChars and
 * StoredTextOfChars read and write by this rule through code points.
 */
#include "base/utf8_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/char_sets.h"

namespace korval {

namespace {

std::size_t asciiPrefix(std::string_view in)
{
    std::size_t i = 0;
    while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80)
        ++i;
    return i;
}
} // namespace

TUtf8Result Utf8ToWin1252(std::string_view in, std::string& out)
{
    std::size_t i = asciiPrefix(in);
    // out is replaced only on Converted; on Plain and on the other results it keeps what the
    // caller put there, so an all-ASCII caller uses its input.
    if (i == in.size())
        return TUtf8Result::Plain;
    std::string r(in.substr(0, i));
    bool representable = true;
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            r += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = Utf8Sequence(in, i, cp);
        // One bad sequence ends the scan at once as NotUtf8, even after an unmappable character
        // was seen, so Unrepresentable means every sequence decoded.
        if (n == 0)
            return TUtf8Result::NotUtf8;
        i += n;
        const int b = Win1252Byte(cp);
        if (b < 0)
            representable = false;
        else
            r += static_cast<char>(b);
    }
    if (!representable)
        return TUtf8Result::Unrepresentable;
    out.swap(r);
    return TUtf8Result::Converted;
}

bool Utf8LinesToWin1252(std::string_view in, std::string& out)
{
    out.clear();
    bool kept = false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = in.find('|', start);
        const std::string_view line = in.substr(start, end == std::string_view::npos ? end : end - start);
        std::string converted;
        const TUtf8Result r = Utf8ToWin1252(line, converted);
        // Lines that are plain ASCII, not UTF-8 or not mappable are copied unchanged; true means
        // at least one line kept UTF-8.
        if (r == TUtf8Result::Converted)
            out += converted;
        else
            out.append(line);
        kept = kept || r == TUtf8Result::Unrepresentable;
        if (end == std::string_view::npos)
            return kept;
        out += '|';
        start = end + 1;
    }
}

namespace {
std::string lineToUtf8(std::string_view in);
} // namespace

std::string Win1252ToUtf8(std::string_view in)
{
    if (asciiPrefix(in) == in.size())
        return std::string(in);
    // Line by line, as the import kept them: a line holds UTF-8 only where the 8-bit set lacks
    // one of its characters; every other line is 8-bit text ("JosÃ©" stays those five letters).
    std::string r;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(in.find('|', start), in.size());
        const std::string_view line = in.substr(start, end - start);
        std::string ignored;
        if (Utf8ToWin1252(line, ignored) == TUtf8Result::Unrepresentable)
            r.append(line);
        else
            r += lineToUtf8(line);
        if (end == in.size())
            return r;
        r += '|';
        start = end + 1;
    }
}

namespace {
std::string lineToUtf8(std::string_view in)
{
    // Works like Win1252ToUtf8 but on one line and with no test: every byte at 0x80 or above is
    // taken as an 8-bit character.
    std::size_t i = asciiPrefix(in);
    if (i == in.size())
        return std::string(in);
    std::string r(in.substr(0, i));
    r.reserve(in.size() + 8);
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            r += static_cast<char>(c);
            ++i;
        } else {
            AppendUtf8(r, Win1252Char(c));
            ++i;
        }
    }
    return r;
}
} // namespace

std::u32string StoredTextChars(std::string_view text)
{
    std::u32string chars;
    chars.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('|', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        std::string ignored;
        if (Utf8ToWin1252(line, ignored) == TUtf8Result::Unrepresentable) {
            for (std::size_t i = 0; i < line.size();) {
                char32_t cp = static_cast<unsigned char>(line[i]);
                // Unrepresentable is only returned after every sequence of the line gave a nonzero
                // length, so n is never 0 here and i always advances; ASCII bytes count one each.
                const std::size_t n = cp >= 0x80 ? Utf8Sequence(line, i, cp) : 1;
                chars += cp;
                i += n;
            }
        } else {
            for (unsigned char c : line)
                chars += Win1252Char(c);
        }
        if (end == text.size())
            return chars;
        chars += U'|';
        start = end + 1;
    }
}

std::string StoredTextOfChars(std::u32string_view chars)
{
    std::string text;
    text.reserve(chars.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(chars.find(U'|', start), chars.size());
        const std::u32string_view line = chars.substr(start, end - start);
        // A line is written as UTF-8 only when some character has no 8-bit byte, the same rule
        // StoredTextChars reads by; its ASCII characters then also go through AppendUtf8.
        const bool eightBit = std::all_of(line.begin(), line.end(), [](char32_t c) { return Win1252Byte(c) >= 0; });
        for (char32_t c : line) {
            if (eightBit)
                text += static_cast<char>(Win1252Byte(c));
            else
                AppendUtf8(text, c);
        }
        if (end == chars.size())
            return text;
        text += '|';
        start = end + 1;
    }
}

std::string StoredTextCut(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::u32string chars = StoredTextChars(text);
    std::string cut = StoredTextOfChars(chars);
    // Characters, separators included, are dropped from the end and the text is re-encoded each
    // time, because dropping a line's last unmappable character changes the size of the whole
    // line; a UTF-8 sequence is never split. "abcd" with 3 gives "abc".
    while (cut.size() > maxBytes && !chars.empty()) {
        chars.pop_back();
        cut = StoredTextOfChars(chars);
    }
    return cut;
}

std::string TextCutAtWord(std::string_view text, std::size_t maxChars)
{
    std::string ignored;
    // The whole text, not each line, decides whether characters are counted as UTF-8 sequences or
    // as single bytes.
    const bool utf8 = Utf8ToWin1252(text, ignored) == TUtf8Result::Unrepresentable;
    // The byte at which the character after maxChars characters begins.
    std::size_t end = 0;
    for (std::size_t chars = 0; chars < maxChars && end < text.size(); ++chars) {
        char32_t cp = 0;
        const std::size_t n = utf8 && static_cast<unsigned char>(text[end]) >= 0x80 ? Utf8Sequence(text, end, cp) : 0;
        end += n ? n : 1;
    }
    if (end >= text.size())
        return std::string(text);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // When the cut falls inside a word, end backs up to that word's start and over the blanks
    // before it, and trailing blanks go next. "hello world" with 8 or with 5 gives "hello". If
    // this reaches the start, the hard cut stays: "helloworld x" with 4 gives "hell".
    if (!space(text[end])) {
        std::size_t at = end;
        while (at > 0 && !space(text[at - 1]))
            --at;
        while (at > 0 && space(text[at - 1]))
            --at;
        if (at > 0)
            end = at;
    }
    while (end > 0 && space(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

} // namespace korval
