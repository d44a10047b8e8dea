// The CW sender on a hand-run clock and a recording key line: the timing of signs and gaps,
// speaker-only text, the buffer's limits, PTT, calibration, and key and PTT released whenever
// sending stops. Its thread beside the operator's, the announcer's and PSK31's: an announcement
// kept apart from the operator's text, a measurement that overwrites nothing, and PSK31's PTT
// kept whatever the keyer is doing and whichever line it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "platform/key_line.h"
#include "platform/precise_clock.h"
#include "platform/sound.h"
#include "station/morse_sender.h"
#include "station/snd_thread.h"
#include "thread_order.h"

namespace korval {
namespace {

constexpr std::int64_t Ms = 1'000'000;

struct TimingCase {
    int charWpm, spacingWpm, weight;
    TMorseTiming timing;
};
class MorseTimingTable : public ::testing::TestWithParam<TimingCase> {};
TEST_P(MorseTimingTable, SignsAndGapsFromTheSpeeds)
{
    const TimingCase& c = GetParam();
    TMorseTiming t{1, 2, 3, 4, 5};
    ASSERT_TRUE(ComputeMorseTiming(c.charWpm, c.spacingWpm, c.weight, t));
    EXPECT_EQ(t, c.timing) << c.charWpm << "/" << c.spacingWpm << "/" << c.weight;
}
INSTANTIATE_TEST_SUITE_P(Speeds, MorseTimingTable, ::testing::Values(
    TimingCase{20, 20, 100, {61, 183, 122, 244, 20}},
    TimingCase{25, 25, 100, {49, 147, 98, 196, 24}},
    TimingCase{20, 10, 100, {61, 183, 305, 427, 14}},   // wide spacing
    TimingCase{20, 30, 100, {61, 183, 122, 244, 20}},   // spacing never above the character speed
    TimingCase{20, 20, 150, {61, 274, 122, 244, 18}},   // heavier dashes
    TimingCase{60, 60, 100, {20, 60, 40, 80, 60}}),
    [](const ::testing::TestParamInfo<TimingCase>& i) {
        return std::to_string(i.param.charWpm) + "_" + std::to_string(i.param.spacingWpm) + "_" +
               std::to_string(i.param.weight);
    });

TEST(MorseTiming, RefusesSpeedsAndWeightsThatWouldDivideByZero)
{
    for (auto [c, s, w] : {std::tuple{0, 20, 100}, std::tuple{20, 0, 100}, std::tuple{20, 20, 0},
                           std::tuple{-5, 20, 100}, std::tuple{5000, 5000, 100}}) {
        TMorseTiming t{1, 2, 3, 4, 5};
        EXPECT_FALSE(ComputeMorseTiming(c, s, w, t)) << c << "/" << s << "/" << w;
        EXPECT_EQ(t, (TMorseTiming{1, 2, 3, 4, 5}));
    }
}

TEST(MorseTable, SignsOfCharacters)
{
    EXPECT_EQ(MorsePattern('A'), ".-");
    EXPECT_EQ(MorsePattern('Q'), "--.-");
    EXPECT_EQ(MorsePattern('0'), "-----");
    EXPECT_EQ(MorsePattern('9'), "----.");
    EXPECT_EQ(MorsePattern('/'), "-..-.");
    EXPECT_EQ(MorsePattern('='), "-...-");
    EXPECT_EQ(MorsePattern(196), ".-.-");
    EXPECT_EQ(MorsePattern(214), "---.");
    for (unsigned char c : {'a', '#', '-', '\0'})
        EXPECT_EQ(MorsePattern(c), "..--..") << int(c);
}

class MorseSenderTest : public ::testing::Test {
protected:
    MorseSenderTest() { settings.keyingInterface = 2; }

    void Make()
    {
        line = std::make_shared<TRecordingKeyLine>([this] {
            if (onWrite)
                onWrite();
            return clock.NowNs();
        }, hasPtt);
        tone = std::make_shared<TRecordingSideTone>();
        sender = std::make_unique<TMorseSender>(
            clock, [this](const TMorseSettings&, bool) { return line; }, tone, settings);
    }
    // Runs the loop until the buffer is empty (each round sends one character).
    void SendAll()
    {
        for (int i = 0; i < 600 && !sender->BufferText().empty(); ++i)
            sender->Step();
    }
    // Key-down periods as [start, end) in ms from the first key-down.
    std::vector<std::pair<std::int64_t, std::int64_t>> Marks() const
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> marks;
        std::int64_t start = -1, origin = -1;
        for (const TKeyLineEvent& e : line->Events()) {
            if (e.key && start < 0) {
                start = e.ns;
                if (origin < 0)
                    origin = e.ns;
            } else if (!e.key && start >= 0) {
                marks.push_back({(start - origin) / Ms, (e.ns - origin) / Ms});
                start = -1;
            }
        }
        return marks;
    }

