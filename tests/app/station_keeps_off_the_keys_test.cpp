// What the station does on its own while the operator types QSOs: a talk line from the cluster, a
// send buffer filled by the function keys, a menu left with Escape, a cluster that drops the
// connection, a radio that stops answering under one of its windows' boxes. Keys are typed at
// contest speed into whatever window has the focus when each comes, the program's real boxes come
// up as they would at the desk, and the log is saved and read back.
#include "comms/com_port_map.h"
#include "entry/ovc_intl.h"
#include "entry/windows/ovc_intl_locale.h"
#include "entry/windows/ovc_numeric_field.h"
#include "station/windows/morse_kb.h"
#include "station/windows/packet_window.h"
#include "station/windows/radio_control.h"
#include "station/windows/select_ip_addr.h"
#include "station/windows/set_radio_frequency.h"
#include "station/windows/talk_window.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/loopback_server.h"
#include "tests/station/windows/radio_window_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <atomic>

using namespace korval;
using test::Strokes;
using test::TStroke;
namespace fs = std::filesystem;

namespace {

constexpr int kPace = 40;  // ms a key: contest speed

std::vector<TStroke> Keys(std::initializer_list<Qt::Key> keys)
{
    std::vector<TStroke> s;
    for (Qt::Key k : keys)
        s.push_back(TStroke{k, 0, Qt::NoModifier});
    return s;
}

// A cluster node served by the test: it greets, sends `line` once told to, and drops the
// connection once told to (the next connection is served the same way).
struct TScriptedCluster {
    explicit TScriptedCluster(int connections = 1)
        : server(connections, [this](int fd, int) {
              test::TLoopServer::Send(fd, "K1KOR de GB7DXC >\r\n");
              while (!done && !drop) {
                  if (send.exchange(false))
                      test::TLoopServer::Send(fd, line);
                  char buf[256];
                  (void)::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
              drop = false;
          })
    {
    }
    ~TScriptedCluster() { done = true; }

    std::atomic<bool> send{false}, drop{false}, done{false};
    std::string line;
    test::TLoopServer server;
};

struct StationKeepsOffTheKeys : test::QsoWindowKeys {
    test::TQtQueue queue;  // the ports' deliveries run in the event loop, as in the program

    // The program started with its packet terminal on the test's cluster (telnet), connected
    // through the terminal's pop-up menu as the operator connects.
    TPacketW* StartConnected(TScriptedCluster& cluster)
    {
        TPortSettings packet = Config.PacketPort();
        packet.SetTerminalKind(2);
        packet.SetComPort(9);
        Config.SetPortSettings(0, packet);
        test::WriteAll(home.file("SAVE/KORVAL.TCP"), "Loopback cluster,127.0.0.1:" + cluster.server.Port() + "\r\n");
        Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
        TPacketW* packet_ = form->Terminals() ? form->Terminals()->PacketWindow() : nullptr;
        if (!packet_) {
            ADD_FAILURE() << "no packet terminal";
            return nullptr;
        }
        Connect(packet_);
        return packet_;
    }
    static void Connect(TPacketW* packet)
    {
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TSelectIPAddr*>(QApplication::activeModalWidget())) {
                d->LB->setCurrentRow(0);
                d->BtnOK->click();
            }
        });
        packet->MenuItem(QStringLiteral("Internet connection"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([packet] { return HasLine(packet, "K1KOR de GB7DXC >"); }, 8000));
    }
    static bool HasLine(TPacketW* packet, const std::string& text)
    {
        for (const auto& l : packet->Lines().Lines())
            if (l.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Real-time entry in the QSO window, the caret in the call field, the window active.
    void RealTimeEntry()
    {
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(qso));
        Key(Qt::Key_R, Qt::ControlModifier);
        ASSERT_EQ(qso->EntryMode(), emRealTime);
        qso->Control(fCall)->setFocus(Qt::OtherFocusReason);
        Settle();
    }
};

// ---- a talk line

// "TO ALL DE K1XYZ ..." comes from the cluster while a QSO is typed, with Talk messages "List in
// Window" (2) and "Beep & show window" (3): the talk window comes up with the line (in front with
// 3) but the keys stay in the QSO window, and every QSO typed is logged whole.
struct TalkCase {
    const char* name;
    int action;
};
struct TalkLineWhileTyping : StationKeepsOffTheKeys, ::testing::WithParamInterface<TalkCase> {};

TEST_P(TalkLineWhileTyping, TheTalkWindowComesUpAndTheQsoKeepsTheKeys)
{
    Config.SetTalkAction(GetParam().action);
    TScriptedCluster cluster;
    cluster.line = "TO ALL DE K1XYZ: QRV 14025 CW\r\n";
    ASSERT_NE(StartConnected(cluster), nullptr);
    RealTimeEntry();
    ASSERT_EQ(form->Terminals()->TalkWindow(), nullptr);

    test::OperatorMessageBoxes boxes;
    QTimer::singleShot(3 * kPace, [&] { cluster.send = true; });  // in the middle of the first call
    test::TypeAtSpeed(Strokes("dl1abc") + Keys({Qt::Key_Return}) + Strokes("dl2abc") + Keys({Qt::Key_Return}) +
                          Strokes("dl3abc") + Keys({Qt::Key_Return}),
                      kPace);
    TFTalkMessages* talk = form->Terminals()->TalkWindow();
    ASSERT_NE(talk, nullptr) << "the talk line never came";
    EXPECT_TRUE(talk->isVisible());
    EXPECT_EQ(talk->Memo1->toPlainText(), QStringLiteral("TO ALL DE K1XYZ: QRV 14025 CW"));
    EXPECT_FALSE(talk->isActiveWindow());
    EXPECT_TRUE(qso->isActiveWindow());
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());

    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 4);
    for (const char* call : {"DL1ABC", "DL2ABC", "DL3ABC"})
        EXPECT_NE(Find(*log, call), nullptr) << call;

    // The operator who wants to read it clicks into it: it takes the activation then.
    talk->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(talk));
}

