#pragma once
// The QSO-entry engine behind the QSO window: the five entry modes, the mapping between the
// window's fields and a TQsoRecord, defaults of a new entry, validation, posting, deletion,
// navigation over the view, the clock and radio feeds, contest support, callsign entry and the
// search by example. No widgets. The QSO being entered is held here alone, in Fields: the
// window writes each edit of the operator into it at once and is told of every change the
// engine makes (TQsoEntryHost::FieldChanged) as it happens, so that whoever reads the engine (a
// function key's macro, the export, another window) reads what the window shows. Questions to
// the operator go through MessageDlg; everything else the engine needs of the windows around it
// goes through TQsoEntryHost.
// The engine coordinates its parts: the view and its moves (TQsoNavigator), the search by
// example (TQsoFilter), the custom-award controls (TQsoAwardFields), the country and heading
// displays (TQsoLocation), the field checks with their pick lists (TQsoValidators), what a
// call, date, prefix or state fills in (TQsoCallEntry), the contest's dupe check and exchange
// (TQsoContest), and the Tab order with the radio's hold on the QSO being typed (TQsoTabOrder).
// The search mode's operations are defined in qso_entry_search.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/day_number.h"
#include "logbook/entry_mode.h"
#include "logbook/other_qsos.h"
#include "logbook/qso_award_fields.h"
#include "logbook/qso_call_entry.h"
#include "logbook/qso_contest.h"
#include "logbook/qso_entry_host.h"
#include "logbook/qso_fields.h"
#include "logbook/qso_filter.h"
#include "logbook/qso_location.h"
#include "logbook/qso_navigator.h"
#include "logbook/qso_radio.h"
#include "logbook/qso_record.h"
#include "logbook/qso_search.h"
#include "logbook/qso_tab_order.h"
#include "logbook/qso_validators.h"
#include "logbook/qso_watch.h"

namespace korval {

class TQsoData;

class TQsoEntry {
public:
    // log and host must outlive the engine; radio may be null (no radio attached).
    TQsoEntry(TQsoData* log, TQsoEntryHost* host = nullptr, TQsoRadio* radio = nullptr);
    ~TQsoEntry();
    TQsoEntry(const TQsoEntry&) = delete;
    TQsoEntry& operator=(const TQsoEntry&) = delete;

    TQsoFields Fields;

    TQsoData* Log() const { return log_; }
    int EntryMode() const { return mode_; }
    // Where the QSO the window names stands in its view now.
    int CurrentIndex() const { return nav_.Current(); }
    // The QSO the window names as its current one: the QSO it shows in modes 0 and 4, the one it
    // comes back to after an entry or a search; null only for an empty log.
    TQsoRecord* CurrentQso() const { return nav_.Shown(); }
    // The logged QSO the window shows, which Update, Delete QSO and Confirm/Label act on: null
    // while it shows an entry or a search, and while the QSO it showed has left the log and the
    // QSO taken its place is not shown yet.
    TQsoRecord* ShownQso() const;
    bool ClockFollows() const { return clockFollow_; }
    std::int32_t StoredTime() const { return storedTime_; }
    void SetRadio(TQsoRadio* radio) { radio_ = radio; }
    bool RadioAttached() const { return radio_ && radio_->Attached(); }
    // Band and mode boxes enabled (real-time entry with a radio locks them).
    bool BandBoxEnabled() const { return Fields.BandBoxEnabled; }
    bool ModeBoxEnabled() const { return Fields.ModeBoxEnabled; }
    // The field (a TQsoFieldId) has a Tab stop: the operator's Log > Disable Fields, and the band
    // and mode boxes while the radio holds them for the QSO being typed.
    bool TabStop(int field) const { return tabs_.TabStop(field); }

    // The window is shown: indexes 0, mode 0, date order, search cleared, the last QSO shown
    // (an empty log starts an off-line entry).
    void Start();

    // ---- view ----
    int ViewCount() const { return nav_.Count(); }
    TQsoRecord* ViewAt(int i) const { return nav_.At(i); }
    int SortOrder() const { return nav_.SortOrder(); }
    void SetSortOrder(int order);

