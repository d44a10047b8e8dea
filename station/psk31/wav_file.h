#pragma once
// WAV files for the modem: any common PCM or float WAV read as one channel of samples (several
// channels are mixed), and the transmitted sound written as 16-bit mono at 8000 Hz.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wav_file.h"

namespace korval {

class AtomicFile;

// A WAV file that cannot be read; the message says why.
class EWavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TWavSound {
    int sampleRate = 0;
    std::vector<float> samples;  // full scale 1.0
};

// Reads the bytes of a WAV file. Throws EWavError for anything that is not a WAV file of a
// kind it knows; a file cut short keeps the whole samples it holds.
TWavSound ReadWav(std::string_view bytes);
// Reads a WAV file from disk whole; the error names the file. For tests and short sounds: a
// recording to listen to is read with TWavStream.
TWavSound ReadWavFile(const std::string& path);

// The samples at another rate (band-limited, so nothing folds back from above the new half
// rate).
std::vector<float> ResampleSound(const std::vector<float>& samples, int fromRate, int toRate);

// ResampleSound as the samples come: the input may be pushed in blocks of any size and gives
// the same output as resampling it whole. Only the input the filter still needs is kept (the
// last block and some thirty samples), however long the sound.
class TResampler {
public:
    // inputCount: how many input samples there are in all.
    TResampler(int fromRate, int toRate, std::uint64_t inputCount);
    ~TResampler();
    TResampler(const TResampler&) = delete;
    TResampler& operator=(const TResampler&) = delete;

    // Takes input samples; those beyond inputCount are ignored.
    void Push(const float* x, std::size_t n);
    // Ends the input early, where it stands (a file that turned out shorter than it said).
    void EndInput();
    // Up to n output samples that the input pushed so far completes; returns how many.
    std::size_t Pull(float* out, std::size_t n);
    // Every input sample has been pushed.
    bool InputDone() const { return pushed_ >= inputCount_; }
    // Every output sample has been pulled.
    bool OutputDone() const { return pulled_ >= OutputCount(); }
    std::uint64_t OutputCount() const;
    // The input samples held now (those no longer needed among them until they are moved out).
    std::size_t Held() const { return held_.size(); }
    // Back to the start of the sound.
    void Reset();

private:
    struct TFilter;
    // Lets the input before that index go.
    void Drop(std::uint64_t upTo);

    std::unique_ptr<TFilter> filter_;  // none when the rates are equal: samples pass unchanged
    std::uint64_t inputCount_;
    std::uint64_t pushed_ = 0, pulled_ = 0;
    std::vector<float> held_;          // the input from base_ on starts at held_[skip_]
    std::size_t skip_ = 0;
    std::uint64_t base_ = 0;
};

// A WAV recording read a block at a time as mono samples at a chosen rate (what the modem
// listens to): opening reads only the header, and memory stays the same however long the
// recording is.
class TWavStream {
public:
    // Throws EWavError naming the file: missing, not a regular file, or not a WAV file.
    TWavStream(const std::string& path, int toRate);
    ~TWavStream();
    TWavStream(const TWavStream&) = delete;
    TWavStream& operator=(const TWavStream&) = delete;

    // Up to n samples; fewer only at the end of the recording.
    std::size_t Read(float* out, std::size_t n);
    bool AtEnd() const { return resampler_->OutputDone(); }
    void Rewind();
    int FileRate() const { return format_.sampleRate; }
    // The samples the recording gives in all, at the chosen rate.
    std::uint64_t Length() const { return resampler_->OutputCount(); }
    // Bytes of sound held in memory now (the file's block, its mono samples, the filter's input).
    std::size_t HeldBytes() const;

private:
    // Reads the next block of the file into the resampler; false at the end of the data.
    bool ReadBlock();

    int fd_ = -1;
    TWavData format_;
    std::uint64_t dataOffset_ = 0, frames_ = 0, framesRead_ = 0;
    std::unique_ptr<TResampler> resampler_;
    std::string block_;
    std::vector<float> mono_;
};

// The bytes of a 16-bit mono WAV file holding samples (for tests and small files).
std::string WavBytes(const std::vector<float>& samples, int sampleRate);

// Writes a 16-bit mono WAV file as the sound comes. The file appears (replacing one of the
// same name) only when Close succeeds.
class TWavWriter {
public:
    TWavWriter(const std::string& path, int sampleRate);
    ~TWavWriter();
    TWavWriter(const TWavWriter&) = delete;
    TWavWriter& operator=(const TWavWriter&) = delete;

    // Throws EFileWriteError when the disk refuses.
    void Write(const float* x, int n);
    void Close();

private:
    std::unique_ptr<AtomicFile> file_;
    std::uint32_t samples_ = 0;
};

} // namespace korval
