// What a crash leaves of a run of the assembled program: the program started, driven through its
// own windows and keys, then kill -9; the next start recovers from what the killed run left on
// disk. A QSO logged while CW goes out is in the crash backup, and a window height set then in
// the settings; a contest goes on with the serial after the highest its QSOs were sent with; a
// log saved or closed leaves no backup to be offered. The backup is the operator's until he has
// it back or declines it twice: Escape, a cancelled dialog, a closed question, a save that fails
// and the QSOs logged afterwards leave it offered at the next start. A home on a small disk that
// fills up, or whose disk goes away, keeps what was backed up, and the next start on a full home
// says so and goes on.
#include "app/startup.h"
#include "logbook/paths.h"
#include "platform/korval_home.h"
#include "platform/system_text.h"
#include "logbook/crash_backup.h"
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "platform/file_lock.h"
#include "tests/app/operator_at_the_boxes.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/app/run_until_killed.h"

#include <cerrno>
#include <csignal>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korval;
using test::Strokes;

namespace {

constexpr const char* kChildHome = "KORVAL_KILLED_RUN_HOME";
constexpr const char* kChildWay = "KORVAL_KILLED_RUN_WAY";
constexpr const char* kChildCalls = "KORVAL_KILLED_RUN_CALLS";
constexpr const char* kQuestion = "A backup copy of a log file was found\rdue to an abnormal program termination.";
using Operator = test::OperatorAtTheBoxes;

struct KilledRuns : test::QsoWindowKeys {
    const std::string recovered = home.file("SAVE/RECOVERED.KVL");

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        soundDevice = "korval_missing_sound_device";
        Config.SetAutoSaveInterval(5);
        Config.SetCwKeyingInterface(1);  // keying line: none
    }
    void TearDown() override
    {
        TMorseKb::CloseWindow();
        QsoWindowKeys::TearDown();
    }
    bool InKilledRun(std::optional<test::ScopedHome>& there) { return test::InKilledRun(kChildHome, there, file); }
    // Runs the named test of this program in this home (or in the one named), on the settings as
    // they stand, and waits for its kill.
    void RunKilled(const char* test, const std::string& in = {})
    {
        SaveConfiguration();
        test::RunUntilKilled(std::string("KilledRuns.") + test, kChildHome, in.empty() ? home.path() : in);
    }
    // The next start, on the settings the killed run left on disk; a crash backup it finds is
    // taken up (Yes, saved as RECOVERED.KVL). The questions it asked, in texts.
    void Restart(std::vector<std::string>& texts)
    {
        Config = TConfigRecord();
        LoadConfiguration();
        Config.SetWarnUnsavedQso(false);
        test::ScopedFileAnswers names;
        names.openAnswers.push_back(recovered);
        test::RealMessageBoxes boxes(mrYes);
        form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}, soundDevice});
        texts = boxes.texts();
        qso = form->QsoForm();
    }
    // Real-time entry with the caret in the call field.
    void RealTime()
    {
        ASSERT_NE(qso, nullptr);
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == qso->windowHandle(); }));
        Key(Qt::Key_R, Qt::ControlModifier);
        ASSERT_EQ(qso->EntryMode(), emRealTime);
        qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
        Settle();
    }
    void LogCall(const char* call) { test::TypeAtSpeed(Strokes(call) + Qt::Key_Return, 30); }
    // The log file read back from disk.
    static std::unique_ptr<TQsoData> OnDisk(const std::string& name)
    {
        auto log = std::make_unique<TQsoData>(name);
        ScopedMessageRecorder quiet;
        EXPECT_TRUE(LoadLogFileInto(*log, name, true, 3));
        return log;
    }
    // K1ZZZ logged in real time and File > Save: the note it has in the log read back from disk.
    std::string NoteOfTheNextQso(const std::string& saved)
    {
        RealTime();
        LogCall("k1zzz");
        form->Save1->trigger();
        auto log = OnDisk(saved);
        const TQsoRecord* next = Find(*log, "K1ZZZ");
        EXPECT_NE(next, nullptr) << "K1ZZZ is not in " << saved;
        return next ? std::string(NoteText(next->Note)) : std::string();
    }
    static bool IsBackupQuestion(const std::string& text) { return text.rfind("A backup copy of a log file", 0) == 0; }
    // The next start as the operator meets it: its questions and dialogs are up to the test's
    // operator (nothing answers them otherwise).
    void StartAgain()
    {
        NoteScreenMetrics();
        Config = TConfigRecord();
        LoadConfiguration();
        Config.SetWarnUnsavedQso(false);
        form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}, soundDevice});
        qso = form->QsoForm();
    }
    // W1AW in the log as saved; the calls logged in real time, unsaved; the program killed.
    void KilledAfterLogging(const char* calls)
    {
        setenv(kChildCalls, calls, 1);
        RunKilled("QsosLoggedUnsaved");
        unsetenv(kChildCalls);
    }
    // The calls of a log file (or a crash backup, with its companion) as read from disk.
    static std::vector<std::string> CallsIn(const std::string& name, const std::string& companion = {})
    {
        TLogReadReport read;
        auto log = ReadLogFileQuietly(name, companion.empty() ? KeptFieldsFileName(name) : companion, read);
        std::vector<std::string> calls;
        if (log)
            for (const TQsoRecord* q : log->Qsos())
                calls.push_back(q->Call.str());
        return calls;
    }
    std::vector<std::string> CallsInBackup(const char* name = "KORVAL.KVB")
    {
        return CallsIn(home.file(name), CrashBackupFieldsFileName(home.file(name)));
    }
    std::string KeptNotice(const char* name = "KORVAL.KVB")
    {
        return "The crash backup " + home.file(name) + " of the log " + file + " is kept: it is offered again at the next start.";
    }
};

