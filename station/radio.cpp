/*
 * Drives a radio described by a definition table, over a serial port or through a file interface:
 * a handshake file shared with another program, or a directory of data files. Public operations
 * run under Guarded, which marks the radio busy, skips calls made while it is busy and turns
 * exceptions into disabling it. Operations build commands from field entries, exchange them
 * through ExchangeWithRetries and decode fields from replies cached in location slots. Serial
 * bytes collect in received_ from the port's callback while the host processes messages. After
 * lateAfterMs_ without an answer, the rest of the wait moves to host timers (late_), checked from
 * that callback and from the timer steps.
 */
#include "station/radio.h"

#include "comms/apd_com_port.h"
#include "comms/apd_errors.h"
#include "entry/ovc_intl.h"
#include "logbook/bands_modes.h"
#include "base/decimal_text.h"
#include "base/string_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace korval {

namespace {

// The furthest byte of commandBuffer_ a written field may reach, checked in WriteField.
constexpr std::size_t CommandBufferSize = 50;
// Outside any exchange or background wait, received_ keeps only this many of the latest bytes.
constexpr std::size_t MaxIdleBytes = 1024;
// The mode used wherever a mode number is out of range or unknown; when writing a data file it is
// named LSB or USB by frequency.
constexpr int ModeSSB = 14;

// The R formats have their bytes reversed after reading and before sending.
bool IsReversed(std::uint8_t format) { return format == ffBCDR || format == ffBinaryR || format == ffStringR; }
bool IsBcd(std::uint8_t format) { return format == ffBCD || format == ffBCDR; }
bool IsString(std::uint8_t format) { return format == ffString || format == ffStringR; }

// Halves to even, kept inside 32 bits (a wild multiplier must not overflow).
std::int32_t RoundEven(double v)
{
    // NaN fails the first test and gives the lowest value; under the default rounding mode 2.5
    // gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    if (!(r > -2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    if (r > 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

// A decimal number, blanks around it allowed, and nothing else.
bool ParseDecimal(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    // Empty or all-blank text is no number.
    if (*begin == '\0')
        return false;
    // Only digits, a sign and a point: a general parser would also take "inf" or "1e5".
    for (const char* p = begin; *p; ++p)
        if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.' || *p == ' '))
            return false;
    const std::string_view rest(begin);
    // A result of 0 is taken as no number at the start of the text.
    const std::size_t taken = ParseDecimalPrefix(rest, value);
    if (taken == 0)
        return false;
    const char* end = begin + taken;
    while (*end == ' ')
        ++end;
    // Only blanks may follow the number: "1.5 2" passes the character filter above but fails here.
    return *end == '\0';
}

bool BcdValid(const std::string& piece)
{
    // Both nibbles of every byte must be 0–9: 0x25 passes, 0x3A fails. An empty piece passes.
    for (char c : piece) {
        const auto b = static_cast<std::uint8_t>(c);
        if ((b >> 4) > 9 || (b & 15) > 9)
            return false;
    }
    return true;
}

// An Icom CI-V frame: FE FE <to> <from> <command ...> FD.
bool IsCivFrame(const std::string& s)
{
    // At least six bytes: two preamble bytes, two addresses, one command byte and the end byte.
    return s.size() >= 6 && static_cast<std::uint8_t>(s[0]) == 0xFE && static_cast<std::uint8_t>(s[1]) == 0xFE &&
           static_cast<std::uint8_t>(s.back()) == 0xFD;
}

// The command byte of a frame that accepts or refuses a command, tested in TakeCivAnswer.
constexpr std::uint8_t CivOk = 0xFB, CivNg = 0xFA;

// The operation gave up softly: its answer is awaited in the background.
struct ERadioLate {};

// "14,250": the text goes into what the operator reads (a note, the exchange), grouped with the
// desktop's thousands character.
std::string WithThousands(double kHz)
{
    const char comma = OvcIntlSup().CommaChar();
    // Rounded to whole kHz before grouping.
    std::string digits = FormatFixed(kHz, 0), out;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each group of three digits counted from the right: "14250" gets
        // one before index 2, giving "14,250".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += comma;
        out += digits[i];
    }
    // The sign is taken off before grouping and put back after, so "-1234" becomes "-1,234".
    return negative ? "-" + out : out;
}

} // namespace

