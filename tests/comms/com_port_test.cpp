// The serial port over a pseudo-terminal pair: data in and out, notices, buffers, open and close,
// the errors of opening, and the line settings as the device reports them back.
#include "comms/apd_com_port.h"
#include "comms/apd_errors.h"
#include "comms/apd_win32_dispatcher.h"
#include "comms/serial_custom_baud.h"
#include "comms/serial_device.h"
#include "tests/comms/comms_fixture.h"

#include <gtest/gtest.h>
#include <atomic>
#include <random>
#include <mutex>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>

using namespace korval;
using namespace korval::test;

namespace {

// The port in each test starts on COM number 3, the number the fixture's pseudo-terminal answers
// to. The test plays the far end through the master descriptor.
class ComPortTest : public PtyFixture {
protected:
    void SetUp() override
    {
        PtyFixture::SetUp();
        port.SetComNumber(3);
    }
    // The port sets up the slave end, and the settings are read back through the master, which
    // reports the same terminal's record.
    termios MasterTermios()
    {
        termios t {};
        EXPECT_EQ(tcgetattr(master, &t), 0);
        return t;
    }
    speed_t Speed()
    {
        termios t = MasterTermios();
        return cfgetospeed(&t);
    }
    TApdComPort port;
};

// Builds a repeatable byte sequence. i*7 mod 256 would repeat every 256 bytes, and adding i/251
// shifts it every 251 bytes, so a lost or doubled block does not line up by chance. For example,
// byte 1 is 7 and byte 251 is (1757 + 1) % 256 = 222.
std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return s;
}

