// The conversions and note routines both readers share.
#include "exchange/import_common.h"

#include "exchange/adif_dxcc.h"
#include "exchange/translation_table.h"
#include "logbook/country_db.h"
#include "logbook/call_syntax.h"
#include "base/day_number.h"
#include "base/string_utils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace korval {

namespace {
std::string upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}
} // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string ImportedQsoNote(const std::string& errors, std::string_view note)
{
    std::string out = errors;
    if (!note.empty()) {
        if (!out.empty())
            out += '|';
        out.append(note);
    }
    // Cut where the note ends; a cut just after a line's end leaves no empty line behind.
    if (out.size() > 255) {
        out.resize(255);
        while (!out.empty() && out.back() == '|')
            out.pop_back();
    }
    return out;
}

bool IsWellFormedIota(std::string_view ref)
{
    static const char* continents[] = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
    if (ref.size() != 5)
        return false;
    bool continent = false;
    for (const char* c : continents)
        continent = continent || ref.substr(0, 2) == c;
    for (std::size_t i = 2; continent && i < 5; ++i)
        continent = ref[i] >= '0' && ref[i] <= '9';
    return continent && ref.substr(2) != "000";
}

void NormalizeImportCall(std::string_view value, TImportContext& ctx)
{
    std::string call(Trim(value));
    for (char& c : call) {
        if (c == '-' || c == '\\')
            c = '/';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    if (IsValidCall(call)) {
        std::size_t n = call.size();
        if (n >= 3 && (call.compare(n - 3, 3, "/MM") == 0 || call.compare(n - 3, 3, "/AM") == 0))
            ctx.Qso.Flags &= static_cast<std::uint8_t>(~qfValidForAwards);
    } else {
        ctx.ReportImportError(fiCallsign, call);
    }
    ctx.Qso.Call = call;
}

void NormalizeImportIota(std::string_view value, TShortStr<5>& iota, TImportContext& ctx)
{
    std::string r = upper(value);
    if (r.size() >= 3 && r[2] == '-') {
        if (r.size() >= 6)
            r.erase(2, 1);
        else
            r[2] = '0';
    }
    while (r.size() < 5 && r.size() >= 2)
        r.insert(2, 1, '0');
    bool known = r.size() == 5;
    if (known && CountryDb.Iota) {
        TShortStrKey key = MakeShortStrKey(r);
        std::int32_t index = 0;
        // A well-formed reference stands even when the list does not know it (yet): the QSO keeps
        // the reference itself.
        known = CountryDb.Iota->Search(key.data(), index) || IsWellFormedIota(r);
    }
    if (!known) {
        ctx.ReportSimpleError(fiIota, value);
        iota.clear();
        return;
    }
    iota = r;
}

bool ParseImportTime(std::string_view value, std::int32_t& seconds, TTimeSynthesis& state)
{
    seconds = -1;
    if (value.size() < 4)
        return true;
    for (std::size_t i = 0; i < 4; ++i)
        if (value[i] < '0' || value[i] > '9')
            return true;
    int hours = (value[0] - '0') * 10 + (value[1] - '0');
    int minutes = (value[2] - '0') * 10 + (value[3] - '0');
    if (hours >= 24 || minutes >= 60)
        return true;
    int minute = hours * 60 + minutes;
    if (value.size() == 6) {
        int s = DigitsValue(value.substr(4, 2));
        // The file's seconds as they are; only the made-up ones below stop at 58.
        if (s > 59)
            s = 59;
        state.Seconds = static_cast<std::uint8_t>(s);
        state.LastMinute = minute;
    } else if (minute != state.LastMinute) {
        state.LastMinute = minute;
        state.Seconds = 0;
    } else if (state.Seconds < 58) {
        ++state.Seconds;
    }
    seconds = minute * 60 + state.Seconds;
    return false;
}

bool ParseImportTime(std::string_view value, std::int32_t& seconds, TImportContext& ctx)
{
    TTimeSynthesis state{ctx.LastMinute, ctx.Seconds};
    const bool failed = ParseImportTime(value, seconds, state);
    ctx.LastMinute = state.LastMinute;
    ctx.Seconds = state.Seconds;
    ctx.SecondsMadeUp = !failed && value.size() != 6;
    return failed;
}

std::int32_t CountryOfDxccValue(std::string_view value, const TTwoIndex* table, bool adif, std::string& prefix)
{
    prefix.assign(value);
    std::string translated;
    const bool fromTable = table && TranslateCodeToPrefix(*table, value, translated);
    const bool numeric =
        !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (fromTable) {
        prefix = translated;
    } else if (numeric && !adif) {
        // Another format's entity number that no translation table explains.
        prefix.clear();
        return 0;
    } else if (numeric) {
        // ADIF's entity code: the entity's country here. 0 is ADIF's "in no entity".
        const std::size_t digits = value.find_first_not_of('0');
        const int code = digits == std::string_view::npos ? 0 : value.size() - digits > 4 ? -1 : DigitsValue(value);
        if (code == 0) {
            prefix.clear();
            return 0;
        }
        const std::string_view entity = DxccEntityPrefix(code);
        if (entity.empty())
            return -1;
        prefix.assign(entity);
    }
    const std::int32_t n = prefix.empty() ? -1 : CountryNumberOfPrefix(prefix);
    return n > 0 ? n : -1;
}

std::string DxccCodeOfCountry(std::uint16_t country, const TTwoIndex* table)
{
    if (country == 0)
        return {};
    const std::string prefix = CountryPrefix(country);
    std::string code;
    if (table && TranslatePrefixToCode(*table, prefix, code))
        return code;
    const int entity = DxccEntityCode(prefix);
    return entity > 0 ? std::to_string(entity) : std::string();
}

void ImportPrefix(std::string_view value, TImportContext& ctx)
{
    std::string prefix;
    const std::int32_t n = CountryOfDxccValue(value, ctx.Table.get(), ctx.IsAdif, prefix);
    ctx.ImpPrefix = prefix.substr(0, 5);
    ctx.ImpCountry = n > 0 ? n : 0;
    ctx.DeletedDxcc.clear();
    // A deleted entity's code names the QSO's entity up to the day the entity was deleted (LoTW
    // gives it so for old QSOs): the record's date, read later, decides whether it is an error.
    int code = 0, year = 0, month = 0, day = 0;
    if (n < 0 && ctx.IsAdif && !value.empty() && value.size() <= 4 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        (code = DigitsValue(value)) > 0 && DeletedEntityLastDay(code, year, month, day)) {
        ctx.DeletedDxcc.assign(value);
        ctx.DeletedDxccLastDay = EncodeDayNumber(year, month, day);
        return;
    }
    // A country the database does not know (a prefix of no country, a code ADIF does not give):
    // the lookup decides, and the note says what the file gave.
    if (n < 0)
        ctx.ReportImportError(fiPrefix, value);
}

// Every frequency text goes, not the first alone: a note read again (the program's own export of
// it) must not lose one more each time.
void StripKHzFreq(std::string& s)
{
    for (std::size_t p; (p = s.find(" kHz")) != std::string::npos;) {
        std::size_t start = p;
        while (start > 0) {
            char c = s[start - 1];
            if (c == ' ' || c == '.' || c == '/' || (c >= '0' && c <= '9'))
                --start;
            else
                break;
        }
        s.erase(start, p + 4 - start);
    }
}

void StripImportFrom(std::string& s)
{
    for (;;) {
        std::string u = upper(s);
        std::size_t p = u.find("IMPORT FROM ");
        std::size_t len = 12;
        if (p == std::string::npos) {
            p = u.find("IMPORTED FROM ");
            len = 14;
        }
        if (p == std::string::npos)
            return;
        std::size_t end = p + len;
        while (end < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[end]);
            if (c == ' ' || c == '.' || c == '_' || std::isalnum(c))
                ++end;
            else
                break;
        }
        s.erase(p, end - p);
    }
}