// ---- CW goes out while the operator logs

// The CW keyboard open, the keying line none, the keyer at 5 WPM with a CQ in its buffer; OH2XYZ
// logged and the QSO window made taller (F5) while it sends; a second of the program's clock; the
// program killed with the CQ still going out.
TEST_F(KilledRuns, LoggingWhileCwGoesOut)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of WhatIsLoggedWhileCwGoesOutSurvivesACrash";
    Config.SetCwCharWpm(5);
    Config.SetCwSpacingWpm(5);
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    TMorseKb* kb = TMorseKb::Instance();
    if (!kb || !QTest::qWaitFor([kb] { return QGuiApplication::focusWindow() == kb->windowHandle(); }))
        _exit(3);
    test::TypeAtSpeed(Strokes("cq cq de k1kor k1kor test") + Qt::Key_Return, 20);
    RealTime();
    LogCall("oh2xyz");
    Key(Qt::Key_F5);
    clock.Advance(1000);
    driver.Fire();
    Settle(50);
    // The scenario holds only while the keyer still sends.
    if (!MorseSender() || MorseSender()->IsIdle() || CurrentLog()->Count() != 2)
        _exit(4);
    raise(SIGKILL);
}

TEST_F(KilledRuns, WhatIsLoggedWhileCwGoesOutSurvivesACrash)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    const int sizeAfter = (Config.QsoWindowSize() + 1) % TQSOForm::kWindowSizeCount;
    RunKilled("LoggingWhileCwGoesOut");
    std::vector<std::string> asked;
    Restart(asked);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(IsBackupQuestion(asked[0])) << asked[0];
    EXPECT_EQ(qso->WindowSize(), sizeAfter);
    auto log = OnDisk(recovered);
    EXPECT_NE(Find(*log, "OH2XYZ"), nullptr) << "the QSO logged while CW went out is in the crash backup";
    EXPECT_NE(Find(*log, "W1AW"), nullptr);
}

// ---- the contest's serial number

// Contest mode with "599 ##" from serial 1; thirty QSOs logged in real time, Enter after each call,
// then the program killed before its clock wrote the settings.
TEST_F(KilledRuns, ThirtyContestQsos)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of AContestGoesOnAfterTheHighestSerialOfTheLog";
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    RealTime();
    for (int i = 0; i < 30; ++i) {
        const std::string call = std::string("dl") + char('1' + i % 9) + char('a' + i % 26) + char('a' + i / 26);
        LogCall(call.c_str());
    }
    Settle(50);
    if (CurrentLog()->Count() != 31 || Config.ContestSerial() != 31)
        _exit(4);
    raise(SIGKILL);
}

