// The CAT engine against simulated radios on pseudo-terminals, driven by the shipped
// definitions of the three command families.
#include "station/radio.h"

#include "entry/ovc_intl.h"
#include "station/radio_feed.h"
#include "station/radio_list.h"
#include "tests/station/radio_sim.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

using namespace korval;
using namespace korval::test;

namespace {

class TTestRadioHost : public TRadioHost {
public:
    explicit TTestRadioHost(TTestQueue& queue) : queue_(queue) {}
    void ProcessRadioMessages() override
    {
        queue_.PumpFor(1);
        if (duringWait)
            duringWait();
    }
    std::int64_t TickCount() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool Monitoring() const override { return true; }
    void Monitor(const std::string& line) override { lines.push_back(line); }
    void NotifyRadioChanged() override { ++changes; }
    void RadioDisabled(const std::string& text) override { disabled.push_back(text); }
    bool CallLater(int ms, std::function<void()> call) override
    {
        later.push_back({TickCount() + ms, std::move(call)});
        return true;
    }
    // The program's event loop: port data and the engine's later calls, until done() holds or
    // the time is up; true when done() held.
    bool RunUntil(const std::function<bool()>& done, int ms)
    {
        const std::int64_t end = TickCount() + ms;
        while (!done() && TickCount() < end) {
            queue_.PumpFor(2);
            ++loopTurns;
            for (std::size_t i = 0; i < later.size();) {
                if (later[i].first > TickCount()) {
                    ++i;
                    continue;
                }
                auto call = std::move(later[i].second);
                later.erase(later.begin() + static_cast<std::ptrdiff_t>(i));
                call();
            }
        }
        return done();
    }

    std::function<void()> duringWait;
    std::vector<std::pair<std::int64_t, std::function<void()>>> later;
    int loopTurns = 0;
    std::vector<std::string> lines;
    std::vector<std::string> disabled;
    int changes = 0;

private:
    TTestQueue& queue_;
};

TRadioDefinition Shipped(const std::string& name)
{
    TRadioList list(false);
    TRadioDefinition d;
    list.LoadItem(std::string(KORVAL_SOURCE_DIR) + "/data/RADIOS/" + name + ".rig", d);
    return d;
}

class RadioTest : public PtyFixture {
protected:
    template <class Sim>
    Sim& StartSim()
    {
        auto sim = std::make_unique<Sim>(master);
        Sim& ref = *sim;
        sim_ = std::move(sim);
        sim_->Start();
        return ref;
    }
    TRadio& Open(const TRadioDefinition& d, int retries = 3)
    {
        settings.comPort = 3;
        settings.retries = retries;
        settings.address = 0x94;
        radio.reset();  // one port user at a time
        radio = std::make_unique<TRadio>(d, settings, host);
        return *radio;
    }
    void TearDown() override
    {
        radio.reset();
        if (sim_)
            sim_->Stop();
        PtyFixture::TearDown();
    }
    struct Reading {
        double rx = 0, tx = 0;
        std::uint8_t mode = 0;
        bool split = false;
        bool failed = true;
    };
    Reading Read()
    {
        Reading r;
        r.failed = radio->ReadFrequencyAndMode(r.rx, r.tx, r.mode, r.split);
        return r;
    }

    TTestRadioHost host {queue};
    TRadioSettings settings;
    std::unique_ptr<TSimRadio> sim_;
    std::unique_ptr<TRadio> radio;
};

constexpr std::uint8_t CW = 4, SSB = 14, FM = 5;

} // namespace

