/*
 * Reads WAV sound into mono floats, resamples it to another rate, and writes mono 16-bit WAV
 * files. ReadWav parses a whole file in memory and averages its channels. TWavStream instead reads
 * a file in blocks with pread, mixes each block to mono and feeds a TResampler, so the memory it
 * holds stays bounded whatever the file's length. TResampler keeps only the input samples that
 * later outputs still need, tracking them with base_ and skip_. TWavWriter writes a header for
 * empty data first, appends samples, and patches the two size fields at Close before committing
 * the file.
 */
#include "station/psk31/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_bytes.h"
#include "base/record_bytes.h"
#include "platform/atomic_file.h"
#include "platform/system_text.h"
#include "platform/wav_file.h"

namespace korval {
namespace {

// Larger files would not fit the 32-bit sizes of the format anyway.
constexpr std::uintmax_t kLargestFile = 0xFFFFFFFFu;

// Views the bytes of a string as unsigned, for the Get helpers and MixFrames.
const std::uint8_t* Bytes(std::string_view s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Converts one sample to a float in -1..1. Float samples are clamped and non-finite ones become 0,
// while integer samples are scaled by their full range; 8-bit samples are unsigned and centred on
// 128.
float Sample(const std::uint8_t* p, bool isFloat, int bits)
{
    if (isFloat) {
        if (bits == 32) {
            const float f = std::bit_cast<float>(GetU32(p, 0));
            return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        }
        const double d = GetDouble(p, 0);
        return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
    }
    switch (bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return GetI16(p, 0) / 32768.0f;
    case 24: {
        // The three bytes fill the top of a 32-bit word, so the sign lands in bit 31 and the same
        // 2^31 scale as 32-bit samples applies; bytes 00 00 80 give -1.0.
        const std::uint32_t v = static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                static_cast<std::uint32_t>(p[2]) << 24;
        return static_cast<float>(static_cast<std::int32_t>(v) / 2147483648.0);
    }
    default: return static_cast<float>(GetI32(p, 0) / 2147483648.0);
    }
}

// Frames of the file's format made mono: the mean of their channels.
void MixFrames(const std::uint8_t* b, std::size_t frames, const TWavData& wav, float* out)
{
    const auto frameBytes = static_cast<std::size_t>(wav.FrameBytes());
    const int width = wav.bitsPerSample / 8;
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* p = b + f * frameBytes;
        float sum = 0;
        for (int c = 0; c < wav.channels; ++c)
            sum += Sample(p + c * width, wav.floatSamples, wav.bitsPerSample);
        // Averaging rather than summing keeps the mix within -1..1.
        out[f] = sum / static_cast<float>(wav.channels);
    }
}

[[noreturn]] void OpenFailed(const std::string& path, TFileStatus status)
{
    // A missing file is reported as ENOENT; other failures use the errno left by the failed open
    // or read.
    if (status == TFileStatus::NotAFile)
        throw EWavError(path + " is not a file");
    throw EWavError("Cannot open " + path + ": " + SystemErrorText(status == TFileStatus::Missing ? ENOENT : errno));
}

} // namespace

TWavSound ReadWav(std::string_view bytes)
{
    TWavData wav;
    std::string error;
    if (!ParseWav(bytes, wav, error, true))
        throw EWavError("WAV file: " + error);
    TWavSound sound;
    sound.sampleRate = wav.sampleRate;
    // Each frame gives one output sample.
    sound.samples.resize(wav.Frames());
    MixFrames(Bytes(wav.samples), sound.samples.size(), wav, sound.samples.data());
    return sound;
}

TWavSound ReadWavFile(const std::string& path)
{
    struct stat st {};
    // A regular file larger than 32-bit sizes allow is refused before it is read into memory. If
    // stat fails, the code falls through to ReadFileBytes, which reports the reason.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kLargestFile)
        throw EWavError(path + ": too large for a WAV file");
    std::string bytes;
    if (const TFileStatus status = ReadFileBytes(path, bytes); status != TFileStatus::Ok)
        OpenFailed(path, status);
    try {
        return ReadWav(bytes);
    } catch (const EWavError& e) {
        // Prefixing the path makes the message name the file.
        throw EWavError(path + ": " + e.what());
    }
}

// A windowed sinc whose cut-off lies a little below the lower of the two half rates, as a table
// of points between which the taps are interpolated.
struct TResampler::TFilter {
    double ratio;      // output samples per input sample
    double halfWidth;  // input samples each side of an output sample's centre
    static constexpr int kSteps = 256;  // table points per input sample
    std::vector<float> kernel;

