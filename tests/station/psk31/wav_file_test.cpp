// WAV files in the kinds recording programs write, the damaged ones refused or cut to what they
// hold, other sample rates brought to 8000 Hz, and the writer's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "base/record_bytes.h"
#include "psk_test_support.h"
#include "station/psk31/psk_core.h"
#include "station/psk31/wav_file.h"
#include "station/psk31/wav_sound_card.h"
#include "test_support.h"

using namespace korval;

namespace {

// A WAV file: format code, channels, rate, bits, the data bytes, and an optional extra chunk
// before the data.
std::string Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& data, bool extensible = false, std::string extra = {})
{
    // The fmt body is 16 bytes, or 40 for the extensible layout, whose format field is 0xFFFE and
    // whose real format code sits at offset 24, the start of the sub-format; the rest of that
    // field stays zero.
    std::string fmt(extensible ? 40 : 16, '\0');
    auto* f = reinterpret_cast<std::uint8_t*>(fmt.data());
    PutU16(f, 0, extensible ? 0xFFFE : format);
    PutU16(f, 2, channels);
    PutU32(f, 4, rate);
    // Byte rate and block size follow from the other fields: 16-bit stereo at 8000 Hz gives 8000 *
    // 2 * 16 / 8 = 32000 bytes a second and blocks of 4 bytes.
    PutU32(f, 8, rate * channels * bits / 8);
    PutU16(f, 12, static_cast<std::uint16_t>(channels * bits / 8));
    PutU16(f, 14, bits);
    if (extensible) {
        // Length of the extension that follows, 22 bytes, which fills the body out to 40.
        PutU16(f, 16, 22);
        PutU16(f, 24, format);
    }
    // Each chunk is its four-letter id, its body's length as a little-endian 32-bit number, the
    // body, and one pad byte when that length is odd; the length does not count the pad.
    auto chunk = [](const std::string& id, const std::string& body) {
        std::string h(8, '\0');
        std::memcpy(h.data(), id.data(), 4);
        PutU32(reinterpret_cast<std::uint8_t*>(h.data()), 4, static_cast<std::uint32_t>(body.size()));
        return h + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
    };
    // `extra` goes in unchanged between the fmt and data chunks, so the caller writes its whole
    // chunk, pad byte included.
    std::string body = "WAVE" + chunk("fmt ", fmt) + extra + chunk("data", data);
    // Four spaces hold the place of the RIFF size, which is then set to the length of everything
    // after the first eight bytes.
    std::string riff = "RIFF    " + body;
    PutU32(reinterpret_cast<std::uint8_t*>(riff.data()), 4, static_cast<std::uint32_t>(body.size()));
    return riff;
}

// Writes each value as `width` little-endian bytes and keeps only the low ones: Le({0xE00000}, 3)
// gives 00 00 E0.
std::string Le(std::initializer_list<std::uint32_t> values, int width)
{
    std::string s;
    for (std::uint32_t v : values)
        for (int i = 0; i < width; ++i)
            s += static_cast<char>(v >> (8 * i));
    return s;
}

} // namespace

TEST(WavFile, ReadsTheCommonSampleFormatsAsOneChannel)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<float> expected;
    };
    const float f05 = 0.5f, fm025 = -0.25f;
    // The float case needs the bit patterns of 0.5 and -0.25 as integers so that Le can write
    // them.
    std::uint32_t b05, bm025;
    std::memcpy(&b05, &f05, 4);
    std::memcpy(&bm025, &fm025, 4);
    // Each expected value is the sample over full scale. 8-bit is unsigned about 128, so 192 gives
    // 64 / 128 = 0.5. As 24 bits, 0xE00000 is -2097152, which is -0.25 of 2^23. The stereo frames
    // are averaged: (0.5 + 0) / 2 = 0.25 and (-0.5 + -0.5) / 2 = -0.5.
    const Case cases[] = {
        {"8-bit", Wav(1, 1, 8000, 8, Le({192, 64}, 1)), {0.5f, -0.5f}},
        {"16-bit", Wav(1, 1, 8000, 16, Le({0x4000, 0xC000}, 2)), {0.5f, -0.5f}},
        {"24-bit", Wav(1, 1, 8000, 24, Le({0x400000, 0xE00000}, 3)), {0.5f, -0.25f}},
        {"32-bit", Wav(1, 1, 8000, 32, Le({0x40000000, 0xE0000000}, 4)), {0.5f, -0.25f}},
        {"float", Wav(3, 1, 8000, 32, Le({b05, bm025}, 4)), {0.5f, -0.25f}},
        {"stereo mixed", Wav(1, 2, 8000, 16, Le({0x4000, 0x0000, 0xC000, 0xC000}, 2)), {0.25f, -0.5f}},
        {"extensible", Wav(1, 1, 8000, 16, Le({0x4000}, 2), true), {0.5f}},
        {"list chunk first", Wav(1, 1, 8000, 16, Le({0x4000}, 2), false, std::string("LIST\3\0\0\0abc\0", 12)), {0.5f}},
    };
    for (const Case& c : cases) {
        const TWavSound s = ReadWav(c.bytes);
        EXPECT_EQ(s.sampleRate, 8000) << c.name;
        // ASSERT rather than EXPECT, so a result of the wrong size ends the test before the loop
        // indexes past it.
        ASSERT_EQ(s.samples.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(s.samples[i], c.expected[i], 1e-4) << c.name << " sample " << i;
    }
}

