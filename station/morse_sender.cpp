#include "station/morse_sender.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "logbook/config_record.h"

namespace korval {

namespace {

const char* const Letters[26] = {".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
                                 ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
                                 "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
const char* const Digits[10] = {"-----", ".----", "..---", "...--", "....-",
                                ".....", "-....", "--...", "---..", "----."};
struct TSign {
    unsigned char c;
    const char* pattern;
};
const TSign Punctuation[] = {{'.', ".-.-.-"}, {',', "--..--"}, {'=', "-...-"},  {'*', ".-.-."},
                             {'!', "...-.-"}, {'/', "-..-."},  {196, ".-.-"},   {214, "---."},
                             {'?', "..--.."}};
constexpr const char* Unknown = "..--..";

std::int32_t Round(double v)
{
    // The default rounding mode takes halves to the even neighbour.
    return static_cast<std::int32_t>(std::nearbyint(v));
}

TMorseSender* g_sender = nullptr;

// Long waits are cut into pieces so that Stop is heard within this time.
constexpr std::int64_t StopSliceNs = 50'000'000;
// A schedule this far behind the clock belongs to text that ended earlier, not to a late wake-up.
constexpr std::int64_t ResyncNs = 20'000'000;

} // namespace

bool ComputeMorseTiming(int charWpm, int spacingWpm, int weight, TMorseTiming& timing)
{
    if (charWpm <= 0 || spacingWpm <= 0 || weight <= 0)
        return false;
    spacingWpm = std::min(spacingWpm, charWpm);
    TMorseTiming t;
    t.Dot = Round(60000.0 / (charWpm * 49.0));
    const std::int32_t u = Round(60000.0 / (spacingWpm * 49.0));
    t.Dash = Round(t.Dot * 3.0 * weight / 100.0);
    if (t.Dot <= 0 || t.Dash <= 0)
        return false;
    t.CharGap = 3 * u - t.Dot;
    t.WordGap = 6 * u - t.CharGap;
    t.EffectiveWpm = Round(60000.0 / (20.0 * t.Dot + 4.0 * (t.Dash + t.Dot) + 5.0 * t.CharGap + t.WordGap));
    timing = t;
    return true;
}

std::string MorsePattern(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return Letters[c - 'A'];
    if (c >= '0' && c <= '9')
        return Digits[c - '0'];
    for (const TSign& s : Punctuation)
        if (s.c == c)
            return s.pattern;
    return Unknown;
}

TMorseSettings MorseSettingsFromConfig()
{
    TMorseSettings s;
    s.charWpm = Config.CwCharWpm();
    s.spacingWpm = Config.CwSpacingWpm();
    s.weight = Config.CwWeight();
    s.toneHz = Config.CwSideToneHz();
    s.sideTone = Config.CwSideTone();
    s.immediate = Config.CwImmediate();
    s.keyingInterface = Config.CwKeyingInterface();
    s.pttDelayMs = Config.CwPttDelay();
    s.radioComPort = Config.RadioComPort();
    return s;
}

TMorseSender* MorseSender()
{
    return g_sender;
}

void SetMorseSender(TMorseSender* sender)
{
    g_sender = sender;
}

TMorseSender::TMorseSender(TPreciseClock& clock, TKeyLineProvider lines, std::shared_ptr<TSideTone> tone,
                           const TMorseSettings& settings)
    : clock_(clock), lines_(std::move(lines)), tone_(std::move(tone))
{
    settings_ = settings;
    ComputeMorseTiming(settings.charWpm, settings.spacingWpm, settings.weight, timing_);
    hold_ = !settings.immediate;
    SelectKeyingPort(false);
}

TMorseSender::~TMorseSender()
{
    Stop();
    if (g_sender == this)
        g_sender = nullptr;
}

void TMorseSender::Start()
{
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] {
        RaiseThreadToRealtime(); // a user without real-time rights keeps the normal priority
        while (!stop_)
            Step();
    });
}

