// ADIF reading: the tag scanner, the header skipper and the record reader with its tag table.
#include "exchange/adif_reader.h"

#include "exchange/adif_kept_values.h"
#include "exchange/adif_modes.h"
#include "base/utf8_text.h"
#include "exchange/import_common.h"

#include "logbook/bands_modes.h"
#include "logbook/country_db.h"
#include "logbook/call_lookup.h"
#include "base/day_number.h"
#include "logbook/position.h"
#include "base/string_utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace korval {

namespace {

constexpr std::size_t kMaxValue = 255;

// The note buffers are cut at 255 characters when they go into the notes, after the clean-up
// (squeezed blanks): cut before it, the same texts would give another note when read again.
void appendNote(std::string& note, std::string_view text)
{
    note.append(text);
    note += '|';
}

// True on failure (the day is then 0 and the error item given).
bool ParseADIFDate(int field, std::string_view value, std::uint16_t& day, TImportContext& ctx)
{
    if (DayOfAdifDate(value, day))
        return false;
    ctx.ReportImportError(field, value);
    return true;
}

// A report that does not read as RS(T) ("-10", "+05", "59+20dB") is no error: the numeric field
// gets the mode's default as for a report not given, and the text is kept for the export.
bool keepableReport(std::string_view value)
{
    return !value.empty() && value.size() <= 32 && value.find('|') == std::string_view::npos;
}

// kept is the report in the kept form, which the export writes back: a text kept so is no error
// (its UTF-8 may be longer than the file's 8-bit text).
void ParseImportRst(int field, std::string_view value, std::string_view kept, std::uint16_t& report, TImportContext& ctx)
{
    if (value.size() == 3 && value[0] == '5' && value[1] == 'N' && value[2] == 'N') {
        report = 599;
        return;
    }
    int r = 0;
    if (!StrToRst(value, r)) {
        if (!keepableReport(value) || !keepableReport(kept))
            ctx.ReportSimpleError(field, value);
        report = 65535;
        return;
    }
    report = static_cast<std::uint16_t>(r);
}

// raw is the report as the file has it: a report the record cannot hold is no error where that
// text can be kept.
void CheckImportRst(int field, std::uint16_t& report, int mode, std::string_view raw, TImportContext& ctx)
{
    std::uint16_t def = ModeReportKind(mode) == 1 ? 599 : 59;
    if (report == 65535) {
        report = def;
    } else if (report != 0 && !IsValidRst(mode, report)) {
        if (!keepableReport(raw))
            ctx.ReportSimpleError(field, RstToStr(report));
        report = def;
    }
}

// The record's report written as text is the file's text.
bool writtenAs(std::uint16_t report, std::string_view text)
{
    if (report >= 1000 || text.empty() || text.size() > 3)
        return RstToStr(report) == text;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // No leading zero: the record's report is written without one.
    return value == report && (text[0] != '0' || text.size() == 1);
}

std::string stateAbbrev(std::uint8_t state)
{
    TUsStateRecord s;
    return GetState(state, s) ? s.Abbrev : std::string();
}

std::uint8_t sectionState(std::string_view section)
{
    if (!CountryDb.StateCodes || section.empty())
        return 0;
    TShortStrKey key = MakeShortStrKey(section.substr(0, 3));
    std::int32_t index = 0;
    if (section.size() > 3 || !CountryDb.StateCodes->Search(key.data(), index))
        return 0;
    return TStateCodeRecord::FromBytes(CountryDb.StateCodes->Record(index)).State;
}

// A county name as other programs spell it: case, blanks and punctuation aside, "SAINT" for
// "St.", and a trailing "CITY", "COUNTY" or "PARISH" ("PRINCE GEORGES", "DE KALB", "SAINT CLAIR",
// "VIRGINIA BEACH CITY" for Prince George's, DeKalb, St. Clair, Virginia Beach).
std::string countyKey(std::string_view name, bool dropKind)
{
    std::string k;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (k.rfind("SAINTE", 0) == 0)
        k.replace(0, 6, "STE");
    else if (k.rfind("SAINT", 0) == 0)
        k.replace(0, 5, "ST");
    if (dropKind)
        for (const char* kind : {"COUNTY", "PARISH", "CITY", "BOROUGH"}) {
            std::size_t n = std::strlen(kind);
            if (k.size() > n && k.compare(k.size() - n, n, kind) == 0) {
                k.resize(k.size() - n);
                break;
            }
        }
    return k;
}

} // namespace

std::uint16_t FindImportCounty(std::string_view state, std::string_view name)
{
    std::uint16_t n = CountyNumber(state, name);
    if (n != 0 || !CountryDb.Counties || state.size() != 2)
        return n;
    // A name as the database spells it but for case and punctuation wins over one that matches
    // only without its "CITY" or "COUNTY". One walk over the state's counties, whose keys (a
    // length byte, the state, the county's three digits) stand together in the key order:
    // decoding every record of the database twice for each such name was most of the time of an
    // import whose counties are written otherwise.
    const std::string exact = countyKey(name, false), loose = countyKey(name, true);
    bool haveLoose = false;
    std::uint16_t looseNumber = 0;
    const TTwoIndex& ct = *CountryDb.Counties;
    const TShortStrKey stateKey = MakeShortStrKey(state);
    std::int32_t i = 0;
    ct.Search(stateKey.data(), i);
    for (; i < ct.Count(); ++i) {
        const std::uint8_t* rec = ct.Record(i);
        const std::uint8_t head[3] = {2, rec[0] >= 2 ? rec[1] : std::uint8_t(0), rec[0] >= 2 ? rec[2] : std::uint8_t(0)};
        if (rec[0] < 2 || CompareShortText(head, stateKey.data()) != 0)
            break;  // past the keys that begin with the state as the order compares them
        if (rec[0] < 5 || rec[1] != static_cast<std::uint8_t>(state[0]) || rec[2] != static_cast<std::uint8_t>(state[1]))
            continue;
        const TCountyRecord r = TCountyRecord::FromBytes(rec);
        const auto number = static_cast<std::uint16_t>(DigitsValue(std::string_view(r.Key).substr(2)));
        if (countyKey(r.Name, false) == exact)
            return number;
        if (!haveLoose && countyKey(r.Name, true) == loose) {
            haveLoose = true;
            looseNumber = number;
        }
    }
    return looseNumber;
}

