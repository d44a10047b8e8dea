#include "platform/windows/type_ahead_guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QKeySequence>
#include <QMessageBox>
#include <QWidget>

namespace korval {

namespace {

// One beep for a burst of dropped keys, not a buzz of thirty a second.
constexpr qint64 BeepSpacingMs = 300;

// Keys typed in one run (a call, a line typed without a pause or a blank) are broken after this
// many characters where the box is too narrow for them: the whole run is shown, over lines.
constexpr int UnbrokenRunMax = 24;

// The line as the box shows it: wrapped between keys, and inside a run of characters too long for
// a line of the box.
QString Wrappable(const QString& line)
{
    QString out;
    int run = 0;
    for (QChar c : line) {
        if (c == QLatin1Char(' ')) {
            run = 0;
        } else if (++run > UnbrokenRunMax) {
            out += QChar(0x200B);  // a break the line may take, shown as nothing
            run = 1;
        }
        out += c;
    }
    return out;
}

bool IsModifierOnly(const QKeyEvent& k)
{
    switch (k.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    case 0:
    case Qt::Key_unknown:
        return k.text().isEmpty();
    default:
        return false;
    }
}

} // namespace

TTypeAheadGuard::TTypeAheadGuard(QWidget* window) : QObject(window), window_(window)
{
    if (window->isVisible())
        shown_.start();
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        heading_ = box->informativeText();
        showDropped_ = [this, box](const QString& line) {
            box->setInformativeText(heading_.isEmpty() ? Wrappable(line) : heading_ + QLatin1Char('\n') + Wrappable(line));
        };
    }
    // Application-wide: a key reaches the box's focus widget, its buttons and its shortcuts by
    // way of the application before any of them sees it.
    qApp->installEventFilter(this);
}

TTypeAheadGuard::~TTypeAheadGuard()
{
    qApp->removeEventFilter(this);
}

bool TTypeAheadGuard::IsTextKey(const QKeyEvent& k)
{
    if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = k.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

QString TTypeAheadGuard::KeyShown(const QKeyEvent& k)
{
    if (IsModifierOnly(k))
        return {};
    if (IsTextKey(k))
        return k.text() == QLatin1String(" ") ? QStringLiteral("\u2423") : k.text();
    switch (k.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\u23CE");
    case Qt::Key_Tab:
        return QStringLiteral("\u21E5");
    case Qt::Key_Backtab:
        return QStringLiteral("\u21E4");
    case Qt::Key_Backspace:
        return QStringLiteral("\u232B");
    case Qt::Key_Escape:
        return QStringLiteral("Esc");
    default:
        break;
    }
    const Qt::KeyboardModifiers mods =
        k.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(k.key()))).toString(QKeySequence::NativeText);
}

bool TTypeAheadGuard::TakesKey(const QKeyEvent& k) const
{
    const bool takesText = takesText_ && takesText_();
    if (IsTextKey(k))
        return takesText;
    if (k.matches(QKeySequence::Copy))
        return true;
    const Qt::KeyboardModifiers mods = k.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                        Qt::MetaModifier);
    if (mods & Qt::AltModifier) {
        // A button's underlined letter with Alt.
        const QKeySequence typed(QKeyCombination(mods, static_cast<Qt::Key>(k.key())));
        if (window_)
            for (const QAbstractButton* b : window_->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == typed)
                    return true;
        return false;
    }
    if (mods & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    switch (k.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Backspace:
        return takesText;
    case Qt::Key_Menu: {
        // The context menu of a window that has one (a pick list's).
        const QWidget* focus = window_ ? window_->focusWidget() : nullptr;
        return focus && (focus->contextMenuPolicy() == Qt::CustomContextMenu ||
                         focus->contextMenuPolicy() == Qt::ActionsContextMenu);
    }
    default:
        return false;
    }
}

bool TTypeAheadGuard::TypedAhead(const QKeyEvent& k, qint64 now) const
{
    // Shift and its kind come with the typing and do nothing by themselves.
    if (IsModifierOnly(k))
        return false;
    if (handingBack_)
        return !clickedInto_ &&
               (now < FirstMomentsMs || (lastHandedBack_ >= 0 && now - lastHandedBack_ < PauseMs));
    if (!TakesKey(k))
        return true;
    return now < FirstMomentsMs || (lastDroppedTyping_ >= 0 && now - lastDroppedTyping_ < PauseMs);
}

void TTypeAheadGuard::HandBackTo(QWidget* field)
{
    handingBack_ = true;
    handBackTo_ = field;
    lastHandedBack_ = -1;
    clickedInto_ = false;
    if (window_ && window_->isVisible())
        shown_.start();
}

