/*
 * Expands a function key's text into the string to send. Each % escape becomes a control
 * character, a call, a QSO field, a serial, a time or a date. An escape naming another key or a
 * save-folder file splices that text in front of the input still pending, so its own escapes are
 * expanded in turn. The result is cut to MaxExpandedMacroSize, and a key or file met again while
 * still open stops the expansion. A %l request is acted on only after the loop ends, through the
 * macro context.
 */
#include "logbook/text_macros.h"

#include "logbook/config_record.h"
#include "base/day_number.h"
#include "logbook/paths.h"
#include "base/string_utils.h"
#include "platform/message_dlg.h"
#include "logbook/configured_formats.h"

#include <fstream>
#include <vector>

namespace korval {

namespace {

std::string Lower(std::string s)
{
    // Only ASCII capitals are lowered; other bytes are left as they are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// For example, 7 gives "07".
std::string Two(int v) { return ZeroPadNumber(static_cast<std::uint32_t>(v), 2); }

// A file name of the save folder; empty for one that would lead out of it.
std::string SaveFolderFile(std::string name)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
        return {};
    // A name without a dot gets ".txt", so "cq" becomes the save folder's "cq.txt" while "cq.bak"
    // is kept as given.
    if (name.find('.') == std::string::npos)
        name += ".txt";
    return GetSaveDir() + "/" + name;
}

// Reads at most limit + 1 bytes: more than limit can never be inserted anyway.
bool ReadLinesJoined(const std::string& path, std::size_t limit, std::string& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    // The buffer is sized limit + 1 and then shrunk to the bytes actually read, so a shorter file
    // leaves no padding behind.
    std::string all(limit + 1, '\0');
    f.read(all.data(), static_cast<std::streamsize>(all.size()));
    all.resize(static_cast<std::size_t>(f.gcount()));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < all.size(); ++i) {
        char c = all[i];
        // CR, LF and CR LF each end one line; the pair counts only once.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A last line without a terminator is kept, but a trailing terminator adds no empty line.
    if (!line.empty())
        lines.push_back(line);
    out.clear();
    // Lines are joined with CR alone: "a\r\nb\n" gives "a\rb", and an empty file gives an empty
    // text with true.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\r';
        out += lines[i];
    }
    return true;
}

} // namespace

std::string KeyText(const std::string& key)
{
    // Only the text after the first bar is used, so "CQ|cq de %~" gives "cq de %~"; a key without
    // a bar is used whole.
    std::size_t bar = key.find('|');
    return bar == std::string::npos ? key : key.substr(bar + 1);
}