TEST(WavFile, ARecordingCutShortKeepsItsWholeSamples)
{
    // The six data bytes hold three samples. Cutting three bytes off the end leaves one whole
    // sample and one byte of the next, while the RIFF and data headers still claim the full
    // length.
    std::string bytes = Wav(1, 1, 8000, 16, Le({0x4000, 0x2000, 0x1000}, 2));
    bytes.resize(bytes.size() - 3);  // one and a half samples lost
    EXPECT_EQ(ReadWav(bytes).samples.size(), 1u);
}

TEST(WavFile, RefusesWhatItCannotRead)
{
    // The cut-down header-only files show where reading stops: 12 bytes is the RIFF header and
    // "WAVE" alone, 24 adds the fmt chunk header and 4 of its 16 bytes, and 36 is the whole fmt
    // chunk with no data chunk. PCM at 4 bits, float at 16 bits, zero channels and 10 Hz all get
    // the same message.
    const std::pair<std::string, const char*> cases[] = {
        {"", "WAV file: not a RIFF/WAVE file"},
        {"RIFF\4\0\0\0AVI ", "WAV file: not a RIFF/WAVE file"},
        {Wav(1, 1, 8000, 16, "").substr(0, 12), "WAV file: no sound format"},
        {Wav(1, 1, 8000, 16, "").substr(0, 24), "WAV file: damaged format chunk"},
        {Wav(1, 1, 8000, 16, "").substr(0, 36), "WAV file: no sound data"},
        {Wav(2, 1, 8000, 4, "abcd"), "WAV file: not PCM sound (format 2)"},
        {Wav(1, 1, 8000, 4, "abcd"), "WAV file: unsupported sound format"},
        {Wav(3, 1, 8000, 16, "abcd"), "WAV file: unsupported sound format"},
        {Wav(1, 0, 8000, 16, "abcd"), "WAV file: unsupported sound format"},
        {Wav(1, 1, 10, 16, "abcd"), "WAV file: unsupported sound format"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            ReadWav(bytes);
            // Reached only when nothing was thrown; the message names the case that got through.
            ADD_FAILURE() << "accepted: " << message;
        } catch (const EWavError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // A file that cannot be opened gives an error whose text contains the path.
    try {
        ReadWavFile("/nonexistent/x.wav");
        ADD_FAILURE();
    } catch (const EWavError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/x.wav"), std::string::npos);
    }
}

TEST(WavFile, A48kHzRecordingIsBroughtTo8kHzAndDecodes)
{
    // The transmission made at 8000 Hz, taken to 48000 Hz and back.
    const std::string text = "cq cq de dl1abc dl1abc k";
    const std::vector<float> sound = psktest::Transmit(text, 1500);
    const std::vector<float> up = ResampleSound(sound, 8000, 48000);
    // Going from 8000 to 48000 Hz turns every input sample into exactly six.
    ASSERT_EQ(up.size(), sound.size() * 6);
    // The sound goes through the writer's byte form and the reader, then back to the modem's rate,
    // and must still decode to the same text on the 1500 Hz channel.
    const TWavSound wav = ReadWav(WavBytes(up, 48000));
    const std::vector<float> back = ResampleSound(wav.samples, wav.sampleRate, PskSampleRate);
    TPskReceiver rx;
    rx.Channel(0).SetFrequency(1500);
    EXPECT_EQ(psktest::Receive(rx, back).text[0], text);

    // A tone above the new half rate does not fold back into the band.
    std::vector<float> high(48000);
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265 * 6500 * static_cast<double>(i) / 48000));
    // At 8000 Hz the highest tone kept is 4000 Hz. Left unfiltered, 6500 Hz would fold to 8000 -
    // 6500 = 1500 Hz, inside the band, so the resampler must remove it.
    const std::vector<float> low = ResampleSound(high, 48000, 8000);
    EXPECT_LT(psktest::MeanPower(low, 1000, 7000), 1e-5);
}

