#include "platform/windows/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

using korval::TSingleInstance;

TEST(SingleInstance, SecondStartFailsAndWakesTheFirst)
{
    korval::test::TempDir dir;
    TSingleInstance first(QString::fromStdString(dir.path()));
    ASSERT_TRUE(first.TryAcquire());
    QSignalSpy woken(&first, &TSingleInstance::activateRequested);

    TSingleInstance second(QString::fromStdString(dir.path()));
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(second.lockUsable());
    // The first instance answers from its event loop, so the signal is sent from a child process
    // while this one keeps processing events.
    pid_t child = fork();
    if (child == 0) {
        TSingleInstance s(QString::fromStdString(dir.path()));
        _exit(s.TryAcquire() ? 3 : (s.SignalFirst(3000) ? 0 : 4));
    }
    EXPECT_TRUE(woken.wait(5000));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SingleInstance, TerminatingInstanceIgnoresTheWakeUp)
{
    korval::test::TempDir dir;
    TSingleInstance first(QString::fromStdString(dir.path()));
    ASSERT_TRUE(first.TryAcquire());
    first.setTerminating(true);
    QSignalSpy woken(&first, &TSingleInstance::activateRequested);
    pid_t child = fork();
    if (child == 0) {
        TSingleInstance s(QString::fromStdString(dir.path()));
        _exit(s.SignalFirst(3000) ? 0 : 4);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
        QTest::qWait(20);
    QTest::qWait(100);
    EXPECT_EQ(woken.count(), 0);
}

TEST(SingleInstance, LockOfACrashedRunIsTakenOver)
{
    korval::test::TempDir dir;
    // A child takes the lock and dies without releasing it, as a killed run would.
    pid_t child = fork();
    if (child == 0) {
        QLockFile lock(QString::fromStdString(dir.file("KORVAL.LCK")));
        _exit(lock.tryLock(0) ? (kill(getpid(), SIGKILL), 0) : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(dir.file("KORVAL.LCK"))));

    TSingleInstance next(QString::fromStdString(dir.path()));
    EXPECT_TRUE(next.TryAcquire());
}

TEST(SingleInstance, ReleasedLockCanBeTakenAgainAndQuickStartsCannotBothWin)
{
    korval::test::TempDir dir;
    {
        TSingleInstance a(QString::fromStdString(dir.path()));
        ASSERT_TRUE(a.TryAcquire());
    }
    // Several processes racing for the lock: exactly one wins. The winner holds the lock until
    // every process has tried, however slowly the machine schedules them.
    const int n = 6;
    int startPipe[2], triedPipe[2], releasePipe[2];
    ASSERT_EQ(pipe(startPipe), 0);
    ASSERT_EQ(pipe(triedPipe), 0);
    ASSERT_EQ(pipe(releasePipe), 0);
    std::vector<pid_t> kids;
    for (int i = 0; i < n; ++i) {
        pid_t p = fork();
        if (p == 0) {
            close(startPipe[1]);
            close(triedPipe[0]);
            close(releasePipe[1]);
            char c;
            (void)!read(startPipe[0], &c, 1); // start together
            TSingleInstance lock(QString::fromStdString(dir.path()));
            bool won = lock.TryAcquire();
            (void)!write(triedPipe[1], "t", 1);
            (void)!read(releasePipe[0], &c, 1); // hold it until all have tried
            _exit(won ? 0 : 1);
        }
        kids.push_back(p);
    }
    close(startPipe[0]);
    close(triedPipe[1]);
    close(releasePipe[0]);
    close(startPipe[1]); // releases all children at once
    for (int tried = 0; tried < n;) {
        char c;
        if (read(triedPipe[0], &c, 1) != 1)
            break;
        ++tried;
    }
    close(releasePipe[1]);
    close(triedPipe[0]);
    int winners = 0;
    for (pid_t p : kids) {
        int status = 0;
        waitpid(p, &status, 0);
        winners += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(winners, 1);
}

TEST(SingleInstance, UnusableFolderIsReportedSoTheProgramCanRunUnguarded)
{
    TSingleInstance g(QStringLiteral("/proc/korval-cannot-exist"));
    EXPECT_FALSE(g.TryAcquire());
    EXPECT_FALSE(g.lockUsable());
}

// The lock on a disk that takes no new byte: full, or seen through a read-only mount. A run that
// was killed there left its lock: the next start takes it over, and a start after that finds it
// taken and wakes it.
enum class TDiskState { Full, ReadOnly };
class LockOnADiskWithoutRoom : public ::testing::TestWithParam<TDiskState> {};

TEST_P(LockOnADiskWithoutRoom, IsTakenOverFromARunThatEnded)
{
    korval::test::TempDir dir;
    korval::test::ScopedSmallDisk disk(dir.file("home"), "1m");
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    const pid_t killed = fork();
    if (killed == 0) {
        TSingleInstance s(QString::fromStdString(disk.path()));
        _exit(s.TryAcquire() ? (kill(getpid(), SIGKILL), 0) : 5);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The home as the next start finds it: the disk filled up, or seen read-only (a mount of
    // it of its own).
    std::string home = disk.path();
    const std::string readOnly = dir.file("readonly");
    struct TUnmount {
        std::string at;
        ~TUnmount()
        {
            if (!at.empty())
                umount2(at.c_str(), MNT_DETACH);
        }
    } unmount;
    if (GetParam() == TDiskState::Full) {
        disk.FillUp();
    } else {
        ASSERT_EQ(mkdir(readOnly.c_str(), 0755), 0);
        ASSERT_EQ(mount(disk.path().c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr), 0);
        unmount.at = readOnly;
        ASSERT_EQ(mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
        home = readOnly;
    }
    TSingleInstance next(QString::fromStdString(home));
    ASSERT_TRUE(next.TryAcquire()) << "the lock of the killed run is taken over";

    QSignalSpy woken(&next, &TSingleInstance::activateRequested);
    const pid_t later = fork();
    if (later == 0) {
        TSingleInstance s(QString::fromStdString(home));
        _exit(s.TryAcquire() ? 3 : !s.lockUsable() ? 4 : s.SignalFirst(3000) ? 0 : 5);
    }
    EXPECT_TRUE(woken.wait(5000)) << "the running one is woken";
    waitpid(later, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: took the lock, 4: found no lock, 5: did not reach it";
}

INSTANTIATE_TEST_SUITE_P(Disks, LockOnADiskWithoutRoom, ::testing::Values(TDiskState::Full, TDiskState::ReadOnly),
                         [](const ::testing::TestParamInfo<TDiskState>& info) {
                             return info.param == TDiskState::Full ? "Full" : "ReadOnly";
                         });