// Marks a public operation running for its whole length, also when it ends by an exception.
class TRadio::TBusyGuard {
public:
    // The destructor clears the flag even when the guarded body throws, so a failed operation
    // never leaves the radio marked busy.
    explicit TBusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~TBusyGuard() { flag_ = false; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    bool& flag_;
};

TRadio::TRadio(const TRadioDefinition& definition, const TRadioSettings& settings, TRadioHost& host)
    : def_(definition), settings_(settings), host_(host)
{
    // Base-0 positions are shifted up by one, so all field code below uses 1-based positions
    // (position - 1 is the string index).
    if (def_.PositionBase == 0)
        for (TRadioFieldEntry& f : def_.Fields)
            ++f.position;
    // An empty FileInterface means the radio is on a serial port.
    if (def_.FileInterface.empty())
        OpenSerial(settings);
    else
        OpenFileInterface(settings);
}

TRadio::~TRadio()
{
    // Resetting alive_ first expires the weak pointers held by pending CallLater callbacks, so
    // they do nothing once the radio is gone.
    alive_.reset();
    late_.reset();
    if (handle_ >= 0)
        ::close(handle_);
    if (port_) {
        // The callbacks capture this; they are cleared before the port closes so none can run on a
        // destroyed radio.
        port_->OnTriggerAvail = nullptr;
        port_->OnTriggerLineError = nullptr;
        port_->SetOpen(false);
    }
}

void TRadio::OpenSerial(const TRadioSettings& s)
{
    port_ = std::make_unique<TApdComPort>();
    port_->SetPromptForPort(false);
    port_->SetComNumber(s.comPort);
    // A baud of 0 in the settings falls back to the definition's baud.
    port_->SetBaud(s.baud != 0 ? s.baud : def_.Baud);
    // The definition stores offsets: DataBits 0 means 7 data bits, StopBits 0 means 1 stop bit.
    port_->SetDataBits(def_.DataBits + 7);
    port_->SetParity(pNone);
    port_->SetStopBits(def_.StopBits + 1);
    port_->SetInSize(1024);
    port_->SetOutSize(1024);
    bool dtr = s.dtr, rts = s.rts;
    if (s.cwKeyingInterface == 5)
        dtr = false;
    else if (s.cwKeyingInterface == 6)
        rts = false;
    port_->SetDTR(dtr);
    port_->SetRTS(rts);
    port_->SetHWFlowOptions(0);
    // Appends the arrived bytes. When a background wait is running and no operation is, the answer
    // is checked at once rather than on the next timer step.
    port_->OnTriggerAvail = [this](TApdCustomComPort& cp, std::uint16_t count) {
        for (unsigned i = 0; i < count; ++i)
            received_ += cp.GetChar();
        if (late_ && !busy_)
            CheckLateAnswer();
        // Between exchanges a radio in transceive mode reports every turn of the dial: only
        // the latest of it is kept to show as skipped.
        if (!busy_ && !late_ && received_.size() > MaxIdleBytes)
            received_.erase(0, received_.size() - MaxIdleBytes);
    };
    port_->OnTriggerLineError = [this](TApdCustomComPort&, std::uint16_t error, bool) {
        if (error == leHangUp)
            PortHungUp();
    };
    port_->SetOpen(true);
}

void TRadio::OpenFileInterface(const TRadioSettings& s)
{
    interfaceName_ = def_.FileInterface;
    if (def_.CommandFormat == 0) {
        // Each '#' in the name becomes the port digit: "radio#.dat" with port 3 gives
        // "radio3.dat".
        for (char& c : interfaceName_)
            if (c == '#')
                c = static_cast<char>('0' + s.comPort);
        // Testing for a regular file first makes a directory or a missing path end in the
        // exception, not in an open descriptor.
        handle_ = std::filesystem::is_regular_file(interfaceName_) ? ::open(interfaceName_.c_str(), O_RDWR) : -1;
        if (handle_ < 0)
            throw ERadioException(" Radio handshake file not found:\r" + interfaceName_);
    } else {
        if (!std::filesystem::is_directory(interfaceName_))
            throw ERadioException(" Radio data directory not found:\r" + interfaceName_);
        // No file is opened for a data directory; handle_ holds DataDirectoryHandle in place of a
        // descriptor.
        handle_ = DataDirectoryHandle;
    }
}

// Tries on a shared file until one succeeds or the time is up, letting port data and timers
// run between tries.
bool TRadio::RetryForTimeout(const std::function<bool()>& attempt)
{
    // At least one attempt is always made, even when the timeout is already spent; the loop ends
    // only on success or once the tick count passes the deadline.
    const std::int64_t deadline = host_.TickCount() + timeoutMs_;
    for (;;) {
        if (attempt())
            return true;
        if (host_.TickCount() > deadline)
            return false;
        host_.ProcessRadioMessages();
    }
}

bool TRadio::LockHandshakeFile()
{
    // The first two bytes of the file are the lock word. Both zero means free, and writing 1,0
    // claims it; a short read or a held lock fails this try.
    const bool locked = RetryForTimeout([&] {
        std::uint8_t word[2] = {1, 1};
        if (::pread(handle_, word, 2, 0) != 2 || word[0] != 0 || word[1] != 0)
            return false;
        const std::uint8_t one[2] = {1, 0};
        return ::pwrite(handle_, one, 2, 0) == 2;
    });
    // Failure is only logged here; each caller decides what it means.
    if (!locked)
        Log("Unable to lock file");
    return locked;
}

void TRadio::UnlockHandshakeFile()
{
    const std::uint8_t zero[2] = {0, 0};
    if (::pwrite(handle_, zero, 2, 0) != 2)
        Log("Unable to unlock file");
}

void TRadio::WriteHandshakeFile()
{
    // For the file-write command, the length field holds the byte offset in the handshake file,
    // not a reply length.
    const std::uint8_t offset = def_.Commands[rcFileWrite].length;
    Log("Write File, Offs = " + std::to_string(offset) + DisplayStr(def_.CommandFormat, commandBuffer_));
    // A write the other program never sees must not look like success.
    if (!LockHandshakeFile())
        throw ERadioException(RadioTimedOutText);
    // The outcome is kept aside so the lock is released even when the write came up short.
    const bool written = ::pwrite(handle_, commandBuffer_.data(), commandBuffer_.size(), offset) ==
                         static_cast<ssize_t>(commandBuffer_.size());
    UnlockHandshakeFile();
    if (!written)
        throw ERadioException(RadioTimedOutText);
}

bool TRadio::ReadHandshakeFile(std::string& block)
{
    const std::uint8_t offset = def_.Commands[rcFileRead].length;
    // The converted read command serves as a template whose size is the length of the block to
    // read.
    const std::size_t length = Convert(rcFileRead).size();
    Log("Read File, Offs = " + std::to_string(offset) + " L = " + std::to_string(length));
    block.clear();
    if (!LockHandshakeFile())
        return false;
    // The block is sized before reading; a short read empties it, so no partial block is ever
    // cached.
    block.assign(length, '\0');
    const ssize_t got = ::pread(handle_, block.data(), length, offset);
    UnlockHandshakeFile();
    if (got != static_cast<ssize_t>(length)) {
        block.clear();
        return false;
    }
    // Caching the block as the read command's reply lets LoadField find every field of that
    // command already loaded.
    TSlot& slot = cache_[def_.Commands[rcFileRead].location % RadioLocationCount];
    slot.reply = block;
    slot.valid = true;
    slot.command = rcFileRead;
    return true;
}

bool TRadio::ReadDataFile(std::int32_t& rx, std::int32_t& tx, std::uint8_t& mode)
{
    // The data file is the read command's text joined to the directory.
    const std::string name = (std::filesystem::path(interfaceName_) / def_.Commands[rcFileRead].command).string();
    Log("Reading from file: " + name);
    const bool read = RetryForTimeout([&] {
        // Each try reopens and rereads the file, so a file the other program is still writing is
        // read afresh.
        std::ifstream in(name, std::ios::binary);
        std::vector<std::string> lines;
        // Lines ending in CR LF lose the CR.
        for (std::string line; in && std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        double rxMHz = 0, txMHz = 0;
        bool good = lines.size() >= 2 && ParseDecimal(lines[0], rxMHz);
        txMHz = rxMHz;
        std::string modeName = lines.size() >= 2 ? lines[1] : "";
        if (good && lines.size() >= 3 && !TrimSpaces(lines[2]).empty()) {
            good = ParseDecimal(lines[2], txMHz);
            if (lines.size() >= 4)
                modeName = lines[3];
        }
        if (good) {
            // MHz to Hz: 14.070 becomes 14070000.
            rx = RoundEven(rxMHz * 1e6);
            tx = RoundEven(txMHz * 1e6);
            const int m = ModeFromName(modeName);
            // A mode number outside 1..RadioModeCount falls back to SSB.
            mode = static_cast<std::uint8_t>(m >= 1 && m <= RadioModeCount ? m : ModeSSB);
        }
        return good;
    });
    if (!read)
        error_ = reDataFileRead;
    return read;
}

bool TRadio::WriteDataFile()
{
    const std::string name = (std::filesystem::path(interfaceName_) / def_.Commands[rcFileWrite].command).string();
    Log("Writing to file: " + name);
    // The transmit frequency only differs from the receive one when split.
    const double tx = split_ ? txFreq_ : rxFreq_;
    const bool differs = tx != rxFreq_;
    std::string modeName = ModeName(mode_);
    // SSB is written by the frequency in use, the transmit one when split: 7074 kHz gives LSB,
    // 14200 kHz gives USB.
    if (mode_ == ModeSSB)
        modeName = (differs ? tx : rxFreq_) < 10000.0 ? "LSB" : "USB";
    // kHz to MHz with five decimals, then the mode. The transmit pair follows only when it
    // differs, matching the optional lines ReadDataFile takes.
    std::string text = FormatFixed(rxFreq_ / 1000.0, 5) + "\r\n" + modeName + "\r\n";
    if (differs)
        text += FormatFixed(tx / 1000.0, 5) + "\r\n" + modeName + "\r\n";
    const bool written = RetryForTimeout([&] {
        // Truncating keeps a shorter text from leaving the tail of the old one behind.
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << text;
        return static_cast<bool>(out.flush());
    });
    if (!written)
        error_ = reDataFileWrite;
    return written;
}

void TRadio::ClearCache()
{
    // Every slot becomes invalid, with command 0.
    for (TSlot& s : cache_)
        s = TSlot {};
}

void TRadio::Log(const std::string& text)
{
    if (!host_.Monitoring())
        return;
    // Each CR starts a new monitor line: "Send: \r  FE FE " gives "Send: " and "  FE FE ".
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t cr = text.find('\r', start);
        if (cr == std::string::npos) {
            host_.Monitor(text.substr(start));
            break;
        }
        host_.Monitor(text.substr(start, cr - start));
        start = cr + 1;
    }
}

std::string TRadio::DisplayStr(std::uint8_t commandFormat, const std::string& bytes)
{
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    // Binary commands are shown in hex, eight bytes to a line, each line starting with CR so Log
    // splits it: bytes FE FE give "\r  FE FE ".
    if (commandFormat == 0) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i % 8 == 0)
                s += "\r  ";
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            s += hex[b >> 4];
            s += hex[b & 15];
            s += ' ';
        }
        return s;
    }
    s = "\r  \"";
    for (char c : bytes)
        s += c == '\r' ? std::string("|") : std::string(1, c);
    return s + "\"";
}