TEST_F(RadioTest, EachFamilyReadsFrequencyAndMode)
{
    struct Case {
        const char* file;
        int modeCode;
        std::uint8_t mode;
    } cases[] = {{"Icom IC-7300", 3, CW}, {"Yaesu FT-817", 8, FM}, {"Kenwood TS-590S", 2, SSB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TSimRadio* sim = nullptr;
        const std::string file = c.file;
        if (file[0] == 'I')
            sim = &StartSim<TIcomSim>();
        else if (file[0] == 'Y')
            sim = &StartSim<TYaesuSim>();
        else
            sim = &StartSim<TKenwoodSim>();
        sim->modeCode = c.modeCode;
        Open(Shipped(file));
        EXPECT_FALSE(radio->Initialize());
        const Reading r = Read();
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.rx, 14250.0);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_FALSE(r.split);
        EXPECT_TRUE(host.disabled.empty());

        // And back: set 7074.5 kHz in CW and read it again.
        EXPECT_FALSE(radio->SetFrequencyAndMode(CW, false, 7074.5, 7074.5));
        const Reading back = Read();
        EXPECT_EQ(back.rx, 7074.5);
        EXPECT_EQ(back.mode, CW);
        radio.reset();
        sim_->Stop();
    }
}

TEST_F(RadioTest, IcomExchangeCarriesAddressAndSkipsTheEcho)
{
    TIcomSim& sim = StartSim<TIcomSim>();
    sim.address = 0x70;
    settings.address = 0x70;
    settings.comPort = 3;
    settings.retries = 1;
    radio = std::make_unique<TRadio>(Shipped("Icom IC-7300"), settings, host);
    const Reading r = Read();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.rx, 14250.0);
    // Mode, frequency and split: each command with the configured address in place of 94h.
    EXPECT_EQ(sim.Received(), std::string("\xFE\xFE\x70\xE0\x04\xFD\xFE\xFE\x70\xE0\x03\xFD"
                                          "\xFE\xFE\x70\xE0\x0F\xFD", 18));
    const auto echo = std::find(host.lines.begin(), host.lines.end(), "Echo: ");
    ASSERT_NE(echo, host.lines.end());
    EXPECT_EQ(*(echo + 1), "  FE FE 70 E0 04 FD ");
    EXPECT_EQ(*(echo + 3), "  FE FE E0 70 04 01 01 FD ") << "the reply after the echo";
}

TEST_F(RadioTest, SplitSequencesAreByteExact)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    TRadioDefinition withAToB = Shipped("Kenwood TS-590S");
    TRadioDefinition noAToB = withAToB;
    noAToB.Commands[rcVfoAToB].command.clear();
    struct Case {
        const char* name;
        const TRadioDefinition* def;
        bool split, vfoB;
        const char* bytes;
    } cases[] = {
        {"not split", &withAToB, false, false, "RC;FT0;MD2;FA00014250000;"},
        {"split with A->B", &withAToB, true, false, "RC;FR0;MD2;FA00014255000;VV;MD2;FA00014250000;FT1;"},
        {"split, VFO B current", &noAToB, true, true, "RC;IF;MD2;FB00014255000;FR0;MD2;FA00014250000;FT1;"},
        {"split, VFO A current", &noAToB, true, false, "RC;IF;MD2;FA00014250000;FR1;MD2;FB00014255000;FR0;FT1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.vfoB = c.vfoB;
        Open(*c.def);
        sim.ClearReceived();
        EXPECT_FALSE(radio->SetFrequencyAndMode(SSB, c.split, 14250.0, 14255.0));
        ASSERT_TRUE(queue.PumpUntil([&] { return sim.Received().size() >= std::string(c.bytes).size(); }, 2000));
        EXPECT_EQ(sim.Received(), c.bytes);
        radio.reset();
    }
    // Without "Set Split off", split off goes through the split sequence with both VFOs alike.
    noAToB.Commands[rcSetSplitOff].command.clear();
    sim.vfoB = false;
    Open(noAToB);
    sim.ClearReceived();
    EXPECT_FALSE(radio->SetFrequencyAndMode(SSB, false, 7050.0, 7060.0));
    const std::string want = "RC;IF;MD1;FA00007050000;FR1;MD1;FB00007050000;FR0;FT1;";
    ASSERT_TRUE(queue.PumpUntil([&] { return sim.Received().size() >= want.size(); }, 2000));
    EXPECT_EQ(sim.Received(), want);
}