INSTANTIATE_TEST_SUITE_P(ListAndShow, TalkLineWhileTyping,
                         ::testing::Values(TalkCase{"ListInWindow", 2}, TalkCase{"BeepAndShowWindow", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the send buffer

// Special Keys on, the CW keyboard open, no keying line and a slow keyer: F1 to F3 pressed in
// each QSO at contest speed fill the send buffer. What did not fit is said in the CW keyboard's
// notice line; no box comes up, and every QSO typed behind it is logged.
TEST_F(StationKeepsOffTheKeys, AFullSendBufferIsSaidInTheCwKeyboardAndTheQsosBehindItAreLogged)
{
    Config.SetOwnCall("K1KOR");
    Config.SetCwCharWpm(5);
    Config.SetCwSpacingWpm(5);
    Config.SetCwKey(0, "CQ|cq test k1kor k1kor test");
    Config.SetCwKey(1, "EXCH|5nn 001 5nn 001");
    Config.SetCwKey(2, "TU|tu k1kor test");
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    RealTimeEntry();
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    TMorseKb* kb = TMorseKb::Instance();
    ASSERT_NE(kb, nullptr);
    ASSERT_NO_FATAL_FAILURE(SpecialKeysOnInTheCall());

    const char* calls[] = {"dl1aaa", "dl2bbb", "dl3ccc", "dl4ddd", "dl5eee", "dl6fff"};
    std::vector<TStroke> strokes;
    for (const char* call : calls)
        strokes = strokes + Keys({Qt::Key_F1}) + Strokes(call) + Keys({Qt::Key_F2, Qt::Key_F3, Qt::Key_Return});
    test::OperatorMessageBoxes boxes;
    test::TypeAtSpeed(strokes, kPace);

    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(MorseSender()->BufferText().size(), TMorseSender::BufferCapacity) << "the buffer filled";
    const QString notice = kb->KbNotice->text();
    EXPECT_TRUE(kb->KbNotice->isVisible());
    EXPECT_TRUE(notice.contains(QRegularExpression(
        QStringLiteral("The send buffer is full: the last [0-9]+ characters were not queued"))))
        << notice.toStdString();
    EXPECT_TRUE(qso->isActiveWindow());
    TMorseKb::CloseWindow();
    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 7);
    for (const char* call : {"DL1AAA", "DL2BBB", "DL3CCC", "DL4DDD", "DL5EEE", "DL6FFF"})
        EXPECT_NE(Find(*log, call), nullptr) << call;
}

// ---- a menu left with Escape

// Real-time entry: a click on the QSO window's Station menu, Escape, and the next QSOs typed at
// once: the keys go to the call field, not into the menu bar, and both QSOs are logged. The main
// window's menu bar gives the keyboard back the same way.
TEST_F(StationKeepsOffTheKeys, EscapeFromAMenuGivesTheKeysBackToTheField)
{
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    // The reports in reach of the Tab key.
    while (qso->WindowSize() != TQSOForm::kLargestWindowSize)
        qso->Action(TQSOForm::cmNextWindowSize)->trigger();
    RealTimeEntry();
    auto* bar = qso->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* station = nullptr;
    for (QAction* a : bar->actions())
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Station"))
            station = a;
    ASSERT_NE(station, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(station).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));

    test::OperatorMessageBoxes boxes;
    // Without a radio, Tab reaches RST sent after Prefix, Date, Time, Mode and Band (SSB).
    test::TypeAtSpeed(Keys({Qt::Key_Escape}) + Strokes("xe1aaa") +
                          Keys({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab}) +
                          Strokes("57") + Keys({Qt::Key_Return}) + Strokes("xe1aab") + Keys({Qt::Key_Return}),
                      kPace);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu was left open";
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    const auto log = SavedLog();
    EXPECT_EQ(log->Count(), 3);
    EXPECT_NE(Find(*log, "XE1AAA"), nullptr);
    EXPECT_NE(Find(*log, "XE1AAB"), nullptr);

    // The main window: its File menu clicked and left with Escape; the letter typed next opens no
    // menu, and the menu bar no longer holds the keyboard.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QMenuBar* mainBar = form->menuBar();
    QTest::mouseClick(mainBar, Qt::LeftButton, {}, mainBar->actionGeometry(mainBar->actions().first()).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    test::TypeAtSpeed(Keys({Qt::Key_Escape}) + Strokes("f"), kPace);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(qobject_cast<QMenuBar*>(QApplication::focusWidget()), nullptr);
}

// ---- a cluster that drops the connection

// The node closes the connection while the operator works in the QSO window: the terminal says it
// in its text as ever, the main window's notice panel says it in red (no box), and the spot window
// says why no spots come. Connected again, both notices go. A connection the operator closes
// himself is no drop.
TEST_F(StationKeepsOffTheKeys, AClusterThatDropsTheConnectionIsSaidInANotice)
{
    TScriptedCluster cluster(2);
    TPacketW* packet = StartConnected(cluster);
    ASSERT_NE(packet, nullptr);
    TPutoutW* spots = form->Terminals()->SpotWindow();
    ASSERT_NE(spots, nullptr);
    RealTimeEntry();
    const std::string address = "127.0.0.1:" + cluster.server.Port();
    const std::string lost = TPacketW::ConnectionLostText(0, address);
    EXPECT_EQ(lost.rfind("Packet terminal: the connection to " + address + " was lost\r", 0), 0u) << lost;

    test::OperatorMessageBoxes boxes;
    cluster.drop = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasLine(packet, "Connection to " + address + " closed"); }, 5000));
    Settle(50);
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_TRUE(form->PanNotice->isVisible());
    EXPECT_EQ(ToWin1252(form->PanNotice->toolTip().replace(QLatin1Char('\n'), QLatin1Char('\r'))), lost);
    EXPECT_TRUE(spots->NoticeLine->isVisible());
    EXPECT_EQ(ToWin1252(spots->NoticeLine->text().replace(QLatin1Char('\n'), QLatin1Char('\r'))), lost);
    EXPECT_TRUE(qso->isActiveWindow());

    Connect(packet);
    Settle(50);
    EXPECT_FALSE(form->PanNotice->isVisible()) << form->PanNotice->text().toStdString();
    EXPECT_FALSE(spots->NoticeLine->isVisible());

    // Closed by the operator (Internet connection > Close): nothing to tell.
    packet->CloseConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& lines = packet->Lines().Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const auto& l) { return l.text.find(" closed") != std::string::npos; }) == 2;
    }, 5000));
    Settle(50);
    EXPECT_FALSE(form->PanNotice->isVisible()) << form->PanNotice->text().toStdString();
    EXPECT_FALSE(spots->NoticeLine->isVisible());
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
}

