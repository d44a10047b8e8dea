/*
 * Runs spot announcements on a worker thread. Add turns each spot into a queued item at once,
 * fixing the configured content and what is to be said. Run waits on the condition variable, takes
 * items out through AnnounceNext and pauses between spots. The mutex guards the queue, the stop
 * flag and the cancel counter; Clear bumps the counter so a spot being spoken stops at its next
 * token, and Stop also ends the thread.
 */
#include "station/snd_thread.h"

#include <cctype>
#include <chrono>
#include <filesystem>

#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "platform/korval_home.h"
#include "platform/precise_clock.h"

namespace korval {

namespace {

// Casts to unsigned char so bytes above 127 do not reach toupper as negative values.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Reason codes other than '1' to '3' give no token, so the announcement then starts with the band,
// the mode or the call.
const char* ReasonToken(char reason)
{
    switch (reason) {
    case '1': return "Country";
    case '2': return "mode";
    case '3': return "bandmode";
    default: return nullptr;
    }
}

} // namespace

Tsndthread::Tsndthread(TAnnounceHost& host, TSoundOutput& sound, std::string soundsDir)
    : host_(host), sound_(sound), soundsDir_(std::move(soundsDir)) {}

Tsndthread::~Tsndthread()
{
    Stop();
}

void Tsndthread::Start()
{
    // A running thread is left alone, so a second Start does nothing; once Stop has joined, Start
    // can run a new thread.
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void Tsndthread::Stop()
{
    {
        // stop_ is set under the lock so that Run cannot miss it between checking its predicate
        // and starting to wait.
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Tsndthread::Add(const TSpotRecord& spot)
{
    TQueued item;
    item.spot = spot;
    item.content = Config.AnnounceContent();
    // Zero or negative content never queues; the beep happens in the caller's thread.
    if (item.content <= 0) {
        host_.Beep();
        return;
    }
    if (item.content == 1) {
        // Content 1 gives one Morse text: band, mode and call, upper-cased between "<" and "> ".
        item.morse = Upper("<" + BandName(spot.band) + " " + ModeName(spot.mode) + " " + spot.call + "> ");
    } else {
        // A call found in the alert list is announced as "callsign", whatever the spot's own
        // reason code.
        const char* reason = TSpotList::InCommaList(Config.CallAlertList(), spot.call) ? "callsign"
                                                                                     : ReasonToken(spot.reason);
        if (reason)
            item.tokens.push_back(reason);
        if (item.content == 3 || item.content == 5)
            item.tokens.push_back(BandShortName(spot.band));
        if (item.content == 4 || item.content == 5)
            item.tokens.push_back(ModeName(spot.mode));
        // For content 5 with reason '2' the tokens are "mode", the band short name, the mode name,
        // then one token per call character, so callStart is 3.
        item.callStart = item.tokens.size();
        for (char c : spot.call)
            item.tokens.emplace_back(1, c);
    }
    {
        std::lock_guard lock(mu_);
        queue_.push_back(std::move(item));
        // An 11th spot pushes out the oldest waiting one, leaving at most 10.
        if (queue_.size() > QueueLimit)
            queue_.pop_front();
    }
    cv_.notify_all();
}

void Tsndthread::Clear()
{
    std::lock_guard lock(mu_);
    queue_.clear();
    // The spot already taken out keeps its old epoch, so it sees the mismatch at its next token.
    ++cancels_;
}

std::vector<TSpotRecord> Tsndthread::Queued() const
{
    std::lock_guard lock(mu_);
    std::vector<TSpotRecord> spots;
    for (const TQueued& q : queue_)
        spots.push_back(q.spot);
    return spots;
}

bool Tsndthread::Cancelled(std::uint64_t epoch) const
{
    std::lock_guard lock(mu_);
    // Stop counts as a cancel, so the thread does not finish a long announcement before join
    // returns.
    return cancels_ != epoch || stop_;
}

bool Tsndthread::AnnounceNext()
{
    TQueued item;
    std::uint64_t epoch = 0;
    {
        std::unique_lock lock(mu_);
        if (queue_.empty())
            return false;
        if (queue_.front().content >= 2) {
            // The host is asked without the lock held. After relocking, the queue may have been
            // cleared meanwhile, hence the second empty check.
            lock.unlock();
            const bool blocked = host_.SpeakingBlocked();
            lock.lock();
            if (blocked) {
                // A block discards every waiting spot, not only the front one.
                queue_.clear();
                return false;
            }
            if (queue_.empty())
                return false;
        }
        item = std::move(queue_.front());
        queue_.pop_front();
        // The epoch is taken together with the item, so only a Clear after this point stops it.
        epoch = cancels_;
    }
    if (item.content == 1)
        host_.SendMorse(item.morse);
    else if (item.content >= 2)
        Speak(item, epoch);
    else
        host_.Beep();
    return true;
}

void Tsndthread::Speak(const TQueued& item, std::uint64_t epoch)
{
    for (std::size_t i = 0; i < item.tokens.size(); ++i) {
        if (Cancelled(epoch))
            return;
        PlayToken(item.tokens[i]);
        // Pauses follow the reason, band and mode tokens; the call's characters run on without a
        // pause.
        if (i < item.callStart)
            sound_.Pause(TokenPauseMs);
    }
}

void Tsndthread::Run()
{
    LowerThreadPriority(); // announcements may wait; the windows and the keyer may not
    std::unique_lock lock(mu_);
    while (!stop_) {
        if (queue_.empty()) {
            // The wait ends on stop, on a new spot or after at most 100 ms, and the loop then
            // checks again.
            cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_ || !queue_.empty(); });
            continue;
        }
        // The lock is released while announcing so that Add, Clear and Queued are not held up by
        // the sounds.
        lock.unlock();
        const bool announced = AnnounceNext();
        lock.lock();
        if (announced)
            cv_.wait_for(lock, std::chrono::milliseconds(SpotPauseMs), [this] { return stop_; });
    }
}

std::string Tsndthread::TokenFileName(const std::string& token)
{
    // "/" maps to "stroke.WAV" and each '.' to '_', so "A.B" gives "A_B.WAV".
    std::string name = token == "/" ? "stroke" : token;
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name + ".WAV";
}

bool PlaySoundToken(TSoundOutput& sound, const std::string& soundsDir, const std::string& token)
{
    const std::string path = FindFileNoCase(soundsDir, Tsndthread::TokenFileName(token));
    std::error_code ec;
    // The error_code form turns a missing or unreadable path into false instead of an exception,
    // and PlayWav runs only on a regular file.
    return std::filesystem::is_regular_file(path, ec) && sound.PlayWav(path);
}

void Tsndthread::PlayToken(const std::string& token)
{
    PlaySoundToken(sound_, soundsDir_, token);
}

std::vector<std::string> Tsndthread::AllTokens()
{
    std::vector<std::string> tokens{"callsign", "Country", "mode", "bandmode", "/"};
    auto add = [&tokens](const std::string& t) {
        // Duplicates are found ignoring case and the first spelling is kept, so a band key
        // matching an earlier token is not listed twice.
        for (const std::string& have : tokens)
            if (Upper(have) == Upper(t))
                return;
        tokens.push_back(t);
    };
    for (int band = 1; band <= BandCount; ++band) {
        add(BandInfo(band).Key);
        add(BandInfo(band).FreqKey);
    }
    for (int mode = 1; mode <= ModeCount; ++mode)
        add(ModeName(mode));
    for (char c = 'A'; c <= 'Z'; ++c)
        add(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c)
        add(std::string(1, c));
    return tokens;
}

} // namespace korval
