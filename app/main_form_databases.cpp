// File > Databases (the country file's editors, labels, reports, radios) and File > Preferences.
#include "app/main_form.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>

#include "app/setup_services.h"
#include "exchange/windows/label_windows.h"
#include "grids/windows/popup_box.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/report_definitions.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/qso_form.h"
#include "logbook/windows/report_designer.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "reference/country_editor.h"
#include "reference/windows/country_editor_window.h"
#include "reference/windows/setup/setup_dialog.h"
#include "reference/windows/work_copy_editors.h"
#include "station/windows/radio_db.h"

namespace korval {

namespace {

// The country file after an editor closed with OK: only bytes that load again are written.
void SaveEditedCountryFile()
{
    try {
        CheckCountryDataLoads(CountryDb, GetDataFileName(dfCountry));
        SaveCountryFile(true);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

// One of the editors of a list of the country file, saved when it closes with OK.
template <typename Editor>
void EditCountryFileList(QWidget* parent)
{
    Editor editor(parent);
    if (editor.exec() == QDialog::Accepted)
        SaveEditedCountryFile();
}

} // namespace

void TMainForm::QSLManagers1Click() { EditCountryFileList<TEditQSLMgrDialog>(this); }

void TMainForm::IOTA1Click() { EditCountryFileList<TEditIOTADialog>(this); }

void TMainForm::ManagerAddresses1Click() { EditCountryFileList<TEditAddressDialog>(this); }

void TMainForm::Countries1Click()
{
    // The editor renumbers countries; an open log holds QSOs by the old numbers.
    if (CurrentLog()) {
        MessageDlg("Please close the log before editing the country file", TMsgDlgType::mtError, mbOK);
        return;
    }
    TFctyed editor(this);
    if (editor.exec() == QDialog::Accepted) {
        SaveEditedCountryFile();
    } else {
        FreeCountryData(true);
        LoadCountryFile(true);
    }
}

void TMainForm::EditManagerAddress(const std::string& call, bool startModified, QWidget* parent)
{
    if (call.empty()) {
        MessageDlg("Editing the address of a QSL manager\rrequires a callsign for the manager", TMsgDlgType::mtError,
                   mbOK);
        return;
    }
    TEditAddressDialog editor(parent ? parent : this);
    editor.setWindowTitle(QStringLiteral("Address for ") + FromWin1252(call.substr(0, 24)));
    editor.LB->SetText(call);
    const auto& work = editor.Work();
    const bool stored = std::any_of(work.begin(), work.end(), [&](const TAddressEntry& e) { return e.Call == call; });
    if (stored)
        editor.SearchManager();
    else
        editor.AddAddress();
    if (startModified) {
        editor.Memo1->moveCursor(QTextCursor::End);
        editor.Memo1->document()->setModified(true);
    }
    if (editor.exec() == QDialog::Accepted)
        SaveEditedCountryFile();
}

void TMainForm::Preferences1Click()
{
    TMainSetupServices services(*this);
    TSetupDialog setup(services, SetupReportNames(), this);
    if (setup.exec() != QDialog::Accepted)
        return;
    try {
        SaveConfiguration();
    } catch (const std::exception& ex) {
        MessageDlg(ex.what(), TMsgDlgType::mtError, mbOK);
    }
    UpdateUserLevelMenus();
    RefreshCaption();
}

void TMainForm::Labeldefinitions1Click()
{
    TLabelEditor editor(Config, this);
    editor.exec();
}

void TMainForm::ReportDefinitions1Click()
{
    TReportDesignerDialog dialog(ReportDefinitions(), 0, this);
    dialog.exec();
    // An open log list shows its definition as it now is (or the last one, when its own went).
    if (TQSOForm* qso = QsoForm())
        for (TLogbook* list : qso->findChildren<TLogbook*>())
            list->SetReport(std::min(list->ReportNumber(), ReportDefinitions().Count() - 1));
}

void TMainForm::UpdateUserLevelMenus()
{
    Countries1->setEnabled(UserLevelAllows(2));
    IOTA1->setEnabled(UserLevelAllows(2));
    QSLManagers1->setEnabled(UserLevelAllows(2));
    // And the QSO window's commands of a level (Selection, Edit Group Names).
    if (TQSOForm* qso = QsoForm())
        qso->UpdateMenus(0);
    // The radio definitions stay reachable: below the user level "Expert" the command says what
    // opens them instead of doing nothing.
    Radios1->setEnabled(true);
}

void TMainForm::Radios1Click()
{
    if (!UserLevelAllows(3)) {
        MessageDlg("The radio definitions are edited at the user level \"Expert\":\r"
                   "File > Preferences, page Personal, User level.",
                   TMsgDlgType::mtInformation, mbOK);
        return;
    }
    TRadioDB editor(this);
    editor.exec();
}

} // namespace korval
