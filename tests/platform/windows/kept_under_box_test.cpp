// A window closed from outside while a box of its own is up (the radio stopping under the Set
// Frequency window's error box) is hidden at once but freed only when the box has gone; one shown
// again meanwhile stays, and frees itself when it is closed again.
#include "platform/windows/kept_under_box.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace korval;

namespace {

QWidget* SelfFreeingWindow()
{
    auto* w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void DeliverDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(KeptUnderBox, AWindowClosedUnderItsBoxGoesWhenTheBoxDoes)
{
    QPointer<QWidget> w = SelfFreeingWindow();
    {
        TKeptUnderBox box(w);
        {
            TKeptUnderBox inner(w);  // a second box over the first
            w->close();
            DeliverDeletes();
            EXPECT_TRUE(inner.Closed());
        }
        DeliverDeletes();
        ASSERT_FALSE(w.isNull()) << "freed under the outer box";
        EXPECT_FALSE(w->isVisible());
    }
    DeliverDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(KeptUnderBox, AWindowShownAgainStaysAndFreesItselfWhenClosedAgain)
{
    QPointer<QWidget> w = SelfFreeingWindow();
    {
        TKeptUnderBox box(w);
        w->close();
        w->show();
    }
    DeliverDeletes();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    w->close();
    DeliverDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST(KeptUnderBox, ABoxThatEndsWithTheWindowOpenChangesNothing)
{
    QPointer<QWidget> w = SelfFreeingWindow();
    {
        TKeptUnderBox box(w);
        EXPECT_FALSE(box.Closed());
    }
    DeliverDeletes();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    delete w.data();
}

} // namespace
