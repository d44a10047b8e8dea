// Reading one QSO from a fixed-field line laid out by a filter's field table.
#include "exchange/fixed_reader.h"

#include "exchange/adif_modes.h"
#include "exchange/import_common.h"
#include "exchange/translation_table.h"

#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/country_db.h"
#include "logbook/custom_award.h"
#include "base/day_number.h"
#include "logbook/position.h"
#include "base/string_utils.h"

#include <cctype>
#include <cstring>

namespace korval {

namespace {

// Each line is cut or padded to this many columns, so columns past the end of the text read as
// blanks.
constexpr std::size_t kLineLen = 255;
// The award a 10-10 number is filed under (the TenTen column, ADIF's TEN_TEN).
constexpr std::string_view kTenTenAward = "1010";
// Marks read as yes by the Confrm column and the QSL Date flag.
const char* const yesConfirm = "1FJRSXYfjrsxy";
// Marks read as yes by the Label, QRP and YLop columns.
const char* const yesFlag = "1XYxy";
// A letter's index plus 1 is the SatMode: 'N' gives 1 and 'O' gives 9.
const char* const satLetters = "NBJLSAKTO";
// A letter's index in the list the QSL Method format picks is the route; strchr finds the first
// match, so a DXBASE 'X' gives route 0.
const char* const qslKorval = "XBSD$OI";
const char* const qslDxbase = "XBMD$OX";


// The next line (without its line break); false at the end of the data.
bool nextLine(TImportContext& ctx, std::string_view& line)
{
    if (ctx.AtEnd())
        return false;
    // Handles LF and CRLF endings; a last line without a break runs to the end of the data, and
    // Pos moves past the break so the next call starts on the following line.
    std::size_t end = ctx.Data.find('\n', ctx.Pos);
    std::size_t next = end == std::string_view::npos ? ctx.Data.size() : end + 1;
    if (end == std::string_view::npos)
        end = ctx.Data.size();
    line = ctx.Data.substr(ctx.Pos, end - ctx.Pos);
    // Only one trailing CR is taken off; a CR inside the line stays part of it.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    ctx.Pos = next;
    return true;
}

class TFixedLine {
public:
    TFixedLine(std::string_view line, const TFilterRecord& f) : filter_(f)
    {
        // A 20-character line with a field at column 30 of length 5 gives five blanks for that
        // field.
        line_.assign(line.substr(0, kLineLen));
        line_.resize(kLineLen, ' ');
    }
    bool Present(int field) const { return filter_.Field(field).Pos != 0; }
    // The field's text for a length (the entry's own when len < 0).
    std::string_view Value(int field, int len = -1) const
    {
        const TFieldEntry& e = filter_.Field(field);
        std::size_t n = len < 0 ? e.Len : static_cast<std::size_t>(len);
        // A field the layout does not have reads as blank, not as another field's columns (the
        // layout puts a Callsign at position 0 in column 1).
        if (e.Pos == 0 || e.Pos > kLineLen)
            return {};
        // substr stops at column 255, so a field running past it comes back shorter than its
        // length.
        return std::string_view(line_).substr(e.Pos - 1u, n);
    }
    char Char(int field) const
    {
        std::string_view v = Value(field, 1);
        // A column the layout does not have reads as a blank.
        return v.empty() ? ' ' : v[0];
    }

private:
    std::string line_;
    // Held by reference: the filter has to outlive the line.
    const TFilterRecord& filter_;
};

int monthOfName(std::string_view name)
{
    // Names sit 4 characters apart with a point as the fourth, so "MAR" is found at offset 8 and
    // (8 + 4) / 4 gives month 3; the points stop a text such as "ANF" from matching across two
    // names.
    static const char* months = "JAN.FEB.MAR.APR.MAY.JUN.JUL.AUG.SEP.OCT.NOV.DEC.";
    if (name.size() != 3)
        return 0;
    char up[4] = {};
    for (int i = 0; i < 3; ++i)
        up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[static_cast<std::size_t>(i)])));
    const char* p = std::strstr(months, up);
    return p ? static_cast<int>(p - months + 4) / 4 : 0;
}