// ---- exchanges ----

std::string TRadio::Exchange(std::string command, int expected, int readCommand)
{
    // The preamble is converted in the definition's command format and put in front of the
    // command.
    if (!def_.Preamble.empty())
        command = ConvertCommand(def_.CommandFormat, def_.Preamble) + command;
    const TRadioFieldEntry& id = def_.Fields[rfWriteID];
    // Address 0 is a CI-V bus's broadcast address: without an address of its own the radio
    // keeps the one its definition carries (the model's default).
    if (id.lengthMask != 0 && settings_.address != 0 && id.position >= 1 && id.position <= command.size())
        command[id.position - 1u] = static_cast<char>(settings_.address);
    // Reversal comes after the address is placed, so the address moves with the rest of the bytes.
    if (def_.CommandOrder == 1)
        std::reverse(command.begin(), command.end());
    TAsk ask;
    ask.command = command;
    ask.expected = expected;
    // Counted wide: LEN and the command's length together can pass 255.
    ask.echoLength = def_.ConfirmLength != 0 && !HandshakeFile() ? static_cast<int>(command.size()) : 0;
    ask.readCommand = readCommand;
    const TAnswer answer = ExchangeWithRetries(ask);
    if (host_.Monitoring()) {
        // Bytes that had collected before this exchange, copied into garbage_ by
        // ExchangeWithRetries, are shown first.
        if (!garbage_.empty())
            Log("Garbage skipped: " + DisplayStr(def_.CommandFormat, garbage_));
        if (!HandshakeFile())
            Log("Send: " + DisplayStr(def_.CommandFormat, command));
        if (def_.ConfirmLength != 0)
            Log("Echo: " + DisplayStr(def_.CommandFormat, answer.echo));
        Log("Received: " + DisplayStr(def_.CommandFormat, answer.reply));
    }
    // A refusal gives an empty reply; the error code is only set when none is set yet, so the
    // first error of an operation is kept.
    if (answer.refused) {
        if (error_ == 0)
            error_ = reCommandRefused;
        Log("*** Refused by the radio (NG)");
        return {};
    }
    return answer.reply;
}

TRadio::TAnswer TRadio::ExchangeWithRetries(const TAsk& ask)
{
    // Whatever came in between exchanges counts as garbage; each try clears received_ before it
    // sends.
    garbage_ = received_;
    if (HandshakeFile()) {
        TAnswer answer;
        // A handshake read is not retried here: locking already retries until the timeout.
        if (!ReadHandshakeFile(answer.reply))
            throw ERadioException(RadioTimedOutText);
        if (ask.readCommand != rcNoCommand && !ReplyDecodes(answer.reply, ask.readCommand))
            throw ERadioException(RadioBadReplyText);
        return answer;
    }
    // Zero retries or an empty command fail at once as a timeout.
    if (settings_.retries <= 0 || ask.command.empty())
        throw ERadioException(RadioTimedOutText);
    bool badReply = false;
    for (int attempt = 0; attempt < settings_.retries; ++attempt) {
        TAnswer answer;
        std::int64_t deadline = 0;
        const TTry result = SendAndWait(ask, answer, deadline);
        // A try that timed out gives way to the next, each with a full new deadline.
        if (result == tyTimedOut)
            continue;
        if (result == tyLate) {
            // The background wait carries on the count. With 3 retries, stopping on the first try
            // leaves 2 tries, together with whether a bad reply was seen and this try's deadline.
            late_ = TLate {ask, settings_.retries - attempt - 1, badReply, deadline};
            throw ERadioLate {};
        }
        if (BadReply(ask, answer)) {
            badReply = true;
            Log("*** Bad reply, retrying");
            continue;
        }
        return answer;
    }
    // When every try fails, the message is the bad-reply one if any try brought a bad reply.
    throw ERadioException(badReply ? RadioBadReplyText : RadioTimedOutText);
}

bool TRadio::Send(const std::string& command)
{
    // The command must fit with 100 bytes to spare: an 8-byte command needs more than 108 free.
    // Otherwise nothing is sent and SendAndWait tries again on its next pass.
    if (command.size() + 100 >= port_->OutBuffFree())
        return false;
    port_->PutBlock(command.data(), command.size());
    return true;
}

