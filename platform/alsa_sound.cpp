/*
 * Plays WAV files and a keyed sine side tone through ALSA, and counts the system's playback
 * devices. Both players can share one TSoundNotice, so a missing device reaches the operator once,
 * and ALSA's own stderr messages are silenced before either is used. PlayWav opens, configures,
 * writes and closes the device for each file. The side tone's thread sleeps on a condition
 * variable until On sets a frequency, then keeps the device open, writing 2 ms periods, until two
 * seconds of silence or a stop. On and Off only set the atomic frequency that the thread reads
 * once a period.
 */
#include "platform/alsa_sound.h"

#include <alsa/asoundlib.h>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "platform/system_text.h"
#include "platform/wav_file.h"

namespace korval {

namespace {

// ALSA writes its own complaints to stderr; the program reports what matters itself.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The error handler is process-wide, so it is set once, by whichever player or device count comes
// first.
void SilenceAlsaOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&QuietAlsa); });
}

// Any width other than 8, 16 or 24 bits is taken as 32-bit little-endian; 8-bit WAV samples are
// unsigned, hence U8.
snd_pcm_format_t FormatOf(int bits)
{
    switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
    }
}

// Writes all frames, recovering from under-runs; false when the device fails for good.
bool WriteAll(snd_pcm_t* pcm, const char* data, snd_pcm_uframes_t frames, std::size_t frameBytes)
{
    // snd_pcm_writei may take fewer frames than asked, so the pointer and count advance by what it
    // took; a negative result goes to snd_pcm_recover silently, and only a failed recovery ends
    // the loop.
    while (frames > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, data, frames);
        if (n < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0)
                return false;
            continue;
        }
        data += static_cast<std::size_t>(n) * frameBytes;
        frames -= static_cast<snd_pcm_uframes_t>(n);
    }
    return true;
}

// The largest WAV file played; a spoken word is a few tens of kilobytes.
constexpr std::streamsize MaxWavBytes = 32 * 1024 * 1024;

} // namespace

std::string NoSoundDeviceText(const std::string& device, const std::string& reason)
{
    return "No sound device: " + device + " (" + reason + ")";
}

// Walks each card, then each PCM device on it, counting those that answer for a playback stream; a
// card whose control cannot be opened is skipped.
int AlsaPlaybackDeviceCount()
{
    SilenceAlsaOnce();
    int count = 0;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        const std::string name = "hw:" + std::to_string(card);
        if (snd_ctl_open(&ctl, name.c_str(), 0) < 0)
            continue;
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_alloca(&info);
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
            snd_pcm_info_set_device(info, static_cast<unsigned>(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
            if (snd_ctl_pcm_info(ctl, info) >= 0)
                ++count;
        }
        snd_ctl_close(ctl);
    }
    return count;
}

TAlsaSound::TAlsaSound(std::string device, TSoundErrorHandler onError)
    : TAlsaSound(std::move(device), std::make_shared<TSoundNotice>(std::move(onError)))
{
}

TAlsaSound::TAlsaSound(std::string device, std::shared_ptr<TSoundNotice> notice)
    : device_(std::move(device)), notice_(std::move(notice))
{
    SilenceAlsaOnce();
}

bool TAlsaSound::PlayWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string bytes;
    // At most MaxWavBytes are read; bytes past that are never looked at.
    bytes.resize(static_cast<std::size_t>(MaxWavBytes));
    in.read(bytes.data(), MaxWavBytes);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    TWavData wav;
    std::string error;
    if (!ParseWav(bytes, wav, error))
        return false;
    snd_pcm_t* pcm = nullptr;
    // Only device failures go to the shared notice; a file that cannot be read or parsed returns
    // false silently.
    if (int rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0); rc < 0) {
        notice_->Tell(NoSoundDeviceText(device_, SystemText(snd_strerror(rc))));
        return false;
    }
    // Resampling is allowed and a latency of 200000 µs (200 ms) is asked for.
    bool ok = snd_pcm_set_params(pcm, FormatOf(wav.bitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED,
                                 static_cast<unsigned>(wav.channels), static_cast<unsigned>(wav.sampleRate), 1,
                                 200000) == 0;
    if (ok)
        ok = WriteAll(pcm, wav.samples.data(), wav.Frames(), static_cast<std::size_t>(wav.FrameBytes()));
    // Drain waits until the queued frames have played, so the call returns after the sound ends.
    if (ok)
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return ok;
}

