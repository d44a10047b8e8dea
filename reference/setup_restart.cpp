/*
 * Makes the setup window's edits live. ApplySetup builds the edited record with WithSetupEdits and
 * asks CompareSetup which groups of settings changed. It then shuts down the radio, terminals and
 * rotator that depend on changed groups and overwrites the live record. Next it restarts what
 * changed, rescales fonts, dates award summaries and posts to the main form, all through
 * TSetupServices. The sound and callbook checks run last and may reset fields of the live record.
 * The working copy is written only to carry over terminal placements that a shut-down stored in
 * the live record.
 */
#include "reference/setup_restart.h"

#include "logbook/main_form_code.h"
#include "logbook/paths.h"
#include "platform/message_dlg.h"
#include "reference/callbook_lookup.h"

namespace korval {

namespace {

// Keying interfaces on the radio's serial port lines: they need a running radio.
constexpr int KeyingNone = 1, KeyingDtr = 5, KeyingRts = 6;

// The form scale or any of the three fonts differing counts as a font change; ApplySetup then
// rescales every form from the old scale.
bool FontsDiffer(const TConfigRecord& a, const TConfigRecord& b)
{
    if (a.FormScale() != b.FormScale())
        return true;
    for (int i = 0; i < 3; ++i)
        if (!(a.Font(i) == b.Font(i)))
            return true;
    return false;
}

// Compares the station bands and modes of slots 1 to 15, the VUCC bands 10 to 15 and the spotter
// filter; any difference dates the award summary of an open log.
bool StationListsDiffer(const TConfigRecord& a, const TConfigRecord& b)
{
    for (int i = 1; i <= 15; ++i)
        if (a.StationBand(i) != b.StationBand(i) || a.StationMode(i) != b.StationMode(i))
            return true;
    for (int band = 10; band <= 15; ++band)
        if (a.VuccBand(band) != b.VuccBand(band))
            return true;
    return a.SpotterFilter() != b.SpotterFilter();
}

bool AwardsDiffer(const TConfigRecord& a, const TConfigRecord& b)
{
    // Every award's summary is built from its own block: a change to any of them dates it.
    for (int award = akDxcc; award <= akWpx; ++award)
        if (!(a.AwardSettings(award) == b.AwardSettings(award)))
            return true;
    return false;
}

// A terminal's window placement, which closing the window has just stored in the live record,
// wins over one the copy brought (from a settings file merged).
void KeepPlacement(TConfigRecord& copy, const TConfigRecord& live, int slot)
{
    copy.SetPlacement(slot, live.Placement(slot));
}

void SoundCheck(TConfigRecord& live, TSetupServices& services)
{
    // Asks only when announcements are set to 2 or more, have not been confirmed before and the
    // system reports no sound device. A refusal, a failed play or a "no" answer each set
    // announcements to 0, so the question is not asked again on the next save.
    if (live.AnnounceContent() < 2 || live.SoundConfirmed() || services.SoundDeviceCount() > 0)
        return;
    if (MessageDlg(SoundNotDetectedText, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) {
        live.SetAnnounceContent(0);
        return;
    }
    if (!services.PlaySoundToken("country")) {
        MessageDlg(SoundDidNotPlayText, TMsgDlgType::mtError, mbOK);
        live.SetAnnounceContent(0);
        return;
    }
    if (MessageDlg(SoundPlayedQuestion, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
        live.SetSoundConfirmed(true);
    else
        live.SetAnnounceContent(0);
}

void CallbookCheck(TConfigRecord& live)
{
    const int source = live.CallbookKind();
    // Only sources 1 to 5 are checked for a library in EXTDATA; any other value passes. A missing
    // library is reported and the source is reset to 0.
    if (source < 1 || source > 5 || CallbookLibraryPresent(GetExtDataDir(), source))
        return;
    MessageDlg(CallbookFileMissingText(CallbookLibraryFile(source)), TMsgDlgType::mtError, mbOK);
    live.SetCallbookKind(0);
}

} // namespace

std::string CallbookFileMissingText(const std::string& fileName)
{
    return "A file which is needed to support\raddress lookups could not be found\rThe file: " + fileName +
           "\rneeds to be in the EXTDATA directory";
}

bool PortSettingsChanged(const TPortSettings& a, const TPortSettings& b)
{
    return a.TerminalKind() != b.TerminalKind() || a.ComPort() != b.ComPort() || a.BaudIndex() != b.BaudIndex() ||
           a.FlowControl() != b.FlowControl() || a.Parity() != b.Parity() ||
           a.ShowFunctionKeys() != b.ShowFunctionKeys();
}

// ApplySetup passes the copy with WithSetupEdits already applied, so live-only changes never count
// here. The rotator type counts only while the QSO window is open. ignoreGrayOn is set only when
// the copy turns the option on, never when it turns it off.
TSetupChanges CompareSetup(const TConfigRecord& copy, const TConfigRecord& live, bool merged, bool qsoWindowOpen)
{
    TSetupChanges c;
    c.ownStation = merged || copy.OwnCall() != live.OwnCall() || copy.AddressLine(0) != live.AddressLine(0);
    c.radio = copy.RadioModel() != live.RadioModel() || copy.RadioComPort() != live.RadioComPort() ||
              copy.RadioBaud() != live.RadioBaud() || copy.RadioPollInterval() != live.RadioPollInterval() ||
              copy.RadioDtr() != live.RadioDtr() || copy.RadioRts() != live.RadioRts();
    c.packetPort = PortSettingsChanged(copy.PacketPort(), live.PacketPort());
    c.rttyPort = PortSettingsChanged(copy.RttyPort(), live.RttyPort());
    c.keyer = copy.CwKeyingInterface() != live.CwKeyingInterface() ||
              copy.CwShowFunctionKeys() != live.CwShowFunctionKeys();
    c.rotator = copy.RotatorPort() != live.RotatorPort() ||
                (qsoWindowOpen && copy.RotatorKind() != live.RotatorKind());
    c.ignoreGrayOn = copy.IgnoreGraySpots() && !live.IgnoreGraySpots();
    c.fonts = FontsDiffer(copy, live);
    c.timeDisplay = copy.TimeFormat() != live.TimeFormat() || copy.DateFormat() != live.DateFormat();
    c.cutoffDates = copy.WorkedCutoff() != live.WorkedCutoff() || copy.QslSentCutoff() != live.QslSentCutoff();
    c.stationLists = StationListsDiffer(copy, live);
    c.awards = AwardsDiffer(copy, live);
    return c;
}

// Example: the window opened at height 300 and was resized live to 320. If the copy still says
// 300, the output keeps 320; if the copy says 280, the output takes 280.
TConfigRecord WithSetupEdits(const TConfigRecord& live, const TConfigRecord& opened, const TConfigRecord& copy)
{
    TConfigRecord out = live;
    for (std::size_t i = 0; i < TConfigRecord::Size; ++i)
        if (copy.Bytes()[i] != opened.Bytes()[i])
            out.Bytes()[i] = copy.Bytes()[i];
    return out;
}

void ApplySetup(TConfigRecord& copy, const TConfigRecord& opened, TConfigRecord& live, bool merged,
                TSetupServices& services, const std::function<void()>& hideDialog)
{
    // Comparing the merged result, not the raw copy, keeps a byte the user left unchanged from
    // being counted as an edit when it changed live.
    TSetupChanges c = CompareSetup(WithSetupEdits(live, opened, copy), live, merged, services.QsoWindowOpen());

    // Shut down what runs on settings that change.
    if (c.radio && services.RadioRunning()) {
        services.FreeRadio();
        // Runs the messages the radio's shut-down posted before anything is restarted.
        services.ProcessPendingMessages();
    }
    if (c.packetPort && services.TerminalOpen(0)) {
        services.FreeTerminal(0);
        // FreeTerminal has just stored these placements in the live record. Copying them into the
        // copy makes WithSetupEdits keep them, instead of a placement a merged file brought.
        KeepPlacement(copy, live, psSpot);
        KeepPlacement(copy, live, psPack);
        services.ProcessPendingMessages();
    }
    if (c.rttyPort && services.TerminalOpen(1)) {
        services.FreeTerminal(1);
        KeepPlacement(copy, live, psRtty);
        services.ProcessPendingMessages();
    }
    if (c.rotator)
        services.CloseRotator();

    // Taken before live is overwritten, because ScaleAllForms needs the scale the forms were drawn
    // at.
    const int oldScale = live.FormScale();
    live = WithSetupEdits(live, opened, copy);

    // Start again what changed.
    if (!c.radio || live.RadioModel().empty())
        services.UpdateRadioMenu();
    else
        services.CreateRadio();
    const int keying = live.CwKeyingInterface();
    // DTR and RTS keying use the radio's serial port lines. Without a running radio the interface
    // falls back to none, and the keying port is selected again.
    if (!services.RadioRunning() && (keying == KeyingDtr || keying == KeyingRts)) {
        live.SetCwKeyingInterface(KeyingNone);
        c.keyer = true;
    }
    if (c.keyer)
        services.SelectKeyingPort();
    // A terminal kind of 0 or 1 leaves that terminal closed after its port settings change.
    if (c.packetPort && live.PacketPort().TerminalKind() > 1)
        services.CreateTerminal(0);
    if (c.rttyPort && live.RttyPort().TerminalKind() > 1)
        services.CreateTerminal(1);
    if (c.ignoreGrayOn && services.SpotWindowOpen())
        services.DeleteNoInterestSpots();

    if (hideDialog)
        hideDialog();
    if (c.fonts)
        services.ScaleAllForms(oldScale);
    if ((c.awards || c.stationLists || c.cutoffDates) && services.LogOpen())
        services.MarkAwardSummaryStale();
    services.PostToMainForm(mfSetupChanged);
    if (c.rotator)
        services.OpenRotator();
    services.PostToMainForm(mfSetupSaved);

    // These checks run after the main form has been told of the save. Whatever they change in live
    // is what the caller saves.
    SoundCheck(live, services);
    CallbookCheck(live);
    if (c.ownStation)
        services.ApplyOwnCallsign();
    if (c.timeDisplay && services.QsoWindowOpen())
        services.ApplyDateFormats();
}

} // namespace korval
