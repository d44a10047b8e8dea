#include "app/main_form.h"


#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "entry/ovc_timer_pool.h"
#include "exchange/export_driver.h"
#include "exchange/windows/ask_group_nr.h"
#include "exchange/windows/change_qsl.h"
#include "exchange/windows/contest_dialog.h"
#include "exchange/windows/elements_dialog.h"
#include "exchange/windows/label_windows.h"
#include "logbook/windows/qsl_commands.h"
#include "exchange/windows/mark_qsl_dialog.h"
#include "exchange/windows/set_dialog.h"
#include "exchange/windows/set_flags.h"
#include "entry/windows/ovc_qt_timer_driver.h"
#include "logbook/config_record.h"
#include "logbook/call_lookup.h"
#include "logbook/country_db.h"
#include "logbook/custom_award.h"
#include "logbook/crash_backup.h"
#include "logbook/crash_recovery.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/help_window.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/windows/progress_bar.h"
#include "logbook/qso_contest.h"
#include "logbook/qso_data.h"
#include "logbook/report_definitions.h"
#include "logbook/windows/qso_form.h"
#include "logbook/qso_lookup.h"
#include "logbook/qso_navigator.h"
#include "base/day_number.h"
#include "base/string_utils.h"
#include "logbook/qso_fields.h"
#include "reference/cal_collection.h"
#include "reference/windows/calendar_window.h"
#include "reference/windows/sun_windows.h"
#include "reporting/windows/report_forms.h"
#include "station/windows/cluster_terminals.h"
#include "station/windows/packet_window.h"
#include "station/windows/putout_window.h"
#include "station/windows/radio_control.h"
#include "station/windows/rotate_form.h"
#include "station/windows/set_radio_frequency.h"
#include "app/child_window_kinds.h"
#include "grids/windows/popup_box.h"
#include "app/splash_screen.h"
#include "app/setup_services.h"
#include "app/station_services.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/qso_window_services.h"
#include "platform/windows/idle_hook.h"
#include "platform/windows/korval_application.h"
#include "platform/windows/menu_keyboard_return.h"
#include "platform/message_dlg.h"
#include "platform/port_io.h"
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "station/psk31/psk_key_port.h"
#include "station/windows/psk31_window.h"
#include "platform/windows/message_box.h"
#include "platform/windows/type_ahead_guard.h"
#include "platform/windows/win1252.h"
#include "platform/windows/window_message.h"

