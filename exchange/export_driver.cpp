#include "exchange/export_driver.h"

#include "exchange/adif_kept_values.h"
#include "exchange/adif_modes.h"
#include "exchange/adif_reader.h"
#include "exchange/fixed_reader.h"
#include "exchange/import_common.h"
#include "exchange/translation_table.h"
#include "base/utf8_text.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/configured_formats.h"
#include "logbook/country_db.h"
#include "logbook/position.h"
#include "base/day_number.h"
#include "base/decimal_text.h"
#include "logbook/entry_mode.h"
#include "logbook/progress.h"
#include "logbook/qso_entry.h"
#include "logbook/kept_fields_file.h"
#include "logbook/outside_writes.h"
#include "logbook/qso_data.h"
#include "base/string_utils.h"
#include "platform/atomic_file.h"
#include "platform/message_dlg.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korval {

namespace {

constexpr std::size_t kLineLimit = 80;

class TAdifLine {
public:
    explicit TAdifLine(std::string& out) : out_(out) {}
    // Starts an item of the given width: a new line when it would not fit below 80 characters.
    void Place(std::size_t width)
    {
        std::size_t needed = lineLen_ + (hasItem_ ? 1 : 0) + width;
        if (hasItem_ && needed >= kLineLimit) {
            out_ += "\r\n";
            lineLen_ = 0;
            hasItem_ = false;
        }
        if (hasItem_) {
            out_ += ' ';
            ++lineLen_;
        }
        lineLen_ += width;
        hasItem_ = true;
    }
    void String(std::string_view tag, std::string_view value)
    {
        std::string len = std::to_string(value.size());
        Place(tag.size() + len.size() + value.size() + 3);
        out_ += '<';
        out_.append(tag);
        out_ += ':';
        out_ += len;
        out_ += '>';
        out_.append(value);
    }
    // Free text: UTF-8 in the file, its length in bytes.
    void Text(std::string_view tag, std::string_view value)
    {
        for (char c : value)
            if (static_cast<unsigned char>(c) >= 0x80) {
                String(tag, Win1252ToUtf8(value));
                return;
            }
        String(tag, value);
    }
    void Date(std::string_view tag, std::uint16_t day)
    {
        int y, m, d;
        DecodeDayNumber(day, y, m, d);
        char buf[8];
        digits(buf, y, 4);
        digits(buf + 4, m, 2);
        digits(buf + 6, d, 2);
        Place(tag.size() + 14);
        out_ += '<';
        out_.append(tag);
        out_ += ":8:d>";
        out_.append(buf, 8);
    }
    static void digits(char* p, int v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
    }
    void Flag(std::string_view tag, bool flag)
    {
        Place(tag.size() + 5);
        out_ += '<';
        out_.append(tag);
        out_ += ":1>";
        out_ += flag ? 'Y' : 'N';
    }
    void End()
    {
        // "<eor>" follows the last item without a blank, on a new line only when it must.
        if (hasItem_ && lineLen_ + 5 >= kLineLimit)
            out_ += "\r\n";
        out_ += "<eor>\r\n";
    }

private:
    std::string& out_;
    std::size_t lineLen_ = 0;
    bool hasItem_ = false;
};

std::string stateAbbrev(std::uint8_t state)
{
    TUsStateRecord s;
    return GetState(state, s) ? s.Abbrev : std::string();
}

// Whether a CNTY text ("VA,VIRGINIA BEACH CITY", or the name alone) gives the county in a state
// as the import looks it up. A CNTY of another state ("MA,Bristol" of a QSO in RI) gives the
// county of its name in the QSO's state, as the import made it; a text with no state before its
// comma ("#?,PRIBILOF ISLANDS") was looked up by its name beside a STATE, else whole, as a county
// without its state.
bool cntyGivesCounty(std::string_view cnty, std::uint8_t state, std::uint16_t county)
{
    // As the import read it: line breaks as bars.
    std::string scratch;
    const std::string local(KeptNoteText(cnty, scratch));
    const std::string abbrev = stateAbbrev(state);
    if (local.size() < 3 || local[2] != ',')
        return FindImportCounty(abbrev, local) == county;
    const std::string_view name = std::string_view(local).substr(3);
    if (FindImportCounty(abbrev, name) == county)
        return true;
    return StateNumber(std::string_view(local).substr(0, 2)) == 0 && FindImportCounty(abbrev, local) == county;
}

// Whether a kept value begins with what the import made of it in the record's field of a few
// characters: its bytes, its text in this program's character set, or its bytes with line breaks
// as bars.
bool startsAsRecord(std::string_view kept, std::string_view record)
{
    if (kept.substr(0, record.size()) == record)
        return true;
    std::string scratch;
    if (KeptNoteText(kept, scratch).substr(0, record.size()) == record)
        return true;
    std::string bars;
    for (char c : kept)
        if (c != '\r')
            bars += c == '\n' ? '|' : c;
    return std::string_view(bars).substr(0, record.size()) == record;
}

std::string LowerTag(std::string_view tag)
{
    std::string t(tag);
    for (char& ch : t)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + 32);
    return t;
}

// A kept QSL status says Y as the import reads it: the carriage returns of its line breaks are
// none of the value's characters there ("\rYes" is a card received).
bool keptSaysYes(std::string_view status)
{
    const std::size_t at = status.find_first_not_of('\r');
    return at != std::string_view::npos && (status[at] == 'Y' || status[at] == 'y');
}

TExportViewProvider viewProvider;

