#include "logbook/same_qso.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logbook/qso_data.h"
#include "logbook/qso_kept_fields.h"
#include "logbook/sort_orders.h"

namespace korval {

bool TimeOnWithoutSeconds(std::string_view value)
{
    std::size_t length = 0;
    for (char c : value)
        length += c != '\r';
    return length != 6;
}

bool SecondsMadeUp(const TQsoKeptFields& fields, const TQsoRecord& q)
{
    std::string_view timeOn;
    return TQsoKeptFields::Has(q) && fields.Find(q, "TIME_ON", &timeOn) && TimeOnWithoutSeconds(timeOn);
}

void KeepTimeWithoutSeconds(TQsoKeptFields& fields, TQsoRecord& q)
{
    const std::int32_t minute = MinuteOf(q.Time);
    if (minute < 0 || minute >= 24 * 60)
        return;
    const char hhmm[4] = {static_cast<char>('0' + minute / 600), static_cast<char>('0' + minute / 60 % 10),
                          static_cast<char>('0' + minute % 60 / 10), static_cast<char>('0' + minute % 10)};
    // The fields as text of their own: the store takes new ones while it reads these.
    std::vector<std::pair<std::string, std::string>> texts;
    if (!TQsoKeptFields::Has(q))
        texts.emplace_back(LoggedHereTag, std::string());
    for (const TKeptField& f : fields.Get(q))
        if (f.Tag != "TIME_ON")
            texts.emplace_back(f.Tag, f.Value);
    texts.emplace_back("TIME_ON", std::string(hhmm, 4));
    std::vector<TKeptField> kept;
    for (const auto& [tag, value] : texts)
        kept.push_back({tag, value});
    fields.Set(q, kept);
}

bool SameQsoMinute(const TQsoRecord& a, const TQsoRecord& b)
{
    return a.Date == b.Date && MinuteOf(a.Time) == MinuteOf(b.Time) && a.Band == b.Band && a.Mode == b.Mode &&
           a.Call == b.Call;
}

void TSameQsoClaims::Add(const TQsoRecord& q, bool madeUp)
{
    if (madeUp)
        MadeUp = true;
    else
        Given = static_cast<std::int8_t>(SecondsOf(q.Time));
}

void TSameQsoClaims::Add(const TSameQsoClaims& other)
{
    if (other.Given >= 0)
        Given = other.Given;
    MadeUp = MadeUp || other.MadeUp;
}

int FindSameQso(const TQsoRecord& q, bool madeUp, TSameQsoCandidate* candidates, std::size_t n)
{
    const int seconds = SecondsOf(q.Time);
    int best = -1, bestRank = 4;
    for (std::size_t i = 0; i < n; ++i) {
        const TSameQsoCandidate& c = candidates[i];
        if (!SameQsoMinute(q, *c.Qso))
            continue;
        const bool sameTime = c.Qso->Time == q.Time;
        // Where both gave their seconds, the seconds decide.
        if (!c.MadeUp && !madeUp && !sameTime)
            continue;
        // One to one: the records of the run found to be the QSO, and the one that put it in the
        // log, must each be one the record can be the same QSO as.
        TSameQsoClaims by = c.Claims;
        if (c.OfRun)
            by.Add(*c.Qso, c.MadeUp);
        if (madeUp ? by.MadeUp : by.Given >= 0 && by.Given != seconds)
            continue;
        const int rank = (sameTime ? 0 : 2) + (c.OfRun ? 0 : 1);
        if (rank < bestRank) {
            best = static_cast<int>(i);
            bestRank = rank;
        }
    }
    // A match the seconds decided asks nothing more of the records that come later.
    if (best >= 0 && (madeUp || candidates[best].MadeUp))
        candidates[best].Claims.Add(q, madeUp);
    return best;
}

bool SameQsoMinuteLess(const TQsoRecord& a, const TQsoRecord& b)
{
    if (a.Date != b.Date)
        return a.Date < b.Date;
    const std::int32_t ma = MinuteOf(a.Time), mb = MinuteOf(b.Time);
    if (ma != mb)
        return ma < mb;
    if (const int c = a.Call.view().compare(b.Call.view()))
        return c < 0;
    if (a.Band != b.Band)
        return a.Band < b.Band;
    return a.Mode < b.Mode;
}

void LogQsosOfMinute(const TQsoData& log, const TQsoRecord& q, std::vector<int>& out)
{
    TQsoRecord at;
    at.Date = q.Date;
    // The minute's bounds of a damaged file's time may lie past the record's range.
    const std::int64_t start = std::int64_t(MinuteOf(q.Time)) * 60, end = start + 60;
    at.Time = static_cast<std::int32_t>(std::max<std::int64_t>(start, INT32_MIN));
    int index = 0;
    log.Find(at, index);
    auto inMinute = [&](int i) { return i < log.Count() && log.At(i)->Date == q.Date && log.At(i)->Time < end; };
    // Mostly a few QSOs: looked through.
    constexpr int kLookedThrough = 64;
    if (!inMinute(index + kLookedThrough)) {
        for (; inMinute(index); ++index)
            if (SameQsoMinute(q, *log.At(index)))
                out.push_back(index);
        return;
    }
    at.Call = q.Call;
    at.Band = q.Band;
    at.Mode = q.Mode;
    for (; at.Time < end; ++at.Time)
        for (log.Find(at, index); index < log.Count() && CompareQsoByDate(log.At(index), &at) == 0; ++index)
            out.push_back(index);
}

} // namespace korval