namespace korval {

namespace {

TMainForm* g_mainForm = nullptr;
TFileDialogHandler g_fileDialog;

const std::vector<std::string> kQslRoutes{"Buro", "QSLSvc", "Direct", "$$$$", "Other", "Ignore"};
const std::vector<std::string> kSatModes{"------", "435/145", "144/435", "1269/436", "435/2400",
                                         "2m/10m", "15m/10m", "15m/2m", "Other"};

QString Native(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string FromNative(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}


} // namespace

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler)
{
    std::swap(g_fileDialog, handler);
    return handler;
}

TMainForm* MainForm()
{
    return g_mainForm;
}

void PostToMainForm(int code)
{
    PostWindowMessage(g_mainForm, WM_USER + 1, code);
}

void PostToMainFormEx(std::intptr_t value, QObject* target)
{
    // The target travels as a guarded pointer, so a window closed meanwhile is simply skipped.
    if (g_mainForm)
        QMetaObject::invokeMethod(g_mainForm, [value, t = QPointer<QObject>(target)] {
            if (g_mainForm)
                g_mainForm->PostEx(value, t);
        }, Qt::QueuedConnection);
}

TMainForm::TMainForm(TMainFormEnv env, QWidget* parent) : QMainWindow(parent), env_(std::move(env))
{
    g_mainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    if (!env_.helpFile.empty())
        SetHelpFile(env_.helpFile);
    for (int& t : triggers_)
        t = -1;
    BuildMenus();
    FormCreate();
    qApp->installEventFilter(this);
    ReturnKeyboardFromMenus();
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    FormDestroy();
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

void TMainForm::BuildMenus()
{
    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    // A row a command: the member that keeps its action, the action's name and text, and the command.
    struct TMenuItem {
        QAction* TMainForm::*action;
        const char* name;
        const char* text;
        void (TMainForm::*slot)();
    };
    auto add = [this](QMenu* m, std::initializer_list<TMenuItem> items) {
        for (const TMenuItem& item : items) {
            QAction* a = m->addAction(QString::fromLatin1(item.text));
            a->setObjectName(QString::fromLatin1(item.name));
            if (item.slot)
                connect(a, &QAction::triggered, this, [this, slot = item.slot] { (this->*slot)(); });
            this->*item.action = a;
        }
    };
    add(file, {{&TMainForm::New1, "New1", "&New", &TMainForm::New1Click},
               {&TMainForm::Open1, "Open1", "&Open...", &TMainForm::Open1Click},
               {&TMainForm::Save1, "Save1", "Save", &TMainForm::Save1Click},
               {&TMainForm::Saveas1, "Saveas1", "Save as", &TMainForm::Saveas1Click},
               {&TMainForm::Backup1, "Backup1", "Backup", &TMainForm::Backup1Click},
               {&TMainForm::Close1, "Close1", "Close", &TMainForm::Close1Click}});
    file->addSeparator();
    add(file, {{&TMainForm::ImpExpfilters1, "ImpExpfilters1", "&Import/Export", &TMainForm::ImpExpfilters1Click}});
    QMenu* db = file->addMenu(QStringLiteral("&Databases"));
    db->setObjectName(QStringLiteral("Databases1"));
    add(db, {{&TMainForm::Countries1, "Countries1", "&Countries", &TMainForm::Countries1Click},
             {&TMainForm::IOTA1, "IOTA1", "&IOTA", &TMainForm::IOTA1Click},
             {&TMainForm::Labeldefinitions1, "Labeldefinitions1", "&Labels", &TMainForm::Labeldefinitions1Click},
             {&TMainForm::QSLManagers1, "QSLManagers1", "&QSL Managers", &TMainForm::QSLManagers1Click},
             {&TMainForm::ManagerAddresses1, "ManagerAddresses1", "&Manager Addresses",
              &TMainForm::ManagerAddresses1Click},
             {&TMainForm::Radios1, "Radios1", "R&adios", &TMainForm::Radios1Click},
             {&TMainForm::ReportDefinitions1, "ReportDefinitions1", "&Reports", &TMainForm::ReportDefinitions1Click}});
    add(file, {{&TMainForm::Calendar1, "Calendar1", "&Calendar", &TMainForm::Calendar1Click},
               {&TMainForm::Worldmap1, "Worldmap1", "&World map", &TMainForm::Worldmap1Click},
               {&TMainForm::Info1, "Info1", "I&nfo", &TMainForm::Info1Click},
               {&TMainForm::Preferences1, "Preferences1", "&Preferences", &TMainForm::Preferences1Click},
               {&TMainForm::PrintSetup1, "PrintSetup1", "P&rint Setup...", &TMainForm::PrintSetup1Click}});
    file->addSeparator();
    add(file, {{&TMainForm::Exit1, "Exit1", "E&xit", nullptr}});
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    Radio1 = menuBar()->addMenu(QStringLiteral("&Radio"));
    Radio1->setObjectName(QStringLiteral("Radio1"));
    add(Radio1, {{&TMainForm::Panorama1, "Panorama1", "&Panorama", &TMainForm::Panorama1Click},
                 {&TMainForm::Scanner1, "Scanner1", "&Scanner", &TMainForm::Scanner1Click},
                 {&TMainForm::SetFrequency1, "SetFrequency1", "Set &Frequency", &TMainForm::SetFrequency1Click},
                 {&TMainForm::FlipRadio1, "FlipRadio1", "Start Radio", &TMainForm::FlipRadio1Click},
                 {&TMainForm::Ignoremodeinrealtime1, "Ignoremodeinrealtime1",
                  "Ignore Mode in real-time", &TMainForm::Ignoremodeinrealtime1Click}});
    Ignoremodeinrealtime1->setCheckable(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, {{&TMainForm::Contents1, "Contents1", "&Contents", &TMainForm::Contents1Click},
               {&TMainForm::SearchforHelpOn1, "SearchforHelpOn1", "&Search for Help On...",
                &TMainForm::SearchforHelpOn1Click},
               {&TMainForm::HowtoUseHelp1, "HowtoUseHelp1", "&How to Use Help", &TMainForm::HowtoUseHelp1Click},
               {&TMainForm::About1, "About1", "&About...", &TMainForm::About1Click}});

    auto* strip = new QWidget(this);
    auto* lay = new QHBoxLayout(strip);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(2);
    auto panel = [strip](const char* name, int width) {
        auto* l = new QLabel(strip);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        if (width > 0)
            l->setMinimumWidth(width);
        return l;
    };
    PanStatus = panel("PanStatus", 110);
    PanDisk = panel("PanDisk", 110);
    M_Nr = panel("M_Nr", 60);
    M_Nr->hide(); // the contest serial number, shown only while the QSO window uses one
    PanNotice = panel("PanNotice", 0);
    BuildNoticePanel();
    M_Time = panel("M_Time", 60);
    SB = new QScrollBar(Qt::Horizontal, strip);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setEnabled(false);
    SB->setPageStep(10);
    // The scroll bar moves through the QSO window's log; the index it shows is the bar's position.
    connect(SB, &QAbstractSlider::actionTriggered, this, [this](int action) {
        TQSOForm* qso = QsoForm();
        if (!qso)
            return;
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: return;
        }
        int position = SB->sliderPosition();
        qso->ScrollTo(code, position);
        SB->setSliderPosition(qso->Entry().CurrentIndex());
    });
    lay->addWidget(PanStatus);
    lay->addWidget(PanDisk);
    lay->addWidget(M_Nr);
    lay->addWidget(SB, 1);
    lay->addWidget(PanNotice, 2);
    lay->addWidget(M_Time);
    setCentralWidget(strip);
}

void TMainForm::FormCreate()
{
    NoteScreenMetrics();
    SetPlacementMainWindow(this);
    LoadConfiguration();
    savedSettings_.assign(Config.Bytes(), Config.Bytes() + TConfigRecord::Size);
    timerPool_ = env_.timerDriver ? std::make_unique<TOvcTimerPool>(env_.tickSource, env_.timerDriver)
                                  : std::make_unique<TOvcTimerPool>(env_.tickSource, CreateQtTimerDriver());
    timerPool_->OnAllTriggers = [this](TOvcTimerPool*, int handle, std::uint32_t, int) { TriggerHandler(handle); };
    qslRoutes_ = kQslRoutes;
    satModes_ = kSatModes;

    // The country database: without it the program cannot work and ends.
    SetCountryModifiedHook([this] { StartAutoSaveCountdown(); });
    SetCountryFileFailHandler([this] { startupOk_ = false; });
    if (!LoadCountryFile(true))
        startupOk_ = false;
    else
        InstallCountryLookup(); // QSOs take country, zone and WPX prefix from this database
    // Only the start depends on it: a reload that fails later is said and the run goes on,
    // ending with its settings saved as usual.
    SetCountryFileFailHandler(nullptr);
    // A save killed halfway (power cut, kill) left its hidden temporary beside the file.
    RemoveStaleProgramTemporaries(Config.LastLogFile());
    // The files of this run go into the home as it is now, and into no other folder under its name.
    HoldProgramDir();
    LoadWPXDeleted();
    LoadReportDefinitions();
    previousSortNotify_ = SetSortNotify(&TMainForm::SortNotice);

    previousHooks_ = SetLogHooks(this);
    previousNotice_ = SetNoticeHandler([this](const std::string& text) { ShowStationNotice(text); });
    children_ = std::make_unique<TChildWindows>();
    PlugChildWindows(*children_, [this] { return QsoForm(); });
    idle_ = new TIdleHook(this);
    commandLine_ = ParseCommandLine(env_.params);
    station_ = std::make_unique<TStationServices>(env_.soundDevice, this);
    station_->StartAnnouncer();
    TClusterEnv cluster;
    cluster.fake = commandLine_.flagF;
    cluster.announcer = station_->Announcer();
    cluster.qsoWindow = [this] { return QsoForm(); };
    cluster.radio = &RadioFeed(); // spots tune the radio while it runs
    cluster.postToMainForm = [](int code) { PostToMainForm(code); };
    cluster.withdrawNotice = [this](const std::string& text) { WithdrawStationNotice(text); };
    // Later, not from inside the terminal's menu: a save may close that very terminal.
    cluster.settings = [this] { QTimer::singleShot(0, this, [this] { Preferences1Click(); }); };
    terminals_ = std::make_unique<TClusterTerminals>(std::move(cluster), this);
    connect(terminals_.get(), &TClusterTerminals::windowsChanged, this, [this] {
        if (TQSOForm* qso = QsoForm())
            qso->UpdateMenus(0);
    });
    SpotArgumentReceiver = [this](const std::string& fileName) {
        if (terminals_)
            terminals_->LoadSpotFile(fileName);
    };
    LoadCustAwards();
    TMorseKb::SetQsoWindowProvider([this] { return QsoForm(); });
    TPSK31Window::SetQsoWindowProvider([this] { return QsoForm(); });
    // An export writes what the QSO window shows: its search (when asked) and its order.
    SetExportViewProvider([this]() -> TQsoEntry* { return QsoForm() ? &QsoForm()->Entry() : nullptr; });
    SetRadioNotifier([](int code) { PostToMainForm(code); });
    RotatorControl().BandSource = [this] { return QsoForm() ? QsoForm()->Entry().GetBand() : 0; };
    WatchScreen(QGuiApplication::primaryScreen());
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
        WatchScreen(screen);
        ScreenChanged();
    });
    move(0, 0);
}

