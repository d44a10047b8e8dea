// File > Exit and File > Close with a QSO being typed: the log (or the program) is going away and
// nothing can be typed on later, so the QSO is asked about whatever "Warn if QSO not saved" says
// (default Preferences: off). The operator answers at his rhythms, straight on, after a pause of a
// second, Return again and again, through the program's own boxes: Return keeps what he typed
// (the QSO is logged, then the log saved), Escape keeps the program running with the call still
// in the entry. The log is checked as saved and read again.
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

#include <QElapsedTimer>

using namespace korval;
using test::Strokes;
using test::TStroke;

namespace {

constexpr TStroke kReturn{Qt::Key_Return, 0, Qt::NoModifier};
constexpr TStroke kEscape{Qt::Key_Escape, 0, Qt::NoModifier};

// A key struck so many ms after the first box showed.
struct TTimedKey {
    int at;
    TStroke key;
};

std::vector<TTimedKey> Every(int ms, int count, TStroke key)
{
    std::vector<TTimedKey> keys;
    for (int i = 1; i <= count; ++i)
        keys.push_back({i * ms, key});
    return keys;
}

struct TCloseRhythm {
    const char* name;
    bool exit;                   // File > Exit; else File > Close
    std::vector<TTimedKey> keys;
    bool goes;                   // the program (File > Exit) or the log (File > Close) went
};

const TCloseRhythm kRhythms[] = {
    {"ExitReturnAfterASecondEach", true, {{1000, kReturn}, {2000, kReturn}}, true},
    // The first Return comes in the box's first moments: dropped and named; the next ones answer.
    {"ExitReturnStraightOnThenAfterASecond", true, {{35, kReturn}, {1100, kReturn}, {2200, kReturn}}, true},
    {"ExitReturnAgainAndAgain", true, Every(300, 10, kReturn), true},
    {"ExitEscapeAfterASecond", true, {{1000, kEscape}}, false},
    {"ExitEscapeStraightOnThenAfterASecond", true, {{35, kEscape}, {1100, kEscape}}, false},
    {"CloseReturnAfterASecondEach", false, {{1000, kReturn}, {2000, kReturn}}, true},
    {"CloseReturnAgainAndAgain", false, Every(300, 10, kReturn), true},
    {"CloseEscapeAfterASecond", false, {{1000, kEscape}}, false},
};

void PrintTo(const TCloseRhythm& r, std::ostream* os) { *os << r.name; }

class ClosingAsksAboutTheTypedQso : public test::QsoWindowKeys, public ::testing::WithParamInterface<TCloseRhythm> {
protected:
    // Clicks File and the command in the main window's menu bar, plays the keys from the moment the
    // first box shows, and waits a while after the last one.
    void RunCommand(QAction* command, const std::vector<TTimedKey>& keys)
    {
        QElapsedTimer clock;
        bool started = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (started || !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                return;
            started = true;
            clock.start();
            for (const TTimedKey& k : keys)
                QTimer::singleShot(k.at, Qt::PreciseTimer, &watch, [s = k.key] { test::StrikeWhereTheFocusIs(s); });
        });
        watch.start(2);
        form->raise();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_NO_FATAL_FAILURE(test::ClickMenuBarItem(form->menuBar(), QStringLiteral("&File"), command));
        const int last = keys.empty() ? 0 : keys.back().at;
        EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, 3000)) << "no box came";
        QTest::qWait(last + 1000);
        watch.stop();
    }
};

} // namespace

TEST_P(ClosingAsksAboutTheTypedQso, TheOperatorsAnswerDecides)
{
    const TCloseRhythm& rhythm = GetParam();
    ASSERT_FALSE(Config.WarnUnsavedQso());
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    test::TypeAtSpeed(Strokes("G4XYZ") + Qt::Key_Tab, 35);
    ASSERT_EQ(qso->Entry().Fields.Text[fCall], "G4XYZ");

    test::OperatorMessageBoxes boxes;
    RunCommand(rhythm.exit ? form->Exit1 : form->Close1, rhythm.keys);
    const std::vector<std::string> asked = boxes.texts();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], "Save the QSO you just added?");
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "a box is still up";

    if (rhythm.goes) {
        ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked);
        EXPECT_EQ(asked[1].rfind("The log has changed. Save it?", 0), 0u) << asked[1];
        EXPECT_EQ(CurrentLog(), nullptr) << "the log closed";
        if (rhythm.exit) {
            EXPECT_FALSE(form->isVisible()) << "the program ended";
        }
        qso = nullptr;
    } else {
        EXPECT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(form->QsoForm(), qso) << "the program and its log go on";
        EXPECT_EQ(qso->EntryMode(), emRealTime);
        EXPECT_EQ(qso->Field(fCall)->GetEditString(), "G4XYZ") << "the QSO being typed is still there";
        EXPECT_EQ(CurrentLog()->Count(), 1) << "nothing was logged";
    }

    TQsoData back(file);
    ScopedMessageRecorder quiet;
    ASSERT_TRUE(LoadLogFileInto(back, file, true, 3));
    EXPECT_EQ(Find(back, "G4XYZ") != nullptr, rhythm.goes) << "G4XYZ in the log as saved";
    EXPECT_NE(Find(back, "W1AW"), nullptr);
    if (!rhythm.goes) {
        test::RealMessageBoxes atEnd(mrNo);
        form.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Rhythms, ClosingAsksAboutTheTypedQso, ::testing::ValuesIn(kRhythms),
                         [](const auto& info) { return std::string(info.param.name); });