    TMorseSettings settings;
    bool hasPtt = true;
    TManualClock clock;
    std::function<void()> onWrite;
    std::shared_ptr<TRecordingKeyLine> line;
    std::shared_ptr<TRecordingSideTone> tone;
    std::unique_ptr<TMorseSender> sender;
};

TEST_F(MorseSenderTest, LettersAreThreeUnitsApartAndWordsSeven)
{
    Make();
    clock.Advance(1000 * Ms);
    sender->QueueText("EI E");
    SendAll();
    // E: one dot; I: two dots one unit apart; after a letter 3 units, after a word 7.
    using M = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(Marks(), (std::vector<M>{{0, 61}, {244, 305}, {366, 427}, {854, 915}}));
}

TEST_F(MorseSenderTest, DashesAndUnknownCharacters)
{
    Make();
    sender->QueueText("a");
    SendAll();
    using M = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(Marks(), (std::vector<M>{{0, 61}, {122, 183}, {244, 427}, {488, 671}, {732, 793}, {854, 915}}))
        << "a lower-case letter goes out as ..--..";
}

TEST_F(MorseSenderTest, BracketedTextSoundsOnTheSideToneButNeverKeys)
{
    Make();
    sender->QueueText("<EE>E");
    SendAll();
    EXPECT_EQ(Marks().size(), 1u) << "only the E after '>' keys";
    EXPECT_EQ(tone->Events(), (std::vector<int>{850, 0, 850, 0, 850, 0}));
}

TEST_F(MorseSenderTest, SideToneOffOrAtZeroHertzStaysSilent)
{
    settings.sideTone = false;
    Make();
    sender->QueueText("E");
    SendAll();
    EXPECT_TRUE(tone->Events().empty());
    settings.sideTone = true;
    settings.toneHz = 0;
    sender->SetTiming(settings);
    sender->QueueText("<E>");
    SendAll();
    EXPECT_TRUE(tone->Events().empty()) << "a 0 Hz tone is refused";
}

TEST_F(MorseSenderTest, RefusedSpeedKeepsTheTimingBefore)
{
    Make();
    TMorseSettings bad = settings;
    bad.charWpm = 0;
    sender->SetTiming(bad);
    EXPECT_EQ(sender->Timing(), (TMorseTiming{61, 183, 122, 244, 20}));
    EXPECT_EQ(sender->Settings().charWpm, 20);
}

TEST_F(MorseSenderTest, FullBufferKeeps255AndReportsTheRest)
{
    Make();
    EXPECT_EQ(sender->QueueText(std::string(300, 'E')), 45u);
    EXPECT_EQ(sender->BufferText().size(), 255u);
    EXPECT_EQ(sender->QueueText("T"), 1u);
    EXPECT_EQ(sender->QueueText("\r"), 0u) << "Enter takes no room";
}

TEST_F(MorseSenderTest, CutNeverLeavesKeyingOff)
{
    Make();
    sender->QueueText(std::string(250, 'E'));
    const std::size_t dropped = sender->QueueText("<20M CW DL1ABC> ");
    const std::string text = sender->BufferText();
    ASSERT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(250), "<20M>");
    EXPECT_EQ(dropped, 12u);
    sender->QueueText("X"); // no room: nothing changes
    EXPECT_EQ(sender->BufferText(), text);
}

TEST_F(MorseSenderTest, DeleteLastCharNeverTakesTheCharacterBeingSent)
{
    Make();
    sender->QueueText("E");
    bool once = false;
    onWrite = [&] {
        if (once)
            return;
        once = true;
        // Backspace while the E is going out, then a new letter.
        sender->DeleteLastChar();
        sender->QueueText("T");
    };
    sender->Step();
    EXPECT_EQ(sender->BufferText(), "T");
    onWrite = nullptr;
    sender->DeleteLastChar();
    EXPECT_EQ(sender->BufferText(), "");
}

TEST_F(MorseSenderTest, ClearingStopsAfterTheCurrentCharacterAndKeysAgain)
{
    Make();
    sender->QueueText("<EEE");
    sender->Step();
    sender->Step();
    sender->ClearBuffer();
    sender->Step();
    EXPECT_EQ(sender->BufferText(), "");
    sender->QueueText("E");
    SendAll();
    EXPECT_EQ(Marks().size(), 1u) << "keying is on again after the clear";
}