std::uint16_t ParseFixedDate(const TFixedLine& line, int field, TImportContext& ctx)
{
    // An absent column is no date and no error.
    if (!line.Present(field))
        return 0;
    const TDateLayout& lay = DateLayout(ctx.Filter.Field(field).Fmt);
    // Exactly the layout's length is read, trailing blanks dropped; a part that starts past what
    // is left reads empty.
    std::string_view text = TrimRight(line.Value(field, lay.Length)).substr(0, 12);
    if (text.empty())
        return 0;
    auto part = [&](int pos, int len) {
        return static_cast<std::size_t>(pos - 1) < text.size() ? text.substr(static_cast<std::size_t>(pos - 1),
                                                                               static_cast<std::size_t>(len))
                                                               : std::string_view();
    };
    // With DD-Mon-YY, "05-Mar-24" gives the day "05" from column 1, the month "Mar" from column 4
    // and the year "24" from column 8.
    int year = DigitsValue(part(lay.YearPos, lay.YearLen));
    int month = lay.MonthLen == 3 ? monthOfName(part(lay.MonthPos, 3)) : DigitsValue(part(lay.MonthPos, 2));
    int day = DigitsValue(part(lay.DayPos, lay.DayLen));
    TDayNumber d = 0;
    bool ok = month != 0 && day != 0;
    if (ok) {
        // A two-digit year goes through ExpandYear, and only its last two digits are compared
        // below.
        int fullYear = lay.YearLen == 2 ? ExpandYear(year % 100) : year;
        ok = TryEncodeDayNumber(fullYear, month, day, d) && d != 0;
        if (ok) {
            int y, m, dd;
            DecodeDayNumber(d, y, m, dd);
            // Decoding the day number must give back the same year, month and day, so a date the
            // encoding does not keep as written is refused rather than moved to another day.
            ok = (lay.YearLen == 2 ? y % 100 == year % 100 : y == year) && m == month && dd == day;
        }
    }
    if (!ok) {
        // The error quotes the trimmed text; the date stays 0 for the caller to handle.
        ctx.ReportImportError(field, text);
        return 0;
    }
    return d;
}

// Whether a report is one of some mode of the group: a layout that writes only the mode's group
// (PHO, 3, P) gives an SSTV 599 back as a phone QSO, and the report stays as it was written.
bool IsValidRstOfGroup(int group, int report)
{
    for (int mode = 1; mode <= ModeCount; ++mode)
        if (ModeGroup(mode) == group && IsValidRst(mode, report))
            return true;
    return false;
}

std::uint16_t ParseFixedRst(const TFixedLine& line, int field, TImportContext& ctx, bool modeGiven)
{
    // The default follows q.Mode, so the mode must be settled before the reports are read, as
    // ImportFixedRecord does: 599 for report kind 1, else 59.
    std::uint16_t def = ModeReportKind(ctx.Qso.Mode) == 1 ? 599 : 59;
    if (!line.Present(field))
        return def;
    std::string_view text = Trim(line.Value(field)).substr(0, 4);
    // A trailing plus, as in "59+", is dropped before the number is read.
    if (!text.empty() && text.back() == '+')
        text.remove_suffix(1);
    // "0" is an explicit empty report and stays 0 instead of taking the default.
    if (text == "0")
        return 0;
    if (text.empty())
        return def;
    int r = 0;
    // A file without the mode leaves the report as it gives it (599 of a CW QSO), as long as it
    // is a report of some mode; the default mode does not judge it.
    const bool groupOnly = modeGiven && ctx.Filter.Field(fiMode).Fmt != mfName;
    // With no Mode column, a 599 passes as a CW report even when the default mode is phone; with a
    // mode from a group format, any mode of that group may accept it.
    const bool valid = StrToRst(text, r) &&
                       (IsValidRst(ctx.Qso.Mode, r) || (!modeGiven && (IsValidRst(mdCW, r) || IsValidRst(mdSSB, r))) ||
                        (groupOnly && IsValidRstOfGroup(ModeGroup(ctx.Qso.Mode), r)));
    if (!valid) {
        // An unreadable or invalid report is reported and replaced by the default.
        ctx.ReportSimpleError(field, text);
        return def;
    }
    return static_cast<std::uint16_t>(r);
}

void ImportYesFlag(const TFixedLine& line, int field, std::uint8_t mask, TImportContext& ctx)
{
    // strchr also finds the terminating zero, so without the last test a NUL character in the
    // column would count as yes.
    if (line.Present(field) && std::strchr(yesFlag, line.Char(field)) && line.Char(field) != '\0')
        ctx.Qso.Flags |= mask;
}