void TMainForm::WatchScreen(QScreen* screen)
{
    if (!screen)
        return;
    connect(screen, &QScreen::geometryChanged, this, &TMainForm::ScreenChanged, Qt::UniqueConnection);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &TMainForm::ScreenChanged, Qt::UniqueConnection);
}

void TMainForm::ScreenChanged()
{
    // A screen of another width or resolution (a laptop docked, the resolution changed) while
    // the program runs: the windows take the default fonts and scale of the new screen, as at a
    // start on it, and the operator is told, since the fonts chosen are set aside.
    if (!ScaleAllForms(0, this))
        return;
    MessageDlg(ScreenChangedMessage, TMsgDlgType::mtInformation, mbOK);
    PostToMainForm(mfSetupChanged);
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    move(0, 0);
    int screenWidth = ScreenMetrics().Width;
    int width = Config.MainWindowWidth();
    if (width <= 0 || width > screenWidth)
        width = screenWidth;
    resize(width, menuBar()->sizeHint().height() + M_Time->sizeHint().height() + 2 + 4);
    StartTrigger(trClock, 1000);
    ClockTick();
    if (!Config.RadioModel().empty())
        CreateRadio();
    UpdateRadioMenu();
    terminals_->CreateConfigured();
    station_->StartSender();

    RecoverCrashBackups();

    firstIdle_ = true;
    calendarCheck_ = Config.CalendarCheck();
    UpdateFileMenu();
    UpdateUserLevelMenus();
    RefreshCaption();
    FreeStartupSplash();
    idle_->Install([this] { AppIdle(); });
}

