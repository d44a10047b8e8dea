/*
 * TRotatorControl owns one TRotator engine and its settings, reached through RotatorControl()'s
 * single static instance, and serves as the engine's host. As host it supplies the selected band,
 * puts status texts in the window caption and warns when opening fails. Before each open and each
 * turn it reloads the settings. Offset, correction and band rules come from a visible
 * TRotateForm's working copy rather than from the configuration. TRotateForm loads opened_ from
 * Config, edits working_ through its fields and its band and rule wheels, and on OK writes only
 * what differs from opened_. The control holds the form in a QPointer, so a form deleted on close
 * reads as null there.
 */
#include "station/windows/rotate_form.h"

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/form_placement.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "station/windows/radio_fields.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace korval {

namespace {

// Order matters: wheel selection n stands for rule n - 1, so ShowBand maps rules 0..3 to
// selections 1..4 and StoreRule maps them back.
const char* const RuleNames[] = {"Disabled", "Normal", "With Offset", "Reverse"};

TOvcNumericField* DegreesField(QWidget* parent, const char* name, const char* lo, const char* hi)
{
    // Whole degrees through a four-digit mask, with lo and hi given as range texts.
    return NumberField(parent, name, nftLongInt, "####", lo, hi);
}

} // namespace

// ---- TRotatorControl ----

TRotatorControl::TRotatorControl() : rotator_(settings_, *this) {}

TRotatorControl::~TRotatorControl()
{
    // A form already deleted on close reads as null through the QPointer, and deleting null does
    // nothing.
    delete form_.data();  // it works on this control
}

TRotatorControl& RotatorControl()
{
    // Built on the first call and shared by every caller from then on.
    static TRotatorControl control;
    return control;
}

void TRotatorControl::ReadSettings()
{
    // Kind and port always come from the configuration, even while the window is open; only
    // offsets and rules follow the window.
    settings_.type = Config.RotatorKind();
    settings_.comPort = Config.RotatorPort();
    // The rotator window open: the turns follow what it shows, confirmed or not.
    if (form_ && form_->isVisible()) {
        settings_.extraOffset = form_->Shown().extraOffset;
        settings_.correction = form_->Shown().correction;
        settings_.rules = form_->Shown().rules;
        return;
    }
    settings_.extraOffset = Config.RotatorOffset();
    settings_.correction = Config.RotatorCorrection();
    // All 16 entries, bands 0..15, are copied, including band 0, which the window never selects
    // because ShowBand clamps to 1..BandCount.
    for (int band = 0; band <= 15; ++band)
        settings_.rules[static_cast<std::size_t>(band)] = Config.RotatorRule(band);
}

void TRotatorControl::OpenRotator()
{
    // Closing first makes the engine reopen with freshly read settings, since kind and port may
    // have changed.
    if (rotator_.IsOpen())
        rotator_.CloseRotator();
    ReadSettings();
    rotator_.OpenRotator();
}

void TRotatorControl::CloseRotator() { rotator_.CloseRotator(); }

void TRotatorControl::SetRotatorAzimuth(std::int32_t azimuth)
{
    // The field shows the heading first; ReadSettings then picks up any unconfirmed edits of a
    // visible window before the turn.
    if (form_)
        form_->F_Heading->SetAsInteger(azimuth);
    ReadSettings();
    rotator_.TurnRotator(azimuth);
}

void TRotatorControl::StopRotator() { rotator_.StopRotator(); }

TRotateForm* TRotatorControl::ShowRotateForm(QWidget* parent)
{
    // A window closed a moment ago (its deletion still to come) is not shown again with the
    // edits that were dropped: a new one starts from the configuration.
    if (form_ && !form_->isVisible()) {
        form_->deleteLater();
        form_ = nullptr;
    }
    if (!form_) {
        form_ = new TRotateForm(*this, parent);
        // Closing by OK, Cancel or the frame deletes the form and nulls form_, so the next call
        // builds a new form from the configuration.
        form_->setAttribute(Qt::WA_DeleteOnClose);
    }
    form_->show();
    form_->raise();
    form_->activateWindow();
    return form_;
}

// Without a BandSource the engine is told band 0, which the header describes as none.
int TRotatorControl::SelectedBand() const { return BandSource ? BandSource() : 0; }

void TRotatorControl::ReportRotator(const std::string& text)
{
    status_ = text;
    // Texts starting with '!' also beep, and every text, even an empty one, replaces the caption
    // of an existing window after conversion from Windows-1252.
    if (!text.empty() && text[0] == '!')
        QApplication::beep();
    if (form_)
        form_->setWindowTitle(FromWin1252(text));
}

void TRotatorControl::OpenFailed() { MessageDlg(RotatorOpenFailedText, TMsgDlgType::mtWarning, mbOK); }

// ---- TRotateForm ----

