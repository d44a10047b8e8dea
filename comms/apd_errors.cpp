/*
 * Turns the library's negative error codes into text and into exceptions. ErrorText looks a code's
 * absolute value up in a message table sorted by id; a value the table lacks is taken as a system
 * error, with kSystemErrorBase removed when it is above that base, and gets the system's message
 * with its control characters cleaned out. A second table maps socket errnos to Winsock codes in
 * both directions. CheckException chooses the exception class by exact code first, then by code
 * ranges, and otherwise raises EAPDException with the code and its text.
 */
#include "comms/apd_errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <new>
#include <string_view>

#include "platform/system_text.h"

namespace korval {

namespace {

// One table entry: the positive identifier and its fixed text.
struct TMessage {
    int id;
    const char* text;
};

// The library's messages, by the absolute value of the code, in ascending order.
constexpr TMessage kMessages[] = {
    {0, "OK"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File/device not open"},
    {1002, "Bad argument passed to function"},
    {1004, "Terminal buffer greater than 65521"},
    {2001, "ie_BadId - Specified comport doesn't exist"},
    {2002, "ie_BaudRate - Unsupported baud rate"},
    {2003, "ie_ByteSize - Invalid byte size"},
    {2005, "ie_Hardware - Specified comport in use"},
    {2007, "ie_NOpen - device not open"},
    {2008, "ie_Open - device already open"},
    {2011, "The ComNumber property of the TApdComPort has not been set"},
    {2012, "Comport was not opened by Tapi"},
    {3001, "No device layer specified"},
    {3004, "Failed to put entire block"},
    {3006, "Output buffer too small for block"},
    {3007, "Buffer is empty"},
    {3008, "Tracing not enabled"},
    {3009, "Logging not enabled"},
    {3010, "Base address not set"},
    {4006, "Modem is not responding"},
    {5001, "No more trigger slots"},
    {5003, "Bad trigger handle"},
    {9002, "Error loading Winsock DLL"},
    {9003, "Incorrect version of Winsock"},
    {9004, "Winsock not initialized - %s"},
    {9005, "Specified port is not valid"},
    {9006, "Cannot change parameter while socket is connected"},
    {9007, "Cannot resolve destination address"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "The destination address is required for this operation"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "The network has been reset"},
    {10053, "The virtual circuit has been aborted due to timeout, etc"},
    {10054, "The virtual circuit has been reset by the partner"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10060, "Connection timed out"},
    {10061, "The attempt to connect was forcibly refused"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {11001, "Host not found"},
    {11002, "Non-authoritative host not found"},
    {11003, "Non-recoverable error"},
    {11004, "Valid name, no data record of requested type"},
    // Log entry types and sub-types, the log's column headings, modem line names and telnet options.
    {15001, "No event"},
    {15002, "Dispatch"},
    {15003, "Trigger"},
    {15004, "Error"},
    {15005, "Thread"},
    {15006, "TrigAllc"},
    {15007, "TrigDisp"},
    {15008, "TrgHdAlc"},
    {15009, "TrgHdDsp"},
    {15010, "TrDatChg"},
    {15011, "Telnet"},
    {15101, "ReadCom"},
    {15102, "WriteCom"},
    {15103, "Line status"},
    {15104, "Modem status"},
    {15105, "Avail"},
    {15106, "Timer"},
    {15107, "Data"},
    {15108, "Status"},
    {15109, "Start"},
    {15110, "Exit"},
    {15111, "Sleep"},
    {15112, "Wake"},
    {15113, "Data"},
    {15114, "Timer"},
    {15115, "Status"},
    {15116, "Avail"},
    {15117, "Window"},
    {15118, "Procedure"},
    {15119, "Method"},
    {15120, "Sent WILL"},
    {15121, "Sent WON'T"},
    {15122, "Sent DO"},
    {15123, "Sent DON'T"},
    {15124, "Recv WILL"},
    {15125, "Recv WON'T"},
    {15126, "Recv DO"},
    {15127, "Recv DON'T"},
    {15128, "Command"},
    {15129, "Sent Term"},
    {15501, "Time      Type      SubType       Data      OtherData"},
    {15502, "--------  --------  ------------  --------  ---------"},
    {15601, "DCTS "},
    {15602, "DDSR "},
    {15603, "TERI "},
    {15604, "DDCD "},
    {15605, "CTS "},
    {15606, "DSR "},
    {15607, "RI "},
    {15608, "DCD "},
    {15700, "Binary"},
    {15701, "Echo"},
    {15702, "Reconnection"},
    {15703, "Supress Go Ahead"},
    {15704, "Approx Message Size"},
    {15705, "Status"},
    {15706, "Timing Mark"},
    {15707, "Remote Trans and Echo"},
    {15708, "Output Line Width"},
    {15709, "Output Page Size"},
    {15710, "Output CR Disposition"},
    {15711, "Output Horz Tab Stops"},
    {15712, "Output Horz Tab Disp"},
    {15713, "Output Formfeed Disp"},
    {15714, "Output Vert Tab Stops"},
    {15715, "Output Vert Tab Disp"},
    {15716, "Output LF Disposition"},
    {15717, "Extended ASCII"},
    {15718, "Logout"},
    {15719, "Byte Macro"},
    {15720, "Data Entry Terminal"},
    {15721, "SUPDUP"},
    {15722, "SUPDUP Output"},
    {15723, "Send Location"},
    {15724, "Terminal Type"},
    {15725, "End of Record"},
    {15726, "TACACS User ID"},
    {15727, "Output Marking"},
    {15728, "Terminal Location"},
    {15729, "Telnet 3270 Regime"},
    {15730, "X.3 PAD"},
    {15731, "Window Size"},
    {15732, "Terminal Speed"},
    {15733, "Remote Flow Control"},
    {15734, "Linemode"},
    {15735, "X Display Location"},
    {15736, "Environment"},
    {15737, "Authentication"},
    {15738, "Encryption"},
    {15739, "New Environment"},
    {15740, "TN3270E"},
    {15741, "XAUTH"},
    {15742, "Charset"},
};

// Binary search over kMessages, so the table must stay in strictly ascending id order. An entry
// inserted out of order makes lookups of it and of its neighbours miss, with no error. Returns
// null for an id the table lacks, e.g. 20013, which is above every id in it.
const char* FindText(int id)
{
    // hi is an inclusive index, so the loop also tests the last entry (15742).
    int lo = 0, hi = static_cast<int>(std::size(kMessages)) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (kMessages[mid].id == id)
            return kMessages[mid].text;
        if (kMessages[mid].id < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// Control characters become spaces and runs of spaces shrink to one.
std::string CleanSystemText(std::string_view raw)
{
    // Example: "Access\r\n  denied\n" gives "Access denied ". A leading control character still
    // becomes one leading space, and a trailing one leaves one trailing space.
    std::string out;
    for (char ch : raw) {
        // The cast keeps bytes of 128 and above, such as multi-byte UTF-8, from comparing as
        // negative and being turned into spaces.
        char c = static_cast<unsigned char>(ch) < 32 ? ' ' : ch;
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    return out;
}

// [[noreturn]] lets the switch in CheckException list one Raise per case with no break, since each
// throws.
template <class E>
[[noreturn]] void Raise(int code)
{
    // ErrorCode keeps the code as given (negative from CheckException), while ErrorText works on
    // its absolute value.
    throw E(code, ErrorText(code));
}

} // namespace

// Table text only, with no system-message fallback, unlike ErrorText.
const char* MessageTableText(int id)
{
    return FindText(id);
}

// Positive result: errno 13 gives 20013. Callers negate it to pass it as a failure code.
int SystemErrorCode(int err)
{
    return kSystemErrorBase + err;
}

// Trace: -3006 is found in the table; -20013 is not, so id 20013 gives err 13 and the system's
// text for errno 13. A value at or below the base that the table lacks, such as -9999, is passed
// to the system lookup as it stands.
std::string ErrorText(int code)
{
    int id = code < 0 ? -code : code;
    if (const char* text = FindText(id))
        return text;
    int err = id > kSystemErrorBase ? id - kSystemErrorBase : id;
    return CleanSystemText(SystemErrorText(err));
}

namespace {

// The Winsock code of each socket errno. EPIPE, which Winsock does not know, stands beside
// ECONNRESET; the first errno of a code is the one its reason is taken from.
struct TErrnoCode {
    int err;
    int code;
};
constexpr TErrnoCode kSocketErrors[] = {
    {EINTR, 10004}, {EBADF, 10009}, {EACCES, 10013}, {EFAULT, 10014}, {EINVAL, 10022}, {EMFILE, 10024},
    {EAGAIN, wsaEWouldBlock}, {EINPROGRESS, wsaEInProgress}, {EALREADY, 10037}, {ENOTSOCK, 10038},
    {EDESTADDRREQ, wsaEDestAddrReq}, {EMSGSIZE, 10040}, {EPROTOTYPE, 10041}, {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045}, {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050}, {ENETUNREACH, 10051},
    {ENETRESET, wsaENetReset}, {ECONNABORTED, wsaEConnAborted}, {ECONNRESET, wsaEConnReset}, {EPIPE, wsaEConnReset},
    {ENOBUFS, 10055}, {EISCONN, 10056}, {ENOTCONN, 10057}, {ESHUTDOWN, 10058}, {ETIMEDOUT, 10060},
    {ECONNREFUSED, wsaEConnRefused}, {EHOSTDOWN, 10064}, {EHOSTUNREACH, 10065},
};

} // namespace

// Linear scan; the first entry with a matching errno wins. An unlisted errno gives the positive
// kSystemErrorBase form, e.g. 13 without an entry would give 20013.
int WinsockErrorFromErrno(int err)
{
    for (const TErrnoCode& e : kSocketErrors)
        if (e.err == err)
            return e.code;
    return SystemErrorCode(err);
}

// Either sign is accepted. Table codes come first, so 10054 gives ECONNRESET's text, since that
// entry precedes EPIPE. Host-not-found uses the resolver's text for EAI_NONAME. Codes above the
// base go back to their errno. Anything else, such as 9007, gives an empty string.
std::string WinsockErrorReason(int code)
{
    if (code < 0)
        code = -code;
    for (const TErrnoCode& e : kSocketErrors)
        if (e.code == code)
            return CleanSystemText(SystemErrorText(e.err));
    // This text goes through SystemText and not CleanSystemText, so no control characters are
    // stripped from it.
    if (code == wsaHostNotFound)
        return SystemText(gai_strerror(EAI_NONAME));
    if (code > kSystemErrorBase)
        return CleanSystemText(SystemErrorText(code - kSystemErrorBase));
    return {};
}

// Fills the message from ErrorText, so the text follows the code's absolute value.
EAPDException::EAPDException(int code) : EAPDException(code, ErrorText(code)) {}

EApdSocketException::EApdSocketException(int code) : EApdSocketException(code, ErrorText(code)) {}

// The order of checks matters. -8 is checked before the -2..-162 range, so it raises
// std::bad_alloc and not EInOutError. The exact-code switch runs before the ranges, so -7003,
// -7006 and -7012 raise EInternal even though they lie inside the EINI range.
void CheckException(int code)
{
    if (code >= 0)
        return;
    if (code == ecOutOfMemory)
        throw std::bad_alloc();
    // EInOutError gets the positive code, unlike the other classes, which keep the negative one.
    if (code >= -162 && code <= -2)
        throw EInOutError(-code, ErrorText(code));
    switch (code) {
    case -1002: Raise<EBadArgument>(code);
    case -1003: Raise<EGotQuitMsg>(code);
    case -1004: Raise<EBufferTooBig>(code);
    case -1005: Raise<EPortNotAssigned>(code);
    case -1006: Raise<EInternal>(code);
    case -1007: Raise<EModemNotAssigned>(code);
    case -1008: Raise<EPhonebookNotAssigned>(code);
    case -1009: Raise<ECannotUseWithWinSock>(code);
    case -2001: Raise<EBadId>(code);
    case -2002: Raise<EBaudRate>(code);
    case -2003: Raise<EByteSize>(code);
    case -2004: Raise<EDefault>(code);
    case -2005: Raise<EHardware>(code);
    case -2006: Raise<EMemory>(code);
    case -2007: Raise<ECommNotOpen>(code);
    case -2008: Raise<EAlreadyOpen>(code);
    case -2009: Raise<ENoHandles>(code);
    case -2010: Raise<ENoTimers>(code);
    case -2011: Raise<ENoPortSelected>(code);
    case -2012: Raise<ENotOpenedByTapi>(code);
    case -3001: Raise<ENullApi>(code);
    case -3003: Raise<ERegisterHandlerFailed>(code);
    case -3004: Raise<EPutBlockFail>(code);
    case -3005: Raise<EGetBlockFail>(code);
    case -3006: Raise<EOutputBufferTooSmall>(code);
    case -3007: Raise<EBufferIsEmpty>(code);
    case -3008: Raise<ETracingNotEnabled>(code);
    case -3009: Raise<ELoggingNotEnabled>(code);
    case -3010: Raise<EBaseAddressNotSet>(code);
    case -4001: Raise<EModemNotStarted>(code);
    case -4002: Raise<EModemBusy>(code);
    case -4003: Raise<EModemNotDialing>(code);
    case -4004: Raise<ENotDialing>(code);
    case -4005: Raise<EAlreadyDialing>(code);
    case -4006: Raise<EModemNotResponding>(code);
    case -4007: Raise<EModemRejectedCommand>(code);
    case -4008: Raise<EModemStatusMismatch>(code);
    case -5002: Raise<ETriggerTooLong>(code);
    case -5003: Raise<EBadTriggerHandle>(code);
    // Only these three protocol codes are mapped; any other -6xxx code falls through to
    // EAPDException.
    case -6006:
    case -6008:
    case -6009: Raise<EProtocol>(code);
    case -7003:
    case -7006:
    case -7012: Raise<EInternal>(code);
    default: break;
    }
    // Example: -7005 is not in the switch, so it raises EINI here.
    if (code <= -7001 && code >= -7014)
        Raise<EINI>(code);
    // Two separate fax ranges: -8003 and -8065 raise EFax, while -8030 falls through to
    // EAPDException.
    if ((code <= -8001 && code >= -8005) || (code <= -8060 && code >= -8070))
        Raise<EFax>(code);
    // Example: -13900 raises ETapi; -13800 is outside the range and becomes EAPDException.
    if (code <= -13801 && code >= -13942)
        Raise<ETapi>(code);
    // Any other code keeps its number and its text, so the operator sees what went wrong.
    Raise<EAPDException>(code);
}

} // namespace korval