    // ---- modes and entry ----
    void Addrealtime();
    void Addoffline();
    void NewEntry(bool fresh);
    void ClockUpdate(TDayNumber date, std::int32_t seconds);
    void EnterDateOrTimeField() { clockFollow_ = false; }
    // The Up and Down keys in a date or time field (fDate, fTime, fQslDate): a day, or a minute
    // (across midnight), up or down; an empty date starts at today, an empty time stays empty.
    void StepDateTime(int field, bool up);
    void RadioUpdate(int mode, double kHz);
    // The radio started or stopped, or "Ignore Mode in real-time" changed: in real-time entry the
    // band box is locked to a running radio, and the mode box too unless the mode is ignored. A
    // radio lost or found while a QSO is typed changes that QSO's Tab order and boxes only once
    // it is logged or given up.
    void RadioStateChanged();
    void SetBand(int band);
    void SetMode(int mode);
    int GetBand() const { return Fields.Sel[fBand]; }
    int GetMode() const { return Fields.Sel[fMode]; }
    void EnterKey();
    void EscapeKey();

    // ---- record mapping ----
    void BuildRecord(TQsoRecord& rec) const;
    void ShowRecord(const TQsoRecord& rec);

    // ---- posting ----
    // Posting, saving and searching refuse a date or time the operator typed that cannot be
    // read, and first answer a value its field refuses (the field's pick list or message).
    bool ValidateEntry();
    bool LogWithExchange();
    bool AddQso(const std::string& exchange = {});
    // Re-assigns later QSOs of the record's call when the operator overrode country or zone
    // in this edit; returns how many QSOs were rewritten.
    int ReassignLaterQsos(const TQsoRecord& rec);
    int LastReassignCount() const { return lastReassigned_; }
    bool UpdateQso(std::uint16_t sequence);
    // Saves the shown QSO and keeps it shown; false when the save was refused.
    bool Update2Click();
    // Offers to save an edited QSO; false when Yes was answered and the save was refused. An edit
    // taken back (the fields hold what the log holds) is no edit: nothing is asked. After No the
    // QSO is shown as it is in the log, unless keepOnNo (the close that asks may be cancelled).
    bool AskSaveEdit(bool keepOnNo = false);
    // A save of the QSO shown would change the log: its record, the call's notes or its QSL
    // manager differ from what the fields hold.
    bool EditChangesLog() const;
    // A real-time QSO whose post was refused stays as it was at its Return (band, mode, the
    // radio's frequency, reports) until it is posted or given up: the radio's readings meanwhile
    // are for the next QSO.
    bool HeldAfterRefusal() const { return tabs_.HeldAfterRefusal(); }
    // Before a move, a mode change or a close: false keeps the entry (Cancel, or a save that
    // was wanted and refused).
    bool FinishEntry();
    // Before the log closes (File > Close, New, Open, Exit): the entry is asked about as by
    // FinishEntry, whatever "Warn if QSO not saved" says, but stays on the screen as it is, since
    // the close may still be cancelled (the log's own question); the window goes with the log once
    // it closes. False keeps the entry.
    bool MayClose();
    void ResetEntry();
    void Delete2Click();
    // The selection dialog chose another selection: the view starts again from its first QSO in
    // the selection and the award status follows; stored selections that changed mark the log.
    void RefreshAfterSelection(bool selectionsChanged);

    // ---- navigation ----
    void First();
    void Last();
    void Next();
    void Previous();
    void NextSorted(bool forward);
    // code: a TScrollCode of the log scroll bar; position: the thumb's, and where the view is after.
    void ScrollTo(int code, int& position);
    void ShowCurrent();
    // Makes a logged QSO the current one and shows it; false (nothing changed) when the view
    // does not hold it.
    bool ShowQso(const TQsoRecord* rec);

    // ---- contest ----
    void CheckDupe();
    void ShowSerialNumber();

