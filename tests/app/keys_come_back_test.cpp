// The keys come back to the field they left, as they were. A half call in real-time entry, the
// caret at its end, in its middle or over a selection; then a menu (the QSO window's menu bar
// clicked or opened with Alt+W, the main window's File menu clicked, a click on the red notice in
// the main window's strip) left with Escape, or the help opened by an F1 meant as a CQ; the
// operator types on at once, or after a second's pause. Every key goes where the focus is when it
// comes, as the window system delivers it; the QSO is finished with Tab, the report and Return,
// and the log as saved and read again holds the call as typed.
#include "logbook/windows/help_window.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

using namespace korval;
using test::Strokes;
using test::TStroke;

namespace {

constexpr int kPace = 40;  // ms a key: a contest operator's typing

std::vector<TStroke> Keys(std::initializer_list<Qt::Key> keys, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    std::vector<TStroke> s;
    for (Qt::Key k : keys)
        s.push_back(TStroke{k, 0, mods});
    return s;
}

// The rest of the QSO after the call: Tabs to the report sent, 579, Return.
std::vector<TStroke> RestOfTheQso(int tabs)
{
    std::vector<TStroke> keys;
    for (int i = 0; i < tabs; ++i)
        keys.push_back(TStroke{Qt::Key_Tab, 0, Qt::NoModifier});
    return keys + Strokes("579") + Keys({Qt::Key_Return});
}

// The operator's rhythm after the key that leaves the menu (or opens the help).
struct TRhythm {
    const char* name;
    int pauseMs;  // before he types on
};
const TRhythm kRhythms[] = {{"AtOnce", 0}, {"AfterASecond", 1000}};

// Types `first`, then after the rhythm's pause the rest, each key where the focus is.
void TypeInRhythm(const std::vector<TStroke>& first, const std::vector<TStroke>& rest, const TRhythm& rhythm)
{
    if (rhythm.pauseMs == 0) {
        test::TypeAtSpeed(first + rest, kPace);
        return;
    }
    test::TypeAtSpeed(first, kPace);
    QTest::qWait(rhythm.pauseMs);
    test::TypeAtSpeed(rest, kPace);
}

// What a field shows the operator: its text, caret and selection.
struct TFieldState {
    std::string text;
    int caret, selStart, selEnd;
    bool operator==(const TFieldState&) const = default;
};
void PrintTo(const TFieldState& s, std::ostream* os)
{
    *os << '"' << s.text << "\" caret " << s.caret << " selection " << s.selStart << ".." << s.selEnd;
}
TFieldState StateOf(TOvcBaseEntryField* f)
{
    return {f->GetAsString(), f->Engine().CaretPos(), f->Engine().SelStart(), f->Engine().SelEnd()};
}

// The half call as the operator left it, and the call it makes once "EN1ABC" is typed on.
struct THalfCall {
    const char* name;
    std::vector<TStroke> keys;  // typed into the empty call field
    const char* logged;
};
const THalfCall kHalfCalls[] = {
    {"CaretAtTheEnd", Strokes("EA8M"), "EA8MEN1ABC"},
    {"CaretInTheMiddle", Strokes("EA8M") + Keys({Qt::Key_Left, Qt::Key_Left}), "EAEN1ABC8M"},
    {"Selection", Strokes("EA8M") + Keys({Qt::Key_Left, Qt::Key_Left}, Qt::ShiftModifier), "EAEN1ABC"},
};

// How the operator got into a menu (or onto the main window) and out of it with Escape.
enum TMenuWay { mwQsoMenuBarClicked, mwAltW, mwMainFileMenuClicked, mwMainNoticeClicked };
const char* const kMenuWays[] = {"QsoMenuBarClicked", "AltW", "MainFileMenuClicked", "MainNoticeClicked"};

struct KeysComeBack : test::QsoWindowKeys {
    int tabsToReport = 0;  // Tab presses from the call field to the report sent
    TOvcBaseEntryField* Call() { return qso->Field(fCall); }
    // Real-time entry, the QSO window active, the half call typed into the call field.
    void HalfCall(const THalfCall& half)
    {
        // Every row in reach of the Tab key.
        while (qso->WindowSize() != TQSOForm::kLargestWindowSize)
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(qso));
        Key(Qt::Key_R, Qt::ControlModifier);
        ASSERT_EQ(qso->EntryMode(), emRealTime);
        ASSERT_EQ(QApplication::focusWidget(), Call());
        Second();  // the clock writes the date and time of the QSO
        // Tab presses from the call to the report sent, counted in an entry begun afresh after.
        for (tabsToReport = 0; qso->focusWidget() != qso->Control(fRsts) && tabsToReport < 30; ++tabsToReport)
            Key(Qt::Key_Tab);
        ASSERT_LT(tabsToReport, 30);
        Key(Qt::Key_R, Qt::ControlModifier);
        Second();
        ASSERT_EQ(QApplication::focusWidget(), Call());
        test::TypeAtSpeed(half.keys, kPace);
        Settle();
    }
    // The window the operator clicks is activated, as the window manager activates it.
    static void ActivateAsClicked(QWidget* window)
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static bool MenuUp() { return QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000); }
    static void ClickTitle(QMenuBar* bar, const QString& title)
    {
        for (QAction* a : bar->actions())
            if (a->text().remove(QLatin1Char('&')) == title) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "no menu " << title.toStdString();
    }
    // Into the menu (or onto the main window's notice); true when the Escape that follows has
    // something to leave.
    void Enter(TMenuWay way)
    {
        switch (way) {
        case mwQsoMenuBarClicked:
            ClickTitle(qso->MenuBar(), QStringLiteral("Station"));
            EXPECT_TRUE(MenuUp());
            break;
        case mwAltW:
            test::StrikeWhereTheFocusIs(TStroke{Qt::Key_W, 0, Qt::AltModifier});
            EXPECT_TRUE(MenuUp()) << "Alt+W opened no menu";
            break;
        case mwMainFileMenuClicked:
            ActivateAsClicked(form.get());
            ClickTitle(form->menuBar(), QStringLiteral("File"));
            EXPECT_TRUE(MenuUp());
            break;
        case mwMainNoticeClicked:
            Notice("Radio: the radio does not answer");
            ASSERT_TRUE(form->PanNotice->isVisible());
            ActivateAsClicked(form.get());
            QTest::mouseClick(form->PanNotice, Qt::LeftButton);
            EXPECT_FALSE(form->PanNotice->isVisible()) << "the click took the notice away";
            break;
        }
        Settle();
    }
};