void TAlsaSound::Pause(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TAlsaSideTone::TAlsaSideTone(std::string device, TSoundErrorHandler onError)
    : TAlsaSideTone(std::move(device), std::make_shared<TSoundNotice>(std::move(onError)))
{
}

TAlsaSideTone::TAlsaSideTone(std::string device, std::shared_ptr<TSoundNotice> notice,
                             std::function<void()> beforeSleep)
    : device_(std::move(device)), notice_(std::move(notice)), beforeSleep_(std::move(beforeSleep))
{
    SilenceAlsaOnce();
    thread_ = std::thread([this] { Run(); });
}

std::string TAlsaSideTone::Problem()
{
    // Only the first probe (of Problem or of a tone's thread) opens the device; the open is
    // non-blocking so a held device cannot stall the caller.
    if (tried_.exchange(true) || failed_)
        return {};
    snd_pcm_t* pcm = nullptr;
    const int rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc >= 0) {
        snd_pcm_close(pcm);
        return {};
    }
    // A device another program holds is there: its tone is tried when it is wanted.
    if (rc == -EBUSY)
        return {};
    failed_ = true;
    // The text is returned rather than told, so the caller shows it; a later Tell from the thread
    // then stays quiet.
    return notice_->Claim() ? NoSoundDeviceText(device_, SystemText(snd_strerror(rc))) : std::string();
}

TAlsaSideTone::~TAlsaSideTone()
{
    {
        // stop_ is set under the mutex the thread waits with, so its predicate cannot miss it.
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void TAlsaSideTone::On(int hz)
{
    if (hz <= 0 || failed_)
        return;
    // Under the lock the thread looks and sleeps under: an On between its look and its sleep
    // would otherwise be missed, and the element would go out without a tone.
    std::lock_guard lock(mu_);
    hz_ = hz;
    cv_.notify_all();
}

void TAlsaSideTone::Off()
{
    // No lock is needed: a running thread sees 0 at its next period and ramps down.
    hz_ = 0;
}

void TAlsaSideTone::Run()
{
    constexpr unsigned Rate = 48000;
    constexpr int PeriodFrames = 96;                  // 2 ms a write
    // 1 / (0.004 × 48000) = 1/192, so a ramp spans 192 samples, two periods.
    constexpr double RampStep = 1.0 / (0.004 * Rate); // 4 ms from silence to full tone
    constexpr int IdlePeriods = 2000 / 2;             // the device is given back after 2 s
    std::vector<std::int16_t> buffer(PeriodFrames);
    for (;;) {
        {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [this] {
                const bool wake = stop_ || hz_ > 0;
                if (!wake && beforeSleep_)
                    beforeSleep_();
                return wake;
            });
            if (stop_)
                return;
        }
        // From here Problem no longer probes the device.
        tried_ = true;
        snd_pcm_t* pcm = nullptr;
        int rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
        if (rc >= 0)
            rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, Rate, 1, 10000);
        // A failure ends the thread for good; failed_ makes On ignore later tones.
        if (rc < 0) {
            if (pcm)
                snd_pcm_close(pcm);
            failed_ = true;
            hz_ = 0;
            notice_->Tell(NoSoundDeviceText(device_, SystemText(snd_strerror(rc))));
            return;
        }
        double phase = 0, level = 0;
        int freq = hz_;
        int silent = 0;
        bool ok = true;
        // hz_ is read once per period, so On and Off take effect within 2 ms; freq keeps the last
        // pitch so a ramp down continues at the tone's frequency.
        while (ok && silent < IdlePeriods) {
            {
                std::lock_guard lock(mu_);
                if (stop_)
                    break;
            }
            const int want = hz_;
            if (want > 0)
                freq = want;
            for (auto& s : buffer) {
                level = want > 0 ? std::min(1.0, level + RampStep) : std::max(0.0, level - RampStep);
                // The peak is 12000 of 32767; at level 0.5 and phase π/2 a sample is 6000.
                s = static_cast<std::int16_t>(std::lround(12000.0 * level * std::sin(phase)));
                phase += 2 * std::numbers::pi * freq / Rate;
                if (phase > 2 * std::numbers::pi)
                    phase -= 2 * std::numbers::pi;
            }
            // Only consecutive fully silent periods count: 1000 of them (2 s) close the device and
            // the thread sleeps again.
            silent = (want == 0 && level == 0) ? silent + 1 : 0;
            ok = WriteAll(pcm, reinterpret_cast<const char*>(buffer.data()), PeriodFrames, sizeof(std::int16_t));
        }
        // Drop discards queued frames instead of waiting for them.
        snd_pcm_drop(pcm);
        snd_pcm_close(pcm);
        if (!ok) {
            failed_ = true;
            return;
        }
    }
}

} // namespace korval
