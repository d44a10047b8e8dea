// The Radio menu and the poll that keeps the QSO window and the spot list on the radio's
// frequency and mode.
#include "app/main_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "app/station_services.h"
#include "logbook/config_record.h"
#include "logbook/windows/qso_form.h"
#include "station/morse_sender.h"
#include "station/windows/cluster_terminals.h"
#include "station/windows/panorama_window.h"
#include "station/windows/putout_window.h"
#include "station/windows/radio_control.h"
#include "station/windows/scanner_window.h"

namespace korval {

void TMainForm::UpdateRadioMenu()
{
    Radio1->setEnabled(!Config.RadioModel().empty());
    TRadio* radio = Radio();
    Scanner1->setEnabled(radio);
    Panorama1->setEnabled(radio && radio->CanReadSMeter());
    SetFrequency1->setEnabled(radio);
    Ignoremodeinrealtime1->setEnabled(radio);
    FlipRadio1->setText(radio ? QStringLiteral("Stop Radio") : QStringLiteral("Start Radio"));
    // The radio's port may have come or gone: the keyer takes its line again, as configured now.
    if (TMorseSender* sender = MorseSender()) {
        sender->SetTiming();
        sender->SelectKeyingPort();
    }
}

void TMainForm::Panorama1Click()
{
    if (!Radio())
        return;
    TPanorama panorama(this);
    panorama.exec();
}

void TMainForm::Scanner1Click()
{
    if (!Radio())
        return;
    TScanner scanner(this);
    scanner.exec();
}

void TMainForm::SetFrequency1Click()
{
    if (!setFrequency_)
        setFrequency_ = new TSetRadioFrequency(this);
    setFrequency_->show();
    setFrequency_->raise();
    setFrequency_->activateWindow();
}

void TMainForm::FlipRadio1Click()
{
    if (Radio()) {
        FreeRadio();
        return;
    }
    const bool started = CreateRadio();
    UpdateRadioMenu();
    if (started && RadioFollowed()) {
        radioPollDue_ = false;
        StartTrigger(trRadioPoll, Config.RadioPollInterval());
    }
}

void TMainForm::Ignoremodeinrealtime1Click()
{
    if (TQSOForm* qso = QsoForm()) {
        qso->SetIgnoreModeInRealTime(Ignoremodeinrealtime1->isChecked());
        qso->RadioStateChanged();
    }
}

void TMainForm::PollRadio(bool ask)
{
    TRadio* radio = Radio();
    TQSOForm* qso = QsoForm();
    const bool realTime = qso && qso->EntryMode() == emRealTime;
    if (!radio || closing_ || QCoreApplication::closingDown() || !RadioFollowed())
        return;
    double rx = radio->RxFreq(), tx = radio->TxFreq();
    std::uint8_t mode = radio->Mode();
    bool split = radio->Split();
    if (ask && radio->ReadFrequencyAndMode(rx, tx, mode, split)) {
        // A read the radio refused, or one still awaiting a slow radio's answer, is tried again
        // at the next poll; a radio that failed is stopped (and told) by the engine.
        if (!radio->Disabled())
            StartTrigger(trRadioPoll, radio->Busy() ? 1000 : Config.RadioPollInterval());
        return;
    }
    if (realTime)
        qso->RadioUpdate(mode, split ? tx : rx);
    if (TPutoutW* spots = SpotListFollowingRadio())
        spots->GoToNearestSpot(split ? tx : rx);
    if (ask || radioPollDue_) {
        radioPollDue_ = false;
        StartTrigger(trRadioPoll, Config.RadioPollInterval());
    }
}

TPutoutW* TMainForm::SpotListFollowingRadio() const
{
    TPutoutW* spots = terminals_ ? terminals_->SpotWindow() : nullptr;
    return spots && spots->List().sortOrder() == spFrequency ? spots : nullptr;
}

bool TMainForm::RadioFollowed() const
{
    TQSOForm* qso = QsoForm();
    return (qso && qso->EntryMode() == emRealTime) || SpotListFollowingRadio();
}

void TMainForm::KeepSpotListFollowingRadio()
{
    TRadio* radio = Radio();
    if (!radio || radio->Disabled() || radioPollDue_ || triggers_[trRadioPoll] != -1 || !SpotListFollowingRadio())
        return;
    radioPollDue_ = true;
}

void TMainForm::CloseSetFrequencyWindow()
{
    // A window the operator closed may still wait to be freed: only a shown one counts.
    Config.SetSetFreqWindowOpen(setFrequency_ && setFrequency_->isVisible());
    if (setFrequency_)
        setFrequency_->close();
}

} // namespace korval
