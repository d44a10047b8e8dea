/*
 * Turns one QSO record into the text of one report column, and gives each column's alignment code
 * and printed width. It also joins a row of cell texts into one CSV line. ReportCellText first
 * asks whether the field is an award column, which shows a marker built from the record's
 * AwardFlags. Every other field is formatted from the record itself, except call notes and group
 * names, which come from the log passed in. Alignment and width come from the ReportFields table,
 * indexed by field number.
 */
#include "logbook/report_cells.h"

#include "logbook/bands_modes.h"
#include "base/day_number.h"
#include "logbook/call_lookup.h"
#include "logbook/configured_formats.h"
#include "logbook/country_db.h"
#include "logbook/custom_award.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/qso_record.h"

namespace korval {

namespace {

// The award flag pair behind each award column (the submitted bit; the credited bit is next).
std::uint32_t AwardMaskOfReportField(int field)
{
    // A field with no award column gives 0, which ReportCellText takes to mean "not an award
    // column" and so goes on to its own switch.
    switch (field) {
    case rpfAWD: return afCustAwd;
    case rpfCountyMix: return afCounty;
    case rpfDXCCbnd: return afDxccBand;
    case rpfDXCCmix: return afDxccMixed;
    case rpfDXCCmod: return afDxccMode;
    case rpfIOTAmix: return afIota;
    case rpfVUCC: return afVucc;
    case rpfWASbnd: return afWasBand;
    case rpfWASmix: return afWasMixed;
    case rpfWASmod: return afWasMode;
    case rpfWAZbnd: return afWazBand;
    case rpfWAZmix: return afWazMixed;
    case rpfWAZmod: return afWazMode;
    case rpfWPXbnd: return afWpxBand;
    case rpfWPXmix: return afWpxMixed;
    case rpfWPXmod: return afWpxMode;
    default: return 0;
    }
}

// An unset flag gives an empty cell, not "N"; only the ValidDX column writes "N".
std::string Flag(const TQsoRecord& q, std::uint8_t f) { return q.HasFlag(f) ? "Y" : ""; }

std::string Cut(std::string_view s, int width)
{
    // A negative width gives an empty string. A width past the end keeps the whole text, so "abc"
    // cut to 8 stays "abc".
    return std::string(s.substr(0, width < 0 ? 0 : static_cast<std::size_t>(width)));
}

std::string IotaName(std::string_view reference)
{
    // With no IOTA table loaded, or no reference, there is no name to look up.
    if (!CountryDb.Iota || reference.empty())
        return {};
    auto key = MakeShortStrKey(reference);
    const std::int32_t i = CountryDb.Iota->IndexOfKey(key.data());
    // A reference that is not in the table (negative index) gives an empty name.
    return i < 0 ? std::string() : TIotaRecord::FromBytes(CountryDb.Iota->Record(i)).Name;
}

} // namespace

std::string ReportCellText(int field, const TQsoRecord& q, int row, int noteWidth, const TQsoData& log)
{
    // A nonzero mask means an award column: mask is the submitted bit and mask * 2 the bit above
    // it. With mask 0x10, flags 0x20 give "*". Flags 0x30 give "S", because the submitted bit is
    // tested first.
    if (const std::uint32_t mask = AwardMaskOfReportField(field))
        return (q.AwardFlags & mask) ? "S" : (q.AwardFlags & (mask * 2)) ? "*" : "";
    switch (field) {
    case rpfAward: return LongAwdName(q.CustAwdId.view());
    case rpfAwdStrng: return LongAwdVal(q.CustAwdId.view(), q.CustAwdVal.view());
    case rpfAwdVal: return q.CustAwdVal.str();
    case rpfBand: return BandName(q.Band);
    case rpfMode: return ModeName(q.Mode);
    case rpfCallsign: return q.Call.str();
    case rpfCallsignNotes: return Cut(log.GetCallNote(q.Call.view()), noteWidth);
    case rpfQSONotes: return Cut(NoteText(q.Note), noteWidth);
    case rpfConf: return Flag(q, qfQslReceived);
    case rpfLabel: return Flag(q, qfLabelToPrint);
    case rpfQRP: return Flag(q, qfQRP);
    case rpfYLop: return Flag(q, qfYL);
    case rpfValidDX: return q.HasFlag(qfValidForAwards) ? "Y" : "N";
    case rpfCountry: return CountryName(q.Country);
    // Country 0 gives an empty cell without calling CountryPrefix; State 0 does the same for
    // counties below.
    case rpfPrefix: return q.Country ? CountryPrefix(q.Country) : std::string();
    case rpfCounty: return q.State ? CountyName(q.State, q.County) : std::string();
    case rpfState: return StateAbbrev(q.State);
    case rpfStateName: {
        TUsStateRecord s;
        // The name is used only when a state is set and GetState finds it.
        return q.State && GetState(q.State, s) ? s.Name : std::string();
    }
    case rpfDate: return FormatDayNumber(q.Date);
    case rpfTime: return SecondsToHHMM(q.Time);
    case rpfQSLDate: return FormatDayNumber(q.QslSentDate);
    case rpfGrid: return q.Grid.str();
    case rpfIOTA: return q.Iota.str();
    case rpfIOTAName: return IotaName(q.Iota.view());
    case rpfWPX: return q.WpxPrefix.str();
    case rpfRecvd: return q.Exchange.str();
    case rpfGroup: return std::to_string(q.Group);
    case rpfGroupname: return log.GroupName(q);
    case rpfSeqPrtNr: return std::to_string(q.SeqPrtNr);
    case rpfZone: return std::to_string(q.Zone);
    // The row number comes from the caller, not from the record.
    case rpfNumber: return std::to_string(row);
    case rpfQSLMgr: return GetQslManager(q.Call.view(), q.Date);
    // Routes are stored from 1, so route r names QslRouteNames[r - 1]. A route of 0 or above
    // kQslRouteCount gives an empty cell.
    case rpfQSLMthd: return q.QslRoute >= 1 && q.QslRoute <= kQslRouteCount ? QslRouteNames[q.QslRoute - 1] : "";
    // Only SatMode values from 2 up to kSatModeCount are named, at index SatMode - 1; 0 and 1 give
    // an empty cell.
    case rpfSatell: return q.SatMode >= 2 && q.SatMode <= kSatModeCount ? SatModeNames[q.SatMode - 1] : "";
    case rpfRstR: return RstToStr(q.RstRcvd);
    case rpfRstS: return RstToStr(q.RstSent);
    default: return "???";
    }
}

int GridAlignOfReportField(int field)
{
    // Codes are 0 left, 1 right, 2 centre; a field number outside the table counts as left.
    if (field < 0 || field >= kReportFieldCount)
        return 0;
    switch (ReportFields[field].Align) {
    case raCentre: return 2;
    case raRight: return 1;
    default: return 0;
    }
}

// A column is at least as wide as its table width and always wider than its header. "Country" (7
// characters, width 28) gives 28. "Conf" (4, width 1) gives 5. "Number" (6, width 6) gives 7. A
// field outside the table gives 3.
int ReportColumnWidth(int field)
{
    if (field < 0 || field >= kReportFieldCount)
        return 3;
    const int width = ReportFields[field].Width;
    const int name = static_cast<int>(std::string_view(ReportFields[field].Name).size());
    return name >= width ? name + 1 : width;
}

// A value holding a comma, quote, CR or LF is put in quotes with each inner quote doubled, so a"b
// becomes "a""b". Other values go in as they are, and an empty vector gives an empty line.
std::string CsvLine(const std::vector<std::string>& values)
{
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        const std::string& v = values[i];
        if (v.find_first_of(",\"\r\n") == std::string::npos) {
            line += v;
            continue;
        }
        line += '"';
        for (char c : v) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

} // namespace korval
