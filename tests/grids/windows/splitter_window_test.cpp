// The splitter as a window, offscreen: Position's limits before and after the window exists
// and while it resizes, the sections, dragging the bar and nesting.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "active_window.h"
#include "entry/windows/ovc_controller.h"
#include "grids/windows/ovc_splitter.h"

namespace korval {
namespace {

// Five passes of the event loop let the layout and resize events that a show or move posts be
// handled before any geometry is checked.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class SplitForm : public ::testing::Test {
protected:
    // The form is sized but not shown here, so tests can set Position before the window exists and
    // call Show when they choose.
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        // Section names take the splitter's name and then the form's name, which is why this name
        // ends SPL1SplitPskForm.
        form->setObjectName("PskForm");
        new TOvcController(form.get());
        splitter = new TOvcSplitter(form.get());
        // Counts OnResize calls; tests reset the count after Show so that only their own changes
        // are counted.
        splitter->OnResize = [this](QObject*) { ++resizes; };
        form->resize(420, 220);
    }

    void Show()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(test::WaitUntilActive(form.get()));
        Settle();
    }

    std::unique_ptr<QWidget> form;
    TOvcSplitter* splitter = nullptr;
    int resizes = 0;
};

TEST_F(SplitForm, DefaultsAndNamedSections)
{
    // A new splitter is 200 by 100 with its bar in the middle of the width and 3 pixels thick, and
    // only sections 0 and 1 exist.
    EXPECT_EQ(splitter->size(), QSize(200, 100));
    EXPECT_EQ(splitter->Position(), 100);
    EXPECT_EQ(splitter->SplitterSize(), 3);
    EXPECT_EQ(splitter->Orientation(), soVertical);
    ASSERT_NE(splitter->Section(0), nullptr);
    ASSERT_NE(splitter->Section(1), nullptr);
    EXPECT_EQ(splitter->Section(2), nullptr);
    EXPECT_EQ(splitter->Section(-1), nullptr);
    EXPECT_EQ(splitter->Section(0)->objectName(), "SPL1");
    splitter->SetName("Split");
    EXPECT_EQ(splitter->Section(0)->objectName(), "SPL1SplitPskForm");
    EXPECT_EQ(splitter->Section(1)->objectName(), "SPL2SplitPskForm");
    splitter->SetColorRight(QColor(10, 20, 30));
    EXPECT_EQ(splitter->Section(1)->Color(), QColor(10, 20, 30));
}

TEST_F(SplitForm, PositionZeroBecomesOneAndTooFarIsCut)
{
    Show();
    // The lower limit is 1, and setting it fires one OnResize; the upper limit is the width less
    // the bar and 2 more, 200 - 3 - 2 = 195, and after turning horizontal it uses the height
    // instead: 100 - 3 - 2 = 95.
    splitter->SetPosition(0);
    EXPECT_EQ(splitter->Position(), 1);
    EXPECT_EQ(resizes, 1);
    splitter->SetPosition(500);
    EXPECT_EQ(splitter->Position(), 200 - 3 - 2);
    splitter->SetOrientation(soHorizontal);
    EXPECT_EQ(splitter->Position(), 100 - 3 - 2) << "the new direction's limit";
}

TEST_F(SplitForm, BeforeTheWindowIsShownPositionIsOnlyStored)
{
    // A layout restored before the form is sized must not be cut to the default size.
    splitter->SetPosition(300);
    EXPECT_EQ(splitter->Position(), 300);
    // Only the upper limit waits for the window: -5 is raised to 1 at once.
    splitter->SetPosition(-5);
    EXPECT_EQ(splitter->Position(), 1);
    splitter->SetPosition(300);
    splitter->resize(400, 200);
    Show();
    EXPECT_EQ(splitter->Position(), 300);
    // Shown at 400 by 200, a position of 300 fits; with the 3D frame the first section starts 2
    // pixels in and is 300 - 3 = 297 wide and 200 - 3 = 197 high.
    EXPECT_EQ(splitter->Section(0)->geometry(), QRect(2, 2, 297, 197));
}

TEST_F(SplitForm, AutoScaleFollowsTheWidthAndLimitsHoldOnResize)
{
    Show();
    // With AutoScale the bar keeps its share of the width: 75 of 200 becomes 150 of 400, and 112.5
    // of 300 is rounded to 112.
    splitter->SetPosition(75);
    resizes = 0;
    splitter->resize(400, 100);
    EXPECT_EQ(splitter->Position(), 150);
    EXPECT_EQ(resizes, 1);
    splitter->resize(300, 100);  // 112.5, to even
    EXPECT_EQ(splitter->Position(), 112);
    // A height change alone leaves a vertical bar where it is.
    splitter->resize(300, 180);
    EXPECT_EQ(splitter->Position(), 112);

    // Without AutoScale the bar stays at 112 until the limit cuts it to 60 - 3 - 2 = 55, which
    // leaves the second section starting at 55 + 3 + 2 = 60 with no width.
    splitter->SetAutoScale(false);
    splitter->resize(600, 180);
    EXPECT_EQ(splitter->Position(), 112);
    splitter->resize(60, 180);
    EXPECT_EQ(splitter->Position(), 55);
    EXPECT_EQ(splitter->Section(1)->geometry(), QRect(60, 2, 0, 177));
}

