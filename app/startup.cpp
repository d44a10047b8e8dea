#include "app/startup.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <filesystem>

#include "app/main_form.h"
#include "logbook/crash_backup.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/progress.h"
#include "logbook/windows/progress_bar.h"
#include "app/splash_screen.h"
#include "entry/windows/ovc_base_field.h"
#include "entry/windows/ovc_intl_locale.h"
#include "platform/korval_home.h"
#include "platform/message_dlg.h"
#include "platform/shipped_defaults.h"
#include "platform/windows/single_instance.h"

namespace korval {

namespace {

void RemoveQuietly(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

std::string HomeNotWritableText(const std::string& home, const std::string& why)
{
    return "The Korval home " + home + " cannot be written: " + why +
           ".\rKorval starts all the same: logs can be read and saved elsewhere, but the crash backup and the "
           "settings are not written until the home can be written again.";
}

int RunKorval(const TStartupOptions& options)
{
    const std::string home = KorvalHome();
    TSingleInstance guard(QString::fromStdString(home));
    if (!guard.TryAcquire() && guard.lockUsable()) {
        // Another Korval runs on this home: bring it to the front and end without a window.
        const bool woken = guard.SignalFirst();
        std::fprintf(stderr, woken ? "Korval is already running on %s: its windows were brought to the front.\n"
                                   : "Korval is already running on %s.\n",
                     home.c_str());
        return 0;
    }

    std::string folderProblem;
    try {
        // The program's own folders are made at the start; a save later goes only into a folder
        // that exists.
        MakeHomeFolders();
        CopyShippedDefaults(options.shippedDataDir, home);
    } catch (const std::exception& e) {
        folderProblem = e.what();
    }
    // A home that cannot be written (a full disk, a file system mounted read-only) is said before
    // anything else, naming it and why; the program goes on with what it can read: the operator
    // reads his logs, and a crash backup found is offered to be saved elsewhere.
    if (const std::string why = FolderWriteProblem(home); !why.empty())
        MessageDlg(HomeNotWritableText(home, why) + (folderProblem.empty() ? std::string() : "\r\r" + folderProblem),
                   TMsgDlgType::mtError, mbOK);
    else if (!folderProblem.empty())
        MessageDlg(folderProblem, TMsgDlgType::mtError, mbOK);

    // What the operator types and reads in the entry fields follows the desktop's settings
    // (its decimal character above all); files and the wire keep their own fixed formats.
    OvcIntlSup().Apply(IntlSettingsFromLocale(QLocale().name().toStdString()));
    SyncFieldIntl();

    if (options.showSplash)
        ShowStartupSplash();

    int rc = 1;
    {
        TMainForm form(
            TMainFormEnv{options.params, nullptr, nullptr, options.helpFile});
        if (!form.startupOk()) {
            FreeStartupSplash();
            return 1;
        }
        TProgressbar progress(&form);
        SetProgressWindow(&progress);
        TProgressWindowSink sink(progress);
        TProgressSink* previousSink = SetProgressSink(&sink);
        QObject::connect(&guard, &TSingleInstance::activateRequested, &form, &TMainForm::BringToFront);
        // Closing the main window ends the program, even when a window of its own is still open.
        QObject::connect(&form, &TMainForm::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

        form.show();
        rc = QApplication::exec();
        guard.setTerminating(true);
        SetProgressSink(previousSink);
        SetProgressWindow(nullptr);
    } // the main window's destroy handler saves the configuration

    // A normal end: this run's crash backups are not needed any more (one kept from an earlier
    // run for the next start stays).
    RemoveCrashBackupFiles(CrashBackupFileName());
    RemoveQuietly(GetProgramDirFileName(pfCountryBackup));
    return rc;
}

} // namespace korval