    // ---- callsign entry ----
    // The operator edited the call: with lookup while typing the call is taken in at once, else
    // the call's notes and what its last QSO carried follow it (the country when it is left).
    void CallChange();
    void CallExit();
    bool CallEntered();
    void ShowCountryFields(std::uint16_t country) { location_.ShowCountry(country); }
    void ShowHeading() { location_.ShowHeading(); }
    void DateExit();
    void PrefixExit();
    void StateExit();
    void PreviewCall(const std::string& call, TDayNumber date);
    // The call of the spot shown in the empty real-time entry (for the WPX summary); empty once
    // a call was entered or another entry shown.
    const std::string& PreviewedCall() const { return previewCall_; }
    // A real-time entry started from a spot: call, mode and band from it, then CallEntered;
    // the RST-sent field gets the focus.
    void StartQsoFromSpot(const std::string& call, int mode, int band);
    // Ctrl+D and Ctrl+R in the note fields (fCallNotes, fNote): a blank when the field is not
    // empty, then the entry's date or the radio's frequency. False when nothing was added.
    bool AppendToNote(int field, char key);
    // What Ctrl+D ('D': the entry's date) and Ctrl+R ('R': the radio's frequency, when a radio
    // is attached) put into a note; empty when there is nothing.
    std::string NoteInsertText(char key) const;
    double HeadingLongitude() const { return location_.Longitude(); }
    double HeadingLatitude() const { return location_.Latitude(); }
    // The heading the heading display shows, in degrees (0 while it shows none).
    int Heading() const { return location_.Heading(); }

    // ---- search and filter ----
    void BeginSearch(bool clearTemplate);
    // False when nothing was found (the window stays in search mode) or the search was refused.
    bool SearchFor(const std::string& expression, int modeGroup);
    void CompileFilter();
    bool MatchesSearch(const TQsoRecord& rec) const { return filter_.Matches(rec, log_); }
    // A TRecordState.
    int CurrentRecordState() const { return RecordState(CurrentIndex()); }
    int RecordState(int index) const { return nav_.RecordState(index); }
    long CountSelected();
    void Count2Click();
    void CancelFilter();
    // Browses the QSOs an outside filter passes, from the first of them, once the entry on the
    // screen is finished; false (nothing changed) when the entry stays or no QSO passes. Null
    // ends the browse of the outside filter, and only that.
    bool SetExternalFilter(std::function<bool(const TQsoRecord&)> filter);
    void ClearSearch() { filter_.Clear(); }
    // "Check other QSOs" by a TOtherQsosKey; shows the best-placed QSO with the same key.
    void CheckOtherQsos(int kind);
    const TQsoSearch& Search() const { return filter_.Search(); }
    // Choice boxes carry a blank first item while this is true.
    bool BlankItems() const { return Fields.BlankItems; }

    // ---- custom awards ----
    void FillAwardTypes(const std::string& id, const std::string& value) { awards_.Fill(id, value, Searching()); }
    void RefreshAwardTypes() { awards_.Refresh(Searching()); }
    void TakeAwardFields(TQsoRecord& rec) const { awards_.Take(rec); }
    void ShowAwardValue(const std::string& value) { awards_.ShowValue(value, Searching()); }
    // The award box's items after the blank one (item 1 "---", then award names).
    const std::vector<std::string>& AwardTypeItems() const { return awards_.Items(); }
    std::string SelectedAwardId() const { return awards_.SelectedId(); }

    // ---- field checks and pick lists ----
    // The user validation of a field: 0, oeRangeError or oeUnknownValue. Nothing is checked in
    // search mode except the prefix rule.
    int ValidateField(int field) { return validators_.ValidateField(field, Searching()); }
    // The error handler: the message, or the pick list that answers the refused value.
    void FieldError(int field, int code)
    {
        (void)code;
        validators_.FieldError(field, Searching());
    }
    void ShowCountries() { validators_.ShowCountries(Searching()); }
    void ShowStates() { validators_.ShowStates(); }
    void ShowCounties() { validators_.ShowCounties(); }
    void ShowIotaListing() { validators_.ShowIotaListing(); }
    void ShowGroupNames() { validators_.ShowGroupNames(); }
    void SelectAwardValue() { validators_.SelectAwardValue(SelectedAwardId()); }
    void GridExit() { validators_.GridExit(Searching()); }
    void ZoneExit() { validators_.ZoneExit(); }
    void IotaExit() { validators_.IotaExit(); }