    TFilter(int fromRate, int toRate)
    {
        // From 48000 to 8000 Hz: ratio is 1/6 and cutoff 0.0767 cycles per input sample, so
        // halfWidth is about 78.3 input samples and the table has ceil(78.3 * 256) = 20035 points
        // before the two extra ones.
        ratio = static_cast<double>(toRate) / fromRate;
        const double cutoff = 0.46 * std::min(1.0, ratio);  // cycles per input sample
        halfWidth = 12 / cutoff / 2;                          // twelve zero crossings each side
        const int tableHalf = static_cast<int>(std::ceil(halfWidth * kSteps));
        // The two extra points let Tap interpolate at the last point without reading past the end.
        kernel.resize(static_cast<std::size_t>(tableHalf) + 2);
        for (int i = 0; i <= tableHalf + 1; ++i) {
            const double t = static_cast<double>(i) / kSteps;
            const double x = 2 * cutoff * t;
            // x is zero only at t = 0, where the limit of sinc, 1, is used.
            const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            // A Blackman window that falls to zero at halfWidth, so points at or beyond it are
            // zero.
            const double w = t >= halfWidth ? 0 : 0.42 + 0.5 * std::cos(std::numbers::pi * t / halfWidth) +
                                                      0.08 * std::cos(2 * std::numbers::pi * t / halfWidth);
            // Scaling by 2 * cutoff makes the taps sum to about 1, so a constant input comes out
            // at its own level.
            kernel[static_cast<std::size_t>(i)] = static_cast<float>(2 * cutoff * sinc * w);
        }
    }
    float Tap(double t) const
    {
        // The kernel is symmetric, so only |t| is looked up; the tap is interpolated linearly
        // between table points and is zero past the table. For t = 0.5, the lookup lands exactly
        // on point 128 with frac 0.
        const double at = std::fabs(t) * kSteps;
        const auto i = static_cast<std::size_t>(at);
        if (i + 1 >= kernel.size())
            return 0.0f;
        const float frac = static_cast<float>(at - static_cast<double>(i));
        return kernel[i] + (kernel[i + 1] - kernel[i]) * frac;
    }
    // Output j is centred at j / ratio input samples; at ratio 1/6, output 2 centres on input 12.
    double Centre(std::uint64_t j) const { return static_cast<double>(j) / ratio; }
    // The first and last input sample output j takes (before the ends of the input cut them).
    std::int64_t First(std::uint64_t j) const { return static_cast<std::int64_t>(std::ceil(Centre(j) - halfWidth)); }
    std::int64_t Last(std::uint64_t j) const { return static_cast<std::int64_t>(std::floor(Centre(j) + halfWidth)); }
};

TResampler::TResampler(int fromRate, int toRate, std::uint64_t inputCount) : inputCount_(inputCount)
{
    // Equal or non-positive rates leave filter_ null, and the resampler then passes samples
    // through unchanged.
    if (fromRate != toRate && fromRate > 0 && toRate > 0)
        filter_ = std::make_unique<TFilter>(fromRate, toRate);
}

TResampler::~TResampler() = default;

std::uint64_t TResampler::OutputCount() const
{
    // The count is truncated: 1000 inputs at ratio 1/6 give 166 outputs.
    return filter_ ? static_cast<std::uint64_t>(static_cast<double>(inputCount_) * filter_->ratio) : inputCount_;
}

void TResampler::Push(const float* x, std::size_t n)
{
    // Input beyond inputCount_ is ignored, so no more than the announced count is ever held.
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, inputCount_ - pushed_));
    held_.insert(held_.end(), x, x + n);
    pushed_ += n;
}

// When input ends early, later outputs are computed against this shorter end, and OutputCount
// shrinks with it.
void TResampler::EndInput() { inputCount_ = pushed_; }

void TResampler::Drop(std::uint64_t upTo)
{
    // base_ is the input index of held_[skip_]. Dropping advances both, clamped to what is held,
    // instead of erasing each time.
    if (upTo <= base_)
        return;
    const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(upTo - base_, held_.size() - skip_));
    skip_ += drop;
    base_ += drop;
    // Moved down only now and then, so that each sample is moved a few times at most.
    if (skip_ > held_.size() / 2) {
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(skip_));
        skip_ = 0;
    }
}

