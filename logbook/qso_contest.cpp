/*
 * Checks contest dupes against the log, and fills in or recovers the exchange's serial number.
 * IsDupe reads the by-call index backwards from a call's newest QSO. Exchange puts the serial and
 * the radio's frequency into the configured text. SerialAfterLog reads the serials back out of the
 * notes of the contest's QSOs through MatchesExchange, so that CatchUpSerial can move the stored
 * serial past them.
 */
#include "logbook/qso_contest.h"

#include "logbook/config_record.h"
#include "logbook/qso_data.h"
#include "logbook/qso_radio.h"
#include "base/day_number.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace korval {

namespace {

// Whether text is the exchange as a real-time post puts it in, its serial number ("##", the
// first) as digits and its frequency ("$$", the first) as the radio's text (no spaces); the
// serial's value in serial.
bool MatchesExchange(std::string_view pattern, std::string_view text, bool serialSeen, bool freqSeen, long& serial)
{
    // The match must use up the whole text: an empty pattern matches only an empty rest.
    if (pattern.empty())
        return text.empty();
    if (!serialSeen && pattern.substr(0, 2) == "##") {
        long value = 0;
        // The serial takes at least one digit, and digit runs are tried from the shortest up. With
        // pattern "5NN ##" and text "5NN 012", the runs "0" and "01" leave text over, and "012"
        // matches with 12.
        for (std::size_t n = 0; n < text.size() && text[n] >= '0' && text[n] <= '9'; ++n) {
            value = std::min<long>(value * 10 + (text[n] - '0'), std::numeric_limits<int>::max());
            if (MatchesExchange(pattern.substr(2), text.substr(n + 1), true, freqSeen, serial)) {
                serial = value;
                return true;
            }
        }
        return false;
    }
    if (!freqSeen && pattern.substr(0, 2) == "$$") {
        // The frequency may be empty and cannot hold a space: 0, 1, 2… characters are skipped, up
        // to the first space or the end.
        for (std::size_t n = 0;; ++n) {
            if (MatchesExchange(pattern.substr(2), text.substr(n), serialSeen, true, serial))
                return true;
            if (n == text.size() || text[n] == ' ')
                return false;
        }
    }
    return !text.empty() && text[0] == pattern[0] &&
           MatchesExchange(pattern.substr(1), text.substr(1), serialSeen, freqSeen, serial);
}

} // namespace

bool TQsoContest::IsDupe(const std::string& call, int mode, int band) const
{
    if (call.empty())
        return false;
    const TQsoIndex& bc = log_.ByCall();
    TQsoRecord key;
    key.Call.assign(call);
    // Key parts at their maximum put Find past every QSO of the call, so i-1 is the call's newest
    // QSO.
    key.Date = 65535;
    key.Time = 0x7fffffff;
    key.Band = key.Mode = 255;
    int i = 0;
    bc.Find(key, i);
    const TDayNumber sd = Config.ContestStartDate();
    const std::int32_t st = Config.ContestStartTime();
    // The first QSO before the contest start ends the scan, since a call's QSOs run in date order
    // in this index.
    for (--i; i >= 0 && bc.At(i)->Call == call; --i) {
        const TQsoRecord* q = bc.At(i);
        if (q->Date < sd || (q->Date == sd && q->Time < st))
            break;
        if (!log_.InSelection(*q))
            continue;
        if (q->Mode == mode && q->Band == band)
            return true;
    }
    return false;
}

std::string TQsoContest::Exchange(bool realTime, const TQsoRadio* radio)
{
    std::string ex = Config.ContestExchange();
    if (ex.empty() || !realTime)
        return ex;
    // Only the first "##" and the first "$$" are replaced, and each only when there is a serial or
    // an attached radio to fill it.
    if (Config.ContestMode() && Config.ContestSerial() > 0) {
        std::size_t p = ex.find("##");
        if (p != std::string::npos)
            ex.replace(p, 2, std::to_string(Config.ContestSerial()));
    }
    if (radio && radio->Attached()) {
        std::size_t p = ex.find("$$");
        if (p != std::string::npos)
            ex.replace(p, 2, radio->FrequencyText());
    }
    return ex;
}

bool TQsoContest::SerialShown(bool realTime)
{
    return Config.ContestMode() && Config.ContestSerial() > 0 && realTime;
}

int TQsoContest::SerialAfterLog() const
{
    const std::string pattern = Config.ContestExchange();
    if (!Config.ContestMode() || Config.ContestSerial() == 0 || pattern.find("##") == std::string::npos)
        return 0;
    // The contest's QSOs: those since its start, in date order from there.
    TQsoRecord start;
    start.Date = Config.ContestStartDate();
    start.Time = Config.ContestStartTime();
    int first = 0;
    log_.Find(start, first);
    long highest = 0;
    for (std::size_t i = static_cast<std::size_t>(first); i < log_.Qsos().size(); ++i) {
        const TQsoRecord& q = *log_.Qsos()[i];
        if (q.Date < start.Date || (q.Date == start.Date && q.Time < start.Time))
            continue;
        const std::string_view note = NoteText(q.Note);
        // The exchange stands at the end of the note, after a space where the note held text.
        for (std::size_t at = 0; at < note.size(); ++at) {
            // A match may start only at the note's start or after a space, and the first start
            // that matches ends the search of that note.
            if (at > 0 && note[at - 1] != ' ')
                continue;
            long serial = 0;
            if (MatchesExchange(pattern, note.substr(at), false, false, serial)) {
                highest = std::max(highest, serial);
                break;
            }
        }
    }
    // The result is the highest serial plus 1: 41 found gives 42. A highest of 0xFFFF or more
    // gives 0, as CatchUpSerial stores the serial in 16 bits.
    return highest > 0 && highest < 0xFFFF ? static_cast<int>(highest + 1) : 0;
}

void TQsoContest::CatchUpSerial() const
{
    const int next = SerialAfterLog();
    if (next > Config.ContestSerial())
        Config.SetContestSerial(static_cast<std::uint16_t>(next));
}

} // namespace korval
