/*
 * Tests window geometry kept in the placement slots of the global Config: save and restore, the
 * default spot below the main window, keeping windows on a 1024 by 768 screen, configured fonts,
 * and which station window moves get stored.
 */
#include "logbook/windows/form_placement.h"

#include <QCoreApplication>
#include <QFont>
#include <QTest>
#include <QWindow>
#include <QWidget>
#include <gtest/gtest.h>

using namespace korval;

namespace {
// The fixed screen and an 80-pixel-high main window at the top make positions predictable;
// teardown unsets the main window while it still exists and restores Config and the metrics so no
// test affects the next.
struct PlacementFixture : ::testing::Test {
    TConfigRecord saved = Config;
    TScreenMetrics savedScreen = ScreenMetrics();
    QWidget main;
    PlacementFixture()
    {
        SetScreenMetrics({96, 1024, 768});
        main.setGeometry(0, 0, 800, 80);
        SetPlacementMainWindow(&main);
    }
    ~PlacementFixture() override
    {
        SetPlacementMainWindow(nullptr);
        Config = saved;
        SetScreenMetrics(savedScreen);
    }
};
} // namespace

TEST_F(PlacementFixture, SaveAndRestoreThroughTheRecord)
{
    QWidget form;
    form.setGeometry(300, 200, 250, 150);
    SaveFormPlacement(&form, psLogb);
    // The slot holds top, left, height and width in that order, so geometry 300,200 of 250 by 150
    // reads as 200, 300, 150, 250.
    EXPECT_EQ(Config.Placement(psLogb), (TFormPlacement{200, 300, 150, 250, 0}));

    QWidget other;
    other.resize(100, 100);
    EXPECT_TRUE(RestoreFormPlacement(&other, psLogb));
    EXPECT_EQ(other.geometry(), QRect(300, 200, 250, 150));
    EXPECT_EQ(other.property("Tag").toInt(), psLogb + 1);
}

TEST_F(PlacementFixture, EmptySlotPutsTheWindowBelowTheMainWindow)
{
    QWidget form;
    form.setGeometry(500, 10, 200, 100);
    EXPECT_FALSE(RestoreFormPlacement(&form, psQso));
    // With nothing saved, the window keeps its 200 by 100 size and goes to the left edge just
    // under the main window.
    EXPECT_EQ(form.geometry(), QRect(0, 80, 200, 100));
}

TEST_F(PlacementFixture, WindowIsKeptOnTheScreen)
{
    QWidget form;
    form.setGeometry(900, 20, 300, 200);  // right of the strip, so only moved in from the edge
    // Its right edge at 1200 passes the 1024-pixel screen, so it moves left to 1024 - 300 = 724.
    KeepFormOnScreen(&form);
    EXPECT_EQ(form.geometry(), QRect(724, 20, 300, 200));
    form.setGeometry(10, 10, 2000, 100);
    // Too wide, it is cut to 1024 at x 0, and now overlapping the main window it drops to y 80.
    KeepFormOnScreen(&form);
    EXPECT_EQ(form.geometry(), QRect(0, 80, 1024, 100));
}

TEST_F(PlacementFixture, ConfiguredFonts)
{
    QFont font;
    ApplyConfiguredFont(font, 1);
    EXPECT_EQ(font.family(), "Arial");
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_TRUE(font.bold());
    ApplyConfiguredFont(font, 2);
    EXPECT_EQ(font.family(), "Courier New");
    EXPECT_FALSE(font.bold());
    EXPECT_EQ(font.styleHint(), QFont::TypeWriter);
}

// A station window keeps in its slot only a place the window system gives it (the operator's drag),
// once it has settled: never the program's own moves, nor the window manager's adjustment that the
// program puts back.
TEST_F(PlacementFixture, OnlyAPlaceTheWindowSystemGivesIsStored)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(PlaceStationWindow(&form, psTalk));
    const auto stored = [] {
        const TFormPlacement p = Config.Placement(psTalk);
        return QRect(p.Left, p.Top, p.Width, p.Height);
    };
    const QRect none(0, 0, 0, 0);

    // move() stands for the program's own moves and setFramePosition for a place given by the
    // window system; each step waits twice the settle time.
    form.move(400, 300);
    QTest::qWait(2 * kPlacementSettleMs);
    EXPECT_EQ(stored(), none) << "the program's move";

    form.windowHandle()->setFramePosition(QPoint(500, 400));
    QTest::qWait(2 * kPlacementSettleMs);
    EXPECT_EQ(stored(), QRect(500, 400, 300, 200)) << "dragged there";

    form.move(200, 300);
    form.windowHandle()->setFramePosition(QPoint(210, 310));
    QCoreApplication::processEvents();
    form.move(200, 300);
    QTest::qWait(2 * kPlacementSettleMs);
    EXPECT_EQ(stored(), QRect(500, 400, 300, 200)) << "an adjustment put back";

    // The stored place is the current one, 200,300, with the new size.
    form.windowHandle()->resize(QSize(350, 250));
    QTest::qWait(2 * kPlacementSettleMs);
    EXPECT_EQ(stored(), QRect(200, 300, 350, 250)) << "sized by the operator";
}
