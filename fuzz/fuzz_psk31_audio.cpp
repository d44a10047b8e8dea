// PSK31 audio: a WAV recording (KORVAL_PSK31_INPUT) read a block at a time, brought to the
// modem's rate and received on two channels. The stream gives what resampling the whole file
// gives, stays within its bound of memory, and reads the same again after a rewind. The input is
// the file itself (so that recordings are seeds as they are); its length tunes the receiver.
#include "fuzz/fuzz_support.h"

#include "station/psk31/psk_core.h"
#include "station/psk31/psk_receiver.h"
#include "station/psk31/wav_file.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace korval;

namespace {
// Outputs compared with the whole file's, and the share of them that is received: enough for
// every path of the reader and the receiver, few enough for thousands of runs a second.
constexpr std::size_t kCompared = 1 << 14;
constexpr std::size_t kReceived = 4096;
} // namespace

KORVAL_FUZZ_INITIALIZE(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto tune = static_cast<std::uint8_t>(size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::WriteHomeFile("in.wav", bytes);
    std::unique_ptr<TWavStream> stream;
    try {
        stream = std::make_unique<TWavStream>(path, PskSampleRate);
    } catch (const EWavError&) {
        return 0;
    }
    std::vector<float> got(kCompared);
    // Odd block sizes, so that the filter's state runs across reads of every length.
    std::size_t n = 0;
    for (std::size_t block = 1 + tune % 97; n < got.size() && !stream->AtEnd(); block = block * 3 % 1021 + 1)
        n += stream->Read(got.data() + n, std::min(block, got.size() - n));
    got.resize(n);
    if (stream->HeldBytes() > (std::size_t(4) << 20))
        std::abort();
    for (float x : got)
        if (!std::isfinite(x) || std::fabs(x) > 4.0f)
            std::abort();
    if (stream->Length() <= kCompared) {
        const TWavSound whole = ReadWav(bytes);
        if (ResampleSound(whole.samples, whole.sampleRate, PskSampleRate) != got)
            std::abort();
    }
    stream->Rewind();
    std::vector<float> again(std::min<std::size_t>(n, 4096));
    if (stream->Read(again.data(), again.size()) != again.size() ||
        !std::equal(again.begin(), again.end(), got.begin()))
        std::abort();

    TPskReceiver rx;
    rx.Tune(0, 500 + 10 * tune, 0);
    rx.Tune(1, 1500, 50);
    std::vector<TPskEvent> events;
    for (std::size_t at = 0; at < std::min(kReceived, got.size()); at += 512)
        rx.Process(got.data() + at, static_cast<int>(std::min<std::size_t>(512, got.size() - at)), events);
    return 0;
}
