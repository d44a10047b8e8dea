/*
 * Builds award reports that group QSOs by an entity key each subclass supplies: an IOTA reference,
 * a county, a grid square or a custom award value. MakeReport runs Gather to fold the selected
 * QSOs into entries_ through index_. For some kinds it then adds never-worked keys from the
 * reference list, sorts by key, and filters and prints one of eight kinds. Subclasses supply only
 * the QSO's key, the reference keys, the title, the naming columns and the name cells; the base
 * class owns the status ranking and the layout. A submission also sets the award's submitted bit
 * on the QSOs it lists, and Browse later finds a listed QSO again in the QSO window.
 */
#include "exchange/small_report.h"

#include <algorithm>

#include "logbook/bands_modes.h"
#include "base/sorted_collection.h"
#include "base/string_utils.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/log_settings.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {

// Indexed by the report kind, so the order must match TSmallReportKind: srNeededListing, 7, picks
// "Needed Listing".
const char* const kTitleWords[8] = {"Listing",      "Full listing", "Band Summary", "Mode Summary",
                                    "Submission",   "Band Listing", "Mode Listing", "Needed Listing"};
// Printed in place of the name when a key has no record; it ends in TAB like a found name, so the
// columns stay aligned.
const char* const kUnknown = "** UNKNOWN **\t";

// Keys compare ignoring the case of ASCII letters, as the entity list finds them.
bool KeyLess(const std::string& a, const std::string& b)
{
    // Keys equal up to case fall back to the plain comparison, so the order stays strict: "EU"
    // sorts before "Eu" because 'U' < 'u'.
    const std::string ua = UpperAscii(a), ub = UpperAscii(b);
    return ua != ub ? ua < ub : a < b;
}

} // namespace

// Starts from the station's bands and mode groups, index 0 included; subclass constructors then
// narrow or replace these switches.
TSmallReport::TSmallReport(TQsoData* log, std::uint32_t mask, int kind) : TReport(log), mask_(mask), kind_(kind)
{
    for (int b = 0; b <= BandCount; ++b)
        bandOn_[b] = IsStationBand(b);
    for (int g = 0; g <= 3; ++g)
        groupOn_[g] = StationModeGroupUsed(g);
}

// Without a received QSL a QSO is only worked or QSL sent; with one, the submitted bit is tested
// before the credited bit. With mask_ 0x4, AwardFlags 0x8 gives asCredited, 0xC gives asSubmitted
// and 0 gives asConfirmed.
std::uint8_t TSmallReport::QsoStatus(const TQsoRecord& q) const
{
    if (q.HasFlag(qfQslReceived)) {
        if (q.AwardFlags & mask_)
            return asSubmitted;
        return (q.AwardFlags & (mask_ << 1)) ? asCredited : asConfirmed;
    }
    return q.QslSentDate != 0 ? asQslSent : asWorked;
}

// No reference list by default, so full and needed listings then show only worked entities.
void TSmallReport::CollectFullSet(std::vector<std::string>&) const {}

// By default no cells go between the key and the call.
std::string TSmallReport::GetQSOLine(const std::string&) const { return {}; }

void TSmallReport::Gather()
{
    entries_.clear();
    index_.clear();
    for (TQsoRecord* q : log_->Qsos()) {
        const int group = LogModeGroup(q->Mode);
        // Band numbers above BandCount are skipped before they index bandOn_ or BandStatus, and
        // QSOs outside the log's selection never count.
        if (q->Band > BandCount || !bandOn_[q->Band] || !groupOn_[group] || !log_->InSelection(*q))
            continue;
        std::string key = GetEntry(*q);
        if (key.empty())
            continue;
        // The upper-case key merges spellings that differ only in case; the first spelling seen
        // stays as the entry's Key.
        auto [it, added] = index_.try_emplace(UpperAscii(key), entries_.size());
        if (added) {
            entries_.emplace_back();
            entries_.back().Key = std::move(key);
        }
        TSmallEntry& e = entries_[it->second];
        const std::uint8_t s = QsoStatus(*q);
        // Only a strictly higher status replaces the kept QSO, so among QSOs of equal best status
        // the first one met in the log stays.
        if (s > e.ModeStatus[0]) {
            e.Qso = q;
            e.Call = q->Call.str();
            e.Date = q->Date;
            e.Time = q->Time;
            e.Band = q->Band;
            e.ModeStatus[0] = s;
        }
        // Slot 0 is the overall status already updated above, so a QSO of group 0 touches nothing
        // more here.
        if (group != 0)
            e.ModeStatus[group] = std::max(e.ModeStatus[group], s);
        e.BandStatus[q->Band] = std::max(e.BandStatus[q->Band], s);
    }
}