TEST_F(ComPortTest, EveryByteArrivesOnceInOrderWhileTheHandlerReadsPartOfEachOffer)
{
    const std::string sent = Pattern(20000);
    std::string got;
    std::mt19937 rng(25);
    port.OnTriggerAvail = [&](TApdCustomComPort& cp, std::uint16_t count) {
        // Takes a random 1 to count bytes and leaves the rest for the next offer, so partial reads
        // are exercised.
        unsigned take = std::uniform_int_distribution<unsigned>(1, count)(rng);
        for (unsigned i = 0; i < take; ++i)
            got += cp.GetChar();
    };
    port.SetOpen(true);
    std::atomic<bool> peerDone{false};
    std::thread peer([&] {
        // The peer writes random chunks of 1 to 900 bytes, 300 µs apart. It advances only by what
        // write accepted, so short writes are retried, and std::min keeps the last chunk inside
        // the text.
        std::mt19937 prng(7);
        std::size_t at = 0;
        while (at < sent.size()) {
            std::size_t n = std::min<std::size_t>(sent.size() - at, std::uniform_int_distribution<int>(1, 900)(prng));
            ssize_t w = ::write(master, sent.data() + at, n);
            if (w > 0)
                at += static_cast<std::size_t>(w);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // Set only after the last byte is written.
        peerDone = true;
    });
    // Bytes the handler leaves unread stay in the ring; once the peer is done, read them here.
    EXPECT_TRUE(queue.PumpUntil([&] { return peerDone && got.size() + port.InBuffUsed() >= sent.size(); }, 10000)) << got.size() << " " << port.InBuffUsed() << " " << peerDone;
    peer.join();
    // Bytes the handler left in the ring are read here, after the pump has stopped.
    while (port.InBuffUsed() > 0)
        got += port.GetChar();
    ASSERT_EQ(got.size(), sent.size());
    // EXPECT_TRUE avoids printing both 20000-byte strings on a failure.
    EXPECT_TRUE(got == sent) << "bytes lost, doubled or out of order";
}

// The handler reads nothing, so the bytes stay unread. No repeat notice comes while the count is
// unchanged, and new bytes bring one notice with the new total, 15, not 5.
TEST_F(ComPortTest, UnreadBytesGiveOneNoticeThenANewTotal)
{
    std::vector<unsigned> notices;
    port.OnTriggerAvail = [&](TApdCustomComPort&, std::uint16_t count) { notices.push_back(count); };
    port.SetOpen(true);
    WriteMaster("0123456789");
    queue.PumpUntil([&] { return !notices.empty(); });
    // Pumping a further 150 ms gives any repeat notice time to show.
    queue.PumpFor(150);
    EXPECT_EQ(notices, std::vector<unsigned>({10}));
    WriteMaster("abcde");
    queue.PumpUntil([&] { return notices.size() == 2; });
    queue.PumpFor(100);
    EXPECT_EQ(notices, std::vector<unsigned>({10, 15}));
    EXPECT_EQ(port.InBuffUsed(), 15u);
}

TEST_F(ComPortTest, MoreThanTheRingArrivesInOrder)
{
    // Three times 8192 plus 100, 24676 bytes, pushed in a single write.
    const std::string sent = Pattern(3 * 8192 + 100);
    std::string got;
    port.OnTriggerAvail = [&](TApdCustomComPort& cp, std::uint16_t count) {
        for (unsigned i = 0; i < count; ++i)
            got += cp.GetChar();
    };
    port.SetOpen(true);
    // A write this large can block until the port reads, so it runs off the thread that pumps the
    // queue.
    std::thread peer([&] { ASSERT_EQ(::write(master, sent.data(), sent.size()), ssize_t(sent.size())); });
    queue.PumpUntil([&] { return got.size() >= sent.size(); }, 10000);
    peer.join();
    EXPECT_TRUE(got == sent);
}

TEST_F(ComPortTest, InputGoesOnAfterAReadThatEndsExactlyAtTheRingsEnd)
{
    std::string got;
    port.OnTriggerAvail = [&](TApdCustomComPort& cp, std::uint16_t count) {
        for (unsigned i = 0; i < count; ++i)
            got += cp.GetChar();
    };
    port.SetOpen(true);
    // 8092 bytes and then 100 bring the read position to 8192, the end of the ring. The 3 bytes
    // then check that input still flows after that.
    for (std::size_t n : {std::size_t(8192 - 100), std::size_t(100), std::size_t(3)}) {
        std::size_t before = got.size();
        WriteMaster(std::string(n, 'z'));
        queue.PumpUntil([&] { return got.size() >= before + n; });
        // ASSERT_EQ also catches extra bytes, not only missing ones.
        ASSERT_EQ(got.size(), before + n);
    }
}

TEST_F(ComPortTest, BytesPassRawBothWays)
{
    // CR, LF, NUL, XOFF (0x13) and 0xFF must pass unchanged both ways. The explicit length keeps
    // the NUL inside the text.
    const std::string in("A\r\nB\0C\rD\x13\xff", 10);
    std::string got;
    port.OnTriggerAvail = [&](TApdCustomComPort& cp, std::uint16_t count) {
        for (unsigned i = 0; i < count; ++i)
            got += cp.GetChar();
    };
    port.SetOpen(true);
    WriteMaster(in);
    queue.PumpUntil([&] { return got.size() >= in.size(); });
    EXPECT_EQ(got, in);
    const std::string out("x\r\n\0y\n", 6);
    port.PutString(out);
    EXPECT_EQ(ReadMaster(out.size()), out);
}

TEST_F(ComPortTest, FillingTheFreeOutputSpaceExactlySucceedsAndOneMoreByteFails)
{
    // With transmit software flow, an XOFF from the peer halts the device's sending.
    port.SetSWFlowOptions(swfTransmit);
    port.SetOpen(true);
    WriteMaster("\x13"); // XOFF: the device stops sending, so the buffer keeps what it gets
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const unsigned free = port.OutBuffFree();
    // With nothing queued, the whole 4096-byte output buffer is free.
    ASSERT_EQ(free, 4096u);
    const std::string block = Pattern(free);
    // A block that exactly fills the free space is accepted. One byte more raises
    // EOutputBufferTooSmall with code -3006.
    port.PutBlock(block.data(), block.size());
    EXPECT_EQ(port.OutBuffFree(), 0u);
    try {
        port.PutChar('!');
        FAIL() << "no exception";
    } catch (const EOutputBufferTooSmall& e) {
        EXPECT_EQ(e.ErrorCode, -3006);
        EXPECT_STREQ(e.what(), "Output buffer too small for block");
    }
    WriteMaster("\x11"); // XON
    // After XON, the held block reaches the peer whole.
    EXPECT_TRUE(ReadMaster(block.size()) == block);
}

TEST_F(ComPortTest, ClosingInsideTheHandlerAndReopeningWorks)
{
    int notices = 0;
    std::string got;
    port.OnTriggerAvail = [&](TApdCustomComPort& cp, std::uint16_t count) {
        ++notices;
        for (unsigned i = 0; i < count; ++i)
            got += cp.GetChar();
        if (notices == 1) {
            // Closing inside the handler only moves the state to csShuttingDown. Reads then give
            // '\0' and writes raise ECommNotOpen. Reopening in the same handler leaves the port
            // open once the handler returns.
            cp.SetOpen(false);
            EXPECT_EQ(cp.State(), csShuttingDown);
            EXPECT_EQ(cp.GetChar(), '\0');
            EXPECT_THROW(cp.PutChar('x'), ECommNotOpen);
            cp.SetOpen(true);
        }
    };
    port.SetOpen(true);
    WriteMaster("first");
    // The wait needs both the first notice and the port back in csOpen.
    queue.PumpUntil([&] { return port.State() == csOpen && notices == 1; });
    ASSERT_EQ(port.State(), csOpen);
    EXPECT_TRUE(port.Open());
    WriteMaster("second");
    queue.PumpUntil([&] { return got.size() >= 11; });
    // Bytes sent after the reopen arrive, and none from the first batch is doubled.
    EXPECT_EQ(got, "firstsecond");
}

// A device that goes away: a USB adapter pulled or a radio switched off on its USB port (the
// kernel hangs the tty up: poll reports POLLHUP at once and every read gives 0, which
// TIOCVHANGUP does to a pseudo-terminal), or the far end of a pseudo-terminal closed (reads fail
// with EIO).
class PortHangUp : public ComPortTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PortHangUp, IsALineErrorAfterTheLastBytesAndClosesThePort)
{
    // True hangs the tty up through the kernel; false closes the master end, so reads fail.
    const bool vhangup = GetParam();
    std::string got, gotAtError;
    std::vector<unsigned> errors;
    port.OnTriggerAvail = [&](TApdCustomComPort& cp, std::uint16_t count) {
        for (unsigned i = 0; i < count; ++i)
            got += cp.GetChar();
    };
    // The error is recorded both as the argument and through GetLineError, together with what had
    // been read by then.
    port.OnTriggerLineError = [&](TApdCustomComPort& cp, std::uint16_t error, bool lineBreak) {
        errors.push_back(error);
        errors.push_back(cp.GetLineError());
        EXPECT_FALSE(lineBreak);
        gotAtError = got;
    };
    port.SetOpen(true);
    WriteMaster("last words");
    ASSERT_TRUE(queue.PumpUntil([&] { return got.size() == 10; }));
    if (vhangup) {
        // TIOCVHANGUP needs privilege, so without it the case is skipped.
        if (ioctl(slave, TIOCVHANGUP) != 0)
            GTEST_SKIP() << "hanging a terminal up needs CAP_SYS_ADMIN";
    } else {
        ::close(master);
        master = -1;
    }
    // Waits up to 3000 ms for the error and the closed state.
    ASSERT_TRUE(queue.PumpUntil([&] { return !errors.empty() && port.State() == csClosed; }, 3000));
    // Both sources report leHangUp, and all ten bytes had been delivered before the error came.
    EXPECT_EQ(errors, (std::vector<unsigned> {leHangUp, leHangUp}));
    EXPECT_EQ(gotAtError, "last words");
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.HasDispatcher()) << "no thread is left to poll the dead device";
}

