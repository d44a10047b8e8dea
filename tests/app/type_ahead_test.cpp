// A pile-up operator types the next QSO before looking at the screen. The boxes the QSO window
// opens on its own (a refused post, a field's range, a prefix's pick list) come up while those
// keys are on their way: typed ahead at 30 ms a key through the real event path, each key to
// whatever has the focus when it comes, with the program's own boxes. No key typed ahead (a text
// key, or a Return in the box's first moments or right behind such keys) answers it, chooses from
// it or lands anywhere, whatever opened the box; the refused QSO stays on the screen, nothing is
// logged that the operator did not see, and no exception record is written. What the station finds on its own (a radio gone quiet or away, a
// cluster not connected) is said without a box, and the keys typed meanwhile reach the field.
#include "logbook/country_db.h"
#include "platform/windows/type_ahead_guard.h"
#include "station/windows/packet_window.h"
#include "station/windows/radio_control.h"
#include "station/windows/set_radio_frequency.h"
#include "entry/windows/ovc_numeric_field.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/station/windows/radio_window_fixture.h"
#include "grids/windows/ovc_list_box.h"
#include "logbook/windows/picklist.h"

#include <QCheckBox>
#include <QLabel>

using namespace korval;
using test::Strokes;
using test::TStroke;

namespace {

constexpr int kPace = 30;  // ms a key: a pile-up operator's typing

std::vector<TStroke> Tabs(int n)
{
    std::vector<TStroke> s;
    for (int i = 0; i < n; ++i)
        s.push_back(TStroke{Qt::Key_Tab, 0, Qt::NoModifier});
    return s;
}

const std::vector<TStroke> kReturn{TStroke{Qt::Key_Return, 0, Qt::NoModifier}};

// Types the strokes ahead and looks at the program while the box one of them opened is up, once
// every key typed ahead has come (the box runs its own event loop meanwhile); then answers the box
// with `answer` after the pause in which the operator reads it.
void TypeAheadThenAnswer(const std::vector<TStroke>& strokes, std::function<void(QWidget* modal)> look, Qt::Key answer)
{
    auto looked = std::make_shared<bool>(false);
    QTimer::singleShot(static_cast<int>(strokes.size()) * kPace + 300, Qt::PreciseTimer, qApp, [look, answer, looked] {
        QWidget* modal = QApplication::activeModalWidget();
        look(modal);
        *looked = true;
        if (!modal)
            return;
        QTest::qWait(TTypeAheadGuard::PauseMs + 100);
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, answer);
    });
    test::TypeAtSpeed(strokes, kPace);
    EXPECT_TRUE(QTest::qWaitFor([looked] { return *looked; }, 3000));
    QTest::qWait(50);
}

struct TypeAheadIntoBoxes : test::QsoWindowKeys {
    // Tab presses from the call field to the field, in the window as it is (an empty entry).
    int TabsFromCallTo(int field)
    {
        qso->Control(fCall)->setFocus();
        Settle(5);
        int n = 0;
        while (qso->focusWidget() != qso->Control(field) && n < 30) {
            QTest::keyClick(qso->focusWidget(), Qt::Key_Tab);
            ++n;
        }
        qso->Control(fCall)->setFocus();
        Settle(5);
        return n;
    }
    void RealTimeEntry()
    {
        // Every row in reach of the Tab key, as a contest operator has the window.
        while (qso->WindowSize() != TQSOForm::kLargestWindowSize)
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        qso->Action(TQSOForm::cmAddRealTime)->trigger();
        Settle();
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(qso));
    }
};

