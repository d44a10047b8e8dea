/*
 * Fills the QSO window's custom-award box and its value control, and reads the choice back into a
 * record. Fill keeps ids_ beside the box so that box item i+1 holds the award whose id is ids_[i].
 * SelectedId, ShowValue and Take all read the choice through that mapping. Refresh runs Take and
 * then Fill, so the box is rebuilt around the current choice.
 */
#include "logbook/qso_award_fields.h"

#include <algorithm>
#include <utility>

#include "logbook/bands_modes.h"
#include "logbook/custom_award.h"
#include "base/string_utils.h"

namespace korval {

void TQsoAwardFields::Fill(const std::string& id, const std::string& value, bool search)
{
    const TCustAwardList& list = CustAwardList();
    std::vector<std::pair<std::string, std::string>> items;  // name, id
    const std::string prefix = UpperAscii(TrimSpaces(fields_.Text[fPrefix]));
    // Outside search, a band outside 1..15 or a mode group below 1 leaves the box with no awards
    // at all.
    const int band = fields_.Sel[fBand], group = ModeGroup(fields_.Sel[fMode]);
    for (int i = 0; i < list.Count(); ++i) {
        const TCustAward& a = list.At(i);
        if (!search && (!a.HasPrefix(prefix) || band < 1 || band > 15 || !a.Bands[static_cast<std::size_t>(band)] ||
                        group < 1 || !a.Modes[static_cast<std::size_t>(group)]))
            continue;
        items.emplace_back(a.LongName, a.ID);
    }
    std::sort(items.begin(), items.end());
    std::vector<std::string> names = {"---"};
    ids_ = {""};
    for (auto& [name, aid] : items) {
        names.push_back(name);
        ids_.push_back(aid);
    }
    fields_.SetAwardItems(names);
    // Item 0 is the blank one and item 1 is "---", so ids_[i] sits at item i+1: with ids_ = {"",
    // "A", "B"}, id "B" selects item 3. An empty id, or an award that no longer fits the band and
    // mode, stays on "---".
    int sel = search ? 0 : 1;
    if (!search)
        for (std::size_t i = 1; i < ids_.size(); ++i)
            if (!id.empty() && ids_[i] == id)
                sel = static_cast<int>(i) + 1;
    fields_.SetSel(fAwdType, sel);
    ShowValue(value, search);
    fields_.SetModified(fAwdType, false);
    fields_.SetEverModified(fAwdType, false);
}

std::string TQsoAwardFields::SelectedId() const
{
    const int sel = fields_.Sel[fAwdType];
    // Only an item above 1 is an award: sel 2 gives ids_[1], the first award name.
    return sel > 1 && sel - 1 < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(sel - 1)]
                                                               : std::string();
}

void TQsoAwardFields::ShowValue(const std::string& value, bool search)
{
    const TCustAward* a = CustAwardList().Find(SelectedId());
    // The value control the chosen award needs: its list of values, or a free text.
    fields_.SetAwardControls(a && a->HasValueTable(), a && !a->HasValueTable());
    std::string listed, typed;
    if (a && a->HasValueTable()) {
        const auto& vals = a->Values();
        // With no matching key the first value is shown; in search mode an empty value leaves the
        // list blank.
        if (!vals.empty() && (!value.empty() || !search)) {
            listed = vals.front().second;
            for (const auto& [k, n] : vals)
                if (k == value)
                    listed = n;
        }
    } else if (a) {
        typed = value;
    }
    fields_.SetText(fAwdSel, listed);
    fields_.SetText(fAwdVal, typed);
    fields_.SetModified(fAwdSel, false);
    fields_.SetModified(fAwdVal, false);
}

void TQsoAwardFields::Take(TQsoRecord& rec) const
{
    const TCustAward* a = CustAwardList().Find(SelectedId());
    if (!a) {
        rec.CustAwdId.clear();
        rec.CustAwdVal.clear();
        return;
    }
    rec.CustAwdId.assign(a->ID.substr(0, 4));
    std::string v = fields_.Text[fAwdVal];
    if (a->HasValueTable()) {
        const auto& vals = a->Values();
        // The shown name is turned back into its key, with the first key when no name matches.
        v = vals.empty() ? std::string() : vals.front().first;
        for (const auto& [k, n] : vals)
            if (n == fields_.Text[fAwdSel])
                v = k;
    }
    rec.CustAwdVal.assign(TrimSpaces(v).substr(0, 8));
}

void TQsoAwardFields::Refresh(bool search)
{
    TQsoRecord r;
    Take(r);
    const auto& ever = fields_.EverModified;
    // Fill clears the award box's ever-modified mark, so all three marks are saved before it and
    // put back after it.
    const bool m1 = ever[fAwdType], m2 = ever[fAwdSel], m3 = ever[fAwdVal];
    Fill(r.CustAwdId.str(), r.CustAwdVal.str(), search);
    fields_.SetEverModified(fAwdType, m1);
    fields_.SetEverModified(fAwdSel, m2);
    fields_.SetEverModified(fAwdVal, m3);
}

} // namespace korval
