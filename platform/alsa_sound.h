#pragma once
// The sound card through ALSA, opened by device name ("default" unless the operator names
// another). A missing sound device is reported once through the error callback with a text
// for the operator; the program then goes on without sound.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sound.h"

namespace korval {

using TSoundErrorHandler = std::function<void(const std::string& text)>;

// "No sound device: <device> (<reason>)".
std::string NoSoundDeviceText(const std::string& device, const std::string& reason);

// The sound cards' playback devices the system has (0 when there is no sound card).
int AlsaPlaybackDeviceCount();

// That the sound device is missing is said once, by whichever of the users sharing this notice
// (the announcements, the side tone) finds it first.
class TSoundNotice {
public:
    explicit TSoundNotice(TSoundErrorHandler tell = {}) : tell_(std::move(tell)) {}
    // True for the first caller only, who then says it.
    bool Claim() { return !told_.exchange(true); }
    // Passes the text to the handler when nobody said it yet.
    void Tell(const std::string& text)
    {
        if (Claim() && tell_)
            tell_(text);
    }

private:
    std::atomic<bool> told_{false};
    TSoundErrorHandler tell_;
};

// Plays WAV files synchronously, opening the device for each file.
class TAlsaSound : public TSoundOutput {
public:
    explicit TAlsaSound(std::string device = "default", TSoundErrorHandler onError = {});
    TAlsaSound(std::string device, std::shared_ptr<TSoundNotice> notice);
    bool PlayWav(const std::string& path) override;
    void Pause(int ms) override;

private:
    std::string device_;
    std::shared_ptr<TSoundNotice> notice_;
};

// A sine tone switched on and off with short ramps (no clicks), written by a thread of its own
// so the keyer never waits for the card. The device is opened at the first tone and given back
// after two seconds of silence.
class TAlsaSideTone : public TSideTone {
public:
    explicit TAlsaSideTone(std::string device = "default", TSoundErrorHandler onError = {});
    // beforeSleep runs in the tone's thread whenever it has found no tone asked for, just
    // before it sleeps (a test holds the thread there).
    TAlsaSideTone(std::string device, std::shared_ptr<TSoundNotice> notice, std::function<void()> beforeSleep = {});
    ~TAlsaSideTone() override;
    // A frequency of 0 Hz or below is refused (no tone).
    void On(int hz) override;
    void Off() override;
    // Opens the device once, now, when no tone has tried it yet: a missing device is then known
    // before the first tone (whose thread would otherwise find it while the operator goes on).
    std::string Problem() override;

private:
    void Run();
    std::string device_;
    std::shared_ptr<TSoundNotice> notice_;
    std::function<void()> beforeSleep_;
    std::atomic<bool> tried_{false};
    std::atomic<int> hz_{0};
    std::atomic<bool> failed_{false};
    std::mutex mu_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace korval