// The callsign notes by call for an export, which looks up the call of every QSO: slots of the
// note's number + 1, a tag of its call's hash and where the note's call is, at most half of them
// taken, and before them a bit for each hash of a call with a note (eight bits a note, a table
// that stays in the cache): a call without a note (most of them) mostly costs one look at the
// bits. The QSOs to come are looked up ahead (Ahead), so that the slot and the note are in the
// cache when their QSO's turn comes.
class TNoteTable {
public:
    void Build(const TNotes& notes)
    {
        std::size_t size = 16;
        while (size < static_cast<std::size_t>(notes.Count()) * 2)
            size *= 2;
        slots_.assign(size, {});
        bits_.assign(size / 16, 0);  // 8 bits a note
        for (int i = 0; i < notes.Count(); ++i) {
            const std::string_view call = notes.CallAt(i);
            const std::uint32_t h = Hash(call);
            std::size_t at = h & (size - 1);
            while (slots_[at].note != 0)
                at = (at + 1) & (size - 1);
            slots_[at] = {call.data(), static_cast<std::uint32_t>(i + 1), h, static_cast<std::uint32_t>(call.size())};
            bits_[(h >> 6) & (bits_.size() - 1)] |= std::uint64_t(1) << (h & 63);
        }
    }
    // The note of the call whose Hash is tag; -1 when it has none.
    int Find(std::string_view call, std::uint32_t tag) const
    {
        for (const TSlot* s = first(tag); s && s->note != 0; s = next(s))
            if (s->tag == tag && s->length == call.size() && std::memcmp(s->call, call.data(), call.size()) == 0)
                return static_cast<int>(s->note - 1);
        return -1;
    }
    // Brings the slot of a call (far ahead) or the note in it (near ahead) into the cache.
    void Ahead(std::uint32_t tag, bool near) const
    {
        const TSlot* s = first(tag);
        if (!s)
            return;
        if (!near)
            __builtin_prefetch(s);
        else if (s->note != 0 && s->tag == tag)
            __builtin_prefetch(s->call);
    }
    static std::uint32_t Hash(std::string_view call)
    {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (char c : call)
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        // FNV's low bits, which pick the slot, are mixed from all of its bits: calls differ in
        // their last characters.
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return static_cast<std::uint32_t>(h);
    }

private:
    struct TSlot {
        const char* call = nullptr;  // the note's call, in the note
        std::uint32_t note = 0, tag = 0, length = 0;
    };
    // The first slot of a call of that hash, null when its bit says that no note has it.
    const TSlot* first(std::uint32_t tag) const
    {
        if (slots_.empty() || !(bits_[(tag >> 6) & (bits_.size() - 1)] & (std::uint64_t(1) << (tag & 63))))
            return nullptr;
        return &slots_[tag & (slots_.size() - 1)];
    }
    const TSlot* next(const TSlot* s) const { return s + 1 == slots_.data() + slots_.size() ? slots_.data() : s + 1; }
    std::vector<TSlot> slots_;
    std::vector<std::uint64_t> bits_;
};

// What the operator wrote of a call whose QSOs came from files: its note less the texts every QSO
// of the call in the log (exported or not) gave it from its file.
std::string typedCallNote(const TQsoData& log, std::string_view call, std::string_view note)
{
    std::vector<std::vector<std::string>> texts;
    TQsoRecord first;
    first.Call.assign(call);
    first.Time = INT32_MIN;
    const TQsoIndex& byCall = log.ByCall();
    int i = 0;
    byCall.Find(first, i);
    TAdifKept kept;
    for (; i < byCall.Count() && byCall.At(i)->Call == call; ++i) {
        kept.Read(&log, *byCall.At(i));
        if (kept.FromFile())
            if (std::vector<std::string> ways = QsoNoteTexts(kept); !ways.empty())
                texts.push_back(std::move(ways));
    }
    return TypedNoteText(note, texts);
}

} // namespace

std::string ADIFHeader() { return "ADIF export from Korval <adif_ver:5>3.1.4 <programid:6>Korval <eoh>\r\n"; }

