#include "platform/windows/win1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace korval {

namespace {
// 0x80..0x9F differ from Latin-1; 0 marks the five undefined positions, kept as C1 controls.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

namespace {

bool in1252(QChar ch)
{
    const char16_t u = ch.unicode();
    return u < 0x80 || (u >= 0xA0 && u <= 0xFF) || std::find(kHigh.begin(), kHigh.end(), u) != kHigh.end();
}

// A line of stored text that holds UTF-8 because the 8-bit set lacks some of its characters
// (an import keeps such lines so): decoded, else null.
QString keptUtf8Line(std::string_view line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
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
        out.append(QChar(c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : char16_t(c)));
    }
    if (!high)
        return out;
    // Line by line (bars part them), the lines kept in UTF-8 as their characters.
    QString mixed;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(bytes.find('|', start), bytes.size());
        const std::string_view line = bytes.substr(start, end - start);
        const QString utf8 = keptUtf8Line(line);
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
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (std::size_t i = 0; i < kHigh.size(); ++i)
            if (kHigh[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        out.push_back(mapped);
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