namespace {

// STATE, CNTY and ARRL_SECT, settled once the record is read whatever their order: the state of
// STATE, else that of CNTY ("SS,COUNTY"), else that of the ARRL section; the county is looked
// up within that state. A CNTY of another state than STATE is one item, and its county is then
// the one of that name in STATE's state, if any.
void resolveStateAndCounty(std::string_view state, std::string_view cnty, std::uint8_t section, TImportContext& ctx)
{
    const std::uint8_t fromState = state.empty() ? 0 : StateNumber(state);
    // Not a US state: a province or region of another country (VE's ON, LU's Se) is no error;
    // the driver decides once the QSO's country is known.
    ctx.ImpStateText = fromState == 0 ? std::string(state) : std::string();
    // Some programs write the county alone, without "SS,": it is a county of the QSO's state.
    const bool qualified = cnty.size() >= 3 && cnty[2] == ',';
    const std::uint8_t fromCounty = qualified ? StateNumber(cnty.substr(0, 2)) : 0;
    ctx.ImpState = fromState ? fromState : fromCounty ? fromCounty : section;
    if (cnty.empty())
        return;
    if (ctx.ImpState == 0) {
        // A county without a state: looked up in the state the QSO's call gives, once the
        // driver knows it (an export then writes that state, and reads back to the same county).
        ctx.CountyWithoutState = true;
        ctx.CountyText = cnty;
        return;
    }
    const std::string_view name = !qualified ? cnty : cnty.size() > 3 ? cnty.substr(3) : std::string_view();
    ctx.Qso.County = FindImportCounty(stateAbbrev(ctx.ImpState), name);
    if (qualified && fromCounty != ctx.ImpState)
        ctx.ReportSimpleError(fiCounty, std::string(cnty) + "(" + stateAbbrev(ctx.ImpState) + ")");
    else if (ctx.Qso.County == 0)
        ctx.ReportSimpleError(fiCounty, name);
}

bool isSatelliteName(std::string_view v)
{
    static const char* names[] = {"AO27", "FO20", "AO13", "RS12", "FO29", "RS15", "AO10"};
    for (const char* n : names)
        if (v == n)
            return true;
    return false;
}

// What a record says about band, mode, state, county and the QSL sent; settled when the record
// is complete, so that the order of the tags in the file does not matter.
// A value in the kept form: the file's bytes where they are plain ASCII (most values), else
// converted (to UTF-8) into a copy of its own.
struct TKeptText {
    std::string_view text;
    std::string own;
};

struct TRecordTags {
    int band = 0;              // from BAND
    const char* adifBand = "";  // BAND as an ADIF band that the band table lacks
    const char* bandName = "";  // BAND as an ADIF band
    std::string badBand;       // a BAND value no rule accepts
    bool haveBadBand = false;
    std::string freq;          // the last non-empty FREQ
    TKeptText freqRaw;         // as the file wrote it
    bool satellite = false;    // PROP_MODE SAT
    TKeptText bandRaw;         // the last BAND as the file wrote it
    bool haveBand = false;
    std::string mode, submode, ownMode;
    TKeptText modeRaw, submodeRaw;  // as the file wrote them
    bool haveMode = false;
    TKeptText rstSent, rstRcvd;  // the reports as written
    std::string state, cnty;
    std::uint8_t section = 0;  // the state of ARRL_SECT
    bool qslSent = false;
};

// Free text of the file in this program's character set: of a UTF-8 file, line by line where
// it can (a line with characters it lacks keeps its bytes); an 8-bit file's is that already.
// A value of a UTF-8 file with 8-bit bytes in it is 8-bit text, every line of it, as its kept
// form and so its export take it: the import of that export reads the same text.
// The converted text goes to scratch.
bool isAscii(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

std::string_view localText(TImportContext& ctx, const TADIFTag& tag, std::string_view value, std::string& scratch)
{
    if (tag.ascii || !ctx.FileIsUtf8() || isAscii(value))
        return value;
    std::string kept, converted;
    KeptValueFromFile(value, true, kept);
    Utf8LinesToWin1252(kept, converted);
    scratch.swap(converted);
    return scratch;
}

// A plain decimal with its point moved places to the left ("14070000", 6 gives "14.070000");
// "" for any other text.
std::string shiftedDecimal(std::string_view text, int places)
{
    text = Trim(text);
    std::string digits;
    std::size_t point = std::string_view::npos;
    for (char c : text) {
        if (c == '.' && point == std::string_view::npos)
            point = digits.size();
        else if (c >= '0' && c <= '9')
            digits += c;
        else
            return {};
    }
    if (digits.empty())
        return {};
    if (point == std::string_view::npos)
        point = digits.size();
    const std::size_t n = static_cast<std::size_t>(places);
    if (point < n + 1) {
        digits.insert(0, n + 1 - point, '0');
        point = n + 1;
    }
    point -= n;
    std::size_t lead = 0;  // no zeros before the units digit
    while (lead + 1 < point && digits[lead] == '0')
        ++lead;
    std::string r = digits.substr(lead, point - lead);
    if (point < digits.size())
        r += '.' + digits.substr(point);
    return r;
}

// FREQ is in MHz, but some programs write Hz (Cloudlog: 14070000) or kHz (14200). A value that
// lies in Hz or kHz on a band (the record's BAND first), where in MHz it does not, is that
// frequency, and mhz becomes it (otherBand: it lies on another band than BAND, which then
// stands); 472000 Hz of 630 m is not
// a frequency of ADIF's submillimetre band. Any other value stays as it is. adif and adifBand
// become the ADIF band of the frequency taken and its band number.
std::string frequencyInMHz(const std::string& text, double& mhz, const char* band, const char*& adif, int& adifBand,
                           bool& otherBand)
{
    otherBand = false;
    adif = AdifBandOfFrequency(mhz, &adifBand);
    if (band[0] ? std::strcmp(adif, band) == 0 : adif[0] || BandFromFrequency(mhz * 1000.0) != 0)
        return text;
    // On the record's BAND first; else on any band, as a satellite's downlink lies on another
    // band than its uplink's BAND.
    for (bool anyBand : {false, true})
        for (int places : {6, 3}) {
            std::string t = shiftedDecimal(text, places);
            double v = 0;
            if (t.empty() || !ReadReal(t, v))
                continue;
            int onBand = 0;
            const char* on = AdifBandOfFrequency(v, &onBand);
            if (on[0] && (anyBand || !band[0] || std::strcmp(on, band) == 0)) {
                otherBand = anyBand && band[0];
                mhz = v;
                adif = on;
                adifBand = onBand;
                return t;
            }
        }
    return text;
}

// True when the note text's first line is the line (the one line an export reads as the
// frequency).
bool firstLineIs(std::string_view text, std::string_view line)
{
    return text.substr(0, line.size()) == line && (text.size() == line.size() || text[line.size()] == '|');
}

// Whether six digits HHMMSS are the time of day.
bool sameTime(std::string_view digits, std::int32_t seconds)
{
    const int parts[3] = {seconds / 3600, (seconds / 60) % 60, seconds % 60};
    for (int i = 0; i < 3; ++i)
        if (digits[static_cast<std::size_t>(2 * i)] != '0' + parts[i] / 10 ||
            digits[static_cast<std::size_t>(2 * i + 1)] != '0' + parts[i] % 10)
            return false;
    return true;
}

// Bit 7 of each byte of w that equals b; exact up to the first such byte, which is all that the
// tag scanner looks at.
inline std::uint64_t ByteIs(std::uint64_t w, char b)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const std::uint64_t x = w ^ (ones * static_cast<unsigned char>(b));
    return (x - ones) & ~x & highs;
}

// The eight characters of w with 'a'..'z' upper-cased and every other byte as it was.
inline std::uint64_t UpperAscii8(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const std::uint64_t low7 = w & ~highs;
    const std::uint64_t atLeastA = low7 + ones * (0x80 - 'a');
    const std::uint64_t aboveZ = low7 + ones * (0x80 - 'z' - 1);
    const std::uint64_t lower = atLeastA & ~aboveZ & ~w & highs;
    return w ^ (lower >> 2);
}

// The fields the reader knows by name. Those up to kGivenBack are the fields whose values the
// QSO record, its notes and its kept values give back as the file had them (their number is
// their bit in TImportContext::SeenMask); the reader keeps every other field whole beside the
// record. Some given back are kept too where the record cannot hold a value (an 8-character
// grid, a QSL_RCVD of R). ARRL_SECT, DXCC and TIME_OFF are kept and read as well; the fields
// of a header, in a file whose records start at once, are not the QSO's (tagHeader).
enum TTagField : int {
    tagCall, tagQsoDate, tagTimeOn, tagBand, tagMode, tagSubmode, tagFreq, tagRstSent, tagRstRcvd, tagSrx, tagState,
    tagCnty, tagCqz, tagGridsquare, tagIota, tagQslSent, tagQslsDate, tagQslRcvd, tagName, tagQth, tagAddress,
    tagQslVia, tagNotes, tagComment, tagTenTen, tagPropMode, tagAppKorvalMode, tagAppKorvalErrors, tagEor, tagEoh,
    kGivenBack,
    tagArrlSect = kGivenBack, tagDxcc, tagTimeOff,
    tagOther,   // kept whole, not read
    tagHeader,  // neither
};
static_assert(kGivenBack <= 64);

// The first eight characters of a name as one number (zeros after a shorter one), as
// TADIFTag::nameText holds them.
constexpr std::uint64_t nameWord(std::string_view name)
{
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < name.size() && i < 8; ++i)
        w |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return w;
}

