#pragma once
// A box is answered only by an operator who has read it. An operator in a pile-up types the next
// QSO without looking at the screen, and listens for a second between calls; a box, question or
// pick list that comes up meanwhile (a refused post, a field's range, a prefix the lookup does not
// know, a radio that refused a frequency, a question a click or a menu command asked) would take
// those keys as its answer, its choice or its search, and the QSO they belonged to would be lost
// unseen. The clock alone cannot tell a key typed ahead from an answer: an ordinary pause between
// two calls lasts as long as reading a box. What the key is tells it:
// - a text key (a letter, a digit, punctuation, a space) is never an answer: it is the next call
//   typed on, and it reaches nothing, the box's buttons and their letters included (a button's
//   letter answers with Alt). A window that searches by text (a pick list) may take text once the
//   operator has shown that he works in it;
// - a key the box has no use for (a function key meant for the CW macros, Ctrl with a letter) is
//   typing too: it is never taken, whenever it comes;
// - any other key (Return, Escape, a button's Alt letter, Tab, the arrows) answers once the box's
//   first moments are over, unless it comes right behind a dropped key, without a pause: then it
//   belongs to the typing (the Return that ends the next call). A dropped Return does not hold
//   the box any longer: an impatient operator's next Return answers.
// Whatever was dropped is shown on the box as typed, every key of it, so that the operator knows
// what to type again; a beep comes with it. Where the box came from (a key, a click, a timer, a
// port) makes no difference.
//
// A window that is no box but opens at a key (the help at F1) takes no key typed before it is
// seen either: those keys are handed back to the field they were typed for, whose window takes
// the keys again.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <set>

class QKeyEvent;
class QWidget;

namespace korval {

class TTypeAheadGuard : public QObject {
public:
    // Nobody reads a box and answers it within half a second of its showing; a little more keeps
    // a key typed ahead on a loaded machine (delivered late, in a burst) out too.
    static constexpr int FirstMomentsMs = 600;
    // The keys of one call come well within this of each other, even from a slow typist; a
    // Return the operator gives after reading what the box says comes later.
    static constexpr int PauseMs = 500;

    // Guards the window from its showing (at once when it is up) until it is deleted; the guard
    // is the window's child. A message box shows the keys it dropped in its informative text,
    // under what that held when the guard came.
    explicit TTypeAheadGuard(QWidget* window);
    ~TTypeAheadGuard() override;

    // Whether the window takes text keys just now (a pick list once the operator moved in it);
    // without this, never.
    void SetTakesText(std::function<bool()> takesText) { takesText_ = std::move(takesText); }
    // Where the line naming the dropped keys goes ("Not taken, typed ahead: DL2ABC ⏎"), each time
    // a key is dropped.
    void SetShowDropped(std::function<void(const QString&)> show) { showDropped_ = std::move(show); }
    // Run when the first key of a run typed ahead has been handed back (the window can make room
    // for the field the keys go to).
    void SetHandedBack(std::function<void()> handedBack) { handedBackEvent_ = std::move(handedBack); }

    // Keys typed ahead go back to `field` (its window is activated again, and each key goes on as
    // typed there) instead of being dropped: for a window that is no box. The first moments
    // start afresh, as for a window shown anew, and end at a click into the window. Named as
    // dropped only when the field has gone.
    void HandBackTo(QWidget* field);

    // Keys dropped so far (presses), and the line that names them (empty while none was): every
    // key, in the order typed.
    int Dropped() const { return dropped_; }
    QString DroppedLine() const;
    // Keys handed back so far (presses).
    int HandedBack() const { return handedBack_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A key as the line shows it: a text key as its text, Return as ⏎ and so on; empty for a
    // modifier alone.
    static QString KeyShown(const QKeyEvent& k);
    // A letter, digit, punctuation or space, typed without Ctrl, Alt or Meta.
    static bool IsTextKey(const QKeyEvent& k);
    // Whether the window has any use for the key: one that answers, moves or copies, a button's
    // Alt letter, text where it takes text. A function key or Ctrl with a letter it has none for.
    bool TakesKey(const QKeyEvent& k) const;
    // Whether the key, coming now, is dropped (or handed back).
    bool TypedAhead(const QKeyEvent& k, qint64 now) const;
    void NoteDropped(const QKeyEvent& k, qint64 now);
    // Gives the key to the field it was typed for; false when that field has gone.
    bool HandBack(const QKeyEvent& k, qint64 now);

    QPointer<QWidget> window_;
    QElapsedTimer shown_;
    std::function<bool()> takesText_;
    std::function<void(const QString&)> showDropped_;
    std::function<void()> handedBackEvent_;
    qint64 lastDroppedTyping_ = -1;  // ms after the showing: a text key or one of no use here
    qint64 lastBeep_ = -1;
    int dropped_ = 0;
    QString droppedKeys_;
    QString heading_;  // what a message box's informative text held before any key was dropped
    QPointer<QWidget> handBackTo_;
    bool handingBack_ = false;
    bool clickedInto_ = false;  // the operator clicked into the window since it was shown
    qint64 lastHandedBack_ = -1;
    int handedBack_ = 0;
    bool lastWasText_ = false;  // the last key shown was a text key (the next one joins it)
    std::set<int> heldDown_;    // keys whose press was dropped: their release is dropped too
};

// Puts a guard on the window (every box, question and pick list the program opens, whatever
// opened it) and returns it.
TTypeAheadGuard* GuardTypeAhead(QWidget* window);

// Gives a key press to the window as typed there: a key its focus widget claims goes to that
// widget, else the window's command of that key runs, else the focus widget takes the key.
void DeliverKeyAsTyped(QWidget* window, const QKeyEvent& k);

} // namespace korval