// ---- numbers on a German desktop

// The heading display on a German desktop: the distance is grouped with the desktop's point
// ("16.020Km", never "16,020Km", which a German reads as 16 km), and the rotator still turns to
// the heading shown.
TEST_F(StationKeepsOffTheKeys, TheDistanceShownFollowsTheDesktopsGrouping)
{
    test::ScopedIntlSettings restore;
    OvcIntlSup().Apply(IntlSettingsFromLocale("de_DE"));
    SyncFieldIntl();
    Config.SetOwnGrid("JO62");
    Config.SetDistanceUnit(0);  // kilometres
    Start({Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdCW)});
    RealTimeEntry();
    test::TypeAtSpeed(Strokes("vk2abc") + Keys({Qt::Key_Tab}), kPace);
    const std::string shown = qso->HeadingDisplay()->GetAsString();
    const QRegularExpression german(QStringLiteral("^VK: ([0-9]+)\u00B0 [0-9]{1,3}(\\.[0-9]{3})+Km$"));
    const QRegularExpressionMatch m = german.match(FromWin1252(shown));
    ASSERT_TRUE(m.hasMatch()) << shown;
    EXPECT_EQ(qso->RotatorHeading(), m.captured(1).toInt()) << shown;
}

// ---- a window closed under its own box

// Radio > Set Frequency, a step the radio refuses ("Radio error number 12" comes up), and while
// the box is up the radio stops answering: the poll gives up and the main window closes the
// window. It goes once the box is answered, not under it (AddressSanitizer watches the answer),
// and the radio's failure is said in the notice panel.
struct WindowClosedUnderItsBox : test::RadioWindowFixture {
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        RadioWindowFixture::SetUp();
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
    }
    void TearDown() override
    {
        form.reset();
        FreeCurrentLog();
        RadioWindowFixture::TearDown();
    }
};