constexpr std::pair<std::string_view, TTagField> kKnownNames[] = {
    {"CALL", tagCall}, {"QSO_DATE", tagQsoDate}, {"TIME_ON", tagTimeOn}, {"BAND", tagBand}, {"MODE", tagMode},
    {"SUBMODE", tagSubmode}, {"FREQ", tagFreq}, {"RST_SENT", tagRstSent}, {"RST_RCVD", tagRstRcvd}, {"SRX", tagSrx},
    {"STATE", tagState}, {"CNTY", tagCnty}, {"CQZ", tagCqz}, {"GRIDSQUARE", tagGridsquare}, {"IOTA", tagIota},
    {"QSL_SENT", tagQslSent}, {"QSLSDATE", tagQslsDate}, {"QSL_RCVD", tagQslRcvd}, {"NAME", tagName}, {"QTH", tagQth},
    {"ADDRESS", tagAddress}, {"QSL_VIA", tagQslVia}, {"NOTES", tagNotes}, {"COMMENT", tagComment},
    {"TEN_TEN", tagTenTen}, {"PROP_MODE", tagPropMode}, {"APP_KORVAL_MODE", tagAppKorvalMode},
    {"APP_KORVAL_ERRORS", tagAppKorvalErrors}, {"EOR", tagEor}, {"EOH", tagEoh}, {"ARRL_SECT", tagArrlSect},
    {"DXCC", tagDxcc}, {"TIME_OFF", tagTimeOff}, {"ADIF_VER", tagHeader}, {"PROGRAMID", tagHeader},
    {"PROGRAMVERSION", tagHeader}, {"CREATED_TIMESTAMP", tagHeader}};

// The known names in a table of one probe: a slot by the name's first eight characters and its
// length, with a multiplier that gives every known name a slot of its own (found when the
// program is built).
struct TNameSlot {
    std::uint64_t word = 0;
    const char* name = nullptr;
    std::uint8_t length = 0;
    std::uint8_t field = tagOther;
};
struct TNameTable {
    std::uint64_t multiplier = 0;
    std::array<TNameSlot, 256> slots{};
};
constexpr std::size_t nameSlot(std::uint64_t word, std::size_t length, std::uint64_t multiplier)
{
    return static_cast<std::size_t>(((word + length) * multiplier) >> 56);
}
constexpr TNameTable makeNameTable()
{
    for (std::uint64_t m = 0x9E3779B97F4A7C15ull;; m += 0xD6E8FEB86659FD92ull) {
        TNameTable t;
        t.multiplier = m;
        bool distinct = true;
        for (const auto& [name, field] : kKnownNames) {
            TNameSlot& slot = t.slots[nameSlot(nameWord(name), name.size(), m)];
            if (slot.name) {
                distinct = false;
                break;
            }
            slot = {nameWord(name), name.data(), static_cast<std::uint8_t>(name.size()), static_cast<std::uint8_t>(field)};
        }
        if (distinct)
            return t;
    }
}
constexpr TNameTable kNameTable = makeNameTable();

