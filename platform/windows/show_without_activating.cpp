#include "platform/windows/show_without_activating.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace korval {

namespace {

// How long after the showing an activation counts as the platform's own, not the operator's.
constexpr int kShowingMs = 1000;

class TActivationGiveBack : public QObject {
public:
    TActivationGiveBack(QWidget* shown, QWidget* previous) : QObject(shown), previous_(previous)
    {
        shown->installEventFilter(this);
        QTimer::singleShot(kShowingMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parent() && e->type() == QEvent::WindowActivate) {
            if (previous_ && previous_->isVisible())
                previous_->activateWindow();
            // Once: what activates the window from now on is the operator.
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> previous_;
};

} // namespace

void ShowWithoutActivating(QWidget* window, bool toFront)
{
    if (!window)
        return;
    QWidget* active = QApplication::activeWindow();
    const bool appears = !window->isVisible() || window->isMinimized();
    // For this showing only: the operator's own "show me" later activates the window as ever.
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (appears && active && active != window)
        new TActivationGiveBack(window, active);
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    if (toFront)
        window->raise();
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

} // namespace korval