bool TTypeAheadGuard::HandBack(const QKeyEvent& k, qint64 now)
{
    QWidget* field = handBackTo_;
    if (!field || !field->isVisible() || !field->isEnabled())
        return false;
    QWidget* window = field->window();
    // The program takes the field's window for the active one at once, so that the key finds it
    // as typed there (its exit and the next field's entry run as ever); the window system
    // follows, and a key it still delivers here meanwhile comes the same way.
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
        if (QWindow* handle = window->windowHandle())
            handle->requestActivate();
    }
    if (!window->focusWidget() && field->focusPolicy() != Qt::NoFocus)
        field->setFocus(Qt::ActiveWindowFocusReason);
    const bool first = lastHandedBack_ < 0;
    ++handedBack_;
    heldDown_.insert(k.key());
    lastHandedBack_ = now;
    DeliverKeyAsTyped(window, k);
    if (first && handedBackEvent_)
        handedBackEvent_();
    return true;
}

void TTypeAheadGuard::NoteDropped(const QKeyEvent& k, qint64 now)
{
    ++dropped_;
    heldDown_.insert(k.key());
    if (IsTextKey(k) || !TakesKey(k))
        lastDroppedTyping_ = now;
    const bool text = IsTextKey(k);
    const QString shown = KeyShown(k);
    if (!droppedKeys_.isEmpty() && !(text && lastWasText_))
        droppedKeys_ += QLatin1Char(' ');
    droppedKeys_ += shown;
    lastWasText_ = text;
    if (lastBeep_ < 0 || now - lastBeep_ >= BeepSpacingMs) {
        lastBeep_ = now;
        QApplication::beep();
    }
    if (showDropped_)
        showDropped_(DroppedLine());
}

QString TTypeAheadGuard::DroppedLine() const
{
    if (droppedKeys_.isEmpty())
        return {};
    return QStringLiteral("Not taken, typed ahead: ") + droppedKeys_;
}

bool TTypeAheadGuard::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::Show && watched == window_.data() && !shown_.isValid()) {
        shown_.start();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
        type != QEvent::MouseButtonPress)
        return false;
    if (!window_ || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_.data())
        return false;
    if (type == QEvent::MouseButtonPress) {
        // A click into a window that is no box: the operator works in it, what he types next is
        // for it.
        if (handingBack_)
            clickedInto_ = true;
        return false;
    }
    // Not shown yet: no key of the operator's can reach it.
    if (!shown_.isValid())
        return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (type == QEvent::KeyRelease) {
        // The release of a key whose press was dropped (a button would take a Space's release)
        // or handed back (it follows its press).
        if (heldDown_.count(k->key()) == 0)
            return false;
        if (!k->isAutoRepeat())
            heldDown_.erase(k->key());
        if (handingBack_ && handBackTo_)
            if (QWidget* to = handBackTo_->window()->focusWidget())
                if (to->window() != window_.data()) {
                    QKeyEvent again(QEvent::KeyRelease, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                                    k->count());
                    QCoreApplication::sendEvent(to, &again);
                }
        return true;
    }
    const qint64 now = shown_.elapsed();
    if (!TypedAhead(*k, now))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken by the focus widget as far as the shortcuts know: no button's shortcut fires, and
        // the key press that follows is dropped (or handed back) here.
        e->accept();
        return true;
    }
    if (!handingBack_ || !HandBack(*k, now))
        NoteDropped(*k, now);
    return true;
}

TTypeAheadGuard* GuardTypeAhead(QWidget* window)
{
    return new TTypeAheadGuard(window);
}

void DeliverKeyAsTyped(QWidget* window, const QKeyEvent& k)
{
    QWidget* field = window->focusWidget() ? window->focusWidget() : window;
    // A key its field claims goes to the field, else the window's command of that key runs,
    // else the field takes the key.
    QKeyEvent claim(QEvent::ShortcutOverride, k.key(), k.modifiers(), k.text(), k.isAutoRepeat(), k.count());
    claim.ignore();
    QApplication::sendEvent(field, &claim);
    if (!claim.isAccepted()) {
        const QKeySequence typed(k.keyCombination());
        for (QAction* a : window->actions())
            if (a->shortcuts().contains(typed)) {
                if (a->isEnabled())
                    a->trigger();
                return;
            }
    }
    QKeyEvent again(QEvent::KeyPress, k.key(), k.modifiers(), k.text(), k.isAutoRepeat(), k.count());
    QApplication::sendEvent(field, &again);
}

} // namespace korval
