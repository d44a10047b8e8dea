/*
 * Keeps the logbook's QSOs whose call holds a '/' in groups by base call, each in by-call order.
 * It answers a station's QSOs by merging one such group with the run of the log's by-call index
 * under the plain call. It registers as the log's observer on construction and unregisters on
 * destruction unless the log has gone first. Groups are updated on each insertion and deletion and
 * rebuilt on reset, then the change is passed on to the callbacks. going_ marks a record being
 * deleted, so QsosOf called from OnChanged leaves it out.
 */
#include "logbook/same_call_index.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/string_utils.h"
#include "logbook/call_lookup.h"
#include "logbook/qso_data.h"

namespace korval {

namespace {

// The strict order used both to insert into a group and to merge with the index's run.
bool ByCall(const TQsoRecord* a, const TQsoRecord* b) { return CompareQsoByCall(a, b) < 0; }

// Any '/' in the call counts as a designator.
bool Designated(const TQsoRecord& r) { return std::memchr(r.Call.s, '/', r.Call.view().size()) != nullptr; }

} // namespace

TSameCallIndex::TSameCallIndex(TQsoData* log) : log_(log)
{
    // Without a log the index stays empty and is never told of changes.
    if (!log_)
        return;
    log_->AddObserver(this);
    Build();
}

TSameCallIndex::~TSameCallIndex()
{
    if (log_)
        log_->RemoveObserver(this);
}

// Upper-cased before BaseCall, so w1xyz/p and W1XYZ/P share one key.
std::string TSameCallIndex::KeyOf(std::string_view call) { return BaseCall(UpperAscii(std::string(call))); }

void TSameCallIndex::Build()
{
    // Cleared first so that a rebuild after a reset keeps no pointers to records of the old log.
    designated_.clear();
    if (!log_)
        return;
    // In by-call order each group comes out in that order.
    for (TQsoRecord* r : log_->ByCall().Items())
        if (Designated(*r))
            designated_[KeyOf(r->Call.view())].push_back(r);
}

std::vector<TQsoRecord*> TSameCallIndex::QsosOf(std::string_view call) const
{
    std::vector<TQsoRecord*> out;
    const std::string key = KeyOf(call);
    if (!log_ || key.empty())
        return out;
    // The plain call: its QSOs stand together in the logbook's by-call order.
    TQsoRecord first;
    first.Call.assign(key);
    // The probe has the smallest int32 time, so that no QSO of that call sorts before it on time.
    first.Time = INT32_MIN;
    int i = 0;
    const TQsoIndex& byCall = log_->ByCall();
    byCall.Find(first, i);
    // Only calls equal to the key are taken here; calls with designators come from the groups.
    for (; i < byCall.Count() && byCall.At(i)->Call == key; ++i)
        out.push_back(byCall.At(i));
    if (auto it = designated_.find(key); it != designated_.end()) {
        const std::size_t plain = out.size();
        out.insert(out.end(), it->second.begin(), it->second.end());
        // Both halves are already in by-call order (the index run and the sorted group), so one
        // merge gives the whole list in that order.
        std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(plain), out.end(), ByCall);
    }
    // going_ is set only while a deletion is being told; at other times it is null.
    out.erase(std::remove(out.begin(), out.end(), going_), out.end());
    return out;
}

void TSameCallIndex::QsoInserted(TQsoRecord* rec)
{
    const std::string key = KeyOf(rec->Call.view());
    if (Designated(*rec)) {
        auto& group = designated_[key];
        // lower_bound keeps the group sorted. Plain calls are not stored, since the log's index
        // already finds them.
        group.insert(std::lower_bound(group.begin(), group.end(), rec, ByCall), rec);
    }
    if (OnChanged)
        OnChanged(key, rec);
}

void TSameCallIndex::QsoDeleting(TQsoRecord* rec)
{
    const std::string key = KeyOf(rec->Call.view());
    if (Designated(*rec)) {
        auto it = designated_.find(key);
        auto holds = [rec](const auto& g) { return std::find(g.second.begin(), g.second.end(), rec) != g.second.end(); };
        // Not under its call's base: its call was changed in place since it was grouped.
        if (it == designated_.end() || !holds(*it))
            it = std::find_if(designated_.begin(), designated_.end(), holds);
        // After a search of every group the record may still be in none, and then nothing is
        // removed.
        if (it != designated_.end()) {
            auto& group = it->second;
            group.erase(std::find(group.begin(), group.end(), rec));
            // Empty groups are erased, so the map holds no key without QSOs.
            if (group.empty())
                designated_.erase(it);
        }
    }
    // The record is still in the log's index while OnChanged runs, so going_ lets QsosOf leave it
    // out.
    going_ = rec;
    if (OnChanged)
        OnChanged(key, rec);
    going_ = nullptr;
}

void TSameCallIndex::QsoReplaced(TQsoRecord* old, TQsoRecord* rec)
{
    // Passed on as is; the groups follow through the insertion and deletion that are told
    // separately.
    if (OnReplaced)
        OnReplaced(old, rec);
}

void TSameCallIndex::QsosRemoving(const std::vector<TQsoRecord*>& gone)
{
    if (OnRemoving)
        OnRemoving(gone);
}

void TSameCallIndex::QsosReset()
{
    // Rebuilt before the callback, so a listener that calls QsosOf sees the new log.
    Build();
    if (OnChanged)
        OnChanged({}, nullptr);
}

void TSameCallIndex::LogGone()
{
    // Dropping the pointer keeps the destructor from unregistering from a log that is gone, and
    // makes QsosOf return nothing.
    log_ = nullptr;
    designated_.clear();
    if (OnChanged)
        OnChanged({}, nullptr);
}

} // namespace korval
