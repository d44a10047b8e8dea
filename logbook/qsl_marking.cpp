/*
 * Carries out the QSL work of the QSO window through its TQsoEntry: confirming the shown QSO, SWL
 * reports, label flags and print sequence numbers over the selection, and the follow-up to a label
 * run. ConfirmQso edits the entry's fields, asks about award submission, takes a sequence place
 * from PlaceInSequence, saves through UpdateQso and then renumbers the log. Advance then moves to
 * the configured next step. The log's MaxSeqPrtNr is the shared counter: it is raised by each
 * queued QSO and recounted wherever sequence numbers are cleared.
 */
#include "logbook/qsl_marking.h"

#include "logbook/award_status.h"
#include "logbook/bands_modes.h"
#include "base/day_number.h"
#include "base/string_utils.h"
#include "logbook/config_record.h"
#include "logbook/entry_mode.h"
#include "logbook/log_settings.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "logbook/qso_lookup.h"
#include "logbook/qso_watch.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {

// A QSL route value that SetLabelFlags leaves without a label flag.
constexpr std::uint8_t kRouteIgnore = 6;
// The top value of the 16-bit sequence number.
constexpr std::uint16_t kLastSequenceNumber = 65535;

struct TAwardBoxes {
    const char* name;
    int kind;  // TAwardKind
    int mixed, band, mode;
};
// One row per award, with the QSO window boxes of its mixed, band and mode classes.
constexpr TAwardBoxes kAwards[] = {
    {"DXCC", akDxcc, fAwDxccMixed, fAwDxccBand, fAwDxccMode},
    {"WAZ", akWaz, fAwWazMixed, fAwWazBand, fAwWazMode},
    {"WAS", akWas, fAwWasMixed, fAwWasBand, fAwWasMode},
    {"WPX", akWpx, fAwWpxMixed, fAwWpxBand, fAwWpxMode},
};

// The entity block of the QSO for an award; null when the QSO has no such entity.
const TAwardStatusBlock* EntityOf(const TQsoRecord& q, int kind, const TQsoData& log)
{
    switch (kind) {
    case akDxcc:
        return q.Country ? QsoLookup().CountryStatusBlock(q.Country) : nullptr;
    case akWaz:
        // Zone and state numbers outside 1 to one below the block count have no block.
        return q.Zone > 0 && q.Zone < TQsoData::kZoneBlocks ? &log.ZoneStatus(q.Zone) : nullptr;
    case akWas:
        return q.State > 0 && q.State < TQsoData::kStateBlocks ? &log.StateStatus(q.State) : nullptr;
    default:
        return q.WpxPrefix.empty() ? nullptr : QsoLookup().WpxStatusBlock(q.WpxPrefix.view(), false);
    }
}


} // namespace

std::vector<TAwardContribution> TQslMarking::AwardContributions(const TQsoRecord& q)
{
    std::vector<TAwardContribution> out;
    const TQsoData* log = CurrentLog();
    for (const auto& a : kAwards) {
        // With no current log, no award counts.
        const TAwardStatusBlock* block = log ? EntityOf(q, a.kind, *log) : nullptr;
        if (!block)
            continue;
        const TAwardSettings s = Config.AwardSettings(a.kind);
        // A band or mode the award's settings do not accept contributes to none of its classes.
        if (!AwardBandValid(s, q.Band) || !AwardModeValid(s, q.Mode))
            continue;
        // Only what the card confirms for the first time: an entity already confirmed (by another
        // card, or by this one before), submitted or checked in the class gains nothing from it,
        // so the operator is not asked about it on every card.
        if (s.Mixed() && AwardStatus(*block) < asConfirmed)
            out.push_back({std::string(a.name) + " Mixed", a.mixed});
        if (s.ModeAward() && AwardModeStatus(*block, ModeGroup(q.Mode)) < asConfirmed)
            out.push_back({std::string(a.name) + " Mode", a.mode});
        // A band class counts only when the settings keep this band separate.
        if (s.BandAward() && AwardBandSeparate(s, q.Band) && AwardBandStatus(*block, q.Band) < asConfirmed)
            out.push_back({std::string(a.name) + " Band", a.band});
    }
    return out;
}