void TMorseSender::Stop()
{
    stop_ = true;
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
    // Whatever was going on, the transmitter must not stay keyed.
    {
        std::lock_guard lock(lineMu_);
        pttHeld_ = false;
    }
    ReleaseLines();
}

void TMorseSender::SetTiming(const TMorseSettings& settings)
{
    {
        std::lock_guard lock(mu_);
        TMorseSettings s = settings;
        if (!ComputeMorseTiming(s.charWpm, s.spacingWpm, s.weight, timing_)) {
            s.charWpm = settings_.charWpm;
            s.spacingWpm = settings_.spacingWpm;
            s.weight = settings_.weight;
        }
        settings_ = s;
    }
    if (OnTimingChanged)
        OnTimingChanged();
}

TMorseTiming TMorseSender::Timing() const
{
    std::lock_guard lock(mu_);
    return timing_;
}

TMorseSettings TMorseSender::Settings() const
{
    std::lock_guard lock(mu_);
    return settings_;
}

void TMorseSender::SelectKeyingPort(bool showError)
{
    const TMorseSettings s = Settings();
    // The old line goes first: a serial port can be open only once.
    const std::uint64_t choice = DropLine();
    // No lock meanwhile: the provider may say that the port cannot be opened, in a box whose
    // event loop runs what is queued, PSK31 releasing its PTT through this sender among it.
    std::shared_ptr<TKeyLine> line = lines_ ? lines_(s, showError) : nullptr;
    std::lock_guard lock(lineMu_);
    if (choice != lineChoices_)
        return; // chosen again or dropped while the box was up: the later word stands
    line_ = std::move(line);
    // A transmission PSK31 keys through the keyer goes on over the new line.
    if (pttHeld_)
        HoldPttOnLine(s.pttDelayMs);
}

void TMorseSender::DropKeyLine()
{
    DropLine();
}

std::uint64_t TMorseSender::DropLine()
{
    std::lock_guard lock(lineMu_);
    if (line_)
        line_->Set(false, false);
    line_.reset();
    pttBit_ = false;
    return ++lineChoices_;
}

bool TMorseSender::HasKeyLine() const
{
    std::lock_guard lock(lineMu_);
    return line_ != nullptr;
}

std::size_t TMorseSender::QueueText(std::string_view text)
{
    std::string add;
    bool enter = false;
    for (char c : text) {
        if (c == '\r')
            enter = true;
        else
            add.push_back(c);
    }
    std::size_t dropped = 0;
    {
        std::lock_guard lock(mu_);
        if (enter)
            hold_ = false;
        const std::size_t room = BufferCapacity - std::min(buffer_.size(), BufferCapacity);
        if (add.size() > room) {
            // Keying state at the end of the buffer with the whole text and with what fits:
            // a cut that swallows the ">" must not leave keying off for everything after.
            auto endState = [this](std::string_view s, bool state) {
                for (char c : s)
                    state = c == '<' ? false : c == '>' ? true : state;
                return state;
            };
            // An announcement under way turns keying on again at its end, before this text.
            const bool now = endState(buffer_, ownUnderWay_ || keyingEnabled_);
            const bool whole = endState(add, now);
            dropped = add.size() - room;
            add.resize(room);
            buffer_ += add;
            if (whole && !endState(add, now) && buffer_.size() > (inFlight_ ? 1u : 0u)) {
                if (buffer_.back() != '>' && !add.empty())
                    ++dropped;
                buffer_.back() = '>';
            }
        } else {
            buffer_ += add;
        }
    }
    cv_.notify_all();
    return dropped;
}

void TMorseSender::ClearBuffer()
{
    clearRequest_ = true;
    cv_.notify_all();
}

void TMorseSender::DeleteLastChar()
{
    std::lock_guard lock(mu_);
    if (buffer_.size() > (inFlight_ ? 1u : 0u))
        buffer_.pop_back();
}

bool TMorseSender::IsIdle() const
{
    std::lock_guard lock(mu_);
    return own_.empty() && (hold_ || buffer_.empty());
}

std::string TMorseSender::BufferText() const
{
    std::lock_guard lock(mu_);
    return buffer_;
}

