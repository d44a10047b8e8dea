#include "logbook/windows/progress_bar.h"
#include "logbook/windows/prog_status.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korval;

TEST(ProgressWindow, StepsTheMeterByTheUpdateMaskAndHidesWhenFinished)
{
    TProgressbar w;
    w.SetUp(QStringLiteral("Reading QSOs"), 300);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reading QSOs"));
    EXPECT_EQ(w.bar()->Percent(), 0);
    std::vector<int> seen;
    for (int i = 0; i < 300; ++i) {
        w.ShowProgress();
        if (seen.empty() || seen.back() != w.bar()->Percent())
            seen.push_back(w.bar()->Percent());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 42, 85}));
    EXPECT_EQ(w.meterUpdates(), 2);
    w.Finished();
    EXPECT_EQ(w.bar()->Percent(), 100);
    EXPECT_FALSE(w.isVisible());

    // A new run starts again at 0 with the large mask.
    w.SetUp(QStringLiteral("Writing"), 100000);
    EXPECT_EQ(w.bar()->Percent(), 0);
    for (int i = 0; i < 100000; ++i)
        w.ShowProgress();
    EXPECT_EQ(w.meterUpdates(), 97); // once per 1024 steps, each a new percentage
    w.Finished();
}

// While a long operation steps the meter, the other windows are painted, but nothing else runs
// in its middle: no timer, no queued call (a close of the main window posted meanwhile).
TEST(ProgressWindow, KeepsTheWindowsPaintedWhileTheOperationRuns)
{
    struct Painted : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    } other;
    other.resize(120, 80);
    other.show();
    QCoreApplication::processEvents();
    const int before = other.paints;
    QTimer autoSave;
    int saves = 0;
    QObject::connect(&autoSave, &QTimer::timeout, [&] { ++saves; });
    autoSave.start(1);
    QThread::msleep(5);  // the timer is due

    bool queuedRan = false;
    QMetaObject::invokeMethod(&other, [&] { queuedRan = true; }, Qt::QueuedConnection);

    TProgressbar w;
    w.SetUp(QStringLiteral("Merging"), 300);
    other.update();  // changed while the operation runs
    for (int i = 0; i < 300; ++i)
        w.ShowProgress();
    EXPECT_GT(other.paints, before);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(queuedRan);
    w.Finished();
    autoSave.stop();
    QCoreApplication::processEvents();  // after the operation it runs
    EXPECT_TRUE(queuedRan);
}

TEST(ProgStatus, ShowsTheLogCountsOrThatNoLogIsOpen)
{
    TProgStatus none(TLogStatusInfo{});
    EXPECT_EQ(none.windowTitle(), QStringLiteral("Current Status"));
    EXPECT_EQ(none.F_fpn->text(), QStringLiteral("No logfile open"));
    EXPECT_EQ(none.F_nrq->text(), QString());
    TProgStatus open(TLogStatusInfo{true, "/home/op/SAVE/KORVAL.KVL", 1234, 5, 6});
    EXPECT_EQ(open.F_fpn->text(), QStringLiteral("/home/op/SAVE/KORVAL.KVL"));
    EXPECT_EQ(open.F_nrq->text(), QStringLiteral("1234"));
    EXPECT_EQ(open.F_nrNotes->text(), QStringLiteral("5"));
    EXPECT_EQ(open.F_NrSWL->text(), QStringLiteral("6"));
}
