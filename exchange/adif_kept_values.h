#pragma once
// The ADIF fields a QSO keeps beside its record (TQsoKeptFields of its log), as the import makes
// them and the export and the lists read them. Each is the file's tag and its value as the file
// wrote it, line breaks and blanks included, in UTF-8: 8-bit text is converted, and a character
// cut off at the end of a value of a UTF-8 file stays the bytes it was. A QSO keeps
// - every field the record has no place for (TIME_OFF, OPERATOR, LOTW_QSL_RCVD, DXCC, ...);
// - its own texts, NAME, QTH, ADDRESS, QSL_VIA and NOTES: the callsign note shows the texts of
//   the call's QSOs merged, the export writes each QSO's own;
// - a field the record holds otherwise than the file wrote it, which goes back out for as long
//   as the record holds what the import made of it (an edit of the record's field drops it): a
//   MODE and SUBMODE the table files under another mode, a report that is no RS(T) report
//   ("-10") or is written otherwise ("5NN"), a BAND or FREQ the band table lacks, a BAND of
//   another band than its FREQ's, a STATE written out or of another country, a CNTY the county
//   database spells otherwise or of another state than STATE, a CALL longer than the record's
//   12 characters or written otherwise ("g5o"), a longer SRX, an 8-character GRIDSQUARE, a QSL
//   status other than Y and N, a TIME_ON without seconds (also where the time came otherwise
//   without seconds: then as HHMM), a COMMENT the note cannot hold as written, a CQZ other than
//   the lookup's;
// - as an empty value, a field the file did not give where the record holds a value the import
//   made up: RST_SENT and RST_RCVD (the mode's default report; beside the report 0, the file
//   gave them empty, and they go back out so), QSL_RCVD (N), QSLSDATE (a card sent without a
//   date is dated as the QSO), STATE (a CNTY without STATE), FREQ (the
//   comment's first line reads as the frequency line), and APP_KORVAL_ERRORS (the note's first
//   line is the import's "Error:" line).
// A QSO an import of an ADIF file made keeps a run of fields even when it keeps none of these:
// it came from a file, and the export writes of the callsign note only the words beyond the
// texts the call's QSOs of files gave it (TypedNoteText). A QSO of a fixed-field file keeps a
// run only for its error line and a time without seconds (TIME_ON HHMM), with FixedFileTag
// (empty) beside them: one logged here, as far as its texts go.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/qso_kept_fields.h"
#include "logbook/same_qso.h"