// The field of a tag's name (read into TADIFTag::nameText, which has room for eight bytes
// whatever the name's length).
TTagField adifField(const TADIFTag& tag)
{
    const std::string_view name = tag.name;
    const std::size_t n = name.size();
    std::uint64_t w;
    std::memcpy(&w, tag.nameText, 8);
    if (n < 8)
        w &= (std::uint64_t(1) << (8 * n)) - 1;
    const TNameSlot& slot = kNameTable.slots[nameSlot(w, n, kNameTable.multiplier)];
    if (slot.word == w && slot.length == n && (n <= 8 || std::memcmp(name.data() + 8, slot.name + 8, n - 8) == 0))
        return static_cast<TTagField>(slot.field);
    return n >= 7 && (w & 0x00FFFFFFFFFFFFFFull) == nameWord("USERDEF") ? tagHeader : tagOther;
}

// A field the record holds once (one of those up to kGivenBack), given again with another value in
// the same record: the later value stands and the earlier one is kept nowhere, which the summary
// names. The end of the record is no such field. False for a field given again with the same
// value: it is the same field, read once.
bool noteRepeated(TTagField index, const TADIFTag& tag, TImportContext& ctx)
{
    // COMMENT given again adds to the note, as a line of its own.
    constexpr std::uint64_t again = std::uint64_t(1) << tagEor | std::uint64_t(1) << tagEoh | std::uint64_t(1) << tagComment;
    if (index >= kGivenBack)
        return true;
    const std::uint64_t bit = std::uint64_t(1) << index;
    if (again & bit)
        return true;
    const std::string_view value = tag.whole;
    std::string_view& seen = ctx.SeenValues[static_cast<std::size_t>(index)];
    if (ctx.SeenMask & bit) {
        if (seen == value)
            return false;
        ++ctx.Count.NotKept[std::string(tag.name)];
        // What was kept of the earlier value goes with it.
        ctx.Kept.Remove(tag.name);
    }
    ctx.SeenMask |= bit;
    // A value as it stands in the file is looked at there; another (its line breaks turned into
    // bars) is copied, as the next tag reads over it.
    if (value.data() == tag.raw.data()) {
        seen = value;
    } else {
        std::string& copy = ctx.SeenCopies[static_cast<std::size_t>(index)];
        copy.assign(value);
        seen = copy;
    }
    return true;
}

// A value in the kept form (UTF-8); whether the file is UTF-8 is found out only for a value that
// needs it (one with a byte above 127).
void keptForm(TImportContext& ctx, const TADIFTag& tag, std::string& out)
{
    if (tag.ascii)
        out.assign(tag.raw);
    else
        KeptValueFromFile(tag.raw, ctx.FileIsUtf8(), out);
}

void keepText(TImportContext& ctx, const TADIFTag& tag, TKeptText& out)
{
    if (tag.ascii) {
        out.text = tag.raw;
    } else {
        KeptValueFromFile(tag.raw, ctx.FileIsUtf8(), out.own);
        out.text = out.own;
    }
}

// Kept as the file wrote it (in UTF-8). A field given again with another value: the earlier
// value is kept nowhere, which the summary names.
void keepField(TImportContext& ctx, std::string_view name, std::string_view raw, bool ascii)
{
    std::string_view value = raw;
    if (!ascii) {
        KeptValueFromFile(raw, ctx.FileIsUtf8(), ctx.KeptScratch);
        value = ctx.KeptScratch;
    }
    if (ctx.Kept.Set(name, value))
        ++ctx.Count.NotKept[std::string(name)];
}

void keepField(TImportContext& ctx, const TADIFTag& tag)
{
    keepField(ctx, tag.name, tag.raw, tag.ascii);
}

// Kept where the record does not give the value back as the file wrote it; else what an earlier
// one in the record kept goes.
void keepUnlessGivenBack(TImportContext& ctx, const TADIFTag& tag, bool givenBack)
{
    if (givenBack)
        ctx.Kept.Remove(tag.name);
    else
        keepField(ctx, tag);
}

// A text the record holds in room characters: kept whole where it is longer, or where the file
// wrote it over several lines.
void keepUnlessHeld(TImportContext& ctx, const TADIFTag& tag, std::string_view held, std::size_t room)
{
    keepUnlessGivenBack(ctx, tag, held.size() <= room && tag.raw.size() == tag.whole.size());
}

} // namespace

