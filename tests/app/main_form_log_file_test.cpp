// The log file off the usual path, in the assembled program: a log open in another Korval or
// read-only, a crash backup or Save as that fails, the crash backup recovered, a country file
// that fails to load again, and what a killed save leaves behind. Each test starts the main
// window as the program does, logs by typing in the QSO window, uses the File menu, and reads
// the log back from disk.
#include "app/main_form.h"

#include "entry/ovc_timer_pool.h"
#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/qso_form.h"
#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/message_dlg.h"
#include "reference/windows/country_editor_window.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A log of n QSOs with K1 calls, written as the program writes it.
void WriteLog(const std::string& name, int n)
{
    TQsoData log(name);
    for (int i = 0; i < n; ++i) {
        auto* r = new TQsoRecord;
        r->Call.assign("K1AA" + std::string(1, static_cast<char>('A' + i)));
        r->Date = 45000;
        r->Time = i * 60;
        r->Band = 5;
        r->Mode = mdSSB;
        log.InsertQso(r);
    }
    ScopedMessageRecorder quiet;
    ASSERT_TRUE(WriteLogFile(log, true));
}

// The QSOs of a log file as read back, -1 when it does not read.
int QsosOnDisk(const std::string& name)
{
    TQsoData log(name);
    ScopedMessageRecorder quiet;
    return LoadLogFileInto(log, name, true, dpAbort) ? log.Count() : -1;
}

