// The crash backup of the log (with the country file and the spots) and the disk panel that says
// how the log stands: changed, backed up or saved.
#include "app/main_form.h"

#include <QDateTime>
#include <QLabel>

#include "logbook/country_db.h"
#include "logbook/crash_backup.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/config_record.h"
#include "station/windows/cluster_terminals.h"
#include "platform/windows/win1252.h"

namespace korval {

void TMainForm::StartAutoSaveCountdown()
{
    if (autoSaveDue_ || triggers_[trAutoSave] != -1)
        return;
    int minutes = Config.AutoSaveInterval();
    if (minutes <= 0)
        return;
    countdown_.Start(minutes);
    StartTrigger(trAutoSave, 5000);
}

void TMainForm::BackupSoon()
{
    // An operator who turned the crash backups off keeps them off.
    if (Config.AutoSaveInterval() <= 0)
        return;
    StopAutoSaveCountdown();
    autoSaveDue_ = true;
}

void TMainForm::BulkChange(bool running)
{
    bulkChanges_ = std::max(0, bulkChanges_ + (running ? 1 : -1));
    // What came in is backed up whole as soon as it is all there.
    if (!running && bulkChanges_ == 0 && CurrentLog() && CurrentLog()->Modified())
        BackupSoon();
}

void TMainForm::AutoSave()
{
    StopAutoSaveCountdown();
    autoSaveDue_ = false;
    const bool asked = backupAsked_;
    backupAsked_ = false;
    bool written = false;
    std::vector<std::string> failures;
    TQsoData* log = CurrentLog();
    if (log && log->Modified()) {
        std::string error;
        if (WriteCrashBackup(*log, error))
            written = true;
        else
            failures.push_back(error);
    }
    // The settings with the QSOs they go with: the contest's next serial number is on disk
    // with the QSO it followed.
    SaveChangedSettings();
    if (CountryDataModified()) {
        try {
            SaveCountryFile(false);
            written = true;
        } catch (const std::exception& e) {
            failures.push_back(e.what());
        }
    }
    if (Config.BackupSpots() && terminals_) {
        std::string error;
        if (terminals_->SaveSpots(error))
            written = true;
        else if (!error.empty())
            failures.push_back(error);
    }
    if (!failures.empty()) {
        StartAutoSaveCountdown(); // not backed up: the countdown runs again
        std::string text = failures[0];
        for (std::size_t i = 1; i < failures.size(); ++i)
            text += "\r\r" + failures[i];
        BackupFailed(text, asked);
    } else if (written) {
        // The failure said no longer holds.
        if (!backupFailure_.empty())
            WithdrawStationNotice(backupFailure_);
        backupFailure_.clear();
        lastBackup_ = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() / 86400000.0 + 25569.0;
        RefreshCaption();
    }
    ShowLogState();
}

void TMainForm::BackupFailed(const std::string& text, bool asked)
{
    const bool anew = backupFailure_ != text;
    backupFailure_ = text;
    // The backups run at idle times, mostly right after a QSO was logged, while the operator
    // types the next one: the failure is said in the notice panel, in red, which takes no keys
    // and hides no field, and by the disk panel, "Modified" in red with the failure in its tip,
    // until a backup succeeds again. A failure said already is not said again at every QSO: the
    // operator who clicked its notice away has read it.
    if (anew)
        Notice(text);
    // File > Backup: the operator asked and waits for the answer.
    if (asked)
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

void TMainForm::ShowLogState()
{
    // "Modified": changes not saved (not yet in the crash backup either while the countdown
    // runs); in red only while the crash backup fails, so that red always means data at risk;
    // nothing: the log is as its file holds it. Spots and the country file do not count.
    TQsoData* log = CurrentLog();
    if (log && log->Modified())
        SetDiskText(QStringLiteral("Modified"), BackupFailing());
    else if (log && log->NeedsSaving())
        SetDiskText(QStringLiteral("Modified"), false);
    else
        SetDiskText(QString(), false);
    ShowDiskTip();
}

void TMainForm::ShowDiskTip()
{
    // The count of the open log, and while the crash backups fail, why.
    TQsoData* log = CurrentLog();
    QString tip = log ? QStringLiteral("%1 QSOs").arg(log->Count()) : QString();
    if (!backupFailure_.empty()) {
        if (!tip.isEmpty())
            tip += QLatin1Char('\n');
        tip += FromWin1252(backupFailure_).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    PanDisk->setToolTip(tip);
}

} // namespace korval
