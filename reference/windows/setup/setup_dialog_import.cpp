// The import page: which differences an import reports and what it does with a QSO that differs.
#include "reference/windows/setup/setup_dialog.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "reference/windows/setup/setup_fields.h"

namespace korval {

using namespace setup;

QWidget* TSetupDialog::BuildImport(QWidget* page)
{
    using C = TConfigRecord;
    auto* lay = new QVBoxLayout(page);
    auto* errors = Group(page, "ImportErrorsGroup", "Report errors");
    const TFieldSpec boxes[] = {FlagSpec("Imp_syntax", "Simple errors", C::ImportDiagnosticsOffset),
                                FlagSpec("imp_prefix", "Prefix differences", C::ImportPrefixDiffsOffset),
                                FlagSpec("imp_zone", "Zone differences", C::ImportZoneDiffsOffset)};
    AddBoxes(pgImport, errors, new QVBoxLayout(errors), boxes);
    auto* conflicts = Group(page, "ImportConflictGroup", "Differences");
    const TFieldSpec action[] = {
        ChoiceSpec("imp_action", "", bkIndex32, C::ImportConflictActionOffset,
                   {"Show QSO information and ask", "Accept KORVAL values", "Accept imported values"})};
    AddBoxes(pgImport, conflicts, new QVBoxLayout(conflicts), action);
    auto* row = new QHBoxLayout;
    row->addWidget(errors);
    row->addWidget(conflicts);
    row->addStretch();
    lay->addLayout(row);
    lay->addStretch();
    return page;
}

} // namespace korval
