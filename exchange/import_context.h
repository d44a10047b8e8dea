#pragma once
// The state of one import run, shared by the import driver and the ADIF and fixed-field record
// readers: the file's bytes, the QSO being built, its note buffers and error list, the values
// the file claims (country, zone, state, prefix), the counters of the summary and the settings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/adif_kept_values.h"
#include "exchange/filter_record.h"
#include "logbook/qso_record.h"
#include "base/sorted_collection.h"

namespace korval {

class TQsoData;

// Duplicate policies.
enum TImportPolicy : int {
    ipWarnStop = 0, ipReplace = 1, ipIgnore = 2, ipNoCheck = 3, ipStopped = 4,
};

struct TImportCounters {
    long Read = 0;
    long SimpleErrors = 0;
    long ZoneExceptions = 0;
    long CountryExceptions = 0;
    long Duplicates = 0;
    long ExceptionRecords = 0;
    long ErrorItems = 0;
    long Added = 0;
    long NoCall = 0;  // records without a callsign, not imported
    long Kept = 0;    // QSOs with ADIF fields kept beside their records (mode, report, band and others the record lacks)
    // Fields the import keeps nowhere, by tag (a field given twice in one record: the earlier value).
    std::map<std::string, long> NotKept;
    // Values of a UTF-8 file with bytes in them that are no UTF-8, by tag: read as 8-bit text,
    // they go back out in UTF-8, not as the bytes the file had.
    std::map<std::string, long> ReadAs8Bit;
};

// The import page settings of the configuration, taken once per run.
struct TImportSettings {
    std::uint8_t DefaultBand = 5;
    std::uint8_t DefaultMode = 14;
    std::uint8_t DefaultQslRoute = 0;
    std::uint8_t DefaultGroup = 0;
    bool SimpleErrors = true;
    bool PrefixDiffs = true;
    bool ZoneDiffs = true;
    int ConflictAction = 0;  // 0 ask, 1 keep this program's values, 2 take the imported ones
    static TImportSettings FromConfig();
};

class TImportContext {
public:
    std::string FileName;
    TFilterRecord Filter;
    bool IsAdif = true;
    int Policy = ipNoCheck;
    TImportSettings Settings;

    // The file and the reading position (the bytes-read counter).
    std::string_view Data;
    std::size_t Pos = 0;
    bool AtEnd() const { return Pos >= Data.size(); }

    TQsoRecord Qso;
    std::string Note[3];
    std::string Errors;  // items each followed by ", "
    std::uint8_t ImpState = 0;
    std::string ImpStateText;  // a STATE value that names no US state
    std::uint8_t ImpZone = 0;
    std::int32_t ImpCountry = 0;
    std::string ImpPrefix;
    // An ADIF DXCC of a deleted entity (as the file wrote it) and the last day its contacts
    // count for it: an error item only for a QSO after that day, once the record's date is read.
    std::string DeletedDxcc;
    std::uint16_t DeletedDxccLastDay = 0;
    std::unique_ptr<TTwoIndex> Table;
    // The ADIF fields the QSO keeps beside its record (adif_kept_values.h).
    TKeptFieldsBuilder Kept;
    std::string KeptScratch;
    // The fields of the record the record holds once, as read (for one given twice): by their
    // number, SeenMask saying which the record gave.
    std::array<std::string_view, 64> SeenValues;
    std::array<std::string, 64> SeenCopies;
    std::uint64_t SeenMask = 0;
    // STATE and CNTY as the file has them (kept form): kept when the QSO's state and county do
    // not give them back as written.
    std::string FileState, FileCounty;
    // CQZ as the file has it: kept when the lookup gives the QSO another zone.
    std::string FileZone;
    // A CNTY without a state to look it up in (no STATE, no "SS," before it), and its text in
    // this program's characters.
    bool CountyWithoutState = false;
    std::string CountyText;
    // The error items an export of this program wrote for the QSO (APP_KORVAL_ERRORS).
    std::string FileErrors;
    // The COMMENT as the file wrote it (kept form; one given again after a bar), kept when the
    // note cannot give it back as written.
    std::string FileCommentRaw;
    // The note's first line is the record's FREQ ("Freq=..."), not a comment that reads so.
    bool FreqLeadsNote = false;
    // The record gave a FREQ.
    bool FreqGiven = false;
    // Whether the file is UTF-8 (it holds a UTF-8 character, or begins with the byte-order mark):
    // a value of it that is no UTF-8 is then its own bytes, not 8-bit text. Found out once, when
    // a value first needs it.
    bool FileIsUtf8();

    int LastMinute = 1440;
    std::uint8_t Seconds = 0;
    // The record's time came without seconds: they were made up (the QSO then keeps a TIME_ON
    // that says so, and its seconds decide nothing when the same QSO comes again).
    bool SecondsMadeUp = false;

    TImportCounters Count;
    int FileUtf8 = -1;  // -1 not looked at yet
    long RecordNumber = 0;
    std::vector<std::string> NoCallRecords;  // "record n, date, time" of the first few
    TQsoRecord Existing;                     // the duplicate that stopped the import
    bool StoppedAtDuplicate = false;
    // Stopped by the operator (Cancel in a question) at this QSO, which was not imported.
    bool StoppedByOperator = false;
    TQsoRecord StoppedAt;
    long RecordsLeft = 0;  // the file's records after the one the import stopped at

    // Starts a record: zeroed QSO with the defaults, empty buffers, cleared imported values.
    void ResetRecord();

    // Error items.
    void ReportImportError(int field, std::string_view text);
    void ReportSimpleError(int field, std::string_view text);
    void AddToNote(std::string_view item);
    // An item already in this program's character set.
    void AddLocalToNote(std::string item);
    bool ReportEmptyField(int field, bool isEmpty);
    void CountCountryException(std::string_view prefix);
    void CountZoneException(int zone);
};

} // namespace korval
