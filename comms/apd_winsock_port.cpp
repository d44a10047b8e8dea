/*
 * TApdWinsockPort runs a communications port over a TCP socket when its device layer is dlWinsock,
 * and for any other layer hands each device step to TApdCustomComPort. Address, port and mode can
 * only change while the port is closed. OpenDevice resolves them and starts a
 * TApdWinsockDispatcher as a client or a server. Socket events return through DispatchSocketEvent,
 * which turns them into the OnWs callbacks. A peer close, or an error in client mode, posts
 * CloseFromMainLoop, so the port closes after the current call has returned.
 */
#include "comms/apd_winsock_port.h"

#include "comms/apd_errors.h"
#include "comms/apd_winsock_dispatcher.h"
#include "base/string_utils.h"
#include "platform/system_text.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netdb.h>

namespace korval {

namespace {
// IPv4 address in network order, 0 when the name cannot be resolved (reason: the resolver's words).
std::uint32_t ResolveAddress(const std::string& host, std::string& reason)
{
    // A numeric IPv4 literal is converted directly and never reaches the resolver.
    in_addr a {};
    if (inet_pton(AF_INET, host.c_str(), &a) == 1)
        return a.s_addr;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    // Only IPv4 stream results are requested. A zero return with no result list also counts as
    // failure. EAI_SYSTEM means the cause is in errno rather than in the resolver's own code.
    if (const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &res); rc != 0 || !res) {
        reason = rc == EAI_SYSTEM ? SystemErrorText(errno) : SystemText(gai_strerror(rc));
        return 0;
    }
    // Only the first result is used, and it is copied out before the list is freed.
    std::uint32_t out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    return out;
}
} // namespace

TApdWinsockPort::TApdWinsockPort()
{
    SetTraceName("QRVX.TRC");
}

TApdWinsockPort::~TApdWinsockPort()
{
    // Close here, while the overrides that the close calls still exist; nothing can be raised now.
    ClosePort(false);
}

void TApdWinsockPort::CheckNotOpen()
{
    // Any state other than csClosed refuses the change with ecCantChangeConnected, so the setters
    // below only affect a closed port.
    if (State() != csClosed)
        throw EApdSocketException(ecCantChangeConnected);
}

void TApdWinsockPort::SetWsAddress(const std::string& address)
{
    CheckNotOpen();
    // Blanks are trimmed before the value is stored. An address of blanks alone becomes empty,
    // which OpenDevice refuses in client mode with wsaEDestAddrReq.
    wsAddress_ = TrimSpaces(address);
}

void TApdWinsockPort::SetWsPort(const std::string& port)
{
    CheckNotOpen();
    wsPort_ = TrimSpaces(port);
}

void TApdWinsockPort::SetWsMode(TWsMode mode)
{
    CheckNotOpen();
    wsMode_ = mode;
}

void TApdWinsockPort::DeviceLayerChanged()
{
    // The socket layer turns off TAPI and the MSR shadow. Leaving that layer sets TAPI back to
    // tmAuto but does not turn the shadow back on.
    if (DeviceLayer() == dlWinsock) {
        SetTapiMode(tmOff);
        SetUseMSRShadow(false);
    } else {
        SetTapiMode(tmAuto);
    }
}

std::uint16_t TApdWinsockPort::ResolvePort(const std::string& port)
{
    // An all-digit port is read as a number. More than five digits reads as 0, so std::stol cannot
    // overflow. For example, "8080" gives 8080, "65536" gives 0 and "000023" gives 0, because it
    // has six characters.
    if (!port.empty() && std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        long n = port.size() <= 5 ? std::stol(port) : 0;
        return n > 0 && n <= 65535 ? static_cast<std::uint16_t>(n) : 0;
    }
    // A service name is looked up for TCP. s_port is in network order, hence ntohs. A result of 0
    // means unknown, and OpenDevice raises ecBadPort for it.
    if (const servent* s = getservbyname(port.c_str(), "tcp"))
        return ntohs(static_cast<std::uint16_t>(s->s_port));
    // Systems without a services database still know the two this program uses.
    if (port == "telnet")
        return 23;
    if (port == "http")
        return 80;
    return 0;
}

