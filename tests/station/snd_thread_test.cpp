// Spot announcements into a recording sound sink: the queue's limit, the exact token and pause
// sequence, a missing token file, cancelling mid-call, beeps and Morse, and the shipped token
// files covering everything an announcement can say.
#include <gtest/gtest.h>

#include <filesystem>

#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "platform/korval_home.h"
#include "platform/sound.h"
#include "platform/wav_file.h"
#include "station/snd_thread.h"
#include "test_support.h"
#include "thread_order.h"

namespace korval {
namespace {

// Stands in for the station: beeps and Morse text are counted or stored instead of sent, and
// SpeakingBlocked returns `blocked` so a test can make the thread refuse to speak.
struct RecordingHost : TAnnounceHost {
    int beeps = 0;
    bool blocked = false;
    std::vector<std::string> morse;
    void Beep() override { ++beeps; }
    void SendMorse(const std::string& text) override { morse.push_back(text); }
    bool SpeakingBlocked() override { return blocked; }
};

// In these tests band 5 is spoken as 20.WAV and mdCW as CW.WAV, so the defaults give a 20 m CW
// spot with reason '5'.
TSpotRecord Spot(const std::string& call, char reason = '5', int band = 5, int mode = mdCW)
{
    TSpotRecord s;
    s.call = call;
    s.reason = reason;
    s.band = static_cast<std::uint8_t>(band);
    s.mode = static_cast<std::uint8_t>(mode);
    return s;
}

class SndThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Config is global and every test changes it, so it is saved here and restored in
        // TearDown; the empty alert list keeps Callsign.WAV out of the default announcements.
        saved_ = Config;
        Config.SetAnnounceContent(5);
        Config.SetCallAlertList("");
        Config.SetBandNamesAsFrequency(false);
        // Token files as an operator may have them: names in any case.
        std::filesystem::create_directories(dir.file("sounds"));
        TWavData w{1, 8000, 8, std::string(16, '\x80')};
        // The names mix cases on purpose: the expected events show "play country.wav" for the
        // Country token, so lookup ignores case and reports the name found on disk. All files
        // share one tiny body because the recording sink logs only names.
        for (const char* name : {"country.wav", "Callsign.WAV", "20.WAV", "CW.WAV", "D.WAV", "L.WAV", "stroke.WAV",
                                 "K.WAV", "1.WAV", "A.WAV"})
            test::WriteAll(dir.file(std::string("sounds/") + name), MakeWav(w));
        snd = std::make_unique<Tsndthread>(host, sound, dir.file("sounds"));
    }
    void TearDown() override
    {
        // The announcer is destroyed while the test's Config is still in place, and only then is
        // the saved Config restored.
        snd.reset();
        Config = saved_;
    }

    test::TempDir dir;
    TConfigRecord saved_;
    RecordingHost host;
    TRecordingSound sound;
    std::unique_ptr<Tsndthread> snd;
};

TEST_F(SndThreadTest, EleventhSpotDropsTheOldest)
{
    // Adds eleven spots, C0 to C10; the ten-slot queue keeps C1 to C10, and C0 is dropped.
    for (int i = 0; i <= 10; ++i)
        snd->Add(Spot("C" + std::to_string(i)));
    const std::vector<TSpotRecord> queued = snd->Queued();
    ASSERT_EQ(queued.size(), 10u);
    EXPECT_EQ(queued.front().call, "C1");
    EXPECT_EQ(queued.back().call, "C10");
}

TEST_F(SndThreadTest, SpeaksReasonBandModeThenTheCallLetterByLetter)
{
    // Trace: reason '1' gives country.wav, band 5 gives 20.WAV and mdCW gives CW.WAV, each
    // followed by "pause 250". The call letters follow with no pauses between them, and '/' is
    // spoken as stroke.WAV.
    snd->Add(Spot("DL/K1A", '1', 5, mdCW));
    ASSERT_TRUE(snd->AnnounceNext());
    EXPECT_EQ(sound.Events(), (std::vector<std::string>{"play country.wav", "pause 250", "play 20.WAV", "pause 250",
                                                        "play CW.WAV", "pause 250", "play D.WAV", "play L.WAV",
                                                        "play stroke.WAV", "play K.WAV", "play 1.WAV", "play A.WAV"}));
    EXPECT_FALSE(snd->AnnounceNext()) << "the queue is empty";
}