void TMainForm::RecoverCrashBackups()
{
    // Every backup a run left that the operator has not had back: the last crash's, and those he
    // went on without at earlier starts.
    const std::string standard = GetProgramDirFileName(pfLogBackup);
    for (const std::string& backup : CrashBackupsBeside(standard)) {
        TCrashRecoveryFiles files{backup, GetProgramDirFileName(pfCountryBackup), GetDataFileName(dfCountry)};
        std::optional<std::string> recovered;
        TCrashRecoveryEnv recoveryEnv{
            [this, &recovered] { return recovered = AskLogFileName(TFileDialogKind::SaveRecoveredLog); },
            [](const std::string& path) { return CountryFileLoads(path); },
            [] { LoadCountryFile(true); }};
        // The operator goes on with the log the backup was saved as, now and at the next start.
        if (RecoverCrashBackup(files, recoveryEnv) == TCrashRecoveryResult::Saved && recovered) {
            recoveredLog_ = *recovered;
            Config.SetLastLogFile(recoveredLog_);
        }
    }
    // A backup kept for the next start is never written over: this run's goes beside it.
    UseCrashBackupName(FreeCrashBackupName(standard));
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    // What stops the close leaves the window open and usable: a failure that escaped here would
    // hide it with the program still running and the log still open.
    bool logClosed = false;
    try {
        logClosed = CloseLog();
    } catch (const std::exception& ex) {
        MessageDlg(AppExceptionText(ex.what()), TMsgDlgType::mtError, mbOK);
    }
    if (!logClosed) {
        e->ignore();
        return;
    }
    closing_ = true;
    idle_->Remove();
    CloseSetFrequencyWindow();
    // The terminals go with the main window (they refuse to close by themselves).
    terminals_.reset();
    // The CW and announcement threads end (key and PTT released) before what they use goes.
    TMorseKb::CloseWindow();
    station_->Shutdown();
    QMainWindow::closeEvent(e);
    emit closed();
}

void TMainForm::FormDestroy()
{
    if (idle_)
        idle_->Remove();
    for (int i = 0; i < TriggerCount; ++i)
        StopTrigger(i);
    terminals_.reset(); // the spot window saves its spots while the log is still there
    TMorseKb::CloseWindow();
    TMorseKb::SetQsoWindowProvider({});
    TPSK31Window::SetQsoWindowProvider({});
    SetExportViewProvider({});
    PskKeyPort().Close();
    station_.reset();
    PortIo().CloseDriver();
    FreeQsoWindow();
    SetRadioNotifier(nullptr);
    FreeRadio(false);
    RotatorControl().BandSource = nullptr;
    delete RotatorControl().RotateForm();  // the rotator outlives the windows
    FreeCurrentLog();
    SaveReportDefinitions();
    SetQsoLookup(nullptr);
    FreeCountryData(true);
    FreeWPXDeleted();
    SetCustAwardList(std::make_unique<TCustAwardList>());
    SetCountryModifiedHook(nullptr);
    SetCountryFileFailHandler(nullptr);
    SetSortNotify(previousSortNotify_);
    SetLogHooks(previousHooks_);
    SetNoticeHandler(previousNotice_);
    if (!startupOk_)
        return; // nothing was loaded that would be worth keeping
    int screenWidth = ScreenMetrics().Width;
    if (isMinimized())
        setWindowState(Config.MainWindowWidth() != 0 ? Qt::WindowNoState : Qt::WindowMaximized);
    if (!isMaximized() && width() <= screenWidth && width() < screenWidth)
        Config.SetMainWindowWidth(width());
    else
        Config.SetMainWindowWidth(0);
    try {
        SaveConfiguration();
    } catch (const std::exception& ex) {
        MessageDlg(ex.what(), TMsgDlgType::mtError, mbOK);
    }
}

// ---- Timer triggers ----

void TMainForm::StartTrigger(int index, std::uint32_t interval)
{
    StopTrigger(index);
    int handle = -1;
    try {
        if (index == trRadioPoll || index == trScanner)
            handle = timerPool_->AddOneShot(nullptr, interval);
        else
            handle = timerPool_->Add(nullptr, interval);
    } catch (const std::exception&) {
        handle = -1;
    }
    if (handle < 0) {
        MessageDlg("No timer is available; Korval cannot run and will end now.", TMsgDlgType::mtError, mbOK);
        QCoreApplication::exit(1);
        return;
    }
    triggers_[index] = handle;
}

void TMainForm::StopTrigger(int index)
{
    if (triggers_[index] != -1) {
        if (timerPool_)
            timerPool_->Remove(triggers_[index]);
        triggers_[index] = -1;
    }
}

void TMainForm::TriggerHandler(int handle)
{
    if (closing_ || QCoreApplication::closingDown())
        return;
    int index = -1;
    for (int i = 0; i < TriggerCount; ++i)
        if (triggers_[i] == handle)
            index = i;
    if (index < 0)
        return;
    switch (index) {
    case trClock:
        ClockTick();
        break;
    case trRadioPoll:
        triggers_[index] = -1; // a one-shot trigger is gone once it fired
        // The poll itself runs at idle time; without a radio the trigger simply ends.
        if (Radio())
            radioPollDue_ = true;
        break;
    case trScanner:
        triggers_[index] = -1;
        break;
    case trAutoSave:
        if (countdown_.Tick())
            autoSaveDue_ = true;
        // The countdown runs for spots and the country file too; the panel speaks of the log.
        if (CurrentLog() && CurrentLog()->Modified())
            SetDiskText(QString::fromStdString(countdown_.Text()), BackupFailing());
        break;
    default:
        break;
    }
}