TEST_F(KilledRuns, AContestGoesOnAfterTheHighestSerialOfTheLog)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    Config.SetContestMode(true);
    Config.SetContestExchange("599 ##");
    Config.SetContestSerial(1);
    Config.SetContestStartDate(EncodeDayNumber(2000, 1, 1));
    Config.SetContestStartTime(0);
    RunKilled("ThirtyContestQsos");
    // The settings on disk have the serial after the last QSO backed up.
    Config = TConfigRecord();
    LoadConfiguration();
    EXPECT_EQ(Config.ContestSerial(), 31);
    std::vector<std::string> asked;
    Restart(asked);
    ASSERT_FALSE(asked.empty());
    ASSERT_TRUE(IsBackupQuestion(asked[0])) << asked[0];
    ASSERT_EQ(CurrentLog()->Count(), 31);
    EXPECT_EQ(NoteOfTheNextQso(recovered), "599 31");
}

// A start on a log whose contest QSOs were sent with serials up to 17 (and one of an earlier
// contest with 250), the stored next serial 10: the next QSO gets 18.
TEST_F(KilledRuns, AStartTakesTheSerialAfterTheLogsHighest)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    Config.SetContestMode(true);
    Config.SetContestExchange("599 ##");
    Config.SetContestSerial(10);
    Config.SetContestStartDate(EncodeDayNumber(2020, 5, 1));
    Config.SetContestStartTime(3000);
    std::vector<TQsoRecord> qsos{Qso("JA1ZZZ", CountryNumberOfPrefix("JA"), 5, mdCW, "599 250")};
    qsos[0].Time = 1000;  // before the contest began
    for (int serial : {5, 17, 9}) {
        const std::string note = "Hans 599 " + std::to_string(serial);
        qsos.push_back(Qso("DL1ABC", CountryNumberOfPrefix("DL"), 5, mdCW, note.c_str()));
        qsos.back().Time = 3600 + serial;
    }
    Start(qsos);
    EXPECT_EQ(NoteOfTheNextQso(file), "599 18");
}

// ---- a backup made stale

// OH2XYZ logged (and backed up), then File > Save, or File > Close without saving; later the
// program is killed.
TEST_F(KilledRuns, SavedOrClosedLog)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of ALogSavedOrClosedLeavesNoBackupToBeOffered";
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    RealTime();
    LogCall("oh2xyz");
    Settle(50);
    if (!std::filesystem::exists(CrashBackupFileName()))
        _exit(4);
    if (std::string(std::getenv(kChildWay) ? std::getenv(kChildWay) : "") == "CLOSE") {
        test::RealMessageBoxes boxes(mrNo);  // "The log has changed. Save it?"
        form->Close1->trigger();
    } else {
        form->Save1->trigger();
    }
    Settle(50);
    raise(SIGKILL);
}

TEST_F(KilledRuns, ALogSavedOrClosedLeavesNoBackupToBeOffered)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    for (const char* how : {"SAVE", "CLOSE"}) {
        SCOPED_TRACE(how);
        setenv(kChildWay, how, 1);
        RunKilled("SavedOrClosedLog");
        unsetenv(kChildWay);
        EXPECT_FALSE(std::filesystem::exists(home.file("KORVAL.KVB")));
        std::vector<std::string> asked;
        Restart(asked);
        for (const std::string& text : asked)
            EXPECT_FALSE(IsBackupQuestion(text)) << text;
        form.reset();
        FreeCurrentLog();
        Config.SetLastLogFile(file);
    }
}

// ---- a home on a small disk

// The killed run's home on a small disk of its own (the home a test names): the country file, and
// the settings the killed run starts with.
struct HomeOnADisk {
    test::ScopedHome scoped;
    explicit HomeOnADisk(const std::string& folder, const std::string& countryFile) : scoped(folder)
    {
        std::filesystem::create_directories(folder + "/SAVE");
        test::WriteAll(folder + "/SAVE/KORVAL.CTY", test::ReadAll(countryFile));
    }
};

int QsosIn(const std::string& name)
{
    TQsoData log(name);
    ScopedMessageRecorder quiet;
    return LoadLogFileInto(log, name, true, 3) ? log.Count() : -1;
}

