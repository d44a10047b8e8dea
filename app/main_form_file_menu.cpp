// The File menu's log commands (New, Open, Save, Save as, Backup, Close), Import/Export, Print
// Setup and the windows it opens: the calendar, the world map and the log's status.
#include "app/main_form.h"

#include <QAction>
#include <QFile>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

#include "exchange/windows/filter_windows.h"
#include "logbook/child_window.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/prog_status.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "platform/windows/save_file_dialog.h"
#include "reporting/windows/report_forms.h"

namespace korval {

namespace {

bool HasLogExtension(const std::string& name)
{
    auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".KVL";
}

} // namespace

bool TMainForm::CloseLog()
{
    // The entry stays as typed until the log has closed: a close cancelled at the log's question
    // leaves the QSO being typed on the screen.
    if (TQSOForm* qso = QsoForm(); qso && !qso->MayClose())
        return false; // the operator kept the entry
    TQsoData* log = CurrentLog();
    const bool logChanged = log && (log->Modified() || log->NeedsSaving());
    // Country changes that an earlier close could not write are asked about again, not dropped.
    const bool countryLeft = log && countryNotSaved_ && CountryDataChanged();
    if (logChanged || countryLeft) {
        const std::string question =
            logChanged ? "The log has changed. Save it?\r\r" + log->FileName
                       : "The changes to the country file could not be saved before.\rSave them now?\r\r" +
                             GetDataFileName(dfCountry);
        int answer = MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
        if (answer == mrCancel)
            return false;
        // A save that failed was reported; the log stays open so that nothing is lost.
        const std::string name = log ? log->FileName : std::string();
        if (!korval::CloseLog(*log, answer == mrYes)) {
            countryNotSaved_ = CountryDataChanged();
            if (log->Modified() || CountryDataModified())
                StartAutoSaveCountdown();
            return false;
        }
        // A log saved as it closes is the one to open next time (a new one is on disk now).
        if (answer == mrYes)
            RememberLastLog(name);
    } else if (log) {
        korval::CloseLog(*log, false);
    }
    countryNotSaved_ = false;
    for (int i = 1; i < TriggerCount; ++i)
        StopTrigger(i);
    autoSaveDue_ = false;
    FreeQsoWindow();
    FreeCurrentLog();
    ShowLogCount();
    // No log: nothing modified (a log closed without saving said "Modified" until now).
    ShowLogState();
    UpdateFileMenu();
    SpotsFollowLog(true);
    return true;
}

void TMainForm::New1Click()
{
    std::optional<std::string> name = AskFileName(TFileDialogKind::NewLog, GetSaveDir());
    if (!name || !CloseLog())
        return;
    // A name typed without the log extension gets it, so the Open dialog finds the log again.
    if (!HasLogExtension(*name) && std::filesystem::path(*name).extension().empty())
        *name += ".KVL";
    std::error_code ec;
    if (std::filesystem::exists(*name, ec) &&
        MessageDlg("The file " + *name + " exists already.\rStart a new log under this name?", TMsgDlgType::mtWarning,
                   mbYes | mbNo, mbNo) != mrYes)
        return;
    NewLog(*name);
    if (TQSOForm* qso = QsoForm())
        qso->Addrealtime1Click();
    RefreshCaption();
    UpdateFileMenu();
}

void TMainForm::Open1Click()
{
    std::optional<std::string> name = AskFileName(TFileDialogKind::OpenLog, GetSaveDir());
    if (!name || !CloseLog())
        return;
    StopAutoSaveCountdown();
    OpenLogFile(*name);
    UpdateFileMenu();
}

void TMainForm::Save1Click()
{
    StopAutoSaveCountdown();
    autoSaveDue_ = false;
    TQsoData* log = CurrentLog();
    if (log && WriteLogFile(*log, true)) {
        // The saved log took the crash backup's place: the caption names none any more.
        lastBackup_ = 0;
        RefreshCaption();
        RememberLastLog(log->FileName);
    }
    // The country file only when it changed: a failure was told, naming the file.
    SaveChangedCountryFile();
    // What could not be saved is still backed up.
    if ((log && log->Modified()) || CountryDataModified())
        StartAutoSaveCountdown();
}

void TMainForm::Saveas1Click()
{
    // A log without QSOs is saved as File > Save saves it: its notes, groups and selections
    // are the operator's too.
    TQsoData* log = CurrentLog();
    if (!log)
        return;
    const std::optional<std::string> name = AskLogFileName(TFileDialogKind::SaveLogAs);
    if (!name)
        return;
    // The log's own name where its folder is another one now (a stick unmounted, its empty mount
    // point left): chosen again, the name does not say that this other folder is meant. The log
    // goes there only as File > Save would take it, which refuses it and says why.
    if (std::filesystem::path(*name).lexically_normal() == std::filesystem::path(log->FileName).lexically_normal() &&
        log->FileIdentity.Standing(log->FileName) == TFileIdentity::fsFolderOther) {
        Save1Click();
        return;
    }
    StopAutoSaveCountdown();
    // A log that could not be written under the new name keeps its name, and the configuration
    // its last log (the writer said what failed).
    // The folder chosen must exist: a save makes no folder (the dialog can).
    // Any other name chosen is the operator's word: the log goes there, wherever it was read from.
    const std::string oldName = std::exchange(log->FileName, *name);
    TFileIdentity oldFile = std::exchange(log->FileIdentity, TFileIdentity());
    if (!WriteLogFile(*log, true)) {
        log->FileName = oldName;
        log->FileIdentity = std::move(oldFile);
        if (log->Modified())
            StartAutoSaveCountdown();
        return;
    }
    SaveChangedCountryFile();
    lastBackup_ = 0;
    RefreshCaption();
    ShowQsoWindow();
}

std::optional<std::string> TMainForm::AskLogFileName(TFileDialogKind kind)
{
    for (;;) {
        std::optional<std::string> name = AskFileName(kind, GetSaveDir());
        if (!name)
            return name;
        // The name as typed in a dialog showing the log files: the log extension is meant, so that
        // File > Open and Merge list the log, and a save killed halfway is cleaned up.
        if (!HasLogExtension(*name) && std::filesystem::path(*name).extension().empty())
            *name += ".KVL";
        if (!HasLogExtension(*name)) {
            MessageDlg("A log file name must end in \".KVL\".", TMsgDlgType::mtError, mbOK);
            continue;
        }
        // The name with its extension is the file written: a log there is replaced only on the
        // operator's Yes; No chooses again.
        if (AgreeToReplace(QFile::decodeName(QByteArray::fromStdString(*name))))
            return name;
    }
}

void TMainForm::Backup1Click()
{
    autoSaveDue_ = true;
    backupAsked_ = true;
}

void TMainForm::Close1Click()
{
    if (!CloseLog())
        return;
    UpdateFileMenu();
    Config.SetLastLogFile("<none>");
    // The caption names no log any more, nor a backup of it.
    lastBackup_ = 0;
    RefreshCaption();
}

void TMainForm::Calendar1Click()
{
    if (!calendar_)
        calendar_ = new TFCalendar(GetDataFileName(dfCalendar), this);
    calendar_->show();
    calendar_->raise();
    calendar_->activateWindow();
}

void TMainForm::Info1Click()
{
    TLogStatusInfo info;
    if (TQsoData* log = CurrentLog()) {
        info.open = true;
        info.fileName = log->FileName;
        info.qsos = log->Count();
        info.notes = log->Notes.Count();
        info.swl = static_cast<long>(log->Swl().size());
    }
    TProgStatus dlg(info, this);
    dlg.exec();
}

void TMainForm::CountryInformation1Click()
{
    if (TQSOForm* qso = QsoForm())
        qso->OpenChildWindow(cwCountryInfo);
}

void TMainForm::Worldmap1Click()
{
    // The QSO window's world-map slot holds the one map; without a QSO window it stands over the
    // main window.
    if (TQSOForm* qso = QsoForm()) {
        qso->OpenChildWindow(cwWorldMap);
        return;
    }
    QWidget* map = children_->Create(cwWorldMap, this);
    map->showNormal();
    map->raise();
    map->activateWindow();
}

void TMainForm::PrintSetup1Click()
{
    PrinterSetupCommand();
}

void TMainForm::ImpExpfilters1Click()
{
    ShowImportExportFilters(this);
    // An import may have added QSOs or opened a log.
    ShowLogCount();
    UpdateFileMenu();
    if (TQSOForm* qso = QsoForm()) {
        qso->raise();
        qso->activateWindow();
    }
}

void TMainForm::UpdateFileMenu()
{
    bool open = CurrentLog() != nullptr;
    Save1->setEnabled(open);
    Saveas1->setEnabled(open);
    Backup1->setEnabled(open);
    Close1->setEnabled(open);
    Countries1->setEnabled(UserLevelAllows(2));
}

} // namespace korval