TEST(WavFile, TheWriterAppearsOnlyWhenClosed)
{
    test::TempDir dir;
    const std::string path = dir.file("tx.wav");
    test::WriteAll(path, "old");
    {
        TWavWriter w(path, 8000);
        const float x[3] = {0.5f, -0.5f, 1.5f};
        w.Write(x, 3);
        // While the writer is open, the file at the path stays as it was; the new sound replaces
        // it only on Close.
        EXPECT_EQ(test::ReadAll(path), "old");
        w.Close();
    }
    const TWavSound s = ReadWavFile(path);
    ASSERT_EQ(s.samples.size(), 3u);
    EXPECT_FLOAT_EQ(s.samples[0], 0.5f);
    EXPECT_NEAR(s.samples[2], 1.0f, 1e-4);  // clipped, not wrapped round
    {
        // A writer destroyed without Close leaves no file behind.
        TWavWriter abandoned(dir.file("gone.wav"), 8000);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone.wav")));
}

// A recording the modem listens to is read a block at a time: whatever the block sizes, the
// samples are those of resampling the whole file, and again after a rewind.
TEST(WavStream, BlocksOfAnySizeGiveTheWholeFilesResampling)
{
    struct Case {
        std::uint16_t format, channels;
        std::uint32_t rate;
        std::uint16_t bits;
    };
    test::TempDir dir;
    // The cases cover a rate that stays the same, one raised eightfold and three lowered, with 8-,
    // 16-, 24-bit and float samples, in mono and stereo.
    for (const Case c : {Case{1, 1, 8000, 16}, Case{1, 1, 1000, 8}, Case{1, 2, 48000, 16}, Case{1, 1, 44100, 24},
                         Case{3, 2, 11025, 32}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " x " + std::to_string(c.bits));
        // A chirp with a little of everything, a second long.
        std::string data;
        for (std::uint32_t i = 0; i < c.rate * c.channels; ++i) {
            // i / channels is the frame number, so both channels of a frame share t; the second
            // channel is the first one negated.
            const double t = static_cast<double>(i / c.channels) / c.rate;
            const double v = 0.8 * std::sin(2 * 3.14159265 * (200 + 1500 * t) * t) * (i % c.channels ? -1 : 1);
            if (c.format == 3) {
                const float f = static_cast<float>(v);
                std::uint32_t u;
                std::memcpy(&u, &f, 4);
                data += Le({u}, 4);
            } else {
                // Samples are scaled to the largest positive value of the width, 32767 for 16
                // bits. 8-bit samples are stored unsigned, hence the 128 added, and Le keeps the
                // low bytes of a negative value, so -1 at 24 bits is FF FF FF.
                const auto full = static_cast<std::int64_t>(std::lround(v * ((1LL << (c.bits - 1)) - 1)));
                data += Le({static_cast<std::uint32_t>(c.bits == 8 ? full + 128 : full)}, c.bits / 8);
            }
        }
        const std::string path = dir.file("in.wav");
        test::WriteAll(path, Wav(c.format, c.channels, c.rate, c.bits, data));
        const TWavSound whole = ReadWavFile(path);
        // The reference is the whole file read at once and resampled in one call; one second at
        // any rate comes to PskSampleRate samples, give or take one.
        const std::vector<float> expected = ResampleSound(whole.samples, whole.sampleRate, PskSampleRate);
        ASSERT_NEAR(static_cast<double>(expected.size()), PskSampleRate, 1);
        // Blocks of one sample, of 37, of 4096, and one larger than the whole sound, which a
        // single Read must cut off at the end.
        for (std::size_t block : {std::size_t(1), std::size_t(37), std::size_t(4096), expected.size() + 5}) {
            TWavStream stream(path, PskSampleRate);
            EXPECT_EQ(stream.Length(), expected.size());
            // Five spare places, so a stream that gave more than Length samples would show it in
            // the size after the loop.
            std::vector<float> got(expected.size() + 5);
            std::size_t n = 0;
            for (std::size_t r; (r = stream.Read(got.data() + n, std::min(block, got.size() - n))) > 0;)
                n += r;
            got.resize(n);
            EXPECT_TRUE(stream.AtEnd());
            // Exact equality: where the blocks start and end must not change a single sample.
            EXPECT_EQ(got, expected) << "blocks of " << block;
            stream.Rewind();
            std::vector<float> again(100);
            // After a rewind, the first hundred samples repeat the start of the sound.
            ASSERT_EQ(stream.Read(again.data(), again.size()), again.size());
            EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin()));
        }
    }
}

