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
// - any other key (Return, Escape, a button's Alt letter, Tab, the arrows) answers once the box's
//   first moments are over, unless it comes right behind a dropped text key, without a pause: then
//   it belongs to the typing (the Return that ends the next call). A dropped Return does not hold
//   the box any longer: an impatient operator's next Return answers.
// Whatever was dropped is shown on the box as typed, so that the operator knows what to type
// again; a beep comes with it. Where the box came from (a key, a click, a timer, a port) makes no
// difference.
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
    // is the window's child. A message box shows the keys it dropped under its text.
    explicit TTypeAheadGuard(QWidget* window);
    ~TTypeAheadGuard() override;

    // Whether the window takes text keys just now (a pick list once the operator moved in it);
    // without this, never.
    void SetTakesText(std::function<bool()> takesText) { takesText_ = std::move(takesText); }
    // Where the line naming the dropped keys goes ("Not taken, typed ahead: DL2ABC ⏎"), each time
    // a key is dropped.
    void SetShowDropped(std::function<void(const QString&)> show) { showDropped_ = std::move(show); }

    // Keys dropped so far (presses), and the line that names them (empty while none was).
    int Dropped() const { return dropped_; }
    QString DroppedLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A key as the line shows it: a text key as its text, Return as ⏎ and so on; empty for a
    // modifier alone.
    static QString KeyShown(const QKeyEvent& k);
    // A letter, digit, punctuation or space, typed without Ctrl, Alt or Meta.
    static bool IsTextKey(const QKeyEvent& k);
    // Whether the key, coming now, is dropped.
    bool TypedAhead(const QKeyEvent& k, qint64 now) const;
    void NoteDropped(const QKeyEvent& k, qint64 now);

    QPointer<QWidget> window_;
    QElapsedTimer shown_;
    std::function<bool()> takesText_;
    std::function<void(const QString&)> showDropped_;
    qint64 lastDroppedText_ = -1;  // ms after the showing
    qint64 lastBeep_ = -1;
    int dropped_ = 0;
    QString droppedKeys_;
    bool lastWasText_ = false;  // the last key shown was a text key (the next one joins it)
    std::set<int> heldDown_;    // keys whose press was dropped: their release is dropped too
};

// Puts a guard on the window (every box, question and pick list the program opens, whatever
// opened it) and returns it.
TTypeAheadGuard* GuardTypeAhead(QWidget* window);

} // namespace korval
