#pragma once
// The companion file of a log file: the fields its QSOs keep beyond their records
// (TQsoKeptFields), the log's name with the extension KVF, written with the log and read with
// it. The companion names the save of the log it was written with (TLogSaveId), as the log file
// does, and each entry names its QSO by date, time, call, band and mode and by a check of the
// rest of its record and its note; entries stand in the log's order. A QSO gets the fields of
// an entry only when the entry was written for it: in the companion of the log's own save, or
// of another save of the same log where the QSO's record is still as it was written.
//
// Version 3 (written): "KVFIELDS" and the version byte 3; the save: the log's number (eight
// bytes), the save's place in its line (four) and its own number (eight); the tags and the
// values each once (a count as four bytes, then each as a LEB128 length and its bytes; value 0,
// the empty one, is not written); the pairs of a tag and a value (a count as four bytes, then
// each as the LEB128 tag and value numbers); the number of entries (four bytes); then each entry
// as a LEB128 length and its bytes: the date as the LEB128 zigzag difference to the entry
// before, the time as a LEB128 zigzag number, band, mode, the call as a length byte and its
// characters, the check of the QSO (four bytes, KeptFieldsCheck), the number of fields and each
// field's pair number (LEB128), and for a QSO after others of its key (date, time, call, band,
// mode; they stand together in the log's order) which of them it is (LEB128, 1 for the second).
// Numbers are given in the order the log first uses them. Version 2 (read) is version 3 without
// the save and the checks. Version 1 (read): "KVFIELDS", the byte 1, the number of entries,
// then per entry the QSO's place in the log file (four bytes), its date (two), time (four),
// band, mode and call (a string[12]), and the fields as text ("ADIF<TAG:n>value...", four bytes
// of length first).
//
// A log file says after its last SWL record how many of its QSOs keep fields ("KVFIELDS" and
// the number, four bytes; 0 for none), where readers of the log's layout have stopped reading:
// so a log copied without its companion is told from one that never had one, and a log of this
// form from an older one (whose notes may hold kept values). A log with kept fields says before
// that the save it was written with ("KVSAVEID" and the save's three numbers as in the
// companion), so that the last twelve bytes stay the mark that readers before it know.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/log_save_id.h"
#include "logbook/qso_kept_fields.h"
#include "logbook/qso_record.h"

namespace korval {

class TQsoData;

std::string KeptFieldsFileName(const std::string& logFileName);

// The mark after the SWL records of a log with kept fields, and the save before it.
inline constexpr std::string_view kKeptFieldsMark = "KVFIELDS";
inline constexpr std::size_t kKeptFieldsMarkBytes = 12;
inline constexpr std::string_view kLogSaveMark = "KVSAVEID";
inline constexpr std::size_t kLogSaveMarkBytes = 28;

// What a log file says at its end about the fields its QSOs keep.
struct TKeptFieldsMark {
    std::int32_t Count = -1;  // QSOs that keep fields; -1: the log has no mark (an older form)
    TLogSaveId Save;          // the save it was written with, where it was written with a companion
};
// Read from the end of the log file.
TKeptFieldsMark ReadKeptFieldsMark(const std::string& logFileName);
// The bytes of the mark (with the save before it where the log has a companion: save known).
std::string KeptFieldsMarkBytes(std::int32_t count, const TLogSaveId& save);

// The check of a QSO that its entry carries beside its key: the rest of its stored record and
// its note, less what a load looks up again (country, zone, state) and what a merge sets (group,
// print sequence number).
std::uint32_t KeptFieldsCheck(const TQsoRecord& q);

// The bytes of the companion file of the log's QSOs (in the log's order), of that save. The log's
// writer commits them together with the log, so that both change or neither does.
std::string KeptFieldsFileBytes(const TQsoData& log, const TLogSaveId& save);

// Raised when the companion file is damaged.
struct EKeptFieldsRead {};

// Reads a companion file alongside the QSOs of its log as they are read from the log file.
class TKeptFieldsReader {
public:
    // Opens the file and reads its tags and values into store. False when there is no such file;
    // a damaged file raises EKeptFieldsRead.
    TKeptFieldsReader(TQsoKeptFields& store);
    ~TKeptFieldsReader();
    bool Open(const std::string& fileName);
    bool IsOpen() const { return in_ != nullptr; }
    std::size_t Entries() const { return count_; }
    // After Open, before the first QSO: what the log file says at its end, which decides whose
    // companion this is and which of its entries a QSO may be given.
    void Expect(const TKeptFieldsMark& mark);
    // Gives a QSO just read from the log file (in the file's order) the fields of its entry.
    void Attach(TQsoRecord& q);
    // After the last QSO: the entries that met no QSO in order are looked for among records
    // (those still without fields); what then matches no QSO is left over.
    void Finish(TQsoRecord* const* records, std::size_t n);

