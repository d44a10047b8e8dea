/*
 * Builds DXCC, WAZ, WAS and WPX submission reports from a fixed table of award definitions. Build
 * loads the entities, then takes one of two paths. A plain submission counts each entity's status
 * cells into totals_ and bandTotals_ and decides which mixed, mode-group and band categories are
 * claimable. It then marks the newest confirmed QSO of each open cell as submitted, setting its
 * award flag bits, and lists every selected QSO that carries any of those bits. A five-band report
 * instead tags QSOs with qfFiveBand, at most one per entity and band, and lists the tagged ones.
 */
#include "exchange/award_submission.h"

#include "exchange/adif_kept_values.h"
#include <algorithm>

#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/country_db.h"
#include "logbook/log_settings.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {

// One award's fixed data: its title, its columns and their widths, and the entity count a claim
// needs. It also holds the five-band total, which only WAZ uses, the five-band bands as band
// numbers, the three flag masks and the listing order.
struct TAwardDef {
    int kind;
    const char* title;
    std::vector<std::string> columns;
    std::vector<int> widths;
    int threshold;
    int fiveBandTotal;
    std::initializer_list<int> fiveBandSet;
    std::uint32_t mixed, mode, band;
    TCompareFunc compare;
};

// award indexes the table unchecked, so it must be 0 to 3.
const TAwardDef& Def(int award)
{
    static const TAwardDef defs[4] = {
        {bkDxcc, "DXCC Submission", {"Nr", "Call", "Date", "Band", "Mode", "Country"}, {-3, 12, 11, -4, 3, 28}, 100,
         500, {2, 3, 5, 7, 9}, afDxccMixed, afDxccMode, afDxccBand, CompareQsoBandModeCall},
        {bkWaz, "WAZ Submission", {"Nr", "Zone", "Call", "Date", "Band", "Mode", "Country"},
         {-3, -2, 12, 11, -4, 3, 28}, 40, 150, {2, 3, 5, 7, 9}, afWazMixed, afWazMode, afWazBand, CompareQsoByZone},
        {bkWas, "WAS Submission", {"Nr", "State", "Call", "Date", "Band", "Mode"}, {-3, 15, 12, 11, -4, 3}, 50, 250,
         {1, 2, 3, 5, 7, 9, 10, 11, 12, 13, 14, 15}, afWasMixed, afWasMode, afWasBand, CompareQsoByState},
        {bkWpx, "WPX Submission", {"Nr", "Call"}, {-4, 12}, 400, 9999, {}, afWpxMixed, afWpxMode, afWpxBand,
         CompareQsoByWpx},
    };
    return defs[award];
}

// Predicates for ListQsos: the submission list tests AwardFlags, the five-band list the Flags
// byte.
bool CarriesAnyBit(const TQsoRecord& q, std::uint32_t bits) { return (q.AwardFlags & bits) != 0; }
bool CarriesFlag(const TQsoRecord& q, std::uint32_t flag) { return (q.Flags & flag) != 0; }

// A QSO that may be submitted at all: in the selection and confirmed. A report received of 0
// says only that none was noted: the QSO counts for the awards, so it may be claimed too.
bool Confirmed(const TQsoData& log, const TQsoRecord& q)
{
    return q.HasFlag(qfQslReceived) && log.InSelection(q);
}

} // namespace

// The base gets the award kind negated for a five-band report.
TAwardReport::TAwardReport(TQsoData* log, int award, bool fiveBand)
    : TBigReport(log, fiveBand ? -Def(award).kind : Def(award).kind, award, true), fiveBand_(fiveBand),
      threshold_(Def(award).threshold), fiveBandTotal_(Def(award).fiveBandTotal), mixedMask_(Def(award).mixed),
      modeMask_(Def(award).mode), bandMask_(Def(award).band), compare_(Def(award).compare)
{
    // A bit per band number: bands 2, 3, 5, 7 and 9 give 0x2AC; WAS's band 15 is the highest bit a
    // uint16_t holds.
    for (int b : Def(award).fiveBandSet)
        fiveBandSet_ = static_cast<std::uint16_t>(fiveBandSet_ | (1u << b));
    // With this set, WPX lines are numbered only at 1 and every tenth line.
    NumberEveryTenth = award == akWpx;
}