TEST_F(RadioTest, ClarifierRitAndXit)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    TRadioDefinition d = Shipped("Kenwood TS-590S");
    Open(d);
    sim.ritHz = -1500;
    sim.rit = true;
    Reading r = Read();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(radio->ClarifierKHz(), -1.5);
    EXPECT_TRUE(radio->RitOn());
    EXPECT_FALSE(radio->XitOn());
    EXPECT_EQ(r.tx, 14248.5);
    EXPECT_TRUE(r.split) << "RIT 1.5 kHz away counts as split";

    sim.rit = false;
    sim.xit = true;
    sim.ritHz = 300;
    r = Read();
    EXPECT_TRUE(radio->XitOn());
    EXPECT_EQ(r.tx, 14250.3);
    EXPECT_FALSE(r.split) << "less than 1 kHz apart";

    // VFO B current with the split flag: the other frequency is VFO A.
    sim.xit = false;
    sim.ritHz = 0;
    sim.vfoB = true;
    sim.split = true;
    sim.freqBHz = 14195000;
    r = Read();
    EXPECT_EQ(r.rx, 14195.0);
    EXPECT_EQ(r.tx, 14250.0);
    EXPECT_TRUE(r.split);
}

TEST_F(RadioTest, DroppedCommandIsRecoveredByRetry)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    Open(Shipped("Kenwood TS-590S"), 2);
    radio->SetTimeoutMs(300);
    sim.dropCommands = 1;
    const Reading r = Read();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.rx, 14250.0);
    EXPECT_TRUE(host.disabled.empty());
}

TEST_F(RadioTest, SilentRadioTimesOutAndIsDisabled)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    sim.silent = true;
    Open(Shipped("Kenwood TS-590S"), 0);
    Reading r = Read();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.rx, 14175.0) << "the stored frequency";
    ASSERT_EQ(host.disabled.size(), 1u);
    EXPECT_EQ(host.disabled[0], "Radio timed out\rRadio interface has been disabled");
    // Disabled: later calls fail at once and report nothing more.
    EXPECT_TRUE(radio->SetFrequency(7000.0));
    EXPECT_EQ(host.disabled.size(), 1u);
    EXPECT_TRUE(sim.Received().empty());

    // With retries the same after every try has waited its time.
    Open(Shipped("Kenwood TS-590S"), 2);
    radio->SetTimeoutMs(100);
    r = Read();
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(host.disabled.size(), 2u);
    EXPECT_EQ(host.disabled[1], "Radio timed out\rRadio interface has been disabled");
}

TEST_F(RadioTest, GarbledReplyIsRetriedThenRefused)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    Open(Shipped("Kenwood TS-590S"), 2);
    sim.garbled = true;
    Reading r = Read();
    EXPECT_FALSE(r.failed) << "the second try gets a good reply";
    EXPECT_EQ(r.rx, 14250.0);

    Open(Shipped("Kenwood TS-590S"), 1);
    sim.garbled = true;
    r = Read();
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(host.disabled.size(), 1u);
    EXPECT_EQ(host.disabled[0], "Bad reply from radio\rRadio interface has been disabled");
}

TEST_F(RadioTest, ReentrantPollFailsSoftly)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    sim.replyDelayMs = 30;
    Open(Shipped("Kenwood TS-590S"));
    int inner = 0;
    bool innerFailed = false;
    host.duringWait = [&] {
        if (inner++ == 0) {
            double rx, tx;
            std::uint8_t mode;
            bool split;
            innerFailed = radio->ReadFrequencyAndMode(rx, tx, mode, split);
            EXPECT_TRUE(radio->Busy());
        }
    };
    const Reading r = Read();
    host.duringWait = nullptr;
    EXPECT_TRUE(innerFailed);
    EXPECT_FALSE(r.failed) << "the running exchange goes on";
    EXPECT_EQ(r.rx, 14250.0);
    EXPECT_TRUE(host.disabled.empty());
    EXPECT_FALSE(radio->Busy());
    EXPECT_FALSE(Read().failed) << "the next step works";
}