std::string ExpandMacros(int keyNumber, const TFunctionKeys& keys, bool lowerCase, TMacroContext& context)
{
    std::string result;
    // Keys are numbered 1 to 16 and stored from index 0; any other number gives an empty result
    // without a message.
    if (keyNumber < 1 || keyNumber > 16)
        return result;
    bool inUse[17] = {};
    inUse[keyNumber] = true;
    std::string rest = KeyText(keys[static_cast<std::size_t>(keyNumber - 1)]);
    bool logRequested = false;
    // Files being inserted: the name and the length of the input that follows the inserted text.
    std::vector<std::pair<std::string, std::size_t>> openFiles;

    // The marks are never cleared, so each key is spliced in at most once per expansion; a refusal
    // ends the loop, returning what was built so far.
    auto insertKey = [&](int k) -> bool {
        if (inUse[k]) {
            MessageDlg("Recursion for register " + std::to_string(k), TMsgDlgType::mtWarning, mbOK);
            return false;
        }
        inUse[k] = true;
        rest = KeyText(keys[static_cast<std::size_t>(k - 1)]) + rest;
        return true;
    };

    // True when the result had grown past the bound (it is cut to it, and the operator told).
    auto cutToBound = [&] {
        if (result.size() <= MaxExpandedMacroSize)
            return false;
        result.resize(MaxExpandedMacroSize);
        MessageDlg(MacroTooLongMessage, TMsgDlgType::mtWarning, mbOK);
        return true;
    };

    for (;;) {
        std::size_t pct = rest.find('%');
        if (pct == std::string::npos) {
            result += rest;
            break;
        }
        // The text before the % is copied, and the % itself is dropped.
        result.append(rest, 0, pct);
        rest.erase(0, pct + 1);
        // A file is finished once the escape at hand lies in the input that followed it.
        while (!openFiles.empty() && rest.size() + 1 <= openFiles.back().second)
            openFiles.pop_back();
        // A lone % at the very end adds nothing.
        if (rest.empty())
            break;
        char c = rest[0];
        rest.erase(0, 1);
        bool stop = false;
        if (c >= 'A' && c <= 'Z') {
            // A capital gives its control code: %A gives 1 and %C gives 3.
            result += static_cast<char>(c - 'A' + 1);
        } else {
            switch (c) {
            case 'b': result += ' '; break;
            case 'e': result += '\x1b'; break;
            case '%': result += '%'; break;
            case '~': {
                std::string call = Config.OwnCall();
                result += lowerCase ? Lower(call) : call;
                break;
            }
            case '@':
                // Without a QSO window, %@ adds nothing.
                if (context.HasQsoWindow())
                    result += lowerCase ? Lower(context.CallField()) : context.CallField();
                break;
            case '$': result += context.RstSentField(); break;
            case 'r': result += context.RstRcvdField(); break;
            case '&': result += context.ExchangeText(); break;
            case 'n': result += context.Name(); break;
            case '#': {
                unsigned n = 0;
                // Nothing is added when no serial is available; otherwise it is padded to three
                // digits, so 7 gives "007" while 1234 stays as it is.
                if (context.SerialNumber(n)) {
                    std::string s = std::to_string(n);
                    if (s.size() < 3)
                        s.insert(0, 3 - s.size(), '0');
                    result += s;
                }
                break;
            }
            case 't': {
                TDayNumber d;
                std::int32_t t;
                GetUtcDateTime(d, t);
                result += SecondsToHHMM(t);
                break;
            }
            case 'x':
                result += FormatDayNumber(UtcToday());
                break;
            case 'd': {
                TDayNumber d;
                std::int32_t t;
                GetUtcDateTime(d, t);
                int y, m, dd;
                DecodeDayNumber(d, y, m, dd);
                // This gives YYMMDDHHMM; with t = 45296 seconds the hour is 45296/3600 = 12 and
                // the minute is (45296/60) % 60 = 34.
                result += Two(y % 100) + Two(m) + Two(dd) + Two(t / 3600) + Two((t / 60) % 60);
                break;
            }
            // Only noted here; logging happens after the loop, even when the loop stopped early.
            case 'l': logRequested = true; break;
            case '1':
                // %1 followed by 1 to 8 names keys 9 to 16, so "%13" inserts key 11. Any other
                // next character inserts key 1 and stays as text, so "%10" gives key 1 followed by
                // "0".
                if (!rest.empty() && rest[0] >= '1' && rest[0] <= '8') {
                    int k = 8 + (rest[0] - '0');
                    rest.erase(0, 1);
                    stop = !insertKey(k);
                } else {
                    stop = !insertKey(1);
                }
                break;
            case '2': case '3': case '4': case '5': case '6': case '7': case '8':
                stop = !insertKey(c - '0');
                break;
            case 'f': {
                // The name runs up to the next %, which is consumed, or to the end of the input
                // when there is none.
                std::size_t end = rest.find('%');
                std::string name = rest.substr(0, end);
                rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
                std::string path = SaveFolderFile(name);
                bool recursive = false;
                for (const auto& f : openFiles)
                    recursive = recursive || f.first == path;
                // An empty path never counts as recursion, so a name that would lead out of the
                // save folder reaches the not-found message below.
                if (recursive && !path.empty()) {
                    MessageDlg("Recursion for file " + name, TMsgDlgType::mtWarning, mbOK);
                    stop = true;
                    break;
                }
                std::string text;
                // A missing or unreadable file only shows a message; the expansion carries on with
                // the input after the name.
                if (path.empty() || !ReadLinesJoined(path, MaxExpandedMacroSize, text)) {
                    MessageDlg("File to send not found:\r" + (path.empty() ? name : path), TMsgDlgType::mtError,
                               mbOK);
                    break;
                }
                // The pending input counts too, because all of it may still end up in the result;
                // the file is refused whole rather than cut.
                if (result.size() + text.size() + rest.size() > MaxExpandedMacroSize) {
                    MessageDlg(MacroTooLongMessage, TMsgDlgType::mtWarning, mbOK);
                    stop = true;
                    break;
                }
                // The length recorded is that of the input following the file's text, so the check
                // at the top of the loop can tell when the file has been used up.
                openFiles.emplace_back(path, rest.size());
                rest = text + rest;
                break;
            }
            // An unknown escape drops both the % and its character.
            default:
                break;
            }
        }
        // Escapes such as "%~" give more than they take: the result is bounded on its own.
        if (cutToBound())
            stop = true;
        if (stop)
            break;
    }
    // The text after the last escape joins the result when the loop ends: the bound holds for it
    // too (a key inserted after a file that just fitted can bring it past).
    cutToBound();
    // Logging needs the %l request, a QSO window and real-time entry; it happens even after a cut
    // or a stop.
    if (logRequested && context.HasQsoWindow() && context.RealTimeEntry())
        context.LogWithExchange();
    return result;
}

} // namespace korval
