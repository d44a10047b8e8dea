#include "exchange/adif_kept_values.h"

#include "exchange/adif_modes.h"
#include "logbook/bands_modes.h"
#include "logbook/kept_fields_file.h"
#include "logbook/qso_data.h"
#include "logbook/qso_record.h"
#include "logbook/report_cells.h"
#include "logbook/report_definitions.h"
#include "base/day_number.h"
#include "base/string_utils.h"

#include <algorithm>

namespace korval {

namespace {

constexpr std::string_view kPrefix = "ADIF<";

struct TField {
    const char* Tag;
    std::string TAdifKeptValues::*Value;
};
const TField fields[] = {
    {"MODE", &TAdifKeptValues::Mode},         {"SUBMODE", &TAdifKeptValues::Submode},
    {"RST_SENT", &TAdifKeptValues::RstSent},  {"RST_RCVD", &TAdifKeptValues::RstRcvd},
    {"BAND", &TAdifKeptValues::Band},         {"FREQ", &TAdifKeptValues::Freq},
    {"STATE", &TAdifKeptValues::State},       {"CNTY", &TAdifKeptValues::County},
    {"QSLRDATE", &TAdifKeptValues::QslRDate}, {"CALLNOTE", &TAdifKeptValues::CallNoteMap},
};
const char* const callNoteTags[] = {"NAME", "QTH", "ADDRESS", "QSL_VIA", "NOTES"};
constexpr std::string_view callNoteLetters = "NQAVT";  // the tags above in a callsign-note map

// What the callsign note holds of a piece.
std::string noteText(const TCallNotePiece& p) { return (std::string_view(p.Tag) == "QSL_VIA" ? "QSLVIA " : "") + p.Value; }
// A tag without a value: the file did not have the field.
constexpr std::string_view kNoQslSDate = "QSLSDATE";

bool isAdifFrequency(std::string_view text)
{
    double mhz = 0;
    return ReadReal(text, mhz) && AdifBandOfFrequency(mhz)[0] != '\0';
}

} // namespace

bool TAdifKeptValues::Empty() const
{
    if (NoQslSDate || NoState || !CallNote.empty() || !Other.empty())
        return false;
    for (const auto& f : fields)
        if (!(this->*f.Value).empty())
            return false;
    return true;
}

const std::string* TAdifKeptValues::OtherValue(std::string_view tag) const
{
    for (const TField& f : Other)
        if (f.Tag == tag)
            return &f.Value;
    return nullptr;
}

const char* TAdifKeptValues::CallNoteTag(std::string_view tag)
{
    for (const char* t : callNoteTags)
        if (tag == t)
            return t;
    return nullptr;
}

void TAdifKeptValues::MapCallNote()
{
    CallNoteMap.clear();
    for (const TCallNotePiece& p : CallNote)
        for (std::size_t i = 0; i < std::size(callNoteTags); ++i)
            if (p.Tag == callNoteTags[i])
                CallNoteMap += callNoteLetters[i] + std::to_string(noteText(p).size());
    CallNote.clear();
}

std::string TAdifKeptValues::NoteItem() const
{
    if (Empty())
        return {};
    std::string s = "ADIF";
    auto add = [&s](std::string_view tag, std::string_view v) {
        s += '<';
        s.append(tag);
        s += ':';
        s += std::to_string(v.size());
        s += '>';
        s.append(v);
    };
    for (const auto& f : fields) {
        const std::string& v = this->*f.Value;
        if (!v.empty())
            add(f.Tag, v);
        if (f.Value == &TAdifKeptValues::QslRDate && NoQslSDate)
            add(kNoQslSDate, {});
        if (f.Value == &TAdifKeptValues::State && NoState)
            add("STATE", {});
    }
    for (const TCallNotePiece& p : CallNote)
        add(p.Tag, p.Value);
    for (const TField& f : Other)
        add(f.Tag, f.Value);
    return s;
}

namespace {
bool fromItem(std::string_view line, TAdifKeptValues& kept, std::size_t* used, bool keptFields);
} // namespace

bool TAdifKeptValues::FromNoteItem(std::string_view line, TAdifKeptValues& kept, std::size_t* used)
{
    return fromItem(line, kept, used, false);
}

bool TAdifKeptValues::FromKeptFields(std::string_view text, TAdifKeptValues& kept)
{
    return fromItem(text, kept, nullptr, true);
}

namespace {
bool fromItem(std::string_view line, TAdifKeptValues& kept, std::size_t* used, bool keptFields)
{
    if (line.substr(0, kPrefix.size()) != kPrefix)
        return false;
    TAdifKeptValues k;
    std::size_t p = 4;
    bool any = false;
    while (p < line.size() && line[p] != '|') {
        if (line[p] != '<')
            return false;
        std::size_t colon = line.find(':', p);
        std::size_t close = colon == std::string_view::npos ? colon : line.find('>', colon);
        if (close == std::string_view::npos || close == colon + 1)
            return false;
        std::string_view tag = line.substr(p + 1, colon - p - 1);
        std::size_t len = 0;
        for (std::size_t i = colon + 1; i < close; ++i) {
            if (line[i] < '0' || line[i] > '9' || len > line.size())
                return false;
            len = len * 10 + static_cast<std::size_t>(line[i] - '0');
        }
        if (close + 1 + len > line.size())
            return false;
        if (tag == kNoQslSDate && len == 0) {
            k.NoQslSDate = true;
        } else if (tag == "STATE" && len == 0) {
            k.NoState = true;
        } else if (const char* piece = TAdifKeptValues::CallNoteTag(tag); piece && len > 0) {
            k.CallNote.push_back({piece, std::string(line.substr(close + 1, len))});
        } else {
            std::string* target = nullptr;
            for (const auto& f : fields)
                if (tag == f.Tag && !(keptFields && f.Value == &TAdifKeptValues::CallNoteMap))
                    target = &(k.*f.Value);
            if (len == 0 || tag.empty())
                return false;
            if (target)
                target->assign(line.substr(close + 1, len));
            else
                k.Other.push_back({std::string(tag), std::string(line.substr(close + 1, len))});
        }
        any = true;
        p = close + 1 + len;
    }
    if (!any)
        return false;
    kept = std::move(k);
    if (used)
        *used = p;
    return true;
}
} // namespace

TAdifNoteParts SplitAdifNote(std::string_view note)
{
    TAdifNoteParts parts;
    // Fast path: most notes hold neither a kept item nor a frequency line.
    if (note.find("ADIF<") == std::string_view::npos && note.find("Freq=") == std::string_view::npos) {
        parts.Comment.assign(note);
        parts.CommentWithoutFreq.assign(note);
        return parts;
    }
    std::size_t start = 0;
    bool haveKept = false, haveFreq = false;
    auto append = [](std::string& to, std::string_view line, bool& first) {
        if (!first)
            to += '|';
        to.append(line);
        first = false;
    };
    bool first = true, firstWithout = true;
    while (start <= note.size()) {
        std::size_t used = 0;
        if (!haveKept && TAdifKeptValues::FromNoteItem(note.substr(start), parts.Kept, &used)) {
            haveKept = true;
            start += used + 1;
            continue;
        }
        std::size_t end = note.find('|', start);
        if (end == std::string_view::npos)
            end = note.size();
        std::string_view line = note.substr(start, end - start);
        start = end + 1;
        append(parts.Comment, line, first);
        if (!haveFreq && line.substr(0, 5) == "Freq=" && isAdifFrequency(line.substr(5))) {
            haveFreq = true;
            parts.Freq.assign(line.substr(5));
            continue;
        }
        append(parts.CommentWithoutFreq, line, firstWithout);
    }
    return parts;
}

TAdifNoteParts SplitAdifNote(std::string_view note, std::string_view keptFields)
{
    TAdifNoteParts parts = SplitAdifNote(note);
    if (!keptFields.empty())
        TAdifKeptValues::FromKeptFields(keptFields, parts.Kept);
    return parts;
}

TAdifKeptValues KeptValuesOf(const TQsoRecord& q, const TQsoData* log)
{
    const std::string fields = log ? KeptText(log->Fields.Get(q)) : std::string();
    TAdifKeptValues kept;
    if (!fields.empty())
        TAdifKeptValues::FromKeptFields(fields, kept);
    else if (NoteText(q.Note).find("ADIF<") != std::string_view::npos)
        kept = SplitAdifNote(NoteText(q.Note)).Kept;
    return kept;
}

namespace {

// The first place from `from` where text stands between separators (the note's ends, bars, or
// with blanks as well, the blanks of the import's merges).
std::size_t findWhole(std::string_view note, std::string_view text, bool blanks, std::size_t from = 0)
{
    auto separator = [&](char ch) { return ch == '|' || (blanks && ch == ' '); };
    for (std::size_t p = note.find(text, from); p != std::string_view::npos; p = note.find(text, p + 1)) {
        const std::size_t end = p + text.size();
        if ((p == 0 || separator(note[p - 1])) && (end == note.size() || separator(note[end])))
            return p;
    }
    return std::string_view::npos;
}

} // namespace

void AddCallNoteTexts(const TAdifKeptValues& kept, std::vector<std::string>& texts)
{
    for (const TCallNotePiece& p : kept.CallNote)
        texts.push_back(noteText(p));
}

bool CallNoteMadeOf(std::string_view note, std::vector<std::string> texts)
{
    // Longer texts first: "Gavin Nesbitt" before the "Gavin" it holds.
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string rest(note);
    for (const std::string& t : texts) {
        if (t.empty())
            continue;
        for (std::size_t p = findWhole(rest, t, true); p != std::string::npos; p = findWhole(rest, t, true, p + 1))
            rest.replace(p, t.size(), 1, '|');
    }
    // A note cut at 255 characters (and its blanks squeezed after): its last text may be the
    // start of a kept one (which may hold blanks: the longest such tail).
    for (std::size_t i = 0; note.size() >= 200 && i < rest.size(); ++i) {
        if (i > 0 && rest[i - 1] != '|' && rest[i - 1] != ' ')
            continue;
        const std::string_view tail = std::string_view(rest).substr(i);
        if (std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.compare(0, tail.size(), tail) == 0; })) {
            rest.resize(i);
            break;
        }
    }
    return rest.find_first_not_of("| ") == std::string::npos;
}