TRadio::TTry TRadio::SendAndWait(const TAsk& ask, TAnswer& answer, std::int64_t& deadline)
{
    const std::int64_t start = host_.TickCount();
    deadline = start + timeoutMs_;
    // The answer starts fresh; earlier bytes were already kept as garbage.
    received_.clear();
    bool sent = false;
    for (;;) {
        host_.ProcessRadioMessages();
        // PortHungUp sets portLost_ when the port hangs up during an operation; the exchange ends
        // here with it.
        if (portLost_)
            throw ERadioException(RadioConnectionLostText);
        if (!sent)
            sent = Send(ask.command);
        if (sent && TakeAnswer(ask, answer))
            return tyAnswered;
        const std::int64_t now = host_.TickCount();
        if (now > deadline)
            return tyTimedOut;
        // No answer yet after what any radio that answers takes: the rest is awaited from the
        // host's event loop, so that the program does not stand still for a radio that is gone.
        if (sent && !inPlaceOnly_ && lateAfterMs_ > 0 && lateAfterMs_ < timeoutMs_ && now - start >= lateAfterMs_) {
            // The extra millisecond puts the step just past the deadline, so LateStep moves on to
            // the next try instead of waiting again.
            if (ScheduleLate(static_cast<int>(deadline - now) + 1))
                return tyLate;
            // When the host cannot schedule the step, this and later exchanges wait out their
            // timeout in place.
            inPlaceOnly_ = true;
        }
    }
}

bool TRadio::TakeAnswer(const TAsk& ask, TAnswer& answer)
{
    // CI-V framing is used only when a reply is expected and the command is a CI-V frame.
    if (ask.expected > 0 && IsCivFrame(ask.command))
        return TakeCivAnswer(ask, answer);
    std::size_t echoAt = 0;
    if (ask.echoLength > 0) {
        // The echo equals the command; a radio with its echo switched off answers without it.
        const auto n = static_cast<std::size_t>(ask.echoLength);
        const std::size_t have = std::min(n, received_.size());
        // Only the bytes received so far are compared with the start of the command; a mismatch
        // leaves echoAt at 0, meaning no echo.
        if (received_.compare(0, have, ask.command, 0, have) == 0) {
            if (have < n)
                return false;  // echo or not: not told yet
            echoAt = n;
        }
    }
    // With an echo of 5 bytes and 11 expected, 16 bytes must be in; an expected count of 0 or less
    // takes the echo alone.
    const std::size_t want = echoAt + static_cast<std::size_t>(std::max(ask.expected, 0));
    if (received_.size() < want)
        return false;
    answer.echo = received_.substr(0, echoAt);
    answer.reply = received_.substr(echoAt, want - echoAt);
    // Bytes beyond the answer stay for whatever reads next.
    received_.erase(0, want);
    return true;
}

// The answer is the frame the radio addresses to the controller: for a read it repeats the
// command's number (and sub-command), for a write it is OK (FB); NG (FA) refuses either. The
// echo of the command is taken where it comes; other stations' frames, the radio's broadcasts
// (to 00, a turn of the dial in transceive mode), answers to something else and stray bytes
// between frames are skipped.
bool TRadio::TakeCivAnswer(const TAsk& ask, TAnswer& answer)
{
    const std::string& command = ask.command;
    // FE FE 94 E0 03 FD gives radio 0x94, controller 0xE0 and body "03", the bytes between the
    // addresses and the end byte.
    const char radio = command[2], controller = command[3];
    const std::string body = command.substr(4, command.size() - 5);
    std::string skipped, echo;
    std::size_t at = 0;
    for (;;) {
        // Each search resumes after the frame or fragment just handled.
        std::size_t start = received_.find("\xFE\xFE", at);
        if (start == std::string::npos)
            return false;
        // A longer run of preamble bytes: the frame begins with its last two.
        while (start + 2 < received_.size() && static_cast<std::uint8_t>(received_[start + 2]) == 0xFE)
            ++start;
        const std::size_t end = received_.find('\xFD', start + 2);
        // A new preamble before the end: the frame in front of it was cut off (a collision on
        // the bus, a radio switched off mid-frame). Its bytes are no answer, whoever sent it;
        // the frame proper begins at the new preamble.
        const std::size_t next = received_.find("\xFE\xFE", start + 2);
        if (next != std::string::npos && (end == std::string::npos || next < end)) {
            skipped += received_.substr(at, next - at);
            at = next;
            continue;
        }
        if (end == std::string::npos)
            return false;  // not all there yet
        skipped += received_.substr(at, start - at);
        const std::string frame = received_.substr(start, end + 1 - start);
        at = end + 1;
        // The command's own echo is kept for the log but is not the answer.
        if (frame == command) {
            echo = frame;
            continue;
        }
        // Only frames addressed from this radio back to the controller can answer.
        if (frame.size() >= 6 && frame[2] == controller && frame[3] == radio) {
            const auto op = static_cast<std::uint8_t>(frame[4]);
            const bool refused = op == CivNg;
            // A write is answered by FB. A read is answered by a frame that starts with the
            // command's body and is longer than the command, so it carries data.
            const bool ours = ask.readCommand == rcNoCommand
                                  ? op == CivOk
                                  : frame.size() > body.size() + 5 && frame.compare(4, body.size(), body) == 0;
            if (refused || ours) {
                // Skipped bytes join the garbage to log; everything up to the answer's end is
                // consumed, later bytes stay.
                garbage_ += skipped;
                answer.echo = echo;
                answer.reply = frame;
                answer.refused = refused;
                received_.erase(0, at);
                return true;
            }
        }
        // A frame addressed to another station, or answering something else, is skipped and the
        // search goes on.
        skipped += frame;
    }
}

bool TRadio::BadReply(const TAsk& ask, const TAnswer& answer) const
{
    // A refusal is not a bad reply, and a write (rcNoCommand) is never checked for decoding.
    return !answer.refused && ask.readCommand != rcNoCommand && !ReplyDecodes(answer.reply, ask.readCommand);
}

// ---- the tries in the background ----

bool TRadio::ScheduleLate(int ms)
{
    // The weak pointer lets the callback tell that the radio is gone. The generation lets only the
    // most recently scheduled step run, so each new schedule supersedes the older timers.
    std::weak_ptr<char> alive = alive_;
    const unsigned generation = ++lateGeneration_;
    return host_.CallLater(std::max(ms, 1), [this, alive, generation] {
        if (!alive.expired() && generation == lateGeneration_)
            LateStep();
    });
}

void TRadio::LateStep()
{
    // An answer may already be waiting, so it is checked before any timing.
    CheckLateAnswer();
    if (!late_ || disabled_)
        return;
    const std::int64_t now = host_.TickCount();
    // Before the deadline the step waits again for the rest of it; after it, the next try is sent.
    if (now <= late_->deadline)
        ScheduleLate(static_cast<int>(late_->deadline - now) + 1);
    else
        NextLateTry();
}

