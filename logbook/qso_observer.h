#pragma once
// What a view over the logbook (the log list, the same-call window) is told when the logbook's
// QSOs change, so that it keeps its own order in step without rebuilding itself. This is the
// logbook's one notice path: every change of a QSO, in place or not, is told here, so that every
// window that shows or counts QSOs, and every run that reads them, follows it.
#include <vector>

namespace korval {

struct TQsoRecord;

class TQsoObserver {
public:
    virtual ~TQsoObserver() = default;
    // The record is in the logbook and every index of it.
    virtual void QsoInserted(TQsoRecord* rec) = 0;
    // The record is about to leave the logbook; it is still whole. A replaced QSO comes as the
    // insertion of the new record followed by the deletion of the old one.
    virtual void QsoDeleting(TQsoRecord* rec) = 0;
    // An edit was saved: rec, the QSO's new record, is in (told as inserted), and old leaves next
    // (told as deleting). Whoever names the QSO by old names rec from now on.
    virtual void QsoReplaced(TQsoRecord* old, TQsoRecord* rec)
    {
        (void)old;
        (void)rec;
    }
    // Many QSOs are about to leave at once (Delete QSOs, a merge that replaces some): gone, sorted
    // by address, are still whole and in every order. QsosReset follows once they are freed, and
    // their addresses may come back as new records after it.
    virtual void QsosRemoving(const std::vector<TQsoRecord*>& gone) { (void)gone; }
    // Many QSOs changed at once (a bulk insertion, a merge, Delete QSOs): everything held may be
    // out of date.
    virtual void QsosReset() = 0;
    // QSOs were changed in place (a bulk edit, a label run, a rework of the QSL routes, the
    // group numbers following their names): their records stay and every order is in step
    // again, but what is shown or counted of them may be out of date.
    virtual void QsosEdited() {}
    // Another selection became the current one: what counts the QSOs of the selection may be
    // out of date.
    virtual void SelectionChanged() {}
    // The logbook is being freed: forget it.
    virtual void LogGone() = 0;
};

} // namespace korval