void TAwardReport::Build()
{
    const TAwardDef& d = Def(award_);
    Heading.SetHeading(fiveBand_ ? std::string("Five Band ") + d.title : std::string(d.title), d.columns, d.widths);
    // Must come before marking, since MarkAwards walks entities_.
    entities_ = Entities(true);
    if (fiveBand_)
        ListFiveBand();
    else
        ListSubmission();
}

// Null when the QSO lacks what the award counts (country, zone or state). For any other award it
// is null when the mode is digital. It is also null when the QSO is dated before cutoff_;
// otherwise it is the log's counting block for the QSO.
TAwardStatusBlock* TAwardReport::GetAwardPtr(const TQsoRecord& q)
{
    switch (award_) {
    case akDxcc:
        if (q.Country == 0)
            return nullptr;
        break;
    case akWaz:
        if (q.Zone == 0)
            return nullptr;
        break;
    case akWas:
        if (q.State == 0)
            return nullptr;
        break;
    default:
        if (LogModeGroup(q.Mode) == mgDigital)
            return nullptr;
        break;
    }
    return q.Date < cutoff_ ? nullptr : log_->CountedBlock(q, award_);
}

namespace {
// Any status other than these three counts nowhere.
void AddStatus(TAwardCounter& c, int status)
{
    if (status == asConfirmed)
        ++c.Confirmed;
    else if (status == asSubmitted)
        ++c.Submitted;
    else if (status == asCredited)
        ++c.Checked;
}
} // namespace

// Index 0 is the mixed award, 1 to 3 the mode groups; bandTotals_ is indexed by band number, so it
// needs BandCount + 1 entries.
void TAwardReport::CountEntity(const TAwardStatusBlock& block)
{
    AddStatus(totals_[0], AwardStatus(block));
    for (int g = 1; g <= 3; ++g)
        AddStatus(totals_[g], AwardModeStatus(block, g));
    for (int b = 1; b <= BandCount; ++b)
        AddStatus(bandTotals_[b], AwardBandStatus(block, b));
}

void TAwardReport::MarkAwards()
{
    for (TAwardEntity& e : entities_) {
        // MarkFiveBand sets one taken mark per band and entity, so old marks are cleared first.
        if (fiveBand_)
            e.Block->ClearTaken();
        CountEntity(*e.Block);
    }
}

// Needs at least one Confirmed cell, something new to send, and a Sum() that reaches the
// threshold, e.g. 100 for DXCC.
bool TAwardReport::Claimable(const TAwardCounter& c) const { return c.Confirmed > 0 && c.Sum() >= threshold_; }

void TAwardReport::Submit(TAwardStatusBlock& block, int cell, TQsoRecord& q, std::uint32_t mask)
{
    // Only cells at Confirmed are submitted, and a submitted cell is never Confirmed again in this
    // run, so this guards the marking rather than anything an operator can bring about.
    if (block.Status(cell) >= asSubmitted)
        MessageDlg("Logic Error: Double submission", TMsgDlgType::mtError, mbOK);
    // The log is edited only when the bit is not already set; changedFlags_ later marks the log
    // modified.
    if (!(q.AwardFlags & mask)) {
        EditInPlace(log_->Fields, q, [mask](TQsoRecord& r) {
            r.AwardFlags |= mask;
            return true;
        });
        changedFlags_ = true;
    }
    // The cell leaves Confirmed, so older QSOs of the same entity skip it.
    block.Set(cell, asSubmitted, 1);
}

