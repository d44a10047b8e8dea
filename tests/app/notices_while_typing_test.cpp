// What the program has to say on its own account while the operator types at contest speed: the
// CW keyboard's notice of a missing keying line or sound device, a missing sound device found by
// an announcement, and a crash backup that cannot be written. Keys are typed 90 ms apart into whatever window has the focus, the program's real
// message boxes come up as they would at the desk, and every key must land where it was aimed.
#include "comms/com_port_map.h"
#include "station/windows/morse_dialog.h"
#include "station/windows/morse_kb.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <pty.h>
#include <unistd.h>

using namespace korval;
using test::QsoWindowKeys;
using test::Strokes;
namespace fs = std::filesystem;

namespace {

constexpr int kMsPerKey = 90;
constexpr const char* kMissingSound = "korval_missing_sound_device";

struct NoticesWhileTyping : QsoWindowKeys {
    int master = -1, slave = -1;  // the radio's port, when the keyer keys its DTR line

    void TearDown() override
    {
        TMorseKb::CloseWindow();
        QsoWindowKeys::TearDown();
        if (master >= 0) {
            TComPortMap::SetFolder("");
            ::close(master);
            ::close(slave);
        }
    }
    // The keyer keys the DTR line of the radio's port, COM3 (a pseudo-terminal).
    void KeyingLineOnDtr()
    {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        test::WriteAll(home.file("COMPORTS.INI"), std::string("COM3=") + ttyname(slave) + "\n");
        TComPortMap::SetFolder(home.path()); // as the program does at its start
        Config.SetCwKeyingInterface(5);
        Config.SetRadioComPort(3);
    }
    // The keyer slow enough that what was typed stands whole in its buffer while the first
    // letter goes out; a home without a sound device.
    void SlowKeyerWithoutSound()
    {
        soundDevice = kMissingSound;
        Config.SetOwnCall("K1KOR");
        Config.SetCwCharWpm(5);
        Config.SetCwSpacingWpm(5);
    }
    // Station > CW Keyboard from the QSO window.
    TMorseKb* OpenCwKeyboard()
    {
        qso->Action(TQSOForm::cmCwKeyboard)->trigger();
        TMorseKb* kb = TMorseKb::Instance();
        EXPECT_NE(kb, nullptr);
        if (kb) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(kb));
        }
        return kb;
    }
    static QLabel* Notice(TMorseKb* kb) { return kb->findChild<QLabel*>(QStringLiteral("KbNotice")); }
    static std::string Buffer()
    {
        TMorseSender* sender = MorseSender();
        return sender ? sender->BufferText() : "(no CW sender)";
    }
    static int QsosIn(const std::string& file)
    {
        TQsoData log(file);
        ScopedMessageRecorder quiet;
        return LoadLogFileInto(log, file, true, 3) ? log.Count() : -1;
    }
};

// ---- the CW keyboard

// A new home has no keying line; a home with one keys the radio port's DTR line (a pseudo-
// terminal here). Neither has a sound device. "cq dl9xyz" typed at contest speed goes into the
// send buffer whole, with no box coming up to take keys; what keeps the text from being keyed or
// heard stands in the keyboard window's notice line from the start, and goes once the setup
// changes (the side tone turned off in CW Parameters).
struct CwTypingCase {
    const char* name;
    bool keyingLine;
};
struct CwKeyboardAtSpeed : NoticesWhileTyping, ::testing::WithParamInterface<CwTypingCase> {};

