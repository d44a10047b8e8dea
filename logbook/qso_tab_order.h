#pragma once
// The QSO window's Tab order and the radio's hold on the QSO being typed.
//
// Every field of the window has a Tab stop unless the operator left it out (Log > Disable
// Fields), or the radio sets it: in real-time entry with a radio running the band box follows the
// radio, and so does the mode box unless "Ignore Mode in real-time" is checked; then neither takes
// a Tab stop, and only the mode box can be chosen (when the mode is ignored).
//
// What the radio holds is fixed as an entry begins and stays until that QSO is logged or given
// up: the operator types a QSO blind, counting his Tabs, so a radio lost or found meanwhile (a
// cable pulled, a radio that stops answering, Radio > Start Radio) must not change which field
// his next Tab reaches. It is taken at once while nothing of the entry has been typed, and the
// operator's own "Ignore Mode in real-time" is taken at once always.
//
// The radio's readings go to the entry as they come, except while a real-time QSO whose post was
// refused is being mended: it stays as it was at its Return (band, mode, the radio's frequency),
// and the last reading meanwhile is for the QSO after it.
#include <optional>
#include <utility>

namespace korval {

class TQsoFields;
struct TQsoRecord;

class TQsoTabOrder {
public:
    // A reading of the radio: its mode and frequency (kHz).
    using TReading = std::pair<int, double>;

    // fields must outlive this object; the band and mode boxes' enabled state is written there.
    explicit TQsoTabOrder(TQsoFields& fields) : fields_(fields) {}

    // An entry begins (fresh, or the next one after a post), or the window leaves the entries
    // (realTime false): the hold follows the radio as it is now. Returns the reading held back
    // while the QSO before was mended, which is this entry's.
    std::optional<TReading> Begin(bool realTime, bool radioRuns, bool ignoreMode);
    // The radio started or stopped, or "Ignore Mode in real-time" changed. typing: the operator
    // has typed some of the entry (it is a QSO being typed).
    void RadioChanged(bool realTime, bool radioRuns, bool ignoreMode, bool typing);
    // The window leaves real-time entry: nothing is held after a refusal any more.
    void Release();

    // The field (a TQsoFieldId) has a Tab stop.
    bool TabStop(int field) const;
    // The first field from field on (up to the satellite box) that Tab reaches.
    int FirstStopFrom(int field) const;
    // The radio sets the band (and the mode) of this entry.
    bool RadioHolds() const { return holds_; }

    // A reading of the radio in real-time entry: true when it is for the entry now; false while
    // a refused QSO is held (the reading waits for the next QSO).
    bool Reading(int mode, double kHz);
    // The radio's last frequency for this QSO, kHz; 0 when there is none (no radio, or the radio
    // went before the QSO was begun).
    double KHz() const { return kHz_; }
    // A real-time QSO keeps the frequency the radio gave for its band as the "Freq=" line of its
    // note, as an import keeps a file's FREQ, for the export and the reports; also when the radio
    // went while the QSO was typed.
    void KeepRadioFrequency(TQsoRecord& rec) const;
    // A real-time post was refused: the QSO is held as it stands until it is posted or given up.
    void HoldAfterRefusal() { held_ = true; }
    bool HeldAfterRefusal() const { return held_; }

private:
    void Apply(bool realTime, bool radioRuns, bool ignoreMode);

    TQsoFields& fields_;
    bool holds_ = false;     // the radio holds band and mode of this entry
    bool radioRuns_ = false; // the radio ran when the hold was fixed
    bool held_ = false;      // HeldAfterRefusal
    std::optional<TReading> heldReading_;
    double kHz_ = 0;
};

} // namespace korval