// ---- a menu left with Escape

struct MenuLeftWithEscape : KeysComeBack, ::testing::WithParamInterface<std::tuple<int, int, int>> {};

TEST_P(MenuLeftWithEscape, TheKeysComeBackToTheFieldAsItWas)
{
    const auto [w, h, r] = GetParam();
    const TMenuWay way = static_cast<TMenuWay>(w);
    const THalfCall& half = kHalfCalls[h];
    const TRhythm& rhythm = kRhythms[r];
    Config.SetDefaultMode(mdCW);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    ASSERT_NO_FATAL_FAILURE(HalfCall(half));
    const TFieldState before = StateOf(Call());
    test::OperatorMessageBoxes boxes;

    Enter(way);
    if (rhythm.pauseMs > 0) {
        // Looked at after the pause: the field as the operator left it, the keys going to it.
        test::TypeAtSpeed(Keys({Qt::Key_Escape}), kPace);
        QTest::qWait(rhythm.pauseMs);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu was left open";
        EXPECT_EQ(qobject_cast<QMenuBar*>(QApplication::focusWidget()), nullptr) << "the menu bar kept the keys";
        EXPECT_EQ(StateOf(Call()), before);
        test::TypeAtSpeed(Strokes("EN1ABC") + RestOfTheQso(tabsToReport), kPace);
    } else {
        TypeInRhythm(Keys({Qt::Key_Escape}), Strokes("EN1ABC") + RestOfTheQso(tabsToReport), rhythm);
    }
    Settle(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu was left open";
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(qso->EntryMode(), emRealTime);

    const auto log = SavedLog();
    ASSERT_EQ(log->Count(), 2) << AllFields();
    const TQsoRecord* logged = Find(*log, half.logged);
    ASSERT_NE(logged, nullptr) << "logged instead: " << log->At(0)->Call.str() << ", " << log->At(1)->Call.str();
    EXPECT_EQ(logged->RstSent, 579);
}

std::string MenuRowName(const ::testing::TestParamInfo<std::tuple<int, int, int>>& info)
{
    return std::string(kMenuWays[std::get<0>(info.param)]) + "_" + kHalfCalls[std::get<1>(info.param)].name + "_" +
           kRhythms[std::get<2>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(WaysFieldsRhythms, MenuLeftWithEscape,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kMenuWays))),
                                            ::testing::Range(0, static_cast<int>(std::size(kHalfCalls))),
                                            ::testing::Range(0, static_cast<int>(std::size(kRhythms)))),
                         MenuRowName);

// ---- the help opened by an F1 meant as a CQ