void ReadADIFTag(TImportContext& ctx, TADIFTag& tag)
{
    tag.name = {};
    tag.value = {};
    tag.whole = {};
    tag.raw = {};
    tag.ascii = true;
    const char* d = ctx.Data.data();
    const std::size_t n = ctx.Data.size();
    std::size_t p = ctx.Pos;
    if (p >= n)
        return;
    // The next tag mostly follows its value at once or after a line break.
    if (d[p] == '<' || (p + 1 < n && d[p + 1] == '<')) {
        p += d[p] == '<' ? 1 : 2;
    } else {
        const void* lt = std::memchr(d + p, '<', n - p);
        if (!lt) {
            ctx.Pos = n;
            return;
        }
        p = static_cast<std::size_t>(static_cast<const char*>(lt) - d) + 1;
    }
    char c = 0;
    bool closed = false;
    char* upper = tag.nameText;  // no tag name is longer; a stray '<' must not collect the file
    std::size_t k = 0;
    // Eight characters at a time up to the first ':', '>' or line break, which the loop below
    // then takes one by one.
    while (p + 8 <= n && k + 8 <= sizeof tag.nameText) {
        std::uint64_t w;
        std::memcpy(&w, d + p, 8);
        // ':' and '>' differ in bit 2 only, '\r' and '\n' in the low three bits: two tests
        // find all four. The other control characters they also stop at go one by one below.
        constexpr std::uint64_t bit2 = 0x0404040404040404ull, low3 = 0x0707070707070707ull;
        const std::uint64_t stop = ByteIs(w | bit2, '>') | ByteIs(w | low3, 0x0F);
        const std::uint64_t up = UpperAscii8(w);
        std::memcpy(upper + k, &up, 8);
        if (stop) {
            const unsigned shift = static_cast<unsigned>(__builtin_ctzll(stop)) & ~7u;
            k += shift / 8;
            p += shift / 8;
            // Mostly the ':' or '>' that ends the name, taken from the word read.
            const char ch = static_cast<char>(w >> shift);
            if ((ch | 4) == '>') {
                c = ch;
                closed = true;
                ++p;
            }
            break;
        }
        k += 8;
        p += 8;
    }
    while (!closed && p < n) {
        char ch = d[p++];
        if (ch == ':' || ch == '>') {
            c = ch;
            closed = true;
            break;
        }
        if (ch == '\r' || ch == '\n' || k == sizeof tag.nameText)
            continue;
        upper[k++] = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    }
    tag.name = std::string_view(upper, k);
    std::size_t len = 0;
    // The length is mostly one or two digits closed by '>'.
    if (closed && c == ':' && p + 3 <= n && d[p] >= '0' && d[p] <= '9') {
        if (d[p + 1] == '>') {
            len = static_cast<std::size_t>(d[p] - '0');
            p += 2;
            c = '>';
        } else if (d[p + 1] >= '0' && d[p + 1] <= '9' && d[p + 2] == '>') {
            len = static_cast<std::size_t>(d[p] - '0') * 10 + static_cast<std::size_t>(d[p + 1] - '0');
            p += 3;
            c = '>';
        }
    }
    if (closed && c == ':') {
        closed = false;
        while (p < n) {
            char ch = d[p++];
            if (ch == ':' || ch == '>') {
                c = ch;
                closed = true;
                break;
            }
            if (ch >= '0' && ch <= '9' && len < 100000000)
                len = len * 10 + static_cast<std::size_t>(ch - '0');
        }
        if (closed && c == ':') {
            closed = false;
            if (p < n)
                ++p;  // the type letter, not looked at
            if (p < n) {
                c = d[p++];
                closed = true;
            }
        }
    }
    if (closed && c == '>' && len >= 1) {
        std::size_t end = len < n - p ? p + len : n;
        std::size_t take = end - p;
        const char* v = d + p;
        std::size_t plain = 0;  // the bytes before the first line break
        std::uint64_t high = 0;  // bit 7 of the value's bytes looked at
        while (plain < take) {
            if (p + plain + 8 <= n) {
                std::uint64_t w;
                std::memcpy(&w, v + plain, 8);
                high |= take - plain >= 8 ? w : w & ((std::uint64_t(1) << (8 * (take - plain))) - 1);
                const std::uint64_t lineBreak = ByteIs(w, '\n') | ByteIs(w, '\r');
                if (lineBreak) {
                    plain += static_cast<std::size_t>(__builtin_ctzll(lineBreak)) / 8;
                    break;
                }
                plain += 8;
            } else {
                high |= static_cast<unsigned char>(v[plain]);
                if (v[plain] == '\n' || v[plain] == '\r')
                    break;
                ++plain;
            }
        }
        if (plain > take)
            plain = take;
        tag.raw = std::string_view(v, take);
        if (plain == take) {
            // The common case: the value as it stands in the file.
            tag.whole = std::string_view(v, take);
            tag.ascii = (high & 0x8080808080808080ull) == 0;
        } else {
            std::string& text = tag.text;
            text.clear();
            tag.ascii = true;
            for (std::size_t i = 0; i < take; ++i) {
                char ch = v[i];
                tag.ascii = tag.ascii && static_cast<unsigned char>(ch) < 0x80;
                if (ch == '\r')
                    continue;
                text += ch == '\n' ? '|' : ch;
            }
            tag.whole = text;
        }
        tag.value = tag.whole.substr(0, kMaxValue);
        p = end;
    }
    ctx.Pos = p;
}

bool SkipADIFHeader(TImportContext& ctx)
{
    TADIFTag tag;
    for (;;) {
        ReadADIFTag(ctx, tag);
        const std::string_view name = tag.name;
        if (name == "EOH")
            return true;
        if (name.empty() && ctx.AtEnd())
            return false;
    }
}