// The program started as it starts, its lock on the home taken, on a log of W1AW: G4AAA and G4BBB
// logged and backed up; the disk filled up; the program killed.
TEST_F(KilledRuns, RunOnAHomeFilledUp)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of AStartOnAFullHomeTakesOverTheKilledRunsLockAndSaysTheHomeIsFull";
    {
        TQsoData log(file);
        log.InsertQso(new TQsoRecord(Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)));
        if (!WriteLogFile(log, true))
            _exit(3);
    }
    Config.SetLastLogFile(file);
    SaveConfiguration();
    QTimer started;
    QObject::connect(&started, &QTimer::timeout, [this, &started] {
        if (!MainForm() || !MainForm()->QsoForm() || QApplication::activeModalWidget())
            return;
        started.stop();
        qso = MainForm()->QsoForm();
        RealTime();
        LogCall("g4aaa");
        LogCall("g4bbb");
        Settle(50);
        if (QsosIn(CrashBackupFileName()) != 3)
            _exit(4);
        test::FillUpDisk(GetProgramDir());
        raise(SIGKILL);
    });
    started.start(20);
    test::TempDir shipped;
    RunKorval(TStartupOptions{{}, shipped.path(), false, {}});
    _exit(5);
}

// A run killed on a home whose disk it filled up left its lock there. The next start on the full
// disk takes the lock over, and says in a window that the home cannot be written, naming it and
// why; then it goes on: the crash backup is offered and saved elsewhere, and the log opens.
TEST_F(KilledRuns, AStartOnAFullHomeTakesOverTheKilledRunsLockAndSaysTheHomeIsFull)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    test::ScopedSmallDisk disk(home.file("DISK"));
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    HomeOnADisk there(disk.path(), home.file("SAVE/KORVAL.CTY"));
    RunKilled("RunOnAHomeFilledUp", disk.path());
    ASSERT_TRUE(std::filesystem::exists(disk.path() + "/KORVAL.LCK"));
    ASSERT_NE(FolderWriteProblem(disk.path()), "") << "the disk is full";

    Config = TConfigRecord();
    LoadConfiguration();
    test::ScopedFileAnswers names;
    names.openAnswers.push_back(recovered);
    test::RealMessageBoxes boxes(mrYes);
    std::string opened;
    int count = -1;
    QTimer started;
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!MainForm() || !CurrentLog() || QApplication::activeModalWidget())
            return;
        started.stop();
        opened = CurrentLog()->FileName;
        count = CurrentLog()->Count();
        MainForm()->close();
    });
    started.start(20);
    test::TempDir shipped;
    EXPECT_EQ(RunKorval(TStartupOptions{{}, shipped.path(), false, {}}), 0);
    ASSERT_FALSE(boxes.texts().empty()) << "nothing was said";
    EXPECT_EQ(boxes.texts()[0], HomeNotWritableText(disk.path(), SystemErrorText(ENOSPC)));
    EXPECT_TRUE(std::any_of(boxes.texts().begin(), boxes.texts().end(), IsBackupQuestion))
        << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(opened, recovered) << "the start went on to the log";
    EXPECT_EQ(count, 3);
    auto log = OnDisk(recovered);
    for (const char* call : {"W1AW", "G4AAA", "G4BBB"})
        EXPECT_NE(Find(*log, call), nullptr) << call;
}

// How many QSOs like the test's make a log whose file, with one QSO more, leaves room in its last
// page of the disk for one QSO more still, and not for two: of the next QSOs logged, the first
// backup's update fits into the pages the backup has, the second needs a page more.
std::size_t QsosBeforeTheEndOfAPage(const std::string& scratch, const std::function<TQsoRecord(int)>& qso)
{
    const auto bytesOf = [&](int n) {
        TQsoData log(scratch);
        for (int i = 0; i < n; ++i)
            log.InsertQso(new TQsoRecord(qso(i)));
        EXPECT_TRUE(WriteLogFile(log, true));
        log.FileLock.Release();
        return std::filesystem::file_size(scratch);
    };
    // A log without QSOs is not written: the bytes of one QSO less are reckoned.
    const std::uintmax_t one = bytesOf(1), per = bytesOf(2) - one, head = one - per, page = 4096;
    for (std::size_t n = 1;; ++n)
        if (const std::uintmax_t last = (head + (n + 1) * per) % page; last > page - 2 * per && last <= page - per)
            return n;
}