TEST_F(SplitForm, SectionsLieEitherSideOfTheBar)
{
    Show();
    splitter->SetPosition(60);
    // With the 3D frame the second section starts at position + bar + 2 = 65 and ends a pixel
    // short of the edge, so it is 134 wide; without the frame the first section is exactly 60 wide
    // and the second runs from 63 to 200, so it is 137 wide.
    EXPECT_EQ(splitter->Section(0)->geometry(), QRect(2, 2, 57, 97));
    EXPECT_EQ(splitter->Section(1)->geometry(), QRect(65, 2, 134, 97));
    splitter->SetCtl3D(false);
    EXPECT_EQ(splitter->Section(0)->geometry(), QRect(0, 0, 60, 100));
    EXPECT_EQ(splitter->Section(1)->geometry(), QRect(63, 0, 137, 100));
    splitter->SetOrientation(soHorizontal);
    splitter->SetPosition(40);
    EXPECT_EQ(splitter->Section(0)->geometry(), QRect(0, 0, 200, 40));
    EXPECT_EQ(splitter->Section(1)->geometry(), QRect(0, 43, 200, 57));
}

TEST_F(SplitForm, DraggingTheBarMovesItOnRelease)
{
    Show();
    resizes = 0;
    // At position 100 the bar covers x 100 to 102, so x 101 is over it, and because the bar is
    // vertical the cursor is the horizontal split.
    QTest::mouseMove(splitter, QPoint(101, 50));
    EXPECT_TRUE(splitter->OverBar());
    EXPECT_EQ(splitter->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(101, 50));
    ASSERT_TRUE(splitter->Dragging());
    QTest::mouseMove(splitter, QPoint(140, 50));
    EXPECT_EQ(splitter->Position(), 140);
    // Without AutoUpdate the sections wait for the button to come up.
    EXPECT_EQ(splitter->Section(0)->width(), 97);
    QTest::mouseMove(splitter, QPoint(199, 50));
    EXPECT_EQ(splitter->Position(), 195) << "cut to the limit";
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(199, 50));
    EXPECT_FALSE(splitter->Dragging());
    // On release the sections take the cut position, 195 - 3 = 192, and the whole drag fires one
    // OnResize.
    EXPECT_EQ(splitter->Section(0)->width(), 192);
    EXPECT_EQ(resizes, 1);
}

TEST_F(SplitForm, AutoUpdateMovesTheSectionsWhileDragging)
{
    splitter->SetAutoUpdate(true);
    Show();
    // Grabbed a pixel inside the left section: the section passes the mouse on.
    QWidget* left = splitter->Section(0);
    QTest::mouseMove(left, QPoint(96, 40));
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(96, 40));
    ASSERT_TRUE(splitter->Dragging());
    // Section coordinates are shifted by the section's 2-pixel offset, so 48 in the section is 50
    // in the splitter; with AutoUpdate the section is already 50 - 3 = 47 wide.
    QTest::mouseMove(left, QPoint(48, 40));
    EXPECT_EQ(splitter->Position(), 50);
    EXPECT_EQ(left->width(), 47);
    QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(48, 40));
    EXPECT_EQ(splitter->Position(), 50);
}

TEST_F(SplitForm, WithoutAllowResizeTheBarStays)
{
    // With AllowResize off, the bar is not hit, does not change the cursor and cannot be dragged,
    // and no OnResize comes.
    splitter->SetAllowResize(false);
    Show();
    QTest::mouseMove(splitter, QPoint(101, 50));
    EXPECT_FALSE(splitter->OverBar());
    EXPECT_NE(splitter->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(101, 50));
    QTest::mouseMove(splitter, QPoint(150, 50));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_EQ(splitter->Position(), 100);
    EXPECT_EQ(resizes, 0);
}

TEST_F(SplitForm, ANestedSplitterGetsNoSecondFrame)
{
    splitter->resize(400, 200);
    splitter->SetPosition(150);
    Show();
    auto* inner = new TOvcSplitter(splitter->Section(1));
    inner->SetOrientation(soHorizontal);
    inner->SetAlignClient(true);
    inner->show();
    Settle();
    // A section holding an AlignClient splitter drops its 3D frame: it starts at 150 + 3 = 153
    // with the full height and the rest of the width, 247, which the inner splitter fills; the
    // first section keeps its frame.
    EXPECT_EQ(splitter->Section(1)->geometry(), QRect(153, 0, 247, 200));
    EXPECT_EQ(inner->geometry(), QRect(0, 0, 247, 200));
    EXPECT_EQ(splitter->Section(0)->geometry(), QRect(2, 2, 147, 197));
    // The outer bar moves: the nested one fills its section still.
    splitter->SetPosition(200);
    Settle();
    // At position 200 the second section and the inner splitter are 400 - 203 = 197 wide.
    EXPECT_EQ(inner->geometry(), QRect(0, 0, 197, 200));
    delete inner;
    Settle();
    // With the inner splitter gone the frame comes back: the section starts at 200 + 3 + 2 = 205
    // and is 194 wide and 197 high.
    EXPECT_EQ(splitter->Section(1)->geometry(), QRect(205, 2, 194, 197));
}

} // namespace
} // namespace korval

namespace korval {
namespace {

// The PSK window's case: nested splitters whose layout is restored before the form is shown.
TEST_F(SplitForm, NestedLayoutRestoredBeforeShowIsKept)
{
    splitter->setGeometry(10, 10, 400, 200);
    splitter->SetPosition(150);
    auto* inner = new TOvcSplitter(splitter->Section(1));
    inner->SetOrientation(soHorizontal);
    inner->SetAlignClient(true);
    inner->SetPosition(80);
    Show();
    // Both positions set before Show survive it, and the inner splitter fills the outer second
    // section, 400 - 153 = 247 wide.
    EXPECT_EQ(splitter->Position(), 150);
    EXPECT_EQ(inner->Position(), 80);
    EXPECT_EQ(inner->geometry(), QRect(0, 0, 247, 200));
}

} // namespace
} // namespace korval
