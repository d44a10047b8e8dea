#pragma once
// ADIF values a QSO record cannot hold, kept with the QSO so that an export writes them back:
// the MODE and SUBMODE of a mode the mode table lacks, a report that is no RS(T) report ("-10"
// of a weak-signal mode), the BAND and FREQ of a band the band table lacks, a STATE that is no
// US state (VE's ON), a CNTY no county answers, the QSLRDATE, and that a QSL sent had no
// QSLSDATE. The NAME, QTH, ADDRESS, QSL_VIA and NOTES of the QSO go to the callsign note as
// text, shared by the call's QSOs; they are kept too, so that the export writes each QSO's own
// back to its own field.
// They travel as one line of the QSO's note, "ADIF" followed by the values as ADIF tags
// ("ADIF<MODE:4>MFSK<SUBMODE:3>FT4<RST_SENT:3>-10"), which the ADIF export leaves out of the
// comment; a value may hold a bar (a line break of the file), the lengths say where it ends.
// The record format stays as it is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class TQsoData;
struct TQsoRecord;

// A text of the callsign note and the tag it came from (NAME, QTH, ADDRESS, QSL_VIA, NOTES).
struct TCallNotePiece {
    const char* Tag;
    std::string Value;
};

struct TAdifKeptValues {
    std::string Mode, Submode, RstSent, RstRcvd, Band, Freq;
    std::string State, County, QslRDate;
    bool NoQslSDate = false;  // QSL_SENT Y without QSLSDATE: the QSL-sent date is the QSO's date
    // CNTY without STATE: the QSO's state came from the county or the call, and the export
    // writes none (the county carries it), so that the next import reads the same.
    bool NoState = false;
    // What went into the callsign note, in the file's order (after the import's note clean-up;
    // a QSL_VIA without the "QSLVIA " mark the note puts before it).
    std::vector<TCallNotePiece> CallNote;
    // Where the texts do not fit into the QSO's note: only their tags and lengths ("N10Q9"), by
    // which the export finds them in a callsign note that holds this QSO's texts alone.
    std::string CallNoteMap;
    // Every other field of the record that the QSO record has no place for (TIME_OFF, OPERATOR,
    // LOTW_QSL_RCVD, an 8-character GRIDSQUARE, ...), tag in upper case and value as the file
    // has them (in this program's character set where it has the characters), in the order of
    // their tags: the export writes each back.
    struct TField {
        std::string Tag, Value;
    };
    std::vector<TField> Other;
    // The value of an other field; null when the record had none.
    const std::string* OtherValue(std::string_view tag) const;

    bool Empty() const;
    // The tag of a callsign-note field (its static name), or null.
    static const char* CallNoteTag(std::string_view tag);
    // Keeps the callsign-note texts by their tags and lengths only.
    void MapCallNote();
    // The note line; "" when nothing is kept.
    std::string NoteItem() const;
    // Reads a note line written by NoteItem from the start of text; false for any other text.
    // used, when given, gets the line's length (the line ends at a bar or at the text's end).
    static bool FromNoteItem(std::string_view text, TAdifKeptValues& kept, std::size_t* used = nullptr);
    // Reads the text the log keeps beside a QSO (TQsoData::Fields, a NoteItem text); a CALLNOTE
    // there is a field of the file, not the map of an older note.
    static bool FromKeptFields(std::string_view text, TAdifKeptValues& kept);
};

// A QSO note taken apart for the ADIF export: the kept values, the frequency of a "Freq=" line
// (as the import wrote it) when it is a frequency ADIF knows, and the rest of the note for the
// comment: Comment holds every other line, the "Freq=" line too, joined with bars, and
// CommentWithoutFreq the same without that "Freq=" line, for an export that writes the
// frequency as FREQ. The import puts the FREQ back as that line, so the note comes back the same.
struct TAdifNoteParts {
    TAdifKeptValues Kept;
    std::string Freq;
    std::string Comment;
    std::string CommentWithoutFreq;
};
TAdifNoteParts SplitAdifNote(std::string_view note);
// The same for a QSO whose kept values the log keeps beside it (keptFields, a NoteItem text);
// a QSO of an older log keeps them in its note.
TAdifNoteParts SplitAdifNote(std::string_view note, std::string_view keptFields);

// The callsign note of a QSO as ADIF fields. madeOfKeptTexts: the note holds nothing but kept
// texts of the call's QSOs (what imports merged there), and the QSO's own pieces are the fields,
// in the file's order, so that an import of them builds the same note again. Else the operator
// wrote in it, and the note is cut instead: a piece that is a kept text of the QSO (whole,
// between bars) gets its tag, each stretch of text between such pieces the tag "NOTES".
std::vector<TCallNotePiece> SplitCallNote(std::string_view callNote, const TAdifKeptValues& kept, bool madeOfKeptTexts);
// The texts kept values put into the callsign note ("QSLVIA " before a QSL route).
void AddCallNoteTexts(const TAdifKeptValues& kept, std::vector<std::string>& texts);
// Whether the callsign note holds nothing but these texts (between bars and blanks, as the
// import's merges leave them; the last one perhaps cut where a note of 255 characters ends).
bool CallNoteMadeOf(std::string_view note, std::vector<std::string> texts);

// An ADIF date (YYYYMMDD) of a day this program can hold (1900 to 2079), as a day number.
bool DayOfAdifDate(std::string_view value, std::uint16_t& day);

// The kept values of a QSO of the log (in the log's kept fields, or in its note).
TAdifKeptValues KeptValuesOf(const TQsoRecord& q, const TQsoData* log);

// The mode a QSO is listed and printed with: the ADIF mode its note keeps (the submode when
// there is one: FT8, FT4, PSK63) while the QSO is still in the table mode the import filed it
// under, else the table mode's name.
std::string QsoModeText(const TQsoRecord& q);  // of a QSO of the current log
std::string QsoModeText(const TQsoRecord& q, const TQsoData* log);
// A report of a QSO as listed, printed and exported: the report the file gave where the record
// could not hold it ("-10" of FT8) while the QSO still has the default it got for it, else the
// record's report.
std::string QsoReportText(const TQsoRecord& q, bool sent);
std::string QsoReportText(const TQsoRecord& q, const TAdifKeptValues& kept, bool sent);
// The band a QSO is listed and printed with: the table's name, or for a band the table lacks
// (60 m) the ADIF band the import kept (or that of the frequency it kept), as the export writes it.
std::string QsoBandText(const TQsoRecord& q);  // of a QSO of the current log
std::string QsoBandText(const TQsoRecord& q, const TQsoData* log);
// What a column of the log list or a log listing shows for a QSO (ReportCellText), with its mode,
// band and reports as above.
std::string ListedCellText(int field, const TQsoRecord& q, int row, int noteWidth, const TQsoData& log);

} // namespace korval