void ExportADIFRecord(const TQsoRecord& q, const TAdifKept& kept, std::string_view callNote, const TTwoIndex* table,
                      std::string& out, TAdifExportState& state)
{
    TAdifLine line(out);
    // The fields written, so that none goes out twice.
    std::vector<std::string_view> written;
    auto mark = [&written](std::string_view tag) { written.push_back(tag); };
    auto keptValue = [&kept](std::string_view tag) { return kept.Find(tag); };
    // A kept value goes out as the file wrote it.
    auto keptField = [&](std::string_view tag, std::string_view value) {
        line.String(tag == "SRX" ? std::string(tag) : LowerTag(tag), value);
        mark(tag);
        if (!state.NotUtf8) {
            std::string ignored;
            state.NotUtf8 = Utf8ToWin1252(value, ignored) == TUtf8Result::NotUtf8;
        }
    };
    line.Date("qso_date", q.Date);
    mark("QSO_DATE");
    // TIME_ON as the file wrote it (without seconds) while an import of this file would give the
    // QSO the same time again; the six digits otherwise.
    {
        std::string time = SixDigitTime(q.Time);
        const std::string_view* fileTime = keptValue("TIME_ON");
        TTimeSynthesis next = state.Time;
        std::int32_t seconds = -1;
        // Read as the import reads its bytes: without CR, LF as a bar ("2042" CR LF is four
        // digits and a bar, no seconds).
        std::string asRead;
        if (fileTime)
            for (char c : *fileTime)
                if (c != '\r')
                    asRead += c == '\n' ? '|' : c;
        if (fileTime && !ParseImportTime(asRead, seconds, next) && seconds == q.Time) {
            keptField("TIME_ON", *fileTime);
            state.Time = next;
        } else {
            line.String("time_on", time);
            mark("TIME_ON");
            ParseImportTime(time, seconds, state.Time);
        }
    }
    // A call longer than the record's 12 characters, while the record holds its start.
    const std::string_view* call = keptValue("CALL");
    std::string longCall;
    if (call) {
        // As the import makes the record's call of it: line breaks as bars.
        std::string scratch;
        for (char c : Trim(KeptNoteText(*call, scratch)))
            longCall += c == '-' || c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (call && std::string_view(longCall).substr(0, 12) == q.Call.view()) {
        keptField("CALL", *call);
    } else {
        line.Text("call", q.Call.view());
        mark("CALL");
    }
    // The file's DXCC unless it names another country than the one the QSO counts for (the
    // operator kept the lookup's in the import's question, or gave the QSO another): then that
    // country's code. A value that names no country here (ADIF's 0, a deleted entity) was
    // compared with nothing and goes back out as the file gave it.
    const std::string_view* dxcc = keptValue("DXCC");
    std::string prefix;
    const std::int32_t fileCountry = dxcc ? CountryOfDxccValue(*dxcc, table, true, prefix) : -1;
    if (dxcc && (q.Country == 0 || fileCountry <= 0 || fileCountry == q.Country)) {
        keptField("DXCC", *dxcc);
    } else if ((table || dxcc) && q.Country > 0) {
        // Nor does the file's name of that entity go out.
        if (dxcc)
            mark("COUNTRY");
        std::string code;
        if (table && TranslatePrefixToCode(*table, CountryPrefix(q.Country), code))
            line.String("dxcc", code);
        else if (dxcc && !(code = DxccCodeOfCountry(q.Country, table)).empty())
            line.String("dxcc", code);
    }
    mark("DXCC");
    // The file's MODE and SUBMODE while the QSO is still in the table mode it was filed under.
    const std::string_view* keptMode = keptValue("MODE");
    const std::string_view* keptSubmode = keptValue("SUBMODE");
    // (A mode neither ADIF nor the table knows was filed under the default mode, and goes back
    // out until the operator gives the QSO another.)
    const int keptModeNumber = keptMode ? AdifModeToMode(*keptMode, keptSubmode ? *keptSubmode : std::string_view()) : -1;
    if (keptMode && (keptModeNumber == q.Mode || keptModeNumber == 0)) {
        keptField("MODE", *keptMode);
        if (keptSubmode)
            keptField("SUBMODE", *keptSubmode);
    } else {
        TAdifMode mode = ModeToAdif(q.Mode);
        if (mode.Mode[0])
            line.String("mode", mode.Mode);
        if (mode.Submode[0])
            line.String("submode", mode.Submode);
        if (mode.NeedsOwnName)
            line.String("app_korval_mode", ModeName(q.Mode));
    }
    mark("MODE");
    mark("SUBMODE");
    // The note: the import's error line, the frequency it holds, the comment.
    const std::string_view note = NoteText(q.Note);
    TQsoNoteParts parts = SplitQsoNote(note, q, kept.NoteLeadsWithErrors());
    // The band; a QSO without one of the table's bands gives the ADIF band it keeps or that of
    // its frequency, or no band at all. Never an empty or made-up band.
    const std::string_view* keptFreq = keptValue("FREQ");
    // A QSO that keeps the file's FREQ, or that the file gave none (kept empty), has no frequency
    // line of the import in its note: a line that reads as one is the comment's ("Freq=14.303"
    // beside an unreadable FREQ, or alone).
    if (keptFreq && !parts.Freq.empty()) {
        const char* line = parts.Freq.data() - 5;
        parts.Comment = std::string_view(line, static_cast<std::size_t>(note.data() + note.size() - line));
        parts.Freq = {};
    }
    const std::string_view freq = !parts.Freq.empty() ? parts.Freq : keptFreq ? *keptFreq : std::string_view();
    double mhz = 0;
    const bool freqRead = !freq.empty() && ReadReal(freq, mhz);
    const char* freqBand = freqRead ? AdifBandOfFrequency(mhz) : "";
    // The file's propagation mode while the QSO is on the band it gives: the satellite band for
    // SAT, else that of the frequency (the satellite band holds the microwaves too).
    // And so while the file's own word for the satellite band ("SAT" as BAND) goes back out.
    const std::string_view* prop = keptValue("PROP_MODE");
    const std::string_view* keptBand = keptValue("BAND");
    if (prop && (q.Band != SatBand || EqualNoCase(Trim(*prop), "SAT") ||
                 (freqRead && BandFromFrequency(mhz * 1000.0) == SatBand) ||
                 (keptBand && !AdifBandCanonical(*keptBand)[0])))
        keptField("PROP_MODE", *prop);
    else if (q.Band == SatBand)
        line.String("prop_mode", "SAT");
    mark("PROP_MODE");
    const char* band = AdifBandName(q.Band);
    // The file's BAND beside a frequency of another band, which gave the QSO its band: both go
    // back out as the file wrote them while the QSO is on that frequency's band.
    const char* keptBandName = keptBand ? AdifBandCanonical(*keptBand) : "";
    const bool otherBand = !(keptBandName[0] && std::strcmp(keptBandName, freqBand) == 0);
    const bool fileBandAside = keptBand && q.Band != SatBand && freqRead && otherBand &&
                               (freqBand[0] || BandFromFrequency(mhz * 1000.0) != 0) &&
                               ImportedBandOfFrequency(mhz) == q.Band;
    if (fileBandAside)
        keptField("BAND", *keptBand);
    else if (band[0])
        line.String("band", band);
    else if (keptBand && (q.Band == SatBand || (q.Band == 0 && BandOfAdifBand(*keptBand) == 0)))
        keptField("BAND", *keptBand);
    else if (freqBand[0] && q.Band == 0)
        line.String("band", freqBand);
    mark("BAND");
    if (!parts.Freq.empty())
        line.String("freq", parts.Freq);
    else if (keptFreq && !keptFreq->empty())
        keptField("FREQ", *keptFreq);
    mark("FREQ");
    // The reports as the file gave them, none where it gave none.
    for (bool sent : {true, false}) {
        if (QsoReportGiven(q, kept, sent)) {
            const std::string text = QsoReportText(q, kept, sent);
            const std::string_view* given = keptValue(sent ? "RST_SENT" : "RST_RCVD");
            if (given && *given == text)
                keptField(sent ? "RST_SENT" : "RST_RCVD", *given);
            else
                line.String(sent ? "rst_sent" : "rst_rcvd", text);
        }
        mark(sent ? "RST_SENT" : "RST_RCVD");
    }
    // A longer exchange than the record holds, while the record holds its start.
    const std::string_view* srx = keptValue("SRX");
    if (srx && !q.Exchange.empty() && startsAsRecord(*srx, q.Exchange.view()))
        keptField("SRX", *srx);
    else if (!q.Exchange.empty())
        line.Text("SRX", q.Exchange.view());
    mark("SRX");
    // The file's zone where the lookup gave another.
    if (const std::string_view* cqz = keptValue("CQZ"))
        keptField("CQZ", *cqz);
    else
        line.String("cqz", std::to_string(q.Zone));
    mark("CQZ");
    // The file's STATE where the QSO's state does not give it back, else the QSO's state; the
    // file's CNTY while it names the QSO's county (or the QSO has none), else the QSO's county.
    const std::string_view* keptState = keptValue("STATE");
    if (keptState && !keptState->empty())
        keptField("STATE", *keptState);
    else if (q.State > 0 && !keptState)
        line.String("state", stateAbbrev(q.State));
    mark("STATE");
    const std::string_view* cnty = keptValue("CNTY");
    if (cnty && (q.State == 0 || q.County == 0 || cntyGivesCounty(*cnty, q.State, q.County)))
        keptField("CNTY", *cnty);
    else if (q.State > 0 && q.County > 0)
        line.Text("cnty", stateAbbrev(q.State) + "," + CountyName(q.State, q.County));
    mark("CNTY");
    // The whole locator of 8 or 10 characters while the record holds its start, and a value the
    // record could not take while it has none.
    const std::string_view* grid = keptValue("GRIDSQUARE");
    if (grid && (q.Grid.empty() ? !IsValidGrid(FormatGridLocator(grid->substr(0, 6)))
                                : FormatGridLocator(grid->substr(0, 6)) == q.Grid.view()))
        keptField("GRIDSQUARE", *grid);
    else if (!q.Grid.empty())
        line.String("gridsquare", q.Grid.view());
    mark("GRIDSQUARE");
    const std::string_view* iota = keptValue("IOTA");
    if (!q.Iota.empty()) {
        std::string_view r = q.Iota.view();
        line.String("iota", std::string(r.substr(0, 2)) + "-" + std::string(r.substr(2)));
    } else if (iota) {
        keptField("IOTA", *iota);
    }
    mark("IOTA");
    // The card received as the file said it (R, I, V, ...) while the record agrees; none where the
    // file said nothing and the record still has no card.
    const bool received = q.HasFlag(qfQslReceived);
    const std::string_view* rcvd = keptValue("QSL_RCVD");
    if (rcvd && !rcvd->empty() && keptSaysYes(*rcvd) == received)
        keptField("QSL_RCVD", *rcvd);
    else if (!(rcvd && rcvd->empty() && !received))
        line.Flag("qsl_rcvd", received);
    mark("QSL_RCVD");
    // The card sent: Y with its date, or as the file said it (N, Q, I, R) while none went out.
    const std::string_view* sent = keptValue("QSL_SENT");
    const std::string_view* sentDate = keptValue("QSLSDATE");
    const bool sentYes = sent && keptSaysYes(*sent);
    std::uint16_t fileDay = 0;
    if (q.QslSentDate != 0 && sent && !sent->empty() && !sentYes && sentDate && DayOfAdifDate(Trim(*sentDate), fileDay) &&
        fileDay == q.QslSentDate) {
        // Another status than Y with a date (the file's both, while the record keeps that date).
        keptField("QSL_SENT", *sent);
        keptField("QSLSDATE", *sentDate);
    } else if (q.QslSentDate != 0) {
        if (sentYes)
            keptField("QSL_SENT", *sent);
        else
            line.Flag("qsl_sent", true);
        // A card the file said was sent, without a date, got the QSO's date on import.
        if (!(sentDate && sentDate->empty() && q.QslSentDate == q.Date))
            line.Date("qslsdate", q.QslSentDate);
    } else if (sent && !sent->empty()) {
        keptField("QSL_SENT", *sent);
    }
    mark("QSL_SENT");
    mark("QSLSDATE");
    if (q.CustAwdId.view() == "1010" && !q.CustAwdVal.empty()) {
        const std::string_view* tenTen = keptValue("TEN_TEN");
        if (tenTen && startsAsRecord(*tenTen, q.CustAwdVal.view()))
            keptField("TEN_TEN", *tenTen);
        else
            line.String("ten_ten", q.CustAwdVal.view());
    }
    mark("TEN_TEN");
    // The import's error items are no words of the operator: they go in a field of their own.
    if (!parts.Errors.empty())
        line.Text("app_korval_errors", parts.Errors);
    mark(ErrorsTag);
    // The comment as the file wrote it while the note holds what the import made of it.
    // A comment whose first line reads as the frequency line goes out whole as well.
    const std::string_view* comment = keptValue("COMMENT");
    std::string scratch;
    const std::string_view fromFreq =
        parts.Freq.empty() ? std::string_view()
                           : std::string_view(parts.Freq.data() - 5, static_cast<std::size_t>(note.data() + note.size() - (parts.Freq.data() - 5)));
    const std::string_view keptComment = comment ? KeptNoteText(*comment, scratch) : std::string_view();
    if (comment && (keptComment.substr(0, parts.Comment.size()) == parts.Comment ||
                    (!fromFreq.empty() && keptComment.substr(0, fromFreq.size()) == fromFreq)))
        keptField("COMMENT", *comment);
    else if (!parts.Comment.empty())
        line.Text("comment", parts.Comment);
    mark("COMMENT");
    // The QSO's own texts (name, QTH, address, QSL route, notes) go out each in its own field
    // below; a QSO logged here has none. The callsign note, the operator's words on the call,
    // goes out as the notes: of a QSO of a file, after the notes the file gave it.
    if (!callNote.empty()) {
        const std::string_view* fileNotes = kept.FromFile() ? keptValue("NOTES") : nullptr;
        if (fileNotes && !fileNotes->empty())
            keptField("NOTES", std::string(*fileNotes) + "\r\n" + Win1252ToUtf8(callNote));
        else
            line.Text("notes", callNote);
        mark("NOTES");
    }
    // Every other field the QSO keeps, as the file had it, once.
    for (const TKeptField& f : kept.Fields()) {
        if (f.Value.empty() || std::find(written.begin(), written.end(), f.Tag) != written.end())
            continue;
        keptField(f.Tag, f.Value);
    }
    line.End();
}

namespace {

// The layout of an export, made once: the filter as the reader takes it, and the fields whose
// columns the import reads each column into.
struct TFixedExportLayout {
    explicit TFixedExportLayout(const TFilterRecord& filter) : Filter(FixedLayout(filter))
    {
        Readers.fill(0);
        // A note on its own line has no columns.
        for (int i = 0; i < FilterFieldCount; ++i) {
            const TFieldEntry& e = Filter.Field(i);
            if (e.Pos == 0 || (i >= fiNote1 && i <= fiNote3 && e.Fmt == nfFollows))
                continue;
            for (std::size_t c = e.Pos - 1u; c < e.Pos - 1u + e.Len && c < Readers.size(); ++c)
                Readers[c] |= std::uint64_t(1) << i;
        }
    }
    TFilterRecord Filter;
    std::array<std::uint64_t, 255> Readers;  // bit i: field i is read from the column
};

// The line of one QSO. A value is written from its field's position for the field's length; what
// does not reach the file whole (longer than the field, past the record length, written over by a
// later field, or inside another field's columns) is the layout's problem, kept to be reported,
// since it would read back as another value or none. Only the free texts (notes, the received
// exchange) may be cut: they read back as the cut text.
class TFixedOut {
public:
    explicit TFixedOut(const TFixedExportLayout& layout) : f_(layout.Filter), readers_(layout.Readers), line_(255, ' ')
    {
        owner_.fill(-1);
    }
    bool Present(int field) const { return f_.Field(field).Pos != 0; }
    void Put(int field, std::string_view text, bool cutIsFine = false)
    {
        const TFieldEntry& e = f_.Field(field);
        if (e.Pos == 0 || text.empty())
            return;
        const std::size_t pos = e.Pos - 1u, room = Room(field);
        if (text.size() > room && !cutIsFine && text.find_first_not_of(' ', room) != std::string_view::npos)
            problem("cannot hold \"" + std::string(text) + "\" (its " + std::string(FilterFieldName(field)) + " field has " +
                    std::to_string(room) + (room == 1 ? " column" : " columns") + " in the line)");
        for (std::size_t i = 0; i < std::min(text.size(), room); ++i) {
            char& at = line_[pos + i];
            int other = owner_[pos + i];
            if (at == text[i] || at == ' ')
                other = -1;
            // A character inside another field's columns is read as part of that field.
            if (const std::uint64_t readBy = readers_[pos + i] & ~(std::uint64_t(1) << field); other < 0 && text[i] != ' ' && readBy)
                other = std::countr_zero(readBy);
            if (other >= 0 && other != field)
                problem("has " + std::string(FilterFieldName(other)) + " and " + std::string(FilterFieldName(field)) +
                        " in the same columns of the line");
            at = text[i];
            if (text[i] != ' ')
                owner_[pos + i] = static_cast<std::int8_t>(field);
        }
    }
    void PutChar(int field, char c) { Put(field, std::string_view(&c, 1)); }
    // The columns of the field that stay in the written line (its length, cut by the line's end
    // and the record length).
    std::size_t Room(int field) const
    {
        const TFieldEntry& e = f_.Field(field);
        if (e.Pos == 0)
            return 0;
        const std::size_t end = f_.RecLen == 0 ? line_.size() : std::min<std::size_t>(f_.RecLen, line_.size());
        const std::size_t pos = e.Pos - 1u;
        return pos >= end ? 0 : std::min<std::size_t>(e.Len, end - pos);
    }
    int Fmt(int field) const { return f_.Field(field).Fmt; }
    int Len(int field) const { return f_.Field(field).Len; }
    std::string Line() const
    {
        std::string l = line_;
        if (f_.RecLen == 0) {
            l = TrimRightShort(l);
        } else {
            l.resize(f_.RecLen, ' ');
        }
        return l;
    }
    // Why the line does not hold the QSO as it is ("" when it does): the first problem met.
    const std::string& Problem() const { return problem_; }

private:
    void problem(const std::string& what)
    {
        if (problem_.empty())
            problem_ = what;
    }

    const TFilterRecord& f_;
    const std::array<std::uint64_t, 255>& readers_;
    std::string line_;
    std::array<std::int8_t, 255> owner_;  // the field whose character each column holds, or -1
    std::string problem_;
};

std::string fixedDate(std::uint16_t day, int format, char sep)
{
    int y, m, d;
    DecodeDayNumber(day, y, m, d);
    const TDateLayout& lay = DateLayout(format);
    std::string year = lay.YearLen == 2 ? ZeroPadNumber(static_cast<std::uint32_t>(y % 100), 2)
                                        : ZeroPadNumber(static_cast<std::uint32_t>(y), 4);
    std::string month = lay.MonthLen == 3 ? std::string(ShortMonthName(m)) : ZeroPadNumber(static_cast<std::uint32_t>(m), 2);
    std::string dd = ZeroPadNumber(static_cast<std::uint32_t>(d), 2);
    // Every part at the column the reader takes it from; the separators between.
    std::string text(static_cast<std::size_t>(lay.Length), sep);
    if (format == 13)  // "YY\MM\DD"
        text.assign(static_cast<std::size_t>(lay.Length), '\\');
    if (format == 16)  // "YYYY-MM-DD"
        text.assign(static_cast<std::size_t>(lay.Length), '-');
    text.replace(static_cast<std::size_t>(lay.YearPos - 1), year.size(), year);
    text.replace(static_cast<std::size_t>(lay.MonthPos - 1), month.size(), month);
    text.replace(static_cast<std::size_t>(lay.DayPos - 1), dd.size(), dd);
    return text;
}

char yesNo(int fmt, bool yes) { return fmt == 1 ? (yes ? '1' : '0') : (yes ? 'Y' : 'N'); }

// The frequency of a fixed-field file: the QSO's own (the "Freq=" line its note keeps, from an
// import or the radio) while it lies on the QSO's band, else one inside the band.
double exportKHz(const TQsoRecord& q, bool errorLine)
{
    if (q.Note && NoteText(q.Note).find("Freq=") != std::string_view::npos) {
        const TQsoNoteParts parts = SplitQsoNote(NoteText(q.Note), q, errorLine);
        double mhz = 0;
        if (!parts.Freq.empty() && ReadReal(parts.Freq, mhz) && BandFromFrequency(mhz * 1000.0) == q.Band)
            return mhz * 1000.0;
    }
    const TBandInfo& b = BandInfo(q.Band);
    double cut = Config.BandCutoff(q.Band);
    if (ModeGroup(q.Mode) == mgPhone && cut >= b.LowKHz && cut + 25 < b.HighKHz)
        return cut + 25;
    return b.LowKHz + 10;
}

// The band column of a QSO on a band the band list lacks (60 m, 5 m): its ADIF band written as the
// keys are (60m as "60"), or its own frequency, where the field holds it; else nothing. An import
// of the file names that band (or frequency) in its error item, which a blank column would not.
void putBandWithoutKey(TFixedOut& o, const TQsoRecord& q, std::string_view adifBand, bool errorLine)
{
    std::string key(adifBand);
    if (key.size() >= 2 && key.back() == 'm' && std::isdigit(static_cast<unsigned char>(key[key.size() - 2])))
        key.pop_back();
    std::string text;
    switch (o.Fmt(fiBand)) {
    case bfKey3: text = PadLeft(key, 3); break;
    case bfKey2: text = PadLeft(key, 2); break;
    case bfKeyM: text = PadRight(key + "M", 4); break;
    case bfKeyLeft: text = PadRight(key, 3); break;
    case bfFreqMHz: case bfFreqKHz: {
        double mhz = 0;
        const TQsoNoteParts parts = SplitQsoNote(NoteText(q.Note), q, errorLine);
        if (!parts.Freq.empty() && ReadReal(parts.Freq, mhz) && mhz > 0)
            text = PadLeft(o.Fmt(fiBand) == bfFreqMHz ? FormatFixed(mhz, 3) : FormatFixed(mhz * 1000.0, 0), o.Len(fiBand));
        break;
    }
    default: break;
    }
    if (!Trim(text).empty() && text.size() <= o.Room(fiBand))
        o.Put(fiBand, text);
}

// errorLine: the QSO's note leads with the error line of the import that made it. adifBand: the
// ADIF band of a QSO on a band the band list lacks.
std::string ExportFixedRecord(const TQsoRecord& q, bool errorLine, const TFixedExportLayout& layout, const TTwoIndex* table,
                              std::string& out, std::string_view adifBand = {})
{
    const TFilterRecord& filter = layout.Filter;
    TFixedOut o(layout);
    o.Put(fiCallsign, q.Call.view());
    if (o.Fmt(fiPrefix) == 1 && q.Country > 0) {
        std::string prefix = CountryPrefix(q.Country), code;
        if (table && TranslatePrefixToCode(*table, prefix, code))
            prefix = code;
        o.Put(fiPrefix, prefix);
    }
    if (o.Present(fiDate))
        o.Put(fiDate, fixedDate(q.Date, o.Fmt(fiDate), filter.DateChar ? filter.DateChar : '/'));
    {
        std::string t = SecondsToHHMM(q.Time);
        int fmt = o.Fmt(fiTime);
        if (fmt == tfHHMM)
            t = t.substr(0, 2) + t.substr(3, 2);
        else if (fmt == tfHHMMSS)
            t = t.substr(0, 2) + t.substr(3, 2) + ZeroPadNumber(static_cast<std::uint32_t>(q.Time % 60), 2);
        o.Put(fiTime, t);
    }
    // A band outside the table (a damaged log) leaves the field blank.
    if (o.Present(fiBand) && q.Band == 0) {
        putBandWithoutKey(o, q, adifBand, errorLine);
    } else if (o.Present(fiBand) && q.Band <= BandCount) {
        std::string key = BandInfo(q.Band).Key;
        switch (o.Fmt(fiBand)) {
        case bfKey3: o.Put(fiBand, PadLeft(key, 3)); break;
        case bfKey2: o.Put(fiBand, key == "160" ? std::string("16") : PadLeft(key, 2)); break;
        case bfFreqMHz: case bfFreqKHz: {
            const double khz = exportKHz(q, errorLine);
            const std::string text = o.Fmt(fiBand) == bfFreqMHz ? FormatFixed(khz / 1000.0, 3) : FormatFixed(khz, 0);
            o.Put(fiBand, PadLeft(text, o.Len(fiBand)));
            break;
        }
        case bfKeyM: o.Put(fiBand, PadRight(key + "M", 4)); break;
        case bfKeyLeft: o.Put(fiBand, PadRight(key, 3)); break;
        case bf1to3: {
            static const char* keys[] = {"10", "15", "20", "40", "80", "160"};
            char c = '0';
            for (int i = 0; i < 6; ++i)
                if (key == keys[i])
                    c = static_cast<char>('1' + i);
            o.PutChar(fiBand, c);
            break;
        }
        case bf1to6: {
            static const char* keys[] = {"2", "6", "10", "12", "15", "17", "20", "30", "40", "80", "160", "1.2", "70", "", "23"};
            for (int i = 0; i < 15; ++i)
                if (keys[i][0] && key == keys[i])
                    o.Put(fiBand, PadLeft(std::to_string(i), 2));
            break;
        }
        case bf1to160: {
            static const char* keys[] = {"160", "80", "40", "20", "17", "15", "12", "10", "6", "2"};
            for (int i = 0; i < 10; ++i)
                if (key == keys[i])
                    o.Put(fiBand, PadLeft(std::to_string(i + 1), 2));
            break;
        }
        default: break;
        }
    }
    if (o.Present(fiZone))
        o.Put(fiZone, PadLeft(std::to_string(q.Zone), 2));
    if (o.Present(fiMode)) {
        int group = ModeGroup(q.Mode);
        std::string name = ModeGroupName(group);
        auto code = [&](char phone, char cw, char digital) {
            o.PutChar(fiMode, group == mgPhone ? phone : group == mgCW ? cw : digital);
        };
        switch (o.Fmt(fiMode)) {
        case mfGroup: case mfGroupSsb: o.Put(fiMode, name.substr(0, 3)); break;
        case mfGroupRight: o.Put(fiMode, PadLeft(name.substr(0, 3), 3)); break;
        case mf123: code('3', '1', '2'); break;
        case mf012: code('1', '0', '2'); break;
        case mfCPR: code('P', 'C', 'R'); break;
        case mfCSR: code('S', 'C', 'R'); break;
        case mfUsbLsbCw: code('0', '2', '5'); break;
        case mfName: o.Put(fiMode, ModeName(q.Mode)); break;
        default: break;
        }
    }
    o.Put(fiRstR, RstToStr(q.RstRcvd));
    o.Put(fiRstS, RstToStr(q.RstSent));
    o.Put(fiRecvd, q.Exchange.view(), true);
    if (o.Present(fiConfrm))
        o.PutChar(fiConfrm, yesNo(o.Fmt(fiConfrm), q.HasFlag(qfQslReceived)));
    // The QSO's note goes to the first note field the import reads into the QSO's note: a column
    // stored with the QSO, or a line that follows it.
    int qsoNoteField = -1;
    for (int n = fiNote1; n <= fiNote3 && qsoNoteField < 0; ++n)
        if ((o.Fmt(n) == nfWithQso && o.Present(n)) || o.Fmt(n) == nfFollows)
            qsoNoteField = n;
    // The import's error items that lead the note are no words of the operator: they are not
    // written (another import makes its own), as the ADIF export keeps them out of the comment.
    // A note the operator began with "Error:" is written whole.
    std::string_view note = NoteText(q.Note);
    if (errorLine && note.substr(0, 6) == "Error:") {
        const std::size_t bar = note.find('|');
        note = bar == std::string_view::npos ? std::string_view() : note.substr(bar + 1);
    }
    // Blanks and empty lines that end it read back as the end of the line or the column; so do
    // those a column's cut leaves at its end, so they go after the cut as well.
    note = TrimRight(note, " |");
    if (qsoNoteField >= 0 && o.Fmt(qsoNoteField) == nfWithQso)
        o.Put(qsoNoteField, TrimRight(note.substr(0, o.Room(qsoNoteField)), " |"), true);
    if (q.State > 0) {
        o.Put(fiState, stateAbbrev(q.State));
        if (q.County > 0)
            o.Put(fiCounty, CountyName(q.State, q.County));
    }
    o.Put(fiIota, q.Iota.view());
    {
        // A locator longer than its field goes out as its square or its field (FN31pr as FN31),
        // which reads back as a locator; cut anywhere else it would be none.
        std::string_view grid = q.Grid.view();
        while (grid.size() > o.Room(fiGrid) && grid.size() > 2)
            grid.remove_suffix(2);
        o.Put(fiGrid, grid);
    }
    if (o.Present(fiQslDate)) {
        if (o.Fmt(fiQslDate) == QslDateFlagFormat)
            o.PutChar(fiQslDate, q.QslSentDate != 0 ? 'Y' : 'N');
        else if (q.QslSentDate != 0)
            o.Put(fiQslDate, fixedDate(q.QslSentDate, o.Fmt(fiQslDate), filter.DateChar ? filter.DateChar : '/'));
    }
    if (o.Present(fiQslMethod)) {
        const char* letters = o.Fmt(fiQslMethod) == 1 ? "XBMD$OX" : "XBSD$OI";
        o.PutChar(fiQslMethod, q.QslRoute <= 6 ? letters[q.QslRoute] : 'X');
    }
    if (o.Present(fiLabel))
        o.PutChar(fiLabel, yesNo(o.Fmt(fiLabel), q.HasFlag(qfLabelToPrint)));
    if (o.Present(fiQrp))
        o.PutChar(fiQrp, yesNo(o.Fmt(fiQrp), q.HasFlag(qfQRP)));
    if (o.Present(fiSatellite)) {
        static const char* letters = "NBJLSAKTO";
        o.PutChar(fiSatellite, q.SatMode >= 1 && q.SatMode <= 9 ? letters[q.SatMode - 1] : 'N');
    }
    if (o.Present(fiYLop))
        o.PutChar(fiYLop, yesNo(o.Fmt(fiYLop), q.HasFlag(qfYL)));
    static const std::pair<int, std::uint32_t> awards[] = {
        {fiDxccMixed, afDxccMixed}, {fiDxccMode, afDxccMode}, {fiDxccBand, afDxccBand}, {fiWasMixed, afWasMixed},
        {fiWasMode, afWasMode},     {fiWasBand, afWasBand},   {fiWazMixed, afWazMixed}, {fiWazMode, afWazMode},
        {fiWazBand, afWazBand},     {fiIotaAward, afIota},    {fiCountyAward, afCounty}, {fiWpxBand, afWpxBand},
        {fiWpxMixed, afWpxMixed},   {fiWpxMode, afWpxMode},   {fiAwdXAward, afCustAwd}, {fiVucc, afVucc},
    };
    for (const auto& [field, mask] : awards) {
        if (!o.Present(field))
            continue;
        int fmt = o.Fmt(field);
        bool credited = (q.AwardFlags & (mask * 2)) != 0;
        char c;
        if (q.AwardFlags & mask)
            c = fmt == 2 ? '1' : '*';
        else if (fmt == 0)
            c = credited ? 'Y' : 'N';
        else if (fmt == 1)
            c = credited ? '1' : '0';
        else
            c = credited ? '2' : '0';
        o.PutChar(field, c);
    }
    if (o.Present(fiDxccValid))
        o.PutChar(fiDxccValid, yesNo(o.Fmt(fiDxccValid), q.HasFlag(qfValidForAwards)));
    if (o.Present(fiGroup))
        o.Put(fiGroup, PadLeft(std::to_string(q.Group), std::max(1, o.Len(fiGroup))));
    if (!q.CustAwdId.empty()) {
        o.Put(fiAwdGroup, q.CustAwdId.view());
        o.Put(fiAwdValue, q.CustAwdVal.view());
    }
    // The 10-10 number, which the import reads from this column as the award "1010".
    if (q.CustAwdId.view() == "1010")
        o.Put(fiTenTen, q.CustAwdVal.view());
    const std::string line = o.Line();
    // A line the import passes over as blank would lose the QSO (and take its note lines for
    // records): a QSO with nothing but blanks and tabs in the filter's columns is not written.
    if (IsBlankFixedLine(line) && o.Problem().empty())
        return "gives a blank line";
    out += line;
    out += "\r\n";
    // Every note that follows the QSO has its line, as the import reads one for each: the QSO's
    // note on its line, the others empty.
    for (int n = fiNote1; n <= fiNote3; ++n) {
        if (o.Fmt(n) != nfFollows)
            continue;
        if (n == qsoNoteField)
            out.append(note);
        out += "\r\n";
    }
    return o.Problem();
}

} // namespace

std::string ExportFixedRecord(const TQsoRecord& q, const TFilterRecord& filter, const TTwoIndex* table, std::string& out)
{
    return ExportFixedRecord(q, false, TFixedExportLayout(filter), table, out);
}

TExportResult ExportQsos(const std::string& fileName, const TFilterRecord& filter, bool isAdif,
                         const std::vector<const TQsoRecord*>& qsos, TQsoData& log)
{
    TNotes& notes = log.Notes;
    TExportResult result;
    TProgressSink& progress = Progress();
    progress.Start("Writing QSOs " + std::filesystem::path(fileName).filename().string(),
                   static_cast<int>(qsos.size()));
    notes.ClearMarks();
    std::unique_ptr<TTwoIndex> table = LoadTwoColumnFile(filter.Id);
    const TFixedExportLayout layout(filter);
    std::string out;
    out.reserve(qsos.size() * (isAdif ? 200 : 100) + 256);
    // The callsign notes by call, looked up once per QSO without a search of the sorted list.
    TNoteTable noteIndex;
    // What the notes of calls with QSOs of files say beyond the files' texts, made once a call.
    std::unordered_map<std::string_view, std::string> typedNotes;
    std::string scratch;
    TAdifExportState state;
    TAdifKept kept;
    if (isAdif) {
        out += ADIFHeader();
        noteIndex.Build(notes);
    }
    // The hashes of the calls of the next QSOs, for looking their notes up ahead.
    constexpr std::size_t kAhead = 16;
    std::array<std::uint32_t, kAhead> hashes{};
    for (std::size_t i = 0; isAdif && i < std::min(kAhead, qsos.size()); ++i)
        hashes[i] = TNoteTable::Hash(qsos[i]->Call.view());
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const TQsoRecord* q = qsos[i];
        progress.Step();
        if (isAdif) {
            const std::uint32_t tag = hashes[i % kAhead];
            if (i + kAhead < qsos.size()) {
                hashes[i % kAhead] = TNoteTable::Hash(qsos[i + kAhead]->Call.view());
                noteIndex.Ahead(hashes[i % kAhead], false);
            }
            if (i + kAhead / 2 < qsos.size())
                noteIndex.Ahead(hashes[(i + kAhead / 2) % kAhead], true);
            kept.Read(&log, *q);
            std::string_view callNote;
            if (const int at = noteIndex.Find(q->Call.view(), tag); at >= 0) {
                callNote = notes.TextAt(at);
                // Mostly the note is the QSO's own texts, which go out in their fields.
                if (kept.FromFile() && NoteIsQsoTexts(callNote, kept, scratch)) {
                    callNote = {};
                } else if (kept.FromFile()) {
                    auto [typed, fresh] = typedNotes.try_emplace(q->Call.view());
                    if (fresh)
                        typed->second = typedCallNote(log, q->Call.view(), callNote);
                    callNote = typed->second;
                }
            }
            ExportADIFRecord(*q, kept, callNote, table.get(), out, state);
        } else {
            std::string adifBand;
            if (q->Band == 0) {
                adifBand = QsoBandText(*q, &log);
                if (adifBand == BandName(0))
                    adifBand.clear();
                ++result.WithoutBand;
            }
            const std::string problem =
                ExportFixedRecord(*q, log.Fields.Find(*q, ErrorsTag), layout, table.get(), out, adifBand);
            if (!problem.empty()) {
                // A file that does not hold the log is not written: the operator widens or moves
                // the filter's fields first.
                progress.Finish();
                result.Error = "The layout of the filter " + filter.Id + " " + problem + ", for the QSO with " +
                               q->Call.str() + " of " + FormatDayNumber(q->Date) +
                               ".\rChange the field's position or length in the filter.";
                return result;
            }
            notes.Mark(q->Call.view());
        }
        ++result.Qsos;
    }
    if (isAdif) {
        out += "\r\n";
        // A value kept as bytes that are no UTF-8 (of a file of UTF-8 that had them): the mark of
        // UTF-8 at the start says how the file is to be read, so that they come back as bytes.
        if (state.NotUtf8)
            out.insert(0, "\xEF\xBB\xBF");
    }
    progress.Finish();
    const bool withNotes = !isAdif && !filter.NoteExt.empty();
    std::filesystem::path p(fileName);
    if (withNotes)
        p.replace_extension("." + filter.NoteExt);
    // A run that ends while the files are written leaves their temporaries in a folder of the
    // operator's; the next start finds them in this list. A failed write removes its own.
    const TOutsideWrites writing(withNotes ? std::vector<std::string>{fileName, p.string()} : std::vector<std::string>{fileName});
    try {
        WriteFileAtomically(fileName, out);
    } catch (const std::exception& e) {
        result.Error = e.what();
        return result;
    }
    result.Written = true;
    if (withNotes) {
        progress.Start("Writing notes " + p.filename().string(), notes.Count());
        std::string text;
        for (int i = 0; i < notes.Count(); ++i) {
            progress.Step();
            if (!notes.MarkedAt(i))
                continue;
            text.append(notes.CallAt(i));
            text += ',';
            text.append(notes.TextAt(i));
            text += "\r\n";
            ++result.Notes;
        }
        progress.Finish();
        try {
            WriteFileAtomically(p.string(), text);
        } catch (const std::exception& e) {
            result.Written = false;
            result.Error = e.what();
        }
    }
    return result;
}

