/*
 * Marks QSOs of the log's selection for QSL labels: each chosen QSO gets the label-to-print flag
 * and the request's route, and MarkForQsl returns how many were marked. Run picks one scan by the
 * request's award. MarkAward marks QSOs still needed for DXCC, WAZ, WAS or WPX. MarkRuns marks
 * whole county or IOTA groups. MarkDx marks QSOs of a call on bands, or band and mode group pairs,
 * that have no card yet. All three scans share Open and RecentlySent.
 */
#include "exchange/mark_for_qsl.h"

#include <algorithm>
#include <string>

#include "logbook/award_status.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/progress.h"
#include "logbook/qso_data.h"
#include "logbook/qso_lookup.h"
#include "logbook/sort_orders.h"

namespace korval {

namespace {

// This is the route number of "Ignore" in the QSL-route list; QSOs on it are never marked.
constexpr std::uint8_t kRouteIgnore = 6;

class TMarker {
public:
    TMarker(TQsoData& log, const TMarkForQslRequest& r) : log_(log), r_(r) {}

    long Run();

private:
    // A card sent on d is still on its way for a re-send period of p days when d + p lies after
    // today.
    bool RecentlySent(const TQsoRecord& q, int days) const
    {
        // Example: a card sent on day 100 with a 28-day period stays recent while today is before
        // day 128. A zero period counts only a sent date after today. A missing sent date (0) is
        // never recent.
        return q.QslSentDate != 0 && static_cast<long>(q.QslSentDate) + days > static_cast<long>(r_.Today);
    }
    bool Open(const TQsoRecord& q) const
    {
        // After being 0 means no date limit.
        return !q.HasFlag(qfQslReceived) && !q.HasFlag(qfLabelToPrint) && q.QslRoute != kRouteIgnore &&
               (r_.After == 0 || q.Date >= r_.After);
    }
    void Mark(TQsoRecord& q, int route)
    {
        // Setting the flag makes the QSO no longer Open, so later checks in the same run skip it.
        EditInPlace(log_.Fields, q, [route](TQsoRecord& r) {
            r.Flags |= qfLabelToPrint;
            r.QslRoute = static_cast<std::uint8_t>(route);
            return true;
        });
        ++marked_;
    }
    void Step()
    {
        progress_.Step();
    }
    const TAwardStatusBlock* Block(const TQsoRecord& q, int kind) const;
    void MarkAward(int kind);
    void MarkRuns(bool county);
    void MarkDx(bool perModeGroup);

