#pragma once
// Whether a QSO a run brings (an import of a file, a merge of another log) is one the log holds
// already. The same QSO is the same however the program that wrote it gave its time: a file that
// gives the hour and minute only has its seconds made up by the import (0, 1, 2 ... for the QSOs
// that follow each other in one minute, so that they stay apart in date order), and such seconds
// tell nothing of the QSO. The rule, for a record of the run and a QSO of the same date, call,
// band, mode and minute:
// - where both gave their seconds, the seconds decide; where either had its seconds made up (the
//   record's file, or the file the QSO of the log came from, gave none), the minute is enough;
// - one to one: a QSO found to be a record of the run is found again only by a record of the run
//   that can be the same QSO as that one, and a QSO the run put in the log counts as found by the
//   record that put it there. Two records of one file that gave seconds are the same only with
//   equal seconds; two records of one file without seconds are two QSOs (their made-up seconds
//   follow the order of the file, not the QSOs); a record with seconds and one without are the
//   same. So two QSOs of one call, band and mode in one minute meet two records of a file (in
//   either direction), and a record the log has no further QSO of that minute for is added.
// A record meets a QSO of exactly its time first, then the first of its minute; a QSO the run put
// in the log before one the log had.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "logbook/qso_record.h"

namespace korval {

class TQsoData;
class TQsoKeptFields;

// A TIME_ON as a file wrote it gives no seconds: read as the import reads it (CR dropped), it is
// not the six characters HHMMSS.
bool TimeOnWithoutSeconds(std::string_view value);
// The field (kept empty, never written) of a QSO logged here that keeps fields only for what its
// record cannot say (a time typed without seconds; of a fixed-field file, its error line): its
// texts are its own, not a file's.
inline constexpr std::string_view LoggedHereTag = "APP_KORVAL_FIXED";

// The QSO's time gives no seconds: it keeps a TIME_ON without seconds (its file's as written, or
// HHMM where the file gave the time otherwise, or where the operator typed it in the QSO window,
// whose time field takes hours and minutes). A QSO logged here has seconds of the clock, and an
// edit of an imported QSO's time in hours, minutes and seconds (which drops the kept TIME_ON)
// makes its time the operator's.
bool SecondsMadeUp(const TQsoKeptFields& fields, const TQsoRecord& q);
// The QSO keeps that its time gives no seconds: a TIME_ON of its hour and minute (and, for a QSO
// that keeps no other field, LoggedHereTag).
void KeepTimeWithoutSeconds(TQsoKeptFields& fields, TQsoRecord& q);

// A time's minute of the day (rounded down) and seconds; any number a damaged file holds gives
// its minute, without overflow.
inline std::int32_t MinuteOf(std::int32_t time)
{
    const std::int64_t t = time;
    return static_cast<std::int32_t>(t >= 0 ? t / 60 : -((59 - t) / 60));
}
inline int SecondsOf(std::int32_t time) { return static_cast<int>(std::int64_t(time) - std::int64_t(MinuteOf(time)) * 60); }

// Same date, minute, call, band and mode.
bool SameQsoMinute(const TQsoRecord& a, const TQsoRecord& b);

// What the records of a run found to be one QSO told of their seconds: the seconds of those that
// gave them (-1: none did), and whether one had its seconds made up.
struct TSameQsoClaims {
    std::int8_t Given = -1;
    bool MadeUp = false;
    bool Any() const { return Given >= 0 || MadeUp; }
    void Add(const TQsoRecord& q, bool madeUp);
    void Add(const TSameQsoClaims& other);
};

// A QSO a record of a run may be found to be.
struct TSameQsoCandidate {
    const TQsoRecord* Qso = nullptr;
    bool MadeUp = false;  // its seconds were made up
    bool OfRun = false;   // put in the log by the run (else one the log had)
    TSameQsoClaims Claims;
};

// The candidate the record q of the run (its seconds made up or not) is the same QSO as, or -1.
// The candidates are QSOs of q's date, minute, call, band and mode in the log's order (others are
// passed over), the run's as the run put them in the log, less those it replaced. The one found
// has the record added to its claims where the minute alone made the match.
int FindSameQso(const TQsoRecord& q, bool madeUp, TSameQsoCandidate* candidates, std::size_t n);

// The order of date, minute, call, band and mode (the seconds left out): the QSOs a record may be
// the same as stand together in it.
bool SameQsoMinuteLess(const TQsoRecord& a, const TQsoRecord& b);

// The positions in the log's primary order of the QSOs of q's date, minute, call, band and mode,
// in that order, appended to out. A minute of many QSOs (a file without times) is not looked
// through QSO by QSO: each of its seconds is searched for q's call instead.
void LogQsosOfMinute(const TQsoData& log, const TQsoRecord& q, std::vector<int>& out);

} // namespace korval