// Whether another process could lock the file now (0), finds it in use (1), or cannot lock (2).
int LockFromAnotherProcess(const std::string& path)
{
    pid_t child = fork();
    if (child == 0) {
        TFileLock lock;
        TFileLock::TResult r = lock.Lock(path);
        _exit(r == TFileLock::lkLocked ? 0 : r == TFileLock::lkInUse ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct LogFileSafety : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    std::deque<std::optional<std::string>> dialogAnswers;
    TFileDialogHandler previousDialogs;
    std::string log = home.file("SAVE/KORVAL.KVL");

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config = TConfigRecord();
        Config.SetWarnUnsavedQso(false);
        previousDialogs = SetFileDialogHandler([this](const TFileDialogRequest&) -> std::optional<std::string> {
            if (dialogAnswers.empty())
                return std::nullopt;
            auto a = dialogAnswers.front();
            dialogAnswers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        SetFileDialogHandler(previousDialogs);
        FreeCurrentLog();
        Config = savedConfig;
    }
    // The main window as the program starts it, from the configuration file; with saveConfig
    // the configuration in memory is written there first.
    std::unique_ptr<TMainForm> Start(bool saveConfig = true)
    {
        if (saveConfig)
            return test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
        NoteScreenMetrics();
        auto form = std::make_unique<TMainForm>(TMainFormEnv{{}, &clock, &driver, {}});
        QSignalSpy idle(form.get(), &TMainForm::firstIdleDone);
        form->show();
        if (idle.isEmpty())
            idle.wait(5000);
        return form;
    }
    // Exit as the program ends after a normal run: the window goes (saving the configuration),
    // then the crash backups.
    void Exit(std::unique_ptr<TMainForm>& form)
    {
        form.reset();
        fs::remove(GetProgramDirFileName(pfLogBackup));
        fs::remove(GetProgramDirFileName(pfCountryBackup));
    }
    // Logs a QSO off-line by typing its call in the QSO window and pressing Enter.
    void TypeQso(TMainForm& form, const char* call)
    {
        TQSOForm* qso = form.QsoForm();
        ASSERT_NE(qso, nullptr);
        qso->Addoffline1Click();
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qso));
        QWidget* field = qso->Control(fCall);
        field->setFocus(Qt::TabFocusReason);
        Spin(10);
        QTest::keyClicks(field, call);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Spin(20);
    }
};

// Two programs on one log (two homes whose settings name the same log): the one that opened it
// first holds a lock on the file itself; the other is told and never writes over it.
TEST_F(LogFileSafety, ALogOpenInAnotherKorvalIsNeverWrittenOver)
{
    WriteLog(log, 3);
    const std::string inUse = "The log file " + log + " is open in another Korval.\rOpen it read-only?";
    {
        TFileLock other; // the first program, started on another home
        ASSERT_EQ(other.Lock(log), TFileLock::lkLocked);

        ScopedMessageRecorder no(mrNo);
        auto form = Start();
        EXPECT_EQ(no.texts(), std::vector<std::string>{inUse});
        EXPECT_EQ(CurrentLog(), nullptr) << "not wanted read-only: not opened";
        Exit(form);

        ScopedMessageRecorder yes(mrYes);
        form = Start();
        ASSERT_NE(CurrentLog(), nullptr);
        EXPECT_EQ(CurrentLog()->Count(), 3);
        TypeQso(*form, "DL1ABC");
        ASSERT_EQ(CurrentLog()->Count(), 4);
        form->Save1->trigger();
        ASSERT_EQ(yes.texts().size(), 2u);
        EXPECT_EQ(yes.texts()[1], "The log file " + log +
                                      " is read-only and was not saved.\rSave the log under another name with File > Save as.");
        EXPECT_EQ(QsosOnDisk(log), 3);
        yes.answer(mrNo); // do not save it at Exit
        Exit(form);
        EXPECT_EQ(QsosOnDisk(log), 3);
        EXPECT_TRUE(other.IsOn(log));
    }

    // This program opens it first: the other one finds it in use, also after a save has
    // replaced the file, until the log is closed.
    ScopedMessageRecorder rec(mrNo);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(LockFromAnotherProcess(log), 1);
    TypeQso(*form, "DL1ABC");
    form->Save1->trigger();
    EXPECT_EQ(QsosOnDisk(log), 4);
    EXPECT_EQ(LockFromAnotherProcess(log), 1) << "the lock went with the save onto the new file";
    form->Close1->trigger();
    EXPECT_EQ(LockFromAnotherProcess(log), 0);
    EXPECT_TRUE(rec.texts().empty()) << rec.texts()[0];
}

// A log of mode 444 is said to be read-only and never replaced (decided from its mode bits, so
// this holds when the tests run as root, who may write any file).
TEST_F(LogFileSafety, AReadOnlyLogIsSaidSoAndNeverReplaced)
{
    WriteLog(log, 3);
    ASSERT_EQ(chmod(log.c_str(), 0444), 0);
    {
        ScopedMessageRecorder rec(mrNo);
        auto form = Start();
        ASSERT_NE(CurrentLog(), nullptr);
        ASSERT_EQ(rec.texts().size(), 1u);
        EXPECT_EQ(rec.texts()[0], "The log file " + log +
                                      " is read-only.\rIt is opened read-only: changes can be saved only under another "
                                      "name (File > Save as).");
        TypeQso(*form, "DL1ABC");
        form->Save1->trigger();
        ASSERT_EQ(rec.texts().size(), 2u);
        EXPECT_EQ(rec.texts()[1], "The log file " + log +
                                      " is read-only and was not saved.\rSave the log under another name with File > Save as.");
        Exit(form);
    }
    struct stat st {};
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(QsosOnDisk(log), 3);
}

// A log shared in a group (mode 660, and another owner where the tests may set one) keeps its
// mode, owner and group when saved.
TEST_F(LogFileSafety, ASavedLogKeepsItsPermissionsOwnerAndGroup)
{
    WriteLog(log, 3);
    struct stat st {};
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    ASSERT_EQ(chmod(log.c_str(), 0660), 0);
    const bool root = geteuid() == 0;
    const uid_t owner = root ? 4242 : st.st_uid;
    const gid_t group = root ? 4343 : st.st_gid;
    ASSERT_EQ(chown(log.c_str(), owner, group), 0);
    ScopedMessageRecorder rec;
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    TypeQso(*form, "DL1ABC");
    form->Save1->trigger();
    EXPECT_TRUE(rec.texts().empty()) << rec.texts()[0];
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(QsosOnDisk(log), 4);
}

// The crash backup saved under a new name is the log the operator goes on with, at once and at
// the next start.
TEST_F(LogFileSafety, TheRecoveredBackupIsTheLogThatOpensNowAndNextTime)
{
    WriteLog(log, 2);
    WriteLog(home.file("SAVE/RECOVER.KVL"), 0); // an old file of the chosen name is replaced
    {
        TQsoData crashed(log);
        for (int i = 0; i < 5; ++i) {
            auto* r = new TQsoRecord;
            r->Call.assign("JA1AA");
            r->Date = 45000;
            r->Time = i;
            r->Band = 5;
            r->Mode = mdCW;
            crashed.InsertQso(r);
        }
        ASSERT_TRUE(WriteLogFile(crashed, false));
    }
    ASSERT_TRUE(fs::exists(home.file("KORVAL.KVB")));
    Config.SetLastLogFile(log);
    const std::string recovered = home.file("SAVE/RECOVER.KVL");
    dialogAnswers.push_back(recovered);
    ScopedMessageRecorder rec(mrYes);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, recovered);
    EXPECT_EQ(CurrentLog()->Count(), 5);
    TypeQso(*form, "DL1ABC");
    form->Save1->trigger();
    EXPECT_EQ(QsosOnDisk(recovered), 6);
    Exit(form);

    Config = TConfigRecord(); // the next start reads it from its file
    form = Start(false);
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, recovered);
    EXPECT_EQ(CurrentLog()->Count(), 6);
    EXPECT_EQ(rec.texts().size(), 1u) << ::testing::PrintToString(rec.texts());
}