TEST_F(MorseSenderTest, HeldTextWaitsForEnterUnlessImmediate)
{
    settings.immediate = false;
    Make();
    sender->QueueText("E");
    EXPECT_TRUE(sender->IsIdle());
    sender->Step();
    EXPECT_EQ(sender->BufferText(), "E");
    sender->QueueText("\r");
    EXPECT_FALSE(sender->IsIdle());
    SendAll();
    EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(MorseSenderTest, PttLeadsByItsDelayAndDropsWhenIdle)
{
    settings.pttDelayMs = 30;
    Make();
    clock.Advance(500 * Ms);
    sender->QueueText("E");
    SendAll();
    sender->Step(); // the buffer ran empty
    const std::vector<TKeyLineEvent> expected{
        {500 * Ms, false, true}, {530 * Ms, true, true}, {591 * Ms, false, true}, {774 * Ms, false, false}};
    EXPECT_EQ(line->Events(), expected);
}

TEST_F(MorseSenderTest, StopReleasesKeyAndPttWhateverHeldThem)
{
    settings.pttDelayMs = 10;
    Make();
    sender->SetKey(true); // Tune
    EXPECT_EQ(line->Last(), (TKeyLineEvent{clock.NowNs(), true, true}));
    sender->Step(); // an idle round does not cut the tuning carrier
    EXPECT_TRUE(line->Last().key);
    sender->Stop();
    EXPECT_FALSE(line->Last().key);
    EXPECT_FALSE(line->Last().ptt);

    sender->SetPtt(true);
    EXPECT_TRUE(line->Last().ptt);
    sender.reset(); // shut-down
    EXPECT_FALSE(line->Last().key);
    EXPECT_FALSE(line->Last().ptt);
}

TEST_F(MorseSenderTest, SerialLineKeysOnTheKeyAlone)
{
    hasPtt = false;
    settings.keyingInterface = 5;
    settings.pttDelayMs = 30;
    Make();
    sender->QueueText("E");
    SendAll();
    EXPECT_EQ(line->Events(), (std::vector<TKeyLineEvent>{{0, true, false}, {61 * Ms, false, false}}));
}

TEST_F(MorseSenderTest, CalibrationSendsTwoWordsOnTheSpeakerAndMeasuresThem)
{
    Make();
    sender->Calibrate();
    EXPECT_TRUE(sender->Calibrating());
    for (int i = 0; i < 100 && sender->Calibrating(); ++i)
        sender->Step();
    EXPECT_FALSE(sender->Calibrating());
    EXPECT_EQ(sender->MeasuredMs(), 6100);
    EXPECT_NEAR(120000.0 / sender->MeasuredMs(), 19.7, 0.05);
    EXPECT_TRUE(Marks().empty()) << "the measurement never keys the transmitter";
    EXPECT_FALSE(tone->Events().empty());
}

TEST_F(MorseSenderTest, ThreadSendsAndStopsWithinAnElement)
{
    Make();
    sender->Start();
    sender->QueueText("PARIS");
    for (int i = 0; i < 2000 && !sender->IsIdle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Marks().size(), 14u);
    sender->Stop();
    EXPECT_FALSE(sender->Running());
}

// The signs keyed: one '.' or '-' a key-down (a dot 61 ms, a dash 183 ms at 20 WPM).
std::string Signs(const std::vector<std::pair<std::int64_t, std::int64_t>>& marks)
{
    std::string signs;
    for (const auto& [start, end] : marks)
        signs += end - start > 100 ? '-' : '.';
    return signs;
}

std::size_t ElementsOf(const std::string& text)
{
    std::size_t n = 0;
    for (char c : text)
        if (c != ' ' && c != '<' && c != '>')
            n += MorsePattern(static_cast<unsigned char>(c)).size();
    return n;
}

// The announcer's host as the program's: Morse announcements go to the keyer.
struct SenderHost : TAnnounceHost {
    explicit SenderHost(TMorseSender& s) : sender(s) {}
    void Beep() override {}
    void SendMorse(const std::string& text) override
    {
        sender.QueueAnnouncement(text);
        ++sent;
    }
    TMorseSender& sender;
    std::atomic<int> sent{0};
};

// During a CW QSO a spot is announced in Morse; the operator then presses Backspace twice and
// sends a function key. The Backspaces take the operator's own letters, never the
// announcement's, whose "<" would otherwise switch keying off for good; the announcement waits
// for the operator's text to end instead of splitting it, and is heard on the side tone only.
// The real sender and announcer threads; the sender held at the first key-down while the spot
// comes in and the operator types.
TEST_F(MorseSenderTest, SpotAnnouncedDuringAQsoIsNeitherEditedByBackspaceNorKeyed)
{
    const TConfigRecord saved = Config;
    Config.SetAnnounceContent(1);
    Make();
    test::Rendezvous firstMark;
    line->OnSet = [&firstMark](bool key, bool) {
        if (key)
            firstMark.Hold();
    };
    SenderHost host(*sender);
    TRecordingSound sound;
    Tsndthread announcer(host, sound, "");
    announcer.Start();
    sender->Start();
    sender->QueueText("EEEE");
    ASSERT_TRUE(firstMark.WaitHeld());
    TSpotRecord spot;
    spot.call = "DL1ABC";
    spot.band = 5;
    spot.mode = mdCW;
    announcer.Add(spot);
    EXPECT_TRUE(test::WaitUntil([&host] { return host.sent == 1; }));
    sender->DeleteLastChar();
    sender->DeleteLastChar();
    sender->QueueText("T ");
    firstMark.Release();
    EXPECT_TRUE(test::WaitUntil([this] { return sender->IsIdle(); }));
    announcer.Stop();
    sender->Stop();
    line->OnSet = nullptr;
    Config = saved;
    EXPECT_EQ(Signs(Marks()), "..-") << "E E typed, two taken back, T keyed";
    const std::vector<int> tones = tone->Events();
    EXPECT_EQ(static_cast<std::size_t>(std::count(tones.begin(), tones.end(), 850)),
              ElementsOf("EET") + ElementsOf("20M CW DL1ABC"))
        << "the whole announcement heard";
}

// Measure is pressed just as a function key's text comes in: the text goes out, never replaced
// by the measurement's, and the measurement still times its own two words. The real sender
// thread, held where it has found nothing to send and lets PTT go.
TEST_F(MorseSenderTest, MeasurementNeverOverwritesTextQueuedAsItStarts)
{
    settings.pttDelayMs = 10;
    Make();
    test::Rendezvous idle;
    line->OnSet = [&idle](bool key, bool ptt) {
        if (!key && !ptt)
            idle.Hold();
    };
    sender->Start();
    sender->QueueText("E");
    ASSERT_TRUE(idle.WaitHeld());
    sender->Calibrate();
    sender->QueueText("CQ ");
    idle.Release();
    EXPECT_TRUE(test::WaitUntil([this] { return !sender->Calibrating() && sender->IsIdle(); }));
    sender->Stop();
    line->OnSet = nullptr;
    EXPECT_EQ(Signs(Marks()), ".-.-.--.-") << "E, then C and Q of the function key";
    EXPECT_EQ(sender->MeasuredMs(), 6100);
}

// PSK31 takes PTT through the keyer while the keyer sends, and the operator stops sending: at
// whatever moment PTT comes, it stays on until PSK31 lets it go. Nothing can hold the keyer
// between its look at PTT and its write, so this is a stress loop: the keyer flat out on a clock
// that never waits, PTT taken at random moments, half the time right after Stop sending.
TEST_F(MorseSenderTest, PttTakenWhileTheKeyerSendsIsNeverUndone)
{
    hasPtt = false; // DTR keying: PTT is the key line itself
    settings.keyingInterface = 5;
    Make();
    sender->Start();
    std::mt19937 random(84);
    std::uniform_int_distribution<int> micros(0, 20);
    int undone = 0;
    constexpr int Rounds = 1500;
    const std::string text(TMorseSender::BufferCapacity, 'R');
    for (int i = 0; i < Rounds; ++i) {
        line->Clear();
        sender->QueueText(text);
        while (sender->BufferText().size() == text.size()) {
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros(random));
        if (i % 2)
            sender->ClearBuffer();
        while (std::chrono::steady_clock::now() < until)
            sender->BufferText(); // as the marquee reads it
        sender->SetPtt(true);
        // A write the keyer had begun before PTT came is over within this time.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (!line->Last().key)
            ++undone;
        sender->SetPtt(false);
        sender->ClearBuffer();
    }
    sender->Stop();
    EXPECT_EQ(undone, 0) << "PTT undone by the keyer in " << undone << " of " << Rounds << " rounds";
}

// Preferences saved with a keyer setting while PSK31 transmits through the keyer: the keyer
// takes its line again, and the transmitter stays keyed on it.
TEST_F(MorseSenderTest, PttHeldForPsk31StaysOnWhenTheLineIsChosenAgain)
{
    settings.pttDelayMs = 20;
    Make();
    sender->SetPtt(true);
    ASSERT_TRUE(line->Last().key && line->Last().ptt);
    sender->SelectKeyingPort(true);
    EXPECT_TRUE(line->Last().key && line->Last().ptt) << "PTT dropped by taking the line again";
    sender->SetPtt(false);
    EXPECT_FALSE(line->Last().key || line->Last().ptt);
}

} // namespace
} // namespace korval
