/*
 * CW parameters dialog. Each time it is shown, the values are read from Config into opened_ and
 * copied to shown_. Edits change shown_ and go straight to the Morse sender, so the operator hears
 * them at once. OK writes to Config only the values that differ from opened_, and on OK or Cancel
 * done sets the sender's timing back from the configuration. Measure starts a calibration that is
 * checked every 100 ms, and closing the dialog is refused until it ends. Tune keys the sender
 * until pressed again or until a single-shot timer stops it.
 */
#include "station/windows/morse_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "grids/windows/ovc_spinner.h"
#include "logbook/config_record.h"
#include "logbook/windows/form_placement.h"
#include "station/morse_sender.h"

namespace korval {

namespace {

constexpr int MinWpm = 5, MaxWpm = 60;
constexpr int MinWeight = 25, MaxWeight = 200;
constexpr int MinToneHz = 100, MaxToneHz = 3000;

// Read-only fields are doubles that take no focus; editable fields are long integers. The range is
// passed as text.
TOvcNumericField* NumberField(QWidget* parent, const char* name, const char* mask, int lo, int hi, bool readOnly)
{
    auto* f = new TOvcNumericField(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->SetDataType(readOnly ? nftDouble : nftLongInt);
    f->SetPictureMask(mask);
    f->SetRangeLo(std::to_string(lo));
    f->SetRangeHi(std::to_string(hi));
    if (readOnly) {
        TOvcEntryFieldOptions options = f->Options();
        options.Include(efoReadOnly);
        f->SetOptions(options);
        f->setFocusPolicy(Qt::NoFocus);
    }
    return f;
}

// A value the field holds within its range, else -1 (a value outside is never stored).
int InRange(TOvcNumericField* f)
{
    // Parses the range text on each call. For example, with F_wpm limited to 20, a typed 25 gives
    // -1 and the handler ignores it.
    const int v = f->GetAsInteger();
    return v >= std::stoi(f->GetRangeLo()) && v <= std::stoi(f->GetRangeHi()) ? v : -1;
}

} // namespace

TMorseDialog::TMorseDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MorseDialog"));
    setWindowTitle(QStringLiteral("CW Parameters"));
    controller_ = new TOvcController(this);
    auto* grid = new QGridLayout;
    F_speed = NumberField(this, "F_speed", "99", MinWpm, MaxWpm, false);
    F_wpm = NumberField(this, "F_wpm", "99", MinWpm, MaxWpm, false);
    F_weight = NumberField(this, "F_weight", "999", MinWeight, MaxWeight, false);
    F_Tone = NumberField(this, "F_Tone", "9999", MinToneHz, MaxToneHz, false);
    F_wpm_calc = NumberField(this, "F_wpm_calc", "99", 0, 999, true);
    F_measured = NumberField(this, "F_measured", "99.9", 0, 999, true);
    // Rows with a change handler get a spinner; the two read-only rows, whose handler is null, get
    // none.
    struct Row {
        const char* label;
        TOvcNumericField* field;
        void (TMorseDialog::*change)();
    };
    const Row rows[] = {{"Char WPM", F_speed, &TMorseDialog::F_speedChange},
                        {"Spacing WPM", F_wpm, &TMorseDialog::F_wpmChange},
                        {"Weight", F_weight, &TMorseDialog::F_weightChange},
                        {"Tone Hz", F_Tone, &TMorseDialog::F_ToneChange},
                        {"WPM", F_wpm_calc, nullptr},
                        {"Measured", F_measured, nullptr}};
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), this), r, 0);
        grid->addWidget(row.field, r, 1);
        if (row.change) {
            auto* spin = new TOvcSpinner(this);
            spin->setObjectName(row.field->objectName() + QStringLiteral("Spin"));
            spin->SetFocusedControl(row.field);
            auto change = row.change;
            // Both the spinner and the field's own change call the same handler, which reads the
            // field and ignores a value that has not changed.
            spin->OnClick = [this, change](QObject*, TOvcSpinState, double, bool) { (this->*change)(); };
            row.field->OnChange = [this, change](QObject*) { (this->*change)(); };
            grid->addWidget(spin, r, 2);
        }
        ++r;
    }
    F_SideTone = new QCheckBox(QStringLiteral("SideTone"), this);
    F_Marquee = new QCheckBox(QStringLiteral("Marquee"), this);
    F_Immediate = new QCheckBox(QStringLiteral("Immediate"), this);
    F_ShowFunc = new QCheckBox(QStringLiteral("Show function keys"), this);
    int c = 0;
    // The four checkboxes fill column 3, rows 0 through 3.
    for (auto [box, name, click] : {std::tuple{F_SideTone, "F_SideTone", &TMorseDialog::F_SideToneClick},
                                    std::tuple{F_Marquee, "F_Marquee", &TMorseDialog::F_MarqueeClick},
                                    std::tuple{F_Immediate, "F_Immediate", &TMorseDialog::F_ImmediateClick},
                                    std::tuple{F_ShowFunc, "F_ShowFunc", &TMorseDialog::F_ShowFuncClick}}) {
        box->setObjectName(QString::fromLatin1(name));
        connect(box, &QCheckBox::clicked, this, [this, click] { (this->*click)(); });
        grid->addWidget(box, c++, 3);
    }
    CalibrateBtn = new QPushButton(QStringLiteral("&Measure"), this);
    TuneBtn = new QPushButton(QStringLiteral("&Tune"), this);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CalibrateBtn->setObjectName(QStringLiteral("CalibrateBtn"));
    TuneBtn->setObjectName(QStringLiteral("TuneBtn"));
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OkBtn->setDefault(true);
    // No button becomes default on focus, so Enter presses OK.
    for (QPushButton* b : {CalibrateBtn, TuneBtn, OkBtn, CancelBtn})
        b->setAutoDefault(false);
    connect(CalibrateBtn, &QPushButton::clicked, this, &TMorseDialog::CalibrateBtnClick);
    connect(TuneBtn, &QPushButton::clicked, this, &TMorseDialog::TuneBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CalibrateBtn, TuneBtn, OkBtn, CancelBtn})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Limits how long Tune keeps the key down.
    tuneLimit_ = new QTimer(this);
    tuneLimit_->setSingleShot(true);
    tuneLimit_->setInterval(DefaultTuneLimitMs);
    connect(tuneLimit_, &QTimer::timeout, this, &TMorseDialog::StopTuning);
    measure_ = new QTimer(this);
    // Polls the calibration every 100 ms.
    measure_->setInterval(100);
    connect(measure_, &QTimer::timeout, this, &TMorseDialog::CheckMeasurement);
}