void TSmallReport::AddReferenceList()
{
    std::vector<std::string> keys;
    CollectFullSet(keys);
    for (std::string& key : keys) {
        // Empty keys, keys already worked and repeats within the list are skipped; each new entry
        // carries no QSO and keeps its zero statuses.
        if (key.empty() || !index_.try_emplace(UpperAscii(key), entries_.size()).second)
            continue;
        entries_.emplace_back();
        entries_.back().Key = std::move(key);
    }
}

void TSmallReport::MakeReport()
{
    Gather();
    // Keeps only the entries the predicate accepts and erases the rest in one pass.
    auto keep = [this](auto pred) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const TSmallEntry& e) { return !pred(e); }),
                       entries_.end());
    };
    if (kind_ == srFullListing || kind_ == srNeededListing)
        AddReferenceList();
    // Sorting moves entries, which would leave the key-to-position map pointing at the wrong ones,
    // so the map is dropped first.
    index_.clear();
    std::sort(entries_.begin(), entries_.end(), [](const TSmallEntry& a, const TSmallEntry& b) { return KeyLess(a.Key, b.Key); });
    switch (kind_) {
    case srListing:
        // Keeps entities with a nonzero overall status.
        keep([](const TSmallEntry& e) { return e.ModeStatus[0] != asNone; });
        ListLines();
        break;
    case srFullListing:
        ListLines();
        break;
    case srSubmission:
        // Only confirmed or already submitted entities are listed; credited ones are left out.
        keep([](const TSmallEntry& e) { return e.ModeStatus[0] == asConfirmed || e.ModeStatus[0] == asSubmitted; });
        ListLines();
        // Each listed QSO that lacks the submitted bit gets it through the log's fields, and the
        // log is marked modified once afterwards.
        for (const TSmallEntry& e : entries_)
            if (e.Qso && !(e.Qso->AwardFlags & mask_)) {
                EditInPlace(log_->Fields, *e.Qso, [this](TQsoRecord& r) {
                    r.AwardFlags |= mask_;
                    return true;
                });
                changedFlags_ = true;
            }
        if (changedFlags_)
            log_->SetModified();
        break;
    case srNeededListing:
        // Keeps every entity whose best status is at most asQslSent, so a QSL received on any of
        // its QSOs removes it.
        keep([](const TSmallEntry& e) { return e.ModeStatus[0] <= asQslSent; });
        ListLines();
        break;
    case srBandListing:
        StatusListing(true);
        // The summaries and the band listing free the list, after which Browse refuses; the mode
        // listing keeps it, so its rows can still be browsed.
        FreeEntries();
        break;
    case srModeListing:
        StatusListing(false);
        break;
    case srBandSummary:
        Summary(true);
        FreeEntries();
        break;
    default:
        Summary(false);
        FreeEntries();
        break;
    }
}

// Releases the vector's storage too, and clears hasEntries_ so Browse can explain why nothing is
// selectable.
void TSmallReport::FreeEntries()
{
    entries_.clear();
    entries_.shrink_to_fit();
    hasEntries_ = false;
}

void TSmallReport::ListLines()
{
    // kind_ indexes kTitleWords: an IOTA report of kind srSubmission is titled "IOTA Submission".
    Heading.Title = ReportTitle() + " " + kTitleWords[kind_];
    Heading.Columns.clear();
    Heading.AddColumn("Nr", 5, faRight);
    for (const auto& [title, width] : FixedColumns())
        Heading.AddColumn(title, width, faLeft);
    Heading.AddColumn("Callsign", 12, faLeft);
    Heading.AddColumn("Date", 11, faLeft);
    Heading.AddColumn("Band", BandNameWidth(), faRight);
    // Submission rows leave out the status column, since every row there is confirmed or
    // submitted.
    const bool status = kind_ != srSubmission;
    if (status)
        Heading.AddColumn("Status", 3, faCenter);
    int n = 0;
    for (const TSmallEntry& e : entries_) {
        // Rows are numbered from 1, matching the 1-based row that Browse receives.
        Line = std::to_string(++n);
        AddCell(e.Key);
        Line += '\t';
        // GetQSOLine's cells each end in TAB, so the call follows them directly.
        Line += GetQSOLine(e.Key);
        // A reference-only entity has no QSO, so its row gets no call, date, band or status cells.
        if (e.Qso) {
            Line += e.Call;
            AddCell(FormatDateDMY(e.Date));
            AddCell(BandName(e.Band));
            if (status)
                AddCell(std::string(1, StatusChar(e.ModeStatus[0])));
        }
        NewLine();
    }
}