void TRadio::NextLateTry()
{
    // With no tries left the radio is disabled, with the bad-reply text if any try brought a bad
    // reply.
    if (late_->triesLeft <= 0) {
        const bool bad = late_->badReply;
        late_.reset();
        Disable(bad ? RadioBadReplyText : RadioTimedOutText);
        return;
    }
    --late_->triesLeft;
    // The next answer is read from fresh bytes only.
    received_.clear();
    try {
        Send(late_->ask.command);
    } catch (const EAPDException& e) {
        late_.reset();
        Disable(e.what());
        return;
    }
    Log("Send: " + DisplayStr(def_.CommandFormat, late_->ask.command));
    // Each background try gets a full new timeout, with its step scheduled just after it.
    late_->deadline = host_.TickCount() + timeoutMs_;
    ScheduleLate(timeoutMs_ + 1);
}

void TRadio::CheckLateAnswer()
{
    TAnswer answer;
    // Nothing happens unless a background wait is running, the radio is enabled and a complete
    // answer has arrived.
    if (!late_ || disabled_ || !TakeAnswer(late_->ask, answer))
        return;
    if (BadReply(late_->ask, answer)) {
        late_->badReply = true;
        Log("*** Bad reply, retrying");
        NextLateTry();
        return;
    }
    // The radio answers again: the next operation talks to it as usual.
    Log("Late answer: " + DisplayStr(def_.CommandFormat, answer.reply));
    // With late_ cleared, a timer step still pending returns without acting.
    late_.reset();
}

void TRadio::PortHungUp()
{
    if (disabled_)
        return;
    // During an operation only the flag is set; Guarded disables the radio once the body ends.
    if (busy_) {
        portLost_ = true;  // the running operation ends with it
        return;
    }
    late_.reset();
    Disable(RadioConnectionLostText);
}

// Every number field of the command must decode: BCD digits only, decimal text only.
bool TRadio::ReplyDecodes(const std::string& reply, int readCommand) const
{
    for (int f = 0; f < RadioFieldCount; ++f) {
        const TRadioFieldEntry& e = def_.Fields[static_cast<std::size_t>(f)];
        // Only fields of this command with a length count, apart from the address field.
        if (e.command != readCommand || e.lengthMask == 0 || f == rfWriteID)
            continue;
        if (!IsBcd(e.format) && !IsString(e.format))
            continue;
        // A field with position 0 is given a start at the reply's end, so the bounds test below
        // skips it.
        const std::size_t start = e.position >= 1 ? e.position - 1u : reply.size();
        if (start + e.lengthMask > reply.size())
            continue;  // reported as a field outside the reply when read
        const std::string piece = reply.substr(start, e.lengthMask);
        double ignored = 0;
        // A BCD field needs valid nibbles, a string field decimal text; any other format is not
        // checked.
        if (IsBcd(e.format) ? !BcdValid(piece) : !ParseDecimal(piece, ignored))
            return false;
    }
    return true;
}

// ---- commands and fields ----

void TRadio::ReadCommand(int c)
{
    const TRadioCommandEntry& cmd = def_.Commands[static_cast<std::size_t>(c)];
    // The earlier error is kept so the read error is logged only when this command caused it.
    const std::uint8_t before = error_;
    if (cmd.command.empty())
        error_ = reNoReadCommand;
    else if (cmd.length == 0)
        error_ = reReadLengthZero;
    Log(std::string("Cmd: ") + RadioCommandName(c));
    if (before == 0 && error_ != 0)
        Log("*** Read error " + std::to_string(error_));
    const std::string reply = Exchange(Convert(c), cmd.length, c);
    // The slot is chosen by the command's location modulo RadioLocationCount. An empty reply, such
    // as a refusal, leaves it invalid with command 0.
    TSlot& slot = cache_[cmd.location % RadioLocationCount];
    slot.reply = reply;
    slot.valid = !reply.empty();
    slot.command = slot.valid ? static_cast<std::uint8_t>(c) : 0;
}

void TRadio::LoadField(int f)
{
    const TRadioFieldEntry& e = def_.Fields[static_cast<std::size_t>(f)];
    const std::uint8_t loc = def_.Commands[e.command].location % RadioLocationCount;
    TSlot& slot = cache_[loc];
    // A slot holding another command's reply counts as empty, so fields whose commands share a
    // location cause a reread.
    if (slot.command != e.command)
        slot.valid = false;
    Log(std::string("Load Field: ") + RadioFieldName(f) + "; L=" + RadioLocationName(loc) + " D=" + (slot.valid ? "Y" : "N"));
    if (!slot.valid)
        ReadCommand(e.command);
}

std::int32_t TRadio::ReadInteger(int f)
{
    const TRadioFieldEntry& e = def_.Fields[static_cast<std::size_t>(f)];
    // A field with no length or no command is not defined: the result is 0 with an error.
    if (e.lengthMask == 0 || !def_.HasCommand(e.command)) {
        error_ = reFieldNotDefined;
        Log(std::string("Field ") + RadioFieldName(f) + " not loaded");
        return 0;
    }
    LoadField(f);
    const TSlot& slot = cache_[def_.Commands[e.command].location % RadioLocationCount];
    // An invalid slot with an error set means the read already failed and recorded why.
    if (!slot.valid && error_ != 0)
        return 0;  // the read failed and said why (the radio refused it)
    const std::string& reply = slot.reply;
    // A ByteM field reads one byte, and its lengthMask is the mask applied to it.
    const std::size_t length = e.format == ffByteM ? 1 : e.lengthMask;
    if (e.position < 1 || e.position - 1u + length > reply.size()) {
        // Reading 0 Hz here as if the radio had said so would tune the log to nothing.
        error_ = reFieldOutsideReply;
        Log(std::string("*** Field ") + RadioFieldName(f) + " outside the reply");
        return 0;
    }
    std::string piece = reply.substr(e.position - 1u, length);
    if (IsReversed(e.format))
        std::reverse(piece.begin(), piece.end());
    // Unsigned, so that pieces wider than the result wrap as the 32-bit value would.
    std::uint64_t value = 0;
    switch (e.format) {
    case ffBCD:
    case ffBCDR:
        for (char c : piece) {
            const auto b = static_cast<std::uint8_t>(c);
            // Two digits per byte, high nibble first: bytes 0x14 0x25 give 1425.
            value = (value * 10 + (b >> 4)) * 10 + (b & 15);
        }
        break;
    case ffBinary:
    case ffBinaryR:
        // Binary values are sign-extended from the top bit of the first byte after any reversal: a
        // single 0xFF byte gives all ones, which is -1 once cut to 32 bits.
        value = static_cast<std::uint8_t>(piece[0]) >= 128 ? ~std::uint64_t {0} : 0;
        for (char c : piece)
            value = value * 256 + static_cast<std::uint8_t>(c);
        break;
    case ffByteM:
        // e.g. a byte of 0x35 with mask 0x0F gives 5.
        value = static_cast<std::uint8_t>(piece[0]) & e.lengthMask;
        break;
    case ffString:
    case ffStringR: {
        double d = 0;
        // Text that does not parse leaves the value 0.
        if (ParseDecimal(piece, d))
            value = static_cast<std::uint32_t>(RoundEven(d));
        break;
    }
    default:
        Log(std::string("***Error Read format ") + RadioFormatName(e.format));
        break;
    }
    // Each field has its own scale: the clarifier RitScale, the S-meter SMeterScale, the VFOs
    // ReadFreqMul, and every other field 1.
    double scale = 1.0;
    if (f == rfClarifier)
        scale = def_.RitScale;
    else if (f == rfSMeter)
        scale = def_.SMeterScale;
    else if (f == rfCurrentVfo || f == rfVfoA || f == rfVfoB)
        scale = def_.ReadFreqMul;
    // The low 32 bits are read as signed: 4294967301 from ten BCD digits gives 5.
    const auto raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // e.g. raw 1425 with scale 10 gives 14250; RoundEven keeps wild scales within 32 bits.
    const std::int32_t result = RoundEven(static_cast<double>(raw) * scale);
    Log(std::string("Integer Read: ") + RadioFieldName(f) + "; V=" + std::to_string(result));
    return result;
}

