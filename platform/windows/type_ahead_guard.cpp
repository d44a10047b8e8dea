#include "platform/windows/type_ahead_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace korval {

namespace {

// One beep for a burst of dropped keys, not a buzz of thirty a second.
constexpr qint64 BeepSpacingMs = 300;

// A box that comes up this soon after a click came from the click.
constexpr qint64 ClickOpensMs = 1000;

// The operator's last press of a key or a mouse button.
class TInputWatch : public QObject {
public:
    TInputWatch() : QObject(qApp) { clock_.start(); }
    bool ClickedJustNow() const { return lastWasMouse_ && clock_.elapsed() - last_ < ClickOpensMs; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            lastWasMouse_ = false;
            last_ = clock_.elapsed();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            lastWasMouse_ = true;
            last_ = clock_.elapsed();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    bool lastWasMouse_ = false;
};

QPointer<TInputWatch> g_watch;

} // namespace

void WatchOperatorInput()
{
    if (g_watch || !qApp)
        return;
    g_watch = new TInputWatch;
    qApp->installEventFilter(g_watch);
}

TTypeAheadGuard::TTypeAheadGuard(QWidget* window) : QObject(window), window_(window)
{
    if (window->isVisible())
        shown_.start();
    // Application-wide: a key reaches the box's focus widget, its buttons and its shortcuts by
    // way of the application before any of them sees it.
    qApp->installEventFilter(this);
}

TTypeAheadGuard::~TTypeAheadGuard()
{
    qApp->removeEventFilter(this);
}

bool TTypeAheadGuard::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::Show && watched == window_.data() && !shown_.isValid()) {
        shown_.start();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!window_ || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_.data())
        return false;
    // Not shown yet: no key of the operator's can reach it.
    if (!shown_.isValid())
        return false;
    const qint64 now = shown_.elapsed();
    const bool typedAhead = now < FirstMomentsMs || (lastDropped_ >= 0 && now - lastDropped_ < PauseMs);
    if (!typedAhead)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken by the focus widget as far as the shortcuts know: no button's shortcut fires, and
        // the key press that follows is dropped here.
        e->accept();
        return true;
    }
    if (type == QEvent::KeyPress) {
        lastDropped_ = now;
        ++dropped_;
        if (lastBeep_ < 0 || now - lastBeep_ >= BeepSpacingMs) {
            lastBeep_ = now;
            QApplication::beep();
        }
    }
    return true;
}

TTypeAheadGuard* GuardTypeAhead(QWidget* window)
{
    if (g_watch && g_watch->ClickedJustNow())
        return nullptr;
    return new TTypeAheadGuard(window);
}

} // namespace korval