void TMainForm::ClockTick()
{
    TDayNumber day = 0;
    std::int32_t seconds = 0;
    try {
        GetUtcDateTime(day, seconds);
    } catch (const std::exception&) {
        M_Time->setText(QStringLiteral("??:??"));
        return;
    }
    M_Time->setText(QString::fromStdString(SecondsToHHMM(seconds)));
    if (TQSOForm* qso = QsoForm())
        qso->ClockUpdate(day, seconds);
    if (TWorldMap* map = WorldMapWindow(); map && map->TimeChanged(day, static_cast<std::uint16_t>(seconds / 60)))
        map->SetTimeToNow();
    // While CW goes out too: the sender keys from a thread of its own, which a file written here
    // does not hold up.
    SaveChangedSettings();
}

// ---- Idle processing ----

void TMainForm::AppIdle()
{
    if (closing_)
        return;
    TQSOForm* qso = QsoForm();
    QString mode = qso ? QString::fromStdString(QsoModeText(qso->EntryMode())) : QString();
    if (mode != lastMode_) {
        PanStatus->setText(mode);
        lastMode_ = mode;
    }
    // The crash backups and the radio's poll go on while CW goes out: the sender keys from its
    // own thread at real-time priority, which neither a file written here nor a CAT exchange on
    // the radio's port (beside a change of its DTR or RTS line) holds up. An operator who keeps
    // the keyer busy with macros or spot announcements loses no QSO to a crash, and does not log
    // on the band and mode of minutes ago.
    if (autoSaveDue_ && bulkChanges_ == 0)
        AutoSave();
    if (radioPollDue_) {
        radioPollDue_ = false;
        if (Radio() && Radio()->Busy())
            StartTrigger(trRadioPoll, 1000);
        else
            PollRadio(true);
    }
    KeepSpotListFollowingRadio();
    if (terminals_)
        terminals_->AppIdle();
    if (firstIdle_) {
        firstIdle_ = false;
        OpenStartLog();
        UpdateFileMenu();
        emit firstIdleDone();
    }
    if (QsoForm())
        children_->RefreshMarked();
    if (TWorldMap* map = WorldMapWindow(); map && map->isVisible())
        map->RefreshQsoCountry();
    if (calendarCheck_) {
        calendarCheck_ = false;
        if (CalendarHasEventToday())
            Calendar1Click();
    }
    if (commandLine_.hasS) {
        commandLine_.hasS = false;
        if (SpotArgumentReceiver)
            SpotArgumentReceiver(commandLine_.argS);
    }
}

void TMainForm::OpenStartLog()
{
    std::string defaultLog = GetDataFileName(dfLog);
    std::string name = !recoveredLog_.empty() ? recoveredLog_
                                              : ChooseStartLog(commandLine_.firstParam, Config.LastLogFile(), defaultLog);
    if (name.empty())
        return;
    // On a first start the default log does not exist yet: it starts empty under its name, so
    // the operator can log at once (it is written on the first save).
    std::error_code ec;
    if (name == defaultLog && !std::filesystem::exists(name, ec)) {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path(), ec);
        NewLog(name);
        // Nothing is in it yet: it is written once something is logged, and until then there
        // is nothing to back up or to ask about at Exit.
        CurrentLog()->SetFlags(false, false);
        StopAutoSaveCountdown();
        SetDiskText(QString(), false);
        RefreshCaption();
        return;
    }
    // A contest goes on with the serial number after the highest its QSOs were sent with, also
    // where the number stored lags them (a crash, a backup taken up at the start).
    if (!OpenLogFile(name) || !CurrentLog())
        return;
    TQsoContest(*CurrentLog()).CatchUpSerial();
    if (TQSOForm* qso = QsoForm())
        qso->Entry().ShowSerialNumber();
}

bool TMainForm::OpenLogFile(const std::string& name)
{
    FreeQsoWindow();
    SetCurrentLog(std::make_unique<TQsoData>());
    bool ok = LoadLogFile(name, true, 3);
    if (!ok) {
        FreeQsoWindow();
        FreeCurrentLog();
    }
    lastBackup_ = 0;
    RefreshCaption();
    ShowQsoWindow();
    return ok;
}

// ---- Log hooks ----

void TMainForm::ShowModified()
{
    SetDiskText(QStringLiteral("Modified"), BackupFailing());
}

void TMainForm::SetDiskPanel(const std::string& text)
{
    SetDiskText(FromWin1252(text), false);
}

TSpotAnnouncer* TMainForm::SpotAnnouncer() const
{
    return station_ ? station_->Announcer() : nullptr;
}

TQSOForm* TMainForm::QsoForm() const
{
    return static_cast<TQSOForm*>(qsoForm_.data());
}

void TMainForm::ShowLogCount()
{
    ShowDiskTip();
    if (!QsoForm())
        M_Nr->hide();
}

bool TMainForm::LogChanging()
{
    TQSOForm* qso = QsoForm();
    return !qso || qsoLog_ != CurrentLog() || qso->Entry().BeginLogChange();
}

void TMainForm::RefreshQsoWindow()
{
    // The importer marked the log as it changed it.
    if (TQSOForm* qso = QsoForm(); qso && qsoLog_ == CurrentLog())
        qso->Entry().LogChanged(false, false);
    ShowQsoWindow();
}