std::size_t TResampler::Pull(float* out, std::size_t n)
{
    const std::uint64_t total = OutputCount();
    std::size_t done = 0;
    if (!filter_) {
        // Pass-through copies whatever has been pushed and not yet pulled.
        done = static_cast<std::size_t>(std::min<std::uint64_t>(n, pushed_ - pulled_));
        std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(skip_), done, out);
        pulled_ += done;
        Drop(pulled_);
        return done;
    }
    const auto last = static_cast<std::int64_t>(inputCount_) - 1;
    for (; done < n && pulled_ < total; ++done, ++pulled_) {
        // An output waits until its last needed input has been pushed. Near the end, Last is
        // capped at the final input, so the last outputs can be made without more input.
        const std::int64_t hi = std::min<std::int64_t>(last, filter_->Last(pulled_));
        if (hi >= static_cast<std::int64_t>(pushed_))
            break;  // its input has not all come yet
        // Inputs before index 0 count as absent, which tapers the first outputs.
        const std::int64_t lo = std::max<std::int64_t>(0, filter_->First(pulled_));
        const double centre = filter_->Centre(pulled_);
        // lo is never below base_, because Drop discards only inputs before First of the next
        // output, and First does not decrease as j grows.
        const float* in = held_.data() + skip_ + static_cast<std::size_t>(lo - static_cast<std::int64_t>(base_));
        float acc = 0;
        for (std::int64_t k = lo; k <= hi; ++k)
            acc += *in++ * filter_->Tap(centre - static_cast<double>(k));
        out[done] = acc;
    }
    // What no later output takes goes.
    Drop(static_cast<std::uint64_t>(std::max<std::int64_t>(0, filter_->First(pulled_))));
    return done;
}

void TResampler::Reset()
{
    // inputCount_ is kept, so after Rewind the same count is expected again, including a count
    // shortened by EndInput.
    pushed_ = pulled_ = base_ = 0;
    skip_ = 0;
    held_.clear();
}

std::vector<float> ResampleSound(const std::vector<float>& samples, int fromRate, int toRate)
{
    TResampler r(fromRate, toRate, samples.size());
    r.Push(samples.data(), samples.size());
    // The vector is trimmed to the number of samples Pull produced.
    std::vector<float> out(static_cast<std::size_t>(r.OutputCount()));
    out.resize(r.Pull(out.data(), out.size()));
    return out;
}

namespace {

// Frames read from the file at a time: the memory a recording takes, whatever its length.
constexpr std::size_t kBlockFrames = 4096;

} // namespace

TWavStream::TWavStream(const std::string& path, int toRate)
{
    // OpenRegularFile refuses anything that is not a regular file, which is reported the same way
    // as in ReadWavFile.
    const TFileStatus status = OpenRegularFile(path, fd_);
    if (status != TFileStatus::Ok)
        OpenFailed(path, status);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(fd_);
        throw EWavError("Cannot read " + path + ": " + SystemErrorText(err));
    }
    const int fd = fd_;
    // Reads n bytes at an offset for the layout parser, retrying on EINTR and after short reads.
    // An error or the end of the file gives back fewer bytes.
    const auto bytesAt = [fd](std::uint64_t at, std::size_t n) {
        std::string b(n, '\0');
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, b.data() + got, n - got, static_cast<off_t>(at + got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += static_cast<std::size_t>(r);
        }
        b.resize(got);
        return b;
    };
    TWavLayout layout;
    std::string error;
    // Only the header and chunk layout are read here; the samples are read later, block by block.
    if (!ParseWavLayout(static_cast<std::uint64_t>(st.st_size), bytesAt, layout, error, true)) {
        ::close(fd_);
        throw EWavError(path + ": WAV file: " + error);
    }
    format_ = layout.format;
    dataOffset_ = layout.dataOffset;
    // A data chunk that does not hold a whole number of frames has its trailing partial frame
    // ignored.
    frames_ = layout.dataBytes / static_cast<std::uint64_t>(format_.FrameBytes());
    resampler_ = std::make_unique<TResampler>(format_.sampleRate, toRate, frames_);
}

TWavStream::~TWavStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t TWavStream::HeldBytes() const
{
    // Capacities, not sizes, are counted, since they are the memory the stream keeps.
    return block_.capacity() + mono_.capacity() * sizeof(float) + resampler_->Held() * sizeof(float);
}