void SetImportedAwardFlag(std::uint32_t mask, TImportContext& ctx)
{
    ctx.Qso.AwardFlags |= mask;
    // An award credited or submitted was confirmed, unless the file's own confirmation column
    // says whether it was: that column decides.
    if (ctx.Filter.Field(fiConfrm).Pos == 0)
        ctx.Qso.Flags |= qfQslReceived;
}

void ImportAwardFlag(const TFixedLine& line, int field, std::uint32_t mask, TImportContext& ctx)
{
    if (!line.Present(field))
        return;
    char c = line.Char(field);
    // mask is the lower of two adjacent award bits: '*' or '1' sets it and 'Y' or '2' sets the bit
    // above (mask * 2), per format. Format 3 and any unknown format know only '2'; every other
    // character, blank included, sets nothing.
    switch (ctx.Filter.Field(field).Fmt) {
    case 0:
        if (c == '*')
            SetImportedAwardFlag(mask, ctx);
        else if (c == 'Y' || c == 'y')
            SetImportedAwardFlag(mask * 2, ctx);
        break;
    case 1:
        if (c == '*')
            SetImportedAwardFlag(mask, ctx);
        else if (c == '1')
            SetImportedAwardFlag(mask * 2, ctx);
        break;
    case 2:
        if (c == '1')
            SetImportedAwardFlag(mask, ctx);
        else if (c == '2')
            SetImportedAwardFlag(mask * 2, ctx);
        break;
    default:
        if (c == '2')
            SetImportedAwardFlag(mask * 2, ctx);
        break;
    }
}

int readBand(const TFixedLine& line, TImportContext& ctx, std::string& text)
{
    int fmt = ctx.Filter.Field(fiBand).Fmt;
    // Leading blanks go, but one character is always left, so a blank column still gives text to
    // report.
    auto lead = [](std::string_view s) {
        while (s.size() > 1 && s.front() == ' ')
            s.remove_prefix(1);
        return s;
    };
    switch (fmt) {
    case bfKey3:
        text = lead(line.Value(fiBand, 3));
        return BandFromKey(TrimRight(text));
    case bfKey2: {
        text = lead(line.Value(fiBand, 2));
        std::string key(TrimRight(text));
        // Two columns cannot hold "160", so "16" stands for it.
        if (key == "16")
            key = "160";
        return BandFromKey(key);
    }
    case bfKeyM: {
        text = lead(line.Value(fiBand, 4));
        // Trailing blanks and an M unit are dropped: "20m " reads as "20".
        return BandFromKey(TrimRight(text, " Mm"));
    }
    case bfKeyLeft:
        text = lead(line.Value(fiBand, 3));
        return BandFromKey(TrimRight(text));
    case bf1to3: {
        text = lead(line.Value(fiBand, 1));
        static const char* keys[] = {"10", "15", "20", "40", "80", "160"};
        char c = text.empty() ? ' ' : text[0];
        // A digit 1 to 6 picks a band from the list ("3" gives 20); anything else is read as a
        // band key.
        if (c >= '1' && c <= '6')
            return BandFromKey(keys[c - '1']);
        return BandFromKey(TrimRight(text));
    }
    case bf1to6: {
        text = lead(line.Value(fiBand, 2));
        // The number indexes keys: "3" gives "12" and "0" gives "2"; index 13 has no band and,
        // like non-digits or numbers above 14, gives 0.
        static const char* keys[] = {"2", "6", "10", "12", "15", "17", "20", "30", "40", "80", "160", "1.2", "70", "", "23"};
        std::string_view t = Trim(text);
        bool digits = !t.empty();
        for (char c : t)
            digits = digits && c >= '0' && c <= '9';
        int n = digits ? DigitsValue(t) : -1;
        return n >= 0 && n <= 14 && keys[n][0] ? BandFromKey(keys[n]) : 0;
    }
    case bf1to160: {
        text = lead(line.Value(fiBand, 2));
        // "1" is 160 and "10" is 2; anything outside 1 to 10 gives 0.
        static const char* keys[] = {"160", "80", "40", "20", "17", "15", "12", "10", "6", "2"};
        std::string_view t = Trim(text);
        bool digits = !t.empty();
        for (char c : t)
            digits = digits && c >= '0' && c <= '9';
        int n = digits ? DigitsValue(t) : 0;
        return n >= 1 && n <= 10 ? BandFromKey(keys[n - 1]) : 0;
    }
    default: {  // frequencies
        text = lead(TrimRight(line.Value(fiBand)));
        std::string_view t = Trim(text);
        // "SAT" in any case stands for the satellite band in every frequency format.
        if (t.size() == 3 && std::toupper(static_cast<unsigned char>(t[0])) == 'S' &&
            std::toupper(static_cast<unsigned char>(t[1])) == 'A' && std::toupper(static_cast<unsigned char>(t[2])) == 'T')
            return SatBand;
        std::string s(t);
        // A trailing point, as in "14.", is dropped before the number is read.
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        double v = 0;
        if (!ReadReal(s, v))
            v = 0;
        // The value is scaled to kHz for BandFromFrequency: "14.025" becomes 14025.
        if (fmt == bfFreqMHz)
            v *= 1000.0;
        int b = BandFromFrequency(v);
        // The Sat band takes every frequency from 1.4 GHz up, so a column of kHz read as MHz
        // (14025 as 14 GHz) lands there: the reading as kHz is tried too, and a band below the
        // Sat band that it finds wins.
        if (b == 0 || b == SatBand) {
            const int asKHz = BandFromFrequency(v / 1000.0);
            if (b == 0 || (asKHz != 0 && asKHz != SatBand))
                b = asKHz;
        }
        return b;
    }
    }
}