INSTANTIATE_TEST_SUITE_P(Devices, PortHangUp, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "KernelHangUp" : "PeerClosed"; });

TEST_F(ComPortTest, OpeningTwiceOpensOnceAndClosingAClosedPortOnlyClearsTheFlag)
{
    int opens = 0;
    port.OnPortOpen = [&](TApdCustomComPort&) { ++opens; };
    port.SetOpen(true);
    // A second SetOpen(true) on an open port fires no second OnPortOpen.
    port.SetOpen(true);
    EXPECT_EQ(opens, 1);
    port.SetOpen(false);
    port.SetOpen(false);
    EXPECT_EQ(port.State(), csClosed);
    // After closing, the output buffer is back to 4096 bytes free.
    EXPECT_EQ(port.OutBuffFree(), 4096u);
    port.SetAutoOpen(false);
    // With AutoOpen off, reading a closed port raises ECommNotOpen. With it on, the read opens the
    // port and, with nothing received, raises EBufferIsEmpty.
    EXPECT_THROW(port.GetChar(), ECommNotOpen);
    port.SetAutoOpen(true);
    EXPECT_THROW(port.GetChar(), EBufferIsEmpty); // opened by the first use
    EXPECT_EQ(port.State(), csOpen);
}

TEST_F(ComPortTest, OpenFailuresRaiseTheirClassesAndTexts)
{
    // COM7 has no device in the fixture, so opening fails with EBadId.
    port.SetComNumber(7);
    try {
        port.SetOpen(true);
        FAIL();
    } catch (const EBadId& e) {
        EXPECT_EQ(e.ErrorCode, -2001);
        // The library's text, then the port and its device.
        EXPECT_EQ(std::string(e.what()).rfind("ie_BadId - Specified comport doesn't exist\rCOM7 is the device ", 0), 0u)
            << e.what();
    }
    port.SetComNumber(3);
    port.SetOpen(true);
    // A second port object on a COM number already open raises EAlreadyOpen, -2008, and stays
    // closed.
    TApdComPort second;
    second.SetComNumber(3);
    try {
        second.SetOpen(true);
        FAIL();
    } catch (const EAlreadyOpen& e) {
        EXPECT_EQ(e.ErrorCode, -2008);
        EXPECT_STREQ(e.what(), "ie_Open - device already open");
    }
    EXPECT_FALSE(second.Open());
    TApdComPort unset;
    // With no COM number and prompting off, opening raises ENoPortSelected.
    unset.SetPromptForPort(false);
    try {
        unset.SetOpen(true);
        FAIL();
    } catch (const ENoPortSelected& e) {
        EXPECT_EQ(e.ErrorCode, -2011);
        EXPECT_STREQ(e.what(), "The ComNumber property of the TApdComPort has not been set");
    }
    // Asked and refused, the same; asked and answered, the answer is used.
    TApdCustomComPort::SetPortPrompt([](int&) { return false; });
    unset.SetPromptForPort(true);
    EXPECT_THROW(unset.SetOpen(true), ENoPortSelected);
    // The first port is closed so that COM3 is free for the answered prompt.
    port.SetOpen(false);
    TApdCustomComPort::SetPortPrompt([](int& n) { n = 3; return true; });
    unset.SetOpen(true);
    EXPECT_EQ(unset.ComNumber(), 3);
    EXPECT_TRUE(unset.Open());
    // The prompt is set through a static member shared by the class, so it is reset to nullptr
    // afterwards.
    TApdCustomComPort::SetPortPrompt(nullptr);
}