// "Bad Callsign" and "Invalid Combination of Mode and RST" at a Return, with the next QSO typed
// on behind it: the box takes none of its keys, and it stays up until a key after a pause.
TEST_F(TypeAheadIntoBoxes, ARefusedPostTakesNoKeyOfTheNextQso)
{
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdSSB)});
    RealTimeEntry();
    const int before = CurrentLog()->Count();
    test::OperatorMessageBoxes boxes;

    // The call the validator refuses, then two more QSOs typed ahead.
    bool looked = false;
    TypeAheadThenAnswer(
        Strokes("123") + kReturn + Strokes("DL2ABC") + kReturn + Strokes("K1ZZ") + kReturn,
        [&](QWidget* modal) {
            looked = true;
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr) << "the box was answered by keys typed ahead";
            EXPECT_EQ(ToWin1252(box->text()), "Bad Callsign");
            EXPECT_EQ(CurrentLog()->Count(), before) << "a QSO typed ahead was logged unseen";
            EXPECT_EQ(AllFields().find("DL2ABC"), std::string::npos) << AllFields();
            EXPECT_EQ(AllFields().find("K1ZZ"), std::string::npos) << AllFields();
        },
        Qt::Key_Return);
    EXPECT_TRUE(looked);
    // Read, answered: the refused call waits in its field to be mended.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Bad Callsign"});
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "123");
    EXPECT_EQ(qso->focusWidget(), qso->Control(fCall));
    EXPECT_EQ(CurrentLog()->Count(), before);

    // A report that does not fit the mode (59 is phone, 599 is not): OK1ABC refused, SP5XYZ typed
    // on behind it.
    RealTimeEntry();  // the refused entry given up
    ASSERT_EQ(qso->Entry().Fields.Text[fCall], "");
    const int toRsts = TabsFromCallTo(fRsts);
    ASSERT_LT(toRsts, 30) << "RST sent is out of the Tab key's reach";
    TypeAheadThenAnswer(
        Strokes("OK1ABC") + Tabs(toRsts) + Strokes("599") + kReturn + Strokes("SP5XYZ") + Tabs(toRsts) +
            Strokes("59") + kReturn,
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr) << "the box was answered by keys typed ahead";
            EXPECT_EQ(ToWin1252(box->text()), "Invalid Combination of Mode and RST");
            EXPECT_EQ(AllFields().find("SP5XYZ"), std::string::npos) << AllFields();
            EXPECT_EQ(CurrentLog()->Count(), before);
        },
        Qt::Key_Return);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "OK1ABC");
    EXPECT_EQ(qso->focusWidget(), qso->Control(fRsts)) << "the report to mend has the caret";
    EXPECT_EQ(CurrentLog()->Count(), before);

    // Mended and logged; the log as saved and read again holds it, and no QSO typed ahead.
    Type(fRsts, "59");
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto saved = SavedLog();
    ASSERT_EQ(saved->Count(), before + 1);
    const TQsoRecord* ok = Find(*saved, "OK1ABC");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->RstSent, 59);
    for (const char* lost : {"SP5XYZ", "DL2ABC", "K1ZZ", "123"})
        EXPECT_EQ(Find(*saved, lost), nullptr) << lost;
}

// A prefix the lookup does not know ("57" typed into Prefix, one Tab too few) opens the prefix
// pick list at the Return; the next call typed ahead neither searches it nor chooses a country,
// no exception record is written, and nothing is logged until the operator answers the list.
TEST_F(TypeAheadIntoBoxes, APickListOpenedByARefusedPrefixChoosesNothingTypedAhead)
{
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdSSB)});
    RealTimeEntry();
    const int before = CurrentLog()->Count();
    const int exceptions = CountryDb.ExceptionCalls->Count();
    test::OperatorMessageBoxes boxes;
    ASSERT_EQ(TabsFromCallTo(fPrefix), 1);

    bool looked = false;
    TypeAheadThenAnswer(
        Strokes("G4XYZ") + Tabs(1) + Strokes("57") + kReturn + Strokes("DL2ABC") + kReturn,
        [&](QWidget* modal) {
            looked = true;
            auto* list = qobject_cast<TPicklist*>(modal);
            ASSERT_NE(list, nullptr) << "the pick list was answered by keys typed ahead";
            EXPECT_EQ(CountryDb.ExceptionCalls->Count(), exceptions);
            EXPECT_EQ(CurrentLog()->Count(), before);
            EXPECT_EQ(AllFields().find("DL2ABC"), std::string::npos) << AllFields();
        },
        Qt::Key_Escape);
    EXPECT_TRUE(looked);
    // Cancelled once read: nothing logged, the prefix waits to be mended.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(CountryDb.ExceptionCalls->Count(), exceptions);
    EXPECT_EQ(CurrentLog()->Count(), before);
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "G4XYZ");
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();

    // The operator gives the QSO up and starts the next one: its keys go into the call field.
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(qso->focusWidget(), qso->Control(fCall));
    test::TypeAtSpeed(Strokes("K9FD"), kPace);
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "K9FD");
    EXPECT_EQ(qso->Entry().Fields.Text[fPrefix], "K");  // the call's country, none of its keys
}

