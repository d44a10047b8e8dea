/*
 * Holds up to two terminal windows (kind 0 packet, kind 1 RTTY), the spot window and the talk
 * window, each in a QPointer so a window deleted elsewhere reads as null. CreatePacketWindow picks
 * ports from the port settings and prepares them in SetUpPorts. When the terminal takes spots, it
 * opens the spot window before the terminal. It also wires callbacks that bring spot lines,
 * announcements, connection notices and suspend requests back to this object. FreePacketWindow
 * closes that terminal's serial port and frees the spot window only when the other terminal does
 * not handle spots. The spot-window calls here do nothing while there is no spot window.
 */
#include "station/windows/cluster_terminals.h"

#include <QApplication>
#include <QWidget>

#include "grids/windows/my_grid.h"
#include "logbook/config_record.h"
#include "logbook/main_form_code.h"
#include "logbook/paths.h"
#include "platform/korval_home.h"
#include "platform/message_dlg.h"
#include "platform/windows/korval_application.h"
#include "platform/windows/show_without_activating.h"
#include "station/windows/packet_window.h"
#include "station/windows/putout_window.h"
#include "station/windows/talk_window.h"

namespace korval {

namespace {
// COM selections of a terminal beyond the serial ports.
constexpr int kTelnet = 9;
// With this selection, both the serial and the TCP port come out null for either terminal kind, so
// the window gets no port.
constexpr int kNoPort = 10;
} // namespace

TClusterTerminals::TClusterTerminals(TClusterEnv env, QWidget* parent) : QObject(parent), env_(std::move(env)), parent_(parent)
{
    for (TApdCustomComPort* p : {static_cast<TApdCustomComPort*>(&PortTNC), static_cast<TApdCustomComPort*>(&PortRTTY)})
        p->SetPromptForPort(false);
}

// RTTY is freed before packet, then the spot window, which FreeSpotWindow skips when it is already
// gone. Deleting a null talk window does nothing.
TClusterTerminals::~TClusterTerminals()
{
    FreePacketWindow(1);
    FreePacketWindow(0);
    FreeSpotWindow();
    delete talk_.data();
}

TPutoutW* TClusterTerminals::SpotWindow() const
{
    return spot_.data();
}

TFTalkMessages* TClusterTerminals::TalkWindow() const
{
    return talk_.data();
}

TPacketW* TClusterTerminals::Window(int kind) const
{
    // Any kind other than 0 or 1 gives null, so HandlesSpots and Announce can pass 1 - kind
    // without checking it.
    return kind == 0 || kind == 1 ? windows_[kind].data() : nullptr;
}

bool TClusterTerminals::HandlesSpots(int kind) const
{
    const TPacketW* w = Window(kind);
    return w && w->HandlesSpots();
}

void TClusterTerminals::CreateConfigured()
{
    // Created with asked false, so a port that fails at start-up only produces a notice.
    for (int kind = 0; kind < 2; ++kind)
        if (Config.PortSettings(kind).TerminalKind() > 1)
            CreatePacketWindow(kind, false);
}

void TClusterTerminals::SetUpPorts(int kind, TApdComPort* serial, TApdWinsockPort* tcp, bool asked)
{
    const TPortSettings ps = Config.PortSettings(kind);
    // run wraps each port setup. When the operator asked, an exception is shown by
    // RunShowingExceptions; otherwise the failure text becomes a notice prefixed with the
    // terminal's name.
    const auto run = [kind, asked](const std::function<void()>& fn) {
        if (asked) {
            RunShowingExceptions(fn);
            return;
        }
        // At the start nobody asked: a port that is gone must not take the keys of the first QSO.
        const std::string failure = RunCatchingExceptions(fn);
        if (!failure.empty())
            Notice((kind == 0 ? "Packet terminal: " : "RTTY terminal: ") + failure);
    };
    if (serial)
        run([&] {
            serial->SetOpen(false);
            const int baud = TPortSettings::BaudRate(ps.BaudIndex());
            // A baud index that maps to no rate (0 or below) falls back to 9600.
            serial->SetBaud(baud > 0 ? baud : 9600);
            serial->SetComNumber(ps.ComPort());
            // Parity setting 1 gives 8 data bits and no parity; any other value gives 7 data bits
            // and even parity.
            serial->SetDataBits(ps.Parity() == 1 ? 8 : 7);
            serial->SetParity(ps.Parity() == 1 ? pNone : pEven);
            serial->SetHWFlowOptions(0);
            serial->SetSWFlowOptions(swfNone);
            // Flow 2 is XON/XOFF with resume at a 25th of the input buffer; flow 3 is RTS/CTS with
            // resume at a tenth. For example, an input size of 4096 resumes at 163 or 409. Other
            // values keep both flows off, as set just above.
            if (ps.FlowControl() == 2) {
                serial->SetSWFlowOptions(swfBoth);
                serial->SetBufferResume(serial->InSize() / 25);
            } else if (ps.FlowControl() == 3) {
                serial->SetHWFlowOptions(hwfUseRTS | hwfRequireCTS);
                serial->SetBufferResume(serial->InSize() / 10);
            }
            // The port is closed before any setting changes and opened again only after all of
            // them are set.
            serial->SetOpen(true);
        });
    if (tcp)
        run([&] {
            // The TCP port is only closed and set to Winsock without auto-open; no connection is
            // made here.
            tcp->SetOpen(false);
            tcp->SetDeviceLayer(dlWinsock);
            tcp->SetAutoOpen(false);
        });
}

TPacketW* TClusterTerminals::CreatePacketWindow(int kind, bool asked)
{
    if (kind != 0 && kind != 1)
        return nullptr;
    // An existing window of this kind is freed first, and that may also free the spot window.
    if (windows_[kind])
        FreePacketWindow(kind);
    const TPortSettings ps = Config.PortSettings(kind);
    const int com = ps.ComPort();
    TPacketEnv e;
    e.kind = kind;
    // The packet terminal always takes spots and queues lines, and only it gets the fake flag.
    // RTTY takes spots only when its setting asks and it runs over telnet, but it queues lines
    // whenever its setting takes spots.
    if (kind == 0) {
        if (com != kNoPort) {
            e.serial = &PortTNC;
            e.tcp = &IPPortTNC;
        }
        e.fake = env_.fake;
        e.takesSpots = true;
        e.queuesLines = true;
    } else {
        e.serial = &PortRTTY;
        e.tcp = &IPPortRTTY;
        e.takesSpots = ps.TakesSpots() && com == kTelnet;
        e.queuesLines = ps.TakesSpots();
    }
    // For example, com 9 keeps only the TCP port, com 3 keeps only the serial port, and com 0 or
    // 10 keeps neither.
    if (com != kTelnet)
        e.tcp = nullptr;
    if (com == kTelnet || com < 1 || com > kTelnet)
        e.serial = nullptr;
    SetUpPorts(kind, e.serial, e.tcp, asked);
    e.addressFile = GetDataFileName(dfTelnet);
    e.listenName = QString::fromStdString(KorvalHome() + (kind == 0 ? "/PACKET.SOCK" : "/RTTY.SOCK"));
    e.spotLine = [this](const std::string& line) {
        if (spot_)
            spot_->AddPendingLine(line);
    };
    e.suspendSpotUpdates = [this](bool on) { SuspendSpotUpdates(on); };
    e.qsoWindow = env_.qsoWindow;
    e.radio = env_.radio;
    e.settings = env_.settings;
    e.announce = [this, kind](const std::string& command) { Announce(kind, command); };
    // takesSpots is captured by value at creation, so each notice knows whether the spot window
    // should see it.
    e.connectionNotice = [this, spots = e.takesSpots](const std::string& text) { ConnectionNotice(spots, text); };

    // The spot window is created before the terminal, so the terminal's first spot lines have
    // somewhere to go.
    if (e.takesSpots && !spot_)
        CreateSpotWindow();
    auto* w = new TPacketW(std::move(e), parent_);
    windows_[kind] = w;
    w->show();
    QCoreApplication::processEvents();
    emit windowsChanged();
    return w;
}

void TClusterTerminals::FreePacketWindow(int kind)
{
    TPacketW* w = Window(kind);
    if (!w)
        return;
    TApdComPort& serial = kind == 0 ? PortTNC : PortRTTY;
    // Only the serial port is closed here; the TCP port is left as it is.
    RunShowingExceptions([&] { serial.SetOpen(false); });
    // The spot window stays while the other terminal still takes spots.
    const bool otherTakesSpots = HandlesSpots(1 - kind);
    // The other terminal's HandlesSpots is asked while this window is still in windows_.
    if (!otherTakesSpots)
        FreeSpotWindow();
    windows_[kind] = nullptr;
    delete w;
    emit windowsChanged();
}

void TClusterTerminals::ConnectionNotice(bool takesSpots, const std::string& text)
{
    // A drop is said in the main window's notice panel (the operator types in the QSO window and
    // does not watch the terminal) and in the spot window, which otherwise simply stops.
    if (takesSpots && spot_)
        spot_->SayNotice(text);
    // Non-empty text is a drop: it is remembered and shown as a notice. Empty text withdraws the
    // remembered drop once; a further empty text does nothing because dropNotice_ was cleared.
    if (!text.empty()) {
        dropNotice_ = text;
        Notice(text);
    } else if (!dropNotice_.empty()) {
        if (env_.withdrawNotice)
            env_.withdrawNotice(dropNotice_);
        dropNotice_.clear();
    }
}

void TClusterTerminals::CreateSpotWindow()
{
    TPutoutEnv pe;
    pe.spotFile = GetDataFileName(dfSpots);
    pe.qsoWindow = env_.qsoWindow;
    pe.announcer = env_.announcer;
    pe.radio = env_.radio;
    pe.talk = [this](const std::string& line) { RouteTalkLine(line); };
    pe.viewAnnouncements = [this] { ViewAnnouncements(); };
    spot_ = new TPutoutW(std::move(pe), parent_);
    if (env_.postToMainForm)
        env_.postToMainForm(mfSpotListCreated);
    spot_->show();
}

void TClusterTerminals::FreeSpotWindow()
{
    if (!spot_)
        return;
    // Any grid suspension is ended before the window goes, so BeginUpdate and EndUpdate stay
    // paired.
    SuspendSpotUpdates(false);
    spot_->SaveState();
    delete spot_.data();
    spot_ = nullptr;
    if (env_.postToMainForm)
        env_.postToMainForm(mfSpotListClosed);
}

void TClusterTerminals::SuspendSpotUpdates(bool on)
{
    // Balanced on the grid that was suspended, even when the spot window went meanwhile.
    if (on && !suspendedGrid_ && spot_) {
        suspendedGrid_ = spot_->Grid();
        suspendedGrid_->BeginUpdate();
    } else if (!on && suspendedGrid_) {
        TMyGrid* grid = suspendedGrid_;
        suspendedGrid_ = nullptr;
        grid->EndUpdate();
    }
}

void TClusterTerminals::AppIdle()
{
    if (spot_)
        spot_->AppIdle();
}

void TClusterTerminals::LoadSpotFile(const std::string& fileName)
{
    if (spot_)
        spot_->LoadSpotFile(fileName);
}

void TClusterTerminals::QsoLogged(std::uint16_t country)
{
    if (spot_)
        spot_->RecheckSpotsForQso(country);
}

void TClusterTerminals::RecheckAllSpots()
{
    if (spot_)
        spot_->RecheckAllSpots();
}

void TClusterTerminals::SetupChanged()
{
    if (spot_)
        spot_->SettingsChanged();
}

bool TClusterTerminals::SaveSpots(std::string& error)
{
    error.clear();
    // With no spot window, this returns false and leaves error empty.
    return spot_ && spot_->SaveSpots(error);
}

void TClusterTerminals::RouteTalkLine(const std::string& line)
{
    // Action below 1 ignores talk lines; 1 only beeps; 2 shows the talk window behind; 3 or above
    // beeps, shows a minimized main window without activating it, and brings the talk window to
    // the front.
    const int action = Config.TalkAction();
    if (action < 1)
        return;
    std::array<std::string, 4> patterns;
    for (int i = 0; i < 4; ++i)
        patterns[static_cast<std::size_t>(i)] = Config.TalkPattern(i);
    // Only a line that matches one of the four patterns is stored; other lines return before any
    // beep or window.
    if (!talkLines_.Route(patterns, Config.OwnCall(), line))
        return;
    if (action == 1) {
        QApplication::beep();
        return;
    }
    // The line comes while the operator types a QSO: the window shows it (in front with action
    // 3) without taking the keyboard, and the rest of the QSO goes where it was typed.
    if (!talk_)
        talk_ = new TFTalkMessages(parent_);
    talk_->ShowLines(talkLines_.Text());
    if (action >= 3) {
        QApplication::beep();
        if (parent_ && parent_->isMinimized())
            ShowWithoutActivating(parent_);
    }
    ShowWithoutActivating(talk_, action >= 3);
}

void TClusterTerminals::ViewAnnouncements()
{
    // Asked for by the operator: the window comes up to be read.
    if (!talk_)
        talk_ = new TFTalkMessages(parent_);
    talk_->ShowLines(talkLines_.Text());
    talk_->show();
    talk_->raise();
    talk_->activateWindow();
}

void TClusterTerminals::Announce(int fromKind, const std::string& command)
{
    // The other terminal is a target only when AnnounceBoth is set. Fake windows and windows not
    // taking announcements are skipped. The command goes out with a carriage return, while the
    // spot list gets it without one.
    TPacketW* targets[2] = {Window(fromKind), Config.RttyPort().AnnounceBoth() ? Window(1 - fromKind) : nullptr};
    for (TPacketW* w : targets)
        if (w && !w->Fake() && w->TakesAnnouncements())
            w->TypeText(command + "\r");
    if (spot_)
        spot_->AddPendingLine(command);
}

} // namespace korval