// A log whose backup ends just short of a page of the home's disk; G4AAA logged and backed up,
// then the disk filled up. G4BBB is backed up into the pages the backup has; G4CCC needs a page
// more: its update stands whole in the journal, but not in the backup; G4DDD finds the backup
// as the failure left it. Every QSO stays in the log, the failure is said, and the program is
// killed.
TEST_F(KilledRuns, LoggingWhileTheHomeFillsUp)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of AHomeThatFillsUpWhileLoggingKeepsEveryQsoWhoseBackupSucceeded";
    const auto w = [](int i) {
        TQsoRecord q = Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW);
        q.Time = 60 * i;
        return q;
    };
    std::vector<TQsoRecord> qsos;
    for (std::size_t i = 0, n = QsosBeforeTheEndOfAPage(home.file("SCRATCH.KVL"), w); i < n; ++i)
        qsos.push_back(w(static_cast<int>(i)));
    Start(qsos);
    RealTime();
    LogCall("g4aaa");
    Settle(50);
    if (QsosIn(CrashBackupFileName()) != static_cast<int>(qsos.size()) + 1)
        _exit(3);
    test::FillUpDisk(GetProgramDir());
    LogCall("g4bbb");
    Settle(50);
    if (test::DiskPanelRed(*form))
        _exit(4);
    LogCall("g4ccc");
    LogCall("g4ddd");
    Settle(50);
    if (CurrentLog()->Count() != static_cast<int>(qsos.size()) + 4)
        _exit(5);
    if (!test::DiskPanelRed(*form) || test::NoticePanelText(*form).rfind("The crash backup could not be written to " + CrashBackupFileName(), 0) != 0)
        _exit(6);
    raise(SIGKILL);
}

// A home on a small disk filled up while the operator logs: every QSO stays in the log and the
// failure is said (in the killed run). With room again, the next start offers the crash backup
// with every QSO whose backup succeeded, and the one whose update the journal held whole; not
// the one logged after it.
TEST_F(KilledRuns, AHomeThatFillsUpWhileLoggingKeepsEveryQsoWhoseBackupSucceeded)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    test::ScopedSmallDisk disk(home.file("DISK"));
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    HomeOnADisk there(disk.path(), home.file("SAVE/KORVAL.CTY"));
    RunKilled("LoggingWhileTheHomeFillsUp", disk.path());
    disk.Unfill();
    std::vector<std::string> asked;
    Restart(asked);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(IsBackupQuestion(asked[0])) << asked[0];
    auto log = OnDisk(recovered);
    for (const char* call : {"W1AW", "G4AAA", "G4BBB", "G4CCC"})
        EXPECT_NE(Find(*log, call), nullptr) << call;
    EXPECT_EQ(Find(*log, "G4DDD"), nullptr);
}

// The home on a disk of its own: four QSOs logged and backed up; the disk goes away (unmounted
// lazily: the stick pulled), leaving its empty mount point under the home's name; three QSOs more
// are logged into the log, said as not backed up (the notice, the disk panel in red); killed.
TEST_F(KilledRuns, LoggingWhileTheHomesDiskGoesAway)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of AHomeWhoseDiskWentAwayIsNotWrittenIntoAndItsBackupComesBackWithIt";
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    RealTime();
    for (const char* call : {"g4aaa", "g4bbb", "g4ccc", "g4ddd"})
        LogCall(call);
    Settle(50);
    if (QsosIn(CrashBackupFileName()) != 5)
        _exit(3);
    if (::umount2(GetProgramDir().c_str(), MNT_DETACH) != 0)
        _exit(4);
    for (const char* call : {"g4eee", "g4fff", "g4ggg"})
        LogCall(call);
    Settle(50);
    if (CurrentLog()->Count() != 8)
        _exit(5);
    const std::string said =
        "The crash backup could not be written to " + CrashBackupFileName() + "\r" + ProgramDirReplacedText(CrashBackupFileName());
    if (!test::DiskPanelRed(*form) || test::NoticePanelText(*form) != said)
        _exit(6);
    raise(SIGKILL);
}