int readMode(const TFixedLine& line, TImportContext& ctx, std::string& text)
{
    int fmt = ctx.Filter.Field(fiMode).Fmt;
    switch (fmt) {
    case mfGroup: case mfGroupSsb: case mfGroupRight:
        text = line.Value(fiMode, 3);
        // The group formats read three columns and mfName four, each by mode name.
        return ModeFromName(text);
    case mfName:
        text = line.Value(fiMode, 4);
        return ModeFromName(text);
    default: {
        text = line.Value(fiMode, 1);
        char c = text.empty() ? ' ' : text[0];
        switch (fmt) {
        // Codes are case-sensitive, and a character outside the format's set gives 0, which the
        // caller reports.
        case mf123: return c == '1' ? mdCW : c == '3' ? mdSSB : c == '2' ? mdRTTY : 0;
        case mf012: return c == '0' ? mdCW : c == '1' ? mdSSB : c == '2' ? mdRTTY : 0;
        case mfCPR: return c == 'C' ? mdCW : c == 'P' ? mdSSB : c == 'R' ? mdRTTY : 0;
        case mfCSR: return c == 'C' ? mdCW : c == 'S' ? mdSSB : c == 'R' ? mdRTTY : 0;
        case mfUsbLsbCw:
            // '0', '1', '3' and '4' are sideband codes and all read as SSB.
            return (c == '0' || c == '1' || c == '3' || c == '4') ? mdSSB : c == '2' ? mdCW
                   : (c == '5' || c == '6')                       ? mdRTTY
                                                                  : 0;
        default: return 0;
        }
    }
    }
}

} // namespace