TEST_F(RadioTest, FieldOutsideReplyIsAnError)
{
    StartSim<TKenwoodSim>();
    TRadioDefinition d = Shipped("Kenwood TS-590S");
    d.Fields[rfVfoA].position = 10;  // 10 + 11 passes the 14-byte reply
    Open(d);
    const Reading r = Read();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(radio->Error(), reFieldOutsideReply);
    EXPECT_EQ(r.rx, 14175.0);

    d = Shipped("Kenwood TS-590S");
    d.Fields[rfWriteVfoA].position = 45;  // past the command and its 50-byte buffer
    Open(d);
    EXPECT_TRUE(radio->SetFrequency(7000.0));
    EXPECT_EQ(radio->Error(), reFieldOutsideCommand);
}

TEST_F(RadioTest, BcdByteOrderAndModeCodes)
{
    StartSim<TIcomSim>();
    TRadioDefinition d = Shipped("Icom IC-7300");
    d.Fields[rfVfoA].format = ffBCD;  // the same five bytes read most significant first
    d.Modes[CW] = {3, 7, 3, 12, true};
    d.Modes[FM] = {5, 5, 255, 255, false};
    d.Modes[SSB].write2 = 255;
    Open(d);
    EXPECT_EQ(Read().rx, 251.4);
    EXPECT_EQ(radio->ModeWriteCode(CW, 7000), 12) << "preferred second code";
    EXPECT_EQ(radio->ModeWriteCode(FM, 7000), 0) << "no code: SSB's first";
    EXPECT_EQ(radio->ModeWriteCode(SSB, 14000), 0) << "SSB without a second code keeps the first";
    EXPECT_EQ(radio->ModeFromCode(7), CW);
    EXPECT_EQ(radio->ModeFromCode(99), SSB);
    EXPECT_TRUE(radio->CanWriteMode(CW));
    EXPECT_FALSE(radio->CanWriteMode(FM));

    radio.reset();
    d = Shipped("Icom IC-7300");
    Open(d);
    EXPECT_EQ(radio->ModeWriteCode(SSB, 10000.0), 0) << "LSB at or below 10 MHz";
    EXPECT_EQ(radio->ModeWriteCode(SSB, 10000.1), 1);
    std::string text;
    radio->FormatFrequency(text);
    EXPECT_EQ(text, "14,250KHz");
    // The text goes into the QSO (Ctrl+R in a note, "$$" in the exchange) and so into the log file
    // and the exchange sent: it is the same on every desktop.
    const TOvcIntlSettings before = OvcIntlSup().Settings();
    TOvcIntlSettings german = before;
    german.sDecimal = ",";
    german.sThousand = ".";
    OvcIntlSup().Apply(german);
    radio->FormatFrequency(text);
    OvcIntlSup().Apply(before);
    EXPECT_EQ(text, "14,250KHz");
}

TEST_F(RadioTest, FeedServesQsoWindowAndSpotTuner)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    Open(Shipped("Kenwood TS-590S"));
    TRadioFeed feed(radio.get());
    TQsoRadio& qso = feed;
    TSpotRadio& spots = feed;
    EXPECT_TRUE(qso.Attached());
    EXPECT_EQ(qso.FrequencyText(), "14,250KHz");
    EXPECT_EQ(spots.HighKHz(), 60000.0);
    spots.Set(CW, 7010.0, 7010.0, false);
    double rx = 0, tx = 0;
    int mode = 0;
    bool split = false;
    spots.Read(rx, tx, mode, split);
    EXPECT_EQ(rx, 7010.0);
    EXPECT_EQ(mode, CW);
    sim.silent = true;
    radio->SetTimeoutMs(50);
    EXPECT_EQ(qso.FrequencyText(), "");
    EXPECT_FALSE(qso.Attached()) << "disabled after the time-out";
}

// ---- CI-V on a bus ----

