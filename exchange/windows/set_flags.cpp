/*
 * Lets the operator pick one award flag and one action, applies that action to the flags of the
 * whole log's QSOs, and shows how many flags changed. OpenSetFlags first asks the entry to begin a
 * log change and runs the dialog modally only if it agrees. Each Change click calls
 * ChangeAwardFlags on the entry's log and, when anything changed, reports it to the entry.
 */
#include "exchange/windows/set_flags.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "exchange/award_flags.h"
#include "grids/windows/popup_box.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/qso_form.h"

namespace korval {

TSetFlags::TSetFlags(TQSOForm* qso) : QDialog(qso), qso_(qso)
{
    setWindowTitle("Change award flags");
    F_award = new TWheelx(this);
    F_award->setObjectName("F_award");
    // Names are listed in AwardFlagNames order, and OKBtnClick reads the selection as 1-based into
    // that list, so selection 1 is the first name.
    for (const TAwardFlagName& a : AwardFlagNames)
        F_award->GetItems().Add(a.name);
    F_award->SetSelection(1);
    F_action = new TWheelx(this);
    F_action->setObjectName("F_action");
    // The action names are captions: "&&" in them stands for one "&" ("Clear Subm & Checked").
    for (std::string a : AwardFlagActionNames) {
        // Each pass erases the first '&' of a pair and resumes after the kept one, so "A && B"
        // becomes "A & B" and "&&&&" becomes "&&".
        for (std::size_t at = a.find("&&"); at != std::string::npos; at = a.find("&&", at + 1))
            a.erase(at, 1);
        F_action->GetItems().Add(a);
    }
    F_action->SetSelection(1);
    F_Count = new QLabel("0", this);
    F_Count->setObjectName("F_Count");
    BtnOK = new QPushButton("Change", this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton("Close", this);
    BtnCancel->setObjectName("BtnCancel");
    connect(BtnOK, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow("Award", F_award);
    form->addRow("Action", F_action);
    form->addRow("Flags Changed", F_Count);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    form->addRow(buttons);
}

void TSetFlags::showEvent(QShowEvent* e)
{
    SetFormFont(this);
    QDialog::showEvent(e);
}

void TSetFlags::OKBtnClick()
{
    const int award = F_award->GetSelection(), action = F_action->GetSelection();
    // A missing QSO window, or a selection beyond the 16 award names or the 4 actions, does
    // nothing.
    if (!qso_ || award < 1 || award > 16 || action < 1 || action > 4)
        return;
    const long n = ChangeAwardFlags(*qso_->Entry().Log(), AwardFlagNames[award - 1].mask, action - 1);
    F_Count->setText(QString::number(n));
    // Only a real change marks the log changed, and the count stays shown until the next click.
    if (n > 0)
        qso_->Entry().LogChanged(false);
}

void OpenSetFlags(TQSOForm* qso)
{
    if (!qso || !qso->Entry().BeginLogChange())
        return;
    TSetFlags dlg(qso);
    dlg.exec();
}

} // namespace korval
