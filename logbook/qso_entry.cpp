#include "logbook/qso_entry.h"

#include <algorithm>
#include <cstdlib>

#include "logbook/band_decoder.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/child_window.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/custom_award.h"
#include "logbook/log_hooks.h"
#include "logbook/call_syntax.h"
#include "logbook/was_state.h"
#include "logbook/position.h"
#include "logbook/main_form_code.h"
#include "logbook/qso_contest.h"
#include "logbook/qso_data.h"
#include "logbook/qso_lookup.h"
#include "logbook/qso_save_edit.h"
#include "logbook/same_qso.h"
#include "logbook/sort_orders.h"
#include "base/string_utils.h"
#include "platform/message_dlg.h"
#include "logbook/configured_formats.h"

namespace korval {

namespace {

TQsoEntryHost& NullHost()
{
    static TQsoEntryHost host;
    return host;
}

int DefaultReport(int mode) { return ModeReportKind(mode) == 0 ? 59 : 599; }

constexpr int kFlagFields[] = {fConf, fLabel, fQrp, fYl, fValid};

bool IsAwardField(int f) { return AwardMaskOfField(f) != 0; }

} // namespace

TQsoEntry::TQsoEntry(TQsoData* log, TQsoEntryHost* host, TQsoRadio* radio)
    : log_(log), host_(host ? host : &NullHost()), radio_(radio), nav_(log, host_), awards_(Fields),
      location_(Fields, *host_), validators_(Fields, *host_, *log, location_), callEntry_(Fields, *host_, *log, location_),
      contest_(*log), tabs_(Fields), notices_(*this, log)
{
    nav_.SetSearchHides([this](const TQsoRecord& r) { return mode_ == emBrowse && !MatchesSearch(r); });
    // Whoever shows the entry sees every change of it as it happens.
    Fields.SetObserver([this](int item) { host_->FieldChanged(item); });
}

TQsoEntry::~TQsoEntry() = default;

void TQsoEntry::Start()
{
    nav_.Reset();
    SetEntryMode(emIdle);
    ClearSearch();
    SetSortOrder(soDate);
    if (log_->Count() > 0) {
        nav_.SetCurrent(ViewCount() - 1);
        ShowCurrent();
    } else {
        SetEntryMode(emOffline);
        NewEntry(true);
    }
    host_->PostToMainForm(mfQsoWindowShown);
}

// ---- modes and entry ----

void TQsoEntry::Addrealtime()
{
    if (!FinishEntry())
        return;
    bool wasBrowse = mode_ == emBrowse;
    SetEntryMode(emRealTime);
    NewEntry(true);
    ShowSerialNumber();
    if (wasBrowse)
        host_->LogListChanged(true);
}

void TQsoEntry::Addoffline()
{
    if (!FinishEntry())
        return;
    SetEntryMode(emOffline);
    NewEntry(true);
    ShowSerialNumber();
}

void TQsoEntry::NewEntry(bool fresh)
{
    // A QSO held after a refusal is gone: the next one takes what the radio read meanwhile, and
    // the radio's hold on it (the band and mode boxes, the Tab order) follows the radio as it is now.
    const std::optional<TQsoTabOrder::TReading> reading =
        tabs_.Begin(mode_ == emRealTime, RadioAttached(), host_->IgnoreModeInRealTime());
    TQsoRecord tmpl;
    bool minutes = false;
    if (fresh) {
        host_->ShowLogScrollBar(false, 0, 0);
        host_->EnableEditCommands(false);
        // The caret goes to the call once the fields hold the new entry (ApplyEntryDefaults): a
        // field left with a refused value would otherwise be checked on the way out, refuse
        // again and take the caret back, and the next call would be typed into it.
        tmpl.Mode = Config.DefaultMode();
        // The mode box cannot show "no mode": an unset default would post the box's first mode
        // with a report of the wrong form, so a fresh setup starts on SSB.
        if (tmpl.Mode < 1 || tmpl.Mode > ModeCount)
            tmpl.Mode = mdSSB;
        tmpl.Band = Config.DefaultBand();
        tmpl.Group = Config.MergeGroup();
    } else {
        minutes = TimeTypedWithoutSeconds();
        TQsoRecord cur;
        BuildRecord(cur);
        FreeNote(cur.Note);
        tmpl.Date = cur.Date;
        tmpl.Time = cur.Time;
        tmpl.Mode = cur.Mode;
        tmpl.Band = cur.Band;
        tmpl.Flags = cur.Flags & qfQRP;
        tmpl.SatMode = cur.SatMode;
        tmpl.Group = cur.Group;
    }
    ApplyEntryDefaults(tmpl, fresh);
    // Off-line, the next entry keeps the time of the one before (the clock does not set it).
    keptMinutes_ = minutes && mode_ == emOffline;
    if (fresh && mode_ == emOffline) {
        TDayNumber d;
        std::int32_t t;
        GetUtcDateTime(d, t);
        Fields.SetDate(FieldDateOfDay(d));
        Fields.SetTime(t);
        Fields.SetModified(fTime, false);
        storedTime_ = t;
    }
    Fields.SetModified(fCall, true);
    if (reading)
        RadioUpdate(reading->first, reading->second);
    if (mode_ == emRealTime && RadioAttached())
        host_->PollRadioNow();
}

void TQsoEntry::ApplyEntryDefaults(TQsoRecord& tmpl, bool fresh)
{
    if (Config.DefaultLabel() == kLabelNewEntries)
        tmpl.Flags |= qfLabelToPrint;
    tmpl.QslRoute = Config.DefaultQslRoute();
    tmpl.RstRcvd = tmpl.RstSent = static_cast<std::uint16_t>(DefaultReport(tmpl.Mode));
    ShowRecord(tmpl);
    if (fresh || mode_ == emRealTime) {
        clockFollow_ = true;
        TDayNumber d;
        std::int32_t t;
        GetUtcDateTime(d, t);
        ClockUpdate(d, t);
    }
    host_->FocusField(fCall);
}

void TQsoEntry::ApplyTabStops() { host_->FocusField(fCall); }

void TQsoEntry::ClockUpdate(TDayNumber date, std::int32_t seconds)
{
    if (mode_ != emRealTime || !clockFollow_)
        return;
    Fields.SetDate(FieldDateOfDay(date));
    Fields.SetTime(seconds);
    Fields.SetModified(fTime, false);
    storedTime_ = seconds;
    keptMinutes_ = false;
}

void TQsoEntry::RadioUpdate(int mode, double kHz)
{
    if (mode_ != emRealTime)
        return;
    int band = BandFromFrequency(kHz);
    if (band == 0 || !tabs_.Reading(mode, kHz))
        return;
    if (band != GetBand())
        SetBand(band);
    if (!host_->IgnoreModeInRealTime() && mode >= 1 && mode <= ModeCount && mode != GetMode())
        SetMode(mode);
}

void TQsoEntry::RadioStateChanged()
{
    tabs_.RadioChanged(mode_ == emRealTime, RadioAttached(), host_->IgnoreModeInRealTime(), Typing());
}

bool TQsoEntry::Typing() const
{
    return (mode_ == emRealTime || mode_ == emOffline) &&
           (!TrimSpaces(Fields.Text[fCall]).empty() || Fields.AnyEverModified());
}

void TQsoEntry::SetBand(int band)
{
    Fields.SetSel(fBand, band);
    if ((mode_ == emRealTime || mode_ == emOffline) && band != SatBand && Fields.Sel[fSat] != 1)
        Fields.SetSel(fSat, 1);
    OutputBandDecoder(band, mode_ == emRealTime);
    host_->PostToMainForm(mfWorkedStatusChanged);
    CheckDupe();
    RefreshAwardTypes();
}

void TQsoEntry::SetMode(int mode)
{
    int old = Fields.Sel[fMode];
    Fields.SetSel(fMode, mode);
    if (mode_ != emSearch && ModeReportKind(old) != ModeReportKind(mode)) {
        // A default report of the old kind follows the new mode; a typed one stays.
        const std::string oldDefault = std::to_string(DefaultReport(old));
        for (int f : {fRsts, fRstr})
            if (TrimSpaces(Fields.Text[f]) == oldDefault)
                Fields.SetText(f, std::to_string(DefaultReport(mode)));
    }
    host_->PostToMainForm(mfWorkedStatusChanged);
    CheckDupe();
    RefreshAwardTypes();
}

void TQsoEntry::EnterKey()
{
    switch (mode_) {
    case emRealTime:
        LogWithExchange();
        break;
    case emOffline:
        if (!TrimSpaces(Fields.Text[fCall]).empty())
            AddQso(Config.ContestExchange());
        break;
    case emSearch:
        SearchFor({}, 0);
        break;
    default:
        AskSaveEdit();
        break;
    }
}

void TQsoEntry::EscapeKey()
{
    switch (mode_) {
    case emRealTime:
    case emOffline:
        FinishEntry();
        break;
    case emSearch:
        LeaveSearchItems();
        SetEntryMode(emIdle);
        ShowCurrent();
        host_->LogListChanged(true);
        break;
    case emBrowse:
        SetEntryMode(emIdle);
        host_->LogListChanged(true);
        break;
    default:
        break;
    }
}

// ---- record mapping ----

void TQsoEntry::BuildRecord(TQsoRecord& r) const
{
    const auto& T = Fields.Text;
    const auto& S = Fields.Sel;
    r = TQsoRecord();
    r.Call.assign(UpperAscii(T[fCall]).substr(0, 12));
    r.Date = FieldDayNumber(Fields.Date);
    r.Time = Fields.Modified[fTime] ? Fields.Time : storedTime_;
    std::int32_t c = CountryNumberOfPrefix(UpperAscii(T[fPrefix]).substr(0, 5));
    r.Country = static_cast<std::uint16_t>(c < 0 ? 0 : c);
    r.Zone = static_cast<std::uint8_t>(FieldTextToInt(T[fZone]));
    r.Mode = static_cast<std::uint8_t>(S[fMode]);
    r.Band = static_cast<std::uint8_t>(S[fBand]);
    int rst = 0;
    r.RstRcvd = static_cast<std::uint16_t>(StrToRst(TrimSpaces(T[fRstr]), rst) ? rst : 0);
    r.RstSent = static_cast<std::uint16_t>(StrToRst(TrimSpaces(T[fRsts]), rst) ? rst : 0);
    r.Exchange.assign(T[fRecvd].substr(0, 4));
    for (int f : kFlagFields)
        if (S[f] == ynYes)
            r.Flags |= FlagOfField(f);
    r.State = StateNumber(TrimSpaces(T[fState]));
    std::string county = TrimSpaces(T[fCnty]);
    r.County = (r.State == 0 || county.empty()) ? 0 : CountyNumberOfField(StateAbbrev(r.State), county);
    r.Iota.assign(UpperAscii(T[fIota]).substr(0, 5));
    r.QslSentDate = FieldDayNumber(Fields.QslDate);
    r.QslRoute = static_cast<std::uint8_t>(S[fQslRoute]);
    r.SatMode = static_cast<std::uint8_t>(S[fSat]);
    r.Grid.assign(T[fGrid].substr(0, 6));
    for (int f = 0; f < kQsoFieldCount; ++f) {
        if (!IsAwardField(f))
            continue;
        if (S[f] == aiSubmitted)
            r.AwardFlags |= AwardMaskOfField(f);
        else if (S[f] == aiCredited)
            r.AwardFlags |= AwardMaskOfField(f) * 2;
    }
    r.Group = static_cast<std::uint8_t>(FieldTextToInt(T[fGroup]));
    TakeAwardFields(r);
    // A note the operator typed loses its outer blanks; one shown as stored is kept as it is.
    r.Note = NewNote(Fields.EverModified[fNote] ? TrimSpaces(T[fNote]) : T[fNote]);
}

void TQsoEntry::ShowRecord(const TQsoRecord& r)
{
    const bool search = mode_ == emSearch;
    previewCall_.clear();
    Fields.SetText(fCall, r.Call.str());
    Fields.SetDate(r.Date ? FieldDateOfDay(r.Date) : -1);
    Fields.SetTime(r.Time);
    storedTime_ = r.Time;
    keptMinutes_ = false;
    Fields.SetText(fPrefix, r.Country ? CountryPrefix(r.Country) : std::string());
    Fields.SetCountryText(r.Country ? CountryName(r.Country) : std::string());
    Fields.SetText(fZone, std::to_string(r.Zone));
    Fields.SetSel(fMode, r.Mode);
    Fields.SetSel(fBand, r.Band);
    // A report the QSO's file did not give shows as none.
    Fields.SetText(fRstr, r.RstRcvd && !(log_ && ReportNotGiven(log_->Fields, r, false)) ? RstToStr(r.RstRcvd) : std::string());
    Fields.SetText(fRsts, r.RstSent && !(log_ && ReportNotGiven(log_->Fields, r, true)) ? RstToStr(r.RstSent) : std::string());
    Fields.SetText(fRecvd, r.Exchange.str());
    for (int f : kFlagFields)
        Fields.SetSel(f, r.HasFlag(FlagOfField(f)) ? ynYes : (search ? ynBlank : ynNo));
    Fields.SetText(fState, StateAbbrev(r.State));
    Fields.SetText(fCnty, r.State ? CountyName(r.State, r.County) : std::string());
    Fields.SetText(fIota, r.Iota.str());
    Fields.SetQslDate(r.QslSentDate ? FieldDateOfDay(r.QslSentDate) : -1);
    Fields.SetSel(fQslRoute, r.QslRoute);
    Fields.SetSel(fSat, r.SatMode);
    Fields.SetText(fGrid, r.Grid.str());
    for (int f = 0; f < kQsoFieldCount; ++f) {
        if (!IsAwardField(f))
            continue;
        std::uint32_t m = AwardMaskOfField(f);
        if (r.AwardFlags & m)
            Fields.SetSel(f, aiSubmitted);
        else if (r.AwardFlags & (m * 2))
            Fields.SetSel(f, aiCredited);
        else
            Fields.SetSel(f, search ? aiBlank : aiNone);
    }
    Fields.SetText(fGroup, std::to_string(r.Group));
    Fields.SetText(fNote, std::string(NoteText(r.Note)));
    Fields.SetText(fCallNotes, r.Call.empty() ? std::string() : log_->GetCallNote(r.Call.view()));
    Fields.SetText(fQslMgr, r.Call.empty() ? std::string() : GetQslManager(r.Call.view(), r.Date));
    callEntry_.Shown(r.Call.view(), mode_ == emIdle || mode_ == emBrowse);
    FillAwardTypes(r.CustAwdId.str(), r.CustAwdVal.str());
    Fields.SetCallIsDupe(false);
    ShowHeading();
    Fields.ClearModified();
    Fields.ClearRefusedKeys();
    Fields.Tell(kShowAnotherQso);
    for (int slot = 0; slot < kChildWindowCount; ++slot)
        host_->MarkChildDirty(slot);
    host_->PostToMainForm(mfQsoWindowShown);
}

// ---- posting ----

bool TQsoEntry::ValidateEntry()
{
    if (mode_ == emSearch)
        return true;
    // A refusal leaves the QSO on the screen with the caret in the field to mend, so that the
    // operator, once the box is read and answered, corrects it where it stands.
    if (!IsValidCall(UpperAscii(Fields.Text[fCall]).substr(0, 12))) {
        MessageDlg("Bad Callsign", TMsgDlgType::mtError, mbOK);
        host_->FocusField(fCall);
        return false;
    }
    int sent = 0, rcvd = 0;
    const bool sentRead = StrToRst(TrimSpaces(Fields.Text[fRsts]), sent);
    if (!sentRead || !StrToRst(TrimSpaces(Fields.Text[fRstr]), rcvd)) {
        MessageDlg("Bad RST field value", TMsgDlgType::mtError, mbOK);
        host_->FocusField(sentRead ? fRstr : fRsts);
        return false;
    }
    const int mode = GetMode();
    const bool sentFits = sent == 0 || IsValidRst(mode, sent);
    if (!sentFits || (rcvd != 0 && !IsValidRst(mode, rcvd))) {
        MessageDlg("Invalid Combination of Mode and RST", TMsgDlgType::mtError, mbOK);
        host_->FocusField(sentFits ? fRstr : fRsts);
        return false;
    }
    return true;
}

bool TQsoEntry::LogWithExchange()
{
    if (TrimSpaces(Fields.Text[fCall]).empty())
        return false;
    // The exchange goes only into the record being posted, and the serial number advances only
    // after the post went in: a refused post leaves both as they were.
    if (!AddQso(TQsoContest::Exchange(true, radio_)))
        return false;
    if (Config.ContestMode() && Config.ContestSerial() > 0) {
        Config.SetContestSerial(static_cast<std::uint16_t>(Config.ContestSerial() + 1));
        ShowSerialNumber();
    }
    return true;
}

bool TQsoEntry::RefuseUntaken()
{
    if (const int field = Fields.FirstUnreadable(); field >= 0) {
        host_->ReportUnreadable(field);
        return true;
    }
    // Keys a field did not take (a report typed into the mode box) are not dropped in silence.
    if (const int field = Fields.FirstRefusedKeys(); field >= 0) {
        host_->ReportRefusedKeys(field);
        return true;
    }
    return false;
}

bool TQsoEntry::SettleRefusedFields()
{
    // Only what the operator typed: a value the engine filled in (a lookup, a logged QSO) is
    // posted as it stands.
    for (int f : {fPrefix, fZone, fState, fCnty, fGrid, fIota, fGroup}) {
        if (!Fields.EverModified[f] || ValidateField(f) == 0)
            continue;
        FieldError(f, 0);
        if (ValidateField(f) != 0) {
            host_->FocusField(f);
            return false;
        }
    }
    return true;
}

bool TQsoEntry::Refused()
{
    // The operator reads the refusal and mends the QSO he typed: a radio turned meanwhile (the
    // next station tuned in while the box was up) must not change it under his correction.
    if (mode_ == emRealTime)
        tabs_.HoldAfterRefusal();
    return false;
}

bool TQsoEntry::AddQso(const std::string& exchange)
{
    if (RefuseUntaken() || !ValidateEntry())
        return Refused();
    // A call edited since it was last taken in (Return in the call field, or a question that was
    // up as the field was left) is taken in now: the QSO is saved with its own call's lookup and
    // award verdict, never with those of the call it had before.
    CallExit();
    // A value its field refuses is answered here, for this QSO, before it goes into the log.
    if (!SettleRefusedFields())
        return Refused();
    TQsoRecord rec;
    BuildRecord(rec);
    if (!exchange.empty()) {
        std::string note(NoteText(rec.Note));
        SetQsoNote(rec, note.empty() ? exchange : note + " " + exchange);
    }
    if (mode_ == emRealTime)
        tabs_.KeepRadioFrequency(rec);
    rec.SeqPrtNr = 0;
    DeriveWpxPrefix(rec);
    int moved = ReassignLaterQsos(rec);
    const std::string call = rec.Call.str();
    if (Fields.EverModified[fCallNotes])
        log_->SetCallNote(call, TrimSpaces(Fields.Text[fCallNotes]));
    if (Fields.EverModified[fQslMgr] && !TrimSpaces(Fields.Text[fQslMgr]).empty())
        SetQslManager(call, rec.Date, UpperAscii(TrimSpaces(Fields.Text[fQslMgr])));
    auto* owned = new TQsoRecord(rec);
    if (TimeTypedWithoutSeconds())
        KeepTimeWithoutSeconds(log_->Fields, *owned);
    log_->InsertQso(owned);
    log_->SetModified();
    LogHooks().BackupSoon();
    nav_.SetCurrentFromRecord(owned);
    lastLogged_.emplace(log_, owned);
    host_->LogListChanged(moved > 0);
    NewEntry(false);
    return true;
}

bool TQsoEntry::TimeTypedWithoutSeconds() const
{
    // The time field takes hours and minutes (unless the time format gives seconds): a time typed
    // there gives no seconds, as a file's HHMM does not, and later imports and merges find the
    // QSO by its minute (same_qso.h). So does such a time kept for the next off-line entry.
    return (Fields.Modified[fTime] || keptMinutes_) && Config.TimeFormat() == 0;
}

int TQsoEntry::ReassignLaterQsos(const TQsoRecord& rec)
{
    return ReassignLaterQsos(rec, nullptr);
}

int TQsoEntry::ReassignLaterQsos(const TQsoRecord& rec, const TQsoRecord* self)
{
    lastReassigned_ = 0;
    // Only the operator's own override of country or zone in this edit counts: a stored QSO
    // whose country predates a change of the country database is left alone.
    if (!Fields.EverModified[fPrefix] && !Fields.EverModified[fZone])
        return 0;
    // The fresh lookup carries the QSO's state, so that a US state's CQ zone is what the
    // lookup gives too and no exception call is made for it.
    TQsoRecord look;
    look.Call = rec.Call;
    look.Date = rec.Date;
    look.State = rec.State;
    QsoLookup().LookupCall(look);
    if (look.Country == rec.Country && look.Zone == rec.Zone)
        return 0;
    if (CountryDb.ExceptionCalls) {
        TExceptionCallRecord e{rec.Call.str(), rec.Country, rec.Zone, rec.Date};
        CountryDb.ExceptionCalls->InsertRecord(e.ToBytes().data());
        SetCountryDataModified();
    }
    std::vector<TQsoRecord*> later;
    TQsoRecord key;
    key.Call = rec.Call;
    int i = 0;
    log_->ByCall().Find(key, i);
    for (; i < log_->ByCall().Count() && log_->ByCall().At(i)->Call == rec.Call; ++i) {
        TQsoRecord* q = log_->ByCall().At(i);
        if (q == self)
            continue;
        bool isLater = q->Date > rec.Date || (q->Date == rec.Date && q->Time > rec.Time);
        if (isLater && (q->Country != rec.Country || q->Zone != rec.Zone))
            later.push_back(q);
    }
    for (TQsoRecord* q : later) {
        TQsoRecord copy = *q;  // takes the note over, as the replace hands it on
        copy.Country = rec.Country;
        copy.Zone = rec.Zone;
        log_->ReplaceQso(copy, q);
    }
    if (!later.empty())
        log_->SetModified();
    lastReassigned_ = static_cast<int>(later.size());
    if (lastReassigned_ > 0)
        MessageDlg(CountText(lastReassigned_, "QSO") + "of " + rec.Call.str() + " re-assigned",
                   TMsgDlgType::mtInformation, mbOK);
    return lastReassigned_;
}

TQsoRecord* TQsoEntry::ShownQso() const
{
    if ((mode_ != emIdle && mode_ != emBrowse) || nav_.Moved())
        return nullptr;
    return nav_.Shown();
}

bool TQsoEntry::ShowsItsQso()
{
    if ((mode_ == emIdle || mode_ == emBrowse) && nav_.Moved()) {
        // The QSO on the screen left the log behind the window: the QSO that took its place is
        // shown, and the command waits for the operator to see it.
        host_->Beep();
        ShowWhereLeft();
        return false;
    }
    return ShownQso() != nullptr;
}

bool TQsoEntry::UpdateQso(std::uint16_t sequence)
{
    if (!ShowsItsQso())
        return false;
    TQsoRecord* old = ShownQso();
    if (RefuseUntaken() || !ValidateEntry())
        return false;
    // A call edited since it was last taken in is taken in now, as leaving the field would.
    if (Fields.Modified[fCall] && !CallEntered())
        return false;
    if (!SettleRefusedFields())
        return false;
    TQsoRecord rec;
    BuildRecord(rec);
    KeepReportsNotGiven(rec, *old);
    rec.SeqPrtNr = sequence ? sequence : old->SeqPrtNr;
    // The notes of a corrected call go with it where the old call has no other QSO (the window
    // showed them with the corrected call).
    const std::string oldCall = old->Call.str();
    const bool notesFollow = callEntry_.NotesFollow(oldCall, rec.Call.str());
    // Takes rec's note; the time typed is kept before the new record goes in.
    TQsoRecord* now = log_->ReplaceQso(rec, old, [this](TQsoKeptFields& kept, TQsoRecord& r) {
        if (TimeTypedWithoutSeconds())
            KeepTimeWithoutSeconds(kept, r);
    });
    log_->SetModified();
    LogHooks().BackupSoon();
    int moved = ReassignLaterQsos(*now, now);
    nav_.SetCurrentFromRecord(now);
    // The notes field shows the corrected call's notes, or those of the old call where they go
    // with the correction; the old call keeps its own where it has other QSOs or the new call
    // had notes of its own.
    const std::string call = now->Call.str();
    if (Fields.EverModified[fCallNotes] || notesFollow)
        log_->SetCallNote(call, TrimSpaces(Fields.Text[fCallNotes]));
    if (notesFollow)
        log_->DeleteUnworkedNote(oldCall);
    if (Fields.EverModified[fQslMgr] && !TrimSpaces(Fields.Text[fQslMgr]).empty())
        SetQslManager(call, now->Date, UpperAscii(TrimSpaces(Fields.Text[fQslMgr])));
    host_->LogListChanged(moved > 0 || mode_ == emBrowse);
    host_->ShowLogScrollBar(true, std::max(0, log_->Count() - 1), CurrentIndex());
    return true;
}

bool TQsoEntry::Update2Click()
{
    if (mode_ != emIdle && mode_ != emBrowse)
        return false;
    if (!UpdateQso(0))
        return false;
    // The QSO just saved stays shown, where it now stands: the next edit is of the QSO the
    // operator chose, never of one the window moved on to.
    ShowCurrent();
    return true;
}

void TQsoEntry::KeepReportsNotGiven(TQsoRecord& rec, const TQsoRecord& old) const
{
    if (!Fields.EverModified[fRsts] && ReportNotGiven(log_->Fields, old, true))
        rec.RstSent = old.RstSent;
    if (!Fields.EverModified[fRstr] && ReportNotGiven(log_->Fields, old, false))
        rec.RstRcvd = old.RstRcvd;
}

bool TQsoEntry::EditChangesLog() const
{
    const TQsoRecord* old = ShownQso();
    if (!old)
        return true;
    TQsoRecord rec;
    BuildRecord(rec);
    KeepReportsNotGiven(rec, *old);
    const std::string note(NoteText(rec.Note));
    FreeNote(std::exchange(rec.Note, nullptr));
    if (EditDiffers(rec, note, *old))
        return true;
    const std::string call = rec.Call.str();
    if (Fields.EverModified[fCallNotes] && TrimSpaces(Fields.Text[fCallNotes]) != log_->GetCallNote(call))
        return true;
    const std::string manager = UpperAscii(TrimSpaces(Fields.Text[fQslMgr]));
    return Fields.EverModified[fQslMgr] && !manager.empty() && manager != GetQslManager(call, rec.Date);
}

bool TQsoEntry::AskSaveEdit(bool keepOnNo)
{
    if (mode_ != emIdle && mode_ != emBrowse)
        return true;
    // An edit taken back (Ctrl+Z, the old text typed again) is no edit.
    if (!Fields.AnyEverModified() || !EditChangesLog())
        return true;
    // An edit that would make the QSO another station's names both, and Return answers No.
    TSaveEditQuestion question;
    if (const TQsoRecord* old = ShownQso()) {
        TQsoRecord rec;
        BuildRecord(rec);
        FreeNote(std::exchange(rec.Note, nullptr));
        question = SaveEditQuestion(rec, *old);
    }
    if (MessageDlg(question.text, TMsgDlgType::mtConfirmation, mbYes | mbNo, question.defaultButton) != mrYes) {
        // The edit is given up: the window shows the QSO as the log holds it, so that nothing
        // shown is taken for what was saved.
        if (!keepOnNo)
            ShowCurrent();
        return true;
    }
    // A save that was wanted and refused (a bad call, a date that cannot be read) leaves the
    // edit on the screen to be mended, or answered No the next time, as a refused post does.
    return Update2Click();
}

bool TQsoEntry::FinishEntry()
{
    host_->BringToFront();
    switch (mode_) {
    case emRealTime:
    case emOffline:
        if (!TrimSpaces(Fields.Text[fCall]).empty() && Config.WarnUnsavedQso()) {
            int a = MessageDlg("Save the QSO you just added?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
            if (a == mrCancel)
                return false;
            if (a == mrYes) {
                bool ok = mode_ == emRealTime ? LogWithExchange() : AddQso(Config.ContestExchange());
                if (!ok)
                    return false;
            }
        }
        ResetEntry();
        ShowSerialNumber();
        return true;
    case emSearch:
        // The search as typed is no QSO: the QSO it was started from is shown again, so that
        // nothing saves the search's fields into it.
        LeaveSearchItems();
        SetEntryMode(emIdle);
        ShowCurrent();
        return true;
    default:
        return AskSaveEdit();
    }
}

bool TQsoEntry::MayClose()
{
    host_->BringToFront();
    switch (mode_) {
    case emRealTime:
    case emOffline:
        // Asked whatever "Warn if QSO not saved" says: the log is going away, and a QSO dropped
        // now cannot be typed on later.
        if (!TrimSpaces(Fields.Text[fCall]).empty()) {
            const int a = MessageDlg("Save the QSO you just added?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
            if (a == mrCancel)
                return false;
            if (a == mrYes)
                return mode_ == emRealTime ? LogWithExchange() : AddQso(Config.ContestExchange());
        }
        return true;
    case emSearch:
        // A search being typed is no QSO: nothing to save.
        return true;
    default:
        return AskSaveEdit(true);
    }
}

void TQsoEntry::ResetEntry()
{
    host_->ShowLogScrollBar(true, std::max(0, log_->Count() - 1), CurrentIndex());
    host_->EnableEditCommands(true);
    SetEntryMode(emIdle);
    // No QSO is typed any more: the boxes are the operator's, and a radio lost or found meanwhile
    // is taken.
    tabs_.Begin(false, RadioAttached(), host_->IgnoreModeInRealTime());
    if (log_->Count() == 0) {
        SetEntryMode(emOffline);
        NewEntry(true);
        return;
    }
    nav_.SetCurrent(ViewCount() - 1);
    ShowCurrent();
    // Once the fields hold the QSO shown: a field left with a refused value of the entry given
    // up is not checked on its way out (it would refuse and take the caret back).
    ApplyTabStops();
}

void TQsoEntry::Delete2Click()
{
    if (!ShowsItsQso())
        return;
    TQsoRecord* rec = ShownQso();
    if (MessageDlg("Delete current QSO?", TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        return;
    const std::string call = rec->Call.str();
    log_->DeleteQso(rec);
    log_->SetModified();
    LogHooks().BackupSoon();
    log_->DeleteUnworkedNote(call);
    host_->LogListChanged(true);
    host_->MarkChildDirty(cwSameCall);
    ShowWhereLeft();
}

// ---- after changes to many QSOs ----

bool TQsoEntry::BeginLogChange()
{
    // An entry of a new QSO or a search names no logged QSO: it stays as typed.
    if (mode_ != emIdle && mode_ != emBrowse)
        return true;
    if (nav_.Moved()) {
        ShowWhereLeft();
        return true;
    }
    return AskSaveEdit();
}

void TQsoEntry::LogChanged(bool keepStatus, bool markModified)
{
    if (!keepStatus)
        log_->MarkAwardStatusNotBuilt();
    if (markModified)
        log_->SetModified();
    log_->QsosEdited();
}

TQsoEntry::TLogNotices::TLogNotices(TQsoEntry& entry, TQsoData* log) : entry_(entry), log_(log)
{
    if (log_)
        log_->AddObserver(this);
}

TQsoEntry::TLogNotices::~TLogNotices()
{
    if (log_)
        log_->RemoveObserver(this);
}

void TQsoEntry::CountsChanged()
{
    for (int slot : {cwCountrySummary, cwZoneSummary, cwStateSummary, cwIotaSummary, cwGridSummary, cwWpxSummary})
        host_->MarkChildDirty(slot);
}

void TQsoEntry::FollowEdits()
{
    CountsChanged();
    host_->MarkChildDirty(cwSameCall);
    host_->LogListChanged(true);
    if (mode_ != emIdle && mode_ != emBrowse) {
        // The entry stays; the scroll bar's range follows the log.
        if (mode_ == emSearch)
            host_->ShowLogScrollBar(true, std::max(0, log_->Count() - 1), CurrentIndex());
        return;
    }
    ShowWhereLeft();
}

void TQsoEntry::GroupsRenumbered(const std::array<std::uint8_t, 256>& to)
{
    // A QSO shown was shown again from the log; an entry or a search keeps what was typed, with
    // the group it names.
    if (mode_ != emRealTime && mode_ != emOffline && mode_ != emSearch)
        return;
    const std::string text = TrimSpaces(Fields.Text[fGroup]);
    if (text.empty())
        return;
    const int group = FieldTextToInt(text);
    if (group > 0 && group < 256 && to[static_cast<std::size_t>(group)] != group)
        Fields.SetText(fGroup, std::to_string(to[static_cast<std::size_t>(group)]));
}

void TQsoEntry::ShowWhereLeft()
{
    if (log_->Count() == 0 || !nav_.Shown()) {
        SetEntryMode(emOffline);
        nav_.Reset();
        NewEntry(true);
        return;
    }
    // A filter that no QSO passes any more is left: its "Filter Active" would stand over a QSO
    // outside it.
    if (mode_ == emBrowse && nav_.RecordState(CurrentIndex()) != rsShown) {
        LeaveSearchItems();
        SetEntryMode(emIdle);
        host_->LogListChanged(true);
    }
    ShowCurrent();
}

void TQsoEntry::RefreshAfterSelection(bool selectionsChanged)
{
    log_->MarkAwardStatusNotBuilt();
    if (selectionsChanged)
        log_->SetModified();
    // The view starts again from its first QSO in the selection; with none in it, from its
    // first QSO.
    if (!nav_.MoveFirst())
        nav_.SetCurrent(0);
    if (mode_ == emIdle || mode_ == emBrowse)
        ShowWhereLeft();
    host_->LogListChanged(true);
    Fields.Tell(kShowEntryState);  // the caption names the selection
}

void TQsoEntry::SetSortOrder(int order)
{
    nav_.SetSortOrder(order);
    Fields.Tell(kShowEntryState);
}

void TQsoEntry::SetEntryMode(int mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    if (mode_ != emRealTime)
        tabs_.Release();
    Fields.Tell(kShowEntryState);
}

// ---- navigation ----

void TQsoEntry::ShowCurrent()
{
    if (const TQsoRecord* r = nav_.Shown())
        ShowRecord(*r);
    nav_.ClearMoved();
    host_->ShowLogScrollBar(mode_ != emRealTime && mode_ != emOffline, std::max(0, log_->Count() - 1), CurrentIndex());
}

bool TQsoEntry::ShowQso(const TQsoRecord* rec)
{
    if (nav_.IndexOf(rec) < 0)
        return false;
    nav_.SetCurrentFromRecord(rec);
    ShowCurrent();
    return true;
}

void TQsoEntry::First()
{
    if (!FinishEntry())
        return;
    if (nav_.MoveFirst())
        ShowCurrent();
}

void TQsoEntry::Last()
{
    if (!FinishEntry())
        return;
    if (nav_.MoveLast())
        ShowCurrent();
}

void TQsoEntry::Next()
{
    if (!FinishEntry())
        return;
    if (nav_.MoveBy(1))
        ShowCurrent();
}

void TQsoEntry::Previous()
{
    const bool adding = mode_ == emRealTime || mode_ == emOffline;
    if (!FinishEntry())
        return;
    if (adding) {
        // FinishEntry has shown the last QSO of the view; the QSO logged last, when the view
        // shows it, is the one the operator goes back to (to correct a call he just busted).
        const TQsoRecord* last = lastLogged_ ? lastLogged_->Get() : nullptr;
        const int at = nav_.IndexOf(last);
        if (at >= 0 && nav_.RecordState(at) == rsShown && last != nav_.Shown()) {
            nav_.SetCurrent(at);
            ShowCurrent();
        }
        return;
    }
    if (nav_.MoveBy(-1))
        ShowCurrent();
}

void TQsoEntry::NextSorted(bool forward)
{
    if (!FinishEntry())
        return;
    if (nav_.MoveToNextKey(forward))
        ShowCurrent();
}

void TQsoEntry::ScrollTo(int code, int& position)
{
    int delta = 0;
    if (!nav_.ScrollDelta(code, position, delta))
        return;
    if (!FinishEntry())
        return;
    nav_.Scroll(delta, mode_ == emIdle && !ActiveSelection());
    position = CurrentIndex();
    ShowCurrent();
}

// ---- contest ----

void TQsoEntry::CheckDupe()
{
    if (mode_ != emRealTime || !Config.ContestMode())
        return;
    host_->MarkChildDirty(cwSameCall);
    const bool dupe = contest_.IsDupe(UpperAscii(TrimSpaces(Fields.Text[fCall])).substr(0, 12), GetMode(), GetBand());
    if (dupe && !Fields.CallIsDupe)
        host_->Beep();
    Fields.SetCallIsDupe(dupe);
}

void TQsoEntry::ShowSerialNumber()
{
    host_->ShowSerialNumber(TQsoContest::SerialShown(mode_ == emRealTime), Config.ContestSerial());
}

// ---- callsign entry ----

void TQsoEntry::CallChange()
{
    if (mode_ == emSearch)
        return;
    if (Config.LookupWhileTyping()) {
        Fields.SetModified(fCall, true);
        CallExit();
        Fields.SetModified(fCall, true);
        return;
    }
    callEntry_.Changed();
    // The dupe colour is that of the call as typed, not of the call last taken in.
    CheckDupe();
}

void TQsoEntry::CallExit()
{
    if (!Fields.Modified[fCall] || mode_ == emSearch)
        return;
    host_->MarkChildDirty(cwExternalData);
    host_->MarkChildDirty(cwWpxSummary);
    CheckDupe();
    CallEntered();
}

bool TQsoEntry::CallEntered()
{
    previewCall_.clear();
    return callEntry_.Entered();
}

void TQsoEntry::DateExit()
{
    if (mode_ != emSearch)
        callEntry_.DateExit();
}

void TQsoEntry::PrefixExit()
{
    if (mode_ != emSearch)
        callEntry_.PrefixExit();
}

void TQsoEntry::StateExit()
{
    if (mode_ != emSearch)
        callEntry_.StateExit();
}

void TQsoEntry::PreviewCall(const std::string& call, TDayNumber date)
{
    if (mode_ != emRealTime)
        return;
    if (callEntry_.Preview(call, date)) {
        previewCall_ = UpperAscii(TrimSpaces(call)).substr(0, 12);
        host_->MarkChildDirty(cwWpxSummary);
    } else if (TrimSpaces(Fields.Text[fCall]).empty() && !previewCall_.empty()) {
        previewCall_.clear();
        host_->MarkChildDirty(cwWpxSummary);
    }
}

void TQsoEntry::StartQsoFromSpot(const std::string& call, int mode, int band)
{
    if (!FinishEntry())
        return;
    SetEntryMode(emRealTime);
    NewEntry(true);
    Fields.SetText(fCall, UpperAscii(call).substr(0, 12));
    if (mode >= 1 && mode <= ModeCount)
        SetMode(mode);
    if (band >= 1 && band <= BandCount)
        SetBand(band);
    CallEntered();
    // The caret goes to the reports, as Tab would take it there: to the first field from RST
    // sent on that the operator left in the Tab order (Log > Disable Fields), so that what he
    // types next goes where he keeps typing it (the exchange, with both reports left out).
    host_->FocusField(tabs_.FirstStopFrom(fRsts));
}

std::string TQsoEntry::NoteInsertText(char key) const
{
    if (key == 'D')
        return FormatDayNumber(FieldDayNumber(Fields.Date));
    if (key == 'R' && RadioAttached())
        return radio_->FrequencyText();
    return {};
}

bool TQsoEntry::AppendToNote(int field, char key)
{
    if (field != fNote && field != fCallNotes)
        return false;
    const std::string add = NoteInsertText(key);
    if (add.empty())
        return false;
    std::string t = Fields.Text[static_cast<std::size_t>(field)];
    if (!t.empty())
        t += ' ';
    t += add;
    Fields.SetEverModified(field, true);
    Fields.SetText(field, t);
    return true;
}

void TQsoEntry::StepDateTime(int field, bool up)
{
    const int step = up ? 1 : -1;
    if (field == fDate || field == fQslDate) {
        // An empty date starts at today.
        const std::int32_t d = Fields.DateTimeOf(field);
        Fields.EditDateTime(field, d < 0 ? DayNumberToStDate(UtcToday()) : d + step);
    } else if (field == fTime && Fields.Time >= 0) {
        // A minute at a time, across midnight into the next or previous day.
        std::int32_t time = Fields.Time + 60 * step;
        std::int32_t date = Fields.Date;
        if (time >= 86400) {
            time -= 86400;
            ++date;
        } else if (time < 0) {
            time += 86400;
            --date;
        }
        if (Fields.Date >= 0)
            Fields.SetDate(date);
        Fields.EditDateTime(fTime, time);
    }
}

} // namespace korval
