/*
 * Builds the text sent to a DX cluster and the caption of the terminal window. It covers a spot
 * command, the remarks a mode adds to it, a message read command taken from a listed line, and a
 * caption built from the terminal's flags.
 */
#include "station/cluster_commands.h"

#include <cctype>

#include "logbook/bands_modes.h"
#include "base/decimal_text.h"

namespace korval {

namespace {
std::string TwoDecimals(double v)
{
    return FormatFixed(v, 2);
}
} // namespace

std::string AnnounceDXCommand(double kHz, const std::string& call, double qsxKHz, const std::string& remarks)
{
    std::string cmd = "DX " + TwoDecimals(kHz) + " " + call;
    // A QSX of exactly 0 means none, so 14025.5 kHz and call CALL give "DX 14025.50 CALL".
    if (qsxKHz != 0)
        cmd += " QSX " + TwoDecimals(qsxKHz);
    if (!remarks.empty())
        cmd += " " + remarks;
    return cmd;
}

std::string AnnounceRemarks(int mode)
{
    // CW and SSB add no remarks; mdPSK3 is announced as "PSK31", and any other mode by ModeName.
    if (mode == mdCW || mode == mdSSB)
        return {};
    if (mode == mdPSK3)
        return "PSK31";
    return ModeName(mode);
}

std::string ReadMessageCommand(const std::string& line)
{
    // Only spaces are skipped before the leading digits are taken, so "  123 text" gives "R
    // 123\r"; a blank line, or one whose first other character is no digit, gives "".
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos)
        return {};
    std::size_t end = i;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
        ++end;
    if (end == i)
        return {};
    return "R " + line.substr(i, end - i) + "\r";
}

std::string TerminalCaption(const TTerminalModes& m)
{
    std::string c = m.kind == 0 ? "Packet" : "RTTY";
    c += " (PopUp)";
    if (m.fake)
        c += " [FAKEMODE]";
    // Always-immediate wins over immediate, so at most one of the two appears.
    if (m.alwaysImmediate)
        c += " (ALWAYS IN IMMEDIATE MODE)";
    else if (m.immediate)
        c += " (IMMEDIATE MODE)";
    if (m.holding)
        c += " (HOLDING)";
    return c;
}

} // namespace korval
