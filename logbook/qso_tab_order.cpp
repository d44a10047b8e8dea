#include "logbook/qso_tab_order.h"

#include <charconv>
#include <string>

#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/qso_fields.h"
#include "logbook/qso_record.h"

namespace korval {

std::optional<TQsoTabOrder::TReading> TQsoTabOrder::Begin(bool realTime, bool radioRuns, bool ignoreMode)
{
    held_ = false;
    std::optional<TReading> reading;
    reading.swap(heldReading_);
    Apply(realTime, radioRuns, ignoreMode);
    return reading;
}

void TQsoTabOrder::RadioChanged(bool realTime, bool radioRuns, bool ignoreMode, bool typing)
{
    // The same radio with the mode ignored or followed is the operator's own choice, taken at
    // once; a radio lost or found waits for the end of the QSO being typed.
    if (realTime && typing && radioRuns != radioRuns_)
        return;
    Apply(realTime, radioRuns, ignoreMode);
}

void TQsoTabOrder::Release()
{
    held_ = false;
    heldReading_.reset();
}

void TQsoTabOrder::Apply(bool realTime, bool radioRuns, bool ignoreMode)
{
    radioRuns_ = radioRuns;
    holds_ = realTime && radioRuns;
    // Without a radio there is no frequency to keep.
    if (!radioRuns)
        kHz_ = 0;
    fields_.SetBoxesEnabled(!holds_, !holds_ || ignoreMode);
}

bool TQsoTabOrder::TabStop(int field) const
{
    if ((field == fBand || field == fMode) && holds_)
        return false;
    return !(field >= fPrefix && field <= fSat && Config.FieldDisabled(field));
}

int TQsoTabOrder::FirstStopFrom(int field) const
{
    while (field <= fSat && !TabStop(field))
        ++field;
    return field;
}

void TQsoTabOrder::KeepRadioFrequency(TQsoRecord& rec) const
{
    if (kHz_ <= 0 || BandFromFrequency(kHz_) != rec.Band)
        return;
    const std::string note(NoteText(rec.Note));
    if (note.rfind("Freq=", 0) == 0 || note.find("|Freq=") != std::string::npos)
        return;
    // MHz with six decimals (1 Hz), whatever the locale.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, kHz_ / 1000.0, std::chars_format::fixed, 6);
    const std::string line = "Freq=" + std::string(buf, r.ptr);
    SetQsoNote(rec, note.empty() ? line : line + "|" + note);
}

bool TQsoTabOrder::Reading(int mode, double kHz)
{
    if (held_) {
        heldReading_.emplace(mode, kHz);
        return false;
    }
    kHz_ = kHz;
    return true;
}

} // namespace korval