namespace {

// The callsign note cut by a map of MapCallNote; false when it does not hold such texts alone.
bool cutByMap(std::string_view note, std::string_view map, std::vector<TCallNotePiece>& pieces)
{
    std::size_t at = 0, m = 0;
    while (m < map.size()) {
        const std::size_t tag = callNoteLetters.find(map[m++]);
        std::size_t len = 0;
        while (m < map.size() && map[m] >= '0' && map[m] <= '9' && len < 1000)
            len = len * 10 + static_cast<std::size_t>(map[m++] - '0');
        if (tag == std::string_view::npos || len == 0 || at + len > note.size())
            return false;
        std::string_view text = note.substr(at, len);
        if (callNoteTags[tag] == std::string_view("QSL_VIA")) {
            if (text.substr(0, 7) != "QSLVIA ")
                return false;
            text.remove_prefix(7);
        }
        pieces.push_back({callNoteTags[tag], std::string(text)});
        at += len;
        if (m < map.size() && (at >= note.size() || note[at++] != '|'))
            return false;
    }
    return at == note.size() && !pieces.empty();
}

} // namespace

std::vector<TCallNotePiece> SplitCallNote(std::string_view note, const TAdifKeptValues& kept, bool madeOfKeptTexts)
{
    if (kept.CallNote.empty() && !kept.CallNoteMap.empty()) {
        std::vector<TCallNotePiece> pieces;
        if (cutByMap(note, kept.CallNoteMap, pieces))
            return pieces;
        if (!madeOfKeptTexts)
            pieces.push_back({"NOTES", std::string(note)});
        return pieces;
    }
    if (madeOfKeptTexts)
        return kept.CallNote;
    struct TFound {
        std::size_t Pos, Len;
        const TCallNotePiece* Piece;
    };
    std::vector<TFound> found;
    for (const TCallNotePiece& piece : kept.CallNote) {
        const std::string text = noteText(piece);
        std::size_t p = findWhole(note, text, false);
        for (bool clash = true; clash && p != std::string_view::npos;) {
            clash = false;
            for (const TFound& f : found)
                clash = clash || (p < f.Pos + f.Len && f.Pos < p + text.size());
            if (clash)
                p = findWhole(note, text, false, p + 1);
        }
        if (p != std::string_view::npos)
            found.push_back({p, text.size(), &piece});
    }
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) { return a.Pos < b.Pos; });
    std::vector<TCallNotePiece> pieces;
    std::size_t at = 0;
    auto gap = [&](std::size_t to) {
        // The text between two pieces, without the bars that part it from them.
        std::size_t from = at;
        if (from > 0 && from < to && note[from] == '|')
            ++from;
        std::size_t end = to;
        if (end > from && to < note.size() && note[end - 1] == '|')
            --end;
        if (end > from)
            pieces.push_back({"NOTES", std::string(note.substr(from, end - from))});
    };
    for (const TFound& f : found) {
        gap(f.Pos);
        pieces.push_back(*f.Piece);
        at = f.Pos + f.Len;
    }
    gap(note.size());
    return pieces;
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