TEST_F(WindowClosedUnderItsBox, SetFrequencyGoesOnlyOnceItsBoxIsAnswered)
{
    test::TIcomSim& radio = StartSim<test::TIcomSim>("Icom IC-7300");
    radio.freqHz = 7074000;
    radio.Refuse(0x05);  // the frequency: NG
    Config.SetRadioRetries(1);
    Config.SetRadioPollInterval(2000);
    form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
    ASSERT_NE(Radio(), nullptr);
    form->QsoForm()->Addrealtime1Click();  // the radio is polled
    form->SetFrequency1->trigger();
    QPointer<TSetRadioFrequency> w = form->SetFrequencyWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(test::SpinUntil([&] { return w->F_AVFO->GetAsFloat() == 7074.0; }));

    std::vector<std::string> texts;
    bool closedUnderTheBox = false;
    const TMessageHandler previous = SetMessageHandler([&](const TMessageRequest& req) {
        texts.push_back(req.text);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (Radio()) {
                // The radio switched off; the polls go unanswered until it is given up.
                radio.silent = true;
                clock.Advance(2000);
                driver.Fire();
                return;
            }
            if (w && w->isVisible())
                return;
            poll.stop();
            closedUnderTheBox = true;
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        return ShowMessageBox(req);
    });
    w->F_AVFO->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->F_AVFO, Qt::Key_Up);
    EXPECT_TRUE(test::SpinUntil([&] { return closedUnderTheBox; }, 15000));
    test::Spin(50);
    SetMessageHandler(previous);

    EXPECT_EQ(texts, std::vector<std::string>{"Radio error number 12\rPress Help for details"});
    EXPECT_EQ(Radio(), nullptr);
    EXPECT_TRUE(w.isNull()) << "the window went with its box";
    EXPECT_EQ(form->SetFrequencyWindow(), nullptr);
    EXPECT_TRUE(form->PanNotice->isVisible());
}

} // namespace