    TQsoData& log_;
    const TMarkForQslRequest& r_;
    TProgressSink& progress_ = Progress();
    long marked_ = 0;
};

const TAwardStatusBlock* TMarker::Block(const TQsoRecord& q, int kind) const
{
    switch (kind) {
    case akDxcc:
        return q.HasFlag(qfValidForAwards) ? QsoLookup().CountryStatusBlock(q.Country) : nullptr;
    case akWaz:
        return q.Zone > 0 && q.Zone < TQsoData::kZoneBlocks ? &log_.ZoneStatus(q.Zone) : nullptr;
    case akWas:
        return q.State > 0 && q.State < TQsoData::kStateBlocks ? &log_.StateStatus(q.State) : nullptr;
    default:
        return q.WpxPrefix.empty() ? nullptr : QsoLookup().WpxStatusBlock(q.WpxPrefix.view(), false);
    }
}

void TMarker::MarkAward(int kind)
{
    log_.EnsureAwardStatus();
    const TAwardSettings s = Config.AwardSettings(kind);
    int days[3];
    int common = 0;
    // common is the shortest positive period among rows that have a route, or 0 if there is none.
    // Example: Weeks 4, 2, 0 with all routes set give days 28, 14, 0 and common 14.
    for (int row = 0; row < 3; ++row) {
        days[row] = r_.Weeks[row] * 7;
        if (r_.Route[row] > 0 && days[row] > 0 && (common == 0 || days[row] < common))
            common = days[row];
    }
    const auto& qsos = log_.Qsos();
    for (auto it = qsos.rbegin(); it != qsos.rend(); ++it) {
        Step();
        TQsoRecord& q = **it;
        // A QSO still on its way under the common period is skipped before any row is tried. QSOs
        // without a country or a received report are never marked.
        if (!log_.InSelection(q) || !Open(q) || RecentlySent(q, common) || q.Country == 0 || q.RstRcvd == 0)
            continue;
        const TAwardStatusBlock* b = Block(q, kind);
        if (!b)
            continue;
        // Rows are tried in order and the first that applies gives the route, so a QSO is marked
        // at most once.
        for (int row = 0; row < 3; ++row) {
            if (r_.Route[row] == 0 || RecentlySent(q, days[row]))
                continue;
            bool applies = false;
            if (row == mrMixed)
                applies = AwardStatus(*b) < asConfirmed && AwardModeValid(s, q.Mode) && AwardBandValid(s, q.Band);
            else if (row == mrBand)
                applies = AwardBandStatus(*b, q.Band) < asConfirmed && AwardBandSeparate(s, q.Band);
            else
                applies = AwardModeStatus(*b, ModeGroup(q.Mode)) < asConfirmed && AwardModeValid(s, q.Mode);
            if (applies) {
                Mark(q, r_.Route[row]);
                break;
            }
        }
    }
}

void TMarker::MarkRuns(bool county)
{
    const int route = r_.Route[mrMixed];
    const int days = r_.Weeks[mrMixed] * 7;
    if (route == 0)
        return;
    // A county key joins the state abbreviation and the county number. A QSO lacking either gets
    // the empty key.
    auto keyOf = [county](const TQsoRecord& q) {
        if (!county)
            return q.Iota.str();
        if (q.State == 0 || q.County == 0)
            return std::string();
        return StateAbbrev(q.State) + std::to_string(q.County);
    };
    // The QSOs of one county or island stand together in its order.
    TQsoIndex* order = log_.AddIndex(county ? CompareQsoByCounty : CompareQsoByIota);
    std::vector<TQsoRecord*> run;
    std::string runKey;
    bool spoiled = false;
    // A group is marked only if nothing spoiled it. Then, from its last QSO backwards, one QSO per
    // band gets the route, and bands above 15 share bit 0. Example: 20m, 40m, 20m marks the third
    // (20m) and the second (40m).
    auto finish = [&]() {
        if (!run.empty() && !spoiled) {
            std::uint16_t bands = 0;  // bit b: band b has its card
            for (auto it = run.rbegin(); it != run.rend(); ++it) {
                TQsoRecord& q = **it;
                const int band = q.Band <= 15 ? q.Band : 0;
                if (RecentlySent(q, days) || (bands >> band & 1u))
                    continue;
                bands = static_cast<std::uint16_t>(bands | 1u << band);
                Mark(q, route);
            }
        }
        run.clear();
        spoiled = false;
    };
    for (int i = 0; i < order->Count(); ++i) {
        Step();
        TQsoRecord& q = *order->At(i);
        if (!log_.InSelection(q))
            continue;
        std::string key = keyOf(q);
        if (run.empty() || key != runKey) {
            finish();
            runKey = key;
        }
        run.push_back(&q);
        // One unsuitable QSO spoils its whole group, and a group with the empty key is always
        // spoiled.
        if (key.empty() || !Open(q) || RecentlySent(q, days) || q.Country == 0)
            spoiled = true;
    }
    finish();
    log_.RemoveIndex(order);
}

void TMarker::MarkDx(bool perModeGroup)
{
    const int route = r_.Route[mrMixed];
    if (route == 0)
        return;
    // The home country comes from the own call as of today, and QSOs in it are never marked.
    const std::uint16_t home = CountryOfCall(Config.OwnCall(), r_.Today);
    const TQsoIndex& byCall = log_.ByCall();
    // bandGroup gives bit 4*band+group. With bands up to 15 and groups 0 to 3 it stays below 64;
    // for example, band 7 with group 2 is bit 30.
    auto bandGroup = [](const TQsoRecord& q) { return q.Band * 4 + ModeGroup(q.Mode); };
    // ByCall keeps each call's QSOs together, so the range from first to end is one call's block.
    for (int first = 0; first < byCall.Count();) {
        int end = first + 1;
        while (end < byCall.Count() && byCall.At(end)->Call == byCall.At(first)->Call)
            ++end;
        std::uint32_t bands = 0;       // bit b: band b has a card
        std::uint64_t bandGroups = 0;  // bit 4b + g: band b with mode group g has a card
        for (int i = first; i < end; ++i) {
            const TQsoRecord& q = *byCall.At(i);
            if (q.Band > 15 || !log_.InSelection(q))
                continue;
            // A band, and its band-and-group pair, counts as carded when any selected QSO of the
            // call has the label flag, a sent date or a received QSL.
            if (q.HasFlag(qfLabelToPrint) || q.QslSentDate != 0 || q.HasFlag(qfQslReceived)) {
                bands |= 1u << q.Band;
                bandGroups |= std::uint64_t(1) << bandGroup(q);
            }
        }
        for (int i = first; i < end; ++i) {
            Step();
            TQsoRecord& q = *byCall.At(i);
            if (q.Band > 15 || !log_.InSelection(q) || !Open(q) || q.QslSentDate != 0)
                continue;
            if (q.Country == 0 || q.Country == home || !IsStationBand(q.Band) ||
                !StationModeGroupUsed(ModeGroup(q.Mode)))
                continue;
            if (perModeGroup ? (bandGroups >> bandGroup(q) & 1u) : (bands >> q.Band & 1u))
                continue;
            Mark(q, route);
            // Setting the bits after marking means a call gets at most one new label per band, or
            // per band and mode group.
            bands |= 1u << q.Band;
            bandGroups |= std::uint64_t(1) << bandGroup(q);
        }
        first = end;
    }
}

long TMarker::Run()
{
    progress_.Start("Scanning QSOs", log_.Count());
    switch (r_.Award) {
    case maDxcc:
    case maWaz:
    case maWas:
    case maWpx:
        // The award's offset from maDxcc is passed as the kind that Block and AwardSettings take.
        MarkAward(r_.Award - maDxcc);
        break;
    case maCounty:
        MarkRuns(true);
        break;
    case maIota:
        MarkRuns(false);
        break;
    case maDxSingleBand:
        MarkDx(false);
        break;
    case maDxAllBandMode:
        MarkDx(true);
        break;
    default:
        break;
    }
    progress_.Finish();
    return marked_;
}

} // namespace

long MarkForQsl(TQsoData& log, const TMarkForQslRequest& request) { return TMarker(log, request).Run(); }

} // namespace korval