bool TRadio::ReadFlag(int f)
{
    const TRadioFieldEntry& e = def_.Fields[static_cast<std::size_t>(f)];
    bool on = false;
    // A field that is not in flag format is read as an integer, and any nonzero value means on.
    if (e.format != ffFlag) {
        on = def_.HasCommand(e.command) && ReadInteger(f) != 0;
    } else if (e.lengthMask != 0) {
        LoadField(f);
        const TSlot& slot = cache_[def_.Commands[e.command].location % RadioLocationCount];
        const std::string& reply = slot.reply;
        if (!slot.valid && error_ != 0) {
            // the read failed and said why
        } else if (e.position < 1 || e.position > reply.size()) {
            error_ = reFieldOutsideReply;
            Log(std::string("*** Field ") + RadioFieldName(f) + " outside the reply");
        } else {
            // The flag is on when any masked bit of its byte is set: byte 0x21 with mask 0x20 is
            // on.
            on = (static_cast<std::uint8_t>(reply[e.position - 1u]) & e.lengthMask) != 0;
        }
    }
    Log(std::string("Flag Read: ") + RadioFieldName(f) + "; F=" + RadioFormatName(e.format) + " V=" + (on ? "Y" : "N"));
    return on;
}

void TRadio::WriteCommand(int c)
{
    const TRadioCommandEntry& cmd = def_.Commands[static_cast<std::size_t>(c)];
    Log(std::string("Cmd: ") + RadioCommandName(c));
    // Missing command text and a command with a reply length (a read) are only logged; a command
    // with text is still sent.
    if (cmd.command.empty())
        Log("**Write error 1");
    else if (cmd.length != 0)
        Log("**Write error 2");
    if (!cmd.command.empty())
        Exchange(commandBuffer_, def_.ConfirmLength, rcNoCommand);
}

void TRadio::ExecuteCommand(int c)
{
    commandBuffer_ = Convert(c);
    WriteCommand(c);
    // Commands that change the VFO or the mode invalidate every cached reply.
    if (c == rcSelectVfoA || c == rcSelectVfoB || c == rcSetMode || c == rcSetVfoA || c == rcSetVfoB || c == rcVfoAToB)
        ClearCache();
}

void TRadio::ExecuteIfPresent(int c)
{
    if (def_.HasCommand(c))
        ExecuteCommand(c);
}

void TRadio::WriteField(int f, std::int32_t value)
{
    const TRadioFieldEntry& e = def_.Fields[static_cast<std::size_t>(f)];
    // Frequencies to write are scaled by WriteFreqMul, then rounded.
    if (f == rfWriteVfoA || f == rfWriteVfoB)
        value = RoundEven(value * def_.WriteFreqMul);
    std::string piece;
    switch (e.format) {
    case ffBCD:
    case ffBCDR: {
        piece.assign(e.lengthMask, '\0');
        // Two digits per byte from the absolute value, least significant at the end; digits beyond
        // twice the length are dropped. 14250000 in 4 bytes gives 14 25 00 00.
        auto v = static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(value)));
        for (int i = e.lengthMask - 1; i >= 0; --i) {
            piece[static_cast<std::size_t>(i)] = static_cast<char>((v % 10) | ((v / 10 % 10) << 4));
            v /= 100;
        }
        break;
    }
    case ffBinary:
    case ffBinaryR: {
        piece.assign(e.lengthMask, '\0');
        // e.g. -1 in 3 bytes gives FF FF FF.
        std::int64_t v = value;  // wider pieces carry the sign on
        for (int i = e.lengthMask - 1; i >= 0; --i) {
            piece[static_cast<std::size_t>(i)] = static_cast<char>(v & 255);
            v >>= 8;
        }
        break;
    }
    case ffByteM:
        piece.assign(1, static_cast<char>(value & e.lengthMask));
        break;
    case ffString:
    case ffStringR: {
        // Padded with zeros on the left up to lengthMask, so 7074 with length 6 gives "007074";
        // longer text is kept whole and then meets the bounds test below.
        piece = std::to_string(value);
        if (piece.size() < e.lengthMask)
            piece.insert(0, e.lengthMask - piece.size(), '0');
        break;
    }
    default:
        piece.assign(e.lengthMask, '0');
        Log(std::string("***Error Write format ") + RadioFormatName(e.format));
        break;
    }
    if (IsReversed(e.format))
        std::reverse(piece.begin(), piece.end());
    // For a handshake file, commandBuffer_ already holds the file-write block; the field goes into
    // it and WriteHandshakeFile sends the block later.
    if (!HandshakeFile())
        commandBuffer_ = Convert(e.command);
    if (e.lengthMask != 0) {
        // The piece must lie inside the command (and its 50-byte buffer), or the radio would
        // get the command without the value, or memory past the buffer would be written.
        if (e.position < 1 || e.position - 1u + piece.size() > std::min(commandBuffer_.size(), CommandBufferSize)) {
            error_ = reFieldOutsideCommand;
            Log(std::string("*** Field ") + RadioFieldName(f) + " outside its command");
            return;
        }
        if (e.format == ffByteM)
            commandBuffer_[e.position - 1u] = static_cast<char>(commandBuffer_[e.position - 1u] + piece[0]);
        else
            commandBuffer_.replace(e.position - 1u, piece.size(), piece);
    }
    // On a serial port each field write sends its command at once.
    if (!HandshakeFile())
        WriteCommand(e.command);
}