    // Whose companion it is, as the log file and the companion say (known after Finish).
    enum TStanding {
        ksOwn,        // of the save the log file was written with
        ksOlder,      // of an earlier save of the log (or of a Korval before companions named it)
        ksNewer,      // of a later save of the log: the log is an older copy
        ksOtherCopy,  // of another copy of the log, saved apart from it
        ksOtherLog,   // of another log
        ksNotOfLog,   // not saved with the log, whose file does not say which save it is
    };
    TStanding Standing() const { return standing_; }
    // The QSOs given fields.
    std::size_t Given() const { return given_; }
    // The entries that match no QSO, as an ADIF file (the QSO's call, date, time, band and mode,
    // then its fields); empty when every entry found its QSO.
    std::size_t LeftOver() const { return leftOver_.size(); }
    // Of those, the entries of twins: QSOs of one key whose records are alike, which a companion
    // of another save cannot tell apart (one of them may have gone, or come, since it was saved).
    std::size_t Twins() const { return twins_; }
    // The companion's version (1 to 3); 0 without one.
    int Version() const { return version_; }
    std::string LeftOverAdif(const std::string& logFileName) const;

private:
    struct TEntry {
        std::uint16_t Date = 0;
        std::int32_t Time = 0;
        std::uint8_t Band = 0, Mode = 0;
        TShortStr<12> Call;
        std::uint32_t Occurrence = 0;    // among QSOs of its key that stand together
        std::uint32_t Check = 0;         // KeptFieldsCheck of its QSO (version 3)
        std::vector<std::uint32_t> Ids;  // tag, value, ... (the store's numbers)
    };
    bool Next();
    // The current entry's fields as the store's tag and value numbers, into its Ids.
    void DecodeRun();
    // The order of an entry and a QSO, by the key and then by which of its key it is; by the key.
    static int Compare(const TEntry& e, const TQsoRecord& q, std::uint32_t occurrence);
    static int CompareKey(const TEntry& e, const TQsoRecord& q);
    // Whether the entry was written for this QSO of its key.
    bool Fits(const TEntry& e, const TQsoRecord& q) const;
    void Give(TQsoRecord& q);
    // A companion of another save: its entries are given by the QSOs' records (checked), once
    // every QSO is read.
    bool ByRecords() const { return giving_ == kgChecked && standing_ != ksOwn; }
    void GiveByRecords(TQsoRecord* const* records, std::size_t n);
    // Entries taken back from the QSOs given them (a companion of before that turned out not to
    // be the log's), as left over.
    void TakeBack(TQsoRecord* const* records, std::size_t n);
    class TInput;

    TQsoKeptFields& store_;
    std::unique_ptr<TInput> in_;
    int version_ = 0;
    TLogSaveId save_;  // the save the companion was written with (version 3)
    // Which entries a QSO may be given: those written for it (checked), none, or, in a
    // companion of before, those of its key on trial (taken back unless every entry meets its
    // QSO and the log's count).
    enum TGiving { kgChecked, kgNone, kgOnTrial } giving_ = kgChecked;
    std::int32_t expectedCount_ = -1;
    TStanding standing_ = ksOwn;
    std::size_t given_ = 0;
    std::size_t twins_ = 0;
    std::size_t count_ = 0, read_ = 0;
    std::vector<std::uint32_t> tagMap_, valueMap_, pairMap_;  // the file's numbers to the store's
    // The store numbers everything as the file does (it kept nothing before): runs go in as read.
    bool sameNumbers_ = false;
    TEntry current_;
    const std::uint8_t* run_ = nullptr;  // the current entry's run as the file has it (version 2)
    std::size_t runBytes_ = 0;
    bool haveCurrent_ = false;
    // The key of the QSO given before, and which of its key it was.
    std::uint16_t previousDate_ = 0;
    std::int32_t previousTime_ = 0;
    std::uint8_t previousBand_ = 0, previousMode_ = 0;
    TShortStr<12> previousCall_;
    std::uint32_t occurrence_ = 0;
    bool havePrevious_ = false;
    std::vector<TEntry> pending_;   // entries that met no QSO in order
    std::vector<TEntry> leftOver_;  // entries that match no QSO at all
};

// Brings the kept fields of an older log to the present form as its QSOs are read: the values
// of a version-1 companion and the "ADIF<" line of a QSO's note (logs before the companion kept
// them there), in this program's character set then, become UTF-8; the line leaves the note;
// the texts such a line kept only the place of ("CALLNOTE", their lengths in the callsign
// note) are taken from the file's callsign note (which keeps showing them); and a note that
// leads with an import's "Error:" line is said to.
class TOlderKeptFields {
public:
    explicit TOlderKeptFields(TQsoKeptFields& store) : store_(store) {}
    // A QSO as read (with the fields of its companion entry, when fromVersion1).
    void Convert(TQsoRecord& q, bool fromVersion1, TNoteBlocks& notes);
    // A callsign note of the file, as read.
    void CallNoteRead(std::string_view call, std::string_view text);
    // After the callsign notes (or where none were read): the texts that only their places were
    // kept of, for the QSOs of the file among records.
    void Finish(TQsoRecord* const* records, std::size_t n);

private:
    TQsoKeptFields& store_;
    std::vector<std::string> calls_;  // of the QSOs whose texts wait for the callsign note
    std::vector<std::pair<std::string, std::string>> callNotes_;
};

// The kept fields of the QSOs of log as text, "ADIF<TAG:n>value<TAG:n>value..." (the form older
// logs kept them in, in an "ADIF<" line of the QSO's note). False for any other text.
bool ParseKeptText(std::string_view text, std::vector<TKeptField>& fields, std::size_t* used = nullptr);
std::string KeptText(const std::vector<TKeptField>& fields);

} // namespace korval
