#pragma once
// Keys typed ahead never answer a box. An operator in a pile-up types the next QSO without looking
// at the screen; a box, question or pick list that one of those keys opened (a refused post, a
// field's range, a prefix the lookup does not know) would take the keys that follow it as its
// answer, its choice or its search, and the QSO they belonged to would be lost unseen. Keys
// typed ahead are delivered after the box is up, so their time stamps cannot tell them: what
// tells them is when they come. A key that reaches the box in its first moments, or that follows
// a key dropped so without a pause, was typed before the operator could have read the box: it is
// dropped with a beep and reaches nothing, the box's buttons and shortcuts included. The first key
// after the pause, or a click, answers the box as usual.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

namespace korval {

class TTypeAheadGuard : public QObject {
public:
    // Nobody reads a box and answers it within half a second of its showing; a little more keeps
    // a key typed ahead on a loaded machine (delivered late, in a burst) out too.
    static constexpr int FirstMomentsMs = 600;
    // Typing ahead, even slowly and between two calls, comes key on key well within a second;
    // reading a box that came up unseen, and answering it, takes longer than that.
    static constexpr int PauseMs = 1000;

    // Guards the window from its showing (at once when it is up) until it is deleted; the guard
    // is the window's child.
    explicit TTypeAheadGuard(QWidget* window);
    ~TTypeAheadGuard() override;

    // Keys dropped so far (presses).
    int Dropped() const { return dropped_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> window_;
    QElapsedTimer shown_;
    qint64 lastDropped_ = -1;  // ms after the showing
    qint64 lastBeep_ = -1;
    int dropped_ = 0;
};

// Puts a guard on the window (a box or pick list the program opens) and returns it; none when the
// operator opened it with the mouse just now (a menu item, a button): a hand on the mouse types
// nothing ahead, and the operator looks where it points. Null then.
TTypeAheadGuard* GuardTypeAhead(QWidget* window);

// Watches what the operator did last, keyboard or mouse, for GuardTypeAhead. Once, for the
// program's run (the main window does it); without it every box is guarded.
void WatchOperatorInput();

} // namespace korval
