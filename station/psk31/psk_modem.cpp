/*
 * Implements the engine calls over a sound card, which a factory makes at each start, and one
 * worker thread that loops over blocks of kBlock samples. Each block is read and fed to the
 * receiver; while the transmitter has audio, a rendered block is written to the card, and then the
 * receiver's events become notifications. Setters and getters take lock_ and so act between
 * blocks, while the worker releases the lock before any notification. fnStartSoundCard must
 * succeed before the thread runs, and fnStopSoundCard joins the thread before the card is
 * released.
 */
#include "station/psk31/psk_modem.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "base/utf8_text.h"

namespace korval {
namespace {

// Samples per block: 256 at 8000 Hz is 32 ms, which is also how often transmit state and settings
// changes are picked up.
constexpr int kBlock = 256;
// The error text of the library's interface holds up to 50 characters; a longer one (the
// system's reason in a language longer than English) ends at the last word that fits.
constexpr std::size_t kErrorLength = 50;

} // namespace

TPskModem::TPskModem(TSoundCardFactory factory) : factory_(std::move(factory))
{
}

TPskModem::~TPskModem()
{
    // Stopping here joins the thread before the members it uses are destroyed.
    fnStopSoundCard();
}

int TPskModem::fnStartSoundCard(TPskCoreEvents* events, int, int)
{
    // A start while already running returns success and changes nothing, not even the events
    // pointer.
    if (running_)
        return 0;
    // A missing factory, or a factory that returns null, is reported like a failed Open. error_ is
    // set under the lock so fnGetErrorString reads it whole.
    std::unique_ptr<TPskSoundCard> card = factory_ ? factory_() : nullptr;
    std::string error = card ? std::string() : "no sound card";
    if (!card || !card->Open(error)) {
        std::lock_guard guard(lock_);
        error_ = error;
        return 1;
    }
    // These members are set before running_ and the thread start, so Run finds the card and events
    // in place.
    card_ = std::move(card);
    events_ = events;
    error_.clear();
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return 0;
}

void TPskModem::fnStopSoundCard()
{
    if (!running_)
        return;
    // Clearing running_ ends Run's loop after its current block. The card is closed only after the
    // join, because Run may still be using it.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    card_->Close();
    card_.reset();
    events_ = nullptr;
    std::lock_guard guard(lock_);
    // Resetting the transmitter means a later start does not resume an unfinished transmission.
    tx_.Reset();
}

std::string TPskModem::fnGetErrorString()
{
    std::lock_guard guard(lock_);
    // Cut at a word boundary to at most kErrorLength characters; ErrorText returns the whole text.
    return TextCutAtWord(error_, kErrorLength);
}

std::string TPskModem::ErrorText()
{
    std::lock_guard guard(lock_);
    return error_;
}

void TPskModem::Run()
{
    // onAir is true from a successful BeginTransmission until EndTransmission. deviceFailed keeps
    // a read that keeps failing from reporting the same error every 200 ms.
    std::vector<float> in(kBlock), out(kBlock);
    std::vector<TPskEvent> events;
    bool onAir = false, deviceFailed = false;
    // Records the error under the lock, then reports tsError outside it, so no notification runs
    // while lock_ is held.
    auto failed = [&](const std::string& error) {
        {
            std::lock_guard guard(lock_);
            error_ = error;
        }
        if (events_)
            events_->TxStatus(tsError);
    };
    while (running_) {
        bool overrun = false;
        std::string error;
        if (!card_->Read(in.data(), kBlock, overrun, error)) {
            if (!deviceFailed)
                failed(error);
            deviceFailed = true;
            // Waiting before the next try keeps a missing or broken device from spinning the
            // thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        deviceFailed = false;
        events.clear();
        bool sending = false, stillActive = false;
        {
            std::lock_guard guard(lock_);
            rx_.Process(in.data(), kBlock, events);
            // Rendering continues while playback is open, even after the transmitter has gone
            // inactive. stillActive, read in the same locked step, decides below whether this
            // block is the last one.
            if (tx_.Active() || onAir) {
                sending = true;
                tx_.Render(out.data(), kBlock);
                stillActive = tx_.Active();
            }
        }
        if (overrun && events_)
            events_->TxStatus(tsCpuBusy);
        // Playback begins on the first block that has transmit audio. If it cannot begin, the
        // transmitter is reset, so the next block does not try again with the same text.
        if (sending && !onAir) {
            if (card_->BeginTransmission(error)) {
                onAir = true;
                if (events_)
                    events_->TxStatus(tsTransmitting);
            } else {
                failed(error);
                std::lock_guard guard(lock_);
                tx_.Reset();
            }
        }
        if (onAir) {
            const bool written = card_->Write(out.data(), kBlock, error);
            if (!written) {
                failed(error);
                std::lock_guard guard(lock_);
                tx_.Reset();
            }
            // Playback ends on a write failure, or after the block in which the transmitter went
            // inactive has been written, so that block's audio still goes out.
            if (!written || !stillActive) {
                card_->EndTransmission();
                onAir = false;
                if (events_)
                    events_->TxStatus(tsEnded);
            }
        }
        // With no events sink, receive events are dropped but reading and transmitting go on.
        if (!events_)
            continue;
        for (const TPskEvent& e : events) {
            switch (e.kind) {
            case TPskEvent::Display: events_->DisplayData(e.value, e.channel); break;
            case TPskEvent::Char: events_->RxChar(e.value, e.channel); break;
            case TPskEvent::Imd: events_->Imd(e.value, e.channel); break;
            case TPskEvent::ClockError: events_->ClockError(e.value, e.channel); break;
            }
        }
    }
    // If the loop ends in the middle of a transmission, playback is drained before the thread
    // exits.
    if (onAir)
        card_->EndTransmission();
}

void TPskModem::fnSetFFTMode(int smoothing, int scale, int range)
{
    std::lock_guard guard(lock_);
    rx_.Spectrum().SetMode(smoothing, scale, range);
}

void TPskModem::fnSetRXPSKMode(int, int)
{
    // BPSK31 is the one mode.
}

void TPskModem::fnSetAFCLimit(int hz, int channel)
{
    std::lock_guard guard(lock_);
    // Setters ignore a channel outside 0..ChannelCount-1.
    if (ValidChannel(channel))
        rx_.Channel(channel).SetAfcLimit(hz);
}

void TPskModem::fnSetSquelchThreshold(int threshold, int slow, int channel)
{
    std::lock_guard guard(lock_);
    if (ValidChannel(channel))
        rx_.Channel(channel).SetSquelch(threshold, slow != 0);
}

void TPskModem::fnSetRXFrequency(int hz, int capture, int channel)
{
    std::lock_guard guard(lock_);
    rx_.Tune(channel, hz, capture);
}

int TPskModem::fnGetRXFrequency(int channel)
{
    std::lock_guard guard(lock_);
    // Returns 0 for a channel that is out of range; otherwise it returns the frequency rounded to
    // the nearest hertz.
    return ValidChannel(channel) ? static_cast<int>(std::lround(rx_.Channel(channel).Frequency())) : 0;
}

int TPskModem::fnGetFFTData(int* buffer, int firstBin, int lastBin)
{
    std::lock_guard guard(lock_);
    // A true result from Values becomes 1, the value the interface uses for an overloaded input.
    return rx_.Spectrum().Values(buffer, firstBin, lastBin) ? 1 : 0;
}

void TPskModem::fnGetVectorData(int* buffer, int channel)
{
    std::lock_guard guard(lock_);
    if (ValidChannel(channel))
        rx_.Channel(channel).Vectors(buffer);
}

void TPskModem::fnSetTXFrequency(int hz)
{
    std::lock_guard guard(lock_);
    tx_.SetFrequency(hz);
}

void TPskModem::fnStartTX(int)
{
    std::lock_guard guard(lock_);
    tx_.Start();
}

void TPskModem::fnStopTX()
{
    std::lock_guard guard(lock_);
    tx_.Stop();
}

void TPskModem::fnAbortTX()
{
    std::lock_guard guard(lock_);
    tx_.Abort();
}

void TPskModem::fnClearTXBuffer()
{
    std::lock_guard guard(lock_);
    tx_.Clear();
}

int TPskModem::fnGetTXCharsRemaining()
{
    std::lock_guard guard(lock_);
    return tx_.Remaining();
}

void TPskModem::fnSendTXCharacter(int ch, int control)
{
    std::lock_guard guard(lock_);
    // control is passed on as a flag; per the interface, (1, 1) ends the transmission and (2, 1)
    // sends the CW identification.
    tx_.Send(ch, control != 0);
}

void TPskModem::fnSetCWIDString(const std::string& text)
{
    std::lock_guard guard(lock_);
    tx_.SetCwId(text);
}

void TPskModem::fnSetCWIDSpeed(int speed)
{
    std::lock_guard guard(lock_);
    tx_.SetCwIdSpeed(speed);
}

int TPskModem::fnGetClosestPeak(int fromHz, int toHz)
{
    std::lock_guard guard(lock_);
    return static_cast<int>(std::lround(rx_.Spectrum().ClosestPeak(fromHz, toHz)));
}

void TPskModem::fnRewindInput()
{
    // Does nothing unless the modem is running with a card.
    if (running_ && card_)
        card_->Rewind();
}

} // namespace korval