// Every case is the IC-7300 on 21.074.000 USB polled as the main window polls it (mode 04,
// frequency 03, split 0F), its answers arriving in a single write with what the bus adds before them.
// Frames after the CI-V reference guide: FE FE <to> <from> <command> [data] FD; E0 the controller,
// 00 the broadcast address, 98 another radio; a frequency is five BCD bytes, 10 Hz first.
struct BusCase {
    const char* name;
    bool echo;
    std::uint8_t beforeOp;  // the answer that has something in front of it
    const char* before;
    std::size_t beforeLength;
};

void PrintTo(const BusCase& c, std::ostream* os) { *os << c.name; }

class IcomBus : public RadioTest, public ::testing::WithParamInterface<BusCase> {};

TEST_P(IcomBus, TheAnswerIsTheFrameFromTheRadioToTheController)
{
    const BusCase& c = GetParam();
    TIcomSim& sim = StartSim<TIcomSim>();
    sim.freqHz = 21074000;
    sim.modeCode = 1;  // USB
    sim.echo = c.echo;
    if (c.beforeLength != 0)
        sim.Before(c.beforeOp, std::string(c.before, c.beforeLength));
    Open(Shipped("Icom IC-7300"));
    radio->SetTimeoutMs(400);
    const Reading r = Read();
    EXPECT_FALSE(r.failed) << "error " << int(radio->Error());
    EXPECT_EQ(r.rx, 21074.0);
    EXPECT_EQ(r.mode, SSB);
    EXPECT_FALSE(r.split);
    EXPECT_TRUE(host.disabled.empty());
}

INSTANTIATE_TEST_SUITE_P(
    WhatTheBusCarries, IcomBus,
    ::testing::Values(BusCase {"EchoedCommand", true, 0, "", 0},
                      BusCase {"EchoBackOff", false, 0, "", 0},
                      BusCase {"StrayByteBeforeTheAnswer", true, 0x03, "\x00", 1},
                      BusCase {"StrayByteWithoutEcho", false, 0x03, "\x00", 1},
                      BusCase {"AnotherRadiosAnswerFirst", true, 0x03, "\xFE\xFE\xE0\x98\x03\x00\x00\x00\x07\x00\xFD", 11},
                      BusCase {"TransceiveBroadcastBeforeTheMode", true, 0x04, "\xFE\xFE\x00\x94\x00\x03\x00\x07\x14\x00\xFD", 11},
                      BusCase {"BroadcastWithoutEcho", false, 0x04, "\xFE\xFE\x00\x94\x00\x03\x00\x07\x14\x00\xFD", 11},
                      BusCase {"AnswerToAnotherCommandFirst", true, 0x03, "\xFE\xFE\xE0\x94\x04\x03\x01\xFD", 8},
                      BusCase {"JamCodeAndAStrayEnd", true, 0x03, "\xFC\xFC\xFD", 3},
                      BusCase {"ExtraPreambleByte", true, 0x03, "\xFE", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame cut off before its FD is no frame: the bus files from the fuzzing round hold three
// lengths, then what the bus carries after the 04, 03 and 0F commands of one poll. In both the
// radio is on 14.075 MHz CW; before its frequency answer stands a cut frame, of our radio in the
// first file (whose bytes were read as 7100.000 kHz) and of another station in the second (which
// swallowed our answer).
class IcomCutFrame : public RadioTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(IcomCutFrame, IsSkippedAndTheRadiosAnswerRead)
{
    std::ifstream in(std::string(KORVAL_TEST_DATA) + "/" + GetParam(), std::ios::binary);
    const std::string bus((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bus.size(), 3u);
    TIcomSim& sim = StartSim<TIcomSim>();
    sim.echo = false;
    std::size_t at = 3;
    const std::uint8_t ops[] = {0x04, 0x03, 0x0F};
    for (int i = 0; i < 3; ++i) {
        const auto n = static_cast<std::uint8_t>(bus[static_cast<std::size_t>(i)]);
        sim.Carry(ops[i], bus.substr(at, n));
        at += n;
    }
    ASSERT_EQ(at, bus.size());
    Open(Shipped("Icom IC-7300"));
    radio->SetTimeoutMs(400);
    const Reading r = Read();
    EXPECT_FALSE(r.failed) << "error " << int(radio->Error());
    EXPECT_EQ(r.rx, 14075.0);
    EXPECT_EQ(r.mode, CW);
    EXPECT_FALSE(r.split);
}

INSTANTIATE_TEST_SUITE_P(BusFiles, IcomCutFrame,
                         ::testing::Values("radio-cut-frame-wrong-value.bin", "radio-cut-frame-other-station.bin"),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param).substr(16))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

TEST_F(RadioTest, BroadcastsBetweenPollsAreSkippedWithoutPilingUp)
{
    StartSim<TIcomSim>();
    Open(Shipped("Icom IC-7300"));
    // A turn of the dial in transceive mode, 3,300 bytes of it between two polls.
    const std::string turn("\xFE\xFE\x00\x94\x00\x00\x50\x25\x14\x00\xFD", 11);
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += turn;
    WriteMaster(bytes);
    queue.PumpFor(200);
    const Reading r = Read();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.rx, 14250.0);
    const auto skipped = std::find(host.lines.begin(), host.lines.end(), "Garbage skipped: ");
    ASSERT_NE(skipped, host.lines.end());
    const auto send = std::find(skipped, host.lines.end(), "Send: ");
    EXPECT_LE(send - skipped - 1, 1024 / 8) << "lines of eight bytes: the latest kilobyte is kept";
}

TEST_F(RadioTest, IcomNgRefusesTheCommand)
{
    TIcomSim& sim = StartSim<TIcomSim>();
    sim.freqHz = 7074000;
    sim.Refuse(0x05);
    Open(Shipped("Icom IC-7300"));
    radio->SetTimeoutMs(400);
    EXPECT_TRUE(radio->SetFrequency(7080.0)) << "NG is no success";
    EXPECT_EQ(radio->Error(), reCommandRefused);
    EXPECT_EQ(sim.freqHz, 7074000);
    EXPECT_TRUE(host.disabled.empty()) << "a refusal leaves the radio running";
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "*** Refused by the radio (NG)"), host.lines.end());

    // A refused read is no reading either; what the radio does take goes on working.
    sim.Refuse(0x03);
    const Reading r = Read();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(radio->Error(), reCommandRefused);
    EXPECT_EQ(r.rx, 7080.0) << "the stored frequency";
    EXPECT_FALSE(radio->SetFrequencyAndMode(CW, false, 7074.0, 7074.0) && radio->Error() != reCommandRefused);
}

