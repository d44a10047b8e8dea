/*
 * Edits the contest settings kept in Config. The constructor builds the fields and fills them from
 * Config. OK validates the sequence number, writes every field back and accepts. EditContestMode
 * runs the dialog modally over the QSO window and, only when it was accepted, has the entry
 * refresh its serial number and dupe check. Cancel writes nothing, so the entry is left as it was.
 */
#include "exchange/windows/contest_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_spinner.h"
#include "logbook/config_record.h"
#include "logbook/configured_formats.h"
#include "logbook/qso_entry.h"
#include "logbook/windows/date_field_keys.h"
#include "logbook/windows/entry_field_error_dialog.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/qso_form.h"

namespace korval {

TContestDialog::TContestDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Contest Mode");
    auto* controller = new TOvcController(this);
    // Errors raised by the entry fields through the controller go to the shared error dialog, with
    // the sender, code and text as the field reported them.
    controller->OnError = [](QObject* sender, uint16_t code, const std::string& text) {
        ShowEntryFieldError(sender, code, text);
    };
    F_enabled = new QCheckBox("Contest Mode Enabled", this);
    F_enabled->setObjectName("F_enabled");
    auto* contest = new QGroupBox("Contest", this);
    F_Date = NewDateField(contest, "F_Date");
    F_Time = new TOvcPictureField(contest);
    F_Time->setObjectName("F_Time");
    F_Time->SetDataType(pftTime);
    F_Time->SetPictureMask(TimeFormatString());
    auto* keys = new TDateFieldKeys(this);
    keys->AddDate(F_Date);
    // F_Date is registered twice with the key helper: once on its own and once paired with F_Time.
    keys->AddDateTime(F_Date, F_Time);
    F_seqnr = new TOvcNumericField(contest);
    F_seqnr->setObjectName("F_seqnr");
    F_seqnr->SetDataType(nftWord);
    F_seqnr->SetPictureMask("99999");
    // The range 0..65535 fits the std::uint16_t that OKBtnClick casts the value into. 0 means no
    // sequence numbers, as the tooltip says.
    F_seqnr->SetRangeLo("0");
    F_seqnr->SetRangeHi("65535");
    F_seqnr->setToolTip("Set to 0 if no sequence numbers wanted");
    SeqSpinner = new TOvcSpinner(contest);
    SeqSpinner->SetFocusedControl(F_seqnr);
    FContest_Text = new TOvcSimpleField(contest);
    FContest_Text->setObjectName("FContest_Text");
    // The field's length follows the capacity TConfigRecord gives the contest exchange text, so
    // what is typed fits what Config stores.
    FContest_Text->SetMaxLength(static_cast<int>(TConfigRecord::ContestExchangeCapacity));
    auto* seq = new QHBoxLayout;
    seq->addWidget(F_seqnr);
    seq->addWidget(SeqSpinner);
    auto* fields = new QFormLayout(contest);
    fields->addRow("Date", F_Date);
    fields->addRow("Time", F_Time);
    fields->addRow("Next sequence\nnumber", seq);
    fields->addRow("Text to add to QSO  note", FContest_Text);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* l = new QVBoxLayout(this);
    l->addWidget(F_enabled);
    l->addWidget(contest);
    l->addLayout(buttons);

    // The fields are filled at construction, so each run of EditContestMode starts from the saved
    // settings rather than from an earlier dialog.
    F_enabled->setChecked(Config.ContestMode());
    ShowDay(F_Date, Config.ContestStartDate());
    F_Time->SetAsStTime(Config.ContestStartTime());
    F_seqnr->SetAsInteger(Config.ContestSerial());
    FContest_Text->SetAsString(Config.ContestExchange());
}

void TContestDialog::showEvent(QShowEvent* e)
{
    SetFormFont(this);
    QDialog::showEvent(e);
}

void TContestDialog::OKBtnClick()
{
    // A nonzero result means the sequence number failed validation. The dialog stays open and
    // Config is left untouched, because no setter has run yet.
    if (F_seqnr->ValidateContents(true) != 0)
        return;
    Config.SetContestMode(F_enabled->isChecked());
    Config.SetContestStartDate(FieldDay(F_Date));
    const std::int32_t t = F_Time->GetAsStTime();
    // A negative time from the field is stored as 0, so Config only ever receives a start time of
    // 0 or more.
    Config.SetContestStartTime(t < 0 ? 0 : t);
    Config.SetContestSerial(static_cast<std::uint16_t>(F_seqnr->GetAsInteger()));
    Config.SetContestExchange(FContest_Text->GetAsString());
    accept();
}

void EditContestMode(TQSOForm* qso)
{
    TContestDialog dlg(qso);
    // Cancel, or a null QSO window, leaves the entry alone. With a null window the dialog still
    // runs, only without a parent.
    if (dlg.exec() != QDialog::Accepted || !qso)
        return;
    // The serial number is shown again and the dupe check repeated after Config was written, so
    // both reflect the settings just accepted.
    qso->Entry().ShowSerialNumber();
    qso->Entry().CheckDupe();
}

} // namespace korval