struct LineCase {
    TParity parity;
    int dataBits, stopBits;
    tcflag_t expect; // CSIZE, PARENB, PARODD, CMSPAR and CSTOPB bits
};
class LineSettingsTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineSettingsTest, TheFrameGoesIntoTheTermiosRecord)
{
    // A pseudo-terminal keeps only CS8 without parity, so the record is checked before it goes.
    const LineCase& c = GetParam();
    termios t {};
    // ApplyLine fills the record from baud, parity, data bits and stop bits, and returns 0 when
    // the frame is possible.
    EXPECT_EQ(TSerialDevice::ApplyLine(t, {9600, c.parity, c.dataBits, c.stopBits}), 0);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.expect);
}

// Mark parity is PARENB with CMSPAR and PARODD, and space parity is PARENB with CMSPAR alone. Odd
// parity adds PARODD to PARENB, and even parity is PARENB alone.
INSTANTIATE_TEST_SUITE_P(ParityAndFrames, LineSettingsTest, ::testing::Values(
    LineCase{pNone, 8, 1, CS8},
    LineCase{pOdd, 7, 1, CS7 | PARENB | PARODD},
    LineCase{pEven, 7, 2, CS7 | PARENB | CSTOPB},
    LineCase{pMark, 8, 1, CS8 | PARENB | PARODD | CMSPAR},
    LineCase{pSpace, 6, 1, CS6 | PARENB | CMSPAR},
    // Five data bits: one stop bit stays one; "two" is CSTOPB, which a UART (16550: LCR bit 2)
    // sends as one and a half at that size.
    LineCase{pNone, 5, 1, CS5},
    LineCase{pNone, 5, 2, CS5 | CSTOPB}));