void TMorseSender::SetKey(bool down)
{
    if (down) {
        manualKey_ = true;
        KeyLine(true, false);
        return;
    }
    KeyLine(false, false);
    std::lock_guard lock(lineMu_);
    manualKey_ = false;
    if (!pttHeld_) {
        if (line_ && pttBit_)
            line_->Set(false, false);
        pttBit_ = false;
    }
}

void TMorseSender::SetPtt(bool on)
{
    const int delay = Settings().pttDelayMs;
    std::lock_guard lock(lineMu_);
    if (pttHeld_ == on)
        return;
    pttHeld_ = on;
    if (on) {
        HoldPttOnLine(delay);
    } else if (line_) {
        pttBit_ = false;
        line_->Set(false, false);
    }
}

void TMorseSender::HoldPttOnLine(int delayMs)
{
    if (!line_)
        return;
    pttBit_ = false;
    if (line_->HasPtt() && delayMs != 0) {
        pttBit_ = true;
        line_->Set(false, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
    line_->Set(true, pttBit_);
}

void TMorseSender::Calibrate()
{
    int idle = 0;
    if (!calibrateState_.compare_exchange_strong(idle, 1))
        return;
    {
        std::lock_guard lock(mu_);
        own_.push_back({CalibrationText, true});
    }
    cv_.notify_all();
}

void TMorseSender::QueueAnnouncement(std::string_view text)
{
    if (text.empty())
        return;
    {
        std::lock_guard lock(mu_);
        TOwnText add{std::string(text.substr(0, BufferCapacity)), false};
        std::size_t waiting = add.text.size();
        for (std::size_t i = ownUnderWay_ ? 1 : 0; i < own_.size(); ++i)
            waiting += own_[i].calibration ? 0 : own_[i].text.size();
        // The oldest announcements not yet begun make way; the measurement never does.
        for (std::size_t i = ownUnderWay_ ? 1 : 0; waiting > BufferCapacity && i < own_.size();) {
            if (own_[i].calibration) {
                ++i;
                continue;
            }
            waiting -= own_[i].text.size();
            own_.erase(own_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        own_.push_back(std::move(add));
    }
    cv_.notify_all();
}

void TMorseSender::Step()
{
    if (clearRequest_.exchange(false)) {
        bool measuring = false;
        {
            std::lock_guard lock(mu_);
            buffer_.clear();
            for (const TOwnText& t : own_)
                measuring = measuring || t.calibration;
            own_.clear();
            ownUnderWay_ = false;
            ownSent_ = 0;
        }
        keyingEnabled_ = true;
        ReleaseLines(false);
        if (measuring) {
            // A measurement cut short measures nothing.
            measuredMs_ = 0;
            calibrateState_ = 0;
        }
    }
    // The operator's text first; the keyer's own once none of the operator's is ready, and then whole.
    enum { Nothing, Operator, Own } from = Nothing;
    char c = 0;
    bool empty = false;
    {
        std::lock_guard lock(mu_);
        if (buffer_.empty())
            hold_ = !settings_.immediate;
        if (ownUnderWay_) {
            from = Own;
        } else if (!buffer_.empty() && !hold_) {
            from = Operator;
        } else if (!own_.empty()) {
            from = Own;
            ownUnderWay_ = true;
            ownSent_ = 0;
            if (own_.front().calibration) {
                measuredMs_ = 0;
                calibrateStart_ = clock_.NowNs();
                calibrateState_ = 2;
            }
        }
        if (from == Operator) {
            c = buffer_.front();
            inFlight_ = true;
        } else if (from == Own) {
            c = own_.front().text[ownSent_];
        }
        empty = buffer_.empty();
    }
    if (from == Nothing) {
        if (empty) {
            std::lock_guard lock(lineMu_);
            if (pttBit_ && !pttHeld_ && !manualKey_) {
                pttBit_ = false;
                if (line_)
                    line_->Set(false, false);
            }
        }
        IdleWait();
        return;
    }
    SendChar(c);
    std::lock_guard lock(mu_);
    if (from == Operator) {
        if (!buffer_.empty())
            buffer_.erase(0, 1);
        inFlight_ = false;
        return;
    }
    if (++ownSent_ < own_.front().text.size())
        return;
    // Its end turns keying on again, whatever its own characters did.
    keyingEnabled_ = true;
    if (own_.front().calibration) {
        measuredMs_ = static_cast<std::int32_t>((clock_.NowNs() - calibrateStart_ + 500'000) / 1'000'000);
        calibrateState_ = 0;
    }
    own_.pop_front();
    ownUnderWay_ = false;
    ownSent_ = 0;
}

void TMorseSender::IdleWait()
{
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(100), [this] {
        return stop_ || clearRequest_ || !own_.empty() || (!buffer_.empty() && !hold_);
    });
}

void TMorseSender::Wait(std::int32_t ms)
{
    next_ += static_cast<std::int64_t>(ms) * 1'000'000;
    for (;;) {
        const std::int64_t now = clock_.NowNs();
        if (now >= next_ || stop_)
            return;
        clock_.SleepUntil(std::min(next_, now + StopSliceNs));
    }
}

void TMorseSender::SendChar(char c)
{
    if (c == '<') {
        keyingEnabled_ = false;
        return;
    }
    if (c == '>') {
        keyingEnabled_ = true;
        return;
    }
    TMorseTiming t;
    TMorseSettings s;
    {
        std::lock_guard lock(mu_);
        t = timing_;
        s = settings_;
    }
    // Within a text the schedule runs on, so a late wake-up is made up by the next wait
    // instead of pushing every later edge back; after an idle spell it starts from now.
    const std::int64_t now = clock_.NowNs();
    if (now - next_ > ResyncNs)
        next_ = now;
    if (c == ' ') {
        Wait(t.WordGap);
        return;
    }
    for (char sign : MorsePattern(static_cast<unsigned char>(c))) {
        if (stop_)
            return;
        SendElement(sign == '.' ? t.Dot : t.Dash, s);
        Wait(t.Dot);
    }
    Wait(t.CharGap);
}

std::string TMorseSender::SoundProblem()
{
    const TMorseSettings s = Settings();
    if (!tone_ || s.toneHz <= 0 || !s.sideTone)
        return {};
    std::lock_guard lock(soundMu_);
    if (!soundAsked_) {
        soundAsked_ = true;
        soundProblem_ = tone_->Problem();
    }
    return soundProblem_;
}

void TMorseSender::SendElement(std::int32_t ms, const TMorseSettings& s)
{
    const bool keyed = s.keyingInterface != 1;
    const bool tone = tone_ && s.toneHz > 0 && (s.sideTone || !keyingEnabled_);
    if (keyed)
        KeyLine(true, true);
    if (tone)
        tone_->On(s.toneHz);
    Wait(ms);
    if (keyed)
        KeyLine(false, true);
    if (tone)
        tone_->Off();
}

void TMorseSender::KeyLine(bool down, bool scheduled)
{
    const int delay = Settings().pttDelayMs;
    std::lock_guard lock(lineMu_);
    // Looked at under the lock SetPtt takes: PTT taken meanwhile is never undone here.
    if (!keyingEnabled_ || pttHeld_ || !line_)
        return;
    if (!line_->HasPtt()) {
        line_->Set(down, false);
        return;
    }
    if (!pttBit_ && delay != 0) {
        // PTT first, and the key only after the transmitter had time to switch over.
        pttBit_ = true;
        line_->Set(false, true);
        if (scheduled)
            Wait(delay);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    line_->Set(down, pttBit_);
}

void TMorseSender::ReleaseLines(bool always)
{
    {
        std::lock_guard lock(lineMu_);
        if (always || (!pttHeld_ && !manualKey_)) {
            if (line_)
                line_->Set(false, false);
            pttBit_ = false;
            manualKey_ = false;
        }
    }
    if (tone_)
        tone_->Off();
}

} // namespace korval
