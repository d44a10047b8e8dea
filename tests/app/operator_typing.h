#pragma once
// The operator's keyboard at speed: strokes typed at a fixed pace into whatever window has the
// focus when each stroke comes, as the window system delivers them, and the program's real
// message boxes, which the keys typed meanwhile answer (or do not) as they would at the desk.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/message_dlg.h"
#include "platform/windows/message_box.h"
#include "platform/windows/win1252.h"

namespace korval::test {

// One key as the operator strikes it: a character of a text, or a key with its modifiers; pauseMs
// is how much longer than his pace he waits before it (he listens, he reads a box).
struct TStroke {
    Qt::Key key = Qt::Key_unknown;
    char ch = 0;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    int pauseMs = 0;
};

inline std::vector<TStroke> Strokes(const char* text)
{
    std::vector<TStroke> s;
    for (const char* c = text; *c; ++c)
        s.push_back(TStroke{Qt::Key_unknown, *c, Qt::NoModifier});
    return s;
}
inline std::vector<TStroke> operator+(std::vector<TStroke> a, const std::vector<TStroke>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline std::vector<TStroke> operator+(std::vector<TStroke> a, Qt::Key key)
{
    a.push_back(TStroke{key, 0, Qt::NoModifier});
    return a;
}
// The strokes, the first of them after a pause of ms.
inline std::vector<TStroke> After(int ms, std::vector<TStroke> s)
{
    if (!s.empty())
        s.front().pauseMs += ms;
    return s;
}

// One stroke as the window system delivers it: to the window that has the focus, else to the
// active window; lost when there is neither.
inline void StrikeWhereTheFocusIs(const TStroke& s)
{
    QWindow* target = QGuiApplication::focusWindow();
    if (!target && QApplication::activeWindow())
        target = QApplication::activeWindow()->windowHandle();
    // In the moment between a box's showing and its activation no window has the focus: the
    // desktop hands the key to the box that is coming up, so the key goes there, not nowhere.
    if (!target && QApplication::activeModalWidget())
        target = QApplication::activeModalWidget()->windowHandle();
    if (!target)
        return;
    if (s.ch)
        QTest::keyClick(target, s.ch, s.mods);
    else
        QTest::keyClick(target, s.key, s.mods);
}

// Types the strokes msPerKey apart (and their pauses) into the window that has the focus at each
// stroke (a box that came up in between takes the strokes that follow, as on the desk). Every stroke has a timer of
// its own, so the strokes keep coming while a box opened by an earlier one waits for its answer.
// The program runs its event loop meanwhile as it does at the desk, idle times included, and
// for one more stroke's time after the last.
inline void TypeAtSpeed(const std::vector<TStroke>& strokes, int msPerKey)
{
    auto struck = std::make_shared<std::size_t>(0);
    QEventLoop loop;
    int at = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const TStroke s = strokes[i];
        at += s.pauseMs;
        // Precise timers: a coarse one (Qt's choice from two seconds on) may fire a later stroke
        // before an earlier one.
        QTimer::singleShot(at, Qt::PreciseTimer, qApp, [s, struck] {
            ++*struck;
            StrikeWhereTheFocusIs(s);
        });
        at += msPerKey;
    }
    QTimer::singleShot(at, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(*struck, strokes.size()) << "strokes left untyped";
}

// The program's own message boxes, shown as the operator meets them: nothing answers them but
// the keys and clicks of the test. A box nobody answers is closed after a while, so that a test
// of a fault fails instead of waiting for ever. Records the text of every box. With
// handBackActivation, a box gone gives the activation back to the window that had it a moment
// after the program has acted on its answer, as a window manager does (offscreen nothing does).
class OperatorMessageBoxes {
public:
    explicit OperatorMessageBoxes(bool handBackActivation = false)
    {
        previous_ = SetMessageHandler([this, handBackActivation](const TMessageRequest& req) {
            texts_.push_back(req.text);
            QString text = FromWin1252(req.text);
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            QTimer::singleShot(5000, &alive_, [this, text] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box && box->text() == text) {
                    ++unanswered_;
                    box->reject();
                }
            });
            QPointer<QWidget> active = QApplication::activeWindow();
            const int answer = ShowMessageBox(req);
            // The window manager's word comes after the box's answer has been acted on.
            if (handBackActivation && active)
                QTimer::singleShot(20, active, [active] {
                    if (!QApplication::activeWindow() && !QApplication::activeModalWidget())
                        active->activateWindow();
                });
            return answer;
        });
    }
    ~OperatorMessageBoxes() { SetMessageHandler(previous_); }
    OperatorMessageBoxes(const OperatorMessageBoxes&) = delete;
    OperatorMessageBoxes& operator=(const OperatorMessageBoxes&) = delete;
    const std::vector<std::string>& texts() const { return texts_; }
    // How many boxes nothing the operator did answered (closed after a while).
    int unanswered() const { return unanswered_; }

private:
    TMessageHandler previous_;
    std::vector<std::string> texts_;
    int unanswered_ = 0;
    QObject alive_;  // the closing of a box left up ends with these boxes, not in a later test
};

// The line on which a box names the keys it did not take ("Not taken, typed ahead: ..."), with
// the breaks it may take inside a long run of keys taken out; empty while it took every key.
inline QString DroppedLineOf(const QMessageBox* box)
{
    for (QString line : box->informativeText().split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Not taken"))) {
            line.remove(QChar(0x200B));
            return line;
        }
    return {};
}

// The line on which a box says how it is answered ("Answer: Return = OK, ...").
inline QString AnswerLineOf(const QMessageBox* box)
{
    for (const QString& line : box->informativeText().split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Answer:")))
            return line;
    return {};
}

// The message boxes of the program that are up without holding the operator's keys: shown, not
// modal, and not the window the keys go to. Their texts, line breaks as "\r".
inline std::vector<std::string> NoticesUp()
{
    std::vector<std::string> texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !box->isModal() &&
                                                        !box->isActiveWindow())
            texts.push_back(ToWin1252(box->text().replace(QLatin1Char('\n'), QLatin1Char('\r'))));
    return texts;
}

} // namespace korval::test