bool TWavStream::ReadBlock()
{
    if (framesRead_ >= frames_)
        return false;
    const auto frameBytes = static_cast<std::size_t>(format_.FrameBytes());
    // At most kBlockFrames frames are read at once; a stereo 16-bit file reads 4096 * 4 = 16384
    // bytes.
    const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, frames_ - framesRead_));
    block_.resize(frames * frameBytes);
    std::size_t got = 0;
    while (got < block_.size()) {
        const ssize_t r = ::pread(fd_, block_.data() + got, block_.size() - got,
                                  static_cast<off_t>(dataOffset_ + framesRead_ * frameBytes + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    // A partial frame left by a short read is discarded.
    const std::size_t whole = got / frameBytes;
    mono_.resize(whole);
    MixFrames(Bytes(block_), whole, format_, mono_.data());
    resampler_->Push(mono_.data(), whole);
    framesRead_ += whole;
    if (whole < frames) {
        // The file has become shorter than it said: the recording ends here.
        frames_ = framesRead_;
        resampler_->EndInput();
    }
    // Returns false when nothing more could be read, which ends Read's loop.
    return whole > 0;
}

std::size_t TWavStream::Read(float* out, std::size_t n)
{
    std::size_t done = 0;
    // Takes what the resampler can already make, and reads another block only while more output is
    // wanted.
    while (done < n) {
        done += resampler_->Pull(out + done, n - done);
        if (done < n && !ReadBlock())
            break;
    }
    // The last outputs need no further input.
    if (done < n)
        done += resampler_->Pull(out + done, n - done);
    return done;
}

void TWavStream::Rewind()
{
    // Starts again from the first frame of the file, with the resampler's held input and positions
    // cleared.
    framesRead_ = 0;
    resampler_->Reset();
}

namespace {

// A 16-bit mono file of pcm sample bytes.
std::string Mono16(int sampleRate, std::string pcm)
{
    return MakeWav(TWavData {1, sampleRate, 16, std::move(pcm)});
}

std::string Pcm16(const float* x, int n)
{
    // Clamped the same way as on the sound card: 1.0 becomes 32767 and -1.0 becomes -32768.
    std::string out(static_cast<std::size_t>(2 * n), '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(out.data());
    for (int i = 0; i < n; ++i)
        PutI16(b, static_cast<std::size_t>(2 * i),
               static_cast<std::int16_t>(std::lround(std::clamp(x[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f)));
    return out;
}

} // namespace

std::string WavBytes(const std::vector<float>& samples, int sampleRate)
{
    return Mono16(sampleRate, Pcm16(samples.data(), static_cast<int>(samples.size())));
}

TWavWriter::TWavWriter(const std::string& path, int sampleRate) : file_(std::make_unique<AtomicFile>(path))
{
    // The sizes in the header are filled in when the file is closed.
    file_->write(Mono16(sampleRate, {}));
}

TWavWriter::~TWavWriter() = default;

void TWavWriter::Write(const float* x, int n)
{
    // A closed writer, or a count of zero or less, writes nothing.
    if (!file_ || n <= 0)
        return;
    // The sizes are 32-bit: a recording stops growing at about 37 hours.
    if (samples_ > (0xFFFFFFFFu - 64) / 2 - static_cast<std::uint32_t>(n))
        return;
    // Each sample takes 2 bytes; the limit above keeps 2 * samples_ plus the header within 32
    // bits.
    file_->write(Pcm16(x, n));
    samples_ += static_cast<std::uint32_t>(n);
}

void TWavWriter::Close()
{
    if (!file_)
        return;
    std::uint8_t sizes[4];
    // The RIFF size at offset 4 is the file's length less 8, which is 36 header bytes plus the
    // data; the data size is at offset 40. 8000 samples give 16036 and 16000.
    PutU32(sizes, 0, 36 + 2 * samples_);
    bool ok = pwrite(file_->fd(), sizes, 4, 4) == 4;
    PutU32(sizes, 0, 2 * samples_);
    ok = ok && pwrite(file_->fd(), sizes, 4, 40) == 4;
    // A failed size write throws before commit, leaving file_ uncommitted and still held.
    if (!ok)
        throw EFileWriteError("Cannot write " + file_->target() + ": " + SystemErrorText(errno));
    file_->commit();
    file_.reset();
}

} // namespace korval