namespace korval {

class TQsoData;
struct TQsoRecord;

// The field that says the QSO's note leads with the import's error line (kept empty; the ADIF
// export writes the line as its value).
inline constexpr std::string_view ErrorsTag = "APP_KORVAL_ERRORS";
// The field of a QSO that a fixed-field import gave an error line or a time without seconds, or
// whose time the operator typed without seconds (kept empty, never written): one logged here as
// far as its texts go.
inline constexpr std::string_view FixedFileTag = LoggedHereTag;

// The tags of a QSO's own texts, which the callsign note shows.
bool IsOwnTextTag(std::string_view tag);

// A QSO's kept fields for reading: views into the log's store, valid until the store changes.
class TAdifKept {
public:
    TAdifKept() = default;
    TAdifKept(const TQsoData* log, const TQsoRecord& q) { Read(log, q); }
    void Read(const TQsoData* log, const TQsoRecord& q);
    // The QSO came from an ADIF file (it keeps a run, perhaps an empty one, without FixedFileTag).
    bool FromFile() const { return fromFile_; }
    // The QSO's note leads with the error line of the import that made it.
    bool NoteLeadsWithErrors() const { return Find(ErrorsTag) != nullptr; }
    // The field's value; null when the QSO keeps no such field.
    const std::string_view* Find(std::string_view tag) const;
    const std::vector<TKeptField>& Fields() const { return fields_; }

private:
    std::vector<TKeptField> fields_;
    bool fromFile_ = false;
};

// The kept fields of the QSO an import reads, built field by field without a heap block each.
class TKeptFieldsBuilder {
public:
    void Clear();
    // A field given again replaces the earlier one (which then loses its place); true when that
    // one had another value.
    bool Set(std::string_view tag, std::string_view value);
    void Remove(std::string_view tag);
    bool Find(std::string_view tag, std::string_view* value = nullptr) const;
    std::size_t Size() const { return spans_.size(); }
    TKeptField At(std::size_t i) const;
    // In the order of their tags (stable), the own texts together in their order.
    void SortByTag();
    // Some field has a value (not only fields the file did not give).
    bool AnyValue() const;
    // The QSO's run in the store.
    void SetInto(TQsoKeptFields& store, TQsoRecord& q) const;

private:
    struct TSpan {
        std::uint32_t tagAt, tagLen, valueAt, valueLen;
    };
    // A bit for each tag the record may hold (by a hash of it): a tag whose bit is clear is
    // none of the fields, which spares the look through them for most tags.
    static std::uint64_t TagBit(std::string_view tag);
    std::string bytes_;  // the first used_ bytes hold the fields' tags and values
    std::size_t used_ = 0;
    std::vector<TSpan> spans_;
    std::uint64_t tagBits_ = 0;
    std::vector<std::uint32_t> lastOrder_;  // the order the last record's fields sorted into
};

// A value of an ADIF file in the kept form (UTF-8): 8-bit text is converted; where the file as a
// whole is UTF-8 (fileIsUtf8), a value whose last character is cut off keeps its bytes.
void KeptValueFromFile(std::string_view value, bool fileIsUtf8, std::string& out);
// Whether KeptValueFromFile reads a value of a UTF-8 file as 8-bit text (bytes that are no UTF-8
// in it, other than a character cut off at its end), so that it does not go back out as the
// bytes the file had.
bool KeptAs8BitText(std::string_view value, bool fileIsUtf8);
// A line added to a kept value of several (a field the file gave again), after a line break.
void AppendKeptLine(std::string& value, std::string_view line);

// A kept value as the notes hold texts: line breaks as bars, in this program's character set
// where it has the characters. The text may be put into scratch.
std::string_view KeptNoteText(std::string_view value, std::string& scratch);

// An own text of a QSO (IsOwnTextTag) as the import adds it to the callsign note, appended to
// out with a bar after it: trimmed (but NOTES), a QSL route after "QSLVIA "; nothing when empty.
void AppendOwnNoteText(std::string& out, const TKeptField& field);
// The texts an ADIF import gave the callsign note for a QSO (its own texts, bars between), in the
// ways the note may hold them (as they were, and without a frequency or "Imported from" text, as
// the filter's note options take those out); none for a QSO that has none.
std::vector<std::string> QsoNoteTexts(const TAdifKept& kept);
// The note is the QSO's texts alone, as its import made it (case ignored): it says nothing
// beyond them. The texts are put together in scratch.
bool NoteIsQsoTexts(std::string_view note, const TAdifKept& kept, std::string& scratch);
// The words of a callsign note beyond the texts its call's QSOs of files gave it (texts: their
// QsoNoteTexts): what the operator wrote of the call, in the note's order; "" when the note holds
// nothing else. A text the operator changed stays whole among his words.
std::string TypedNoteText(std::string_view note, const std::vector<std::vector<std::string>>& texts);

// The parts of a QSO's note that the ADIF export writes apart: the import's error items (when
// errorLine says that the note leads with the import's "Error:" line), the frequency of a
// "Freq=" line that leads the rest (the import's FREQ, or the radio's) while it lies on the
// QSO's band, and the comment, which is the rest.
struct TQsoNoteParts {
    std::string_view Errors, Freq, Comment;
};
TQsoNoteParts SplitQsoNote(std::string_view note, const TQsoRecord& q, bool errorLine);

// A time of day as ADIF's six digits HHMMSS.
std::string SixDigitTime(std::int32_t seconds);

// An ADIF date (YYYYMMDD) of a day this program can hold (1900 to 2079), as a day number.
bool DayOfAdifDate(std::string_view value, std::uint16_t& day);

// The report the import makes of a file's RST text in a mode (the mode's default where the
// text is none).
std::uint16_t ImportedReport(std::string_view text, int mode);

// The mode a QSO is listed and printed with: the ADIF mode it keeps (the submode when there is
// one: FT8, FT4, PSK63) while the QSO is still in the table mode the import filed it under, else
// the table mode's name.
std::string QsoModeText(const TQsoRecord& q);  // of a QSO of the current log
std::string QsoModeText(const TQsoRecord& q, const TQsoData* log);
std::string QsoModeText(const TQsoRecord& q, const TAdifKept& kept);
// A report of a QSO as listed, printed and exported: the report the file gave where the record
// holds what the import made of it ("-10" of FT8, an empty one of the report 0), none where the
// file gave none, else the record's report.
std::string QsoReportText(const TQsoRecord& q, bool sent);
std::string QsoReportText(const TQsoRecord& q, const TAdifKept& kept, bool sent);
// Whether the file gave the report (else the export writes none).
bool QsoReportGiven(const TQsoRecord& q, const TAdifKept& kept, bool sent);
// The band the import files a QSO under by its frequency in MHz: the table's band of ADIF's band
// there, else the table's own (its edges are wider); 0 on an ADIF band the table lacks.
int ImportedBandOfFrequency(double mhz);
// The band a QSO is listed and printed with: the table's name, or for a band the table lacks
// (60 m) the ADIF band the QSO keeps (or that of the frequency it keeps), as the export writes it.
std::string QsoBandText(const TQsoRecord& q);  // of a QSO of the current log
std::string QsoBandText(const TQsoRecord& q, const TQsoData* log);
// What a column of the log list or a log listing shows for a QSO (ReportCellText), with its mode,
// band and reports as above.
std::string ListedCellText(int field, const TQsoRecord& q, int row, int noteWidth, const TQsoData& log);

} // namespace korval