// psk-wav-60k-1000hz.wav (from the fuzzing round): a minute of 8-bit mono sound at 1000 Hz, which
// read whole took some 41 bytes of memory per byte of file (2.4 MB for its 60 KB; a 20 MB file
// took 825 MB). Streamed, the memory is that of one block, whatever the file's length.
TEST(WavStream, ALongLowRateRecordingIsReadInTheMemoryOfOneBlock)
{
    const std::string path = std::string(KORVAL_TEST_DATA) + "/psk-wav-60k-1000hz.wav";
    TWavStream stream(path, PskSampleRate);
    EXPECT_EQ(stream.FileRate(), 1000);
    // 60000 samples at 1000 Hz, raised to 8000 Hz, come to 60000 * 8 = 480000.
    ASSERT_EQ(stream.Length(), 60000u * 8);
    std::vector<float> block(256);
    std::size_t total = 0, most = 0;
    for (std::size_t n; (n = stream.Read(block.data(), block.size())) > 0;) {
        total += n;
        // HeldBytes is checked after every Read, and its largest value must stay under 64 KB.
        most = std::max(most, stream.HeldBytes());
    }
    EXPECT_EQ(total, 480000u);
    EXPECT_LT(most, 64u * 1024) << "bytes held at most";
}

// A recording that claims 4 GB (here a sparse file of that length) opens at once and its start is
// heard; it used to be allocated and read whole before the first sample, then made into floats.
TEST(WavStream, ARecordingOfFourGigabytesOpensAtOnce)
{
    test::TempDir dir;
    const std::string path = dir.file("huge.wav");
    // A header with an empty data chunk is 44 bytes: 12 for RIFF and "WAVE", 24 for the fmt chunk,
    // and 8 for the data chunk's header, whose size field is at offset 40.
    std::string header = Wav(1, 1, 8000, 16, "");
    // Sixteen bytes short of 4 GiB, so both the RIFF size (length - 8) and the data size (length -
    // 44) fit in 32 bits.
    const std::uint64_t length = 0xFFFFFFF0u;
    PutU32(reinterpret_cast<std::uint8_t*>(header.data()), 4, static_cast<std::uint32_t>(length - 8));
    PutU32(reinterpret_cast<std::uint8_t*>(header.data()), 40, static_cast<std::uint32_t>(length - header.size()));
    test::WriteAll(path, header);
    std::error_code ec;
    // Growing the file fills it with zero bytes; where the file system cannot do that, the test is
    // skipped.
    std::filesystem::resize_file(path, length, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file of 4 GB here: " << ec.message();
    TWavSoundCard card(path, "", false);
    std::string error;
    ASSERT_TRUE(card.Open(error)) << error;
    // Filled with 1.0, so that zeros after the Read can only have come from the file's silence.
    std::vector<float> second(PskSampleRate, 1.0f);
    bool overrun = false;
    ASSERT_TRUE(card.Read(second.data(), static_cast<int>(second.size()), overrun, error));
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](float x) { return x == 0.0f; }));
    // Reading one second of a file of nearly 4 GB leaves the input not done.
    EXPECT_FALSE(card.InputDone());
    card.Close();
}

TEST(WavStream, AFolderInPlaceOfTheRecordingIsRefusedByName)
{
    test::TempDir dir;
    // The card is given the directory's own path as its recording.
    TWavSoundCard card(dir.path(), "", false);
    std::string error;
    EXPECT_FALSE(card.Open(error));
    EXPECT_EQ(error, dir.path() + " is not a file");
}
