#include "app/station_services.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "logbook/paths.h"
#include "platform/alsa_sound.h"
#include "platform/korval_home.h"
#include "platform/message_dlg.h"
#include "station/key_lines.h"
#include "station/morse_sender.h"

namespace korval {

namespace {

// Reports from the sound threads reach the operator through the main thread, at whatever moment
// a spot is announced or CW goes out: in a notice that takes no keys, as the operator is likely
// typing just then.
TSoundErrorHandler ReportInMainThread(QWidget* owner)
{
    return [owner = QPointer<QWidget>(owner)](const std::string& text) {
        QMetaObject::invokeMethod(
            qApp,
            [owner, text] {
                if (owner)
                    Notice(text);
            },
            Qt::QueuedConnection);
    };
}

} // namespace

TStationServices::TStationServices(std::string device, QWidget* owner)
    : device_(std::move(device)), soundNotice_(std::make_shared<TSoundNotice>(ReportInMainThread(owner)))
{
}

TStationServices::~TStationServices()
{
    Shutdown();
}

void TStationServices::StartAnnouncer()
{
    if (announcer_)
        return;
    sound_ = std::make_unique<TAlsaSound>(device_, soundNotice_);
    announcer_ = std::make_unique<Tsndthread>(static_cast<TAnnounceHost&>(*this), *sound_, FindFileNoCase(GetProgramDir(), "sounds"));
    announcer_->Start();
}

void TStationServices::StartSender()
{
    if (sender_)
        return;
    tone_ = std::make_shared<TAlsaSideTone>(device_, soundNotice_);
    sender_ = std::make_unique<TMorseSender>(SystemPreciseClock(), &OpenKeyLine, tone_, MorseSettingsFromConfig());
    SetMorseSender(sender_.get());
    sender_->Start();
}

void TStationServices::Shutdown()
{
    // The announcer queues Morse to the sender: it ends first.
    if (announcer_)
        announcer_->Stop();
    if (sender_)
        sender_->Stop();
}

void TStationServices::Beep()
{
    QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void TStationServices::SendMorse(const std::string& text)
{
    if (sender_)
        sender_->QueueAnnouncement(text);
}

bool TStationServices::SpeakingBlocked()
{
    // Speech over CW that is going out, or over a keyed transmitter, would only confuse.
    return sender_ && (!sender_->IsIdle() || sender_->PttHeld() || sender_->KeyHeld());
}

} // namespace korval
