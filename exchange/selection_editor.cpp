/*
 * Edits the log's saved selections on a working copy, so nothing reaches the log until Accept.
 * Show loads an entry into edited_; Update writes edited_ back into the working list and sets
 * modified_; Add and Delete change the list itself. Accept hands the list to the log only when
 * modified_ is set, then makes the shown entry current and has the award status rebuilt.
 */
#include "exchange/selection_editor.h"

#include "base/string_utils.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {

TQsoSelection NewSelection()
{
    // A new entry starts as "All QSOs" with a name that asks to be replaced.
    TQsoSelection s = TQsoSelection::AllQsos();
    s.Name.assign(TSelectionEditor::kNewName);
    return s;
}

} // namespace

TSelectionEditor::TSelectionEditor(const TQsoData& log) : work_(log.Selections)
{
    Show(log.SelectionIndex);
    modified_ = false;
}

void TSelectionEditor::Show(int i)
{
    if (i < 0 || i >= Count()) {
        // Out of range, the editor shows a default with an empty name at position 0 rather than
        // entry 0's own data. Editable is then false.
        shown_ = 0;
        edited_ = TQsoSelection::AllQsos();
        edited_.Name.clear();
        return;
    }
    shown_ = i;
    edited_ = work_[static_cast<std::size_t>(i)];
}

void TSelectionEditor::ToggleGroup(int group)
{
    // Only group bits below the QRP bit toggle here. QRP and YL are set only by Update.
    if (group >= 0 && group < TQsoSelection::kQrpOnlyBit)
        edited_.SetBit(group, !edited_.Bit(group));
}

std::string TSelectionEditor::GroupRow(int group, const std::string& name) const
{
    const bool in = group >= 0 && group < TQsoSelection::kQrpOnlyBit && edited_.Bit(group);
    // Group 7 in the selection and named "Club" gives "x  007  Club".
    return std::string(in ? "x" : " ") + "  " + ZeroPadNumber(static_cast<std::uint32_t>(group), 3) + "  " + name;
}

void TSelectionEditor::Add()
{
    work_.push_back(NewSelection());
    Show(Count() - 1);
    modified_ = true;
}

void TSelectionEditor::Delete()
{
    if (!Editable())
        return;
    work_.erase(work_.begin() + shown_);
    // The next entry slides into the deleted place. When the last entry was deleted, the new last
    // one is shown.
    Show(shown_ < Count() ? shown_ : Count() - 1);
    modified_ = true;
}

bool TSelectionEditor::Update(bool dateFilter, bool groupFilter, TDayNumber first, TDayNumber last,
                              const std::string& name, bool qrp, bool yl)
{
    if (!Editable())
        return false;
    edited_.DateRange = dateFilter ? 1 : 0;
    edited_.GroupFlag = groupFilter ? 1 : 0;
    edited_.FromDate = first;
    // A last date of 0 (empty) becomes kOpenEnd, so first 100 and last 0 store 100..65535.
    edited_.ToDate = last == 0 ? kOpenEnd : last;
    edited_.Name.assign(std::string_view(name).substr(0, kNameLength));
    bool stored = false;
    // The flags, dates and name are already written to edited_. On failure, Show below reloads
    // edited_ from the list and drops them.
    if (edited_.FromDate <= edited_.ToDate) {
        edited_.SetBit(TQsoSelection::kQrpOnlyBit, qrp);
        edited_.SetBit(TQsoSelection::kYlOnlyBit, yl);
        work_[static_cast<std::size_t>(shown_)] = edited_;
        modified_ = true;
        stored = true;
    } else {
        MessageDlg("Please check your dates", TMsgDlgType::mtWarning, mbOK);
    }
    Show(shown_);
    return stored;
}

TSelectionEditor::TAcceptResult TSelectionEditor::Accept(TQsoData& log)
{
    // Nothing changed and the same entry is shown, so the log is left untouched.
    if (!modified_ && shown_ == log.SelectionIndex)
        return arCancelled;
    TAcceptResult result = arSwitched;
    if (modified_) {
        log.Selections = work_;
        log.SetModified();
        result = arReplaced;
    }
    // A shown index past the log's list falls back to entry 0.
    log.SelectionIndex = shown_ < static_cast<int>(log.Selections.size()) ? shown_ : 0;
    log.Selection = log.Selections[static_cast<std::size_t>(log.SelectionIndex)];
    // The award status follows the selection, so it must be rebuilt before the views are told of
    // the change.
    log.MarkAwardStatusNotBuilt();
    log.SelectionChanged();
    return result;
}

} // namespace korval