// What the killed run above left: nothing under the empty mount point. With the disk back, the
// next start offers the crash backup with the four QSOs backed up before the disk went away.
TEST_F(KilledRuns, AHomeWhoseDiskWentAwayIsNotWrittenIntoAndItsBackupComesBackWithIt)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    test::ScopedSmallDisk stick(home.file("STICK"));
    if (!stick.Mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    // The stick is seen at DISK, the home, where the killed run unmounts it.
    const std::string disk = home.file("DISK");
    ASSERT_TRUE(std::filesystem::create_directory(disk));
    ASSERT_EQ(::mount(stick.path().c_str(), disk.c_str(), nullptr, MS_BIND, nullptr), 0);
    struct TUnmount {
        std::string at;
        ~TUnmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    HomeOnADisk there(disk, home.file("SAVE/KORVAL.CTY"));
    RunKilled("LoggingWhileTheHomesDiskGoesAway", disk);
    struct stat mountPoint {}, root {};
    ASSERT_EQ(::stat(disk.c_str(), &mountPoint), 0);
    ASSERT_EQ(::stat(home.path().c_str(), &root), 0);
    ASSERT_EQ(mountPoint.st_dev, root.st_dev) << "the disk went away";
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::recursive_directory_iterator(disk))
        written.push_back(e.path().string());
    EXPECT_TRUE(written.empty()) << ::testing::PrintToString(written);

    ASSERT_EQ(::mount(stick.path().c_str(), disk.c_str(), nullptr, MS_BIND, nullptr), 0);
    std::vector<std::string> asked;
    Restart(asked);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(IsBackupQuestion(asked[0])) << asked[0];
    auto log = OnDisk(recovered);
    EXPECT_EQ(log->Count(), 5);
    for (const char* call : {"W1AW", "G4AAA", "G4BBB", "G4CCC", "G4DDD"})
        EXPECT_NE(Find(*log, call), nullptr) << call;
}

// ---- the backup given back, or kept

// W1AW saved; the calls of the parent logged in real time with Enter, unsaved; the program killed
// once the crash backup holds them.
TEST_F(KilledRuns, QsosLoggedUnsaved)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of the recovery tests";
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    RealTime();
    std::istringstream calls(std::getenv(kChildCalls) ? std::getenv(kChildCalls) : "");
    std::size_t logged = 1;
    for (std::string call; calls >> call; ++logged)
        LogCall(call.c_str());
    Settle(50);
    TLogReadReport read;
    if (!ReadLogFileQuietly(CrashBackupFileName(), CrashBackupFieldsFileName(CrashBackupFileName()), read) ||
        read.QsosRead != logged)
        _exit(4);
    raise(SIGKILL);
}

// ZS6ESC and ZS6ESD logged, kill -9; at the next start the question is read for a second and left
// with Escape; with Yes and Escape in the Save as dialog, then Escape; closed by the window
// manager. Each time the backup stays as it was, a notice says it is kept, and the log opens as
// last saved. Then a run that logs a QSO and ends normally leaves it too: its own backup went
// beside it and goes at the end.
TEST_F(KilledRuns, EscapeACancelledDialogOrAClosedQuestionKeepTheBackup)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    KilledAfterLogging("zs6esc zs6esd");
    const std::string backup = home.file("KORVAL.KVB");
    ASSERT_EQ(CallsInBackup(), (std::vector<std::string>{"W1AW", "ZS6ESC", "ZS6ESD"}));
    const std::string bytes = test::ReadAll(backup);
    struct TWay {
        const char* name;
        std::function<void(Operator&)> answer;
    };
    const TWay ways[] = {
        {"Escape", [](Operator& op) { op.Then(kQuestion, Operator::Key(Qt::Key_Escape)); }},
        {"Yes, Escape in the dialog, Escape",
         [](Operator& op) {
             op.Then(kQuestion, Operator::Key(Qt::Key_Return));
             op.Then("File dialog", Operator::Key(Qt::Key_Escape));
             op.Then(kQuestion, Operator::Key(Qt::Key_Escape));
         }},
        {"the window manager's close", [](Operator& op) { op.Then(kQuestion, Operator::CloseWindow()); }},
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.name);
        {
            Operator op;
            way.answer(op);
            StartAgain();
            EXPECT_TRUE(op.AllAnswered()) << ::testing::PrintToString(op.Seen());
        }
        EXPECT_EQ(test::ReadAll(backup), bytes);
        ASSERT_NE(CurrentLog(), nullptr);
        EXPECT_EQ(CurrentLog()->FileName, file);
        EXPECT_EQ(CurrentLog()->Count(), 1);
        EXPECT_TRUE(form->PanNotice->isVisible());
        EXPECT_EQ(form->PanNotice->toolTip().toStdString(), KeptNotice());
        form.reset();
        FreeCurrentLog();
    }

    // The run goes on with the log: a QSO logged is backed up beside the kept backup, and the
    // normal end removes that one only.
    Operator op;
    op.Then(kQuestion, Operator::Key(Qt::Key_Escape));
    op.Then("The log has changed. Save it?", Operator::Key(Qt::Key_N, Qt::AltModifier));
    Config.SetWarnUnsavedQso(false);
    NoteScreenMetrics();
    SaveConfiguration();
    // Once the question is answered and the log open (at the first idle time after it).
    QTimer logging;
    QObject::connect(&logging, &QTimer::timeout, [this, &logging] {
        TMainForm* f = MainForm();  // the window the start made
        if (!f || !f->QsoForm() || QApplication::activeModalWidget())
            return;
        logging.stop();
        qso = f->QsoForm();
        RealTime();
        LogCall("ct1zzz");
        Settle(50);
        f->AppIdle();
        EXPECT_EQ(CallsInBackup("KORVAL-2.KVB"), (std::vector<std::string>{"W1AW", "CT1ZZZ"}));
        qso = nullptr;
        f->close();
    });
    logging.start(20);
    test::TempDir shipped;
    EXPECT_EQ(RunKorval(TStartupOptions{{}, shipped.path(), false, {}}), 0);
    EXPECT_TRUE(op.AllAnswered()) << ::testing::PrintToString(op.Seen());
    EXPECT_EQ(test::ReadAll(backup), bytes);
    EXPECT_FALSE(std::filesystem::exists(home.file("KORVAL-2.KVB")));
}