// "Valid range is 0..40": a report typed into Zone (the window made taller, so the Tab key reaches
// Zone), the next call typed on behind it.
TEST_F(TypeAheadIntoBoxes, ARangeRefusalTakesNoKeyTypedAhead)
{
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 3, mdSSB)});
    RealTimeEntry();
    const int toZone = TabsFromCallTo(fZone);
    ASSERT_LT(toZone, 30);
    const int before = CurrentLog()->Count();
    test::OperatorMessageBoxes boxes;

    bool looked = false;
    TypeAheadThenAnswer(
        Strokes("JA1XYZ") + Tabs(toZone) + Strokes("599") + kReturn + Strokes("VK2DX") + kReturn,
        [&](QWidget* modal) {
            looked = true;
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr) << "the box was answered by keys typed ahead";
            EXPECT_EQ(ToWin1252(box->text()), "Valid range is 0..40");
            EXPECT_EQ(AllFields().find("VK2DX"), std::string::npos) << AllFields();
            EXPECT_EQ(CurrentLog()->Count(), before);
        },
        Qt::Key_Return);
    EXPECT_TRUE(looked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(CurrentLog()->Count(), before);
    EXPECT_EQ(qso->Entry().Fields.Text[fCall], "JA1XYZ");
}

// ---- what the station finds while the operator types

struct StationWhileTyping : test::RadioWindowFixture {
    std::unique_ptr<TMainForm> form;
    TQSOForm* qso = nullptr;

    void SetUp() override
    {
        RadioWindowFixture::SetUp();
        std::filesystem::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config.SetWarnUnsavedQso(false);
        Config.SetUserLevel(3);
        Config.SetRadioPollInterval(300);
    }
    void TearDown() override
    {
        form.reset();
        FreeCurrentLog();
        RadioWindowFixture::TearDown();
    }
    void StartWithRadio()
    {
        test::TKenwoodSim& radio = StartSim<test::TKenwoodSim>("Kenwood TS-590S");
        radio.freqHz = 7030000;
        radio.modeCode = 3;
        Config.SetRadioRetries(1);
        form = test::StartMainForm(TMainFormEnv{});
        qso = form->QsoForm();
        ASSERT_NE(qso, nullptr);
        ASSERT_NE(Radio(), nullptr);
        qso->Action(TQSOForm::cmAddRealTime)->trigger();
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(qso));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qso->Entry().GetBand() == 3; }, 5000));
        // Into the note, where a long text is typed.
        QWidget* note = qso->Control(fNote);
        while (!note->isEnabled())
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        QTest::mouseClick(note, Qt::LeftButton);
        QTest::qWait(20);
    }
};