void TMainForm::ShowQsoWindow()
{
    TQsoData* log = CurrentLog();
    if (log && QsoForm() && qsoLog_ != log)
        FreeQsoWindow(); // a window over another logbook
    if (!log) {
        FreeQsoWindow();
    } else if (!QsoForm()) {
        auto* qso = new TQSOForm(log, this);
        qso->setWindowFlag(Qt::Window);
        qso->setAttribute(Qt::WA_DeleteOnClose, false);
        qsoForm_ = qso;
        qsoLog_ = log;
        // Its requests travel as WM_USER+1 like those of every other window.
        connect(qso, &TQSOForm::postToMainForm, this, [](int code) { PostToMainForm(code); });
        connect(qso, &TQSOForm::logChanged, this, [this](bool) { ShowLogCount(); });
        connect(qso, &TQSOForm::logChanged, this, &TMainForm::SpotsFollowLog);
        // Queued: the window is freed by what its close asks for.
        connect(qso, &TQSOForm::closeRequested, this, &TMainForm::QsoWindowCloseRequested, Qt::QueuedConnection);
        connect(qso, &TQSOForm::serialNumberChanged, this, [this](bool visible, unsigned number) {
            M_Nr->setText(QString::number(number));
            M_Nr->setVisible(visible);
        });
        connect(qso, &TQSOForm::logScrollBarChanged, this, [this](bool visible, int max, int position) {
            const QSignalBlocker quiet(SB);
            SB->setEnabled(visible);
            SB->setRange(0, visible ? max : 0);
            SB->setValue(visible ? position : 0);
        });
        qso->ResendLogScrollBar();
        qso->SetServices(QsoWindowServices());
        // The QSL, bulk-change and contest dialogs of the QSO window.
        qso->SetCommandHandler(cmSetGroupNumber, [qso] { AskGroupNumber(qso); });
        qso->SetCommandHandler(cmSetMode, [qso] { AskNewMode(qso); });
        qso->SetCommandHandler(cmMarkForQsl, [qso] { OpenMarkForQsl(qso); });
        qso->SetCommandHandler(cmChangeQslRouting, [qso] { OpenChangeQsl(qso); });
        qso->SetCommandHandler(cmContestMode, [qso] { EditContestMode(qso); });
        // Label runs: the QSO window clears the printed marks, the print dialog sets them, and the
        // window offers the follow-up for what was printed.
        for (const auto& [command, kind] : {std::pair{cmPrintQslLabels, lkLabelFlag}, std::pair{cmPrintLabelsInSequence, lkSequence},
                                            std::pair{cmPrintSwlLabels, lkSwl}})
            qso->SetCommandHandler(command, [qso, log, kind] {
                PrintLabels(*qso, kind, [qso, log](int k) {
                    TPrintLabelsDialog dialog(*log, k, TLabelLookups::Program(), qso);
                    dialog.exec();
                });
            });
        qso->SetRadio(&RadioFeed());
        qso->SetIgnoreModeInRealTime(Ignoremodeinrealtime1->isChecked());
        // Queued: the poll feeds the QSO window, which must first finish the entry that asked.
        connect(qso, &TQSOForm::pollRadioNow, this, [this] { PollRadio(true); }, Qt::QueuedConnection);
        // The rotator opens right after the window is shown; its turning commands follow it.
        qso->EnableRotatorMenu(RotatorControl().IsOpen());
        connect(&RotatorControl(), &TRotatorControl::rotatorMenuEnabled, qso, &TQSOForm::EnableRotatorMenu);
        qso->move(x(), frameGeometry().bottom() + 1);
        qso->show();
        // The station's windows that opened before it (at the start) keep clear of its fields.
        SetPlacementQsoWindow(qso);
        RotatorControl().OpenRotator();
        PostToMainForm(mfQsoWindowShown);
        // The spots were classified against the log that was open before (or none): a log
        // opened or started anew classifies them against itself.
        SpotsFollowLog(true);
    } else {
        QsoForm()->show();
    }
    if (log && QsoForm())
        QsoForm()->RefreshCaption();
    ShowLogCount();
    if (log)
        RememberLastLog(log->FileName);
}

void TMainForm::RememberLastLog(const std::string& name)
{
    // The next start opens the last log that is on disk: a new log never saved is not one.
    std::error_code ec;
    if (!name.empty() && std::filesystem::is_regular_file(name, ec))
        Config.SetLastLogFile(name);
}

void TMainForm::FreeQsoWindow()
{
    if (!qsoForm_)
        return;
    RotatorControl().CloseRotator();
    delete qsoForm_.data();
    qsoForm_ = nullptr;
    qsoLog_ = nullptr;
    SB->setEnabled(false);
    PostToMainForm(mfQsoWindowClosed);
}

void TMainForm::SetDiskText(const QString& text, bool red)
{
    PanDisk->setText(text);
    PanDisk->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
}

// ---- The file dialog, the spots and the child windows ----