// A crash backup that cannot be written (a folder stands in its place) is not shown as done:
// the panel keeps "Modified" in red, the caption names no backup, and the countdown runs again
// so that the backup is tried again.
TEST_F(LogFileSafety, AFailedCrashBackupIsNotShownAsDoneAndIsTriedAgain)
{
    WriteLog(log, 3);
    Config.SetAutoSaveInterval(1);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    fs::create_directory(home.file("KORVAL.KVB"));
    ScopedMessageRecorder rec;
    TypeQso(*form, "DL1ABC"); // a posted QSO is backed up at once
    ASSERT_EQ(CurrentLog()->Count(), 4);
    ASSERT_EQ(rec.texts().size(), 1u) << ::testing::PrintToString(rec.texts());
    EXPECT_EQ(rec.messages()[0].kind, TMsgDlgType::mtError) << rec.texts()[0];
    EXPECT_EQ(form->PanDisk->text(), QStringLiteral("Modified"));
    EXPECT_TRUE(form->PanDisk->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(form->lastBackupTime(), 0);
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("backup")));
    ASSERT_NE(form->TriggerHandle(TMainForm::trAutoSave), -1) << "the auto-save is armed again";

    fs::remove(home.file("KORVAL.KVB"));
    for (int i = 0; i < 12; ++i) {
        clock.Advance(5000);
        driver.Fire();
    }
    form->AppIdle();
    EXPECT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(form->PanDisk->text(), QStringLiteral("Modified"));
    EXPECT_FALSE(form->PanDisk->styleSheet().contains(QStringLiteral("red")));
    EXPECT_GT(form->lastBackupTime(), 0);
    EXPECT_EQ(QsosOnDisk(home.file("KORVAL.KVB")), 4);
    rec.answer(mrNo);
}

