// The search by example of the QSO window: the search mode, its template and the browse of
// what it found (or of what another window's filter lets through), the counts of the selected
// QSOs, and "Check other QSOs".
#include "logbook/qso_entry.h"

#include "base/string_utils.h"
#include "logbook/child_window.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

namespace korval {

void TQsoEntry::LeaveSearchItems() { Fields.SetBlankItems(false); }

bool TQsoEntry::ActiveSelection() const
{
    const TQsoSelection& s = log_->Selection;
    return s.DateRange || s.GroupFlag || s.Bit(TQsoSelection::kQrpOnlyBit) || s.Bit(TQsoSelection::kYlOnlyBit);
}

void TQsoEntry::BeginSearch(bool clearTemplate)
{
    if (!FinishEntry())
        return;
    if (log_->Count() == 0)
        return;
    SetEntryMode(emSearch);
    TQsoRecord& tmpl = filter_.Template();
    if (clearTemplate) {
        FreeNote(tmpl.Note);
        tmpl = TQsoRecord();
        tmpl.Time = -1;
    }
    Fields.SetBlankItems(true);
    ShowRecord(tmpl);
    Fields.SetTime(tmpl.Time);
    for (int f : {fRsts, fRstr, fGroup, fZone}) {
        Fields.SetText(f, {});
        Fields.SetEverModified(f, false);
    }
    if (clearTemplate) {
        Fields.SetText(fPrefix, {});
        Fields.SetCountryText({});
    }
    host_->FocusField(fCall);
}

void TQsoEntry::CompileFilter()
{
    filter_.SetOutsideFilter(nullptr);
    TQsoRecord& tmpl = filter_.Template();
    FreeNote(tmpl.Note);
    BuildRecord(tmpl);
    tmpl.Time = Fields.Time;
    FreeNote(tmpl.Note);
    tmpl.Note = nullptr;
    filter_.Compile(Fields, awards_, *host_);
}

bool TQsoEntry::SearchFor(const std::string& expression, int modeGroup)
{
    if (mode_ == emSearch && (RefuseUntaken() || !SettleRefusedFields()))
        return false;
    CompileFilter();
    filter_.AddWpxAndModeGroup(expression, modeGroup);
    const int before = mode_;
    mode_ = emBrowse;  // the steps skip what the search hides
    if (!nav_.MoveFirst()) {
        // Nothing to browse: the window stays in search mode showing the search as typed, to be
        // corrected and run again. Browsing here would show the search's fields over the QSO
        // shown before, and Enter would save them into it.
        mode_ = before;
        SetEntryMode(emSearch);
        MessageDlg("No matching QSO found", TMsgDlgType::mtInformation, mbOK);
        host_->FocusField(fCall);
        return false;
    }
    mode_ = before;
    SetEntryMode(emBrowse);
    LeaveSearchItems();
    Fields.ClearModified();
    host_->LogListChanged(true);
    ShowCurrent();
    return true;
}

long TQsoEntry::CountSelected()
{
    bool asBrowse = mode_ == emBrowse;
    if (mode_ == emSearch) {
        CompileFilter();
        asBrowse = true;
    } else if (mode_ == emIdle && !ActiveSelection()) {
        return log_->Count();
    }
    long n = 0;
    for (int i = 0; i < ViewCount(); ++i) {
        const TQsoRecord* r = ViewAt(i);
        if (log_->InSelection(*r) && (!asBrowse || MatchesSearch(*r)))
            ++n;
    }
    return n;
}

void TQsoEntry::Count2Click()
{
    MessageDlg(CountText(CountSelected(), "QSO") + "found\r", TMsgDlgType::mtInformation, mbOK);
}

void TQsoEntry::CancelFilter()
{
    if (mode_ != emSearch && mode_ != emBrowse)
        return;
    const bool wasSearch = mode_ == emSearch;
    LeaveSearchItems();
    SetEntryMode(emIdle);
    if (wasSearch)
        ShowCurrent();
    host_->LogListChanged(true);
    host_->ShowLogScrollBar(true, std::max(0, log_->Count() - 1), CurrentIndex());
}

bool TQsoEntry::SetExternalFilter(std::function<bool(const TQsoRecord&)> filter)
{
    if (!filter) {
        // Only the browse of the outside filter ends: an entry begun since, or a search of the
        // operator's own, stays as it is.
        const bool browsing = mode_ == emBrowse && filter_.HasOutsideFilter();
        filter_.SetOutsideFilter(nullptr);
        if (browsing) {
            SetEntryMode(emIdle);
            host_->LogListChanged(true);
            host_->ShowLogScrollBar(true, std::max(0, log_->Count() - 1), CurrentIndex());
        }
        return true;
    }
    // A change of mode: the entry on the screen is finished first, as before any other.
    if (!FinishEntry())
        return false;
    std::function<bool(const TQsoRecord&)> before = filter_.Search().OutsideFilter;
    filter_.SetOutsideFilter(std::move(filter));
    const int mode = mode_;
    mode_ = emBrowse;  // the move skips what the filter hides
    if (!nav_.MoveFirst()) {
        filter_.SetOutsideFilter(std::move(before));
        mode_ = mode;
        return false;
    }
    mode_ = mode;
    SetEntryMode(emBrowse);
    ShowCurrent();
    host_->LogListChanged(true);
    // What the filter lets through is shown in the log list.
    host_->EnsureChildWindow(cwLogbook);
    return true;
}

void TQsoEntry::CheckOtherQsos(int kind)
{
    const auto& T = Fields.Text;
    std::string value;
    if (kind == okAwardListedValue || kind == okAwardTypedValue) {
        TQsoRecord r;
        TakeAwardFields(r);
        value = kind == okAwardTypedValue ? TrimSpaces(T[fAwdVal]) : r.CustAwdVal.str();
    }
    korval::CheckOtherQsos(*log_, kind, UpperAscii(TrimSpaces(T[fState])), TrimSpaces(T[fCnty]), SelectedAwardId(),
                           value);
}

} // namespace korval
