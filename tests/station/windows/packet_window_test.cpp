// The cluster terminal window against a cluster, a web server and another program played by the
// test on loopback sockets, and against a TNC on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <pty.h>
#include <sys/un.h>
#include <termios.h>

#include "comms/apd_winsock_port.h"
#include "comms/com_port_map.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_virtual_list_box.h"
#include "logbook/config_record.h"
#include "platform/message_dlg.h"
#include "station/copy_data.h"
#include "station/spot_parser.h"
#include "station/windows/announce_dx_dialog.h"
#include "station/windows/button_frame.h"
#include "station/windows/cluster_terminals.h"
#include "station/windows/packet_window.h"
#include "station/windows/putout_window.h"
#include "station/windows/select_ip_addr.h"
#include "station/windows/talk_window.h"
#include "loopback_server.h"
#include "test_support.h"
#include "platform/system_text.h"

using namespace korval;
using test::TLoopServer;

namespace {

using Lines = std::vector<std::string>;

// Counts exact matches, so a line that reaches the spot list twice or not at all shows up as a
// count other than 1.
std::size_t Count(const Lines& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Each test starts from a default Config, with the port map folder pointed at a temporary home
// that has a SAVE directory. TearDown points the folder back to empty and restores the Config the
// fixture saw when it was built.
class PacketWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous test's settings must not reach this one; `saved` was taken before this
        // reset, at construction.
        Config = TConfigRecord();
        TComPortMap::SetFolder(home.path());
        std::filesystem::create_directories(home.file("SAVE"));
    }
    void TearDown() override
    {
        TComPortMap::SetFolder("");
        Config = saved;
    }
    // A packet terminal on the given ports that hands its lines to spotLines.
    std::unique_ptr<TPacketW> Make(TApdComPort* serial, TApdWinsockPort* tcp)
    {
        // A terminal that takes spots and queues its lines; every line it passes on is appended to
        // spotLines.
        TPacketEnv e;
        e.serial = serial;
        e.tcp = tcp;
        e.takesSpots = e.queuesLines = true;
        e.spotLine = [this](const std::string& l) { spotLines.push_back(l); };
        auto w = std::make_unique<TPacketW>(std::move(e));
        w->resize(640, 400);
        // Shown and given a pass of the event loop so it is laid out before any test input.
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    static std::string LastLine(TPacketW& w)
    {
        // Text of the newest line in the scrollback, or empty when there is none.
        return w.Lines().Lines().empty() ? std::string() : w.Lines().Lines().back().text;
    }
    static Lines Shown(TPacketW& w)
    {
        Lines out;
        for (const auto& l : w.Lines().Lines())
            out.push_back(l.text);
        return out;
    }
    // Writes port slot 0 with terminal kind 2, the given COM number and the scrollback limit.
    static void SetPacketPort(int com, int maxLines = 500)
    {
        TPortSettings ps = Config.PacketPort();
        ps.SetTerminalKind(2);
        ps.SetComPort(static_cast<std::uint8_t>(com));
        ps.SetMaxLines(maxLines);
        Config.SetPortSettings(0, ps);
    }

    // `home` is declared before `scopedHome`, so its path exists when scopedHome is built from it.
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord saved = Config;
    test::TQtQueue queue;
    // Every line the terminal handed to its spot callback, in order.
    Lines spotLines;
};

TEST_F(PacketWindowTest, TelnetClusterSessionGivesEveryLineToTheSpotListOnce)
{
    // A scrollback limit of 200 against more than 500 received lines, so trimming happens during
    // the session.
    SetPacketPort(9, 200);
    // Three endings to check: CRLF, a bare LF, and a call typed with an extra X that BS, blank, BS
    // erases, after which the line must read as spotBs.
    const std::string spotCrLf = "DX de W3LPL:     14025.0  VP8LP        CW up 2                        1140Z";
    const std::string spotLf = "DX de OH2BH:      7004.8  ZS6ZZ        CW                             1100Z";
    const std::string spotBs = "DX de K1TTT:     21004.8  HC2AO        599 TKS                        1132Z";
    // 16 + 40 * 12 = 496 characters, to check that a long line is passed on whole and only once.
    std::string longLine = "To ALL de W1AW: ";
    for (int i = 0; i < 40; ++i)
        longLine += "QST de W1AW ";
    Lines burst;
    // 500 distinct calls, so a line lost or repeated anywhere in the burst is caught.
    for (int i = 0; i < 500; ++i)
        burst.push_back("DX de N0XX-#:    14010.0  K" + std::to_string(i) + "AA  CW 25 dB 22 WPM CQ      1200Z");

    std::string login, command;
    std::atomic<bool> served{false};
    // One connection, served on the server's thread: a prompt without a line end, the login read
    // back, then one large send.
    TLoopServer server(1, [&](int fd, int) {
        TLoopServer::Send(fd, "login: ");
        login = TLoopServer::ReceiveUntil(fd, "\n");
        std::string text = "\r\nHello K1ABC, this is DXSpider\r\n" + spotCrLf + "\r\n" + spotLf + "\n" +
                           "DX de K1TTT:     21004.8  HC2AOX\b \b        599 TKS                        1132Z\r\n" +
                           longLine + "\r\n";
        for (const auto& b : burst)
            text += b + "\r\n";
        // The closing prompt has no line end, so it must still show up as the last line.
        TLoopServer::Send(fd, text + "K1ABC de GB7DXC >");
        // Blocks until the command arrives; `served` then tells the test thread it may read
        // `command`.
        command = TLoopServer::ReceiveUntil(fd, "SH/DX\n");
        served = true;
    });
    TApdWinsockPort tcp;
    tcp.SetDeviceLayer(dlWinsock);
    // The port is not opened on its own; ConnectTo opens it.
    tcp.SetAutoOpen(false);
    auto w = Make(nullptr, &tcp);
    w->ConnectTo({"127.0.0.1", server.Port(), ""});
    // A prompt without a line end must still show as a line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LastLine(*w) == "login: "; }, 8000)) << "the prompt without a line end";

    QTest::keyClicks(w->Memo1, "K1ABC");
    QTest::keyClick(w->Memo1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return LastLine(*w) == "K1ABC de GB7DXC >"; }, 8000));
    // Over TCP the typed line goes with LF only.
    EXPECT_EQ(login, "K1ABC\n") << "a line ends in LF over TCP";

    QTest::keyClick(w->Memo1, Qt::Key_F1); // the packet key "SH/DX|SH/DX%M"
    ASSERT_TRUE(QTest::qWaitFor([&] { return served.load(); }, 8000));
    EXPECT_EQ(command, "SH/DX\n");

    // The prompt without a line end and the typed login come out as the single line "login:
    // K1ABC".
    EXPECT_EQ(Count(spotLines, "login: K1ABC"), 1u);
    EXPECT_EQ(Count(spotLines, "Hello K1ABC, this is DXSpider"), 1u);
    EXPECT_EQ(Count(spotLines, spotCrLf), 1u);
    EXPECT_EQ(Count(spotLines, spotLf), 1u);
    EXPECT_EQ(Count(spotLines, spotBs), 1u) << "BS, blank, BS takes one character back";
    EXPECT_EQ(Count(spotLines, longLine), 1u);
    for (const auto& b : burst)
        ASSERT_EQ(Count(spotLines, b), 1u) << b;

    // The scrollback keeps its limit, and the list box shows what the list holds.
    EXPECT_LE(w->Lines().Count(), 200);
    // The list box's item count follows the scrollback after trimming.
    EXPECT_EQ(w->VLB->NumItems(), w->Lines().Count());
    EXPECT_EQ(w->VLB->TopIndex(), w->Lines().Count() - w->VLB->Rows()) << "not holding: the view follows";
    w.reset();
}