TEST_F(ComPortTest, TheDeviceIsRawWithTheStopBitsAndParityKind)
{
    port.SetParity(pMark);
    port.SetStopBits(2);
    port.SetOpen(true);
    termios t = MasterTermios();
    EXPECT_EQ(t.c_cflag & (CMSPAR | PARODD | CSTOPB), tcflag_t(CMSPAR | PARODD | CSTOPB));
    // Nothing alters the bytes: no input translation, stripping, flow or parity marking, no output
    // processing, no canonical mode, echo or signals. VMIN is 0, so a read waits for no minimum
    // count.
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | INPCK | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
}

TEST(LineSettings, ImpossibleFramesAreRefused)
{
    termios t {};
    // Nine data bits give ecByteSize and a baud of 0 gives ecBaudRate. 250000, outside the
    // standard table, gives 1 instead of 0.
    EXPECT_EQ(TSerialDevice::ApplyLine(t, {9600, pNone, 9, 1}), ecByteSize);
    EXPECT_EQ(TSerialDevice::ApplyLine(t, {0, pNone, 8, 1}), ecBaudRate);
    EXPECT_EQ(TSerialDevice::ApplyLine(t, {250000, pNone, 8, 1}), 1);
}

TEST_F(ComPortTest, BaudTakesEffectAtOpenAndAtOnceWhileOpen)
{
    // A baud set before opening is stored and applied when the port opens.
    port.SetBaud(4800);
    EXPECT_EQ(port.Baud(), 4800);
    port.SetOpen(true);
    EXPECT_EQ(Speed(), B4800);
    port.SetBaud(57600);
    EXPECT_EQ(Speed(), B57600);
    port.SetBaud(250000); // not in the standard table
    int baud = 0;
    // GetDeviceBaud reads the custom rate back, since no B constant exists for it.
    ASSERT_TRUE(GetDeviceBaud(master, baud));
    EXPECT_EQ(baud, 250000);
}

TEST_F(ComPortTest, SoftwareAndHardwareFlowReachTheDevice)
{
    port.SetOpen(true);
    // Flow options and the XOn character set while the port is open reach the device at once. The
    // XOff character stays 19.
    port.SetSWFlowOptions(swfBoth);
    port.SetXOnChar('Q');
    termios t = MasterTermios();
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 'Q');
    EXPECT_EQ(t.c_cc[VSTOP], 19);
    port.SetSWFlowOptions(swfNone);
    port.SetHWFlowOptions(hwfUseRTS | hwfRequireCTS);
    t = MasterTermios();
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    // RTS is the flow's now; the operator's setting is kept for later.
    port.SetRTS(false);
    // While hardware flow owns RTS, RTS still reads true.
    EXPECT_TRUE(port.RTS());
    port.SetDTR(false); // a pseudo-terminal has no modem lines: accepted
    EXPECT_FALSE(port.DTR());
}