void TAwardReport::MarkSubmission()
{
    // MarkAwards only adds to the counters, so they are zeroed first.
    for (auto& t : totals_)
        t = {};
    for (auto& t : bandTotals_)
        t = {};
    MarkAwards();
    TAwardCounter* mixed = &totals_[0];
    mixed->Claimable = settings_.Mixed() && Claimable(*mixed);
    bool anyMode = false;
    for (int g = 1; g <= 3; ++g) {
        // A mode group is claimable only when the group is valid, mode awards are enabled and its
        // count qualifies.
        totals_[g].Claimable = AwardModeGroupValid(settings_, g) && settings_.ModeAward() && Claimable(totals_[g]);
        anyMode = anyMode || totals_[g].Claimable;
    }
    bool anyBand = false;
    for (int b = 1; b <= BandCount; ++b) {
        bandTotals_[b].Claimable = AwardBandSeparate(settings_, b) && settings_.BandAward() && Claimable(bandTotals_[b]);
        anyBand = anyBand || bandTotals_[b].Claimable;
    }

    // Walks from the newest QSO back: the first QSO met that still finds its entity's cell
    // Confirmed is submitted, so every entity gives the newest qualifying QSO of a category. A
    // QSO that takes a band cell also serves its entity's mode group and mixed award when those
    // are still open, and one that takes a mode-group cell the mixed award: the award office
    // gets one card where one card serves.
    const TQsoPtrList& qsos = log_->Qsos();
    auto walk = [&](bool separateBand, auto submitFor) {
        for (auto it = qsos.rbegin(); it != qsos.rend(); ++it) {
            TQsoRecord& q = **it;
            if (!Confirmed(*log_, q) || !AwardModeValid(settings_, q.Mode))
                continue;
            const bool band = q.Band >= 1 && q.Band <= BandCount;
            // The band pass takes only QSOs on a band with its own award. The other passes drop
            // QSOs on a band that is not valid but keep QSOs with no band in 1..BandCount.
            if (separateBand ? !band || !AwardBandSeparate(settings_, q.Band) : band && !AwardBandValid(settings_, q.Band))
                continue;
            if (TAwardStatusBlock* block = GetAwardPtr(q))
                submitFor(*block, q);
        }
    };
    auto submitMixed = [&](TAwardStatusBlock& block, TQsoRecord& q) {
        if (mixed->Claimable && AwardStatus(block) == asConfirmed)
            Submit(block, 0, q, mixedMask_);
    };
    auto submitMode = [&](TAwardStatusBlock& block, TQsoRecord& q) {
        const int group = LogModeGroup(q.Mode);
        // Group 0 means the mode has no group. The bool tells the mode pass whether to go on to
        // the mixed award.
        if (group == 0 || !totals_[group].Claimable || AwardModeStatus(block, group) != asConfirmed)
            return false;
        Submit(block, group, q, modeMask_);
        return true;
    };
    if (anyBand)
        walk(true, [&](TAwardStatusBlock& block, TQsoRecord& q) {
            const int group = LogModeGroup(q.Mode);
            if (group == 0 || !bandTotals_[q.Band].Claimable || AwardBandStatus(block, q.Band) != asConfirmed)
                return;
            Submit(block, TAwardStatusBlock::CellOf(q.Band, group), q, bandMask_);
            submitMode(block, q);
            submitMixed(block, q);
        });
    // Runs after the band pass, so only cells the band QSOs left Confirmed are filled here.
    if (mixed->Claimable || anyMode)
        walk(false, [&](TAwardStatusBlock& block, TQsoRecord& q) {
            if (submitMode(block, q))
                submitMixed(block, q);
        });
    // Fills the mixed cells still Confirmed with the newest QSO of each entity.
    if (mixed->Claimable)
        walk(false, submitMixed);
    if (changedFlags_)
        log_->SetModified();
}

void TAwardReport::ListQsos(bool (*carries)(const TQsoRecord&, std::uint32_t), std::uint32_t flags)
{
    std::vector<TQsoRecord*> listed;
    // Newest first, so that among QSOs the order calls equal the newer stays in front.
    const TQsoPtrList& qsos = log_->Qsos();
    for (auto it = qsos.rbegin(); it != qsos.rend(); ++it)
        if (carries(**it, flags) && log_->InSelection(**it))
            listed.push_back(*it);
    // stable_sort keeps the newest-first order among QSOs that compare_ finds equal.
    std::stable_sort(listed.begin(), listed.end(),
                     [this](const TQsoRecord* a, const TQsoRecord* b) { return compare_(a, b) < 0; });
    int n = 0;
    for (const TQsoRecord* q : listed) {
        ++n;
        if (!NumberEveryTenth || n == 1 || n % 10 == 0)
            Line = std::to_string(n);
        Line += QSOLine(*q);
        NewLine();
    }
}