TEST_F(PacketWindowTest, HoldingKeepsTheViewWhileOldLinesGo)
{
    SetPacketPort(10, 200);
    // No port at all; ReceiveText feeds text straight in.
    auto w = Make(nullptr, nullptr);
    for (int i = 0; i < 150; ++i)
        w->ReceiveText("line " + std::to_string(i) + "\r\n");
    w->ToggleHolding();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Packet (PopUp) (HOLDING)"));
    const int top = w->VLB->TopIndex();
    // At least 61 lines above the view, so the 30 lines trimmed when 230 are held to 200 leave the
    // top line in the list.
    ASSERT_GT(top, 60);
    const std::string topText = w->Lines().Lines()[static_cast<std::size_t>(top)].text;
    for (int i = 150; i < 230; ++i)
        w->ReceiveText("line " + std::to_string(i) + "\r\n");
    EXPECT_EQ(w->Lines().Count(), 200);
    // With old lines gone, the top index has moved so that the view still shows the same text.
    EXPECT_EQ(w->Lines().Lines()[static_cast<std::size_t>(w->VLB->TopIndex())].text, topText);

    w->ToggleHolding();
    // Releasing the hold jumps back to the last page.
    EXPECT_EQ(w->VLB->TopIndex(), w->Lines().Count() - w->VLB->Rows());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Packet (PopUp)"));

    // Typing in the received lines ends the holding and types on in the lower pane, first key too.
    w->ToggleHolding();
    w->VLB->setFocus();
    // The first typed key already ends the hold and lands in Memo1 along with the others.
    QTest::keyClicks(w->VLB, "W1AW");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Packet (PopUp)"));
    EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("W1AW"));
}