bool ImportADIFRecord(TImportContext& ctx)
{
    TQsoRecord& q = ctx.Qso;
    q.RstSent = 65535;
    q.RstRcvd = 65535;
    q.Mode = 0;
    TRecordTags bm;
    TADIFTag tag;
    std::string converted;  // a value in this program's character set
    std::string_view timeOn;  // TIME_ON as the file wrote it
    std::string_view qslSentDate;  // QSLSDATE as the file wrote it
    bool sawRstSent = false, sawRstRcvd = false, sawQslRcvd = false;
    bool sawEor = false;
    int comments = 0;  // COMMENT fields of the record
    for (;;) {
        ReadADIFTag(ctx, tag);
        const std::string_view name = tag.name, value = tag.value;
        if (name.empty()) {
            if (ctx.AtEnd())
                break;
            continue;
        }
        // A zero-length value is a field the record does not have; only an empty report is
        // read (as "no report").
        if (value.empty() && name != "EOR" && name != "RST_SENT" && name != "RST_RCVD")
            continue;
        const TTagField field = adifField(tag);
        if (field == tagOther || field == tagArrlSect || field == tagDxcc || field == tagTimeOff)
            keepField(ctx, tag);
        else if (!noteRepeated(field, tag, ctx))
            continue;
        if (!tag.ascii && field != tagHeader && KeptAs8BitText(tag.raw, ctx.FileIsUtf8()))
            ++ctx.Count.ReadAs8Bit[std::string(name)];
        switch (field) {
        case tagArrlSect:
            // Given again, the later value stands, as it does in the kept field the export
            // writes: the state of an earlier one would not come back.
            bm.section = sectionState(value);
            break;
        case tagAppKorvalMode:
            bm.ownMode = value;
            break;
        case tagAppKorvalErrors:
            // Whole: a value cut at its limit may end in the middle of a UTF-8 character. The
            // items lead the note on its first line: a line break in them is a blank there, as
            // in the import's own items.
            ctx.FileErrors = localText(ctx, tag, tag.whole, converted);
            std::replace(ctx.FileErrors.begin(), ctx.FileErrors.end(), '|', ' ');
            break;
        case tagBand: {
            keepText(ctx, tag, bm.bandRaw);
            bm.haveBand = true;
            const char* adif = AdifBandCanonical(value, &bm.band);
            bm.bandName = adif;
            bm.adifBand = bm.band == 0 ? adif : "";
            if (adif[0]) {
                bm.haveBadBand = false;
                break;
            }
            // "20M", "70cm": the unit letters go with the blanks.
            const std::string_view v = TrimRight(value, " CMcm");
            int b = v.empty() ? 0 : BandFromKey(v);
            if (b == 0 && isSatelliteName(value))
                b = SatBand;
            if (b == 0) {
                bm.haveBadBand = true;
                bm.badBand = value;
            }
            bm.band = b;
            break;
        }
        case tagCall: {
            // In this program's character set, as the export's UTF-8 reads back.
            const std::string_view call = localText(ctx, tag, tag.whole, converted);
            // A call given again in the record decides anew whether the QSO counts.
            q.Flags |= qfValidForAwards;
            NormalizeImportCall(call, ctx);
            // The record holds 12 characters in upper case with "/" between its parts: a longer
            // call, or one written otherwise ("g5o", "K1AB-P"), is kept as the file wrote it.
            keepUnlessGivenBack(ctx, tag, Trim(call) == q.Call.view() && tag.raw.size() == tag.whole.size());
            break;
        }
        case tagCqz: {
            // The digits of the value's first 255 characters of this program's set: cut in the
            // bytes of the file, a value of 8-bit text would give other digits than its export in
            // UTF-8, which is longer.
            int z = DigitsValue(localText(ctx, tag, tag.whole, converted).substr(0, kMaxValue));
            keptForm(ctx, tag, ctx.FileZone);
            if (z > 40) {
                ctx.ReportSimpleError(fiZone, tag.whole);
                z = 0;
            }
            ctx.ImpZone = static_cast<std::uint8_t>(z);
            break;
        }
        case tagComment: {
            // The note's text of the kept form (UTF-8, whatever the file).
            std::string raw;
            keptForm(ctx, tag, raw);
            appendNote(ctx.Note[1], KeptNoteText(raw, converted));
            AppendKeptLine(ctx.FileCommentRaw, raw);
            ++comments;
            break;
        }
        case tagCnty:
            // Whole, as its kept form, which the export writes, reads again.
            bm.cnty = localText(ctx, tag, tag.whole, converted);
            keptForm(ctx, tag, ctx.FileCounty);
            break;
        case tagDxcc:
            // Whole, as the error item names it (as the kept form has it).
            ImportPrefix(tag.whole, ctx);
            break;
        case tagEor:
            sawEor = true;
            break;
        case tagFreq:
            bm.freq = value;
            keepText(ctx, tag, bm.freqRaw);
            break;
        case tagGridsquare: {
            // An 8- or 10-character locator is stored to the field's 6 characters.
            std::string g = FormatGridLocator(value.substr(0, 6));
            // One the record cannot take leaves it without (the earlier one given in the
            // record stands no more).
            if (IsValidGrid(g)) {
                q.Grid = g;
            } else {
                q.Grid.clear();
                ctx.ReportSimpleError(fiGrid, tag.whole);
            }
            // The whole locator, where the record holds only its start or none of it, or
            // writes it otherwise.
            keepUnlessGivenBack(ctx, tag, value.size() <= 6 && IsValidGrid(g) && g == value);
            break;
        }
        case tagIota:
            NormalizeImportIota(tag.whole, q.Iota, ctx);  // whole, as its error item names it
            keepUnlessGivenBack(ctx, tag, !q.Iota.empty());
            break;
        case tagMode:
            bm.mode = value;
            keepText(ctx, tag, bm.modeRaw);
            bm.haveMode = true;
            break;
        case tagName:
        case tagNotes:
        case tagQth:
        case tagQslVia:
        case tagAddress:
            keepField(ctx, tag);
            break;
        case tagPropMode: {
            std::string_view t = Trim(value);
            bm.satellite = t.size() == 3 && (t[0] | 32) == 's' && (t[1] | 32) == 'a' && (t[2] | 32) == 't';
            keepUnlessGivenBack(ctx, tag, bm.satellite && value == "SAT");  // SAT is the satellite band's own
            break;
        }
        case tagQsoDate:
            ParseADIFDate(fiDate, tag.whole, q.Date, ctx);
            break;
        case tagQslRcvd:
            sawQslRcvd = true;
            q.Flags &= static_cast<std::uint8_t>(~qfQslReceived);
            if (value[0] == 'Y' || value[0] == 'y')
                q.Flags |= qfQslReceived;
            // The record tells only Y from N; a card requested (R), ignored (I), ... is kept.
            keepUnlessGivenBack(ctx, tag, value == "Y" || value == "N");
            break;
        case tagQslSent:
            // "R" is a card requested, not one sent: only "Y" says the card went out.
            bm.qslSent = value[0] == 'Y' || value[0] == 'y';
            keepUnlessGivenBack(ctx, tag, value == "Y");
            break;
        case tagQslsDate:
            ParseADIFDate(fiQslDate, tag.whole, q.QslSentDate, ctx);
            qslSentDate = tag.raw;
            break;
        case tagRstSent:
            sawRstSent = true;
            keepText(ctx, tag, bm.rstSent);
            ParseImportRst(fiRstS, tag.whole, bm.rstSent.text, q.RstSent, ctx);
            break;
        case tagRstRcvd:
            sawRstRcvd = true;
            keepText(ctx, tag, bm.rstRcvd);
            ParseImportRst(fiRstR, tag.whole, bm.rstRcvd.text, q.RstRcvd, ctx);
            break;
        case tagSrx: {
            // The record holds four characters (of this program's set: "00‰" are three).
            const std::string_view exchange = localText(ctx, tag, tag.whole, converted);
            q.Exchange = exchange;
            keepUnlessHeld(ctx, tag, exchange, 4);
            break;
        }
        case tagState:
            bm.state = localText(ctx, tag, Trim(tag.whole), converted);  // whole, as CNTY
            keptForm(ctx, tag, ctx.FileState);
            break;
        case tagSubmode:
            bm.submode = value;
            keepText(ctx, tag, bm.submodeRaw);
            break;
        case tagTimeOn:
            // A time that does not read is named in the error item; the record's time goes
            // back out then.
            timeOn = tag.raw;
            if (ParseImportTime(value, q.Time, ctx)) {
                ctx.ReportImportError(fiTime, tag.whole);
                timeOn = {};
            }
            break;
        case tagTimeOff:
            if (q.Time == -1 && ParseImportTime(value, q.Time, ctx))
                ctx.ReportImportError(fiTime, tag.whole);
            break;
        case tagTenTen: {
            // The record holds eight characters of this program's set, as SRX its four.
            const std::string_view tenTen = localText(ctx, tag, tag.whole, converted);
            q.CustAwdId = "1010";
            q.CustAwdVal = tenTen;
            keepUnlessHeld(ctx, tag, tenTen, 8);
            break;
        }
        case tagEoh:
        case tagOther:
        case tagHeader:
            break;
        }
        if (sawEor)
            break;
    }
    if (!sawEor)
        return true;
    // A comment given again: the note's text as the joined kept comment gives it (a character
    // cut off at the end of an earlier one is 8-bit text there), which the import of the export
    // reads.
    if (comments > 1) {
        ctx.Note[1].assign(KeptNoteText(ctx.FileCommentRaw, converted));
        ctx.Note[1] += '|';
    }

    TKeptFieldsBuilder& kept = ctx.Kept;
    resolveStateAndCounty(bm.state, bm.cnty, bm.section, ctx);
    ctx.FreqGiven = !bm.freq.empty();
    // FREQ: a line of the QSO note (first, unless the comment's first line is the same), and the band
    // of the frequency. A frequency of an ADIF band that the band table lacks files the QSO under
    // band 0 with that band kept; one outside ADIF's bands takes the table's widened edges.
    int freqBand = 0;
    bool freqKnown = false, badFreq = false;
    const char* freqAdifBand = "";
    const char* freqAdif = "";  // the ADIF band of a FREQ the QSO keeps
    if (!bm.freq.empty()) {
        double mhz = 0;
        const bool readable = ReadReal(bm.freq, mhz);
        // The frequency in MHz, as ADIF has it: a FREQ in Hz or kHz becomes its MHz text.
        const char* adif = "";
        int adifBand = 0;
        bool otherBand = false;
        std::string freq = readable ? frequencyInMHz(bm.freq, mhz, bm.bandName, adif, adifBand, otherBand) : bm.freq;
        // A satellite's frequency in MHz on another band than its BAND: the downlink, kept so.
        if (readable && bm.satellite && bm.bandName[0] && adif[0] && std::strcmp(adif, bm.bandName) != 0)
            otherBand = true;
        const bool onSomeBand = readable && (adif[0] || BandFromFrequency(mhz * 1000.0) != 0);
        // A value that is no frequency of any band (a negative one), or one on another band than
        // BAND (a satellite's downlink), is kept as the file has it: read again it gives the same.
        if (!onSomeBand || otherBand)
            kept.Set("FREQ", bm.freqRaw.text);
        if (!ctx.Filter.FilterFreq && onSomeBand && !otherBand) {
            // The comment's first line when it is that line already; a later line of the
            // comment that reads so is no frequency the export would find.
            std::string line = "Freq=" + freq;
            if (!firstLineIs(ctx.Note[1], line)) {
                line += '|';
                ctx.Note[1].insert(0, line);
                ctx.FreqLeadsNote = true;
            }
        }
        bm.freq.swap(freq);
        if (readable && !otherBand) {
            freqAdif = adif;
            freqBand = adifBand;
            if (!adif[0])
                freqBand = BandFromFrequency(mhz * 1000.0);
            freqKnown = freqBand != 0 || adif[0];
            if (freqBand == 0 && adif[0])
                freqAdifBand = adif;
        }
        badFreq = !freqKnown && !otherBand;
    }
    // Band: the satellite propagation mode, else a readable FREQ, else BAND.
    int band = 0;
    const char* keptBand = "";
    bool fileBandAside = false;
    if (bm.satellite) {
        band = SatBand;
        // A satellite QSO is on the satellite band; its ADIF band goes with it (its frequency
        // may be the downlink's, on another band), or that of its frequency.
        keptBand = bm.bandName[0] ? bm.bandName : freqAdif;
        // The file's BAND goes back out as the file wrote it ("20M" beside a microwave FREQ,
        // exported beside PROP_MODE SAT), also one that no table knows: no error of a QSO whose
        // band the satellite gives.
        fileBandAside = bm.haveBand;
    } else if (freqKnown) {
        band = freqBand;
        keptBand = freqAdifBand;
        // A BAND that names another band than the frequency's (6m beside 54.000001 MHz, which is
        // ADIF's 5 m), or none: the frequency decides the QSO's band, and the file's BAND goes
        // back out as it was written.
        const bool sameBand = bm.bandName[0] && freqAdif[0] ? std::strcmp(bm.bandName, freqAdif) == 0
                                                           : bm.band != 0 && bm.band == freqBand;
        fileBandAside = bm.haveBand && !sameBand;
    } else if (bm.band != 0) {
        band = bm.band;
        // On the satellite band by the file's own word for it, with another propagation mode:
        // the export writes both as the file gave them (PROP_MODE SAT would drop the file's).
        if (band == SatBand && kept.Find("PROP_MODE"))
            kept.Set("BAND", bm.bandRaw.text);
    } else if (bm.adifBand[0]) {
        keptBand = bm.adifBand;
    }
    if (band == 0 && !keptBand[0] && (bm.haveBadBand || badFreq)) {
        if (bm.haveBadBand)
            ctx.ReportImportError(fiBand, bm.badBand);
        if (badFreq)
            ctx.ReportImportError(fiBand, bm.freq);
        band = ctx.Settings.DefaultBand;
    }
    q.Band = static_cast<std::uint8_t>(band);
    // Never filed on a band it was not on: no band, and ADIF's band for the export.
    if (keptBand[0])
        kept.Set("BAND", keptBand);
    if (fileBandAside)
        kept.Set("BAND", bm.bandRaw.text);
    // The note filter Frequency keeps the frequency out of the note, not out of the log.
    if (ctx.Filter.FilterFreq && freqKnown)
        kept.Set("FREQ", bm.freq);
    // Mode: MODE with SUBMODE, or this program's own mode where ADIF has none of its own. A mode
    // the table cannot tell (FT8, PSK63, USB) or files under another (MTONE, FSK) is filed under
    // its group's table mode, and the file's MODE and SUBMODE are kept.
    const int direct = bm.haveMode && bm.submode.empty() && bm.ownMode.empty() ? DirectAdifMode(bm.mode) : 0;
    if (direct != 0) {
        q.Mode = static_cast<std::uint8_t>(direct);
    } else if (bm.haveMode) {
        const TAdifModeName n = NormalizeAdifMode(bm.mode, bm.submode);
        int mode = AdifModeToMode(n);
        bool own = !bm.ownMode.empty() && ModeFromName(bm.ownMode) != 0;
        if (own)
            mode = ModeFromName(bm.ownMode);
        if (mode == 0) {
            // Named as it goes back out (the kept MODE and SUBMODE), in full: a value of a UTF-8
            // file with 8-bit bytes in it is 8-bit text, every line of it, and so is the item
            // that the import of the export finds again.
            std::string item = std::string(FilterFieldName(fiMode)) + "=";
            item += KeptNoteText(bm.modeRaw.text, converted);
            if (!bm.submode.empty())
                item.append("/").append(KeptNoteText(bm.submodeRaw.text, converted));
            ctx.AddLocalToNote(std::move(item));
            mode = ctx.Settings.DefaultMode;
            // Filed under the default mode: the file's mode goes back out as it wrote it.
            kept.Set("MODE", bm.modeRaw.text);
            if (!bm.submode.empty())
                kept.Set("SUBMODE", bm.submodeRaw.text);
        } else if (!own) {
            const TAdifMode back = ModeToAdif(mode);
            if (!EqualNoCase(bm.mode, back.Mode) || !EqualNoCase(bm.submode, back.Submode)) {
                kept.Set("MODE", bm.modeRaw.text);
                if (!bm.submode.empty())
                    kept.Set("SUBMODE", bm.submodeRaw.text);
            }
        }
        q.Mode = static_cast<std::uint8_t>(mode);
    }

    ctx.ReportEmptyField(fiCallsign, q.Call.empty());
    if (ctx.ReportEmptyField(fiBand, q.Band == 0 && keptBand[0] == 0))
        q.Band = ctx.Settings.DefaultBand;
    if (ctx.ReportEmptyField(fiMode, q.Mode == 0))
        q.Mode = ctx.Settings.DefaultMode;
    if (ctx.ReportEmptyField(fiDate, q.Date == 0))
        q.Date = UtcToday();
    // The DXCC of an entity deleted before the QSO's day names no entity the QSO can be of.
    if (!ctx.DeletedDxcc.empty() && q.Date > ctx.DeletedDxccLastDay)
        ctx.ReportImportError(fiPrefix, ctx.DeletedDxcc);
    if (ctx.ReportEmptyField(fiTime, q.Time == -1))
        q.Time = 0;
    if (q.Group == 0)
        q.Group = ctx.Settings.DefaultGroup;
    // The reports: the record takes the mode's default where the file gave none or one it cannot
    // hold; the file's text goes back out where the record does not give it as written, and a
    // report the file did not have goes back out as none.
    const std::string_view sentText = bm.rstSent.text, rcvdText = bm.rstRcvd.text;
    CheckImportRst(fiRstS, q.RstSent, q.Mode, sentText, ctx);
    CheckImportRst(fiRstR, q.RstRcvd, q.Mode, rcvdText, ctx);
    auto keepReport = [&](const char* tagName, bool given, std::uint16_t report, std::string_view text) {
        // Not given: kept empty beside the mode's default. Given empty: the record's 0 says it
        // (the export writes an empty report for 0, as for a report field the operator emptied).
        if (!given)
            kept.Set(tagName, {});
        else if (text.empty() && report == 0)
            return;
        else if (!text.empty() && !writtenAs(report, text) && ImportedReport(text, q.Mode) == report)
            kept.Set(tagName, text);  // only a text that gives the record's report back
    };
    keepReport("RST_SENT", sawRstSent, q.RstSent, sentText);
    keepReport("RST_RCVD", sawRstRcvd, q.RstRcvd, rcvdText);
    if (!sawQslRcvd)
        kept.Set("QSL_RCVD", {});
    // A card sent without a date is dated as the QSO, as a QSL date set for QSOs without one is;
    // the QSO keeps that the file gave no date, so that the export does not write one.
    if (bm.qslSent && q.QslSentDate == 0) {
        q.QslSentDate = q.Date;
        kept.Set("QSLSDATE", {});
    }
    // A date with another status than Y (N, R...): both go back as the file gave them.
    std::uint16_t sentDay = 0;
    if (!bm.qslSent && q.QslSentDate != 0 && ctx.Kept.Find("QSL_SENT") && DayOfAdifDate(Trim(qslSentDate), sentDay) &&
        sentDay == q.QslSentDate)
        keepField(ctx, "QSLSDATE", qslSentDate, isAscii(qslSentDate));
    // TIME_ON without seconds (or otherwise than as six digits), so that it goes back as written.
    if (!timeOn.empty() && !(timeOn.size() == 6 && q.Time >= 0 && sameTime(timeOn, q.Time)))
        keepField(ctx, "TIME_ON", timeOn, isAscii(timeOn));
    return false;
}

} // namespace korval