    // ---- after changes to many QSOs ----
    // QSOs are about to change behind the window (an import, a merge, a bulk edit): an edit of
    // the QSO shown is offered for saving first, as before a move. False when a save that was
    // wanted was refused: the change waits. An entry of a new QSO or a search stays as it is.
    bool BeginLogChange();
    // QSOs were changed in place, added or deleted: the award status is rebuilt on its next use
    // unless keepStatus (the change touched nothing it counts), the log is marked modified
    // (unless markModified is false), and the change is told through the logbook's notice path
    // (TQsoData::QsosEdited), which the entry follows as every other view does.
    void LogChanged(bool keepStatus, bool markModified = true);
    // The group names were edited and the QSOs' group numbers followed their names (to: the new
    // number of each old one): the group typed into an entry or a search follows its name too.
    void GroupsRenumbered(const std::array<std::uint8_t, 256>& to);

private:
    // The QSL marking and the bulk edits work on the view and the entry as the window does.
    friend class TQslMarking;
    friend class TQsoBulkEdits;

    bool Searching() const { return mode_ == emSearch; }
    // A command on the QSO shown may act: false (the QSO that took the place of one that left
    // the log shown instead) when there is none to act on.
    bool ShowsItsQso();
    // Every change of the mode is shown.
    void SetEntryMode(int mode);
    // An unreadable date or time, or keys a field did not take: the host is told which field,
    // and true is returned.
    bool RefuseUntaken();
    // The refused values the operator typed are answered by their fields' error handling; false
    // (the field focused) when one is still refused after it.
    bool SettleRefusedFields();
    // After QSOs went or moved: an emptied log starts an off-line entry, else the current QSO
    // (kept within the view) is shown.
    void ShowWhereLeft();
    void ApplyEntryDefaults(TQsoRecord& tmpl, bool fresh);
    void ApplyTabStops();
    // The operator has typed some of the entry of a new QSO.
    bool Typing() const;
    int ReassignLaterQsos(const TQsoRecord& rec, const TQsoRecord* self);
    // A post was refused: false, and a real-time QSO is held as it stands.
    bool Refused();
    // A report shown as none because the QSO's file gave none stays as the record holds it until
    // the operator types one.
    void KeepReportsNotGiven(TQsoRecord& rec, const TQsoRecord& old) const;
    // The operator typed the QSO's time in hours and minutes: it gives no seconds.
    bool TimeTypedWithoutSeconds() const;
    bool ActiveSelection() const;
    void LeaveSearchItems();

    // The entry follows the logbook's notices: whatever counts QSOs around it (the worked-status
    // windows) counts again, and after QSOs were changed in place the log views are refreshed and
    // the QSO the window names is shown again as it now is, where it now stands (or the QSO that
    // took its place), so that no field shows, and no save writes back, what the QSO was.
    class TLogNotices : public TQsoObserver {
    public:
        TLogNotices(TQsoEntry& entry, TQsoData* log);
        ~TLogNotices() override;
        void QsoInserted(TQsoRecord*) override { entry_.CountsChanged(); }
        void QsoDeleting(TQsoRecord*) override { entry_.CountsChanged(); }
        void QsosRemoving(const std::vector<TQsoRecord*>&) override { entry_.CountsChanged(); }
        void QsosReset() override { entry_.CountsChanged(); }
        void QsosEdited() override { entry_.FollowEdits(); }
        void SelectionChanged() override { entry_.CountsChanged(); }
        void LogGone() override { log_ = nullptr; }

    private:
        TQsoEntry& entry_;
        TQsoData* log_;
    };
    void CountsChanged();
    void FollowEdits();

    TQsoData* log_;
    TQsoEntryHost* host_;
    TQsoRadio* radio_;
    int mode_ = emIdle;
    bool clockFollow_ = false;
    std::int32_t storedTime_ = 0;
    // The time of this off-line entry was kept from the entry before, where it was typed in
    // hours and minutes: it gives no seconds either.
    bool keptMinutes_ = false;
    bool toldConfirmIdle_ = false;  // the operator was told that Confirm/Label does nothing
    int lastReassigned_ = 0;
    std::string previewCall_;
    TQsoNavigator nav_;
    TQsoFilter filter_;
    TQsoAwardFields awards_;
    TQsoLocation location_;
    TQsoValidators validators_;
    TQsoCallEntry callEntry_;
    TQsoContest contest_;
    TQsoTabOrder tabs_;
    // After the navigator, which has found the current QSO again when a notice reaches this.
    TLogNotices notices_;
    // The QSO the window logged last (Previous from an entry shows it: two QSOs of one second
    // stand in the date order by call, not in the order they were logged).
    std::optional<TQsoWatch> lastLogged_;
};

} // namespace korval