TEST_F(PacketWindowTest, TncOnASerialLineGetsCrAndPasteIsConfirmedFromEightyCharacters)
{
    int master = -1, slave = -1;
    // The pseudo-terminal's slave name is entered in the port map as COM3, so the terminal opens
    // it as its serial line.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    test::WriteAll(home.file(kComPortMapName), std::string("[Ports]\nCOM3=") + ttyname(slave) + "\n");
    SetPacketPort(3);
    TPortSettings ps = Config.PacketPort();
    // As the checks below show, baud index 4 is 9600, parity 2 is even and flow control 2 is
    // software flow both ways.
    ps.SetBaudIndex(4);
    ps.SetParity(2);
    ps.SetFlowControl(2);
    Config.SetPortSettings(0, ps);
    // Reads the TNC side in 10 ms polls while running the event loop so the window can write; it
    // returns after `want` bytes or after 5 s with what it has.
    auto readMaster = [&](std::size_t want) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, static_cast<std::size_t>(n));
            }
        }
        return got;
    };
    {
        // Scoped so the terminals and their port close before the two descriptors.
        TClusterTerminals terminals({}, nullptr);
        TPacketW* w = terminals.CreatePacketWindow(0);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(terminals.PortTNC.Open());
        termios t{};
        ASSERT_EQ(tcgetattr(master, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), B9600);
        // A pseudo-terminal keeps only 8 bits without parity: the port's settings tell.
        EXPECT_EQ(terminals.PortTNC.DataBits(), 7);
        EXPECT_EQ(terminals.PortTNC.Parity(), pEven);
        EXPECT_EQ(terminals.PortTNC.SWFlowOptions(), swfBoth);
        // The resume level is a 25th of the input buffer size.
        EXPECT_EQ(terminals.PortTNC.BufferResume(), terminals.PortTNC.InSize() / 25);
        EXPECT_NE(terminals.SpotWindow(), nullptr) << "the packet terminal takes spots";

        QTest::keyClicks(w->Memo1, "SH/DX");
        QTest::keyClick(w->Memo1, Qt::Key_Return);
        // On a serial line a typed line ends in CR.
        EXPECT_EQ(readMaster(6), "SH/DX\r");
        // The TNC answers with an echo and a "cmd:" prompt without a line end.
        ASSERT_EQ(::write(master, "SH/DX\rcmd:", 10), 10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return LastLine(*w) == "cmd:"; }, 5000));

        // Answers yes to any question the paste asks.
        ScopedMessageRecorder rec(mrYes);
        // 79 characters stay under the 80 at which a paste needs confirming.
        QGuiApplication::clipboard()->setText(QString(79, QLatin1Char('a')));
        w->PasteFromClipboard();
        EXPECT_TRUE(rec.texts().empty()) << "79 characters go without a question";
        QTest::keyClick(w->Memo1, Qt::Key_Return);
        EXPECT_EQ(readMaster(80), std::string(79, 'a') + "\r");

        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "line " + std::to_string(i) + " of a pasted message to the cluster\r\n";
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text.c_str()));
        w->PasteFromClipboard();
        EXPECT_EQ(rec.texts(), Lines{"Paste " + std::to_string(text.size()) + " characters"});
        std::string expected = text;
        // The LFs of the pasted text are dropped, so each line reaches the TNC ending in CR only.
        expected.erase(std::remove(expected.begin(), expected.end(), '\n'), expected.end());
        EXPECT_EQ(readMaster(expected.size()), expected);
        EXPECT_EQ(w->MenuItem(QStringLiteral("Type Esc character"))->text(), QStringLiteral("Type Esc character"));

        // An announcement goes to the TNC from the dialog.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<TAnnounceDXDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->F_call->SetAsString("vp8lp");
            d->F_AVFO->SetAsFloat(14025);
            d->F_BVFO->SetAsFloat(14027.5);
            d->F_Remarks->SetAsString("CW up");
            d->BtnOK->click();
        });
        w->MenuItem(QStringLiteral("&Announce DX"))->trigger();
        // Frequencies with two decimals, the call upper-cased, the B VFO after QSX, the remarks as
        // typed, and CR at the end.
        const std::string announcement = "DX 14025.00 VP8LP QSX 14027.50 CW up\r";
        EXPECT_EQ(readMaster(announcement.size()), announcement);
    }
    ::close(master);
    ::close(slave);
}

