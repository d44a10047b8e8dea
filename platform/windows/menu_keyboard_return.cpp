#include "platform/windows/menu_keyboard_return.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace korval {

namespace {

// How long after the menus were left an activation of a menu that has gone is the platform's
// late delivery, not anything the operator did.
constexpr int kLateActivationMs = 500;

class TMenuKeyboardReturn : public QObject {
public:
    explicit TMenuKeyboardReturn(QObject* app) : QObject(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu)
            return false;
        switch (e->type()) {
        case QEvent::Show:
            // The window and field the keys went to before the menu came (a menu that opens
            // from another menu, or beside one, finds a menu active and keeps what was noted).
            if (QWidget* active = QApplication::activeWindow(); active && !qobject_cast<QMenu*>(active)) {
                window_ = active;
                QWidget* field = active->focusWidget();
                field_ = qobject_cast<QMenuBar*>(field) ? nullptr : field;
            }
            returned_ = false;
            break;
        case QEvent::Hide:
            // Looked at once the menu has gone: moving to the next menu of the bar (Left, Right)
            // opens that one first, and a chosen command has run.
            QTimer::singleShot(0, this, [this] { LeaveMenuBar(); });
            break;
        case QEvent::WindowActivate:
            // A platform that activates the menus it shows may deliver that activation after
            // the menu has gone: the window the menus were left for keeps the keys.
            if (returned_ && !menu->isVisible())
                GiveActivationBack();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void LeaveMenuBar()
    {
        QWidget* window = window_;
        if (QApplication::activePopupWidget() || !window || !window->isVisible())
            return;
        // A menu bar that holds the window's focus with no menu open was left in its keyboard
        // mode by an Escape. Its own Escape ends that mode and gives the focus back.
        auto* bar = qobject_cast<QMenuBar*>(window->focusWidget());
        if (!bar)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
        if (qobject_cast<QMenuBar*>(window->focusWidget()) && field_ && field_->window() == window &&
            field_->isEnabled())
            field_->setFocus(Qt::MenuBarFocusReason);
        returned_ = true;
        QTimer::singleShot(kLateActivationMs, this, [this] { returned_ = false; });
        GiveActivationBack();
    }

    // Asked of the window itself: a menu counts as part of the window it came from.
    void GiveActivationBack()
    {
        QWindow* handle = window_ && window_->isVisible() ? window_->windowHandle() : nullptr;
        if (handle && QGuiApplication::focusWindow() != handle)
            handle->requestActivate();
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> field_;
    bool returned_ = false;
};

QPointer<TMenuKeyboardReturn> g_watcher;

} // namespace

void ReturnKeyboardFromMenus()
{
    if (g_watcher || !qApp)
        return;
    g_watcher = new TMenuKeyboardReturn(qApp);
    qApp->installEventFilter(g_watcher);
}

} // namespace korval
