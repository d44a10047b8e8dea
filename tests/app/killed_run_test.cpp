// What a crash leaves of a run of the assembled program: the program started, driven through its
// own windows and keys, then kill -9; the next start recovers from what the killed run left on
// disk. A QSO logged while CW goes out is in the crash backup, and a window height set then in
// the settings; a contest goes on with the serial after the highest its QSOs were sent with; a
// log saved or closed leaves no backup to be offered. A home on a small disk that fills up, or
// whose disk goes away, keeps what was backed up, and the next start on a full home says so and
// goes on.
#include "app/startup.h"
#include "logbook/paths.h"
#include "platform/korval_home.h"
#include "platform/system_text.h"
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/app/run_until_killed.h"

#include <cerrno>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korval;
using test::Strokes;

namespace {

constexpr const char* kChildHome = "KORVAL_KILLED_RUN_HOME";
constexpr const char* kChildWay = "KORVAL_KILLED_RUN_WAY";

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
    // In the run that is killed: the home its parent gave it, or false (the test is then only
    // a part of its parent's).
    bool InKilledRun(std::optional<test::ScopedHome>& there)
    {
        const char* childHome = std::getenv(kChildHome);
        if (!childHome)
            return false;
        there.emplace(childHome);
        file = std::string(childHome) + "/SAVE/KEYS.KVL";
        // The settings its parent saved for it.
        Config = TConfigRecord();
        LoadConfiguration();
        return true;
    }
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

} // namespace