// Special Keys on, real-time entry, PgUp and Escape (which switches Special Keys off), real-time
// entry again; F1, meant as the CQ, opens the help. The call typed on at once goes into the call
// field and is logged; typed after a second, when the help has been seen, it goes into the help's
// search line, and Escape from the help gives the keys back to the call field as it was.
struct HelpOpenedByAKey : KeysComeBack, ::testing::WithParamInterface<int> {};

TEST_P(HelpOpenedByAKey, KeysTypedBeforeItIsSeenGoToTheirField)
{
    const TRhythm& rhythm = kRhythms[GetParam()];
    Config.SetDefaultMode(mdCW);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    ASSERT_NO_FATAL_FAILURE(HalfCall(THalfCall{"Empty", {}, ""}));
    ASSERT_NO_FATAL_FAILURE(SpecialKeysOnInTheCall());
    test::OperatorMessageBoxes boxes;
    test::TypeAtSpeed(Keys({Qt::Key_PageUp, Qt::Key_Escape}), kPace);
    ASSERT_FALSE(qso->SpecialKeys()) << "Escape left Special Keys on";
    test::TypeAtSpeed({TStroke{Qt::Key_R, 0, Qt::ControlModifier}}, kPace);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    const TFieldState before = StateOf(Call());

    TypeInRhythm(Keys({Qt::Key_F1}), Strokes("PA3ABC"), rhythm);
    Settle(50);
    QPointer<THelpWindow> help = qso->findChild<THelpWindow*>();
    ASSERT_NE(help, nullptr) << "F1 opened no help";
    EXPECT_TRUE(help->TypedAhead()->isHidden()) << help->TypedAhead()->text().toStdString();
    if (rhythm.pauseMs == 0) {
        EXPECT_EQ(Call()->GetAsString(), "PA3ABC");
        EXPECT_GT(help->Guard()->HandedBack(), 0) << "the help was not up when the call was typed";
        EXPECT_TRUE(help->SearchText()->text().isEmpty());
    } else {
        EXPECT_EQ(help->Guard()->HandedBack(), 0);
        EXPECT_EQ(help->SearchText()->text(), QStringLiteral("PA3ABC")) << "the help's search line took nothing";
        EXPECT_EQ(StateOf(Call()), before);
        test::TypeAtSpeed(Keys({Qt::Key_Escape}), kPace);
        Settle(50);
        EXPECT_TRUE(!help || !help->isVisible()) << "Escape left the help up";
        EXPECT_EQ(QApplication::focusWidget(), Call());
        EXPECT_EQ(StateOf(Call()), before);
        test::TypeAtSpeed(Strokes("PA3ABC"), kPace);
    }
    test::TypeAtSpeed(RestOfTheQso(tabsToReport), kPace);
    Settle(50);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 2) << AllFields();
    EXPECT_NE(Find(*log, "PA3ABC"), nullptr) << AllFields();
}

// F1 and then Return again and again, a third of a second apart, before the call: the Returns go
// back to the QSO window with the rest (where an empty call logs nothing), none closes the help,
// and the call typed on is logged once.
TEST_F(KeysComeBack, ReturnsTypedOnAfterTheHelpGoToTheQsoWindow)
{
    Config.SetDefaultMode(mdCW);
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    ASSERT_NO_FATAL_FAILURE(HalfCall(THalfCall{"Empty", {}, ""}));
    test::OperatorMessageBoxes boxes;
    std::vector<TStroke> keys = Keys({Qt::Key_F1});
    for (int i = 0; i < 3; ++i)
        keys = keys + Keys({Qt::Key_Return});
    test::TypeAtSpeed(keys, 300);
    test::TypeAtSpeed(Strokes("PA3ABC") + RestOfTheQso(tabsToReport), kPace);
    Settle(50);
    QPointer<THelpWindow> help = qso->findChild<THelpWindow*>();
    ASSERT_NE(help, nullptr) << "F1 opened no help";
    EXPECT_TRUE(help->isVisible()) << "a Return typed on closed the help";
    // The first Return handed the keys back: the QSO window has them since.
    EXPECT_GE(help->Guard()->HandedBack(), 1);
    EXPECT_EQ(QApplication::activeWindow(), qso);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 2) << AllFields();
    EXPECT_NE(Find(*log, "PA3ABC"), nullptr) << AllFields();
}

INSTANTIATE_TEST_SUITE_P(Rhythms, HelpOpenedByAKey, ::testing::Range(0, static_cast<int>(std::size(kRhythms))),
                         [](const ::testing::TestParamInfo<int>& info) { return kRhythms[info.param].name; });

} // namespace