// No asks once more, naming the QSOs that would be lost, and Return there is No: the question
// comes back. No, then Yes (Alt+Y) deletes the backup.
TEST_F(KilledRuns, NoAsksOnceMoreAndOnlyItsYesDeletesTheBackup)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    KilledAfterLogging("zs6esc zs6esd");
    const std::string confirm = "Delete the backup copy " + home.file("KORVAL.KVB") +
                                "?\rThe 2 QSOs of it that the log's last save does not hold would be lost.";
    Operator op;
    op.Then(kQuestion, Operator::Key(Qt::Key_N, Qt::AltModifier));
    op.Then(confirm, Operator::Key(Qt::Key_Return));
    op.Then(kQuestion, Operator::Key(Qt::Key_N, Qt::AltModifier));
    op.Then(confirm, Operator::Key(Qt::Key_Y, Qt::AltModifier));
    StartAgain();
    EXPECT_TRUE(op.AllAnswered()) << ::testing::PrintToString(op.Seen());
    EXPECT_FALSE(std::filesystem::exists(home.file("KORVAL.KVB")));
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->Count(), 1);
}

// YO3AAA to YO3AAC logged, kill -9; Yes, a name on a disk that cannot be written: "Problem
// renaming file, try again" with the file and the reason; Return; Escape in the dialog; Escape on
// the question. CT1ZZZ logged then goes to a backup of its own; the next start offers both, and
// the first, saved, holds the three QSOs.
TEST_F(KilledRuns, AFailedSaveAndAQsoLoggedAfterItLeaveTheBackupOffered)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    const std::string stick = home.file("STICK");
    std::filesystem::create_directories(stick);
    if (::mount("tmpfs", stick.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    struct TUnmount {
        std::string at;
        ~TUnmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{stick};
    KilledAfterLogging("yo3aaa yo3aab yo3aac");
    const std::vector<std::string> crashed{"W1AW", "YO3AAA", "YO3AAB", "YO3AAC"};
    {
        Operator op;
        op.Then(kQuestion, Operator::Key(Qt::Key_Return));
        op.Then("File dialog", Operator::TypeName(stick + "/CONTEST.KVL"));
        op.Then("Problem renaming file, try again\r" + stick + "/CONTEST.KVL\r", Operator::Key(Qt::Key_Return));
        op.Then("File dialog", Operator::Key(Qt::Key_Escape));
        op.Then(kQuestion, Operator::Key(Qt::Key_Escape));
        StartAgain();
        EXPECT_TRUE(op.AllAnswered()) << ::testing::PrintToString(op.Seen());
        RealTime();
        LogCall("ct1zzz");
        Settle(50);
        form->AppIdle();
    }
    EXPECT_EQ(CallsInBackup(), crashed);
    EXPECT_EQ(CallsInBackup("KORVAL-2.KVB"), (std::vector<std::string>{"W1AW", "CT1ZZZ"}));
    form.reset();
    FreeCurrentLog();

    Operator op;
    op.Then(kQuestion + std::string("\r\rThe backup ") + home.file("KORVAL.KVB") + " is of the log " + file,
            Operator::Key(Qt::Key_Return));
    op.Then("File dialog", Operator::TypeName(recovered));
    op.Then(kQuestion, Operator::Key(Qt::Key_Escape));
    StartAgain();
    EXPECT_TRUE(op.AllAnswered()) << ::testing::PrintToString(op.Seen());
    ASSERT_FALSE(op.Texts().empty());
    EXPECT_NE(op.Texts()[0].find("and 3 QSOs that the log's last save does not hold (YO3AAA, YO3AAB, YO3AAC)"),
              std::string::npos)
        << op.Texts()[0];
    EXPECT_EQ(CallsIn(recovered), crashed);
    EXPECT_FALSE(std::filesystem::exists(home.file("KORVAL.KVB")));
    EXPECT_TRUE(std::filesystem::exists(home.file("KORVAL-2.KVB")));
}

// The recovery onto the log itself while another Korval holds it is refused as File > Save
// refuses it, and the dialog comes again; once the other has let go, the log is replaced as a
// save replaces it, the log as it was kept as its previous generation.
TEST_F(KilledRuns, TheRecoveryOntoALogAnotherKorvalHoldsIsRefused)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    KilledAfterLogging("oh2xyz");
    const std::string before = test::ReadAll(file);
    TFileLock other;
    ASSERT_EQ(other.Lock(file), TFileLock::lkLocked);
    int asked = 0;
    const TFileDialogHandler previous = SetFileDialogHandler([&](const TFileDialogRequest&) -> std::optional<std::string> {
        if (++asked == 2)
            other.Release();
        return file;
    });
    Operator op;
    const std::string replace = file + " already exists.\rDo you want to replace it?";
    op.Then(kQuestion, Operator::Key(Qt::Key_Return));
    op.Then(replace, Operator::Key(Qt::Key_Y, Qt::AltModifier));
    op.Then("Problem renaming file, try again\r" + file + "\rThe log file " + file +
                " is open in another Korval and was not saved.",
            Operator::Key(Qt::Key_Return));
    op.Then(replace, Operator::Key(Qt::Key_Y, Qt::AltModifier));
    StartAgain();
    SetFileDialogHandler(previous);
    EXPECT_TRUE(op.AllAnswered()) << ::testing::PrintToString(op.Seen());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(CallsIn(file), (std::vector<std::string>{"W1AW", "OH2XYZ"}));
    EXPECT_EQ(test::ReadAll(home.file("SAVE/KEYS.~VL")), before);
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, file);
}

// A new log never saved is not the log of the next start: File > New ROUNDTRIP, a QSO logged, the
// program ended with No to "The log has changed. Save it?": the next start opens the log that is
// on disk, and says nothing.
TEST_F(KilledRuns, ANewLogNotSavedAtTheEndIsNotTheNextStartsLog)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    {
        test::ScopedFileAnswers names;
        names.openAnswers.push_back(home.file("SAVE/ROUNDTRIP.KVL"));
        form->New1->trigger();
    }
    qso = form->QsoForm();
    RealTime();
    LogCall("dl1abc");
    {
        Operator op;
        op.Then("The log has changed. Save it?", Operator::Key(Qt::Key_N, Qt::AltModifier));
        form->close();
        EXPECT_TRUE(op.AllAnswered()) << ::testing::PrintToString(op.Seen());
    }
    qso = nullptr;
    form.reset();
    FreeCurrentLog();
    ASSERT_FALSE(std::filesystem::exists(home.file("SAVE/ROUNDTRIP.KVL")));
    Operator op;
    StartAgain();
    EXPECT_TRUE(op.Seen().empty()) << ::testing::PrintToString(op.Seen());
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, file);
}

} // namespace
