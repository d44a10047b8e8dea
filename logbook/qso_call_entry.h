#pragma once
// What the QSO window fills in from a call, a date, a prefix or a state the operator entered:
// the lookup's country, zone and QSL manager, the call's notes and what its last QSO knew
// (state, county, IOTA, grid, YL), and the child windows that show them marked for refresh.
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/day_number.h"
#include "logbook/qso_fields.h"
#include "logbook/qso_record.h"

namespace korval {

class TQsoData;
class TQsoEntryHost;
class TQsoLocation;

// What the country display shows for a spotted call's country (the QSO window sizes the display
// to hold it whole).
std::string SpotCountryText(const std::string& countryName);

class TQsoCallEntry {
public:
    // Everything given must outlive this object.
    TQsoCallEntry(TQsoFields& fields, TQsoEntryHost& host, const TQsoData& log, TQsoLocation& location)
        : fields_(fields), host_(host), log_(log), location_(location)
    {
    }

    // The fields of the entered call; true when the call is a valid one. What the operator
    // typed into the fields that come from the call stays his.
    bool Entered();
    // The call was edited: the call's notes, its QSL manager, what its last QSO carried (state,
    // county, IOTA, grid, YL), its award verdict and the country, prefix and zone follow the call
    // now typed at once, so that nothing shown for another call is sent or logged under this one.
    // What the operator typed into those fields stays.
    void Changed();
    // A QSO or an entry was shown: what the fields show belongs to its call. A logged QSO's own
    // values (state, county, IOTA, grid, YL) stay with it when its call is corrected, and its
    // call's notes go with the correction where NotesFollow says so.
    void Shown(std::string_view call, bool logged)
    {
        shownFor_.assign(call);
        loggedCall_ = logged ? std::string(call) : std::string();
    }
    // The notes of a logged QSO's call go with the call it is corrected to: the old call has no
    // other QSO in the log, and the new call has no notes of its own.
    bool NotesFollow(const std::string& oldCall, const std::string& newCall) const;
    // The call the logged QSO shown was logged with; empty while an entry is shown.
    const std::string& LoggedCall() const { return loggedCall_; }
    // The exits of the date, prefix and state fields: nothing unless the field was modified.
    void DateExit();
    void PrefixExit();
    void StateExit();
    // The country and zone of a spotted call while the call field is still empty; false when
    // nothing was shown (a call typed, or a country the database does not know).
    bool Preview(const std::string& call, TDayNumber date);

private:
    std::string EnteredCall() const;
    // The lookup of the entered call on the entered date.
    TQsoRecord LookUpEntered() const;
    void MarkDirty(std::initializer_list<int> slots);
    // The fields that come from the call, for the call and its lookup; the fields the operator
    // typed are left as he typed them.
    void FillFromCall(const std::string& call, const TQsoRecord& look);

    TQsoFields& fields_;
    TQsoEntryHost& host_;
    const TQsoData& log_;
    TQsoLocation& location_;
    std::string shownFor_;  // the call whose notes and carried values the fields show
    std::string loggedCall_;
};

} // namespace korval