bool IsBlankFixedLine(std::string_view line)
{
    // An empty line counts as blank too, so it is skipped like one of spaces and tabs.
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

bool ImportFixedRecord(TImportContext& ctx)
{
    std::string_view raw;
    // Blank lines between records are skipped; false comes only at the end of the data.
    do {
        if (!nextLine(ctx, raw))
            return false;  // only blank lines were left: no record
    } while (IsBlankFixedLine(raw));
    const TFilterRecord& f = ctx.Filter;
    TFixedLine line(raw, f);
    // Each note of format "Note follows QSO" takes the next line, in the order Note1, Note2,
    // Note3, so the position ends past them before the next record; a note whose line is missing
    // keeps what it held.
    for (int n = 0; n < 3; ++n) {
        if (f.Field(fiNote1 + n).Fmt == nfFollows) {
            std::string_view note;
            if (nextLine(ctx, note))
                ctx.Note[n] = std::string(TrimRight(note)).substr(0, 255);
        }
    }
    TQsoRecord& q = ctx.Qso;

    NormalizeImportCall(TrimRight(line.Value(fiCallsign)), ctx);
    // A call the record cuts to its 12 characters ends without the blank the cut may leave: the
    // column it is written back to is read without it.
    q.Call = TrimRight(q.Call.view());
    // The date is read early because the State lookup and the QSL Date flag below both use it.
    q.Date = ParseFixedDate(line, fiDate, ctx);
    if (line.Present(fiDxccValid)) {
        char c = line.Char(fiDxccValid);
        // Only '0', 'N' and 'n' clear the flag; any other mark leaves it as it was.
        if (c == '0' || c == 'N' || c == 'n')
            q.Flags &= static_cast<std::uint8_t>(~qfValidForAwards);
    }
    if (line.Present(fiPrefix)) {
        std::string_view v = Trim(line.Value(fiPrefix));
        if (!v.empty())
            ImportPrefix(v, ctx);
    }
    {
        int fmt = f.Field(fiTime).Fmt;
        std::string text;
        // HH:MM takes the hour and minute around the third column, whatever character sits there:
        // "09:30" and "09.30" both give "0930".
        if (fmt == tfHHcMM) {
            std::string_view v = line.Value(fiTime, 5);
            if (v.size() == 5)
                text = std::string(v.substr(0, 2)) + std::string(v.substr(3, 2));
        } else {
            text = line.Value(fiTime, fmt == tfHHMM ? 4 : 6);
        }
        // A time written as a number padded with blanks (" 930", " 9:30", "  30" of 00:30): the
        // blanks are zeros of the hour and minute.
        const std::size_t lead = text.find_first_not_of(' ');
        // Blanks become zeros only when the rest is all digits; for HH:MM the separator is gone by
        // now, so " 9:30" arrives as " 930" and becomes "0930".
        if (text.size() >= 4 && lead != std::string::npos && lead > 0 &&
            text.find_first_not_of("0123456789", lead) == std::string::npos)
            text.replace(0, lead, lead, '0');
        if (ParseImportTime(text, q.Time, ctx))
            ctx.ReportImportError(fiTime, line.Value(fiTime, fmt == tfHHcMM ? 5 : static_cast<int>(text.size())));
    }
    {
        std::string text;
        int band = readBand(line, ctx, text);
        // A band that does not read is reported and replaced by the default band, so the QSO
        // always has one.
        if (band == 0) {
            ctx.ReportImportError(fiBand, text);
            band = ctx.Settings.DefaultBand;
        }
        q.Band = static_cast<std::uint8_t>(band);
    }
    // A filter without a Mode column gives no mode: the QSO takes the default mode, which is no
    // error of the file.
    const bool modeGiven = line.Present(fiMode);
    {
        std::string text;
        int mode = modeGiven ? readMode(line, ctx, text) : 0;
        if (mode == 0) {
            if (modeGiven)
                ctx.ReportImportError(fiMode, text);
            mode = ctx.Settings.DefaultMode;
        }
        q.Mode = static_cast<std::uint8_t>(mode);
    }
    // Read after the mode, which sets the default report and decides which reports are valid.
    q.RstRcvd = ParseFixedRst(line, fiRstR, ctx, modeGiven);
    q.RstSent = ParseFixedRst(line, fiRstS, ctx, modeGiven);
    if (line.Present(fiRecvd)) {
        std::string v(TrimRight(line.Value(fiRecvd)));
        for (char& c : v)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        q.Exchange = v;
    }
    // Any mark of yesConfirm sets the QSL as received; other marks leave the flag as it was.
    if (line.Present(fiConfrm) && line.Char(fiConfrm) != ' ' && std::strchr(yesConfirm, line.Char(fiConfrm)))
        q.Flags |= qfQslReceived;
    for (int n = 0; n < 3; ++n) {
        const TFieldEntry& e = f.Field(fiNote1 + n);
        // Notes that follow on their own line were taken above and are not overwritten here.
        if (e.Pos != 0 && e.Fmt != nfFollows)
            ctx.Note[n] = TrimRight(line.Value(fiNote1 + n));
    }
    if (line.Present(fiState)) {
        // The country comes from the import context when it holds one, otherwise from the call and
        // the QSO date.
        std::uint16_t country = static_cast<std::uint16_t>(ctx.ImpCountry);
        if (country == 0)
            country = CountryOfCall(q.Call.view(), q.Date);
        TCountryRecord c;
        // A country that cannot be looked up is treated as having states.
        bool noState = GetCountry(country, c) && c.StatesKind == skNoState;
        if (!noState) {
            int fmt = f.Field(fiState).Fmt;
            std::string_view text;
            std::uint8_t state = 0;
            // Format 0 reads a 2-letter abbreviation, format 1 looks up a 3-character code in the
            // state code index, and other formats take the last two characters of the trimmed
            // column, so "Spokane, WA" gives "WA".
            if (fmt == 0) {
                text = TrimRight(line.Value(fiState, 2));
                state = text.empty() ? 0 : StateNumber(text);
            } else if (fmt == 1) {
                text = TrimRight(line.Value(fiState, 3));
                if (!text.empty() && CountryDb.StateCodes) {
                    TShortStrKey key = MakeShortStrKey(text);
                    std::int32_t index = 0;
                    if (CountryDb.StateCodes->Search(key.data(), index))
                        state = TStateCodeRecord::FromBytes(CountryDb.StateCodes->Record(index)).State;
                }
            } else {
                text = TrimRight(line.Value(fiState));
                if (text.size() >= 2)
                    state = StateNumber(text.substr(text.size() - 2));
            }
            // Text that names no state is reported, and ImpState is still set, to 0, so no county
            // is read under an earlier state.
            if (!text.empty() && state == 0)
                ctx.ReportSimpleError(fiState, text);
            ctx.ImpState = state;
        }
    }
    // A county is read only under a known state, since its number is looked up with that state's
    // abbreviation.
    if (line.Present(fiCounty) && ctx.ImpState != 0) {
        std::string_view text = TrimRight(line.Value(fiCounty));
        if (!text.empty()) {
            TUsStateRecord s;
            std::string abbrev = GetState(ctx.ImpState, s) ? s.Abbrev : std::string();
            q.County = CountyNumber(abbrev, text);
            if (q.County == 0)
                ctx.ReportSimpleError(fiCounty, text);
        }
    }
    if (line.Present(fiIota)) {
        std::string_view text = TrimRight(line.Value(fiIota));
        // "-----" stands for no IOTA reference and is no error.
        if (!text.empty() && text != "-----")
            NormalizeImportIota(text, q.Iota, ctx);
    }
    if (line.Present(fiGrid)) {
        std::string_view text = TrimRight(line.Value(fiGrid));
        // A grid starting with "--" stands for none and is no error.
        if (!text.empty() && text.substr(0, 2) != "--") {
            std::string g = FormatGridLocator(text);
            if (IsValidGrid(g))
                q.Grid = g;
            else
                ctx.ReportSimpleError(fiGrid, text);
        }
    }
    if (line.Present(fiQslDate)) {
        if (f.Field(fiQslDate).Fmt == QslDateFlagFormat) {
            // In the flag format the QSL is marked as sent on the QSO date itself, which is why
            // the date is read first.
            char c = line.Char(fiQslDate);
            if (c != ' ' && std::strchr(yesConfirm, c))
                q.QslSentDate = q.Date;
        } else {
            q.QslSentDate = ParseFixedDate(line, fiQslDate, ctx);
        }
    }
    if (line.Present(fiQslMethod)) {
        // Raised to capitals, so letters match in either case; a blank, a NUL or a letter outside
        // the list leaves the route unchanged.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line.Char(fiQslMethod))));
        const char* letters = f.Field(fiQslMethod).Fmt == 1 ? qslDxbase : qslKorval;
        const char* p = c != ' ' ? std::strchr(letters, c) : nullptr;
        if (p && c != '\0')
            q.QslRoute = static_cast<std::uint8_t>(p - letters);
    }
    ImportYesFlag(line, fiLabel, qfLabelToPrint, ctx);
    ImportYesFlag(line, fiQrp, qfQRP, ctx);
    if (!line.Present(fiSatellite)) {
        // Without a Satellite column the QSO gets SatMode 1, the same as 'N'.
        q.SatMode = 1;
    } else {
        char c = line.Char(fiSatellite);
        if (c == ' ')
            c = 'N';  // a blank column is no satellite
        const char* p = c != ' ' && c != '\0' ? std::strchr(satLetters, c) : nullptr;
        if (p) {
            q.SatMode = static_cast<std::uint8_t>(p - satLetters + 1);
            // Any letter after 'N' forces the satellite band over the Band column.
            if (q.SatMode > 1)
                q.Band = SatBand;
        } else if (c == 'Y' || c == 'y') {
            // 'Y' or 'y' gives the same SatMode as 'O'; other letters are case-sensitive, so a
            // lower-case 'o' is an error.
            q.Band = SatBand;
            q.SatMode = 9;
        } else {
            // An unknown letter is reported and read as no satellite.
            ctx.ReportSimpleError(fiSatellite, std::string(1, c));
            q.SatMode = 1;
        }
    }
    ImportYesFlag(line, fiYLop, qfYL, ctx);
    // Each award column is paired with the lower of its two award bits.
    static const std::pair<int, std::uint32_t> awards[] = {
        {fiDxccMixed, afDxccMixed}, {fiDxccMode, afDxccMode}, {fiDxccBand, afDxccBand}, {fiWasMixed, afWasMixed},
        {fiWasMode, afWasMode},     {fiWasBand, afWasBand},   {fiWazMixed, afWazMixed}, {fiWazMode, afWazMode},
        {fiWazBand, afWazBand},     {fiIotaAward, afIota},    {fiCountyAward, afCounty}, {fiWpxBand, afWpxBand},
        {fiWpxMixed, afWpxMixed},   {fiWpxMode, afWpxMode},   {fiAwdXAward, afCustAwd}, {fiVucc, afVucc},
    };
    for (const auto& a : awards)
        ImportAwardFlag(line, a.first, a.second, ctx);
    if (line.Present(fiZone)) {
        std::string_view text = line.Value(fiZone, 2);
        int z = DigitsValue(text);
        // Zones above 40 are reported and cleared to 0.
        if (z > 40) {
            ctx.ReportSimpleError(fiZone, text);
            z = 0;
        }
        ctx.ImpZone = static_cast<std::uint8_t>(z);
    }
    if (!line.Present(fiGroup)) {
        q.Group = ctx.Settings.DefaultGroup;
    } else {
        int g = DigitsValue(line.Value(fiGroup));
        // Values above 253 are clamped to 253.
        q.Group = static_cast<std::uint8_t>(g > 253 ? 253 : g);
    }
    // Only when the QSO has no award yet; an Awd group column below can still replace it.
    if (line.Present(fiTenTen) && q.CustAwdId.empty()) {
        // The blanks that pad the number on either side are no part of it, as the Awd value
        // column, which the export writes the same value into, reads them.
        std::string_view v = Trim(line.Value(fiTenTen));
        if (!v.empty()) {
            q.CustAwdId = kTenTenAward;
            q.CustAwdVal = v;
        }
    }
    if (line.Present(fiAwdGroup)) {
        std::string_view text = Trim(line.Value(fiAwdGroup));
        if (!text.empty()) {
            // A listed award sets its ID, 1010 is taken though no list has it, and anything else
            // is reported and leaves the ID as it was.
            if (const TCustAward* a = CustAwardList().Find(text))
                q.CustAwdId = a->ID;
            else if (text == kTenTenAward)
                q.CustAwdId = kTenTenAward;  // the 10-10 number's own award, which no list defines
            else
                ctx.ReportImportError(fiAwdGroup, text);
        }
    }
    if (line.Present(fiAwdValue)) {
        std::string_view text = Trim(line.Value(fiAwdValue));
        if (!text.empty()) {
            // The value is checked against the award chosen by now, from Awd group or TenTen: the
            // 10-10 award takes any value, an award with a value table takes only values it lists,
            // and a value with no award is reported.
            const TCustAward* a = CustAwardList().Find(q.CustAwdId.view());
            if (q.CustAwdId.view() == kTenTenAward && !a)
                q.CustAwdVal = text;
            else if (!a || (a->HasValueTable() && a->LongValue(text).empty()))
                ctx.ReportImportError(fiAwdValue, text);
            else
                q.CustAwdVal = text;
        }
    }
    // A QSO needs a time and a date: a field that did not read has its error item already.
    if (q.Time == -1)
        q.Time = 0;
    // A QSO without a date is reported and takes today's UTC date.
    if (q.Date == 0) {
        ctx.ReportImportError(fiDate, "Empty");
        q.Date = UtcToday();
    }
    // True means a record was read, errors included; the errors are kept in the context.
    return true;
}

} // namespace korval
