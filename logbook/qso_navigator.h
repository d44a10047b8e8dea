#pragma once
// The QSO window's view of the log and its place in it: the sort order the operator chose, the
// QSO the window names as its current one, and the moves over the view that skip QSOs outside
// the selection or the search.
// The current QSO is held as its record, never as a place in the view: an import, a merge, a
// delete or a re-sort moves places under the window, and a place kept apart from the QSO would
// then name another QSO than the one shown. The index is found from the record whenever it is
// asked for. The navigator watches the logbook, so that a saved edit's new record takes over, and
// a QSO that leaves the log hands over to the QSO that now stands where it stood.
#include <functional>
#include <vector>

#include "logbook/qso_observer.h"
#include "logbook/qso_record.h"
#include "logbook/sort_orders.h"

namespace korval {

class TQsoData;
class TQsoEntryHost;
class TQsoIndex;

// What a view index holds.
enum TRecordState : int { rsShown = 0, rsNoRecord = 1, rsHidden = 2 };

// The scroll-bar codes the main window's log scroll bar sends.
enum TScrollCode : int {
    SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
    SB_TOP = 6, SB_BOTTOM = 7
};

class TQsoNavigator : public TQsoObserver {
public:
    // log and host must outlive the navigator, or the log tells it that it is gone.
    TQsoNavigator(TQsoData* log, TQsoEntryHost* host);
    ~TQsoNavigator() override;
    TQsoNavigator(const TQsoNavigator&) = delete;
    TQsoNavigator& operator=(const TQsoNavigator&) = delete;

    // A QSO inside the selection that the search hides all the same.
    void SetSearchHides(std::function<bool(const TQsoRecord&)> hides) { searchHides_ = std::move(hides); }

    int Count() const;
    TQsoRecord* At(int i) const;
    int SortOrder() const { return sortOrder_; }
    // Another order (a TQsoSortOrder); the QSO shown stays the current one.
    void SetSortOrder(int order);
    TRecordState RecordState(int index) const;

    // The QSO the view names as its current one; null only for an empty log.
    TQsoRecord* Shown() const { return shown_; }
    // Where the current QSO stands in the view now.
    int Current() const;
    // The QSO at an index of the view becomes the current one (none outside the view).
    void SetCurrent(int index);
    void Reset();
    void SetCurrentFromRecord(const TQsoRecord* rec);
    // Where rec stands in the view; -1 when it is not in the log.
    int IndexOf(const TQsoRecord* rec) const;

    // The current QSO left the log (deleted, or replaced by a merge) and the QSO named now is
    // the one that took its place: the window still shows the one that went until it shows the
    // current one again.
    bool Moved() const { return moved_; }
    void ClearMoved() { moved_ = false; }

    // The moves, over hidden QSOs in the move's direction: true when they landed on a QSO to
    // show; a move that would run off the view beeps and changes nothing.
    // From the current QSO itself when it is shown.
    bool Step(bool forward);
    bool MoveFirst();
    bool MoveLast();
    bool MoveBy(int delta);
    // The next (previous) shown QSO whose sort key differs from the current one's; a beep and
    // false when there is none.
    bool MoveToNextKey(bool forward);
    // The distance a scroll code moves (position: the thumb's, for SB_THUMBTRACK); false for
    // codes that do not move.
    bool ScrollDelta(int code, int position, int& delta) const;
    // Moves delta QSOs: freely when nothing is hidden, otherwise over shown QSOs only, stopping
    // at the last shown one at either end.
    void Scroll(int delta, bool nothingHidden);

    // TQsoObserver
    void QsoInserted(TQsoRecord*) override {}
    void QsoReplaced(TQsoRecord* old, TQsoRecord* rec) override;
    void QsoDeleting(TQsoRecord* rec) override;
    void QsosRemoving(const std::vector<TQsoRecord*>& gone) override;
    void QsosReset() override;
    void LogGone() override;

private:
    // The QSO that takes the place of the one at index, which leaves with those gone names: the
    // next shown one in the view, else the last shown one before it, else the nearest that stays.
    TQsoRecord* Successor(int index, const std::function<bool(const TQsoRecord*)>& gone) const;
    void Name(int index);
    // The first shown QSO from an index on in a direction; -1 when there is none.
    int FindShown(int from, bool forward) const;
    bool MoveTo(int from, bool forward);

    TQsoData* log_;
    TQsoEntryHost* host_;
    std::function<bool(const TQsoRecord&)> searchHides_;
    TQsoRecord* shown_ = nullptr;
    mutable int current_ = 0;  // where shown_ stood when last looked for
    bool moved_ = false;
    // A current QSO taken by a merge: its key, to find the record that replaced it once the
    // merge is in.
    bool keyPending_ = false;
    TQsoRecord goneKey_;
    int sortOrder_ = soDate;
    TQsoIndex* view_ = nullptr;   // null: the log in date order
};

} // namespace korval