// The radio stops answering while a note is typed, or its cable is pulled: "Radio timed out"
// and "Radio connection lost" come in the main window's notice panel, and every key typed
// meanwhile lands in the note.
TEST_F(StationWhileTyping, ARadioThatFailsIsSaidWithoutTakingAKey)
{
    StartWithRadio();
    if (HasFailure())
        return;
    test::OperatorMessageBoxes boxes;
    sim->silent = true;
    const std::string text = "op K1ZZA test of the notice while the radio times out and more is typed";
    // 90 ms a key: the tries of the silent radio run out in the middle of it.
    test::TypeAtSpeed(Strokes(text.c_str()), 90);
    ASSERT_TRUE(test::SpinUntil([] { return Radio() == nullptr; }, 8000)) << "the radio did not time out";
    EXPECT_EQ(qso->Entry().Fields.Text[fNote], text) << "a key typed meanwhile went elsewhere";
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
    EXPECT_TRUE(form->PanNotice->isVisible());
    EXPECT_EQ(form->PanNotice->text().toStdString(), "Radio timed out - Radio interface has been disabled");
    EXPECT_EQ(form->FlipRadio1->text().toStdString(), "Start Radio");
    EXPECT_TRUE(qso->isActiveWindow()) << "the keys still go to the QSO window";

    // Started again, then the cable pulled (the pseudo-terminal's other end gone).
    sim->silent = false;
    form->FlipRadio1->trigger();
    ASSERT_TRUE(test::SpinUntil([] { return Radio() != nullptr; }));
    EXPECT_TRUE(test::SpinUntil([&] { return !form->PanNotice->isVisible(); }, 2000));
    sim->Stop();
    ::close(master);
    master = -1;
    test::TypeAtSpeed(Strokes(" and on"), 90);
    ASSERT_TRUE(test::SpinUntil([] { return Radio() == nullptr; }, 8000));
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
    EXPECT_NE(form->PanNotice->text().toStdString().find(RadioConnectionLostText), std::string::npos)
        << form->PanNotice->text().toStdString();
}

// Radio > Set Frequency: Split clicked with the mouse, a change the radio refuses. "Radio error
// number 12" comes from the window's timer once the radio has said no, a moment after the click,
// while the other hand types the next call on: a box that came at a click is guarded as any
// other. The keys answer nothing and are named on the box.
TEST_F(StationWhileTyping, ARadioRefusalThatComesAtAClickTakesNoKeyTypedOn)
{
    test::TIcomSim& radio = StartSim<test::TIcomSim>("Icom IC-7300");
    radio.freqHz = 14025000;
    radio.Refuse(0x05);  // the frequency: NG
    form = test::StartMainForm(TMainFormEnv{});
    ASSERT_NE(Radio(), nullptr);
    form->SetFrequency1->trigger();
    auto* setFrequency = form->findChild<TSetRadioFrequency*>();
    ASSERT_NE(setFrequency, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(setFrequency));
    test::Spin(300);
    test::OperatorMessageBoxes boxes;

    // The call typed on from the moment the box shows; a look once it has come; then the box
    // read and answered.
    QPointer<QMessageBox> box;
    bool upAtLook = false, answered = false;
    QString dropped;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (box || !(box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())))
            return;
        watch.stop();
        const auto keys = Strokes("DL1ABC") + kReturn;
        for (std::size_t i = 0; i < keys.size(); ++i)
            QTimer::singleShot(kPace * static_cast<int>(i + 1), Qt::PreciseTimer, box, [s = keys[i]] {
                if (QWindow* target = QGuiApplication::focusWindow())
                    s.ch ? QTest::keyClick(target, s.ch) : QTest::keyClick(target, s.key);
            });
        QTimer::singleShot(kPace * static_cast<int>(keys.size()) + 300, Qt::PreciseTimer, box, [&] {
            upAtLook = true;
            dropped = test::DroppedLineOf(box);
            QTest::qWait(TTypeAheadGuard::FirstMomentsMs + 500);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            answered = true;
        });
    });
    watch.start(2);
    QTest::mouseClick(setFrequency->F_Split, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Radio error number 12\rPress Help for details"});
    EXPECT_TRUE(upAtLook) << "the box was answered by keys typed on";
    EXPECT_EQ(dropped.toStdString(), "Not taken, typed ahead: DL1ABC \u23CE");
    EXPECT_EQ(radio.freqHz, 14025000);
}

} // namespace
