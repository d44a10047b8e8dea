/*
 * Keeps the QSO window's current QSO as a record pointer and works out its place in the chosen
 * sort order on demand. Orders other than date and callsign get a view index added to the log,
 * which is removed on every change of order and at destruction. Moves go through FindShown and
 * RecordState, which skip QSOs outside the selection or hidden by the search callback, and they
 * beep through the host when nothing is found. As a logbook observer, it swaps the pointer on
 * replacement, hands it to a successor before removals, and finds a merged QSO again by a saved
 * copy.
 */
#include "logbook/qso_navigator.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "logbook/qso_data.h"
#include "logbook/qso_entry_host.h"
#include "logbook/same_qso.h"

namespace korval {

TQsoNavigator::TQsoNavigator(TQsoData* log, TQsoEntryHost* host) : log_(log), host_(host)
{
    if (log_)
        log_->AddObserver(this);
}

TQsoNavigator::~TQsoNavigator()
{
    if (!log_)
        return;
    // The index is removed before unsubscribing; after LogGone, log_ is null and neither call is
    // made.
    if (view_)
        log_->RemoveIndex(view_);
    log_->RemoveObserver(this);
}

int TQsoNavigator::Count() const { return log_ ? log_->Count() : 0; }

TQsoRecord* TQsoNavigator::At(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    if (sortOrder_ == soDate)
        return log_->At(i);
    if (sortOrder_ == soCallsign)
        return log_->ByCall().At(i);
    // Without a view index, the log's date order serves.
    return view_ ? view_->At(i) : log_->At(i);
}

void TQsoNavigator::SetSortOrder(int order)
{
    if (order < 0 || order >= kSortOrderCount || !log_)
        return;
    if (view_) {
        log_->RemoveIndex(view_);
        view_ = nullptr;
    }
    sortOrder_ = order;
    // Date and callsign orders read the log's own orders; any other order gets a view index built
    // with that order's comparison, after the old one has been removed.
    if (order != soDate && order != soCallsign)
        view_ = log_->AddIndex(SortOrderCompare(order));
}

int TQsoNavigator::IndexOf(const TQsoRecord* rec) const
{
    if (!rec || !log_)
        return -1;
    // The order's own search finds the run of records equal to it; a record changed in place
    // and not yet sorted again is found by looking at every place.
    int i = 0;
    const int n = Count();
    if (sortOrder_ == soDate)
        log_->Find(*rec, i);
    else if (sortOrder_ == soCallsign)
        log_->ByCall().Find(*rec, i);
    else if (view_)
        view_->Find(*rec, i);
    // The order's search leaves i at the start of the equal run. The scan looks only a short way
    // past it (from i = 100 it checks 100 through 165) before falling back to the full scan below.
    for (int at = i; at < n; ++at) {
        const TQsoRecord* r = At(at);
        if (r == rec)
            return at;
        if (at > i + 64)
            break;
    }
    for (int at = 0; at < n; ++at)
        if (At(at) == rec)
            return at;
    return -1;
}

int TQsoNavigator::Current() const
{
    // With no current QSO, the stored place is clamped into the view, giving 0 for an empty log.
    if (!shown_)
        return std::clamp(current_, 0, std::max(0, Count() - 1));
    // The record is looked up again only when the remembered place no longer holds shown_. If the
    // record has left the view, the old place is returned unchanged.
    if (At(current_) != shown_) {
        const int at = IndexOf(shown_);
        if (at >= 0)
            current_ = at;
    }
    return current_;
}

void TQsoNavigator::Name(int index)
{
    current_ = index;
    shown_ = At(index);
}

void TQsoNavigator::SetCurrent(int index)
{
    if (index < 0 || index >= Count())
        return;
    Name(index);
}

void TQsoNavigator::Reset()
{
    shown_ = nullptr;
    current_ = 0;
    moved_ = false;
    keyPending_ = false;
}

void TQsoNavigator::SetCurrentFromRecord(const TQsoRecord* rec)
{
    const int at = IndexOf(rec);
    if (at >= 0)
        Name(at);
}

TRecordState TQsoNavigator::RecordState(int index) const
{
    const TQsoRecord* r = At(index);
    if (!r)
        return rsNoRecord;
    // Hidden when outside the log's selection, or when the search callback rejects it.
    if (!log_->InSelection(*r) || (searchHides_ && searchHides_(*r)))
        return rsHidden;
    return rsShown;
}

int TQsoNavigator::FindShown(int from, bool forward) const
{
    const int dir = forward ? 1 : -1;
    for (int i = from; i >= 0 && i < Count(); i += dir)
        if (RecordState(i) == rsShown)
            return i;
    return -1;
}

bool TQsoNavigator::MoveTo(int from, bool forward)
{
    const int i = FindShown(from, forward);
    // Nothing is shown in that direction: the host beeps and the current QSO stays.
    if (i < 0) {
        host_->Beep();
        return false;
    }
    Name(i);
    return true;
}

bool TQsoNavigator::Step(bool forward) { return MoveTo(Current(), forward); }

bool TQsoNavigator::MoveFirst() { return MoveTo(0, true); }

bool TQsoNavigator::MoveLast() { return MoveTo(Count() - 1, false); }

// The sign of delta picks the search direction. A zero delta searches backward from the current
// place, so it stays put when the current QSO is shown.
bool TQsoNavigator::MoveBy(int delta) { return MoveTo(Current() + delta, delta > 0); }

bool TQsoNavigator::MoveToNextKey(bool forward)
{
    auto keyOf = [this](const TQsoRecord& r) -> std::string {
        switch (sortOrder_) {
        case soBand: return std::to_string(r.Band);
        case soCallsign: return r.Call.str();
        case soCounty: return std::to_string(r.State) + "/" + std::to_string(r.County);
        case soDate: return std::to_string(r.Date);
        case soGrid: return r.Grid.str();
        case soGroup: return std::to_string(r.Group);
        case soIota: return r.Iota.str();
        case soPrefix: return std::to_string(r.Country);
        case soPrtSeqNr: return std::to_string(r.SeqPrtNr);
        case soState: return std::to_string(r.State);
        case soWpx: return r.WpxPrefix.str();
        default: return std::to_string(r.Zone);  // zone, and the custom-award order
        }
    };
    const int from = Current();
    const TQsoRecord* start = At(from);
    if (!start)
        return false;
    const std::string key = keyOf(*start);
    const int dir = forward ? 1 : -1;
    for (int i = from + dir; i >= 0 && i < Count(); i += dir) {
        // Only hidden QSOs are skipped. The first one whose key string differs is taken, so a
        // whole run of equal keys is jumped in one move.
        if (RecordState(i) == rsHidden)
            continue;
        if (keyOf(*At(i)) != key) {
            Name(i);
            return true;
        }
    }
    host_->Beep();
    return false;
}

bool TQsoNavigator::ScrollDelta(int code, int position, int& delta) const
{
    const int current = Current();
    switch (code) {
    case SB_LINEUP: delta = -1; return true;
    case SB_LINEDOWN: delta = 1; return true;
    case SB_PAGEUP: delta = -10; return true;
    case SB_PAGEDOWN: delta = 10; return true;
    case SB_THUMBTRACK: delta = position - current; return true;
    case SB_TOP: delta = -current; return true;
    // Example: with 20 QSOs and the current one at 5, SB_TOP gives -5 and SB_BOTTOM gives 14.
    case SB_BOTTOM: delta = Count() - 1 - current; return true;
    default: return false;
    }
}

void TQsoNavigator::Scroll(int delta, bool nothingHidden)
{
    if (Count() == 0)
        return;
    if (nothingHidden) {
        // Clamped to the ends: current 3 with delta -10 lands on 0.
        Name(std::clamp(Current() + delta, 0, Count() - 1));
        return;
    }
    const bool forward = delta > 0;
    for (int n = 0; n < std::abs(delta); ++n) {
        // Each pass moves one shown QSO on from where the last pass landed, so delta counts shown
        // QSOs, not places.
        const int i = FindShown(Current() + (forward ? 1 : -1), forward);
        if (i < 0) {
            // Off the view: the last shown QSO at that end.
            const int end = FindShown(forward ? Count() - 1 : 0, !forward);
            if (end >= 0)
                Name(end);
            break;
        }
        Name(i);
    }
}

// ---- the logbook's changes ----

TQsoRecord* TQsoNavigator::Successor(int index, const std::function<bool(const TQsoRecord*)>& gone) const
{
    const int n = Count();
    for (int i = index + 1; i < n; ++i)
        if (!gone(At(i)) && RecordState(i) == rsShown)
            return At(i);
    for (int i = index - 1; i >= 0; --i)
        if (!gone(At(i)) && RecordState(i) == rsShown)
            return At(i);
    // Nothing the view shows stays: the QSO that now stands at the place, else the last one.
    for (int i = index + 1; i < n; ++i)
        if (!gone(At(i)))
            return At(i);
    for (int i = index - 1; i >= 0; --i)
        if (!gone(At(i)))
            return At(i);
    return nullptr;
}

void TQsoNavigator::QsoReplaced(TQsoRecord* old, TQsoRecord* rec)
{
    if (old == shown_)
        shown_ = rec;
}

void TQsoNavigator::QsoDeleting(TQsoRecord* rec)
{
    if (rec != shown_)
        return;
    const int at = Current();
    shown_ = Successor(at, [rec](const TQsoRecord* r) { return r == rec; });
    // The QSO that takes the place will stand where the deleted one stood.
    current_ = at;
    moved_ = true;
}

void TQsoNavigator::QsosRemoving(const std::vector<TQsoRecord*>& gone)
{
    auto isGone = [&gone](const TQsoRecord* r) {
        // binary_search works because gone arrives sorted by address, compared here with the same
        // std::less ordering.
        return std::binary_search(gone.begin(), gone.end(), const_cast<TQsoRecord*>(r), std::less<TQsoRecord*>());
    };
    if (!shown_ || !isGone(shown_))
        return;
    // A merge that replaces the QSO brings in a record equal to it: the current QSO goes on as
    // that one once the merge is in, else as the QSO that stands where it stood.
    goneKey_ = *shown_;
    // The copy is cleared of the note pointer, so it holds no pointer into a note that leaves with
    // the record.
    goneKey_.Note = nullptr;
    goneKey_.Kept = 0;
    keyPending_ = true;
    const int at = Current();
    shown_ = Successor(at, isGone);
    moved_ = true;
}

void TQsoNavigator::QsosReset()
{
    if (!keyPending_ || !log_)
        return;
    // The pending flag is cleared first, so a later reset without a merge leaves shown_ alone. If
    // no replacement is found, the successor chosen in QsosRemoving stays.
    keyPending_ = false;
    // The QSO that replaced it is the same QSO as the merge saw it, also from a file of hours
    // and minutes, which gives it other seconds.
    if (TQsoRecord* replacement = ReplacementOf(*log_, goneKey_))
        shown_ = replacement;
}

void TQsoNavigator::LogGone()
{
    // The log's orders go with it.
    view_ = nullptr;
    // The index is dropped without RemoveIndex because the log is being freed, and a null log_
    // makes the destructor skip both of its calls.
    log_ = nullptr;
    Reset();
}

} // namespace korval