TEST_F(RadioTest, IcomWritesWithoutEchoAreConfirmedByTheirOk)
{
    TIcomSim& sim = StartSim<TIcomSim>();
    sim.echo = false;
    Open(Shipped("Icom IC-7300"));
    radio->SetTimeoutMs(400);
    EXPECT_FALSE(radio->SetFrequencyAndMode(CW, false, 7030.0, 7030.0));
    EXPECT_EQ(sim.freqHz, 7030000);
    EXPECT_EQ(sim.modeCode, 3);
    EXPECT_TRUE(host.disabled.empty());
}

TEST_F(RadioTest, AFrequencyOutsideTheDefinitionsRangeIsNoReading)
{
    TIcomSim& sim = StartSim<TIcomSim>();
    sim.freqHz = 80000000;  // the definition covers 30 to 74,800 kHz
    Open(Shipped("Icom IC-7300"));
    const Reading r = Read();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(radio->Error(), reOutsideRange);
    EXPECT_EQ(r.rx, 14175.0) << "the stored frequency";
    EXPECT_TRUE(host.disabled.empty());
    sim.freqHz = 50313000;
    EXPECT_EQ(Read().rx, 50313.0);
}

TEST_F(RadioTest, WithoutAnAddressTheModelsOwnIsUsed)
{
    TIcomSim& sim = StartSim<TIcomSim>();
    settings.comPort = 3;
    settings.address = 0;  // none set in Preferences: 00 would be the broadcast address
    radio = std::make_unique<TRadio>(Shipped("Icom IC-7300"), settings, host);
    EXPECT_FALSE(Read().failed);
    EXPECT_EQ(sim.Received().substr(0, 6), std::string("\xFE\xFE\x94\xE0\x04\xFD", 6));
}

