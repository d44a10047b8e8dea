/*
 * Connects the PSK engine to one ALSA device through two streams: a capture stream that runs from
 * Open onward, and a playback stream that is prepared before each transmission and drained after
 * it. Both streams carry one channel of signed 16-bit little-endian samples at PskSampleRate with
 * interleaved access. Read and Write convert between those samples and floats in -1..1, and they
 * recover in place from overruns, underruns, suspends and interrupted calls. Open must come before
 * the other calls, while Close may come at any time and leaves both handles null.
 */
#include "station/psk31/alsa_sound_card.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "station/psk31/psk_core.h"
#include "platform/system_text.h"

namespace korval {
namespace {

// Joins a label with ALSA's text for a negative error code, passed through SystemText.
std::string AlsaError(const std::string& what, int code)
{
    return what + ": " + SystemText(snd_strerror(code));
}

// Opens one direction of the device and sets one channel at PskSampleRate, with software
// resampling allowed; if the setup fails, the handle is closed and nulled, so the caller never
// keeps a half-set stream. Returns ALSA's result, which is negative on failure.
int OpenStream(snd_pcm_t** pcm, const std::string& device, snd_pcm_stream_t stream, unsigned latencyUs)
{
    int rc = snd_pcm_open(pcm, device.c_str(), stream, 0);
    if (rc < 0)
        return rc;
    rc = snd_pcm_set_params(*pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, PskSampleRate, 1,
                            latencyUs);
    if (rc < 0) {
        snd_pcm_close(*pcm);
        *pcm = nullptr;
    }
    return rc;
}

} // namespace

bool TAlsaSoundCard::Open(std::string& error)
{
    // Closing first lets Open be repeated on a card that is already open without keeping the old
    // handles.
    Close();
    // Half a second of input may wait while a transmission is played out.
    int rc = OpenStream(&capture_, device_, SND_PCM_STREAM_CAPTURE, 500000);
    if (rc < 0) {
        error = AlsaError(device_ + " input", rc);
        return false;
    }
    rc = OpenStream(&playback_, device_, SND_PCM_STREAM_PLAYBACK, 200000);
    if (rc < 0) {
        error = AlsaError(device_ + " output", rc);
        Close();
        return false;
    }
    // Capture starts here so input flows from now on, while playback stays idle until
    // BeginTransmission.
    rc = snd_pcm_start(capture_);
    if (rc < 0) {
        error = AlsaError(device_ + " input", rc);
        Close();
        return false;
    }
    return true;
}

void TAlsaSoundCard::Close()
{
    if (capture_)
        snd_pcm_close(capture_);
    if (playback_)
        snd_pcm_close(playback_);
    // Nulling both handles makes a second Close, or the Close at the start of Open, do nothing.
    capture_ = playback_ = nullptr;
}

bool TAlsaSoundCard::Read(float* x, int n, bool& overrun, std::string& error)
{
    overrun = false;
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(n));
    int got = 0;
    while (got < n) {
        const snd_pcm_sframes_t rc = snd_pcm_readi(capture_, buffer.data() + got, static_cast<snd_pcm_uframes_t>(n - got));
        // An overrun (EPIPE), a suspend (ESTRPIPE) or an interrupted read is recovered and the
        // read retried, and only EPIPE counts as lost input. The stream is started again after
        // recovery so reading resumes.
        if (rc == -EPIPE || rc == -ESTRPIPE || rc == -EINTR) {
            overrun = overrun || rc == -EPIPE;
            if (snd_pcm_recover(capture_, static_cast<int>(rc), 1) < 0 || snd_pcm_start(capture_) < 0) {
                error = AlsaError("input", static_cast<int>(rc));
                return false;
            }
            continue;
        }
        if (rc < 0) {
            error = AlsaError("input", static_cast<int>(rc));
            return false;
        }
        got += static_cast<int>(rc);
    }
    // Full-scale 16-bit input maps to -1..1: -32768 becomes -1.0 and 32767 becomes about 0.99997.
    for (int i = 0; i < n; ++i)
        x[i] = buffer[static_cast<std::size_t>(i)] / 32768.0f;
    return true;
}

bool TAlsaSoundCard::BeginTransmission(std::string& error)
{
    // Preparing playback before the first Write puts the stream in a state where writing can
    // begin, after any earlier drain or failure.
    const int rc = snd_pcm_prepare(playback_);
    if (rc < 0) {
        error = AlsaError("output", rc);
        return false;
    }
    return true;
}

bool TAlsaSoundCard::Write(const float* x, int n, std::string& error)
{
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(n));
    // Clamping to 32767/32768 before scaling keeps +1.0 from becoming 32768, which does not fit an
    // int16: 1.0 gives 32767 and -1.0 gives -32768.
    for (int i = 0; i < n; ++i)
        buffer[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(std::clamp(x[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    int put = 0;
    // The loop is needed because writei may take fewer frames than offered; after an underrun or
    // suspend, the remaining frames are written again.
    while (put < n) {
        const snd_pcm_sframes_t rc = snd_pcm_writei(playback_, buffer.data() + put, static_cast<snd_pcm_uframes_t>(n - put));
        if (rc == -EPIPE || rc == -ESTRPIPE || rc == -EINTR) {
            if (snd_pcm_recover(playback_, static_cast<int>(rc), 1) < 0) {
                error = AlsaError("output", static_cast<int>(rc));
                return false;
            }
            continue;
        }
        if (rc < 0) {
            error = AlsaError("output", static_cast<int>(rc));
            return false;
        }
        put += static_cast<int>(rc);
    }
    return true;
}

void TAlsaSoundCard::EndTransmission()
{
    // Blocks until the queued frames have played, so the tail of the transmission still reaches
    // the output.
    snd_pcm_drain(playback_);
}

} // namespace korval