TRotateForm::TRotateForm(TRotatorControl& control, QWidget* parent) : QDialog(parent), control_(control)
{
    setObjectName("RotateForm");
    setWindowTitle("Rotator Control");
    controller_ = new TOvcController(this);
    // opened_ keeps the configuration as it was at open time, so WriteChanges writes only what the
    // operator changed.
    opened_.extraOffset = Config.RotatorOffset();
    opened_.correction = Config.RotatorCorrection();
    for (int band = 0; band <= 15; ++band)
        opened_.rules[static_cast<std::size_t>(band)] = Config.RotatorRule(band);
    working_ = opened_;

    F_Heading = DegreesField(this, "F_Heading", "0", "360");
    F_Corr = DegreesField(this, "F_Corr", "-30", "30");
    F_offset = DegreesField(this, "F_offset", "-360", "360");
    F_Band = new TWheelx(this);
    F_Band->setObjectName("F_Band");
    // Bands are listed from 1, so wheel selection n is band n, which ShowBand and the band wheel's
    // OnChange rely on.
    for (int band = 1; band <= BandCount; ++band)
        F_Band->GetItems().Add(BandName(band));
    F_Status = new TWheelx(this);
    F_Status->setObjectName("F_Status");
    for (const char* rule : RuleNames)
        F_Status->GetItems().Add(rule);
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    Btn_rotate = button("Btn_rotate", "Rotate");
    Btn_Stop = button("Btn_Stop", "Stop");
    Button1 = button("Button1", "OK");
    Button2 = button("Button2", "Cancel");

    auto* g = new QGridLayout;
    int row = 0;
    // Each call puts a label in column 0 and the widget in column 1 on the next row; Rotate and
    // Stop sit in column 2 beside the first two rows.
    auto add = [&](const char* label, QWidget* w) {
        g->addWidget(new QLabel(label, this), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("Heading", F_Heading);
    g->addWidget(Btn_rotate, 0, 2);
    g->addWidget(Btn_Stop, 1, 2);
    add("Correc.", F_Corr);
    add("Offset", F_offset);
    add("Band", F_Band);
    add("Status", F_Status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);

    F_Corr->SetAsInteger(working_.correction);
    F_offset->SetAsInteger(working_.extraOffset);
    ShowBand(1);
    F_Band->OnChange = [this](TCustomPopupBox*) {
        // showing_ is set while ShowBand moves the wheels. Example, going from band 3 to band 5:
        // StoreRule saves band 3's rule, then ShowBand(5) sets the status wheel, and that change
        // is ignored rather than stored into band 5.
        if (showing_)
            return;
        StoreRule();
        ShowBand(F_Band->GetSelection());
    };
    F_Status->OnChange = [this](TCustomPopupBox*) {
        if (!showing_)
            StoreRule();
    };
    connect(Btn_rotate, &QPushButton::clicked, this, [this] {
        // The typed offsets go into working_ before the turn, so ReadSettings reads them through
        // Shown().
        StoreOffsets();
        control_.SetRotatorAzimuth(F_Heading->GetAsInteger());
    });
    connect(Btn_Stop, &QPushButton::clicked, this, [this] {
        StoreOffsets();
        control_.StopRotator();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        StoreOffsets();
        WriteChanges();
        accept();
    });
    // working_ edits are dropped with the form, and the configuration is left as it was.
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

TRotateForm::~TRotateForm() = default;

void TRotateForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    SetFormFont(this);
    // Runs on every show, not only the first.
    KeepFormOnScreen(this);
}

void TRotateForm::ShowBand(int band)
{
    band_ = std::clamp(band, 1, BandCount);
    showing_ = true;
    F_Band->SetSelection(band_);
    const std::uint8_t rule = working_.rules[static_cast<std::size_t>(band_)];
    // A rule above 3 shows as selection 1 ("Disabled"); for example, rule 2 shows as "With
    // Offset".
    F_Status->SetSelection(rule < 4 ? rule + 1 : 1);
    showing_ = false;
}

void TRotateForm::StoreRule()
{
    const int selection = F_Status->GetSelection();
    // A selection outside 1..4, such as 0, is stored as rule 0.
    working_.rules[static_cast<std::size_t>(band_)] =
        static_cast<std::uint8_t>(selection >= 1 && selection <= 4 ? selection - 1 : 0);
}

void TRotateForm::StoreOffsets()
{
    // The clamps repeat the field ranges; for example, a correction of 45 is stored as 30.
    working_.correction = std::clamp<std::int32_t>(F_Corr->GetAsInteger(), -30, 30);
    working_.extraOffset = std::clamp<std::int32_t>(F_offset->GetAsInteger(), -360, 360);
}

void TRotateForm::WriteChanges()
{
    if (working_.correction != opened_.correction)
        Config.SetRotatorCorrection(working_.correction);
    if (working_.extraOffset != opened_.extraOffset)
        Config.SetRotatorOffset(working_.extraOffset);
    // Each of the 16 bands is compared, and only changed rules are written.
    for (int band = 0; band <= 15; ++band) {
        const auto i = static_cast<std::size_t>(band);
        if (working_.rules[i] != opened_.rules[i])
            Config.SetRotatorRule(band, working_.rules[i]);
    }
}

} // namespace korval