std::string QsoModeText(const TQsoRecord& q, const TQsoData* log)
{
    const TAdifKeptValues kept = KeptValuesOf(q, log);
    if (!kept.Mode.empty() && AdifModeToMode(kept.Mode, kept.Submode) == q.Mode) {
        const std::string& own = kept.Submode.empty() ? kept.Mode : kept.Submode;
        // Another name of the table mode itself (USB for SSB) is shown as the table does.
        if (ModeFromName(own) != q.Mode)
            return own;
    }
    return ModeName(q.Mode);
}

std::string QsoModeText(const TQsoRecord& q) { return QsoModeText(q, CurrentLog()); }

std::string QsoReportText(const TQsoRecord& q, const TAdifKeptValues& kept, bool sent)
{
    const std::uint16_t report = sent ? q.RstSent : q.RstRcvd;
    const std::string& text = sent ? kept.RstSent : kept.RstRcvd;
    return !text.empty() && report == (ModeReportKind(q.Mode) == 1 ? 599 : 59) ? text : RstToStr(report);
}

std::string QsoReportText(const TQsoRecord& q, bool sent)
{
    return QsoReportText(q, KeptValuesOf(q, CurrentLog()), sent);
}

std::string ListedCellText(int field, const TQsoRecord& q, int row, int noteWidth, const TQsoData& log)
{
    switch (field) {
    case rpfMode: return QsoModeText(q, &log);
    case rpfRstR: return QsoReportText(q, KeptValuesOf(q, &log), false);
    case rpfRstS: return QsoReportText(q, KeptValuesOf(q, &log), true);
    case rpfQSONotes:
        // A log of an older version keeps the ADIF values in an "ADIF<" line of the note: not
        // the operator's words, so not listed.
        if (NoteText(q.Note).find("ADIF<") != std::string_view::npos) {
            TQsoRecord shown = q;
            shown.Note = NewNote(SplitAdifNote(NoteText(q.Note)).Comment);
            std::string text = ReportCellText(field, shown, row, noteWidth, log);
            FreeNote(shown.Note);
            return text;
        }
        return ReportCellText(field, q, row, noteWidth, log);
    default: return ReportCellText(field, q, row, noteWidth, log);
    }
}

} // namespace korval