// A serial dispatcher on the pseudo-terminal whose modem lines the test plays: a pseudo-terminal
// has none of its own.
class TPlayedLinesDispatcher : public TApdWin32Dispatcher {
public:
    // DonePort is called here, before the mutex and the DTR record of this class are destroyed.
    ~TPlayedLinesDispatcher() override { DonePort(); }
    // The modem bits that ModemLines reports, DSR raised at first. The test changes them while the
    // dispatcher runs, hence atomic.
    std::atomic<int> lines{TIOCM_DSR};
    // Returns a copy taken under the lock, since DriveDTR appends under the same mutex.
    std::vector<bool> Dtr()
    {
        std::lock_guard<std::mutex> g(lock_);
        return dtr_;
    }

protected:
    bool ModemLines(int& bits) override
    {
        bits = lines;
        return true;
    }
    // Records each DTR change in place of driving a line.
    void DriveDTR(bool on) override
    {
        std::lock_guard<std::mutex> g(lock_);
        dtr_.push_back(on);
    }

private:
    std::mutex lock_;
    std::vector<bool> dtr_;
};

TEST_F(ComPortTest, DtrDsrHandshakeHoldsThePeerAndWaitsForDsr)
{
    auto d = std::make_shared<TPlayedLinesDispatcher>();
    ASSERT_EQ(d->InitPort(slavePath, TLineSettings{}, 1000, 1000, true, true), 0);
    // The full mark is 900 bytes and the resume mark 100, with DTR as the flow line and DSR
    // required before sending.
    ASSERT_EQ(d->SetHWFlowOptions(900, 100, hfUseDTR | hfRequireDSR), 0);
    auto lastDtr = [&](bool want) {
        return queue.PumpUntil([&] {
            auto v = d->Dtr();
            return !v.empty() && v.back() == want;
        }, 2000);
    };
    // The input reaching the full mark drops DTR; read down to the resume mark, it rises again.
    WriteMaster(Pattern(950));
    // 950 bytes pass the 900 mark, so DTR drops.
    EXPECT_TRUE(lastDtr(false)) << "DTR dropped at " << d->InBuffUsed() << " bytes";
    // Reading 849 of the 950 bytes leaves 101, one above the resume mark, so DTR stays low. One
    // more read leaves 100, and DTR rises.
    for (int i = 0; i < 849; ++i)
        d->GetChar();
    queue.PumpFor(150);
    EXPECT_EQ(d->Dtr().size(), 1u) << "still above the resume mark";
    d->GetChar();
    EXPECT_TRUE(lastDtr(true));
    // Output waits while DSR is low.
    d->lines = 0;
    const std::string text = "CQ CQ";
    ASSERT_EQ(d->PutBlock(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
    EXPECT_EQ(ReadMaster(text.size(), 300), "");
    d->lines = TIOCM_DSR;
    EXPECT_EQ(ReadMaster(text.size()), text);
}

struct FlowMarkCase {
    THWFlowOptions hw;
    TSWFlowOptions sw;
    unsigned inSize, full, resume, wantFull, wantResume;
};
class FlowMarks : public ::testing::TestWithParam<FlowMarkCase> {};

TEST_P(FlowMarks, ThresholdsFollowTheInputSize)
{
    const FlowMarkCase& c = GetParam();
    TApdComPort p;
    p.SetInSize(c.inSize);
    p.SetBufferFull(c.full);
    p.SetBufferResume(c.resume);
    if (c.hw)
        p.SetHWFlowOptions(c.hw);
    else
        p.SetSWFlowOptions(c.sw);
    EXPECT_EQ(p.BufferFull(), c.wantFull);
    EXPECT_EQ(p.BufferResume(), c.wantResume);
}

INSTANTIATE_TEST_SUITE_P(Marks, FlowMarks, ::testing::Values(
    FlowMarkCase{hwfUseRTS, swfNone, 4096, 0, 0, 3686, 409},
    FlowMarkCase{0, swfBoth, 4096, 0, 0, 3072, 1024},
    FlowMarkCase{hwfUseDTR, swfNone, 4096, 2000, 100, 2000, 100},
    FlowMarkCase{hwfUseRTS, swfNone, 1000, 5000, 0, 900, 100}));

} // namespace