std::optional<std::string> TMainForm::AskFileName(TFileDialogKind kind, const std::string& startFolder)
{
    if (g_fileDialog)
        return g_fileDialog({kind, startFolder});
    const QString filter = QStringLiteral("Log files (*.KVL *.kvl);;All files (*)");
    QString chosen;
    switch (kind) {
    case TFileDialogKind::OpenLog:
        chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), Native(startFolder), filter);
        break;
    case TFileDialogKind::NewLog:
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("New"), Native(startFolder), filter, nullptr,
                                              QFileDialog::DontConfirmOverwrite);
        break;
    case TFileDialogKind::SaveLogAs:
    case TFileDialogKind::SaveRecoveredLog:
        // Whether a log of that name is replaced is asked once the log extension is on the name
        // (AskLogFileName), in the program's own box.
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save as"), Native(startFolder), filter, nullptr,
                                              QFileDialog::DontConfirmOverwrite);
        break;
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return FromNative(chosen);
}

void TMainForm::SpotsFollowLog(bool full)
{
    if (!terminals_)
        return;
    TQSOForm* qso = QsoForm();
    const TQsoRecord* current = qso ? qso->Entry().CurrentQso() : nullptr;
    if (full || !current)
        terminals_->RecheckAllSpots();
    else
        terminals_->QsoLogged(current->Country);
}

TWorldMap* TMainForm::WorldMapWindow() const
{
    return static_cast<TWorldMap*>(children_->Window(cwWorldMap));
}

TCountryInfo* TMainForm::CountryInfoWindow() const
{
    return static_cast<TCountryInfo*>(children_->Window(cwCountryInfo));
}

TQsoWindowServices TMainForm::QsoWindowServices()
{
    TQsoWindowServices s;
    s.TurnRotator = [](int azimuth) { RotatorControl().SetRotatorAzimuth(azimuth); };
    s.StopRotator = [] { RotatorControl().StopRotator(); };
    s.RotatorParameters = [this] { RotatorControl().ShowRotateForm(QsoForm()); };
    s.OpenCwKeyboard = [this] { TMorseKb::Open(QsoForm()); };
    s.CwKeyboardOpen = [] { return TMorseKb::Instance() != nullptr; };
    s.ClearBusyCw = [] {
        TMorseSender* sender = MorseSender();
        if (!sender || sender->IsIdle())
            return false;
        sender->ClearBuffer();
        return true;
    };
    s.SendFunctionKey = [this](int key) {
        if (TMorseKb* kb = TMorseKb::Instance()) {
            kb->SendFunctionKey(key);
            return true;
        }
        TPacketW* rtty = terminals_ ? terminals_->RttyWindow() : nullptr;
        if (rtty)
            rtty->SendFunctionKey(key);
        return rtty != nullptr;
    };
    s.TerminalHandlesSpots = [this] { return terminals_ && (terminals_->HandlesSpots(0) || terminals_->HandlesSpots(1)); };
    s.PacketWindowExists = [this] { return terminals_ && terminals_->PacketWindow(); };
    // The terminal's own dialog takes the call from the QSO window, with the radio's frequency.
    s.AnnounceDx = [this](const std::string&) {
        if (!terminals_)
            return;
        if (TPacketW* w = terminals_->PacketWindow() ? terminals_->PacketWindow() : terminals_->RttyWindow())
            w->AnnounceDX();
    };
    s.SwitchToPacket = [this] {
        if (TPacketW* w = terminals_ ? terminals_->PacketWindow() : nullptr)
            w->RestoreAndFocusInput();
    };
    s.SetFrequency = [this] {
        if (SetFrequency1->isEnabled())
            SetFrequency1Click();
    };
    s.OpenReport = [this](const TReportEntry& entry) { OpenQsoReport(entry, QsoForm()); };
    s.RunSelectionDialog = [this] { return korval::RunSelectionDialog(QsoForm()->Entry().Log(), QsoForm()); };
    s.RunGroupNamesDialog = [this] { EditGroupNames(QsoForm()); };
    s.RunAwardFlagsDialog = [this] { OpenSetFlags(QsoForm()); };
    return s;
}

// ---- Window messages ----

void TMainForm::UserMessage(int code)
{
    switch (code) {
    case mfQsoWindowClosed:
        TMorseKb::CloseWindow();
        break;
    case mfRadioStopped:
        radioPollDue_ = false;
        // A radio that failed is freed here; a stop told late must not free a radio started since.
        if (Radio() && Radio()->Disabled())
            FreeRadio(false);
        CloseSetFrequencyWindow();
        UpdateRadioMenu();
        if (TQSOForm* qso = QsoForm())
            qso->RadioStateChanged();
        break;
    case mfRadioCreated:
        // Started again: what the panel said of the radio that failed is over.
        if (PanNotice->text().contains(QLatin1String(RadioDisabledText)))
            ShowStationNotice(std::string());
        // A radio started while real-time entry runs (by the setup, the definition editor or at
        // start-up) is asked at the next idle time, which arms the poll trigger again; otherwise
        // nothing would poll it until the next entry.
        radioPollDue_ = RadioFollowed();
        UpdateRadioMenu();
        if (TQSOForm* qso = QsoForm())
            qso->RadioStateChanged();
        if (Config.SetFreqWindowOpen())
            SetFrequency1Click();
        break;
    case mfRadioChanged:
        if (setFrequency_)
            setFrequency_->UpdateFromRadio();
        PollRadio(false);
        break;
    case mfSetupChanged:
        if (terminals_)
            terminals_->SetupChanged();
        break;
    case mfWorkedStatusChanged:
        // The open summaries highlight the cell of the band and mode now entered.
        children_->RequestSummaryRefresh();
        break;
    default:
        break;
    }
    // The QSO window follows the terminals, the radio and the setup in its menus.
    switch (code) {
    case mfRadioStopped: case mfSpotListClosed: case mfSpotListCreated: case mfSetupSaved: case mfSetupChanged:
        if (TQSOForm* qso = QsoForm())
            qso->UpdateMenus(code);
        break;
    default:
        break;
    }
}

