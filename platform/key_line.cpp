/*
 * Each write is kept with the clock's time under a mutex, so another thread reads copies of the
 * list.
 */
#include "platform/key_line.h"

namespace korval {

void TRecordingKeyLine::Set(bool key, bool ptt)
{
    if (OnSet)
        OnSet(key, ptt);
    // The clock runs outside the lock; without one every event has time 0. A line without PTT
    // always records ptt as false.
    const std::int64_t now = clock_ ? clock_() : 0;
    std::lock_guard lock(mu_);
    events_.push_back({now, key, hasPtt_ && ptt});
}

std::vector<TKeyLineEvent> TRecordingKeyLine::Events() const
{
    std::lock_guard lock(mu_);
    return events_;
}

TKeyLineEvent TRecordingKeyLine::Last() const
{
    std::lock_guard lock(mu_);
    return events_.empty() ? TKeyLineEvent{0, false, false} : events_.back();
}

void TRecordingKeyLine::Clear()
{
    std::lock_guard lock(mu_);
    events_.clear();
}

} // namespace korval