void TSmallReport::StatusListing(bool bands)
{
    Heading.Title = ReportTitle() + " " + kTitleWords[kind_];
    Heading.Columns.clear();
    const auto fixed = FixedColumns();
    // Only the first naming column is used: the key, without any name cells.
    Heading.AddColumn(fixed.front().first, fixed.front().second, faLeft);
    if (bands) {
        // Band 0 never gets a column here, while mode group 0 is the column for the overall
        // status.
        for (int b = 1; b <= BandCount; ++b)
            if (bandOn_[b])
                Heading.AddColumn(BandName(b), 4, faCenter);
    } else {
        for (int g = 0; g <= 3; ++g)
            if (groupOn_[g])
                Heading.AddColumn(ModeGroupName(g), 3, faCenter);
    }
    for (const TSmallEntry& e : entries_) {
        Line = e.Key;
        if (bands) {
            for (int b = 1; b <= BandCount; ++b)
                if (bandOn_[b])
                    AddCell(std::string(1, StatusChar(e.BandStatus[b])));
        } else {
            for (int g = 0; g <= 3; ++g)
                if (groupOn_[g])
                    AddCell(std::string(1, StatusChar(e.ModeStatus[g])));
        }
        NewLine();
    }
}

void TSmallReport::Summary(bool bands)
{
    Heading.Title = ReportTitle() + " " + kTitleWords[kind_];
    Heading.Columns.clear();
    if (bands)
        Heading.AddColumn("Band", std::max(5, BandNameWidth()), faRight);
    else
        Heading.AddColumn("Mode", 5, faRight);
    for (const char* c : {"Worked", "QSL sent", "Confirmed", "Submitted", "Checked", "Total"})
        Heading.AddColumn(c, 0, faRight);
    // Rows are indexed by band or group number and columns by status; 16 matches the size of
    // BandStatus.
    long rows[16][6] = {};
    long total[6] = {};
    for (const TSmallEntry& e : entries_) {
        int best = 0;
        // Each entity adds one count under its status on every enabled band or group, and one
        // count to the total row under the best of those.
        for (int i = bands ? 1 : 0; i <= (bands ? BandCount : 3); ++i) {
            if (!(bands ? bandOn_[i] : groupOn_[i]))
                continue;
            // Statuses above asCredited are counted under asCredited.
            const int s = std::min<int>(bands ? e.BandStatus[i] : e.ModeStatus[i], asCredited);
            ++rows[i][s];
            best = std::max(best, s);
        }
        ++total[best];
    }
    for (int i = bands ? 1 : 0; i <= (bands ? BandCount : 3); ++i)
        if (bands ? bandOn_[i] : groupOn_[i])
            CountLine(bands ? BandName(i) : ModeGroupName(i), rows[i]);
    CountLine("Total", total);
}

bool TSmallReport::Browse(int, int row, TQsoEntry& entry)
{
    // Summaries and the band listing have freed the entries, so there is nothing left to select.
    if (!hasEntries_) {
        MessageDlg("Cannot select QSO(s) from this report", TMsgDlgType::mtInformation, mbOK);
        return false;
    }
    // row is 1-based, as ListLines numbers them; any row outside the list selects nothing.
    if (row < 1 || row > static_cast<int>(entries_.size()))
        return false;
    const TSmallEntry& e = entries_[static_cast<std::size_t>(row - 1)];
    if (!e.Qso) {
        MessageDlg("QSO does not exist", TMsgDlgType::mtInformation, mbOK);
        return false;
    }
    // The QSO window may refuse search mode, so the mode is checked before any field is filled.
    entry.BeginSearch(true);
    if (entry.EntryMode() != emSearch)
        return false;
    // The QSO is found again by call, date and time rather than through e.Qso.
    entry.Fields.Edit(fCall, e.Call);
    entry.Fields.SetDate(DayNumberToStDate(e.Date));
    entry.Fields.SetTime(e.Time);
    entry.SearchFor(WpxCondition, ModeGroup);
    return true;
}

// ---- IOTA ----

TIOTAReport::TIOTAReport(TQsoData* log, int kind) : TSmallReport(log, afIota, kind) { bandOn_[SatBand] = false; }

void TIOTAReport::CollectFullSet(std::vector<std::string>& keys) const
{
    // Without the IOTA table the reference list stays empty.
    if (!CountryDb.Iota)
        return;
    for (std::int32_t i = 0; i < CountryDb.Iota->Count(); ++i)
        keys.push_back(TIotaRecord::FromBytes(CountryDb.Iota->Record(i)).Reference);
}

std::string TIOTAReport::GetEntry(const TQsoRecord& q) const { return q.Iota.str(); }

