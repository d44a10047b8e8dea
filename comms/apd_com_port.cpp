/*
 * Opens, drives and closes a serial port through a dispatcher. OpenProcedure picks a port number,
 * builds the dispatcher, starts the trace and log recorders, opens the device, applies the line
 * and flow settings, then raises OnPortOpen. ClosePort dumps running recorders, raises OnPortClose
 * and tears the dispatcher down. While a data handler is running, the last teardown step waits on
 * the main-thread queue, and a reopen asked for meanwhile runs from CompleteClose. Setters store
 * their value and push it to the dispatcher only while state_ is csOpen, so a closed port keeps
 * its settings for the next open.
 */
#include "comms/apd_com_port.h"

#include "comms/apd_errors.h"
#include "comms/apd_win32_dispatcher.h"
#include "comms/com_port_map.h"
#include "comms/main_thread_queue.h"

#include <exception>
#include <mutex>

namespace korval {

namespace {
// SetPortPrompt is static, so every port shares one prompt; this lock guards it against concurrent
// set and read.
std::mutex g_promptLock;
TApdCustomComPort::TPortPrompt g_prompt;

// Puts a relative trace or log name inside the port-map folder, for example "QRVX.TRC" with folder
// F becomes "F/QRVX.TRC". An empty name, an absolute path or an empty folder returns the name
// unchanged.
std::string InHome(const std::string& name)
{
    std::string home = TComPortMap::Folder();
    if (name.empty() || name[0] == '/' || home.empty())
        return name;
    return home + "/" + name;
}
} // namespace

// alive_ points back at this port; PostLater hands out weak copies, so a queued call can tell
// whether the port still exists.
TApdCustomComPort::TApdCustomComPort() : alive_(std::make_shared<TApdCustomComPort*>(this)) {}

TApdCustomComPort::~TApdCustomComPort()
{
    // Dropped first, so any call PostLater has queued, such as a deferred CompleteClose, finds the
    // port gone and does nothing.
    alive_.reset();
    // false: a dump error must not leave a destructor.
    if (state_ == csOpen)
        ClosePort(false);
    // When the close was deferred because a handler was delivering, dispatcher_ is still held and
    // the queued CompleteClose will never run, so the teardown finishes here. The second DonePort
    // finds the threads joined and fd_ at -1.
    if (dispatcher_) {
        dispatcher_->SetListener(nullptr);
        dispatcher_->DonePort();
        dispatcher_.reset();
    }
}

void TApdCustomComPort::SetPortPrompt(TPortPrompt prompt)
{
    std::lock_guard<std::mutex> g(g_promptLock);
    g_prompt = std::move(prompt);
}

std::string MissingPortText(int comNumber)
{
    // The port, the device it stands for, and where another device is given.
    const std::string com = "COM" + std::to_string(comNumber);
    const std::string folder = TComPortMap::Folder();
    // With no folder the bare map name is shown; otherwise the full path.
    const std::string map = folder.empty() ? std::string(kComPortMapName) : folder + "/" + kComPortMapName;
    // The parts are joined with "\r": the standard bad-id text, then the missing device, then how
    // to map it.
    return ErrorText(ecBadId) + "\r" + com + " is the device " + TComPortMap::DevicePath(comNumber) +
           ", which does not exist.\rMap " + com + " to its device with a line such as " + com +
           "=/dev/ttyUSB0 in " + map + ", or choose another port in File > Preferences.";
}

void TApdCustomComPort::Check(int code)
{
    CheckException(code);
}

void TApdCustomComPort::PostLater(std::function<void(TApdCustomComPort&)> call)
{
    // With no main-thread queue the call runs at once, inside the caller.
    TMainThreadQueue* queue = MainThreadQueue();
    if (!queue) {
        call(*this);
        return;
    }
    // A weak copy of alive_ keeps the port from being reached once its destructor has started.
    std::weak_ptr<TApdCustomComPort*> w = alive_;
    queue->Post([w, call = std::move(call)] {
        if (auto p = w.lock())
            call(**p);
    });
}

// ---- open and close ----

void TApdCustomComPort::SetOpen(bool open)
{
    // ClosePort clears open_ at its start, so during csShuttingDown a request to open passes this
    // test.
    if (open == open_)
        return;
    if (!open) {
        ClosePort();
        return;
    }
    // While the old dispatcher is still being torn down, the open is only remembered;
    // CompleteClose performs it.
    if (state_ == csClosed)
        OpenProcedure();
    else if (state_ == csShuttingDown)
        reopenWanted_ = true;
}

void TApdCustomComPort::ValidateComNumber()
{
    // Zero means no port has been chosen yet.
    if (comNumber_ != 0)
        return;
    // The prompt is copied under the lock and called outside it, so a long-running port dialog
    // does not block SetPortPrompt.
    TPortPrompt prompt;
    {
        std::lock_guard<std::mutex> g(g_promptLock);
        prompt = g_prompt;
    }
    int chosen = 0;
    // Fails when prompting is off, no prompt is installed, the operator cancels, or a number below
    // 1 comes back.
    if (!promptForPort_ || !prompt || !prompt(chosen) || chosen <= 0)
        Check(ecNoPortSelected);
    comNumber_ = chosen;
}

std::shared_ptr<TApdBaseDispatcher> TApdCustomComPort::CreateDispatcher()
{
    // Only the dlWin32 layer is built here.
    if (deviceLayer_ != dlWin32)
        Check(ecNullApi);
    // No telephony here: a port handed over by it cannot exist.
    if (tapiMode_ == tmOn)
        Check(-2012);
    return std::make_shared<TApdWin32Dispatcher>();
}

int TApdCustomComPort::OpenDevice(TApdBaseDispatcher& dispatcher)
{
    auto& serial = static_cast<TApdWin32Dispatcher&>(dispatcher);
    // The cast holds because CreateDispatcher returned a TApdWin32Dispatcher. A subclass that
    // overrides one of these two methods must also override the other. RTS is raised at open only
    // outside RS485 mode.
    return serial.InitPort(TComPortMap::DevicePath(comNumber_), line_, inSize_, outSize_, dtr_, rts_ && !rs485_);
}

void TApdCustomComPort::OpenProcedure()
{
    // In tmOn mode no number is asked for, and CreateDispatcher then refuses that mode.
    if (tapiMode_ != tmOn)
        ValidateComNumber();
    std::shared_ptr<TApdBaseDispatcher> dispatcher = CreateDispatcher();
    // Before the device opens: its threads read from the first moment, and a peer that talks at
    // once (a telnet server's negotiation) must be in the log.
    StartRecorder(dispatcher->Trace(), tracing_, traceSize_, traceHex_);
    StartRecorder(dispatcher->Log(), logging_, logSize_, logHex_);
    // System-level open failures are translated: access denied means another user holds the port;
    // file or path not found means the mapped device is absent.
    int rc = OpenDevice(*dispatcher);
    if (rc == ecAccessDenied)
        rc = ecAlreadyOpen;
    else if (rc == ecFileNotFound || rc == ecPathNotFound)
        rc = ecBadId;
    // Thrown directly so the message names the port and its device instead of the bare code text.
    if (rc == ecBadId && deviceLayer_ == dlWin32)
        throw EBadId(rc, MissingPortText(comNumber_));
    Check(rc);
    // Stored and marked open before ApplyFlow, because its setters only reach the dispatcher while
    // state_ is csOpen.
    dispatcher_ = std::move(dispatcher);
    state_ = csOpen;
    try {
        ApplyFlow();
        Check(dispatcher_->SetXonXoffChars(xonChar_, xoffChar_));
        dispatcher_->SetAvailThreshold(availThreshold_);
    } catch (...) {
        dispatcher_->DonePort();
        dispatcher_.reset();
        state_ = csClosed;
        throw;
    }
    // The listener is attached last, so no data event reaches this port before it is fully set up.
    open_ = true;
    dispatcher_->SetListener(this);
    PortOpenNotify();
}

void TApdCustomComPort::ClosePort(bool raiseDumpErrors)
{
    // Cleared even when not open, so Open() reads false from now on.
    open_ = false;
    if (state_ != csOpen)
        return;
    // A dump that fails must neither keep the port open nor stop the other dump.
    std::exception_ptr dumpError;
    auto dump = [&](TApdTraceLog& recorder, TTraceLogState& property, std::uint32_t size, const std::string& name,
                    bool hex) {
        // Only a running or paused recorder is dumped; the property goes to tlOff first, so the
        // next open does not restart it.
        if (property != tlOn && property != tlPause)
            return;
        property = tlOff;
        try {
            recorder.SetState(tlDump, size, InHome(name), hex);
        } catch (...) {
            // Only the first failure is kept; the second dump still runs.
            if (!dumpError)
                dumpError = std::current_exception();
        }
    };
    dump(dispatcher_->Trace(), tracing_, traceSize_, traceName_, traceHex_);
    dump(dispatcher_->Log(), logging_, logSize_, logName_, logHex_);
    // Set before OnPortClose, so a handler's GetChar returns 0 and its PutBlock raises instead of
    // using a dispatcher that is going away.
    state_ = csShuttingDown;
    PortCloseNotify();
    // Kept so the next OpenProcedure gives the new dispatcher the same threshold.
    availThreshold_ = dispatcher_->AvailThreshold();
    // Read before the listener is detached: it tells whether Deliver is on the stack right now.
    bool delivering = dispatcher_->Delivering();
    dispatcher_->SetListener(nullptr);
    dispatcher_->DonePort();
    if (delivering)
        // A handler is running: the close completes once it has returned.
        PostLater([](TApdCustomComPort& port) { port.CompleteClose(); });
    else
        CompleteClose();
    // Raised only after the port has fully closed or its completion is queued.
    if (dumpError && raiseDumpErrors)
        std::rethrow_exception(dumpError);
}

void TApdCustomComPort::CompleteClose()
{
    // Runs once per close; a second queued call or a call after a reopen does nothing.
    if (state_ != csShuttingDown)
        return;
    dispatcher_.reset();
    state_ = csClosed;
    // Honors a SetOpen(true) made while the port was shutting down.
    if (reopenWanted_) {
        reopenWanted_ = false;
        OpenProcedure();
    }
}

void TApdCustomComPort::PortOpenNotify()
{
    if (OnPortOpen)
        OnPortOpen(*this);
}

void TApdCustomComPort::PortCloseNotify()
{
    if (OnPortClose)
        OnPortClose(*this);
}

TApdBaseDispatcher& TApdCustomComPort::Dispatcher()
{
    // Opens on demand only from csClosed. During shutdown the old dispatcher is returned.
    if (!dispatcher_ && state_ == csClosed && autoOpen_)
        SetOpen(true);
    if (!dispatcher_)
        Check(ecCommNotOpen);
    return *dispatcher_;
}

// ---- data ----

char TApdCustomComPort::GetChar()
{
    if (state_ == csShuttingDown)
        return 0;
    // The dispatcher returns the byte as 0..255 or a negative error code, which Check raises.
    int rc = Dispatcher().GetChar();
    Check(rc);
    return static_cast<char>(rc);
}

int TApdCustomComPort::PutBlock(const void* block, std::size_t len)
{
    // Bytes put while the port shuts down would be lost: say so rather than pretend.
    if (state_ == csShuttingDown)
        Check(ecCommNotOpen);
    Check(Dispatcher().PutBlock(static_cast<const std::uint8_t*>(block), len));
    return 0;
}

void TApdCustomComPort::PutChar(char c)
{
    PutBlock(&c, 1);
}

void TApdCustomComPort::PutString(const std::string& s)
{
    PutBlock(s.data(), s.size());
}

unsigned TApdCustomComPort::OutBuffFree()
{
    // A closed port reports the whole configured output size as free.
    return state_ == csOpen ? dispatcher_->OutBuffFree() : outSize_;
}

unsigned TApdCustomComPort::InBuffUsed()
{
    // A port that is not open reports no bytes waiting.
    return state_ == csOpen ? dispatcher_->InBuffUsed() : 0;
}

unsigned TApdCustomComPort::GetLineError()
{
    return state_ == csOpen ? dispatcher_->GetLineError() : 0;
}

bool TApdCustomComPort::CheckLineBreak()
{
    return state_ == csOpen && dispatcher_->CheckLineBreak();
}

// ---- events ----

void TApdCustomComPort::DispatchAvail(unsigned count)
{
    // The dispatcher caps the count at 65535, so this cast keeps it exactly.
    auto n = static_cast<std::uint16_t>(count);
    // The count goes out twice: as both handle and data of the generic OnTrigger, then to
    // OnTriggerAvail.
    TriggerEvent(apw_TriggerAvail, n, n);
    TriggerAvail(n);
}

void TApdCustomComPort::DispatchDeviceEnded()
{
    // Closed after the handler (which may even free the port): a port left open on a device
    // that is gone is no port.
    PostLater(CloseFromMainLoop);
    TriggerLineError(static_cast<std::uint16_t>(leHangUp), false);
}

void TApdCustomComPort::TriggerLineError(std::uint16_t error, bool lineBreak)
{
    if (OnTriggerLineError)
        OnTriggerLineError(*this, error, lineBreak);
}

void TApdCustomComPort::TriggerEvent(std::uint16_t msg, std::uint16_t triggerHandle, std::uint16_t data)
{
    if (OnTrigger)
        OnTrigger(*this, msg, triggerHandle, data);
}

void TApdCustomComPort::TriggerAvail(std::uint16_t count)
{
    if (OnTriggerAvail)
        OnTriggerAvail(*this, count);
}

// ---- settings ----

void TApdCustomComPort::SetDeviceLayer(TDeviceLayer layer)
{
    // A change while open or to an unsupported layer is ignored without error.
    if (state_ == csClosed && SupportsLayer(layer)) {
        deviceLayer_ = layer;
        DeviceLayerChanged();
    }
}

void TApdCustomComPort::SetComNumber(int number)
{
    if (number == comNumber_)
        return;
    // While closed or shutting down, the number is just stored for the next open.
    if (state_ != csOpen) {
        comNumber_ = number;
        return;
    }
    // ClosePort turns running recorders to tlOff while dumping them; the old states are restored
    // so they restart on the new port.
    TTraceLogState tracing = tracing_, logging = logging_;
    ClosePort();
    comNumber_ = number;
    tracing_ = tracing;
    logging_ = logging;
    SetOpen(true);
}

void TApdCustomComPort::ApplyLine()
{
    if (state_ == csOpen)
        Check(dispatcher_->SetLine(line_));
}

void TApdCustomComPort::SetBaud(int baud)
{
    line_.baud = baud;
    ApplyLine();
}

void TApdCustomComPort::SetParity(TParity parity)
{
    line_.parity = parity;
    ApplyLine();
}

void TApdCustomComPort::SetDataBits(int bits)
{
    line_.dataBits = bits;
    ApplyLine();
}

void TApdCustomComPort::SetStopBits(int bits)
{
    line_.stopBits = bits;
    ApplyLine();
}

void TApdCustomComPort::SetInSize(unsigned size)
{
    inSize_ = size;
    if (state_ == csOpen)
        Check(dispatcher_->SetBufferSizes(inSize_, outSize_));
}

void TApdCustomComPort::SetOutSize(unsigned size)
{
    outSize_ = size;
    if (state_ == csOpen)
        Check(dispatcher_->SetBufferSizes(inSize_, outSize_));
}

void TApdCustomComPort::SetDTR(bool on)
{
    if (state_ == csOpen) {
        int rc = dispatcher_->SetDTR(on);
        Check(rc);
        // An answer of 1 means the line is under flow control; the stored property is left
        // unchanged.
        if (rc == 1)
            return; // under flow control
    }
    dtr_ = on;
}

void TApdCustomComPort::SetRTS(bool on)
{
    if (state_ == csOpen) {
        int rc = dispatcher_->SetRTS(on);
        Check(rc);
        if (rc == 1)
            return;
    }
    rts_ = on;
}

void TApdCustomComPort::ApplyHWFlow()
{
    if (hwFlow_ != 0) {
        // Missing or out-of-range levels default to 9/10 and 1/10 of the input size, for example
        // 3686 and 409 for 4096 bytes.
        if (bufferFull_ == 0 || bufferFull_ > inSize_)
            bufferFull_ = inSize_ * 9 / 10;
        if (bufferResume_ == 0 || bufferResume_ > bufferFull_)
            bufferResume_ = inSize_ / 10;
    }
    if (state_ == csOpen)
        Check(dispatcher_->SetHWFlowOptions(bufferFull_, bufferResume_, hwFlow_));
}

void TApdCustomComPort::ApplySWFlow()
{
    unsigned mode = 0;
    if (swFlow_ != swfNone) {
        // Defaults to 3/4 and 1/4, for example 3072 and 1024 for 4096. ApplyFlow runs the hardware
        // step first, so with both kinds of flow the 9/10 and 1/10 levels stay.
        if (bufferFull_ == 0 || bufferFull_ > inSize_)
            bufferFull_ = inSize_ * 3 / 4;
        if (bufferResume_ == 0 || bufferResume_ > bufferFull_)
            bufferResume_ = inSize_ / 4;
        // swfBoth gives mode 3, swfReceive 2, swfTransmit 1.
        mode = swFlow_ == swfBoth ? 3 : swFlow_ == swfReceive ? 2 : 1;
    }
    if (state_ == csOpen) {
        Check(dispatcher_->SetSWFlowOptions(bufferFull_, bufferResume_, mode));
        Check(dispatcher_->SetXonXoffChars(xonChar_, xoffChar_));
    }
}

void TApdCustomComPort::ApplyFlow()
{
    ApplyHWFlow();
    ApplySWFlow();
    if (state_ == csOpen) {
        // Reasserts the stored lines on the open device. SetRTS stores what it is given, so in
        // RS485 mode RTS() reads false afterward, unless the dispatcher answers 1.
        SetDTR(dtr_);
        SetRTS(rts_ && !rs485_);
    }
}

void TApdCustomComPort::SetHWFlowOptions(THWFlowOptions options)
{
    // Only the four flow bits are kept. RTS or CTS flow needs the RTS line, so RS485 mode is
    // turned off.
    hwFlow_ = options & 15u;
    if (hwFlow_ & (hwfUseRTS | hwfRequireCTS))
        rs485_ = false;
    ApplyHWFlow();
}

void TApdCustomComPort::SetSWFlowOptions(TSWFlowOptions options)
{
    swFlow_ = options;
    ApplySWFlow();
}

void TApdCustomComPort::SetXOnChar(char c)
{
    xonChar_ = c;
    if (state_ == csOpen)
        Check(dispatcher_->SetXonXoffChars(xonChar_, xoffChar_));
}

void TApdCustomComPort::SetXOffChar(char c)
{
    xoffChar_ = c;
    if (state_ == csOpen)
        Check(dispatcher_->SetXonXoffChars(xonChar_, xoffChar_));
}

void TApdCustomComPort::SetBufferFull(unsigned level)
{
    // A level above the input size falls back to 9/10 of it.
    bufferFull_ = level > inSize_ ? inSize_ * 9 / 10 : level;
    ApplyHWFlow();
    ApplySWFlow();
}

void TApdCustomComPort::SetBufferResume(unsigned level)
{
    // A level above BufferFull falls back to a tenth of it, for example 368 when BufferFull is
    // 3686.
    bufferResume_ = level > bufferFull_ ? bufferFull_ / 10 : level;
    ApplyHWFlow();
    ApplySWFlow();
}

void TApdCustomComPort::SetRS485Mode(bool on)
{
    rs485_ = on;
    if (on) {
        // RS485 mode takes over RTS, so RTS-based flow is removed and the line is dropped.
        hwFlow_ &= ~unsigned(hwfUseRTS | hwfRequireCTS);
        SetRTS(false);
    }
}

void TApdCustomComPort::SetAvailThreshold(unsigned threshold)
{
    availThreshold_ = threshold;
    // Checks dispatcher_, not state_, so the value also reaches a dispatcher that is shutting
    // down.
    if (dispatcher_)
        dispatcher_->SetAvailThreshold(threshold);
}

void TApdCustomComPort::StartRecorder(TApdTraceLog& recorder, TTraceLogState& property, std::uint32_t size,
                                      bool hex)
{
    if (property != tlOn && property != tlPause)
        return;
    // The recorder is switched on first, so a failure to start is raised; it is then set to the
    // wanted state, such as tlPause.
    Check(recorder.SetState(tlOn, size, "", hex));
    recorder.SetState(property, size, "", hex);
}

void TApdCustomComPort::SwitchRecorder(TApdTraceLog* recorder, TTraceLogState& property, TTraceLogState state,
                                       std::uint32_t size, const std::string& name, bool hex)
{
    // Before an open only on, off and pause are kept; any other state, such as a dump, is dropped.
    if (state_ != csOpen || !recorder) {
        // Applied at the next open; there is nothing to dump or clear yet.
        if (state == tlOn || state == tlOff || state == tlPause)
            property = state;
        return;
    }
    try {
        Check(recorder->SetState(state, size, InHome(name), hex));
    } catch (...) {
        // Even on failure the property mirrors the recorder's actual state.
        property = recorder->State();
        throw;
    }
    property = recorder->State();
}

void TApdCustomComPort::SetTracing(TTraceLogState state)
{
    SwitchRecorder(dispatcher_ ? &dispatcher_->Trace() : nullptr, tracing_, state, traceSize_, traceName_,
                   traceHex_);
}

void TApdCustomComPort::SetTraceSize(std::uint32_t size)
{
    traceSize_ = size;
    // Cycling the trace off and on makes the new size take effect; a paused trace keeps the old
    // size.
    if (state_ == csOpen && tracing_ == tlOn) {
        SetTracing(tlOff);
        SetTracing(tlOn);
    }
}

void TApdCustomComPort::SetLogging(TTraceLogState state)
{
    SwitchRecorder(dispatcher_ ? &dispatcher_->Log() : nullptr, logging_, state, logSize_, logName_, logHex_);
}

void TApdCustomComPort::SetLogSize(std::uint32_t size)
{
    logSize_ = size;
    // As with the trace, only a running log is restarted to use the new size.
    if (state_ == csOpen && logging_ == tlOn) {
        SetLogging(tlOff);
        SetLogging(tlOn);
    }
}

} // namespace korval