TMorseDialog::~TMorseDialog()
{
    // Releases the key if tuning is still on.
    StopTuning();
}

void TMorseDialog::SetTuneLimitMs(int ms)
{
    tuneLimit_->setInterval(ms);
}

void TMorseDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QFont f = font();
    // On every show the font is applied again and the fields are refilled from Config, so
    // unconfirmed edits from an earlier showing are dropped.
    ApplyConfiguredFont(f, 1);
    setFont(f);
    FillFields();
}

void TMorseDialog::FillFields()
{
    // While filling_ is set, the change handlers ignore the values being written into the fields.
    filling_ = true;
    opened_.charWpm = Config.CwCharWpm();
    opened_.spacingWpm = Config.CwSpacingWpm();
    opened_.weight = Config.CwWeight();
    opened_.toneHz = Config.CwSideToneHz();
    opened_.sideTone = Config.CwSideTone();
    opened_.echo = Config.CwEcho();
    opened_.immediate = Config.CwImmediate();
    opened_.showKeys = Config.CwShowFunctionKeys() != 0;
    shown_ = opened_;
    F_speed->SetRangeHi(std::to_string(MaxWpm));
    F_speed->SetAsInteger(shown_.charWpm);
    // Spacing WPM is limited to the character WPM but never below MinWpm. For example, a
    // configured character speed of 3 still allows up to 5.
    F_wpm->SetRangeHi(std::to_string(std::max(MinWpm, shown_.charWpm)));
    F_wpm->SetAsInteger(shown_.spacingWpm);
    F_weight->SetAsInteger(shown_.weight);
    F_Tone->SetAsInteger(shown_.toneHz);
    F_measured->SetAsFloat(0);
    F_SideTone->setChecked(shown_.sideTone);
    F_Marquee->setChecked(shown_.echo);
    F_Immediate->setChecked(shown_.immediate);
    F_ShowFunc->setChecked(shown_.showKeys);
    // Tune is disabled when the keying interface setting is 1.
    TuneBtn->setEnabled(Config.CwKeyingInterface() != 1);
    filling_ = false;
    RefreshSpeeds();
}