std::uint8_t TRadio::ModeWriteCode(std::uint8_t mode, double kHz) const
{
    if (mode < 1 || mode > RadioModeCount)
        mode = ModeSSB;
    const TRadioModeEntry& m = def_.Modes[mode];
    // A mode other than SSB uses write2 when preferred and present, otherwise write1. SSB, or a
    // mode with no code, falls back to SSB's codes: write2 above 10000 kHz when present, else
    // write1.
    std::uint8_t code = mode != ModeSSB && m.prefer && m.write2 != NoModeCode ? m.write2 : m.write1;
    if (mode == ModeSSB || code == NoModeCode) {
        const TRadioModeEntry& ssb = def_.Modes[ModeSSB];
        code = ssb.write1;
        if (mode == ModeSSB && kHz > 10000.0 && ssb.write2 != NoModeCode)
            code = ssb.write2;
    }
    return code;
}

std::uint8_t TRadio::ModeFromCode(std::int32_t code) const
{
    for (int m = 1; m <= RadioModeCount; ++m) {
        const TRadioModeEntry& e = def_.Modes[static_cast<std::size_t>(m)];
        // The first mode with a matching read code wins; NoModeCode entries never match, and no
        // match gives SSB.
        if ((e.read1 != NoModeCode && e.read1 == code) || (e.read2 != NoModeCode && e.read2 == code))
            return static_cast<std::uint8_t>(m);
    }
    return ModeSSB;
}

bool TRadio::CanWriteMode(std::uint8_t mode) const
{
    if (mode < 1 || mode > RadioModeCount)
        return false;
    const TRadioModeEntry& m = def_.Modes[mode];
    // Unlike ModeWriteCode, there is no fallback to SSB's codes here: the mode itself must have a
    // code below NoModeCode.
    if (mode != ModeSSB && m.prefer && m.write2 < NoModeCode)
        return true;
    return m.write1 < NoModeCode;
}

void TRadio::WriteVfo(int field, std::uint8_t mode, double kHz)
{
    // The mode is written before the frequency; on a serial port each is a command of its own.
    WriteField(rfWriteMode, ModeWriteCode(mode, kHz));
    if (def_.FieldDefined(field))
        WriteField(field, RoundEven(1000.0 * kHz));
}

bool TRadio::VfoBCurrent()
{
    // The IsA flag is used first; with neither flag defined, VFO A is taken as current.
    if (def_.FieldDefined(rfCurrentVfoIsA))
        return !ReadFlag(rfCurrentVfoIsA);
    if (def_.FieldDefined(rfCurrentVfoIsB))
        return ReadFlag(rfCurrentVfoIsB);
    return false;
}

// ---- public operations ----

void TRadio::Disable(const std::string& text)
{
    // Once disabled, every Guarded call returns failure at once.
    disabled_ = true;
    host_.RadioDisabled(text + "\r" + RadioDisabledText);
}

// Runs one public operation and returns true for failure. A disabled radio fails at once, and a
// call made while an exchange runs is skipped as failed. A background wait also reports failure
// while its tries go on.
template <class F>
bool TRadio::Guarded(F&& body)
{
    if (disabled_)
        return true;
    // Callbacks reached through ProcessRadioMessages during an exchange land here too.
    if (Busy()) {
        // A step during a running exchange: skipped, the caller tries again later.
        Log(RadioBusyText);
        return true;
    }
    bool failed = true;
    {
        TBusyGuard guard(busy_);
        try {
            // The body returns true when it fails; on an exception failed stays true.
            failed = body();
        } catch (const ERadioLate&) {
            Log("*** No answer yet: the tries go on while the program does");
        } catch (const ERadioException& e) {
            Disable(e.what());
        } catch (const EAPDException& e) {
            // The port raised one of its library errors.
            Disable(e.what());
        }
    }
    // A port lost during the body disables the radio here, after the guard has cleared busy_.
    if (portLost_ && !disabled_) {
        failed = true;
        Disable(RadioConnectionLostText);
    }
    return failed;
}

bool TRadio::Initialize()
{
    error_ = 0;
    return Guarded([&] {
        ExecuteIfPresent(rcInit);
        return error_ != 0;
    });
}

// A frequency the definition says the radio cannot be on is no reading (bytes out of step).
bool TRadio::OutsideRange(std::int64_t hz)
{
    // The range is only checked when the definition gives a high limit above its low one.
    if (!(def_.FreqHigh > def_.FreqLow) || !FrequencyOutOfRange(static_cast<double>(hz) / 1000.0))
        return false;
    error_ = reOutsideRange;
    Log("*** Frequency outside the radio's range");
    return true;
}

void TRadio::StoreReading(std::int64_t mainHz, std::int64_t otherHz, std::uint8_t mode, bool split)
{
    // Hz to kHz.
    rxFreq_ = mainHz / 1000.0;
    txFreq_ = otherHz / 1000.0;
    mode_ = mode;
    split_ = split;
    host_.NotifyRadioChanged();
}