void TMainForm::PostEx(std::intptr_t code, QObject* target)
{
    if (!target)
        return;
    for (const auto& [id, p] : exPending_)
        if (p.first == code && p.second == target)
            return; // the waiting one carries the same request
    std::intptr_t id = nextEx_++;
    exPending_[id] = {code, target};
    PostWindowMessage(this, WM_USER + 2, code, id);
}

bool TMainForm::event(QEvent* e)
{
    if (e->type() != TWindowMessageEvent::EventType())
        return QMainWindow::event(e);
    auto* m = static_cast<TWindowMessageEvent*>(e);
    switch (m->msg()) {
    case WM_USER:
        // A table's active row; the table is named by a guarded pointer id like WM_USER+2.
        if (auto it = exPending_.find(m->lParam()); it != exPending_.end()) {
            if (QObject* t = it->second.second)
                t->setProperty("ActiveRow", QVariant::fromValue<qlonglong>(m->wParam()));
            exPending_.erase(it);
        }
        return true;
    case WM_USER + 1:
        UserMessage(static_cast<int>(m->wParam() & 0xFF));
        return true;
    case WM_USER + 2:
        if (auto it = exPending_.find(m->lParam()); it != exPending_.end()) {
            QPointer<QObject> target = it->second.second;
            exPending_.erase(it);
            if (target)
                SendWindowMessage(target, WM_USER + 3, m->wParam(), 0);
        }
        return true;
    default:
        return true;
    }
}

void TMainForm::BringToFront()
{
    if (closing_)
        return;
    // The main window, the QSO window and its child windows (the log list ...) come back as
    // they were before they were minimised.
    std::vector<QWidget*> windows{this};
    if (TQSOForm* qso = QsoForm())
        windows.push_back(qso);
    for (int i = 0; i < TChildWindows::Count; ++i)
        if (QWidget* w = children_->Window(i))
            windows.push_back(w);
    for (QWidget* w : windows)
        if (w->isMinimized())
            w->showNormal();
    raise();
    activateWindow();
    // The operator goes on typing where QSOs are entered.
    if (TQSOForm* qso = QsoForm()) {
        qso->raise();
        qso->activateWindow();
    }
}

QString TMainForm::CaptionText() const
{
    QString caption = QStringLiteral("KORVAL");
    std::string call = Config.OwnCall();
    if (!call.empty())
        caption += QStringLiteral(" - ") + FromWin1252(call);
    if (TQsoData* log = CurrentLog())
        caption += QStringLiteral(" - ") + Native(log->CaptionName());
    if (lastBackup_ > 0) {
        QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64((lastBackup_ - 25569.0) * 86400000.0), Qt::UTC);
        caption += QStringLiteral(" - backup at ") + t.toString(QStringLiteral("hh:mm:ss"));
    }
    return caption;
}

void TMainForm::RefreshCaption()
{
    setWindowTitle(CaptionText());
}

// ---- Messages and keys of the whole application ----

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        TQSOForm* qso = QsoForm();
        if (k->key() != Qt::Key_F9 || k->isAutoRepeat() || !qso || closing_)
            break;
        if (qso->isMinimized())
            qso->showNormal();
        qso->raise();
        qso->activateWindow();
        return true;
    }
    case QEvent::ToolTip:
        // The notice's tip is its whole text, whatever the hints setting.
        if (!Config.ShowHints() && watched != PanNotice)
            return true;
        break;
    case QEvent::MouseButtonPress:
        if (watched == PanNotice) {
            ShowStationNotice(std::string());
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TMainForm::keyPressEvent(QKeyEvent* e)
{
    TQSOForm* qso = QsoForm();
    if (!qso || closing_ || !qso->isVisible() || e->key() == Qt::Key_unknown) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    if (qso->isMinimized())
        qso->showNormal();
    qso->raise();
    qso->activateWindow();
    e->accept();
    // Escape here leaves the strip (a click on its notice, a menu): the keys go back to the QSO
    // window as they were, the QSO being typed with them; it gives up nothing there.
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier))
        return;
    // As the key would have gone had it been typed there.
    DeliverKeyAsTyped(qso, *e);
}

void TMainForm::SortNotice(bool starting)
{
    if (g_mainForm)
        g_mainForm->ShowSorting(starting);
}

void TMainForm::ShowSorting(bool starting)
{
    if (starting) {
        if (sorting_++ > 0)
            return;
        statusBeforeSort_ = PanStatus->text();
        PanStatus->setText(QStringLiteral("Sorting"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Shown now: the sort keeps the event loop waiting until it is done.
        PanStatus->repaint();
        return;
    }
    if (sorting_ == 0 || --sorting_ > 0)
        return;
    PanStatus->setText(statusBeforeSort_);
    QApplication::restoreOverrideCursor();
}

void TMainForm::QsoWindowCloseRequested()
{
    if (QsoForm())
        Close1Click();
}

} // namespace korval
