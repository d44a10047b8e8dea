// The radio page: the radio model and its notes, its address, baud rate, port, polling and
// retries, the CW keying port and PTT delay, and the radio port's DTR and RTS lines.
#include "reference/windows/setup/setup_dialog.h"

#include <QCheckBox>
#include <QGridLayout>

#include <algorithm>

#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/popup_box.h"
#include "reference/windows/setup/setup_fields.h"

namespace korval {

// Builds the radio page and keeps the model's notes and default baud rate in step with the chosen
// model. Most fields are specs bound to offsets in C. The model choice and the Default box have
// handlers: RadioTypeChange looks up the model in RadioNotes, a table of pairs of notes text and
// baud rate indexed by the choice, and then calls SetRadioRate. When Default is ticked,
// SetRadioRate makes the baud field read-only and fills it from that table.
void TSetupDialog::BuildRadio(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    TRows rows(grid);
    // The model choice starts with no items; like the other handlers, its handler does nothing
    // while loading_ is set.
    Hardware_RadioType = Choice(page, "Hardware_RadioType", {});
    Hardware_RadioType->OnChange = [this](TCustomPopupBox*) {
        if (!loading_)
            RadioTypeChange();
    };
    // The notes are read-only, show 35 chars, and take no focus, so tabbing skips them.
    F_RadioNotes = ReadOnlyField(page, "F_RadioNotes", 35);
    F_RadioNotes->setFocusPolicy(Qt::NoFocus);
    rows.Add(page, "Radio", Hardware_RadioType, F_RadioNotes);
    const TFieldSpec address[] = {
        HexSpec("Hardware_RadioID", "Radio address (hex)", C::RadioAddressOffset, 2).Tip("Press F1 for values")};
    // The hex spec binds one byte and shows two hex digits.
    AddRows(pgRadio, page, rows, address);
    const TFieldSpec rate[] = {NumberSpec("Hardware_baudrate", "", bkU16, C::RadioBaudOffset, "99999", 0, 65535),
                               FlagSpec("hardware_defaultrate", "Default", C::RadioUseDefaultRateOffset)};
    // These are added with AddFields rather than AddRows so the rate and its Default box can share
    // one row; they come back in spec order.
    const std::vector<QWidget*> rateControls = AddFields(pgRadio, page, rate);
    Hardware_baudrate = static_cast<TOvcNumericField*>(rateControls[0]);
    hardware_defaultrate = static_cast<QCheckBox*>(rateControls[1]);
    // Default starts ticked, so the rate follows the model until the user unticks it.
    hardware_defaultrate->setChecked(true);
    // Qt emits clicked only on user clicks, not on setChecked, so the programmatic ticks here and
    // in RadioTypeChange do not run this slot; RadioTypeChange calls SetRadioRate itself.
    connect(hardware_defaultrate, &QCheckBox::clicked, this, [this] { SetRadioRate(); });
    rows.Add(page, "Baud rate", Hardware_baudrate, hardware_defaultrate);
    const TFieldSpec port[] = {
        ChoiceSpec("Hardware_RadioCOMPort", "COM port", bkSel, C::RadioComPortOffset, ComPorts),
        NumberSpec("Hardware_RadioPollRate", "Poll rate (ms)", bkU16, C::RadioPollIntervalOffset, "99999", 0, 65535),
        NumberSpec("Hardware_RadioMaxTries", "Maximum tries", bkU8, C::RadioRetriesOffset, "99", 1, 20),
        ChoiceSpec("hardware_cwport", "CW port", bkSel, C::CwKeyingInterfaceOffset,
                   {"None", "LPT1", "LPT2", "LPT3", "DTR on radio port", "RTS on radio port"}),
        NumberSpec("hardware_PTTDelay", "PTT delay (ms)", bkU8, C::CwPttDelayOffset, "99", 0, 99)};
    // The retry count is limited to 1 to 20, and the PTT delay to 0 to 99 ms.
    AddRows(pgRadio, page, rows, port);
    const TFieldSpec lines[] = {FlagSpec("Hardware_DTRHigh", "DTR High", C::RadioDtrOffset),
                                FlagSpec("Hardware_RTSHigh", "RTS High", C::RadioRtsOffset)};
    const std::vector<QWidget*> lineBoxes = AddFields(pgRadio, page, lines);
    // The DTR and RTS boxes share one captioned row.
    rows.Add(page, "Radio port lines", lineBoxes[0], lineBoxes[1]);
    StretchAfter(grid, rows.Row(), 3);
}

// ---- the model's notes and baud rate ----

void TSetupDialog::RadioTypeChange()
{
    // A missing selection (-1) is treated as the first model.
    const int index = std::max(0, Hardware_RadioType->GetItemIndex());
    // The index is capped at the last entry; with 10 entries, for example, index 12 uses entry 9's
    // notes.
    const std::string& notes = RadioNotes[static_cast<std::size_t>(std::min<int>(index, RadioNotes.size() - 1))].first;
    // Default is re-ticked only when the notes actually change, so reselecting a model with the
    // same notes keeps a rate the user typed.
    if (notes != F_RadioNotes->GetAsString()) {
        hardware_defaultrate->setChecked(true);
        F_RadioNotes->SetAsString(notes);
    }
    SetRadioRate();
}

void TSetupDialog::SetRadioRate()
{
    const bool useDefault = hardware_defaultrate->isChecked();
    // The options are copied, changed and set back as a whole.
    TOvcEntryFieldOptions options = Hardware_baudrate->Options();
    if (useDefault)
        options.Include(efoReadOnly);
    else
        options.Exclude(efoReadOnly);
    Hardware_baudrate->SetOptions(options);
    // The repaint makes the read-only change show at once.
    Hardware_baudrate->update();
    if (useDefault) {
        const int index = std::max(0, Hardware_RadioType->GetItemIndex());
        // Unlike RadioTypeChange, an index past the table's end is not capped here; it gives a
        // rate of 0.
        Hardware_baudrate->SetAsInteger(index < static_cast<int>(RadioNotes.size())
                                            ? RadioNotes[static_cast<std::size_t>(index)].second
                                            : 0);
    }
}

} // namespace korval
