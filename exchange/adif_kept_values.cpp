#include "exchange/adif_kept_values.h"

#include <cstring>

#include "exchange/adif_modes.h"
#include "exchange/import_common.h"
#include "base/day_number.h"
#include "base/string_utils.h"
#include "base/utf8_text.h"
#include "logbook/bands_modes.h"
#include "logbook/qso_data.h"
#include "logbook/qso_record.h"
#include "logbook/report_cells.h"
#include "logbook/report_definitions.h"

#include <algorithm>
#include <cctype>

namespace korval {

bool IsOwnTextTag(std::string_view tag)
{
    switch (tag.size()) {
    case 3: return tag == "QTH";
    case 4: return tag == "NAME";
    case 5: return tag == "NOTES";
    case 7: return tag == "ADDRESS" || tag == "QSL_VIA";
    default: return false;
    }
}

void TAdifKept::Read(const TQsoData* log, const TQsoRecord& q)
{
    fields_.clear();
    fromFile_ = log && TQsoKeptFields::Has(q);
    if (fromFile_)
        log->Fields.Get(q, fields_);
    // Empty as the fixed-field import keeps it; an ADIF file gives no field empty.
    if (const std::string_view* fixed = Find(FixedFileTag); fixed && fixed->empty())
        fromFile_ = false;
}

const std::string_view* TAdifKept::Find(std::string_view tag) const
{
    for (const TKeptField& f : fields_)
        if (f.Tag == tag)
            return &f.Value;
    return nullptr;
}

namespace {

// The tags of a record mostly differ in their length, first or last character.
bool sameTag(const char* at, std::size_t length, std::string_view tag)
{
    return length == tag.size() && (length == 0 || (at[0] == tag[0] && at[length - 1] == tag[length - 1] &&
                                                    std::memcmp(at, tag.data(), length) == 0));
}

} // namespace

void TKeptFieldsBuilder::Clear()
{
    used_ = 0;
    spans_.clear();
    tagBits_ = 0;
}

std::uint64_t TKeptFieldsBuilder::TagBit(std::string_view tag)
{
    if (tag.empty())
        return 1;
    const unsigned h = static_cast<unsigned>(tag.size()) * 7 + static_cast<unsigned char>(tag[0]) * 3 +
                       static_cast<unsigned char>(tag.back()) * 5 + static_cast<unsigned char>(tag[tag.size() / 2]);
    return std::uint64_t(1) << (h % 64);
}

bool TKeptFieldsBuilder::Set(std::string_view tag, std::string_view value)
{
    bool replaced = false;
    const std::uint64_t bit = TagBit(tag);
    for (std::size_t i = 0; (tagBits_ & bit) && i < spans_.size(); ++i) {
        const TSpan& s = spans_[i];
        if (sameTag(bytes_.data() + s.tagAt, s.tagLen, tag)) {
            replaced = std::string_view(bytes_.data() + s.valueAt, s.valueLen) != value;
            spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // Tag and value in one piece: a record's fields are a few short texts, and the buffer keeps
    // its room (and its bytes, which nothing reads) from record to record.
    const std::size_t at = used_;
    used_ += tag.size() + value.size();
    if (used_ > bytes_.size())
        bytes_.resize(std::max(used_, 2 * bytes_.size()));
    char* out = bytes_.data() + at;
    std::memcpy(out, tag.data(), tag.size());
    if (!value.empty())
        std::memcpy(out + tag.size(), value.data(), value.size());
    const auto tagAt = static_cast<std::uint32_t>(at), tagLen = static_cast<std::uint32_t>(tag.size());
    spans_.push_back({tagAt, tagLen, tagAt + tagLen, static_cast<std::uint32_t>(value.size())});
    tagBits_ |= bit;
    return replaced;
}

void TKeptFieldsBuilder::Remove(std::string_view tag)
{
    if (!(tagBits_ & TagBit(tag)))
        return;
    for (std::size_t i = 0; i < spans_.size(); ++i)
        if (sameTag(bytes_.data() + spans_[i].tagAt, spans_[i].tagLen, tag)) {
            spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

bool TKeptFieldsBuilder::Find(std::string_view tag, std::string_view* value) const
{
    if (!(tagBits_ & TagBit(tag)))
        return false;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const TKeptField f = At(i);
        if (f.Tag == tag) {
            if (value)
                *value = f.Value;
            return true;
        }
    }
    return false;
}

TKeptField TKeptFieldsBuilder::At(std::size_t i) const
{
    const TSpan& s = spans_[i];
    const std::string_view b(bytes_);
    return {b.substr(s.tagAt, s.tagLen), b.substr(s.valueAt, s.valueLen)};
}

void TKeptFieldsBuilder::SortByTag()
{
    // The own texts stand together where NAME stands, in the order the file gave them: the
    // callsign note merges them in that order.
    const std::string_view b(bytes_.data(), used_);
    const std::size_t n = spans_.size();
    if (n < 2)
        return;
    struct TKey {
        std::uint64_t prefix;  // the key's first eight bytes, the first the highest
        std::string_view key;
    };
    TKey localKeys[32];
    std::uint32_t localOrder[32];
    TSpan localSpans[32];
    std::vector<TKey> moreKeys;
    std::vector<std::uint32_t> moreOrder;
    std::vector<TSpan> moreSpans;
    TKey* keys = localKeys;
    std::uint32_t* order = localOrder;
    TSpan* sorted = localSpans;
    if (n > std::size(localKeys)) {
        moreKeys.resize(n);
        moreOrder.resize(n);
        moreSpans.resize(n);
        keys = moreKeys.data();
        order = moreOrder.data();
        sorted = moreSpans.data();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view tag = b.substr(spans_[i].tagAt, spans_[i].tagLen);
        const std::string_view key = IsOwnTextTag(tag) ? std::string_view("NAME") : tag;
        std::uint64_t prefix = 0;
        if (key.size() >= 8) {
            std::memcpy(&prefix, key.data(), 8);
            prefix = __builtin_bswap64(prefix);
        } else {
            for (std::size_t k = 0; k < 8; ++k)
                prefix = prefix << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
        }
        keys[i] = {prefix, key};
    }
    // Equal keys (the own texts) keep the file's order: no two fields compare equal.
    auto before = [keys](std::uint32_t a, std::uint32_t c) {
        if (keys[a].prefix != keys[c].prefix)
            return keys[a].prefix < keys[c].prefix;
        if (keys[a].key != keys[c].key)
            return keys[a].key < keys[c].key;
        return a < c;
    };
    // The records of a file mostly give the same fields in the same order: taken in the order
    // the last record's sorted into, they are mostly in order already, and the insertion sort
    // below only checks that.
    const bool asLast = lastOrder_.size() == n;
    for (std::size_t i = 0; i < n; ++i)
        order[i] = asLast ? lastOrder_[i] : static_cast<std::uint32_t>(i);
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t v = order[i];
        std::size_t j = i;
        for (; j > 0 && before(v, order[j - 1]); --j)
            order[j] = order[j - 1];
        order[j] = v;
    }
    lastOrder_.assign(order, order + n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = spans_[order[i]];
    std::copy(sorted, sorted + n, spans_.begin());
}

bool TKeptFieldsBuilder::AnyValue() const
{
    for (const TSpan& s : spans_)
        if (s.valueLen > 0)
            return true;
    return false;
}

void TKeptFieldsBuilder::SetInto(TQsoKeptFields& store, TQsoRecord& q) const
{
    std::uint32_t ids[64];
    std::vector<std::uint32_t> more;
    std::uint32_t* out = ids;
    if (spans_.size() * 2 > std::size(ids)) {
        more.resize(spans_.size() * 2);
        out = more.data();
    }
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const TKeptField f = At(i);
        out[2 * i] = store.TagId(f.Tag);
        out[2 * i + 1] = store.ValueIdOfTag(out[2 * i], f.Value);
    }
    store.SetIds(q, out, spans_.size());
}

namespace {

// UTF-8 but for a character cut off at the end (a program that cut the value at a number of
// bytes): the lead byte and fewer of its following bytes than it needs. The place of that lead
// byte, npos for any other value.
std::size_t utf8CutAt(std::string_view value)
{
    std::size_t lead = value.size();
    while (lead > 0 && lead + 4 > value.size() && (static_cast<unsigned char>(value[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return std::string_view::npos;
    const auto c = static_cast<unsigned char>(value[--lead]);
    const std::size_t need = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    std::string ignored;
    return need > value.size() - lead && Utf8ToWin1252(value.substr(0, lead), ignored) != TUtf8Result::NotUtf8
               ? lead
               : std::string_view::npos;
}

bool utf8CutAtEnd(std::string_view value) { return utf8CutAt(value) != std::string_view::npos; }

} // namespace

void AppendKeptLine(std::string& value, std::string_view line)
{
    if (!value.empty()) {
        // A character cut off at the end of the earlier lines ends the value no more: its bytes
        // are 8-bit text, as the import of the joined value reads them.
        const std::size_t cut = utf8CutAt(value);
        if (cut != std::string_view::npos) {
            const std::string tail = Win1252ToUtf8(std::string_view(value).substr(cut));
            value.resize(cut);
            value += tail;
        }
        value += "\r\n";
    }
    value += line;
}

bool KeptAs8BitText(std::string_view value, bool fileIsUtf8)
{
    std::string ignored;
    return fileIsUtf8 && Utf8ToWin1252(value, ignored) == TUtf8Result::NotUtf8 && !utf8CutAtEnd(value);
}

void KeptValueFromFile(std::string_view value, bool fileIsUtf8, std::string& out)
{
    bool ascii = true;
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    std::string ignored;
    if (ascii || Utf8ToWin1252(value, ignored) != TUtf8Result::NotUtf8 || (fileIsUtf8 && utf8CutAtEnd(value))) {
        out.assign(value);
        return;
    }
    // 8-bit text, of an 8-bit file or among the UTF-8 of another.
    out = Win1252ToUtf8(value);
}

std::string_view KeptNoteText(std::string_view value, std::string& scratch)
{
    bool plain = true;
    for (char c : value)
        plain = plain && static_cast<unsigned char>(c) < 0x80 && c != '\r' && c != '\n';
    if (plain)
        return value;
    std::string bars;
    bars.reserve(value.size());
    for (char ch : value)
        if (ch != '\r')
            bars += ch == '\n' ? '|' : ch;
    std::string converted;
    Utf8LinesToWin1252(bars, converted);
    scratch.swap(converted);
    return scratch;
}

void AppendOwnNoteText(std::string& out, const TKeptField& field)
{
    std::string scratch;
    std::string_view text = KeptNoteText(field.Value, scratch);
    if (field.Tag != "NOTES")
        text = Trim(text);
    if (text.empty())
        return;
    if (field.Tag == "QSL_VIA")
        out += "QSLVIA ";
    out.append(text);
    out += '|';
}

namespace {

// A QSO's own texts as its import merged them into the callsign note (before the filter's note
// options), into text.
void qsoNoteText(const TAdifKept& kept, std::string& text)
{
    text.clear();
    for (const TKeptField& f : kept.Fields())
        if (IsOwnTextTag(f.Tag))
            AppendOwnNoteText(text, f);
    if (text.empty())
        return;
    text.pop_back();
    if (text.find("  ") != std::string::npos)
        RemoveDoubleBlanks(text);
}

} // namespace

std::vector<std::string> QsoNoteTexts(const TAdifKept& kept)
{
    std::string text;
    qsoNoteText(kept, text);
    std::vector<std::string> ways;
    if (text.empty())
        return ways;
    ways.push_back(text);
    std::string stripped = text;
    StripKHzFreq(stripped);
    StripImportFrom(stripped);
    RemoveDoubleBlanks(stripped);
    if (stripped != text && !stripped.empty())
        ways.push_back(stripped);
    return ways;
}

namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool sameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}

} // namespace

bool NoteIsQsoTexts(std::string_view note, const TAdifKept& kept, std::string& scratch)
{
    qsoNoteText(kept, scratch);
    return sameNoCase(note, scratch);
}

namespace {

// Between the texts of a note: the blanks an import's merge puts, the bars of line breaks, and
// the slash that joins the note of a log merged in (or of a note file).
bool noteSeparator(char c) { return c == ' ' || c == '|' || c == '/'; }

// Where text stands in note as a whole (between the note's ends or separators), case ignored;
// npos when it does not.
std::size_t wholeAt(std::string_view note, std::string_view text)
{
    if (text.empty())
        return std::string_view::npos;
    for (std::size_t p = 0; p + text.size() <= note.size(); ++p) {
        const std::size_t end = p + text.size();
        if ((p == 0 || noteSeparator(note[p - 1])) && (end == note.size() || noteSeparator(note[end])) &&
            sameNoCase(note.substr(p, text.size()), text))
            return p;
    }
    return std::string_view::npos;
}

// Takes note[p, end) out of the note with one of the separators beside it.
void takeOut(std::string& note, std::size_t p, std::size_t end)
{
    if (p > 0 && noteSeparator(note[p - 1]))
        --p;
    else if (end < note.size() && noteSeparator(note[end]))
        ++end;
    note.erase(p, end - p);
}

} // namespace

namespace {

// The note as one import of the QSOs (in the log's order of their call) merges their texts, each
// in the way given (0: as they were, 1: as the filter's note options leave them): as the import
// merges them now (a text that another holds whole left to that one, a note that a text holds
// whole giving it its place), or as it merged them before (asBefore: each text after the note
// unless the note holds it), as logs of before keep their notes.
std::string mergedAsImported(const std::vector<std::vector<std::string>>& texts, std::size_t way, bool asBefore)
{
    std::vector<std::string_view> chosen;
    for (const std::vector<std::string>& ways : texts)
        if (!ways.empty())
            chosen.push_back(ways[std::min(way, ways.size() - 1)]);
    std::string merged;
    for (const std::string_view text : chosen) {
        if (asBefore) {
            if (!NoteHoldsText(merged, text))
                merged = merged.empty() ? std::string(text) : merged + " " + std::string(text);
            continue;
        }
        const bool inAnother = std::any_of(chosen.begin(), chosen.end(), [text](std::string_view other) {
            return other.size() > text.size() && NoteHoldsText(other, text);
        });
        if (!inAnother)
            MergeNote(merged, 255, text, true);
    }
    if (merged.size() > 255)
        merged.resize(255);
    return merged;
}

} // namespace

std::string TypedNoteText(std::string_view note, const std::vector<std::vector<std::string>>& texts)
{
    std::string rest(note);
    // The note as an import merged the texts, whole: the rest is the operator's. That merge
    // leaves out a text that the note already holds across two others ("A B" then "B C|D" hold
    // "B C|D" of a third QSO), which no text on its own takes out.
    const bool otherWays = std::any_of(texts.begin(), texts.end(), [](const auto& ways) { return ways.size() > 1; });
    for (const bool asBefore : {true, false}) {
        for (std::size_t way = 0; way < (otherWays ? 2u : 1u); ++way) {
            const std::string merged = mergedAsImported(texts, way, asBefore);
            if (const std::size_t p = wholeAt(rest, merged); p != std::string::npos) {
                takeOut(rest, p, p + merged.size());
                return std::string(Trim(rest));
            }
        }
    }
    // The import cuts the note at 255 characters: the last text it merged may end cut short.
    const bool cut = note.size() >= 255;
    // The import merged a text once, however many QSOs gave it; and a text that stands inside
    // a longer one (a QSO with a name, another with the name and a QTH) is taken out after it,
    // so that it does not take the longer one's start.
    std::vector<const std::vector<std::string>*> order;
    for (const std::vector<std::string>& ways : texts) {
        bool again = ways.empty();
        for (const auto* earlier : order)
            again = again || sameNoCase(earlier->front(), ways.front());
        if (!again)
            order.push_back(&ways);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->front().size() > b->front().size(); });
    for (const std::vector<std::string>* text : order) {
        const std::vector<std::string>& ways = *text;
        bool found = false;
        for (const std::string& way : ways) {
            if (const std::size_t p = wholeAt(rest, way); p != std::string::npos) {
                takeOut(rest, p, p + way.size());
                found = true;
                break;
            }
        }
        if (found || !cut)
            continue;
        // The note's last words as the start of the text, the longest such end first.
        for (const std::string& way : ways) {
            for (std::size_t n = std::min(way.size() - 1, rest.size()); n > 0 && !found; --n) {
                const std::size_t p = rest.size() - n;
                if ((p == 0 || noteSeparator(rest[p - 1])) && sameNoCase(std::string_view(rest).substr(p), std::string_view(way).substr(0, n))) {
                    takeOut(rest, p, rest.size());
                    found = true;
                }
            }
            if (found)
                break;
        }
    }
    return std::string(Trim(rest));
}

namespace {

// A frequency in MHz on the QSO's band (the table's, or ADIF's where the table lacks it; any
// band of a satellite QSO).
bool frequencyOnBand(std::string_view text, const TQsoRecord& q)
{
    double mhz = 0;
    if (!ReadReal(text, mhz) || !(mhz > 0))
        return false;
    const char* adif = AdifBandOfFrequency(mhz);
    if (q.Band == SatBand)
        return adif[0] != 0 || BandFromFrequency(mhz * 1000.0) != 0;
    if (q.Band == 0)
        return adif[0] != 0 && BandOfAdifBand(adif) == 0;
    return BandFromFrequency(mhz * 1000.0) == q.Band || (adif[0] && BandOfAdifBand(adif) == q.Band);
}

} // namespace

TQsoNoteParts SplitQsoNote(std::string_view note, const TQsoRecord& q, bool errorLine)
{
    TQsoNoteParts parts;
    std::string_view rest = note;
    if (errorLine && rest.substr(0, 6) == "Error:") {
        const std::size_t bar = rest.find('|');
        parts.Errors = rest.substr(6, bar == std::string_view::npos ? bar : bar - 6);
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    if (rest.substr(0, 5) == "Freq=") {
        const std::size_t bar = rest.find('|');
        const std::string_view value = rest.substr(5, bar == std::string_view::npos ? bar : bar - 5);
        if (frequencyOnBand(value, q)) {
            parts.Freq = value;
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        }
    }
    parts.Comment = rest;
    return parts;
}

std::string SixDigitTime(std::int32_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    const int parts[3] = {(seconds / 3600) % 100, (seconds / 60) % 60, seconds % 60};
    std::string s(6, '0');
    for (int i = 0; i < 3; ++i) {
        s[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + parts[i] / 10);
        s[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + parts[i] % 10);
    }
    return s;
}

bool DayOfAdifDate(std::string_view value, std::uint16_t& day)
{
    day = 0;
    bool ok = value.size() == 8;
    for (std::size_t i = 0; ok && i < 8; ++i)
        ok = value[i] >= '0' && value[i] <= '9';
    TDayNumber d = 0;
    if (ok) {
        const int y = DigitsValue(value.substr(0, 4)), m = DigitsValue(value.substr(4, 2)), dd = DigitsValue(value.substr(6, 2));
        // A year before 1900 would be taken as a two-digit year ("0095" as 1995).
        ok = y >= 1900 && TryEncodeDayNumber(y, m, dd, d) && d != 0;
    }
    if (ok)
        day = d;
    return ok;
}

std::uint16_t ImportedReport(std::string_view text, int mode)
{
    const std::uint16_t def = ModeReportKind(mode) == 1 ? 599 : 59;
    int r = 599;
    if (text != "5NN" && !StrToRst(text, r))
        return def;
    if (r != 0 && !IsValidRst(mode, r))
        return def;
    return static_cast<std::uint16_t>(r);
}

std::string QsoModeText(const TQsoRecord& q, const TAdifKept& kept)
{
    const std::string_view* mode = kept.Find("MODE");
    const std::string_view* submode = kept.Find("SUBMODE");
    const int filed = mode ? AdifModeToMode(*mode, submode ? *submode : std::string_view()) : -1;
    if (mode && (filed == q.Mode || filed == 0)) {
        std::string own(submode && !submode->empty() ? *submode : *mode);
        for (char& c : own)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Another name of the table mode itself (USB for SSB) is shown as the table does.
        if (ModeFromName(own) != q.Mode)
            return own;
    }
    return ModeName(q.Mode);
}

std::string QsoModeText(const TQsoRecord& q, const TQsoData* log) { return QsoModeText(q, TAdifKept(log, q)); }

std::string QsoModeText(const TQsoRecord& q) { return QsoModeText(q, CurrentLog()); }

bool QsoReportGiven(const TQsoRecord& q, const TAdifKept& kept, bool sent)
{
    const std::string_view* text = kept.Find(sent ? "RST_SENT" : "RST_RCVD");
    const std::uint16_t report = sent ? q.RstSent : q.RstRcvd;
    return !(text && text->empty() && report == (ModeReportKind(q.Mode) == 1 ? 599 : 59));
}

std::string QsoReportText(const TQsoRecord& q, const TAdifKept& kept, bool sent)
{
    if (!QsoReportGiven(q, kept, sent))
        return {};
    const std::uint16_t report = sent ? q.RstSent : q.RstRcvd;
    const std::string_view* text = kept.Find(sent ? "RST_SENT" : "RST_RCVD");
    if (text && (text->empty() ? report == 0 : ImportedReport(*text, q.Mode) == report))
        return std::string(*text);
    // A report field left empty holds 0, no report: it goes out empty, as an empty one of a
    // file does ("0" is no report).
    if (report == 0)
        return {};
    return RstToStr(report);
}

std::string QsoReportText(const TQsoRecord& q, bool sent) { return QsoReportText(q, TAdifKept(CurrentLog(), q), sent); }

int ImportedBandOfFrequency(double mhz)
{
    int band = 0;
    return AdifBandOfFrequency(mhz, &band)[0] ? band : BandFromFrequency(mhz * 1000.0);
}

std::string QsoBandText(const TQsoRecord& q, const TQsoData* log)
{
    if (q.Band >= 1 && q.Band <= BandCount)
        return BandName(q.Band);
    // A band the table lacks (60 m, 630 m): the band of the frequency the QSO keeps, which
    // decided it (a BAND the file gave beside it may name another), else the ADIF band it keeps.
    const TAdifKept kept(log, q);
    const TQsoNoteParts parts = SplitQsoNote(NoteText(q.Note), q, kept.NoteLeadsWithErrors());
    // The frequency the export writes: a kept FREQ (or none, kept empty) before a note's line
    // that reads as one, which is then the comment's.
    const std::string_view* keptFreq = kept.Find("FREQ");
    const std::string_view freq = keptFreq ? *keptFreq : parts.Freq;
    double mhz = 0;
    if (const char* band = !freq.empty() && ReadReal(freq, mhz) ? AdifBandOfFrequency(mhz) : ""; band[0])
        return band;
    if (const std::string_view* band = kept.Find("BAND"); band && BandOfAdifBand(*band) == 0)
        return std::string(*band);
    return BandName(q.Band);
}

std::string QsoBandText(const TQsoRecord& q) { return QsoBandText(q, CurrentLog()); }

std::string ListedCellText(int field, const TQsoRecord& q, int row, int noteWidth, const TQsoData& log)
{
    switch (field) {
    case rpfMode: return QsoModeText(q, &log);
    case rpfBand: return QsoBandText(q, &log);
    case rpfRstR: return QsoReportText(q, TAdifKept(&log, q), false);
    case rpfRstS: return QsoReportText(q, TAdifKept(&log, q), true);
    default: return ReportCellText(field, q, row, noteWidth, log);
    }
}

} // namespace korval
