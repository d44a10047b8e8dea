/*
 * Builds the award status listings on the big-report base. Each Build forms the heading through
 * FormBandHeading, which also fixes the status columns. It then writes one tab-separated line per
 * entity, ending with RestOfLine's status characters in the same column order. Browse turns a
 * double-clicked status cell back into a QSO search: it takes the cell's mode group or band from
 * the column title, lets the listing's SetYourField put the row's entity into the search fields,
 * and adds conditions for the cell's QSL status.
 */
#include "exchange/listing_reports.h"

#include "logbook/bands_modes.h"
#include "base/string_utils.h"
#include "logbook/qso_entry.h"
#include "platform/message_dlg.h"

namespace korval {

void TListingReport::FormBandHeading(const std::string& title, const std::vector<std::string>& titles,
                                     const std::vector<int>& widths)
{
    Heading.SetHeading(title + SelectedModeBand(), titles, widths);
    // columns_ is rebuilt with each heading, so RestOfLine writes its characters in the heading's
    // column order. A chosen mode group gives only that group's column.
    columns_.clear();
    if (ModeGroup != 0) {
        columns_.push_back({false, ModeGroup});
    } else {
        // With a band chosen, group 0 (mixed) is left out, and only groups 1 to 3 that the award
        // settings allow get a column.
        for (int g = Band != 0 ? 1 : 0; g <= 3; ++g)
            if (AwardModeGroupValid(settings_, g))
                columns_.push_back({false, g});
    }
    if (Band != 0) {
        columns_.push_back({true, Band});
    } else {
        for (int b = 1; b <= BandCount; ++b)
            if (AwardBandValid(settings_, b))
                columns_.push_back({true, b});
    }
    for (const TStatusColumn& c : columns_)
        Heading.AddColumn(c.band ? BandShortName(c.value) : ModeGroupName(c.value), 3, faCenter);
}

void TListingReport::RestOfLine(const TAwardStatusBlock& block)
{
    // A mode-group column shows the group's status on the chosen band, or over all bands. A band
    // column shows the band's status in the chosen mode group, or over all modes. Example: with
    // Band 5 chosen, the column of group 2 reads cell CellOf(5, 2).
    for (const TStatusColumn& c : columns_) {
        int status;
        if (!c.band)
            status = AwardModeStatus(block, Band != 0 ? TAwardStatusBlock::CellOf(Band, c.value) : c.value);
        else if (ModeGroup != 0)
            status = AwardModeStatus(block, TAwardStatusBlock::CellOf(c.value, ModeGroup));
        else
            status = AwardBandStatus(block, c.value);
        Line += '\t';
        Line += StatusChar(status);
    }
    NewLine();
}

void TListingReport::SetBaseFields(TQsoEntry& entry) const
{
    if (Band != 0)
        entry.SetBand(Band);
}

std::string TListingReport::LineField(int line, int n) const
{
    return line >= 1 && line <= RowCount() ? GetTabField(n, Lines[static_cast<std::size_t>(line - 1)]) : std::string();
}

bool TListingReport::Browse(int col, int row, TQsoEntry& entry)
{
    if (col < 0 || col >= Heading.ColumnCount() || row < 1 || row > RowCount())
        return false;
    const std::string& title = Heading.Columns[static_cast<std::size_t>(col)].Title;
    int group = -1, band = 0;
    // A title that matches a mode group name wins. Band names are tried only when no group
    // matched, and the fixed columns (prefix, name) match neither.
    for (int g = 0; g <= 3 && group < 0; ++g)
        if (title == ModeGroupName(g))
            group = g;
    for (int b = 1; b <= BandCount && group < 0 && band == 0; ++b)
        if (title == BandShortName(b))
            band = b;
    if (group < 0 && band == 0) {
        MessageDlg("Please select a mode or a band", TMsgDlgType::mtError, mbOK);
        return false;
    }
    // A status at or below asNone means the entity has no QSO in that cell.
    const int status = StatusOfCell(Cell(col, row));
    if (status <= asNone) {
        MessageDlg("Cannot select a QSO that never occured", TMsgDlgType::mtError, mbOK);
        return false;
    }
    // SetYourField runs only once the entry is in search mode, since it edits the search fields.
    entry.BeginSearch(true);
    if (entry.EntryMode() != emSearch || !SetYourField(row, entry))
        return false;
    TQsoFields& f = entry.Fields;
    // For a band column, the search pairs the band with the listing's chosen mode group, which is
    // 0 when none is chosen.
    if (band != 0) {
        group = ModeGroup;
        entry.SetBand(band);
    }
    if (status == asQslSent)
        f.SetQslDate(DayNumberToStDate(1));  // the first day after "no date": any QSL-sent date
    if (status >= asConfirmed)
        f.EditSel(fConf, ynYes);
    // Submitted or credited cells also ask for the award flag. The band selector is used for a
    // band column, the mixed one for group 0, and the mode one otherwise.
    if (status >= asSubmitted)
        f.EditSel(band != 0 ? selBand_ : group == 0 ? selMixed_ : selMode_,
                  status == asSubmitted ? aiSubmitted : aiCredited);
    // Only the WPX listing's SetYourField sets WpxCondition; the other listings pass it as it
    // stands.
    entry.SearchFor(WpxCondition, group);
    return true;
}

// ---- the listings ----

TCountryListing::TCountryListing(TQsoData* log, bool includingDeleted)
    : TListingReport(log, bkDxcc, akDxcc, includingDeleted, fAwDxccMixed, fAwDxccMode, fAwDxccBand)
{
}

void TCountryListing::Build()
{
    // Listing deleted countries adds a leading "Del" column, which moves the prefix to field 1.
    // SetYourField and RowKey read it there.
    if (flag_)
        FormBandHeading("Countries listing (including deleted)", {"Del", "Prefix", "Country"}, {3, 5, 28});
    else
        FormBandHeading("Countries listing", {"Prefix", "Country"}, {5, 28});
    for (const TAwardEntity& e : Entities(flag_)) {
        if (flag_)
            Line = e.Deleted ? "D\t" : "\t";
        Line += e.Key;
        AddCell(e.Name);
        RestOfLine(*e.Block);
    }
}

bool TCountryListing::SetYourField(int line, TQsoEntry& entry)
{
    SetBaseFields(entry);
    entry.Fields.EditSel(fValid, ynYes);
    entry.Fields.Edit(fPrefix, LineField(line, flag_ ? 1 : 0));
    return true;
}

TCountryNeededListing::TCountryNeededListing(TQsoData* log)
    : TListingReport(log, bkDxcc, akDxcc, false, fAwDxccMixed, fAwDxccMode, fAwDxccBand)
{
}

void TCountryNeededListing::Build()
{
    FormBandHeading("Needed Countries listing", {"Prefix", "Country"}, {5, 28});
    for (const TAwardEntity& e : Entities(false)) {
        // The needed test follows the same choice as the columns: the chosen mode group, else the
        // chosen band, else the overall status. Entities at asConfirmed or above are left out.
        const int status = ModeGroup != 0 ? AwardModeStatus(*e.Block, ModeGroup)
                           : Band != 0    ? AwardBandStatus(*e.Block, Band)
                                          : AwardStatus(*e.Block);
        if (status >= asConfirmed)
            continue;
        Line = e.Key;
        AddCell(e.Name);
        RestOfLine(*e.Block);
    }
}

bool TCountryNeededListing::SetYourField(int line, TQsoEntry& entry)
{
    SetBaseFields(entry);
    entry.Fields.EditSel(fValid, ynYes);
    entry.Fields.Edit(fPrefix, LineField(line, 0));
    return true;
}

TZoneListing::TZoneListing(TQsoData* log)
    : TListingReport(log, bkWaz, akWaz, true, fAwWazMixed, fAwWazMode, fAwWazBand)
{
}

void TZoneListing::Build()
{
    // A width of -2 right-aligns the zone number.
    FormBandHeading("Zones listing", {"Zone"}, {-2});
    for (const TAwardEntity& e : Entities(true)) {
        Line = e.Key;
        RestOfLine(*e.Block);
    }
}

bool TZoneListing::SetYourField(int line, TQsoEntry& entry)
{
    SetBaseFields(entry);
    entry.Fields.Edit(fZone, LineField(line, 0));
    return true;
}

TStateListing::TStateListing(TQsoData* log)
    : TListingReport(log, bkWas, akWas, true, fAwWasMixed, fAwWasMode, fAwWasBand)
{
}

void TStateListing::Build()
{
    FormBandHeading("States listing", {"ST", "State"}, {3, 15});
    for (const TAwardEntity& e : Entities(true)) {
        Line = e.Key;
        AddCell(e.Name);
        RestOfLine(*e.Block);
    }
}

bool TStateListing::SetYourField(int line, TQsoEntry& entry)
{
    SetBaseFields(entry);
    entry.Fields.Edit(fState, LineField(line, 0));
    return true;
}

TWPXListing::TWPXListing(TQsoData* log)
    : TListingReport(log, bkWpx, akWpx, true, fAwWpxMixed, fAwWpxMode, fAwWpxBand)
{
}

void TWPXListing::Build()
{
    FormBandHeading("WPX listing", {"PFX", "D"}, {7, 1});
    for (const TAwardEntity& e : Entities(true)) {
        Line = e.Key;
        AddCell(e.Deleted ? "D" : "");
        RestOfLine(*e.Block);
    }
}

bool TWPXListing::SetYourField(int line, TQsoEntry& entry)
{
    SetBaseFields(entry);
    // The WPX prefix is not a search field. It travels in WpxCondition, which Browse hands to
    // SearchFor.
    WpxCondition = LineField(line, 0);
    return true;
}

} // namespace korval