// Save as into a folder that cannot hold the file: said once, and the log keeps its name, the
// configuration its last log, so Save and the next start still find it.
TEST_F(LogFileSafety, AFailedSaveAsKeepsTheLogsNameAndTheLastLog)
{
    WriteLog(log, 3);
    Config.SetLastLogFile(log);
    test::WriteAll(home.file("NOTAFOLDER"), "a file where a folder is wanted");
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    TypeQso(*form, "DL1ABC");
    const QString caption = form->windowTitle();
    ScopedMessageRecorder rec;
    dialogAnswers.push_back(home.file("NOTAFOLDER/NEW.KVL"));
    form->Saveas1->trigger();
    EXPECT_EQ(rec.texts().size(), 1u) << ::testing::PrintToString(rec.texts());
    EXPECT_EQ(CurrentLog()->FileName, log);
    EXPECT_EQ(Config.LastLogFile(), log);
    EXPECT_TRUE(form->QsoForm()->windowTitle().startsWith(QString::fromStdString(log + " ")))
        << form->QsoForm()->windowTitle().toStdString();
    EXPECT_EQ(form->windowTitle(), caption);
    form->Save1->trigger();
    EXPECT_EQ(QsosOnDisk(log), 4);
    Exit(form);
    Config = TConfigRecord();
    form = Start(false);
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, log);
}

// The country file damaged during a run: Databases > Countries, Cancel reloads it and fails.
// That is said, but it is not the start-up failure: the run goes on and its settings are saved
// at Exit.
TEST_F(LogFileSafety, ACountryFileFailingToReloadDuringARunKeepsTheRunsSettings)
{
    Config.SetLastLogFile("<none>");
    Config.SetUserLevel(2);
    auto form = Start();
    ASSERT_TRUE(form->startupOk());
    ASSERT_TRUE(form->Countries1->isEnabled());
    test::WriteAll(home.file("SAVE/KORVAL.CTY"), "CTYB\x05");
    Config.SetAutoSaveInterval(7); // a setting changed in this run
    ScopedMessageRecorder rec;
    test::WithModal<TFctyed>([&] { form->Countries1->trigger(); }, [](TFctyed& editor) { editor.reject(); });
    EXPECT_EQ(rec.texts(), std::vector<std::string>{"Failed reading the country file"});
    EXPECT_TRUE(form->startupOk());
    form.reset();
    Config = TConfigRecord();
    LoadConfiguration();
    EXPECT_EQ(Config.AutoSaveInterval(), 7);
}

// A save killed halfway leaves its hidden temporary; the next start removes it, and only what
// is a temporary of the program's own files that no writer holds.
TEST_F(LogFileSafety, TheNextStartRemovesStaleTemporariesOfOwnSavesOnly)
{
    WriteLog(log, 3);
    const std::string logs = home.file("LOGS");
    fs::create_directories(logs);
    WriteLog(logs + "/FIELD.KVL", 2);
    Config.SetLastLogFile(logs + "/FIELD.KVL");

    pid_t child = fork();
    if (child == 0) {
        AtomicFile file(log);
        file.write("MERXLOGH half a log");
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto hidden = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string()[0] == '.')
                names.insert(e.path().filename().string());
        return names;
    };
    ASSERT_EQ(hidden(home.file("SAVE")).size(), 1u) << "the killed save's temporary";

    for (const char* name : {"SAVE/.KORVAL.CFG.Zz9Yy8", "LOGS/.FIELD.KVL.x1y2z3", ".KORVAL.KVB.a1b2c3"})
        test::WriteAll(home.file(name), "stale");
    // The operator's files, and a temporary a live writer holds.
    const std::set<std::string> kept{".notes.abc123", ".KORVAL.KVL.abc12", ".MYLOG.TXT.abcdef", ".KORVAL.KVL.live01"};
    for (const std::string& name : kept)
        test::WriteAll(home.file("SAVE/" + name), "the operator's");
    test::WriteAll(home.file("SAVE/KORVAL.KVL.abc123"), "the operator's");
    TFileLock writer;
    ASSERT_EQ(writer.Lock(home.file("SAVE/.KORVAL.KVL.live01")), TFileLock::lkLocked);

    ScopedMessageRecorder rec;
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(hidden(home.file("SAVE")), kept);
    EXPECT_TRUE(hidden(logs).empty());
    EXPECT_TRUE(hidden(home.path()).empty());
    EXPECT_TRUE(fs::exists(home.file("SAVE/KORVAL.KVL.abc123")));
    EXPECT_EQ(QsosOnDisk(log), 3);
}

} // namespace
