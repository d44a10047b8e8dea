// The import page: which differences an import reports and what it does with a QSO that differs.
#include "reference/windows/setup/setup_dialog.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "reference/windows/setup/setup_fields.h"

namespace korval {

// Lays the two group boxes side by side: the three report flags on the left and the conflict
// choice on the right. The row stretch keeps them to the left, and the final stretch keeps them at
// the top.
void TSetupDialog::BuildImport(QWidget* page)
{
    auto* lay = new QVBoxLayout(page);
    const TFieldSpec boxes[] = {FlagSpec("Imp_syntax", "Simple errors", C::ImportDiagnosticsOffset),
                                FlagSpec("imp_prefix", "Prefix differences", C::ImportPrefixDiffsOffset),
                                FlagSpec("imp_zone", "Zone differences", C::ImportZoneDiffsOffset)};
    QGroupBox* errors = AddBoxGroup(pgImport, page, "ImportErrorsGroup", "Report errors", boxes);
    // The caption is empty because the group box title "Differences" already labels the choice.
    const TFieldSpec action[] = {
        ChoiceSpec("imp_action", "", bkIndex32, C::ImportConflictActionOffset,
                   {"Show QSO information and ask", "Accept KORVAL values", "Accept imported values"})};
    QGroupBox* conflicts = AddBoxGroup(pgImport, page, "ImportConflictGroup", "Differences", action);
    auto* row = new QHBoxLayout;
    row->addWidget(errors);
    row->addWidget(conflicts);
    row->addStretch();
    lay->addLayout(row);
    lay->addStretch();
}

} // namespace korval