// One row per announce-content setting: the content value, the spot's reason, the callsign alert
// list, and the exact sound events expected.
struct ContentCase {
    int content;
    char reason;
    const char* alertList;
    std::vector<std::string> events;
};
class SndContentTable : public SndThreadTest, public ::testing::WithParamInterface<ContentCase> {};
TEST_P(SndContentTable, WhatEachContentSays)
{
    Config.SetAnnounceContent(GetParam().content);
    Config.SetCallAlertList(GetParam().alertList);
    snd->Add(Spot("K1A", GetParam().reason, 5, mdCW));
    ASSERT_TRUE(snd->AnnounceNext());
    EXPECT_EQ(sound.Events(), GetParam().events) << "content " << GetParam().content;
}
INSTANTIATE_TEST_SUITE_P(Contents, SndContentTable, ::testing::Values(
    ContentCase{2, '5', "", {"play K.WAV", "play 1.WAV", "play A.WAV"}},
    ContentCase{2, '2', "", {"pause 250", "play K.WAV", "play 1.WAV", "play A.WAV"}},  // no mode.WAV: a gap
    ContentCase{3, '5', "", {"play 20.WAV", "pause 250", "play K.WAV", "play 1.WAV", "play A.WAV"}},
    ContentCase{4, '5', "", {"play CW.WAV", "pause 250", "play K.WAV", "play 1.WAV", "play A.WAV"}},
    ContentCase{2, '5', "W1AW,K1A", {"play Callsign.WAV", "pause 250", "play K.WAV", "play 1.WAV", "play A.WAV"}}),
    [](const ::testing::TestParamInfo<ContentCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(SndThreadTest, MissingLetterFileLeavesAGapInTheCall)
{
    // With the letter's file gone, that letter is skipped without a pause and the rest of the call
    // is still spoken.
    std::filesystem::remove(dir.file("sounds/L.WAV"));
    Config.SetAnnounceContent(2);
    snd->Add(Spot("DL1A", '5'));
    snd->AnnounceNext();
    EXPECT_EQ(sound.Events(), (std::vector<std::string>{"play D.WAV", "play 1.WAV", "play A.WAV"}));
}

TEST_F(SndThreadTest, CancelStopsTheCallAtTheNextCharacterAndEmptiesTheQueue)
{
    Config.SetAnnounceContent(2);
    snd->Add(Spot("DL1A", '5'));
    snd->Add(Spot("K1A", '5'));
    // OnPlay runs as each file is played, so clearing here acts as a cancel during L.WAV: L is
    // still heard, but 1 and A are not, and the queued K1A is discarded.
    sound.OnPlay = [this](const std::string& name) {
        if (name == "L.WAV")
            snd->Clear();
    };
    snd->AnnounceNext();
    EXPECT_EQ(sound.Events(), (std::vector<std::string>{"play D.WAV", "play L.WAV"}));
    EXPECT_TRUE(snd->Queued().empty());
    // Once the thread found the queue empty, announcements are heard again.
    EXPECT_FALSE(snd->AnnounceNext());
    sound.OnPlay = nullptr;
    snd->Add(Spot("K1A", '5'));
    snd->AnnounceNext();
    EXPECT_EQ(sound.Events().back(), "play A.WAV");
}

// "Cancel spot announcements" while a call is spoken, and a spot that comes within the half
// second after it: the cancel ends what was queued or spoken then, and the new spot is said in
// full. The real announcer thread, held at a letter of the call while the operator cancels and
// the spot comes.
TEST_F(SndThreadTest, SpotArrivingJustAfterACancelIsAnnounced)
{
    Config.SetAnnounceContent(2);
    // The rendezvous parks the announcer thread inside OnPlay for L.WAV, so Clear and the new Add
    // happen while a call is being spoken. WaitHeld confirms the thread is there before the test
    // goes on.
    test::Rendezvous speaking;
    sound.OnPlay = [&speaking](const std::string& name) {
        if (name == "L.WAV")
            speaking.Hold();
    };
    snd->Start();
    snd->Add(Spot("DL1A", '5'));
    snd->Add(Spot("W1A", '5'));
    ASSERT_TRUE(speaking.WaitHeld());
    snd->Clear();
    snd->Add(Spot("K1A", '5'));
    speaking.Release();
    // Five events are D and L from the cancelled DL1A followed by K, 1 and A. W1A was queued
    // before the cancel, so it must not be heard.
    EXPECT_TRUE(test::WaitUntil([this] { return sound.Events().size() >= 5; }, 3000));
    snd->Stop();
    EXPECT_EQ(sound.Events(), (std::vector<std::string>{"play D.WAV", "play L.WAV", "play K.WAV", "play 1.WAV",
                                                        "play A.WAV"}));
}

TEST_F(SndThreadTest, BeepContentBeepsAtOnceAndQueuesNothing)
{
    // Content 0 beeps inside Add itself, once per spot, without any AnnounceNext call.
    Config.SetAnnounceContent(0);
    snd->Add(Spot("K1A"));
    snd->Add(Spot("K2A"));
    EXPECT_EQ(host.beeps, 2);
    EXPECT_TRUE(snd->Queued().empty());
}

TEST_F(SndThreadTest, MorseContentGoesToTheSenderOnTheSideToneOnly)
{
    Config.SetAnnounceContent(1);
    snd->Add(Spot("dl1abc", '5', 5, mdCW));
    snd->AnnounceNext();
    // Content 1 builds the text from the band, the mode and the call in upper case, and sends it
    // as Morse instead of playing sounds.
    EXPECT_EQ(host.morse, std::vector<std::string>{"<20M CW DL1ABC> "});
    EXPECT_TRUE(sound.Events().empty());
}

TEST_F(SndThreadTest, SpeechNotWantedNowDiscardsTheQueue)
{
    // With speech blocked, AnnounceNext plays nothing, returns false and empties the whole queue.
    host.blocked = true;
    snd->Add(Spot("K1A"));
    snd->Add(Spot("K2A"));
    EXPECT_FALSE(snd->AnnounceNext());
    EXPECT_TRUE(snd->Queued().empty());
    EXPECT_TRUE(sound.Events().empty());
}

TEST_F(SndThreadTest, ThreadAnnouncesQueuedSpotsAndStops)
{
    Config.SetAnnounceContent(2);
    snd->Start();
    snd->Add(Spot("K1A"));
    // Polls for up to about two seconds for the three letters. Stop runs even on a timeout, and
    // the comparison below then reports the failure.
    for (int i = 0; i < 2000 && sound.Events().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    snd->Stop();
    EXPECT_EQ(sound.Events(), (std::vector<std::string>{"play K.WAV", "play 1.WAV", "play A.WAV"}));
}

TEST(ShippedSounds, EveryTokenHasAPlayableFile)
{
    const std::string folder = std::string(KORVAL_SOURCE_DIR) + "/data/sounds";
    for (const std::string& token : Tsndthread::AllTokens()) {
        // FindFileNoCase is used because shipped names may differ in case from TokenFileName's
        // result.
        const std::string path = FindFileNoCase(folder, Tsndthread::TokenFileName(token));
        TWavData wav;
        std::string error;
        ASSERT_TRUE(std::filesystem::exists(path)) << token;
        EXPECT_TRUE(ParseWav(test::ReadAll(path), wav, error)) << token << ": " << error;
        // A file must last more than a twentieth of a second; at 8000 Hz that is more than 400
        // frames.
        EXPECT_GT(wav.Frames(), static_cast<std::size_t>(wav.sampleRate / 20)) << token << " is nearly silent";
    }
}

TEST(SoundTokens, FileNamesOfTokens)
{
    // Tokens map to names by turning '/' into "stroke" and '.' into '_', keeping case and
    // appending ".WAV".
    EXPECT_EQ(Tsndthread::TokenFileName("/"), "stroke.WAV");
    EXPECT_EQ(Tsndthread::TokenFileName("1.2"), "1_2.WAV");
    EXPECT_EQ(Tsndthread::TokenFileName("Country"), "Country.WAV");
}

} // namespace
} // namespace korval
