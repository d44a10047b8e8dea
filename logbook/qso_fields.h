#pragma once
// The QSO being entered as the entry engine holds it: one slot per control of the QSO window,
// numbered by the window's tab order (which is also the field number of a search condition).
// Entry fields keep their text, choice boxes their selection (0 = the blank item of search
// mode), the three date and time fields their value. The window's controls are views of these
// slots: an edit goes into its slot at once, and a change of a slot is shown at once.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/day_number.h"

namespace korval {

enum TQsoFieldId : int {
    fCall = 0, fPrefix = 1, fDate = 2, fTime = 3, fMode = 4, fBand = 5, fRsts = 6, fRstr = 7, fRecvd = 8,
    fZone = 9, fState = 10, fCnty = 11, fGrid = 12, fCallNotes = 13, fQslMgr = 14, fNote = 15, fIota = 16,
    fLabel = 17, fQslDate = 18, fQslRoute = 19, fConf = 20, fQrp = 21, fYl = 22, fSat = 23, fAwdType = 24,
    fAwdSel = 25, fAwdVal = 26,
    fAwDxccMixed = 27, fAwDxccBand, fAwDxccMode, fAwWazMixed, fAwWazBand, fAwWazMode, fAwWasMixed, fAwWasBand,
    fAwWasMode, fAwWpxMixed, fAwWpxBand, fAwWpxMode, fAwIota, fAwVucc = 40,
    fGroup = 41, fAwCnty = 42, fAwCustAwd = 43, fValid = 44,
    kQsoFieldCount = 45
};

// Items of the Y/N boxes (the blank item, "any", only in search mode).
enum TYesNoItem : int { ynBlank = 0, ynYes = 1, ynNo = 2 };
// Items of the award boxes: "--", "Subm" (the submitted bit), "Chkd" (the credited bit).
enum TAwardItem : int { aiBlank = 0, aiNone = 1, aiSubmitted = 2, aiCredited = 3 };

// The items of the QSL-route and satellite-mode boxes: a QSO's route n (from 1) is
// QslRouteNames[n - 1], its satellite mode n SatModeNames[n - 1] (mode 1, "------", is none).
inline constexpr int kQslRouteCount = 6;
extern const char* const QslRouteNames[kQslRouteCount];
inline constexpr int kSatModeCount = 9;
extern const char* const SatModeNames[kSatModeCount];

// Kind of control behind a slot.
enum class TQsoFieldKind { Text, Date, Time, Choice };
TQsoFieldKind QsoFieldKind(int field);
// The award boxes: the submitted bit of the award's flag pair, 0 for other slots.
std::uint32_t AwardMaskOfField(int field);
// The control's name as the window knows it ("FQso_Call" ...).
const char* QsoFieldName(int field);
// The QSO flag carried by a Y/N choice slot (label, QSL received, QRP, YL, valid), 0 for others.
std::uint8_t FlagOfField(int field);
// The date fields' value (days since 1600-01-01, -1 empty) as a day number, 0 when empty or
// out of range; and back, -1 for a day out of range.
TDayNumber FieldDayNumber(std::int32_t fieldDate);
std::int32_t FieldDateOfDay(TDayNumber day);

// What the window shows besides the slots of its controls; an observer is told of these as of
// the slots.
enum TQsoShownItem : int {
    kShowCountry = kQsoFieldCount,  // the country display
    kShowDirDist,                   // the heading display
    kShowDupe,                      // the call field's dupe colour
    kShowAwardControls,             // which custom-award value control is shown
    kShowAwardItems,                // the custom-award box's items
    kShowBlankItems,                // the blank first item of the choice boxes (search mode)
    kShowBoxesEnabled,              // the band and mode boxes enabled
    kShowRefusedKeys,               // the keys a field did not take (RefusedKeys)
    kShowEntryState,                // the entry mode, the sort order, the selection (caption, commands)
    kShowAnotherQso,                // another QSO or a new entry is shown: what the fields held is gone
    kShownItemEnd
};

// The QSO being entered, in the one place it is held. The members below are read-only views of
// it; every change goes through a setter, which tells the observer (the window that shows the
// slots) what changed, so that nothing can change a slot unseen. Operator edits (Edit...) set
// both marks of their slot as well; the engine's own writes (Set...) leave the marks alone.
class TQsoFields {
public:
    TQsoFields() = default;
    TQsoFields(const TQsoFields&) = delete;
    TQsoFields& operator=(const TQsoFields&) = delete;

    using TObserver = std::function<void(int item)>;
    // item: a slot (TQsoFieldId) or a TQsoShownItem; told after the change.
    void SetObserver(TObserver observer) { observer_ = std::move(observer); }

