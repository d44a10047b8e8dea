#pragma once
// The station's threads as the main window runs them: the spot announcer (started with the
// window) and the CW sender (started when the window is first shown), with the sound card,
// side tone and keying lines they work on. Shutdown ends both and releases key and PTT before
// anything they use goes away.
#include <memory>
#include <string>

#include "station/snd_thread.h"

class QWidget;

namespace korval {

class TAlsaSideTone;
class TAlsaSound;
class TMorseSender;
class TSoundNotice;

class TStationServices : private TAnnounceHost {
public:
    // device: the ALSA device the announcements and the side tone play on ("default" follows
    // the desktop's choice); owner: the window their notices stand over.
    explicit TStationServices(std::string device = "default", QWidget* owner = nullptr);
    ~TStationServices() override;

    // The announcement thread, running from here on.
    void StartAnnouncer();
    // The CW sender of the program (MorseSender()), running from here on.
    void StartSender();
    // Ends both threads (key and PTT released); safe to call more than once.
    void Shutdown();

    // Where the spot list queues its announcements (null before StartAnnouncer).
    TSpotAnnouncer* Announcer() const { return announcer_.get(); }

private:
    // TAnnounceHost
    void Beep() override;
    void SendMorse(const std::string& text) override;
    bool SpeakingBlocked() override;

    std::string device_;
    // A missing sound device is said once, whether the announcements or the side tone find it.
    std::shared_ptr<TSoundNotice> soundNotice_;
    std::unique_ptr<TAlsaSound> sound_;
    std::unique_ptr<Tsndthread> announcer_;
    std::shared_ptr<TAlsaSideTone> tone_;
    std::unique_ptr<TMorseSender> sender_;
};

} // namespace korval
