#include "platform/windows/type_ahead_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QWidget>

namespace korval {

namespace {

// One beep for a burst of dropped keys, not a buzz of thirty a second.
constexpr qint64 BeepSpacingMs = 300;

// The line names this many of the last keys dropped; a whole pile-up typed into a box would make
// it wider than the screen.
constexpr int ShownKeysMax = 48;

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
    if (auto* box = qobject_cast<QMessageBox*>(window))
        showDropped_ = [box](const QString& line) {
            // On one line, the box widened for it: broken, the keys read as two words.
            QString unbroken = line;
            unbroken.replace(QLatin1Char(' '), QChar(0x00A0));
            box->setInformativeText(unbroken);
        };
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

bool TTypeAheadGuard::TypedAhead(const QKeyEvent& k, qint64 now) const
{
    // Shift and its kind come with the typing and do nothing by themselves.
    if (IsModifierOnly(k))
        return false;
    if (IsTextKey(k))
        return !(takesText_ && takesText_());
    return now < FirstMomentsMs || (lastDroppedText_ >= 0 && now - lastDroppedText_ < PauseMs);
}

void TTypeAheadGuard::NoteDropped(const QKeyEvent& k, qint64 now)
{
    ++dropped_;
    heldDown_.insert(k.key());
    const bool text = IsTextKey(k);
    if (text)
        lastDroppedText_ = now;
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
    QString keys = droppedKeys_;
    if (keys.size() > ShownKeysMax)
        keys = QStringLiteral("\u2026") + keys.right(ShownKeysMax);
    return QStringLiteral("Not taken, typed ahead: ") + keys;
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
    const auto* k = static_cast<QKeyEvent*>(e);
    if (type == QEvent::KeyRelease) {
        // The release of a key whose press was dropped (a button would take a Space's release).
        if (heldDown_.count(k->key()) == 0)
            return false;
        if (!k->isAutoRepeat())
            heldDown_.erase(k->key());
        return true;
    }
    const qint64 now = shown_.elapsed();
    if (!TypedAhead(*k, now))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken by the focus widget as far as the shortcuts know: no button's shortcut fires, and
        // the key press that follows is dropped here.
        e->accept();
        return true;
    }
    NoteDropped(*k, now);
    return true;
}

TTypeAheadGuard* GuardTypeAhead(QWidget* window)
{
    return new TTypeAheadGuard(window);
}

} // namespace korval