TEST_F(PacketWindowTest, WebPageIsFetchedAfterARelativeRedirection)
{
    SetPacketPort(9);
    Lines requests;
    // Two connections: the first gets a 302 with a relative Location, the second the page.
    TLoopServer server(2, [&](int fd, int n) {
        requests.push_back(TLoopServer::ReceiveUntil(fd, "\r\n\r\n"));
        if (n == 0) {
            TLoopServer::Send(fd, "HTTP/1.0 302 Found\r\nLocation: spots.html\r\nContent-Type: text/html\r\n\r\n");
            return;
        }
        TLoopServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                              "<html><body><h1>Spots</h1>\n<PRE>\n"
                              "W3LPL      14025.0  VP8LP       CW up 2             1140Z 25 Jan\n"
                              "K1TTT      21004.8  HC2AO       599 TKS             1132 25 Jan\n"
                              "</PRE></body></html>\n");
    });
    TApdWinsockPort tcp;
    tcp.SetDeviceLayer(dlWinsock);
    tcp.SetAutoOpen(false);
    auto w = Make(nullptr, &tcp);
    // A name, a comma, then host, port and path.
    w->ConnectTo(ParseInternetAddress("Spots,127.0.0.1:" + server.Port() + "/old/index.html"));
    // The page's two spot lines must arrive and the fetch must return to idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spotLines.size() == 2 && w->Fetch().State() == THttpFetch::hsIdle; }, 8000))
        << w->windowTitle().toStdString();
    ASSERT_EQ(requests.size(), 2u);
    // An HTTP/1.0 request whose only header is Host.
    EXPECT_EQ(requests[0], "GET /old/index.html HTTP/1.0\r\nHost: 127.0.0.1:" + server.Port() + "\r\n\r\n");
    // "spots.html" is resolved against the directory of /old/index.html.
    EXPECT_EQ(requests[1].substr(0, 30), "GET /old/spots.html HTTP/1.0\r\n");
    // Only the lines in the PRE block are passed on, and the time and date are rewritten into
    // angle brackets as "<1140 25-Jan>".
    EXPECT_EQ(spotLines[0], "W3LPL      14025.0  VP8LP       CW up 2              <1140 25-Jan>");
    // The third default template reads such a line as a spot.
    TSpotParser parser;
    TSpotRecord spot;
    ASSERT_TRUE(parser.ParseLine(spotLines[1], spot)) << spotLines[1];
    EXPECT_EQ(spot.call, "HC2AO");
    EXPECT_EQ(spot.spotter, "K1TTT");
    EXPECT_DOUBLE_EQ(spot.frequency, 21004.8);
    w.reset();
}

