// The external data and F2 key pages: the callbook source and its data folder, the QSL manager
// program; what F2 does to the QSO it confirms.
#include "reference/windows/setup/setup_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>

#include "entry/windows/ovc_simple_field.h"
#include "reference/windows/setup/setup_fields.h"

namespace korval {

// Builds the page as two group boxes stacked in column 0 of the page grid: the address lookup
// source with its data folder, and the QSL manager program.
void TSetupDialog::BuildExtData(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    auto* address = Group(page, "ExtAddressGroup", "Address lookups");
    TRows addrRows(new QGridLayout(address));
    const TFieldSpec lookup[] = {
        ChoiceSpec("F_ExtAddrType", "Source", bkIndex8, C::CallbookKindOffset,
                   {"None", "Amsoft CDRom", "Buckmaster CDRom", "Flying Horse CDRom", "QRZ CDRom", "Octavia CDROM"}),
        TextSpec("F_ExtAddrPath", "Data folder", C::CallbookPathOffset, 80)
            .Tip("Empty: the EXTDATA folder of the Korval home")};
    // Each lookup field gets its own captioned row in the group's grid and is bound to its
    // callbook offset.
    AddRows(pgExtData, address, addrRows, lookup);
    auto* qsl = Group(page, "ExtQslGroup", "QSL manager program");
    auto* qslLay = new QGridLayout(qsl);
    const TFieldSpec program[] = {
        FlagSpec("F_ExtQSLEnabled", "Enabled", C::QslManagerProgramOnOffset),
        TextSpec("F_ExtQSLProg", "Program", C::QslManagerProgramOffset, 80, '!')
            .Tip("Double click to choose the program")};
    // AddFields is called without a place callback, so the controls are made and bound but not
    // laid out. They come back in table order, so index 0 is the Enabled flag and index 1 is the
    // program field.
    std::vector<QWidget*> controls = AddFields(pgExtData, qsl, program);
    F_ExtQSLProg = static_cast<TOvcSimpleField*>(controls[1]);
    // This routes the program field's events through the dialog's eventFilter, which is where the
    // tip's double click is handled.
    F_ExtQSLProg->installEventFilter(this);
    TRows qslRows(qslLay);
    // The Enabled check box runs across the whole row, and the captioned program row goes under
    // it.
    qslRows.Span(controls[0]);
    qslRows.Add(qsl, "Program", F_ExtQSLProg);
    grid->addWidget(address, 0, 0);
    grid->addWidget(qsl, 1, 0);
    StretchAfter(grid, 2, 1);
}

// All five F2 settings go into rows of the page grid itself, with no group box.
void TSetupDialog::BuildF2Key(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    TRows rows(grid);
    const TFieldSpec fields[] = {
        FlagSpec("F_F2_Confirm", "Mark QSO as Confirmed", C::ConfirmMarksQslOffset),
        ChoiceSpec("F_F2_Method", "QSL method", bkSel, C::ConfirmQslRouteOffset, QslRouteChoices),
        ChoiceSpec("F_F2_label", "Label", bkIndex32, C::ConfirmLabelActionOffset,
                   {"Do Nothing", "Set Label Field to Y", "Mark for Sequenced Printing"}),
        ChoiceSpec("F_F2_NextQSO", "Then", bkIndex32, C::ConfirmNextActionOffset,
                   {"Same QSO", "Next QSO", "Specify New QSO Filter"}),
        FlagSpec("F_F2_Alert", "Alert when Confirming New Band or Mode", C::ShowAwardQuestionOffset)};
    AddRows(pgF2Key, page, rows, fields);
    // rows.Row() is the row after the last one filled, so the stretch starts just below the five
    // fields.
    StretchAfter(grid, rows.Row(), 2);
}

// ---- the QSL manager program ----

void TSetupDialog::PickProgram()
{
    // An empty name stands for a cancelled choice.
    std::string file;
    // When the AskProgramFile hook is set, it is used instead of the file dialog.
    if (AskProgramFile) {
        file = AskProgramFile();
    } else {
        // The dialog opens on /usr/bin and only lets the operator pick an existing file.
        QFileDialog dlg(this, QStringLiteral("QSL manager program"), QStringLiteral("/usr/bin"),
                        QStringLiteral("Program (*)"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        // Only the first selected file is used, converted with QFile::encodeName to the local
        // file-name encoding.
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            file = QFile::encodeName(dlg.selectedFiles().first()).toStdString();
    }
    // On cancel the field keeps its current text.
    if (!file.empty())
        F_ExtQSLProg->SetAsString(file);
}

} // namespace korval