void TAwardReport::ListSubmission()
{
    MarkSubmission();
    ListQsos(CarriesAnyBit, mixedMask_ | modeMask_ | bandMask_);
}

void TAwardReport::MarkFiveBand()
{
    for (auto& t : bandTotals_)
        t = {};
    MarkAwards();
    int qualifying = 0, sum = 0;
    // Indexed by band number, so BandCount must stay below 16.
    bool qualifies[16] = {};
    for (int b = 1; b <= BandCount; ++b) {
        if (!(fiveBandSet_ & (1u << b)))
            continue;
        const int total = bandTotals_[b].Sum();
        // WAZ needs just one zone on a band but 150 zones over the five-band bands. The others
        // need the threshold on each of five bands, e.g. 100 entities for DXCC.
        qualifies[b] = total >= (award_ == akWaz ? 1 : threshold_);
        qualifying += qualifies[b] ? 1 : 0;
        sum += total;
    }
    if (award_ == akWaz ? sum < fiveBandTotal_ : qualifying < 5) {
        MessageDlg("You cannot submit for a five band award", TMsgDlgType::mtWarning, mbOK);
        return;
    }
    std::string already;
    for (int b = 1; b <= BandCount; ++b) {
        TAwardCounter& t = bandTotals_[b];
        t.Claimable = false;
        if (!(fiveBandSet_ & (1u << b)) || !AwardBandValid(settings_, b))
            continue;
        // A band whose submitted and checked counts already reach the threshold is left out and
        // named in the message.
        if (t.Submitted + t.Checked < threshold_) {
            t.Claimable = qualifies[b];
            t.Submitted = 0;  // from here: the entities taken on the band
        } else {
            already += (already.empty() ? "" : ", ") + BandName(b);
        }
    }
    if (!already.empty())
        MessageDlg("Band(s) not included because\rthey were submitted already\r" + already,
                   TMsgDlgType::mtInformation, mbOK);
    const TQsoPtrList& qsos = log_->Qsos();
    for (auto it = qsos.rbegin(); it != qsos.rend(); ++it) {
        TQsoRecord& q = **it;
        // Each band takes at most threshold_ + 5 entities, e.g. 105 for DXCC.
        if (q.Band < 1 || q.Band > BandCount || !bandTotals_[q.Band].Claimable || !Confirmed(*log_, q) ||
            bandTotals_[q.Band].Submitted >= threshold_ + 5)
            continue;
        TAwardStatusBlock* block = GetAwardPtr(q);
        if (!block || block->Taken(q.Band))
            continue;
        // Only the tag is set; AwardFlags and the log's modified state are left as they are.
        q.Flags = static_cast<std::uint8_t>(q.Flags | qfFiveBand);
        block->SetTaken(q.Band, true);
        ++bandTotals_[q.Band].Submitted;
    }
}

void TAwardReport::ListFiveBand()
{
    // Clears tags from every QSO, so nothing from an earlier run is listed; if MarkFiveBand
    // refuses, the list stays empty.
    for (TQsoRecord* q : log_->Qsos())
        q->Flags = static_cast<std::uint8_t>(q->Flags & ~qfFiveBand);
    MarkFiveBand();
    ListQsos(CarriesFlag, qfFiveBand);
}

std::string TAwardReport::QSOLine(const TQsoRecord& q) const
{
    std::string s;
    // Every cell starts with a tab, including the first.
    auto cell = [&s](const std::string& text) {
        s += '\t';
        s += text;
    };
    if (award_ == akWaz)
        cell(std::to_string(q.Zone));
    else if (award_ == akWas)
        cell(StateAbbrev(q.State));
    cell(q.Call.str());
    // WPX lines show only the call.
    if (award_ == akWpx)
        return s;
    cell(FormatDateDMY(q.Date));
    cell(BandShortName(q.Band));
    cell(QsoModeText(q, Log()));
    if (award_ != akWas)
        cell(CountryName(q.Country));
    return s;
}

} // namespace korval
