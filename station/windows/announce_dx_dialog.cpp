/*
 * Dialog that collects the call, frequency, QSX frequency and remarks of a spot announcement,
 * filled from a TAnnouncement when it opens. Result reads the fields back into that struct, with
 * the call trimmed and upper-cased and the remarks trimmed. accept keeps the dialog open until the
 * call is set, the frequency is above zero, and each non-zero frequency falls in a band.
 */
#include "station/windows/announce_dx_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/windows/ovc_base_field.h"
#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "logbook/bands_modes.h"
#include "base/string_utils.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {
// Both frequency fields share this setup: a double field with two decimals, limited to 0 through
// 9999999 kHz.
TOvcNumericField* FrequencyField(QWidget* parent, const char* name)
{
    auto* f = new TOvcNumericField(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->SetDataType(nftDouble);
    f->SetPictureMask("#######.##");
    f->SetRangeLo("0");
    f->SetRangeHi("9999999");
    return f;
}
} // namespace

TAnnounceDXDialog::TAnnounceDXDialog(const TAnnouncement& prefill, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AnnounceDXDialog"));
    setWindowTitle(QStringLiteral("Announce DX"));
    // The controller is parented to the dialog and is not kept in a member.
    new TOvcController(this);
    F_call = new TOvcSimpleField(this);
    F_call->setObjectName(QStringLiteral("F_call"));
    F_call->SetMaxLength(12);
    F_call->SetAsString(prefill.call);
    F_AVFO = FrequencyField(this, "F_AVFO");
    F_AVFO->SetAsFloat(prefill.kHz);
    F_BVFO = FrequencyField(this, "F_BVFO");
    F_BVFO->SetAsFloat(prefill.qsxKHz);
    F_Remarks = new TOvcSimpleField(this);
    F_Remarks->setObjectName(QStringLiteral("F_Remarks"));
    F_Remarks->SetMaxLength(30);
    F_Remarks->SetAsString(prefill.remarks);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Callsign"), F_call);
    form->addRow(QStringLiteral("Frequency"), F_AVFO);
    form->addRow(QStringLiteral("QSX frequency"), F_BVFO);
    form->addRow(QStringLiteral("Remarks"), F_Remarks);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
}

// Result runs no checks of its own; accept is where the values are checked.
TAnnouncement TAnnounceDXDialog::Result()
{
    return {UpperAscii(TrimSpaces(F_call->GetAsString())), F_AVFO->GetAsFloat(), F_BVFO->GetAsFloat(),
            TrimSpaces(F_Remarks->GetAsString())};
}

void TAnnounceDXDialog::accept()
{
    // When TypedValuesComplete fails, accept returns at once and the dialog stays open.
    if (!TypedValuesComplete(this))
        return;
    const TAnnouncement a = Result();
    if (a.call.empty()) {
        MessageDlg("A spot needs the call of the DX station", TMsgDlgType::mtWarning, mbOK);
        F_call->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Written as !(kHz > 0) so that zero, negative values and NaN are all rejected.
    if (!(a.kHz > 0)) {
        MessageDlg("A spot needs the frequency of the DX station in kHz (14023.5 for 14.0235 MHz)",
                   TMsgDlgType::mtWarning, mbOK);
        F_AVFO->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A frequency in no band is a typing slip (a lost decimal point, MHz for kHz); the cluster
    // would pass it on to everyone.
    for (const auto& [kHz, field] : {std::pair{a.kHz, F_AVFO}, std::pair{a.qsxKHz, F_BVFO}}) {
        // A QSX frequency of 0 means none and skips the band check. A band number of 0 from
        // BandFromFrequency counts as no band. The main frequency is checked before the QSX one.
        if (kHz != 0 && BandFromFrequency(kHz) == 0) {
            MessageDlg("This frequency lies in no band of the band table: a spot needs the frequency in kHz "
                       "(14023.5 for 14.0235 MHz)",
                       TMsgDlgType::mtWarning, mbOK);
            // Focus goes to the field whose value failed, so the operator can correct it at once.
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The dialog closes as Accepted only after every check has passed.
    QDialog::accept();
}

} // namespace korval
