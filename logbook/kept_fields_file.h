#pragma once
// The companion file of a log file: the fields its QSOs keep beyond their records
// (TQsoKeptFields), the log's name with the extension KVF, written with the log and read with
// it. Each entry names its QSO by date, time, call, band and mode, and entries stand in the
// log's order, so that a QSO gets the fields of its own entry however the log around it changed.
//
// Version 2 (written): "KVFIELDS" and the version byte 2; the tags and the values each once (a
// count as four bytes, then each as a LEB128 length and its bytes; value 0, the empty one, is not
// written); the pairs of a tag and a value (a count as four bytes, then each as the LEB128 tag
// and value numbers); the number of entries (four bytes); then each entry as a LEB128 length and
// its bytes: the date as the LEB128 zigzag difference to the entry before, the time as a LEB128
// zigzag number, band, mode, the call as a length byte and its characters, the number of fields
// and each field's pair number (LEB128), and for a QSO after others of its key (date, time,
// call, band, mode; they stand together in the log's order) which of them it is (LEB128, 1 for
// the second). Numbers are given in the order the log first uses them. Version 1 (read): "KVFIELDS", the byte 1, the number of entries, then per entry the
// QSO's place in the log file (four bytes), its date (two), time (four), band, mode and call
// (a string[12]), and the fields as text ("ADIF<TAG:n>value...", four bytes of length first).
//
// A log file says after its last SWL record how many of its QSOs keep fields ("KVFIELDS" and
// the number, four bytes; 0 for none), where readers of the log's layout have stopped reading:
// so a log copied without its companion is told from one that never had one, and a log of this
// form from an older one (whose notes may hold kept values).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/qso_kept_fields.h"
#include "logbook/qso_record.h"

namespace korval {

class TQsoData;

std::string KeptFieldsFileName(const std::string& logFileName);

// The mark after the SWL records of a log with kept fields.
inline constexpr std::string_view kKeptFieldsMark = "KVFIELDS";
inline constexpr std::size_t kKeptFieldsMarkBytes = 12;

// Writes the companion file of the log's QSOs (in the log's order) atomically.
void WriteKeptFieldsFile(const std::string& fileName, const TQsoData& log);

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
    // Gives a QSO just read from the log file (in the file's order) the fields of its entry.
    void Attach(TQsoRecord& q);
    // After the last QSO: the entries that met no QSO in order are looked for among records
    // (those still without fields); what then matches no QSO is left over.
    void Finish(TQsoRecord* const* records, std::size_t n);
    // The entries that match no QSO, as an ADIF file (the QSO's call, date, time, band and mode,
    // then its fields); empty when every entry found its QSO.
    std::size_t LeftOver() const { return leftOver_.size(); }
    // The companion's version (1 or 2); 0 without one.
    int Version() const { return version_; }
    std::string LeftOverAdif(const std::string& logFileName) const;

private:
    struct TEntry {
        std::uint16_t Date = 0;
        std::int32_t Time = 0;
        std::uint8_t Band = 0, Mode = 0;
        TShortStr<12> Call;
        std::uint32_t Occurrence = 0;    // among QSOs of its key that stand together
        std::vector<std::uint32_t> Ids;  // tag, value, ... (the store's numbers)
    };
    bool Next();
    // The current entry's fields as the store's tag and value numbers, into its Ids.
    void DecodeRun();
    // The order of an entry and a QSO, by the key and then by which of its key it is; by the key.
    static int Compare(const TEntry& e, const TQsoRecord& q, std::uint32_t occurrence);
    static int CompareKey(const TEntry& e, const TQsoRecord& q);
    class TInput;

    TQsoKeptFields& store_;
    std::unique_ptr<TInput> in_;
    int version_ = 0;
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