void SetExportViewProvider(TExportViewProvider provider) { viewProvider = std::move(provider); }

bool QsoViewForExport(TQsoEntry& entry, std::vector<const TQsoRecord*>& qsos)
{
    const int mode = entry.EntryMode();
    bool onlyFound = false;
    if (mode == emSearch || mode == emBrowse) {
        const int answer = MessageDlg("Export only the QSOs matching the search?\r(No exports every QSO of the selection)",
                                      TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
        if (answer != mrYes && answer != mrNo)
            return false;
        onlyFound = answer == mrYes;
        // The search being specified is the one the operator means: it is run as typed, and the
        // window browses what it found, the QSOs that go out.
        if (onlyFound && mode == emSearch)
            entry.SearchFor({}, 0);
    }
    const TQsoData& log = *entry.Log();
    for (int i = 0; i < entry.ViewCount(); ++i) {
        const TQsoRecord* q = entry.ViewAt(i);
        if (q && log.InSelection(*q) && (!onlyFound || entry.MatchesSearch(*q)))
            qsos.push_back(q);
    }
    return true;
}

bool ExportFile(const std::string& fileName, const TFilterRecord& filter, bool isAdif)
{
    TQsoData* log = CurrentLog();
    if (!log)
        return false;
    std::vector<const TQsoRecord*> qsos;
    if (TQsoEntry* view = viewProvider ? viewProvider() : nullptr; view && view->Log() == log) {
        if (!QsoViewForExport(*view, qsos))
            return false;
    } else {
        for (const TQsoRecord* q : log->Qsos())
            if (log->InSelection(*q))
                qsos.push_back(q);
    }
    TExportResult r = ExportQsos(fileName, filter, isAdif, qsos, *log);
    if (!r.Written) {
        MessageDlg("Error writing " + fileName + "\r" + r.Error + "\rNothing was exported", TMsgDlgType::mtError, mbOK);
        return false;
    }
    std::string text = CountText(r.Qsos, "QSO") + "exported to " + std::filesystem::path(fileName).filename().string();
    if (!isAdif && !filter.NoteExt.empty())
        text += "\r" + CountText(r.Notes, "note") + "written";
    // A fixed-field file has no band key for them: its import reports their band as an error.
    if (!isAdif && r.WithoutBand > 0)
        text += "\r" + CountText(r.WithoutBand, "QSO") + "on a band the band list lacks (60m, 5m ...): "
                "an import of the file reports its band as an error";
    MessageDlg(text, TMsgDlgType::mtInformation, mbOK);
    return true;
}

} // namespace korval
