/*
 * Converts between the program's Windows-1252 bytes and QString, where text split by '|' bars may
 * hold lines kept in UTF-8 because they contain characters Windows-1252 lacks. FromWin1252 first
 * maps each byte to one character. Only when some byte is 0x80 or above does it re-read each line
 * as UTF-8. ToWin1252KeepingUtf8 reverses this, writing such lines in UTF-8 and all others as
 * single bytes, while ToWin1252 writes '?' for any character without a byte.
 */
#include "platform/windows/win1252.h"

#include <QStringDecoder>

#include <algorithm>

#include "platform/char_sets.h"

namespace korval {

namespace {

bool in1252(QChar ch)
{
    return Win1252Byte(ch.unicode()) >= 0;
}

// A line of stored text that holds UTF-8 because the 8-bit set lacks some of its characters
// (an import keeps such lines so): decoded, else null.
QString keptUtf8Line(std::string_view line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    // A line whose UTF-8 reading uses only Windows-1252 characters is refused too, because
    // ToWin1252KeepingUtf8 would have written that line as single bytes; it keeps its
    // byte-per-character reading.
    if (decoder.hasError() || std::all_of(text.begin(), text.end(), in1252))
        return QString();
    return text;
}

} // namespace

QString FromWin1252(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    bool high = false;
    for (unsigned char c : bytes) {
        high = high || c >= 0x80;
        out.append(QChar(static_cast<char16_t>(Win1252Char(c))));
    }
    // Without a byte of 0x80 or above no line can hold a multi-byte UTF-8 sequence, so the
    // byte-per-character result stands as it is.
    if (!high)
        return out;
    // Line by line (bars part them), the lines kept in UTF-8 as their characters.
    QString mixed;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(bytes.find('|', start), bytes.size());
        const std::string_view line = bytes.substr(start, end - start);
        const QString utf8 = keptUtf8Line(line);
        // out holds exactly one character per byte, so the byte offset start and byte length of
        // the line also index the matching characters in out.
        mixed += utf8.isNull() ? out.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(line.size())) : utf8;
        if (end == bytes.size())
            return mixed;
        mixed += QLatin1Char('|');
        start = end + 1;
    }
}

std::string ToWin1252(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const int b = Win1252Byte(ch.unicode());
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}


std::string ToWin1252KeepingUtf8(const QString& text)
{
    std::string out;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(QLatin1Char('|'), start);
        if (end < 0)
            end = text.size();
        const QString line = text.mid(start, end - start);
        // The same test keptUtf8Line applies on reading, so a line written here in UTF-8 is read
        // back as UTF-8, and every other line is read back as Windows-1252.
        if (std::all_of(line.begin(), line.end(), in1252))
            out += ToWin1252(line);
        else
            out += line.toUtf8().toStdString();
        if (end == text.size())
            return out;
        out += '|';
        start = end + 1;
    }
}

} // namespace korval
