#pragma once
// Which save of which log a log file and its companion file of kept fields were written with.
// A log gets a number of its own at its first save with kept fields and keeps it through later
// saves (under another name too); each save has its place in that log's line of saves and a
// number of its own, which two copies of one log saved apart never share. A log file and the
// companion written with it carry the same; a companion that carries another is not the log's
// own, and what it carries tells an earlier save of the log from a later one and from another log.
#include <cstdint>

namespace korval {

struct TLogSaveId {
    std::uint64_t Log = 0;
    std::uint32_t Number = 0;
    std::uint64_t Save = 0;  // 0: no save known (a log never saved with kept fields)
    bool Known() const { return Save != 0; }
    friend bool operator==(const TLogSaveId&, const TLogSaveId&) = default;
};

// The next save of a log whose last save was previous; a log without one gets its own number.
TLogSaveId NextLogSave(const TLogSaveId& previous);

} // namespace korval
