// Typing ahead at contest speed through the QSO window of the assembled program while the station
// runs: contest mode, real-time entry, the radio (a simulated Kenwood on a pseudo-terminal) polled
// on its timer, and the packet terminal connected to a cluster node on loopback that sends twenty
// spots a second. The keys of `CALL Tab x6 NNN Return` for ten calls are typed 30 ms or so apart,
// each to whatever has the keyboard focus when it comes, as the window system delivers typed keys,
// whichever window or box that is; keys typed while the program was busy (the radio answering
// late) come one right after the other. Every QSO logged is checked: its call whole, the country
// and zone of its call, its exchange, and nothing else in the log, with no box opened. Every
// sequence after the first has a refused post in its middle (a call the validator refuses, a report that does not
// fit CW), answered by the program's real box: the box takes none of the keys typed behind it,
// and each call after it is logged whole or typed nowhere, never logged wrong.
//
// ctest runs a few sequences; KORVAL_CONTEST_TYPING_SEQUENCES, _SEED, _PACE (ms a key),
// _RADIO_MS (the radio's answer) and _LOG (QSOs in the log) run others (scripts/fuzz.sh
// contest_typing).
#include "logbook/call_lookup.h"
#include "platform/windows/message_box.h"
#include "logbook/qso_lookup.h"
#include "station/windows/packet_window.h"
#include "station/windows/select_ip_addr.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/station/windows/radio_window_fixture.h"

#include <QListWidget>
#include <QPushButton>

#include <atomic>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

using namespace korval;

