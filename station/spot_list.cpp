/*
 * Keeps the DX spot list: each new spot gets a date and time if it has none, a corrected QSX, a
 * mode and band, and a classification. It then either replaces an older report of the same
 * station, or is dropped as a repeat. Room is made by removing entries from the front of the
 * current order, and the spot goes to its sorted place. The announcer hears only of spots that
 * replaced nothing. Every insert and resort goes through Before, so the order set by SetSortOrder
 * governs where spots land and which ones capacity removes. Load keeps the newest records by
 * arrival from the binary file, and Save writes back only while modified_ is set. lastRemoved_ and
 * lastReplaced_ tell callers what the last change did.
 */
#include "station/spot_list.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string_view>
#include <tuple>
#include <unistd.h>

#include "logbook/bands_modes.h"
#include "base/decimal_text.h"
#include "base/file_bytes.h"
#include "base/record_bytes.h"
#include "base/string_utils.h"
#include "logbook/paths.h"
#include "platform/atomic_file.h"

namespace korval {
namespace {

// ASCII only, so the result does not depend on the locale.
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The spotter is not compared here; AddSpot checks it separately where it matters.
bool SameReport(const TSpotRecord& a, const TSpotRecord& b) {
    return a.date == b.date && a.time == b.time && a.frequency == b.frequency && a.qsxFrequency == b.qsxFrequency &&
           a.remarks == b.remarks;
}

// A station's identity is call, mode and band: the same call on another band is a separate entry.
bool SameStation(const TSpotRecord& a, const TSpotRecord& b) {
    return a.call == b.call && a.mode == b.mode && a.band == b.band;
}

} // namespace

// The classifier is held by reference and must outlive the list; a null announcer means nothing is
// announced.
TSpotList::TSpotList(TSpotClassifier& classifier, TSpotAnnouncer* announcer)
    : classifier_(classifier), announcer_(announcer) {}

void TSpotList::SetSettings(const TSpotListSettings& s) {
    settings_ = s;
    // A capacity below one would never make room for a new spot.
    if (settings_.capacity < 1) settings_.capacity = 1;
    // A smaller capacity takes effect at once, not only when the next spot arrives: the first
    // spots of the current order go, as they would for a new spot.
    const auto capacity = static_cast<std::size_t>(settings_.capacity);
    if (spots_.size() > capacity) {
        // Recorded so that callers can tell how many entries left the front, as AddSpot reports
        // it.
        lastRemoved_ = spots_.size() - capacity;
        spots_.erase(spots_.begin(), spots_.begin() + static_cast<std::ptrdiff_t>(lastRemoved_));
        modified_ = true;
    }
}

// Items are trimmed, so "VK, K ,DL" holds "K". The loop also compares the empty item after a
// trailing comma, which never equals a non-empty entry.
bool TSpotList::InCommaList(const std::string& list, const std::string& entry) {
    if (entry.empty()) return false;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        std::string item = TrimSpaces(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item == entry) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

// Mode names are tried in mode order, and the first one standing as a word of its own wins.
// Failing that, keyword substrings decide. Otherwise the frequency group (the QSX when given)
// picks SSB for phone and CW for anything else.
int TSpotList::ModeFromRemarks(const std::string& remarks, double freq, double qsx) {
    for (int m = 1; m <= ModeCount; ++m) {
        std::string name = ModeName(m);
        if (name.empty()) continue;
        std::size_t at = remarks.find(name);
        if (at == std::string::npos) continue;
        bool before = at > 0 && IsAlnum(remarks[at - 1]);
        std::size_t after = at + name.size();
        bool afterAlnum = after < remarks.size() && IsAlnum(remarks[after]);
        if (!before && !afterAlnum) return m;
    }
    if (remarks.find("FSK") != std::string::npos) return mdRTTY;
    if (remarks.find("PSK31") != std::string::npos) return mdPSK3;
    if (remarks.find("PACKET") != std::string::npos) return mdPACK;
    if (remarks.find("CLOVER") != std::string::npos) return mdCLOV;
    return ModeGroupOfFrequency(qsx != 0 ? qsx : freq) == mgPhone ? mdSSB : mdCW;
}

void TSpotList::FixShortQsx(TSpotRecord& spot) {
    // A QSX within 350 of the frequency is taken as it stands.
    if (spot.qsxFrequency == 0 || std::fabs(spot.qsxFrequency - spot.frequency) <= 350) return;
    // A QSX given as the low digits of the frequency: 14195.0 with QSX 225 means 14225.0.
    double f = spot.frequency, m = 1;
    // Trace for 14195.0 and 225: f=1419, m=10 gives |14195-14190-225|=220, not below 10. Then
    // f=141, m=100 gives 130, not below 100. Then f=14, m=1000 gives 30, so the loop stops and the
    // QSX becomes 14225. The loop also stops once f drops below 10.
    do {
        f = std::floor(f / 10);
        m *= 10;
    } while (!(std::fabs(spot.frequency - f * m - spot.qsxFrequency) < m || f < 10));
    spot.qsxFrequency = f * m + spot.qsxFrequency;
    // If the QSX is still too far off, it is dropped and the remarks are marked, cut to the 33
    // characters of the remarks field.
    if (std::fabs(spot.qsxFrequency - spot.frequency) > 350) {
        spot.qsxFrequency = 0;
        spot.remarks = ("QSX? " + spot.remarks).substr(0, 33);
    }
}

// The country is always set first. A callsign alert gives reason '1' and skips both the award and
// the spotter checks.
void TSpotList::ClassifySpot(TSpotRecord& spot) {
    spot.country = static_cast<std::uint16_t>(classifier_.Country(spot.call, spot.date));
    if (InCommaList(settings_.callsignAlert, spot.call)) {
        spot.reason = '1';
        return;
    }
    spot.reason = classifier_.AwardReason(spot);
    if (spot.reason == '6' || settings_.okPrefixes.empty() || spot.spotter.empty()) return;
    // The spotter's call before any "-2" style suffix. An unknown spotter country keeps the award
    // reason.
    std::string spotter = spot.spotter.substr(0, spot.spotter.find('-'));
    int country = classifier_.Country(spotter, spot.date);
    if (country == 0) return;
    // The spotter counts as acceptable by country prefix, or by "#zone" when the list holds a '#'.
    // With "DL,#14", a spotter in CQ zone 14 passes.
    if (InCommaList(settings_.okPrefixes, classifier_.CountryPrefix(country))) return;
    if (settings_.okPrefixes.find('#') != std::string::npos &&
        InCommaList(settings_.okPrefixes, "#" + std::to_string(classifier_.CqZone(spotter, spot.date))))
        return;
    spot.reason = '6';
}

// Each case is a strict weak ordering, as upper_bound and stable_sort need. In spPriority the
// higher reason character comes first.
bool TSpotList::Before(const TSpotRecord& a, const TSpotRecord& b) const {
    auto time = [](const TSpotRecord& r) { return std::tie(r.date, r.time, r.call); };
    switch (sortOrder_) {
    case spArrival: return a.arrival < b.arrival;
    case spCallsign: return std::tie(a.call, a.frequency) < std::tie(b.call, b.frequency);
    case spFrequency: return std::tie(a.frequency, a.call) < std::tie(b.frequency, b.call);
    case spPriority:
        if (a.reason != b.reason) return a.reason > b.reason;
        return std::tie(a.call, a.frequency) < std::tie(b.call, b.frequency);
    case spSpotter:
        if (a.spotter != b.spotter) return a.spotter < b.spotter;
        return time(a) < time(b);
    default: return time(a) < time(b);
    }
}

// upper_bound puts the new spot after any equal ones, so equal keys stay in arrival order, as
// stable_sort keeps them in Resort.
void TSpotList::Insert(const TSpotRecord& spot) {
    auto at = std::upper_bound(spots_.begin(), spots_.end(), spot,
                               [this](const TSpotRecord& a, const TSpotRecord& b) { return Before(a, b); });
    spots_.insert(at, spot);
}

void TSpotList::Resort() {
    std::stable_sort(spots_.begin(), spots_.end(),
                     [this](const TSpotRecord& a, const TSpotRecord& b) { return Before(a, b); });
}

// An unknown order falls back to spTime, and the list is resorted at once.
void TSpotList::SetSortOrder(int order) {
    sortOrder_ = (order >= spTime && order <= spSpotter) ? order : spTime;
    Resort();
}

bool TSpotList::AddSpot(TSpotRecord spot) {
    TDayNumber today;
    std::int32_t seconds;
    GetUtcDateTime(today, seconds);
    const int now = seconds / 60;
    // The time first: a spot without one is as of now, and must not be dated yesterday.
    if (spot.time == NoSpotTime) spot.time = static_cast<std::uint16_t>(now);
    if (spot.date == NoDate) {
        spot.date = today;
        // Minutes since midnight: a spot at 23:31 or later (1411) seen before 00:30 belongs to
        // yesterday. A spot at 2350 arriving at 0005 gets today minus one.
        if (spot.time >= 1411 && now < 30) --spot.date;
        else if (spot.time < 30 && now >= 1411) ++spot.date;
    }
    // The QSX must be fixed before the mode is derived, because ModeFromRemarks reads it.
    FixShortQsx(spot);
    spot.mode = static_cast<std::uint8_t>(ModeFromRemarks(spot.remarks, spot.frequency, spot.qsxFrequency));
    spot.band = static_cast<std::uint8_t>(BandFromFrequency(spot.frequency));
    ClassifySpot(spot);
    if (spot.reason == '6' && settings_.ignoreGray) return false;

    bool replaced = false;
    // In arrival order, reports of one station sit side by side, and only an exact repeat by the
    // same spotter is refused. In other orders, an existing report that is later or identical
    // refuses the new spot; otherwise the older one is replaced.
    for (auto it = spots_.begin(); it != spots_.end(); ++it) {
        if (!SameStation(*it, spot)) continue;
        if (sortOrder_ == spArrival) {
            if (SameReport(*it, spot) && it->spotter == spot.spotter) return false;
            continue;
        }
        bool existingLater = it->date > spot.date || (it->date == spot.date && it->time > spot.time);
        if (existingLater || SameReport(*it, spot)) return false;
        lastReplaced_ = it->arrival;
        spots_.erase(it);
        replaced = true;
        break;
    }
    if (!replaced) lastReplaced_ = -1;
    lastRemoved_ = 0;
    // Keeping at most capacity-1 leaves room for the new spot. Entries go from the front of the
    // current order, which is not necessarily the oldest.
    while (spots_.size() > static_cast<std::size_t>(settings_.capacity - 1)) {
        spots_.erase(spots_.begin());
        ++lastRemoved_;
    }
    // Arrival numbers rise with each kept spot and never repeat until Clear or Load.
    spot.arrival = ++arrival_;
    Insert(spot);
    modified_ = true;

    if (!replaced && announcer_) {
        const int level = settings_.dxAlert;
        // dxAlert is cumulative: 1 announces reason '1', 2 adds '2', 3 adds '3', 4 adds '4' and
        // '5'. A call on the alert list is always announced.
        bool announce = (spot.reason == '1' && level >= 1) || (spot.reason == '2' && level >= 2) ||
                        (spot.reason == '3' && level >= 3) || ((spot.reason == '4' || spot.reason == '5') && level >= 4) ||
                        InCommaList(settings_.callsignAlert, spot.call);
        if (announce) announcer_->Announce(spot);
    }
    return true;
}

void TSpotList::RecheckAllSpots() {
    for (auto& s : spots_) ClassifySpot(s);
    DropGrayAndResort();
}

void TSpotList::RecheckSpotsForCountry(int country) {
    for (auto& s : spots_)
        if (s.country == 0 || s.country == country) ClassifySpot(s);
    DropGrayAndResort();
}

void TSpotList::DropGrayAndResort() {
    if (settings_.ignoreGray)
        std::erase_if(spots_, [](const TSpotRecord& s) { return s.reason == '6'; });
    Resort();
    // Set even when nothing was dropped or moved.
    modified_ = true;
}

bool TSpotList::DeleteNoInterestSpots() {
    // erase_if returns the count removed, so an empty result leaves modified_ alone.
    if (std::erase_if(spots_, [](const TSpotRecord& s) { return s.reason == '6'; }) == 0) return false;
    modified_ = true;
    return true;
}

void TSpotList::Clear() {
    if (!spots_.empty()) modified_ = true;
    spots_.clear();
    // Arrival numbering restarts, so the next spot is numbered 1.
    arrival_ = 0;
}

void TSpotList::Delete(std::size_t index) {
    if (index >= spots_.size()) return;
    spots_.erase(spots_.begin() + static_cast<std::ptrdiff_t>(index));
    modified_ = true;
}

void TSpotList::DeleteOldSpots() {
    TDayNumber today;
    std::int32_t seconds;
    GetUtcDateTime(today, seconds);
    const double now = MakeDayTime(today, seconds / 60);
    std::size_t n = 0;
    while (n < spots_.size() && now - MakeDayTime(spots_[n].date, spots_[n].time) > 2.0 / 24) ++n;
    if (n == 0) return;
    spots_.erase(spots_.begin(), spots_.begin() + static_cast<std::ptrdiff_t>(n));
    modified_ = true;
}

TSpotFileResult TSpotList::Load(const std::string& path) {
    int fd = -1;
    switch (OpenRegularFile(path, fd)) {
    case TFileStatus::Ok: break;
    case TFileStatus::Missing: return TSpotFileResult::Missing;
    case TFileStatus::NotAFile: return TSpotFileResult::NotAFile;
    case TFileStatus::Failed: return TSpotFileResult::Unreadable;
    }
    // Closes the descriptor on every return path below.
    const std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    // Fills buf as far as the file goes; -1 when reading fails.
    auto readFull = [fd](char* buf, std::size_t n) -> long {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(fd, buf + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return -1;
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        return static_cast<long>(got);
    };
    char head[6];
    const long headGot = readFull(head, sizeof head);
    if (headGot < 0) return TSpotFileResult::Unreadable;
    if (headGot < static_cast<long>(sizeof head)) return TSpotFileResult::TooShort;
    // The header is a length byte of 5 followed by the magic text.
    if (std::string_view(head, sizeof head) != std::string("\x05") + SpotFileMagic) return TSpotFileResult::Incompatible;
    // The list takes the newest spots (by arrival, then by place in the file) up to its
    // capacity; a file of many more (written with a larger capacity, or by another program) is
    // read record by record, and only the spots kept stay in memory. A partial last record or a
    // string length beyond its field means the file is damaged: nothing of it is taken.
    struct TKept {
        std::int32_t arrival;
        std::size_t at;
        TSpotRecord spot;
    };
    auto older = [](const TKept& a, const TKept& b) { return std::tie(a.arrival, a.at) < std::tie(b.arrival, b.at); };
    auto newer = [&older](const TKept& a, const TKept& b) { return older(b, a); };
    const std::size_t capacity = static_cast<std::size_t>(settings_.capacity);
    // With newer as the heap's "less", the heap's front is the oldest kept spot. Each read costs a
    // log of capacity, whatever the file size.
    std::vector<TKept> kept;  // a heap whose front is the oldest spot kept
    // A whole number of records per chunk, so no record straddles two reads; a chunk with a
    // remainder is a partial record.
    std::vector<char> chunk(TSpotRecord::Size * 4096);
    std::size_t at = 0;
    for (;;) {
        const long r = readFull(chunk.data(), chunk.size());
        if (r < 0) return TSpotFileResult::Unreadable;
        const auto got = static_cast<std::size_t>(r);
        if (got == 0) break;
        if (got % TSpotRecord::Size != 0) return TSpotFileResult::Damaged;
        for (std::size_t off = 0; off < got; off += TSpotRecord::Size, ++at) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(chunk.data() + off);
            // These bytes are string lengths checked against their field limits of 12, 12 and 33.
            if (b[18] > 12 || b[31] > 12 || b[51] > 33) return TSpotFileResult::Damaged;
            const std::int32_t arrival = GetI32(b, 85);
            if (kept.size() == capacity) {
                // Ties on arrival are broken by place in the file, so the later record wins.
                if (std::tie(arrival, at) < std::tie(kept.front().arrival, kept.front().at)) continue;
                std::pop_heap(kept.begin(), kept.end(), newer);
                kept.pop_back();
            }
            kept.push_back({arrival, at, TSpotRecord::fromBytes(b)});
            std::push_heap(kept.begin(), kept.end(), newer);
        }
        // A short chunk can only be the end of the file.
        if (got < chunk.size()) break;
    }
    // Oldest first: the arrival order in which the spots are numbered again.
    std::sort(kept.begin(), kept.end(), older);
    spots_.clear();
    arrival_ = 0;
    // Mode, band and class are worked out again from the current log and settings; gray spots are
    // left out when ignored.
    for (TKept& k : kept) {
        TSpotRecord& s = k.spot;
        s.mode = static_cast<std::uint8_t>(ModeFromRemarks(s.remarks, s.frequency, s.qsxFrequency));
        s.band = static_cast<std::uint8_t>(BandFromFrequency(s.frequency));
        ClassifySpot(s);
        if (settings_.ignoreGray && s.reason == '6') continue;
        spots_.push_back(std::move(s));
    }
    // Renumbered from 0 in oldest-first order, then arrival_ continues from the count.
    for (std::size_t i = 0; i < spots_.size(); ++i) spots_[i].arrival = static_cast<std::int32_t>(i);
    Resort();
    arrival_ = static_cast<std::int32_t>(spots_.size());
    // A freshly loaded list counts as unmodified, even if gray spots were dropped while loading.
    modified_ = false;
    return TSpotFileResult::Loaded;
}

void TSpotList::Save(const std::string& path) {
    if (!modified_) return;
    // An empty list removes the file; any error from the removal is ignored.
    if (spots_.empty()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        modified_ = false;
        return;
    }
    std::unique_ptr<AtomicFile> file = PrepareFileRewrite(path);
    // Records go out in the current order; Load restores arrival order from the arrival field.
    file->write(std::string("\x05") + SpotFileMagic);
    for (const auto& s : spots_) {
        auto b = s.toBytes();
        file->write(b.data(), b.size());
    }
    file->commit();
    modified_ = false;
}

std::string TSpotList::SpotsAsText() const {
    static const char* months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string out;
    for (const auto& s : spots_) {
        int y = 0, m = 1, d = 0;
        DecodeDayNumber(s.date, y, m, d);
        char head[64];
        // Day-Mon-year, then hours and minutes from the minute count: 754 prints as 12:34. Then
        // call, frequency to one decimal, mode, spotter and quoted remarks.
        std::snprintf(head, sizeof head, "%02d-%s-%04d,%02d:%02d,", d, months[(m - 1) % 12], y, s.time / 60 % 100,
                      s.time % 60);
        out += head + s.call + "," + FormatFixed(s.frequency, 1) + "," + ModeName(s.mode) + "," + s.spotter + ",\"" + s.remarks + "\"\n";
    }
    return out;
}

} // namespace korval