bool TRadio::ReadFrequencyAndMode(double& rxKHz, double& txKHz, std::uint8_t& mode, bool& split)
{
    const bool failed = Guarded([&] {
        error_ = 0;
        // Data-file readings have no clarifier; split is only kept when already split and at least
        // 1 kHz apart, so rx 14070000 with tx 14070500 is not split.
        if (DataDirectory()) {
            std::int32_t rx = 0, tx = 0;
            std::uint8_t m = ModeSSB;
            if (!ReadDataFile(rx, tx, m))
                return true;
            clarifier_ = 0;
            rit_ = xit_ = false;
            if (OutsideRange(rx) || OutsideRange(tx))
                return true;
            StoreReading(rx, tx, m, split_ && std::llabs(static_cast<std::int64_t>(rx) - tx) >= 1000);
            return false;
        }
        // The cache is cleared so every field is read from the radio, each command once within
        // this reading.
        ClearCache();
        const bool bCurrent = VfoBCurrent();
        const std::int32_t modeCode = ReadInteger(rfMode);
        std::int64_t main = 0;  // with the clarifier added twice it can pass 32 bits
        // The main VFO is the current-VFO field, else B when B is current and defined, else A.
        if (def_.FieldDefined(rfCurrentVfo))
            main = ReadInteger(rfCurrentVfo);
        else if (bCurrent && def_.FieldDefined(rfVfoB))
            main = ReadInteger(rfVfoB);
        else
            main = ReadInteger(rfVfoA);
        std::int64_t other = main;
        // With B current the other frequency is A (or B when only B is defined); otherwise it
        // starts equal to the main one.
        if (bCurrent) {
            if (def_.FieldDefined(rfVfoA))
                other = ReadInteger(rfVfoA);
            else if (def_.FieldDefined(rfVfoB))
                other = ReadInteger(rfVfoB);
        }
        const std::uint8_t newMode = ModeFromCode(modeCode);
        // In 64 bits: the most negative 32-bit reading negated by the sign flag does not fit.
        std::int64_t clarifier = def_.FieldDefined(rfClarifier) ? ReadInteger(rfClarifier) : 0;
        if (clarifier != 0 && def_.FieldDefined(rfSignClarifier) && ReadFlag(rfSignClarifier))
            clarifier = -clarifier;
        bool rit = false, xit = false;
        if (clarifier != 0) {
            rit = def_.FieldDefined(rfRIT) && ReadFlag(rfRIT);
            // RIT sets the other frequency to main plus the clarifier and XIT adds it again, so
            // both give main plus twice the clarifier: main 14070000 with 600 gives 14071200.
            if (rit)
                other = main + clarifier;
            xit = def_.FieldDefined(rfXIT) && ReadFlag(rfXIT);
            if (xit)
                other = other + clarifier;
        }
        bool newSplit = def_.FieldDefined(rfSplitMode) ? ReadFlag(rfSplitMode) : split_;
        const std::int64_t apart = std::llabs(main - other);
        // Split only counts at 1 kHz apart or more; a clarifier moving the other frequency that
        // far counts as split.
        if (newSplit && apart < 1000)
            newSplit = false;
        else if (!newSplit && (rit || xit) && apart >= 1000)
            newSplit = true;
        // The clarifier is clamped into 32 bits to be stored.
        clarifier_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            clarifier, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        rit_ = rit;
        xit_ = xit;
        // Ranges are checked only when the reads succeeded; any error fails without storing, so
        // the previous reading stays.
        if (error_ == 0 && (OutsideRange(main) || OutsideRange(other)))
            return true;
        if (error_ != 0)
            return true;
        StoreReading(main, other, newMode, newSplit);
        return false;
    });
    // The outputs always come from the stored reading, also after a failure or a skipped call.
    rxKHz = rxFreq_;
    txKHz = txFreq_;
    mode = mode_;
    split = split_;
    return failed;
}

bool TRadio::SetFrequencyAndMode(std::uint8_t mode, bool split, double rxKHz, double txKHz)
{
    return Guarded([&] {
        // The requested values are stored first, for the data file and for what later reads
        // return.
        rxFreq_ = rxKHz;
        txFreq_ = txKHz;
        split_ = split;
        // Without a split-off command, a non-split request is written as split with tx = rx, so
        // both VFOs hold the same frequency.
        if (!split && !def_.HasCommand(rcSetSplitOff)) {
            split = true;
            txKHz = rxKHz;
        }
        mode_ = mode;
        error_ = 0;
        ClearCache();
        if (DataDirectory()) {
            WriteDataFile();
            host_.NotifyRadioChanged();
            return error_ != 0;
        }
        if (HandshakeFile()) {
            // The file-write block is the template: mode and both VFO fields are filled into it,
            // then written once.
            commandBuffer_ = Convert(rcFileWrite);
            WriteVfo(rfWriteVfoA, mode, rxKHz);
            WriteVfo(rfWriteVfoB, mode, split ? txKHz : rxKHz);
            WriteHandshakeFile();
            host_.NotifyRadioChanged();
            return error_ != 0;
        }
        ExecuteIfPresent(rcClearClarifier);
        const bool hasAToB = def_.HasCommand(rcVfoAToB);
        // With an A-to-B command the current VFO need not be known.
        const bool bCurrent = !hasAToB && VfoBCurrent();
        if (!split) {
            ExecuteIfPresent(rcSetSplitOff);
            WriteVfo(bCurrent ? rfWriteVfoB : rfWriteVfoA, mode, rxKHz);
        } else if (hasAToB) {
            ExecuteIfPresent(rcSelectVfoA);
            WriteVfo(rfWriteVfoA, mode, txKHz);
            ExecuteIfPresent(rcVfoAToB);
            WriteVfo(rfWriteVfoA, mode, rxKHz);
            ExecuteIfPresent(rcSetSplitOn);
        } else if (bCurrent) {
            // With B current, B takes the transmit frequency first; A is then selected and set to
            // receive.
            WriteVfo(rfWriteVfoB, mode, txKHz);
            ExecuteIfPresent(rcSelectVfoA);
            WriteVfo(rfWriteVfoA, mode, rxKHz);
            ExecuteIfPresent(rcSetSplitOn);
        } else {
            // With A current, A takes the receive frequency, B is selected and set to transmit,
            // then A is selected again.
            WriteVfo(rfWriteVfoA, mode, rxKHz);
            ExecuteIfPresent(rcSelectVfoB);
            WriteVfo(rfWriteVfoB, mode, txKHz);
            ExecuteIfPresent(rcSelectVfoA);
            ExecuteIfPresent(rcSetSplitOn);
        }
        host_.NotifyRadioChanged();
        return error_ != 0;
    });
}

bool TRadio::SetFrequency(double kHz)
{
    return Guarded([&] {
        rxFreq_ = kHz;
        error_ = 0;
        if (DataDirectory()) {
            WriteDataFile();
        } else if (HandshakeFile()) {
            commandBuffer_ = Convert(rcFileWrite);
            // kHz to Hz: 14070.5 gives 14070500.
            WriteField(rfWriteVfoA, RoundEven(1000.0 * kHz));
            WriteHandshakeFile();
        } else {
            WriteField(rfWriteVfoA, RoundEven(1000.0 * kHz));
        }
        host_.NotifyRadioChanged();
        return error_ != 0;
    });
}

bool TRadio::ReadSMeter(std::uint8_t& s)
{
    return Guarded([&] {
        error_ = 0;
        ClearCache();
        const std::int32_t v = ReadInteger(rfSMeter);
        // The S reading is clamped to 0–11.
        s = static_cast<std::uint8_t>(std::clamp(v, 0, 11));
        return error_ != 0;
    });
}

void TRadio::FormatFrequency(std::string& s)
{
    double rx = 0, tx = 0;
    std::uint8_t mode = 0;
    bool split = false;
    s.clear();
    // A failed reading leaves the text empty.
    if (ReadFrequencyAndMode(rx, tx, mode, split))
        return;
    // 14070.4 kHz gives "14,070"; split appends "/" and the transmit frequency, e.g. "/14,072",
    // before "KHz".
    s = WithThousands(rx);
    if (split)
        s += "/" + WithThousands(tx);
    s += "KHz";
}

} // namespace korval