// ---- a radio that is gone ----

TEST_F(RadioTest, ADeadRadioIsRetriedWhileTheProgramGoesOn)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    sim.silent = true;
    Open(Shipped("Kenwood TS-590S"), 3);
    radio->SetTimeoutMs(300);
    radio->SetLateAfterMs(50);
    EXPECT_TRUE(Read().failed);
    EXPECT_TRUE(host.disabled.empty()) << "given up softly: the tries go on";
    EXPECT_TRUE(radio->Busy());
    EXPECT_TRUE(radio->SetFrequency(7000.0)) << "refused while they do";
    const int turns = host.loopTurns;
    ASSERT_TRUE(host.RunUntil([&] { return !host.disabled.empty(); }, 5000));
    EXPECT_GT(host.loopTurns - turns, 50) << "the event loop ran meanwhile";
    EXPECT_EQ(host.disabled, std::vector<std::string> {"Radio timed out\rRadio interface has been disabled"});
    EXPECT_EQ(sim.Received(), "IF;IF;IF;") << "every try, and only the one refused call's none";
    EXPECT_FALSE(radio->Busy());

    // A radio that answers a later try is back: nothing is disabled and the next read works.
    sim.silent = false;
    sim.dropCommands = 1;
    Open(Shipped("Kenwood TS-590S"), 3);
    radio->SetTimeoutMs(1000);
    radio->SetLateAfterMs(50);
    EXPECT_TRUE(Read().failed);
    ASSERT_TRUE(host.RunUntil([&] { return !radio->Busy(); }, 10000));
    EXPECT_EQ(host.disabled.size(), 1u);
    // The read that shows it back waits for the answer in place, however long a busy machine
    // takes to pass it on: handed to the background after 50 ms it would fail softly again.
    radio->SetLateAfterMs(0);
    radio->SetTimeoutMs(3000);
    const Reading r = Read();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.rx, 14250.0);
}

TEST_F(RadioTest, APortThatHangsUpStopsTheRadioAtOnce)
{
    StartSim<TKenwoodSim>();
    Open(Shipped("Kenwood TS-590S"));
    ASSERT_FALSE(Read().failed);
    // The far end goes away between two polls.
    sim_->Stop();
    ::close(master);
    master = -1;
    ASSERT_TRUE(host.RunUntil([&] { return !host.disabled.empty(); }, 2000));
    EXPECT_EQ(host.disabled, std::vector<std::string> {"Radio connection lost\rRadio interface has been disabled"});
    EXPECT_TRUE(Read().failed);
    EXPECT_EQ(host.disabled.size(), 1u);
}

TEST_F(RadioTest, AHangUpDuringAnExchangeEndsItWithoutWaitingOutTheTries)
{
    TKenwoodSim& sim = StartSim<TKenwoodSim>();
    sim.silent = true;
    Open(Shipped("Kenwood TS-590S"), 3);
    radio->SetLateAfterMs(0);  // every try waited out in place, 3 x 3 s
    int waits = 0;
    host.duringWait = [&] {
        if (++waits == 20) {
            sim_->Stop();
            ::close(master);
            master = -1;
        }
    };
    EXPECT_TRUE(Read().failed);
    host.duringWait = nullptr;
    EXPECT_LT(waits, 200) << "ended with the hang-up, not after 3 tries of 3 s";
    EXPECT_EQ(host.disabled, std::vector<std::string> {"Radio connection lost\rRadio interface has been disabled"});
}

TEST(RadioDisplay, MonitorRendering)
{
    EXPECT_EQ(TRadio::DisplayStr(0, std::string("\xFE\xFE\x94\xE0\x03\xFD\x01\x02\x03", 9)),
              "\r  FE FE 94 E0 03 FD 01 02 \r  03 ");
    EXPECT_EQ(TRadio::DisplayStr(1, "FA;\r"), "\r  \"FA;|\"");
}