TEST_P(CwKeyboardAtSpeed, EveryKeyGoesIntoTheBufferAndTheNoticeStandsInTheWindow)
{
    SlowKeyerWithoutSound();
    if (GetParam().keyingLine)
        KeyingLineOnDtr();
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    TMorseKb* kb = OpenCwKeyboard();
    ASSERT_NE(kb, nullptr);
    ASSERT_EQ(MorseSender()->HasKeyLine(), GetParam().keyingLine);
    ASSERT_TRUE(QTest::qWaitForWindowActive(kb));

    test::OperatorMessageBoxes boxes;
    test::TypeAtSpeed(Strokes("cq dl9xyz"), kMsPerKey);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(Buffer(), "CQ DL9XYZ");
    EXPECT_TRUE(kb->isActiveWindow()) << "the keys still go to the keyboard";

    QLabel* notice = Notice(kb);
    ASSERT_NE(notice, nullptr) << "no notice line in the CW keyboard";
    EXPECT_TRUE(notice->isVisible());
    const std::string said = ToWin1252(notice->text().replace(QLatin1Char('\n'), QLatin1Char('\r')));
    EXPECT_EQ(said.find(TMorseKb::NoKeyLineText) != std::string::npos, !GetParam().keyingLine) << said;
    EXPECT_NE(said.find(std::string("No sound device: ") + kMissingSound), std::string::npos) << said;

    // The operator turns the side tone off: the sound device is no longer wanted, and said no more.
    test::WithModal<TMorseDialog>(
        [kb] {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), kb->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(kb, &menu);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(kb->FormPopUp));
            QTest::mouseClick(kb->FormPopUp, Qt::LeftButton, {}, kb->FormPopUp->actionGeometry(kb->Settings1).center());
        },
        [](TMorseDialog& d) {
            EXPECT_TRUE(d.F_SideTone->isChecked());
            QTest::mouseClick(d.F_SideTone, Qt::LeftButton);
            QTest::mouseClick(d.OkBtn, Qt::LeftButton);
        });
    Settle(250);
    if (GetParam().keyingLine) {
        EXPECT_FALSE(notice->isVisible()) << notice->text().toStdString();
    } else {
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(ToWin1252(notice->text().replace(QLatin1Char('\n'), QLatin1Char('\r'))), TMorseKb::NoKeyLineText);
    }
}