std::string ErrorLineOf(std::initializer_list<std::string_view> lists)
{
    std::string list;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string_view> items;
        auto add = [&items](std::string_view from) {
            for (std::size_t start = 0; start < from.size();) {
                std::size_t end = from.find(", ", start);
                if (end == std::string_view::npos)
                    end = from.size();
                const std::string_view item = from.substr(start, end - start);
                start = end + 2;
                if (!item.empty() && std::find(items.begin(), items.end(), item) == items.end())
                    items.push_back(item);
            }
        };
        std::string joined;
        if (pass == 0) {
            for (std::string_view from : lists)
                add(from);
        } else {
            add(list);
        }
        for (std::string_view item : items) {
            if (!joined.empty())
                joined += ", ";
            joined += item;
        }
        list = std::move(joined);
        if (list.size() <= kErrorLineItems)
            break;
        list.resize(kErrorLineItems);
    }
    return list;
}

void RemoveDoubleBlanks(std::string& s)
{
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == ' ' && !r.empty() && r.back() == ' ')
            continue;
        r += c;
    }
    s.swap(r);
}

namespace {

bool NoteSeparator(char ch) { return ch == '|' || ch == ' '; }

// Whether text stands in the note (given in upper case) as a whole, case ignored: between the
// note's ends, bars, or the blanks merges put between texts.
bool HoldsWhole(std::string_view upperNote, std::string_view text)
{
    if (text.empty() || text.size() > upperNote.size())
        return false;
    for (std::size_t p = 0; p + text.size() <= upperNote.size(); ++p) {
        const std::size_t end = p + text.size();
        if ((p > 0 && !NoteSeparator(upperNote[p - 1])) || (end < upperNote.size() && !NoteSeparator(upperNote[end])))
            continue;
        std::size_t i = 0;
        while (i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) == static_cast<unsigned char>(upperNote[p + i]))
            ++i;
        if (i == text.size())
            return true;
    }
    return false;
}

} // namespace

bool NoteHoldsText(std::string_view note, std::string_view text) { return text.size() <= note.size() && HoldsWhole(upper(note), text); }

void MergeNote(std::string& dest, std::size_t maxLen, std::string_view src, bool append, std::vector<std::string>* pieces)
{
    if (src.empty())
        return;
    // Already there as a whole (case ignored): between the note's ends, bars, or the blanks
    // earlier merges put between texts, so that a text merged again (a name of every QSO of a
    // call) does not grow the note each time.
    if (src.size() <= dest.size() && HoldsWhole(upper(dest), src))
        return;
    if (pieces) {
        for (const auto& p : *pieces)
            if (EqualNoCase(p, src))
                return;
        pieces->emplace_back(src);
    }
    // A note that src holds whole (a name merged before, now the name and a QTH) is src: the note
    // is the same whichever came first.
    if (dest.empty() || (append && HoldsWhole(upper(src), dest)))
        dest = src;
    else if (append)
        dest = dest + " " + std::string(src);
    else
        dest = std::string(src) + "|" + dest;
    if (dest.size() > maxLen)
        dest.resize(maxLen);
}

} // namespace korval