    const std::array<std::string, kQsoFieldCount>& Text = text_;
    const std::array<int, kQsoFieldCount>& Sel = sel_;
    const std::int32_t& Date = date_;        // days since 1600-01-01, -1 empty
    const std::int32_t& Time = time_;        // seconds of the day, -1 empty
    const std::int32_t& QslDate = qslDate_;  // days since 1600-01-01, -1 empty
    // The value of a date or time slot.
    std::int32_t DateTimeOf(int field) const;
    // A date or time slot holding text its field cannot read (yet): its value is -1 and the
    // field keeps the text; nothing is posted or searched with it.
    bool Unreadable(int field) const { return unreadable_[static_cast<std::size_t>(field)]; }
    // The first unreadable date or time slot, -1 when none.
    int FirstUnreadable() const;
    const std::array<bool, kQsoFieldCount>& Modified = modified_;
    const std::array<bool, kQsoFieldCount>& EverModified = everModified_;
    // Displays.
    const std::string& CountryText = countryText_;  // F_Country
    const std::string& DirDist = dirDist_;          // F_DirDist
    const bool& CallIsDupe = callIsDupe_;           // the call field shows the dupe colour
    // Which custom-award value control is shown.
    const bool& AwdSelVisible = awdSelVisible_;
    const bool& AwdValVisible = awdValVisible_;
    // The custom-award box's items after the blank one (item 1 "---", then award names).
    const std::vector<std::string>& AwardItems = awardItems_;
    // Choice boxes carry a blank first item (selection 0, "any") while this is true.
    const bool& BlankItems = blankItems_;
    const bool& BandBoxEnabled = bandBoxEnabled_;
    const bool& ModeBoxEnabled = modeBoxEnabled_;
    // Keys the operator typed into a field that did not take them (a choice box none of whose
    // choices begins with them), until he takes them back there or makes a choice in it; empty
    // when none. A QSO is neither posted nor saved while a field holds such keys: what was typed
    // (a report typed where a Tab too many took it) is not lost in silence.
    const std::array<std::string, kQsoFieldCount>& RefusedKeys = refusedKeys_;
    // The first field holding refused keys, -1 when none.
    int FirstRefusedKeys() const;

    // ---- the engine's writes ----
    void SetText(int field, const std::string& text);
    void SetSel(int field, int sel);
    // A date or time slot (fDate, fTime, fQslDate).
    void SetDateTime(int field, std::int32_t value);
    void SetDate(std::int32_t value) { SetDateTime(fDate, value); }
    void SetTime(std::int32_t value) { SetDateTime(fTime, value); }
    void SetQslDate(std::int32_t value) { SetDateTime(fQslDate, value); }
    void SetModified(int field, bool on) { modified_[static_cast<std::size_t>(field)] = on; }
    void SetEverModified(int field, bool on) { everModified_[static_cast<std::size_t>(field)] = on; }
    void SetCountryText(const std::string& text);
    void SetDirDist(const std::string& text);
    void SetCallIsDupe(bool on);
    void SetAwardControls(bool selVisible, bool valVisible);
    void SetAwardItems(const std::vector<std::string>& items);
    void SetBlankItems(bool on);
    void SetBoxesEnabled(bool band, bool mode);
    // The keys a field did not take (empty: none any more); ClearRefusedKeys for every field.
    void SetRefusedKeys(int field, const std::string& keys);
    void ClearRefusedKeys();
    // Something shown outside the slots changed (a TQsoShownItem).
    void Tell(int item) const
    {
        if (observer_)
            observer_(item);
    }

    // ---- the operator's edits: the value changes and both marks are set ----
    void Edit(int field, const std::string& text);
    void EditSel(int field, int sel);
    void EditDateTime(int field, std::int32_t value);
    // A date or time field holding text it cannot read.
    void EditUnreadable(int field);

    void ClearModified();
    bool AnyEverModified() const;

private:
    void Mark(int field);
    // A value changes, and the observer is told of it; an equal value is no change.
    template <class T>
    void Change(T& slot, const T& value, int item)
    {
        if (slot == value)
            return;
        slot = value;
        Tell(item);
    }
    // Two flags shown as one item: the observer is told once.
    void ChangeBoth(bool& first, bool& second, bool firstValue, bool secondValue, int item)
    {
        if (first == firstValue && second == secondValue)
            return;
        first = firstValue;
        second = secondValue;
        Tell(item);
    }

    std::array<std::string, kQsoFieldCount> text_{};
    std::array<int, kQsoFieldCount> sel_{};
    std::int32_t date_ = -1;
    std::int32_t time_ = -1;
    std::int32_t qslDate_ = -1;
    std::array<bool, kQsoFieldCount> unreadable_{};
    std::array<bool, kQsoFieldCount> modified_{};
    std::array<bool, kQsoFieldCount> everModified_{};
    std::string countryText_;
    std::string dirDist_;
    bool callIsDupe_ = false;
    bool awdSelVisible_ = false;
    bool awdValVisible_ = false;
    std::vector<std::string> awardItems_;
    bool blankItems_ = false;
    bool bandBoxEnabled_ = true;
    bool modeBoxEnabled_ = true;
    std::array<std::string, kQsoFieldCount> refusedKeys_{};
    TObserver observer_;
};

} // namespace korval
