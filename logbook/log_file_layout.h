#pragma once
// The bytes of a log file as this program writes it (format version H, "MERXLOGH"): the head
// with the counts, each QSO's record and note, and the tail with the callsign notes, the SWL
// records and the mark of the kept fields. File > Save writes a whole file through here, the
// crash backup a whole file or the pieces of it that a change of the log touched, so that the
// backup is always a log file the recovery reads as any other.
#include <cstddef>
#include <cstdint>
#include <string>

#include "logbook/qso_record.h"

namespace korval {

class TQsoData;
class TProgressSink;
struct TLogSaveId;

// One QSO as the file stores it: its record, then its note with its length.
inline constexpr std::size_t kLogQsoMaxBytes = kQsoStoredSize + 1 + 255;
std::size_t LogQsoBytes(const TQsoRecord& q);
// Puts the QSO's bytes at b, which has room for kLogQsoMaxBytes; returns how many they are.
std::size_t PutLogQso(std::uint8_t* b, const TQsoRecord& q);
void AppendLogQso(std::string& out, const TQsoRecord& q);

// What stands before the first QSO: the format, the header, the group names, the saved
// selections and the number of QSOs.
std::string LogHeadBytes(const TQsoData& log);

// What stands after the last QSO: the callsign notes, the SWL records and the mark that says
// how many QSOs keep fields in the companion, of which save. A progress display given is
// stepped through the notes and the SWL records.
std::string LogTailBytes(const TQsoData& log, std::int32_t kept, const TLogSaveId& save,
                         TProgressSink* progress = nullptr);

// Where the bytes of a whole log file go, in their order.
class TLogBytesSink {
public:
    virtual void Put(const void* bytes, std::size_t n) = 0;

protected:
    ~TLogBytesSink() = default;
};

// How many bytes of a whole file stand before, in and after the QSOs.
struct TLogFileSizes {
    std::uint64_t Head = 0;
    std::uint64_t Qsos = 0;
    std::uint64_t Tail = 0;
};

// The whole log file, its tail as LogTailBytes: the head, every QSO of the log in its order,
// the tail. A progress display given is stepped through the QSOs, then the tail.
TLogFileSizes PutLogFile(const TQsoData& log, std::int32_t kept, const TLogSaveId& save, TLogBytesSink& sink,
                         TProgressSink* progress = nullptr);

} // namespace korval