TEST_F(PacketWindowTest, RedirectionToItselfStopsAfterFive)
{
    SetPacketPort(9);
    std::atomic<int> served{0};
    // Six connections, each redirecting to the same path.
    TLoopServer server(6, [&](int fd, int) {
        TLoopServer::ReceiveUntil(fd, "\r\n\r\n");
        TLoopServer::Send(fd, "HTTP/1.0 301 Moved\r\nLocation: /loop\r\n\r\n");
        ++served;
    });
    TApdWinsockPort tcp;
    tcp.SetDeviceLayer(dlWinsock);
    tcp.SetAutoOpen(false);
    auto w = Make(nullptr, &tcp);
    w->ConnectTo(ParseInternetAddress("HTTP://127.0.0.1:" + server.Port() + "/loop"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowTitle() == QStringLiteral("Error: Too many redirections"); }, 8000))
        << w->windowTitle().toStdString();
    // The first request and five redirections are served; the sixth redirection ends the fetch
    // with the error.
    EXPECT_EQ(served.load(), 6);
    EXPECT_EQ(w->Fetch().State(), THttpFetch::hsIdle);
    w.reset();
}

TEST_F(PacketWindowTest, TextGoesToAndComesFromAnotherProgramsSocket)
{
    SetPacketPort(10);
    const std::string path = home.file("logger.sock");
    // The window sends typed text as messages to this socket path.
    Config.SetMessageHandshake(path);
    // The other program: takes two messages and answers each "taken".
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::vector<TCopyData> got;
    // Collects two messages, acknowledging each with the CopyDataTaken byte, and gives up after 8
    // s.
    std::thread other([&] {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 8000) <= 0)
            return;
        const int fd = ::accept(listener, nullptr, nullptr);
        TCopyDataReader reader;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (got.size() < 2 && std::chrono::steady_clock::now() < deadline) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 20) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            std::vector<TCopyData> fresh;
            reader.Feed(std::string(buf, static_cast<std::size_t>(n)), fresh);
            for (auto& m : fresh) {
                got.push_back(m);
                TLoopServer::Send(fd, std::string(1, CopyDataTaken));
            }
        }
        ::close(fd);
    });
    TPacketEnv e;
    e.takesSpots = e.queuesLines = true;
    // The window also listens at this path for text from the other program.
    e.listenName = QString::fromStdString(home.file("PACKET.SOCK"));
    e.spotLine = [this](const std::string& l) { spotLines.push_back(l); };
    auto w = std::make_unique<TPacketW>(std::move(e));
    w->show();
    {
        ScopedMessageRecorder rec;
        QTest::keyClicks(w->Memo1, "HELLO");
        QTest::keyClick(w->Memo1, Qt::Key_Return);
        // rec.texts()[0] is evaluated only when the expectation fails, that is when a message
        // exists.
        EXPECT_TRUE(rec.texts().empty()) << rec.texts()[0];
    }
    other.join();
    ::close(listener);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].tag, CopyDataTag);
    // The typed text goes with a trailing NUL, and the Return follows as a message of its own.
    EXPECT_EQ(got[0].data, std::string("HELLO\0", 6));
    EXPECT_EQ(got[1].data, std::string("\r\0", 2));

    // Text the other program sends is shown and offered to the spot list once.
    std::thread sender([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un to{};
        to.sun_family = AF_UNIX;
        std::snprintf(to.sun_path, sizeof to.sun_path, "%s", home.file("PACKET.SOCK").c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            // 37 bytes: the spot, CR and NUL.
            TLoopServer::Send(fd, EncodeCopyData(CopyDataTag, std::string("DX de W3LPL: 14025.0 VP8LP CW 1140Z\r\0", 37)));
            TLoopServer::ReceiveUntil(fd, std::string(1, CopyDataTaken), 3000);
        }
        ::close(fd);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count(spotLines, "DX de W3LPL: 14025.0 VP8LP CW 1140Z") == 1; }, 5000));
    sender.join();
    // Waits a little longer and counts again, so a second delivery would be seen.
    QTest::qWait(20);
    EXPECT_EQ(Count(spotLines, "DX de W3LPL: 14025.0 VP8LP CW 1140Z"), 1u);

    // A program that is not there.
    Config.SetMessageHandshake("NoSuchLogger|Main window");
    ScopedMessageRecorder rec;
    w->SendText("X");
    w->SendText("Y");
    EXPECT_EQ(rec.texts(), (Lines{"-Target Application Window not found: \rClass: NOSUCHLOGGER\t, Title: MAIN WINDOW",
                                  "-Target Application Window not found: \rClass: NOSUCHLOGGER\t, Title: MAIN WINDOW"}));
}