INSTANTIATE_TEST_SUITE_P(NoLineAndDtrLine, CwKeyboardAtSpeed,
                         ::testing::Values(CwTypingCase{"NoKeyingLine", false}, CwTypingCase{"KeyingLine", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Real-time entry with Special Keys CW/RTTY on a new home: a call, F2 and Enter typed at contest
// speed. F2 sends its macro, and the Enter logs the QSO at once: nothing came up to take it.
TEST_F(NoticesWhileTyping, EnterAfterF2LogsTheQsoAtOnce)
{
    SlowKeyerWithoutSound();
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    TMorseKb* kb = OpenCwKeyboard();
    ASSERT_NE(kb, nullptr);
    ASSERT_NO_FATAL_FAILURE(SpecialKeysOnInTheCall());

    test::OperatorMessageBoxes boxes;
    test::TypeAtSpeed(Strokes("dl9xyz") + Qt::Key_F2 + Qt::Key_Return, kMsPerKey);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(Buffer(), "DL9XYZ DE K1KOR 599  ");
    EXPECT_EQ(CurrentLog()->Count(), 2) << "the Enter logged the QSO";
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "") << "a new entry";
    ASSERT_NE(Notice(kb), nullptr);
    EXPECT_TRUE(Notice(kb)->isVisible());
    TMorseKb::CloseWindow();
    const auto log = SavedLog();
    EXPECT_NE(Find(*log, "DL9XYZ"), nullptr);
}

// The notice of a German desktop's missing sound device, in a CW keyboard made narrow: it wraps,
// and the window grows tall enough to show every line of it.
TEST_F(NoticesWhileTyping, TheCwKeyboardsNoticeWrapsAndIsShownWhole)
{
    SlowKeyerWithoutSound();
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    TMorseKb* kb = OpenCwKeyboard();
    ASSERT_NE(kb, nullptr);
    QLabel* notice = Notice(kb);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    for (int width : {420, 250, 160}) {
        kb->resize(width, 60);
        Settle(50);
        const std::string at = std::to_string(width) + " pixels wide";
        EXPECT_GE(notice->height(), notice->heightForWidth(notice->width())) << at << ": lines cut off";
        EXPECT_LE(notice->geometry().bottom(), kb->rect().bottom()) << at;
        EXPECT_LE(notice->geometry().right(), kb->rect().right()) << at;
    }
}

// A sound device found missing by the station's own threads, here by the side tone of a spot
// announced in Morse (the CW keyboard never opened, so nobody asked before): said in a notice
// that takes no keys, whenever it comes. The call typed on lands whole in the call field.
TEST_F(NoticesWhileTyping, AMissingSoundDeviceFoundByAnAnnouncementTakesNoKeys)
{
    soundDevice = kMissingSound;
    Config.SetAnnounceLevel(4);
    Config.SetAnnounceContent(1);
    test::OperatorMessageBoxes boxes;
    ASSERT_NE(StartWithSpots({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)},
                             "DX de W3LPL:     14025.0  DL1ZZZ       CW up 2                        1140Z\r\n"),
              nullptr);
    Key(Qt::Key_R, Qt::ControlModifier);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    test::TypeAtSpeed(Strokes("dl9xyz"), kMsPerKey);
    // Said in red in the main window's notice panel, with no window of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->PanNotice->isVisible(); }, 5000));
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_TRUE(test::NoticesUp().empty()) << ::testing::PrintToString(test::NoticesUp());
    const std::string said = ToWin1252(form->PanNotice->toolTip().replace(QLatin1Char('\n'), QLatin1Char('\r')));
    EXPECT_EQ(said.rfind(std::string("No sound device: ") + kMissingSound, 0), 0u) << said;
    EXPECT_EQ(QString::fromStdString(qso->Field(fCall)->GetAsString()).toUpper(), QStringLiteral("DL9XYZ"));
    EXPECT_TRUE(qso->isActiveWindow());
}

// ---- the crash backup

// A home whose crash backup cannot be written (a folder stands in its place). QSOs logged one
// after the other with Enter at contest speed all land in the log: the failure is said in red in
// the main window's notice panel, with no window of its own, and by the disk panel, "Modified" in
// red with the reason in its tip, until a backup succeeds again, which takes the notice away; a
// later failure is said once more, and a notice clicked away is not put up again at every QSO.
// File > Backup, asked by the operator, answers in a box.
TEST_F(NoticesWhileTyping, AFailingCrashBackupIsANoticeThatTakesNoKeys)
{
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    const std::string backup = home.file("KORVAL.KVB");
    const std::string failure = "The crash backup could not be written to " + backup + "\r";
    fs::create_directory(backup);
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emRealTime);
    qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
    Settle();

    test::OperatorMessageBoxes boxes;
    test::TypeAtSpeed(Strokes("dl1aaa") + Qt::Key_Return + Strokes("dl2bbb") + Qt::Key_Return + Strokes("dl3ccc") +
                          Qt::Key_Return,
                      kMsPerKey);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_TRUE(test::NoticesUp().empty()) << ::testing::PrintToString(test::NoticesUp());
    EXPECT_EQ(CurrentLog()->Count(), 4) << "every QSO typed was logged";
    EXPECT_TRUE(qso->isActiveWindow());
    EXPECT_EQ(test::NoticePanelText(*form).rfind(failure, 0), 0u) << test::NoticePanelText(*form);
    EXPECT_EQ(form->PanDisk->text(), QStringLiteral("Modified"));
    EXPECT_TRUE(test::DiskPanelRed(*form));
    EXPECT_TRUE(form->PanDisk->toolTip().contains(QString::fromStdString(backup))) << form->PanDisk->toolTip().toStdString();

    // The operator clicks the notice away: the next QSO, failing alike, leaves it away, and the
    // disk panel goes on saying it.
    QTest::mouseClick(form->PanNotice, Qt::LeftButton);
    test::TypeAtSpeed(Strokes("dl4ddd") + Qt::Key_Return, kMsPerKey);
    EXPECT_EQ(CurrentLog()->Count(), 5);
    EXPECT_EQ(test::NoticePanelText(*form), "");
    EXPECT_TRUE(test::DiskPanelRed(*form));

    // Room for the backup again: the next QSO is backed up, and the panels say so.
    fs::remove(backup);
    test::TypeAtSpeed(Strokes("dl5eee") + Qt::Key_Return, kMsPerKey);
    EXPECT_EQ(form->PanDisk->text(), QStringLiteral("Modified"));
    EXPECT_FALSE(test::DiskPanelRed(*form));
    EXPECT_FALSE(form->PanDisk->toolTip().contains(QString::fromStdString(backup)));
    EXPECT_EQ(QsosIn(backup), 6);

    // Failing again: said once more; a backup that succeeds takes the notice away.
    fs::remove(backup);
    fs::create_directory(backup);
    test::TypeAtSpeed(Strokes("dl6fff") + Qt::Key_Return, kMsPerKey);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(CurrentLog()->Count(), 7);
    EXPECT_EQ(test::NoticePanelText(*form).rfind(failure, 0), 0u) << test::NoticePanelText(*form);
    {
        test::RealMessageBoxes asked;
        form->Backup1->trigger();
        test::Spin(50); // the backup runs at the next idle time
        ASSERT_EQ(asked.texts().size(), 1u);
        EXPECT_EQ(asked.texts()[0].rfind(failure, 0), 0u) << asked.texts()[0];
    }
    fs::remove(backup);
    form->Backup1->trigger();
    test::Spin(50);
    EXPECT_EQ(test::NoticePanelText(*form), "");
    EXPECT_FALSE(test::DiskPanelRed(*form));
    EXPECT_EQ(QsosIn(backup), 7);
    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 7);
    for (const char* call : {"DL1AAA", "DL2BBB", "DL3CCC", "DL4DDD", "DL5EEE", "DL6FFF"})
        EXPECT_NE(Find(*log, call), nullptr) << call;
}

} // namespace