void TApdWinsockPort::ValidateComNumber()
{
    // The socket layer has no COM number to validate.
    if (DeviceLayer() != dlWinsock)
        TApdCustomComPort::ValidateComNumber();
}

std::shared_ptr<TApdBaseDispatcher> TApdWinsockPort::CreateDispatcher()
{
    if (DeviceLayer() != dlWinsock)
        return TApdCustomComPort::CreateDispatcher();
    return std::make_shared<TApdWinsockDispatcher>();
}

int TApdWinsockPort::OpenDevice(TApdBaseDispatcher& dispatcher)
{
    if (DeviceLayer() != dlWinsock)
        return TApdCustomComPort::OpenDevice(dispatcher);
    // This cast relies on CreateDispatcher having built a TApdWinsockDispatcher, which it does
    // whenever the layer is dlWinsock.
    auto& ws = static_cast<TApdWinsockDispatcher&>(dispatcher);
    // A server only needs a port, so no address is resolved.
    if (wsMode_ == wsServer) {
        // Every local address: a server does not need one.
        std::uint16_t port = ResolvePort(wsPort_);
        if (port == 0)
            throw EApdSocketException(ecBadPort);
        if (int code = ws.InitServer(port, telnet_, OutSize()); code != 0)
            throw EApdSocketException(code);
        return 0;
    }
    if (wsAddress_.empty())
        throw EApdSocketException(wsaEDestAddrReq);
    std::string reason;
    std::uint32_t address = ResolveAddress(wsAddress_, reason);
    // Zero doubles as the resolver's failure value. The message joins the error text, a carriage
    // return, the address and the resolver's reason.
    if (address == 0)
        throw EApdSocketException(ecCantResolve, ErrorText(ecCantResolve) + "\r" + wsAddress_ + ": " + reason);
    std::uint16_t port = ResolvePort(wsPort_);
    if (port == 0)
        throw EApdSocketException(ecBadPort);
    if (int code = ws.InitSocket(address, port, telnet_, OutSize()); code != 0)
        throw EApdSocketException(code);
    return 0;
}

void TApdWinsockPort::PortCloseNotify()
{
    // The base notification runs first. OnWsDisconnect then fires only on the socket layer.
    TApdCustomComPort::PortCloseNotify();
    if (DeviceLayer() == dlWinsock && OnWsDisconnect)
        OnWsDisconnect(*this);
}

void TApdWinsockPort::DispatchDeviceEnded()
{
    // The peer closed, and every byte it sent before has been offered: close after this returns.
    PostLater(CloseFromMainLoop);
}

void TApdWinsockPort::DispatchSocketEvent(int event, int code)
{
    switch (event) {
    // For an accept, code carries the peer's address. OnWsAccept may refuse the connection, and
    // FinishAccept receives the verdict. If there is no dispatcher, the event is dropped.
    case wsevAccept:
        if (HasDispatcher())
            static_cast<TApdWinsockDispatcher&>(Dispatcher()).FinishAccept(WsAccept(static_cast<std::uint32_t>(code)));
        break;
    case wsevConnect:
        WsConnect();
        break;
    case wsevClientClosed:
        if (OnWsDisconnect)
            OnWsDisconnect(*this);
        break;
    // Every event not listed above is handled as an error carrying code.
    default:
        WsError(code);
    }
}

bool TApdWinsockPort::WsAccept(std::uint32_t address)
{
    // Without an OnWsAccept handler, every incoming connection is accepted.
    bool accept = true;
    if (OnWsAccept)
        OnWsAccept(*this, address, accept);
    return accept;
}

void TApdWinsockPort::WsConnect()
{
    if (OnWsConnect)
        OnWsConnect(*this);
}

void TApdWinsockPort::WsError(int errCode)
{
    if (wsMode_ == wsServer) {
        // A client that reset its connection is gone; the port listens on.
        if (errCode >= 10052 && errCode <= 10054 && OnWsDisconnect)
            OnWsDisconnect(*this);
    } else {
        // A reset connection, or one that never came about, leaves nothing to keep open.
        PostLater(CloseFromMainLoop);
    }
    // OnWsError fires in both modes, after the disconnect event or the posted close.
    if (OnWsError)
        OnWsError(*this, errCode);
}

} // namespace korval