TEST_F(PacketWindowTest, TalkLinesAreCollectedAndShownByTheTalkAction)
{
    SetPacketPort(10);
    Config.SetOwnCall("DL1ABC");
    // Talk action 2: talk is collected in the talk window.
    Config.SetTalkAction(2);
    TClusterTerminals terminals({}, nullptr);
    terminals.CreatePacketWindow(0);
    TPutoutW* spots = terminals.SpotWindow();
    ASSERT_NE(spots, nullptr);
    for (const char* line : {"DX de W3LPL:     14025.0  VP8LP        CW up 2                        1140Z",
                             "DL1ABC de K1XYZ: are you QRV on 40?", "DL2XYZ de K1XYZ: not for us",
                             "To ALL de W1AW: QST", "WWV de VE7CC <18>:   SFI=150, A=5, K=1"})
        spots->AddPendingLine(line);
    // Drains the pending lines of the spot window.
    terminals.AppIdle();
    ASSERT_NE(terminals.TalkWindow(), nullptr);
    // Talk to the own call, To ALL and WWV are collected; talk addressed to another call and the
    // spot are not.
    EXPECT_EQ(terminals.TalkWindow()->Memo1->toPlainText(),
              QStringLiteral("DL1ABC de K1XYZ: are you QRV on 40?\nTo ALL de W1AW: QST\nWWV de VE7CC <18>:   SFI=150, A=5, K=1"));
    EXPECT_EQ(spots->List().spots().size(), 1u);

    // Action 0: nothing is tested, nothing is kept.
    Config.SetTalkAction(0);
    // The spot window reads the talk action only when its settings are read again.
    spots->ReadSettings();
    spots->AddPendingLine("To ALL de W1AW: second");
    terminals.AppIdle();
    // Action 0 adds nothing, so the three earlier lines stay.
    EXPECT_EQ(terminals.Talk().Lines().size(), 3u);
}

TEST_F(PacketWindowTest, SpotWindowLivesWhileATerminalTakesSpots)
{
    SetPacketPort(10);
    TPortSettings rtty = Config.RttyPort();
    // With COM number 9 this terminal gets the TCP port IPPortRTTY, as the check below shows.
    rtty.SetComPort(9);
    rtty.SetTakesSpots(true);
    Config.SetPortSettings(1, rtty);
    std::vector<int> codes;
    TClusterEnv env;
    // The codes posted to the main form: 6 when the spot window appears, 5 when it goes.
    env.postToMainForm = [&](int code) { codes.push_back(code); };
    TClusterTerminals terminals(env, nullptr);
    TPacketW* r = terminals.CreatePacketWindow(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("RTTY (PopUp) (ALWAYS IN IMMEDIATE MODE)"));
    EXPECT_TRUE(terminals.HandlesSpots(1));
    EXPECT_EQ(r->SerialPort(), nullptr);
    ASSERT_EQ(r->TcpPort(), &terminals.IPPortRTTY);
    // The packet terminal also takes spots; it shares the existing spot window, so nothing more is
    // posted.
    terminals.CreatePacketWindow(0);
    EXPECT_EQ(codes, std::vector<int>{6}) << "one spot window for both";

    // The spot window lives until the last terminal that takes spots is freed.
    terminals.FreePacketWindow(0);
    EXPECT_NE(terminals.SpotWindow(), nullptr) << "the RTTY terminal still takes spots";
    terminals.FreePacketWindow(1);
    EXPECT_EQ(terminals.SpotWindow(), nullptr);
    EXPECT_EQ(codes, (std::vector<int>{6, 5}));

    // An RTTY terminal on a serial line does not take spots: no spot window.
    rtty.SetComPort(10);
    // With COM number 10 the RTTY terminal uses a serial line and takes no spots.
    Config.SetPortSettings(1, rtty);
    terminals.CreatePacketWindow(1);
    EXPECT_FALSE(terminals.HandlesSpots(1));
    EXPECT_EQ(terminals.SpotWindow(), nullptr);
}