void TQslMarking::ConfirmQso(bool advance)
{
    TQsoEntry& e = entry_;
    if (!e.ShowsItsQso())
        return;
    TQsoRecord& self = *e.ShownQso();
    const int action = Config.ConfirmLabelAction();
    // Neither marking the QSL nor a label action is configured.
    if (!Config.ConfirmMarksQsl() && action <= 0) {
        // The factory setting: the key would save the QSO as it stands and move on, which looks
        // like a confirmation that never happened.
        if (!e.toldConfirmIdle_)
            MessageDlg("The F2 key (Confirm/Label) is set to do nothing.\rChoose what it does in "
                       "File > Preferences, page F2 Key.",
                       TMsgDlgType::mtInformation, mbOK);
        // The hint is shown only once per entry.
        e.toldConfirmIdle_ = true;
        return;
    }
    TQsoData& log = *e.Log();
    auto& F = e.Fields;
    bool changed = false;
    auto set = [&F](int field, int sel) { F.EditSel(field, sel); };
    if (Config.ConfirmMarksQsl()) {
        set(fConf, ynYes);
        changed = true;
    }
    bool queue = false;
    // Action 1 sets the label flag; action 2 queues the QSO in the print sequence.
    bool labelPart = action > 0;
    // A QSO with a QSL date has been sent a card; the label part goes ahead only if the operator
    // says yes.
    if (labelPart && F.QslDate >= 0 &&
        MessageDlg("QSL was sent already, mark again?", TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        labelPart = false;
    if (labelPart && action == 1) {
        set(fLabel, ynYes);
        set(fQslRoute, Config.ConfirmQslRoute());
        changed = true;
    } else if (labelPart && action == 2) {
        // A QSO that already has a sequence number is not queued twice.
        if (self.SeqPrtNr == 0) {
            set(fQslRoute, Config.ConfirmQslRoute());
            queue = true;
            changed = true;
        } else {
            MessageDlg("QSO is marked for sequence printing already", TMsgDlgType::mtWarning, mbOK);
        }
    }
    // The award question is asked only when this call has marked the QSL received.
    if (changed && Config.ConfirmMarksQsl() && Config.ShowAwardQuestion()) {
        // EnsureAwardStatus runs first because AwardContributions reads the award status blocks.
        log.EnsureAwardStatus();
        // A copy built from the edited fields is checked, since the stored QSO does not yet hold
        // these edits. Its note is freed and cleared, and its WPX prefix is derived so the WPX row
        // can find its block.
        TQsoRecord shown;
        e.BuildRecord(shown);
        FreeNote(shown.Note);
        shown.Note = nullptr;
        DeriveWpxPrefix(shown);
        const auto contributions = AwardContributions(shown);
        if (!contributions.empty()) {
            std::string text = "Confirming this QSO contributes to:\r\r";
            for (const auto& c : contributions)
                text += c.Line + "\r";
            text += "\rDo you want to submit?";
            if (MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
                for (const auto& c : contributions)
                    set(c.Field, aiSubmitted);
        }
    }
    std::uint16_t number = 0, behind = 0;
    // A full sequence leaves number 0, so the QSO is saved without a sequence place.
    if (queue && !PlaceInSequence(self, number, behind))
        number = 0;
    // A failed save leaves the log unrenumbered and does not advance.
    if (!e.UpdateQso(number))
        return;
    if (number != 0) {
        const TQsoRecord* saved = e.ShownQso();
        // For an insertion, every other QSO numbered above behind moves up one. Example: numbers 1
        // to 5 in use, behind 3: the new QSO takes 4, the old 4 and 5 become 5 and 6, and the
        // maximum goes from 5 to 6.
        if (behind != 0)
            for (TQsoRecord* q : log.Qsos())
                if (q != saved && q->SeqPrtNr > behind)
                    ++q->SeqPrtNr;
        // Appending or inserting adds one number, so the maximum rises by one either way.
        log.MaxSeqPrtNr = static_cast<std::uint16_t>(log.MaxSeqPrtNr + 1);
        if (behind != 0)
            e.LogChanged(true);
    }
    Advance(advance);
}

bool TQslMarking::PlaceInSequence(const TQsoRecord& self, std::uint16_t& number, std::uint16_t& behind)
{
    const TQsoData& log = *entry_.Log();
    behind = 0;
    // The sequence is a 16-bit number: at its top a further QSO would wrap to 0 ("not queued"),
    // or make two QSOs share a number.
    if (log.MaxSeqPrtNr >= kLastSequenceNumber) {
        // Refusing at 65535 keeps the next number from wrapping to 0.
        MessageDlg("The print sequence is full (" + std::to_string(kLastSequenceNumber) +
                       " labels).\rPrint or clear the sequenced labels first; this QSO is not queued.",
                   TMsgDlgType::mtWarning, mbOK);
        return false;
    }
    // The newest queued QSO of the same call in the selection.
    const TQsoIndex& byCall = log.ByCall();
    // Find positions i for this call with the largest date, time, band and mode, so walking down
    // from i - 1 visits the call's records from that position toward the start of the index.
    TQsoRecord key;
    key.Call = self.Call;
    key.Date = 65535;
    key.Time = 0x7fffffff;
    key.Band = key.Mode = 255;
    int i = 0;
    byCall.Find(key, i);
    std::uint16_t n = 0;
    for (--i; i >= 0 && byCall.At(i)->Call == self.Call; --i) {
        const TQsoRecord* q = byCall.At(i);
        // Only another QSO that is queued and in the selection counts.
        if (q != &self && q->SeqPrtNr != 0 && log.InSelection(*q)) {
            n = q->SeqPrtNr;
            break;
        }
    }
    // When the newest queued QSO of the call is already the last number, appending gives the same
    // place, so no question is asked.
    if (n != 0 && n != log.MaxSeqPrtNr &&
        MessageDlg("Same call marked already as number " + std::to_string(n) + "\rinsert this QSO behind it?",
                   TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) {
        behind = n;
        number = static_cast<std::uint16_t>(n + 1);
        return true;
    }
    number = static_cast<std::uint16_t>(log.MaxSeqPrtNr + 1);
    return true;
}

void TQslMarking::Advance(bool advance)
{
    // Without advance, the shown QSO is only shown again.
    switch (advance ? Config.ConfirmNextAction() : 0) {
    case 1:
        entry_.ShowCurrent();
        entry_.Next();
        break;
    case 2:
        // The saved QSO is shown first: its changes are in the log, not left to be asked about.
        entry_.ShowCurrent();
        entry_.BeginSearch(true);
        break;
    default:
        entry_.ShowCurrent();
        break;
    }
}

void TQslMarking::ConfirmSwl(bool advance)
{
    TQsoEntry& e = entry_;
    // Without the InputQuery hook nothing is asked and nothing happens.
    if (!InputQuery || !e.ShowsItsQso())
        return;
    std::string call;
    if (!InputQuery("Confirm for SWL", "SWL number", call))
        return;
    // The call is trimmed, upper-cased and cut to 12 characters.
    call = UpperAscii(TrimSpaces(call)).substr(0, 12);
    if (call.empty()) {
        MessageDlg("An SWL report needs the listener's call: nothing was confirmed", TMsgDlgType::mtWarning, mbOK);
        return;
    }
    const TQsoRecord& q = *e.ShownQso();
    TSwlRecord r;
    r.Call.assign(call);
    r.Date = q.Date;
    r.Time = q.Time;
    r.Band = q.Band;
    r.Mode = q.Mode;
    r.Group = q.Group;
    r.Printed = 0;
    TQsoData& log = *e.Log();
    int i = 0;
    // An SWL entry with the same call and QSO data toggles: found, it is removed on confirmation;
    // not found, it is added.
    if (log.FindSwl(r, i)) {
        if (MessageDlg("An SWL entry exists already\rdo you want to remove it?", TMsgDlgType::mtConfirmation,
                       mbYes | mbNo, mbNo) == mrYes)
            log.DeleteSwl(i);
    } else {
        log.InsertSwl(r);
    }
    log.SetModified();
    // The configured next step runs only when one is set.
    if (advance && Config.ConfirmNextAction() != 0)
        Advance(true);
}

void TQslMarking::SetLabelFlags(bool clear)
{
    TQsoEntry& e = entry_;
    const int mode = e.EntryMode();
    // In search or browse mode only QSOs that match the filter are changed; in other modes every
    // QSO in the selection is changed, hence the warning.
    const bool filtered = mode == emSearch || mode == emBrowse;
    const std::string question =
        filtered ? std::string(clear ? "Clear" : "Set") + " label field in QSOs matching filter?"
                 : std::string(clear ? "Clearing" : "Setting") +
                       " label fields and no QSO filter active!\rDo you want to proceed?";
    if (!e.BeginLogChange() ||
        MessageDlg(question, filtered ? TMsgDlgType::mtConfirmation : TMsgDlgType::mtWarning, mbYes | mbNo, mbNo) !=
            mrYes)
        return;
    // A search in progress is compiled and left for browse, so MatchesSearch tests the filter just
    // entered.
    if (mode == emSearch) {
        e.CompileFilter();
        e.LeaveSearchItems();
        e.SetEntryMode(emBrowse);
    }
    TQsoData& log = *e.Log();
    const std::uint8_t route = Config.ConfirmQslRoute();
    long n = 0;
    for (TQsoRecord* q : log.Qsos()) {
        if (!log.InSelection(*q) || (filtered && !e.MatchesSearch(*q)))
            continue;
        // The lambda returns whether the record changed, so that n counts only QSOs actually
        // edited.
        const bool changed = EditInPlace(log.Fields, *q, [clear, route](TQsoRecord& r) {
            if (clear) {
                if (!r.HasFlag(qfLabelToPrint))
                    return false;
                r.Flags = static_cast<std::uint8_t>(r.Flags & ~qfLabelToPrint);
                return true;
            }
            // Already flagged QSOs, and QSOs with the ignore route, are left as they are.
            if (r.HasFlag(qfLabelToPrint) || r.QslRoute == kRouteIgnore)
                return false;
            r.Flags |= qfLabelToPrint;
            r.QslRoute = route;
            return true;
        });
        n += changed ? 1 : 0;
    }
    // Any change reports the log changed; otherwise the shown QSO is only redisplayed.
    if (n > 0)
        e.LogChanged(true);
    else
        e.ShowCurrent();
    MessageDlg(CountText(n, "QSO") + "changed", TMsgDlgType::mtInformation, mbOK);
}

void TQslMarking::ClearSequencedPrint()
{
    if (!entry_.BeginLogChange() ||
        MessageDlg("Clear all sequenced print flags?", TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        return;
    TQsoData& log = *entry_.Log();
    long n = 0;
    // Only queued QSOs in the selection are cleared.
    for (TQsoRecord* q : log.Qsos())
        if (q->SeqPrtNr != 0 && log.InSelection(*q)) {
            q->SeqPrtNr = 0;
            ++n;
        }
    // QSOs outside the selection keep their numbers, so the maximum is recounted rather than
    // reset.
    log.RecountMaxSeqPrtNr();
    MessageDlg(CountText(n, "flag") + "cleared", TMsgDlgType::mtInformation, mbOK);
    if (n > 0)
        entry_.LogChanged(true);
}

void TQslMarking::ClearSwlLabels()
{
    if (MessageDlg("Clear all SWL labels", TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        return;
    TQsoData& log = *entry_.Log();
    // Every SWL record is deleted.
    log.DeleteSwlIf([](const TSwlRecord&) { return true; });
    log.SetModified();
}

bool TQslMarking::GotoQso(const TQsoRecord* qso)
{
    TQsoEntry& e = entry_;
    // Finishing the entry may save an edit of this very QSO, which gives it a new record.
    TQsoWatch watch(e.Log(), qso);
    if (!qso || !e.FinishEntry() || !watch.Get())
        return false;
    // A QSO can be shown only in idle or browse mode; any other mode is left for idle.
    if (e.mode_ != emIdle && e.mode_ != emBrowse)
        e.SetEntryMode(emIdle);
    return e.ShowQso(watch.Get());
}

void TQslMarking::PrintLabels(int kind)
{
    if (!entry_.BeginLogChange())
        return;
    TQsoData& log = *entry_.Log();
    // The printed marks are reset first, so after the run only records printed by this run carry
    // them.
    if (kind == lkSwl) {
        for (int i = 0; i < static_cast<int>(log.Swl().size()); ++i)
            log.SwlAt(i).Printed = 0;
    } else {
        for (TQsoRecord* q : log.Qsos())
            q->LabelPrinted = false;
    }
    // Without the RunLabelPrint hook nothing is printed, and the checks below find no printed
    // record.
    if (RunLabelPrint)
        RunLabelPrint(kind);
    if (kind == lkSwl) {
        bool any = false;
        for (const TSwlRecord& r : log.Swl())
            any = any || r.Printed != 0;
        if (any && MessageDlg("Delete SWL records that were printed", TMsgDlgType::mtConfirmation, mbYes | mbNo,
                              mbNo) == mrYes) {
            log.DeleteSwlIf([](const TSwlRecord& r) { return r.Printed != 0; });
            log.SetModified();
        }
        return;
    }
    bool any = false;
    for (const TQsoRecord* q : log.Qsos())
        if (q->LabelPrinted) {
            any = true;
            break;
        }
    if (!any || MessageDlg("Update QSL Date for printed labels and\rclear the print flags?",
                           TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        return;
    const TDayNumber today = UtcToday();
    for (TQsoRecord* q : log.Qsos()) {
        if (!q->LabelPrinted)
            continue;
        // The file's QSL_SENT no longer speaks for the QSO.
        EditInPlace(log.Fields, *q, [kind, today](TQsoRecord& r) {
            r.QslSentDate = today;
            // Label-flag runs clear the flag; any other QSO kind clears the sequence number.
            if (kind == lkLabelFlag)
                r.Flags = static_cast<std::uint8_t>(r.Flags & ~qfLabelToPrint);
            else
                r.SeqPrtNr = 0;
            return true;
        });
    }
    // A sequence run clears numbers, so the maximum is recounted.
    if (kind == lkSequence)
        log.RecountMaxSeqPrtNr();
    entry_.LogChanged(false);
}

} // namespace korval