void TMorseDialog::SendShown()
{
    // Without a sender nothing is sent, and nothing is reported.
    TMorseSender* sender = MorseSender();
    if (!sender)
        return;
    // Starts from the configured settings, so any setting this dialog does not set keeps its
    // configured value.
    TMorseSettings s = MorseSettingsFromConfig();
    s.charWpm = shown_.charWpm;
    s.spacingWpm = shown_.spacingWpm;
    s.weight = shown_.weight;
    s.toneHz = shown_.toneHz;
    s.sideTone = shown_.sideTone;
    s.immediate = shown_.immediate;
    sender->SetTiming(s);
}

void TMorseDialog::WriteChanges()
{
    // Calls the setter through the member pointer only when the value changed, so unchanged values
    // are never written.
    auto take = [](const auto& edited, const auto& opened, auto set) {
        if (edited != opened)
            (Config.*set)(edited);
    };
    take(shown_.charWpm, opened_.charWpm, &TConfigRecord::SetCwCharWpm);
    take(shown_.spacingWpm, opened_.spacingWpm, &TConfigRecord::SetCwSpacingWpm);
    take(shown_.weight, opened_.weight, &TConfigRecord::SetCwWeight);
    take(shown_.toneHz, opened_.toneHz, &TConfigRecord::SetCwSideToneHz);
    take(shown_.sideTone, opened_.sideTone, &TConfigRecord::SetCwSideTone);
    take(shown_.echo, opened_.echo, &TConfigRecord::SetCwEcho);
    take(shown_.immediate, opened_.immediate, &TConfigRecord::SetCwImmediate);
    // showKeys is stored in Config as 1 or 0.
    if (shown_.showKeys != opened_.showKeys)
        Config.SetCwShowFunctionKeys(shown_.showKeys ? 1 : 0);
}

void TMorseDialog::RefreshSpeeds()
{
    filling_ = true;
    // The field is rewritten only when it differs, for example after lowering the character WPM
    // pulled the spacing down.
    if (F_wpm->GetAsInteger() != shown_.spacingWpm)
        F_wpm->SetAsInteger(shown_.spacingWpm);
    SendShown();
    TMorseTiming t;
    // With a sender, the effective WPM comes from its timing after SendShown; otherwise it is
    // computed locally from the shown values.
    if (const TMorseSender* sender = MorseSender())
        t = sender->Timing();
    else
        ComputeMorseTiming(shown_.charWpm, shown_.spacingWpm, shown_.weight, t);
    F_wpm_calc->SetAsFloat(t.EffectiveWpm);
    filling_ = false;
}

void TMorseDialog::F_speedChange()
{
    const int v = InRange(F_speed);
    if (filling_ || v < 0 || v == shown_.charWpm)
        return;
    shown_.charWpm = v;
    // Lowering the character speed also lowers the spacing limit and the spacing. For example,
    // with char 20 and spacing 18, setting char to 15 gives spacing 15 with a limit of 15. Raising
    // the character speed leaves the spacing where it is.
    F_wpm->SetRangeHi(std::to_string(v));
    if (v < shown_.spacingWpm)
        shown_.spacingWpm = v;
    RefreshSpeeds();
}

void TMorseDialog::F_wpmChange()
{
    const int v = InRange(F_wpm);
    if (filling_ || v < 0 || v == shown_.spacingWpm)
        return;
    shown_.spacingWpm = v;
    RefreshSpeeds();
}

void TMorseDialog::F_weightChange()
{
    const int v = InRange(F_weight);
    if (filling_ || v < 0 || v == shown_.weight)
        return;
    shown_.weight = v;
    RefreshSpeeds();
}