namespace {

long EnvNumber(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

const char* const kCalls[] = {"W3LPL", "VK2DX", "ZS6XY", "PY2AA", "EA8RM", "A45XR", "9M2TO", "HC8N", "ZL1BQD", "UA9CDC"};

struct TStroke {
    int key = 0;  // a Qt::Key, or 0 for a character
    char ch = 0;
};

// A cluster node on loopback: a login, then spot lines at 20 a second until the test ends.
class TSpotNode {
public:
    TSpotNode()
        : server_(1, [this](int fd, int) {
              test::TLoopServer::Send(fd, "Please enter your call: ");
              test::TLoopServer::ReceiveUntil(fd, "\n", 2000);
              test::TLoopServer::Send(fd, "\r\nWelcome\r\nK1ABC de NODE >\r\n");
              static const char* const spotted[] = {"JA1ABC", "DL1XYZ", "VP8LP", "3B8CF", "K1TTT", "OH2BH"};
              for (int n = 0; !done_; ++n) {
                  char line[128];
                  // The node's numbers are the node's, whatever the desktop's decimal character.
                  std::snprintf(line, sizeof line, "DX de W3LPL:     %5d.%d  %-12s CW %-22d%04dZ\r\n",
                                7000 + (n % 50) / 2, (n % 2) * 5, spotted[n % 6], n, 1200 + n % 60);
                  test::TLoopServer::Send(fd, line);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~TSpotNode() { done_ = true; }
    std::string Port() const { return server_.Port(); }

private:
    std::atomic<bool> done_{false};
    test::TLoopServer server_;
};

class ContestTyping : public test::RadioWindowFixture {
protected:
    void SetUp() override
    {
        RadioWindowFixture::SetUp();
        std::filesystem::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config.SetWarnUnsavedQso(false);
        Config.SetUserLevel(3);
        Config.SetOwnCall("K1ABC");
        Config.SetContestMode(true);
        Config.SetContestStartDate(EncodeDayNumber(2000, 1, 1));
        Config.SetContestStartTime(0);
        Config.SetContestSerial(1);
        Config.SetRadioPollInterval(300);
        Config.SetAutoSaveInterval(5);  // a crash backup after every QSO logged
        TPortSettings ps = Config.PacketPort();
        ps.SetTerminalKind(2);
        ps.SetComPort(9);
        Config.SetPortSettings(0, ps);
    }
    void TearDown() override
    {
        form.reset();
        FreeCurrentLog();
        RadioWindowFixture::TearDown();
    }
    // The start log: a season's QSOs of many calls (none of the calls typed), all before today.
    void WriteContestLog(int qsos)
    {
        const std::string file = home.file("SAVE/CONTEST.KVL");
        TQsoData log(file);
        log.BeginBulk(false, static_cast<std::size_t>(qsos));
        static const char* const prefixes[] = {"DL", "G", "F", "I", "JA", "K", "W", "VE", "OH", "SM", "ON", "PA"};
        for (int i = 0; i < qsos; ++i) {
            TQsoRecord* q = log.NewQsoRecord();
            q->Call.assign(std::string(prefixes[i % 12]) + std::to_string(i % 10) + char('A' + i % 26) +
                           char('A' + i / 26 % 26) + char('A' + i / 676 % 26));
            q->Date = static_cast<std::uint16_t>(EncodeDayNumber(2024, 1, 1) + i / 1000);
            q->Time = (i % 1000) * 80;
            q->Band = static_cast<std::uint8_t>(1 + i % 9);
            q->Mode = mdCW;
            q->RstSent = q->RstRcvd = 599;
            log.BulkAdd(q);
        }
        log.EndBulk(false);
        ASSERT_TRUE(WriteLogFile(log, true));
        Config.SetLastLogFile(file);
    }
    // The program on its own clock with the radio on 7.025 MHz CW and the terminal connected.
    void StartStation(TSpotNode& node)
    {
        test::TKenwoodSim& radio = StartSim<test::TKenwoodSim>("Kenwood TS-590S");
        radio.freqHz = 7025000;
        radio.modeCode = 3;
        // A radio on a slow serial line answers late (KORVAL_CONTEST_TYPING_RADIO_MS).
        radio.replyDelayMs = static_cast<int>(EnvNumber("KORVAL_CONTEST_TYPING_RADIO_MS", 400));
        test::WriteAll(home.file("SAVE/KORVAL.TCP"), "Loopback node,127.0.0.1:" + node.Port() + "\r\n");
        WriteContestLog(static_cast<int>(EnvNumber("KORVAL_CONTEST_TYPING_LOG", 20000)));
        form = test::StartMainForm(TMainFormEnv{});
        ASSERT_NE(form->QsoForm(), nullptr);
        TPacketW* packet = form->Terminals() ? form->Terminals()->PacketWindow() : nullptr;
        ASSERT_NE(packet, nullptr);
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TSelectIPAddr*>(QApplication::activeModalWidget())) {
                d->LB->setCurrentRow(0);
                d->BtnOK->click();
            }
        });
        packet->MenuItem(QStringLiteral("Internet connection"))->trigger();
        const bool spotted = QTest::qWaitFor(
            [&] {
                form->AppIdle();
                return form->Terminals()->SpotWindow() && form->Terminals()->SpotWindow()->List().spots().size() > 3;
            },
            8000);
        ASSERT_TRUE(spotted) << packet->Lines().Lines().size() << " lines; "
                             << (messages.texts().empty() ? "" : messages.texts().front());
        qso = form->QsoForm();
        qso->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(qso));
        // Every row of the window, as a contest operator has it.
        while (qso->WindowSize() != TQSOForm::kLargestWindowSize)
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        qso->Action(TQSOForm::cmAddRealTime)->trigger();
        ASSERT_EQ(qso->EntryMode(), emRealTime);
        EXPECT_TRUE(QTest::qWaitFor([&] { return qso->Entry().GetBand() == 3; }, 8000)) << "the radio's 40 m";
    }
    // Delivers the strokes as a keyboard types them ahead: each has its moment, `pace` ms after
    // the one before give or take a few, whatever the program is doing. Keys whose moment passed
    // while the program was busy wait in a queue and come one after the other the next time it
    // looks, as the window system hands over what was typed meanwhile, each to whatever has the
    // keyboard focus when it comes (a box that one of them opened gets the ones after it).
    void TypeAhead(const std::vector<TStroke>& strokes, std::mt19937& rng, int pace)
    {
        std::vector<qint64> due;
        qint64 at = 0;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            at += pace - 5 + static_cast<int>(rng() % 11);
            due.push_back(at);
        }
        QElapsedTimer clock;
        clock.start();
        std::size_t next = 0;
        QTimer typist;
        // Each key is struck by a call of its own: a key that opens a box (which runs its own
        // event loop until answered) must not hold up the keys after it, which go to the box.
        auto strike = [this, clock](const TStroke s, std::size_t index) {
            // A box up takes the keys from its showing, as the window system hands them to it
            // (the window behind it is blocked); otherwise the widget with the focus.
            QWidget* target = QApplication::activeModalWidget();
            if (target && target->focusWidget())
                target = target->focusWidget();
            if (!target)
                target = QApplication::focusWidget();
            if (!target)
                target = QApplication::activeWindow();
            // Under a window system a key goes nowhere while none of the program's windows is
            // active: the window that lost it to no other is a fault too.
            if (!target) {
                strayTargets.push_back("no window of the program active at key " + std::to_string(index));
                target = qso;
            }
            if (std::getenv("KORVAL_CONTEST_TYPING_TRACE"))
                std::cerr << clock.elapsed() << " ms: key " << index << " '"
                          << (s.ch ? std::string(1, s.ch) : std::to_string(s.key)) << "' to "
                          << target->metaObject()->className() << " " << target->objectName().toStdString() << " in "
                          << target->window()->windowTitle().toStdString() << "\n";
            if (target->window() != qso)
                strayTargets.push_back(std::string(target->metaObject()->className()) + " in " +
                                       target->window()->metaObject()->className() + " \"" +
                                       target->window()->windowTitle().toStdString() + "\" at key " +
                                       std::to_string(index));
            if (s.key)
                QTest::keyClick(target, static_cast<Qt::Key>(s.key));
            else
                QTest::keyClick(target, s.ch);
        };
        QObject::connect(&typist, &QTimer::timeout, [&] {
            while (next < strokes.size() && clock.elapsed() >= due[next]) {
                const std::size_t index = next++;
                QTimer::singleShot(0, Qt::PreciseTimer, qApp, [strike, s = strokes[index], index] { strike(s, index); });
            }
            // A box still up a while after the last key (one of the keys opened it, and runs its
            // own event loop meanwhile) is noted and closed here, in that loop, so that the run
            // goes on.
            if (next == strokes.size() && clock.elapsed() >= due.back() + 400)
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    boxesLeft.push_back(modal->windowTitle().toStdString());
                    if (auto* d = qobject_cast<QDialog*>(modal))
                        d->reject();
                    else
                        modal->close();
                }
        });
        typist.start(2);
        while ((next < strokes.size() || clock.elapsed() < due.back() + 500) && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        typist.stop();
        test::Spin(400);
        // A box the keys did not close is noted and closed, so that the run goes on.
        for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i) {
            boxesLeft.push_back(QApplication::activeModalWidget()->windowTitle().toStdString());
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
            else
                QApplication::activeModalWidget()->close();
            test::Spin(100);
        }
    }
    std::vector<std::string> boxesLeft;
    std::vector<std::string> strayTargets;  // where keys went outside the QSO window

    std::unique_ptr<TMainForm> form;
    TQSOForm* qso = nullptr;
};

