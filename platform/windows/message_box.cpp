#include "platform/windows/message_box.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QKeySequence>

#include "platform/windows/type_ahead_guard.h"
#include "platform/windows/win1252.h"

namespace korval {

namespace {

// The text, caption and icon of a request.
void Fill(QMessageBox& box, const TMessageRequest& req)
{
    QString text = FromWin1252(req.text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setWindowTitle(QStringLiteral("Korval"));
    box.setText(text);
    switch (req.kind) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: break;
    }
}

// Whether the box was left by Escape or by its window's close rather than by a button. The
// type-ahead guard sees every key first (it filters the application): an Escape it drops never
// gets here.
class TLaterWatch : public QObject {
public:
    explicit TLaterWatch(QMessageBox& box) : box_(box) {}
    bool Asked() const { return asked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != &box_)
            return false;
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Cancel))
            asked_ = true;
        else if (e->type() == QEvent::Close && !box_.clickedButton())
            asked_ = true;
        return false;
    }

private:
    QMessageBox& box_;
    bool asked_ = false;
};

// A button's caption without its underline marks.
QString Plain(const QAbstractButton* b)
{
    QString text = b->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The button Escape presses: Cancel, or the one button, or the one that declines (No).
QAbstractButton* EscapeButtonOf(const QMessageBox& box)
{
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        return cancel;
    const QList<QAbstractButton*> buttons = box.buttons();
    if (buttons.size() == 1)
        return buttons.front();
    for (QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::NoRole}) {
        QAbstractButton* found = nullptr;
        int count = 0;
        for (QAbstractButton* b : buttons)
            if (box.buttonRole(b) == role) {
                found = b;
                ++count;
            }
        if (count == 1)
            return found;
    }
    return nullptr;
}

// How the box is answered, said on it: an operator who typed a letter at it learns here what
// answers it.
// A box whose Escape means "not now" says so instead of naming a button.
QString AnswerLine(const QMessageBox& box, bool escapeIsLater)
{
    QStringList ways;
    if (const QAbstractButton* def = box.defaultButton())
        ways << QStringLiteral("Return = ") + Plain(def);
    if (escapeIsLater)
        ways << QStringLiteral("Escape = not now");
    else if (const QAbstractButton* esc = box.escapeButton())
        ways << QStringLiteral("Escape = ") + Plain(esc);
    for (const QAbstractButton* b : box.buttons())
        if (const QKeySequence letter = QKeySequence::mnemonic(b->text()); !letter.isEmpty())
            ways << letter.toString(QKeySequence::NativeText) + QStringLiteral(" = ") + Plain(b);
    return QStringLiteral("Answer: ") + ways.join(QStringLiteral(", ")) + QStringLiteral(", or click a button.");
}

} // namespace

int ShowMessageBox(const TMessageRequest& req)
{
    QMessageBox box;
    Fill(box, req);
    struct Map { unsigned btn; QMessageBox::StandardButton qt; int result; };
    static const Map maps[] = {
        {mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo}, {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel}, {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry}, {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbAll, QMessageBox::YesToAll, mrAll}, {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
        {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    };
    QMessageBox::StandardButtons set;
    for (const Map& m : maps)
        if (req.buttons & m.btn)
            set |= m.qt;
    box.setStandardButtons(set ? set : QMessageBox::StandardButtons(QMessageBox::Ok));
    // Return presses the request's default; without one, OK or else Yes.
    unsigned def = req.defaultButton & req.buttons;
    if (!def)
        def = req.buttons & (mbOK | mbYes);
    if (def & mbOK)
        def = mbOK;
    for (const Map& m : maps)
        if (def == m.btn) {
            box.setDefaultButton(m.qt);
            break;
        }
    // Return presses the default whichever button has the focus: an arrow or a Tab typed on
    // unseen never turns it into the answer that throws the typing away. The other buttons answer
    // to their Alt letter or a click.
    for (QAbstractButton* b : box.buttons())
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(push == box.defaultButton());
    if (QAbstractButton* esc = EscapeButtonOf(box))
        box.setEscapeButton(esc);
    box.setInformativeText(AnswerLine(box, req.escapeIsLater));
    // Escape and the window's close still close the box, but they are told from its buttons.
    TLaterWatch later(box);
    if (req.escapeIsLater)
        box.installEventFilter(&later);
    // The operator may be typing on when the box comes up, or have a hand on the mouse while the
    // other types: what was typed ahead answers nothing, and the box names it under the answers.
    GuardTypeAhead(&box);
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    if (later.Asked())
        return mrCancel;
    for (const Map& m : maps)
        if ((req.buttons & m.btn) && m.qt == pressed)
            return m.result;
    return pressed == QMessageBox::Ok ? mrOk : mrCancel;
}

namespace {

// Where the platform activates every window it shows all the same (a window manager that
// ignores the hint, the offscreen platform), the notice hands the activation straight back to
// the window that had it, so the keys go on there.
class TActivationReturn : public QObject {
public:
    TActivationReturn(QWidget* notice, QWidget* previous) : QObject(notice), previous_(previous) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && previous_ && previous_->isVisible() && watched == parent())
            previous_->activateWindow();
        return false;
    }

private:
    QPointer<QWidget> previous_;
};

} // namespace

QMessageBox* ShowNotice(const TMessageRequest& req, QWidget* owner)
{
    auto* box = new QMessageBox(owner);
    Fill(*box, req);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Never activated, and refused the focus by the window manager: a click on OK closes it,
    // a key never reaches it.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    if (QWidget* active = QApplication::activeWindow())
        box->installEventFilter(new TActivationReturn(box, active));
    box->show();
    return box;
}

} // namespace korval