void TMorseDialog::F_ToneChange()
{
    const int v = InRange(F_Tone);
    // Tone does not affect timing, so it skips the speed refresh and is sent directly.
    if (filling_ || v < 0)
        return;
    shown_.toneHz = v;
    SendShown();
}

void TMorseDialog::F_MarqueeClick()
{
    // At least one of Marquee and Immediate stays checked: clearing one checks the other.
    // setChecked does not emit clicked, so this cannot loop.
    shown_.echo = F_Marquee->isChecked();
    if (!F_Marquee->isChecked()) {
        // Held text must be seen somewhere: without the marquee, typing goes out at once.
        F_Immediate->setChecked(true);
        shown_.immediate = true;
    }
    SendShown();
}

void TMorseDialog::F_ImmediateClick()
{
    shown_.immediate = F_Immediate->isChecked();
    if (!F_Immediate->isChecked()) {
        F_Marquee->setChecked(true);
        shown_.echo = true;
    }
    SendShown();
}

void TMorseDialog::F_SideToneClick()
{
    shown_.sideTone = F_SideTone->isChecked();
    SendShown();
}

void TMorseDialog::F_ShowFuncClick()
{
    // Not sent to the sender; it reaches Config only on OK.
    shown_.showKeys = F_ShowFunc->isChecked();
}

bool TMorseDialog::Measuring() const
{
    // Measuring is read from the Measure button, which stays disabled while a calibration runs.
    return !CalibrateBtn->isEnabled();
}

void TMorseDialog::CalibrateBtnClick()
{
    TMorseSender* sender = MorseSender();
    if (!sender)
        return;
    // The button stays disabled until CheckMeasurement sees the calibration end.
    CalibrateBtn->setEnabled(false);
    F_measured->SetAsFloat(0);
    sender->Calibrate();
    measure_->start();
}

void TMorseDialog::CheckMeasurement()
{
    const TMorseSender* sender = MorseSender();
    // While the sender is still calibrating, the check waits for the next tick; a missing sender
    // ends the measurement with 0.
    if (sender && sender->Calibrating())
        return;
    measure_->stop();
    const std::int32_t ms = sender ? sender->MeasuredMs() : 0;
    // A measurement of no time at all shows 0 rather than dividing by it.
    F_measured->SetAsFloat(ms > 0 ? 120000.0 / ms : 0.0);
    CalibrateBtn->setEnabled(true);
}

void TMorseDialog::TuneBtnClick()
{
    TMorseSender* sender = MorseSender();
    // A second press stops tuning even when there is no sender, because tuning_ is checked before
    // the sender.
    if (tuning_) {
        StopTuning();
        return;
    }
    if (!sender)
        return;
    tuning_ = true;
    TuneBtn->setText(QStringLiteral("&Stop"));
    sender->SetKey(true);
    // The limit timer ends tuning after DefaultTuneLimitMs, or after the interval set by
    // SetTuneLimitMs.
    tuneLimit_->start();
}

void TMorseDialog::StopTuning()
{
    // Returns at once when not tuning, so the destructor, done and closeEvent can all call it.
    if (!tuning_)
        return;
    tuning_ = false;
    tuneLimit_->stop();
    TuneBtn->setText(QStringLiteral("&Tune"));
    if (TMorseSender* sender = MorseSender())
        sender->SetKey(false);
}

void TMorseDialog::done(int result)
{
    // While measuring, OK and Cancel do nothing and the dialog stays open.
    if (Measuring())
        return; // the measurement must finish first
    StopTuning();
    if (result == QDialog::Accepted)
        WriteChanges();
    // The sender keys by the configuration again: the confirmed settings, or those of before.
    if (TMorseSender* sender = MorseSender())
        sender->SetTiming();
    QDialog::done(result);
}

void TMorseDialog::closeEvent(QCloseEvent* e)
{
    // Closing the window is refused while a measurement runs.
    if (Measuring()) {
        e->ignore();
        return;
    }
    StopTuning();
    QDialog::closeEvent(e);
}

} // namespace korval