TEST_F(PacketWindowTest, RefusedConnectionIsShownInTheTerminal)
{
    SetPacketPort(9);
    TApdWinsockPort tcp;
    tcp.SetDeviceLayer(dlWinsock);
    tcp.SetAutoOpen(false);
    auto w = Make(nullptr, &tcp);
    // A loopback port on which nothing accepts, so connecting to it is refused.
    const test::TRefusingLoopbackPort closed;
    w->ConnectTo({"127.0.0.1", std::to_string(closed.Port()), ""});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const Lines shown = Shown(*w);
        // 10061 is the Winsock code for a refused connection, followed by the system text for
        // ECONNREFUSED.
        const std::string refused = "Winsock error = 10061 (" + SystemErrorText(ECONNREFUSED) + ")";
        return std::find(shown.begin(), shown.end(), refused) != shown.end();
    }, 5000));
    w.reset();
}

TEST(ButtonFrame, LabelsFromTheMacrosAndTheCtrlSet)
{
    TFunctionKeys keys{};
    // The label before the bar; a macro without a bar is cut to six characters ("NINELETTR" gives
    // "NINELE").
    keys[0] = "CQ|CQ CQ DE %~";
    keys[1] = "NINELETTR";
    keys[8] = "Second|x";
    TFunctionKeySet set{"Test", [&] { return keys; }, [&](const TFunctionKeys& k) { keys = k; }};
    TButtonFrame bar(set);
    bar.resize(bar.sizeHint());
    EXPECT_EQ(bar.SectionNumber(1), QStringLiteral("1"));
    EXPECT_EQ(bar.SectionLabel(1), QStringLiteral("CQ"));
    EXPECT_EQ(bar.SectionLabel(2), QStringLiteral("NINELE"));
    const QFontMetrics fm(bar.font());
    // A section is as wide as the wider of its two labels, from either set, plus 8.
    EXPECT_EQ(bar.SectionRect(1).width(),
              std::max(fm.horizontalAdvance(QStringLiteral("Second")), fm.horizontalAdvance(QStringLiteral("CQ"))) + 8);

    int sent = 0;
    bar.OnSendMacro = [&](int index) { sent = index; };
    // With Ctrl alone the numbers read "+1" and so on, and the labels come from slots 8 onward.
    bar.SetShifted(Qt::ControlModifier);
    EXPECT_EQ(bar.SectionNumber(1), QStringLiteral("+1"));
    EXPECT_EQ(bar.SectionLabel(1), QStringLiteral("Second"));
    // The callback index is the key number plus 8 under Ctrl: section 2 gives 10, and Ctrl+F8
    // below gives 16.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::ControlModifier, bar.SectionRect(2).center());
    EXPECT_EQ(sent, 10);
    bar.SetShifted(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(bar.SectionLabel(1), QStringLiteral("CQ")) << "only Ctrl alone shows the second set";

    int index = -1;
    EXPECT_TRUE(bar.KeyUp(Qt::Key_F8, Qt::ControlModifier, index));
    EXPECT_EQ(index, 16);
    // Shift+F2 is taken but gives index 0; F9 is not a key of the bar.
    EXPECT_TRUE(bar.KeyUp(Qt::Key_F2, Qt::ShiftModifier, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(bar.KeyUp(Qt::Key_F9, Qt::NoModifier, index));
}

TEST(ButtonFrame, EditorKeepsAChangeAcrossTheTwoSets)
{
    TFunctionKeys keys{};
    keys[2] = "Old|3";
    keys[10] = "Eleven|11";
    TPacketKeysDialog d("Packet", keys);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Packet function keys"));
    EXPECT_EQ(d.F_Key[2]->GetAsString(), "Old|3");
    // The edit to slot 2 must survive switching to the second set and back.
    d.F_Key[2]->SetAsString("New|3");
    d.Alternate->setChecked(true);
    // In the second set the third field shows slot 10.
    EXPECT_EQ(d.F_Key[2]->GetAsString(), "Eleven|11");
    EXPECT_EQ(d.KeyLabel[0]->text(), QStringLiteral("11"));
    d.Alternate->setChecked(false);
    EXPECT_EQ(d.F_Key[2]->GetAsString(), "New|3");
    EXPECT_EQ(d.KeyLabel[7]->text(), QStringLiteral("8"));
    // Keys() returns both sets, with the edit and the untouched slot 10.
    EXPECT_EQ(d.Keys()[2], "New|3");
    EXPECT_EQ(d.Keys()[10], "Eleven|11");
}

} // namespace