std::string TIOTAReport::GetQSOLine(const std::string& key) const
{
    if (!CountryDb.Iota)
        return kUnknown;
    // Looked up by the short-string key the table is sorted on; a missing table or key gives
    // kUnknown.
    const TShortStrKey k = MakeShortStrKey(key);
    const std::int32_t i = CountryDb.Iota->IndexOfKey(k.data());
    return i < 0 ? kUnknown : TIotaRecord::FromBytes(CountryDb.Iota->Record(i)).Name + "\t";
}

std::vector<std::pair<std::string, int>> TIOTAReport::FixedColumns() const { return {{"IOTA", 5}, {"Name", 38}}; }

// ---- US counties ----

TCountyReport::TCountyReport(TQsoData* log, int kind) : TSmallReport(log, afCounty, kind) { bandOn_[SatBand] = false; }

void TCountyReport::CollectFullSet(std::vector<std::string>& keys) const
{
    if (!CountryDb.Counties)
        return;
    for (std::int32_t i = 0; i < CountryDb.Counties->Count(); ++i) {
        const TCountyRecord c = TCountyRecord::FromBytes(CountryDb.Counties->Record(i));
        // Keys are the first two characters of the record key, a space and the county name, the
        // same form GetEntry builds from a QSO's state and county.
        if (!c.Key.empty())
            keys.push_back(c.Key.substr(0, 2) + " " + c.Name);
    }
}

std::string TCountyReport::GetEntry(const TQsoRecord& q) const
{
    // A QSO without both a state and a county, or whose county has no name, counts for no entity.
    if (q.State == 0 || q.County == 0)
        return {};
    const std::string name = CountyName(q.State, q.County);
    return name.empty() ? std::string() : StateAbbrev(q.State) + " " + name;
}

std::vector<std::pair<std::string, int>> TCountyReport::FixedColumns() const { return {{"County", 21}}; }

// ---- VUCC grid squares ----

TVUCCReport::TVUCCReport(TQsoData* log, int kind)
    : TSmallReport(log, afVucc, kind), gridLength_(Config.GridSquareLength() > 4 ? 6 : 4)
{
    // Replaces the station's bands: only bands from FirstVuccBand up that are enabled in the
    // configuration are listed.
    for (int b = 0; b <= BandCount; ++b)
        bandOn_[b] = b >= FirstVuccBand && Config.VuccBand(b);
}

std::string TVUCCReport::GetEntry(const TQsoRecord& q) const
{
    // Only a whole square counts: a shorter locator (a field, "JN") names no square.
    if (!IsVuccBand(q.Band) || q.Grid.view().size() < gridLength_)
        return {};
    return FormatGridLocator(q.Grid.view().substr(0, gridLength_));
}

std::vector<std::pair<std::string, int>> TVUCCReport::FixedColumns() const
{
    // The column is as wide as the locator length in use, 4 or 6.
    return {{"Grid", static_cast<int>(gridLength_)}};
}

// ---- custom award ----

TCustomReport::TCustomReport(TQsoData* log, int kind, const TCustAward& award)
    : TSmallReport(log, afCustAwd, kind), award_(award)
{
    // Narrows the station's bands and groups to those the award also enables.
    for (int b = 0; b <= BandCount; ++b)
        bandOn_[b] = bandOn_[b] && award_.Bands[static_cast<std::size_t>(b)] != 0;
    for (int g = 0; g <= 3; ++g)
        groupOn_[g] = groupOn_[g] && award_.Modes[static_cast<std::size_t>(g)] != 0;
}

void TCustomReport::CollectFullSet(std::vector<std::string>& keys) const
{
    for (const auto& v : award_.Values())
        keys.push_back(v.first);
}

std::string TCustomReport::GetEntry(const TQsoRecord& q) const
{
    // Only QSOs carrying this award's ID, compared without regard to case, count; their award
    // value is the key.
    return UpperAscii(q.CustAwdId.str()) == UpperAscii(award_.ID) ? q.CustAwdVal.str() : std::string();
}

std::string TCustomReport::GetQSOLine(const std::string& key) const
{
    // Without a value table there are no name cells, which matches the single column FixedColumns
    // gives in that case.
    if (!award_.HasValueTable())
        return {};
    const std::string text = award_.LongValue(key);
    return text.empty() ? kUnknown : text + "\t";
}

std::string TCustomReport::ReportTitle() const { return award_.LongName; }

std::vector<std::pair<std::string, int>> TCustomReport::FixedColumns() const
{
    if (award_.HasValueTable())
        return {{"AwdVal", 8}, {"AwdStr", 12}};
    return {{"AwdVal", 8}};
}

} // namespace korval
