#pragma once
// TSameCall: the child window of the QSO window that lists the other QSOs of the station being
// entered: every QSO whose base call is that of the call field (W1XYZ, W1XYZ/P and DL/W1XYZ are
// one station), in by-call order. The QSOs are grouped by base call once, and the logbook tells
// the window of every QSO posted or deleted, so a refresh is one look-up. The QSO of the current
// row is named by its record, so that the row follows it when the log's changes move it.
#include <optional>
#include <string>
#include <vector>

#include "logbook/followed_qso.h"
#include "logbook/qso_record.h"
#include "logbook/qso_watch.h"
#include "logbook/same_call_index.h"
#include "logbook/windows/child_form.h"

class QAction;
class QMenu;

namespace korval {

class TMyGrid;
class TQSOForm;
struct TQsoRecord;

class TSameCall : public TChildForm {
    Q_OBJECT
public:
    explicit TSameCall(TQSOForm* owner);

    // The idle refresh: the QSOs of the call field's base call; the QSO window's QSO is the
    // current one when it is listed.
    void RefreshChild() override { Refresh(); }
    void Refresh();
    const std::string& BaseCallShown() const { return base_; }
    int QsoCount() const { return static_cast<int>(rows_.size()); }
    // The QSO of a grid row (row 1 is the first); null outside the list.
    TQsoRecord* QsoAt(int row) const;
    // Whether a row shows in the contest-duplicate colour.
    bool DupeRow(int row) const;

    // The pop-up menu's Goto QSO (and a double click).
    void GotoQSO1Click();
    // Confirm / Label (swl false) and Confirm SWL: the row's QSO is shown and confirmed in the
    // QSO window, and the window closes.
    void ConfirmRow(bool swl);

    TMyGrid* DG = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *GotoQSO1 = nullptr, *Confirmlabel1 = nullptr, *ConfirmSWL1 = nullptr;

private:
    void ShowRows();
    // The rows of the shown call again after the log changed: the current QSO keeps its row;
    // when it went, the QSO that now stands where it stood (or the nearest) is current.
    void FollowLog();
    // The row's QSO when the QSO window may show it (it asks to leave its entry first, and
    // a QSO outside the selection or the search is refused with its message); else null.
    TQsoRecord* RowQsoToShow();
    // The QSO of the row the operator pointed at last (the press of a click, the right-click whose
    // menu opened): what a double-click and the menu's commands act on, whatever the rows do
    // meanwhile (another call typed moves them); null when it left the log.
    TQsoRecord* PointedQso() const { return pointed_ ? pointed_->Get() : current_; }

    TQSOForm* owner_;
    std::optional<TQsoWatch> pointed_;
    TSameCallIndex index_;
    std::string base_;
    std::vector<TQsoRecord*> rows_;
    TQsoRecord* current_ = nullptr;
    TFollowedQso followed_;
    // The fields of a current QSO a bulk removal took, until the rows are taken again.
    std::optional<TQsoRecord> goneCurrent_;
};

} // namespace korval