TEST_F(ContestTyping, EveryCallTypedAheadIsLoggedWhole)
{
    TSpotNode node;
    StartStation(node);
    if (HasFailure())
        return;
    const auto firstSeed = static_cast<unsigned>(EnvNumber("KORVAL_CONTEST_TYPING_SEED", 7701));
    const long sequences = EnvNumber("KORVAL_CONTEST_TYPING_SEQUENCES", 3);
    // Tab presses from the call to RST sent in the window as the operator has it.
    int tabsToRsts = 0;
    qso->Control(fCall)->setFocus();
    while (qso->focusWidget() != qso->Control(fRsts) && tabsToRsts < 30) {
        QTest::keyClick(qso->focusWidget(), Qt::Key_Tab);
        ++tabsToRsts;
    }
    ASSERT_LT(tabsToRsts, 30);
    qso->Control(fCall)->setFocus();
    // The program's own boxes, shown as at the desk: only the keys typed answer them (the run
    // closes a box left up once the sequence is typed).
    std::vector<std::string> refusalTexts;
    const TMessageHandler quiet = SetMessageHandler([&refusalTexts](const TMessageRequest& req) {
        refusalTexts.push_back(req.text);
        return ShowMessageBox(req);
    });
    struct Restore {
        TMessageHandler h;
        ~Restore() { SetMessageHandler(h); }
    } restore{quiet};
    int exchange = 1;
    for (long n = 0; n < sequences && !HasFailure(); ++n) {
        std::mt19937 rng(firstSeed + static_cast<unsigned>(n));
        std::vector<std::string> calls(std::begin(kCalls), std::end(kCalls));
        std::shuffle(calls.begin(), calls.end(), rng);
        std::vector<TStroke> strokes;
        std::vector<std::string> exchanges;
        // Every sequence after the first has a refused post in its middle: a call the validator
        // refuses (the odd ones), or a report that does not fit CW typed into RST sent.
        const bool refused = n > 0;
        const std::size_t refusedAt = calls.size() / 2;
        const bool badCall = n % 2 == 1;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (refused && i == refusedAt) {
                for (char c : std::string(badCall ? "12" : "OK1ABC"))
                    strokes.push_back({0, c});
                for (int t = 0; t < tabsToRsts; ++t)
                    strokes.push_back({Qt::Key_Tab, 0});
                if (!badCall)
                    for (char c : std::string("59"))
                        strokes.push_back({0, c});
                strokes.push_back({Qt::Key_Return, 0});
            }
            for (char c : calls[i])
                strokes.push_back({0, c});
            for (int t = 0; t < 6; ++t)
                strokes.push_back({Qt::Key_Tab, 0});
            char nnn[8];
            std::snprintf(nnn, sizeof nnn, "%03d", exchange++ % 1000);
            exchanges.push_back(nnn);
            for (char c : std::string(nnn))
                strokes.push_back({0, c});
            strokes.push_back({Qt::Key_Return, 0});
        }
        const int before = CurrentLog()->Count();
        const std::set<const TQsoRecord*> earlier(CurrentLog()->Qsos().begin(), CurrentLog()->Qsos().end());
        TypeAhead(strokes, rng, static_cast<int>(EnvNumber("KORVAL_CONTEST_TYPING_PACE", 30)));
        const std::string where = "sequence of seed " + std::to_string(firstSeed + n);
        if (refused) {
            // The refusal's box stays up until the operator reads it: the keys typed ahead
            // answered nothing. Its box is the only one.
            const char* want = badCall ? "Bad Callsign" : "Invalid Combination of Mode and RST";
            EXPECT_EQ(boxesLeft.size(), 1u) << where << ": " << ::testing::PrintToString(boxesLeft);
            EXPECT_EQ(qso->Field(fCall)->GetEditString(), badCall ? "12" : "OK1ABC") << where;
            EXPECT_EQ(refusalTexts.size(), 1u) << where << ": " << ::testing::PrintToString(refusalTexts);
            if (!refusalTexts.empty()) {
                EXPECT_EQ(refusalTexts.front(), want) << where;
            }
            boxesLeft.clear();
            refusalTexts.clear();
            strayTargets.clear();
            // Every call after the refused one is logged whole, or was typed nowhere.
            std::string fields;
            for (int f = 0; f < kQsoFieldCount; ++f)
                fields += qso->Entry().Fields.Text[f] + "|";
            for (std::size_t i = 0; i < calls.size(); ++i) {
                int logged = 0;
                bool whole = false;
                for (const TQsoRecord* r : CurrentLog()->Qsos())
                    if (!earlier.count(r) && r->Call.view() == calls[i]) {
                        ++logged;
                        whole = r->Exchange.view() == exchanges[i] && r->Band == 3 && r->Mode == mdCW;
                    }
                if (i < refusedAt) {
                    EXPECT_EQ(logged, 1) << where << ": " << calls[i] << " before the refusal";
                } else {
                    EXPECT_LE(logged, 1) << where << ": " << calls[i];
                    EXPECT_EQ(fields.find(calls[i]), std::string::npos) << where << ": " << calls[i] << " in " << fields;
                }
                if (logged) {
                    EXPECT_TRUE(whole) << where << ": " << calls[i] << " logged wrong";
                }
            }
            // The refused entry is given up, and the run goes on with the next sequence.
            qso->Action(TQSOForm::cmAddRealTime)->trigger();
            test::Spin(50);
            continue;
        }
        EXPECT_TRUE(boxesLeft.empty()) << where << ": a box was left up: " << (boxesLeft.empty() ? "" : boxesLeft.front());
        boxesLeft.clear();
        EXPECT_EQ(refusalTexts.size(), 0u) << where << ": " << (refusalTexts.empty() ? "" : refusalTexts.front());
        EXPECT_EQ(qso->Field(fCall)->GetEditString(), "") << where << ": keys left in the call field";
        EXPECT_TRUE(strayTargets.empty()) << where << ": " << strayTargets.size() << " keys went elsewhere, the first to "
                                          << (strayTargets.empty() ? "" : strayTargets.front());
        strayTargets.clear();
        ASSERT_EQ(CurrentLog()->Count(), before + static_cast<int>(calls.size())) << where;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const TQsoRecord* q = nullptr;
            for (const TQsoRecord* r : CurrentLog()->Qsos())
                if (r->Call.view() == calls[i] && r->Exchange.view() == exchanges[i])
                    q = r;
            ASSERT_NE(q, nullptr) << where << ": " << calls[i] << " with " << exchanges[i] << " not logged";
            TQsoRecord look;
            look.Call = q->Call;
            look.Date = q->Date;
            QsoLookup().LookupCall(look);
            EXPECT_NE(q->Country, 0) << where << ": " << calls[i];
            EXPECT_EQ(q->Country, look.Country) << where << ": " << calls[i];
            EXPECT_EQ(q->Zone, look.Zone) << where << ": " << calls[i];
            EXPECT_EQ(q->Band, 3) << where << ": " << calls[i];
            EXPECT_EQ(q->Mode, mdCW) << where << ": " << calls[i];
        }
    }
}

} // namespace
