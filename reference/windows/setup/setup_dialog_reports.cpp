// The reports and labels page: the report font, embellishment and header, the default report and
// its heading; the label greetings.
#include "reference/windows/setup/setup_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/popup_box.h"
#include "reference/windows/setup/setup_fields.h"

namespace korval {

// Builds the reports and labels page: a Reports group with the report font, embellishment, bold
// header, default report and heading, above a group of three label greetings. Most controls are
// specs bound to offsets in C. The default report choice is created empty and unbound here. The
// report font name is read-only and tagged fkPrinter with the dialog as its event filter, as the
// screen font names are.
void TSetupDialog::BuildRepLab(QWidget* page)
{
    auto* lay = new QVBoxLayout(page);
    auto* report = Group(page, "ReportGroup", "Reports");
    auto* repGrid = new QGridLayout(report);
    TRows rows(repGrid);
    const TFieldSpec font[] = {TextSpec("F_RepFontName", "", C::ReportFontNameOffset, 40).ReadOnly(24),
                               NumberSpec("F_RepFontSize", "", bkU8, C::ReportFontSizeOffset, "99", 6, 20)};
    const std::vector<QWidget*> fontControls = AddFields(pgRepLab, report, font);
    F_RepFontName = static_cast<TOvcSimpleField*>(fontControls[0]);
    F_RepFontSize = static_cast<TOvcNumericField*>(fontControls[1]);
    // The FontKind property marks this as a printer font, so the dialog can tell it apart from the
    // screen fonts.
    F_RepFontName->setProperty("FontKind", static_cast<int>(fkPrinter));
    F_RepFontName->installEventFilter(this);
    rows.Add(report, "Font", F_RepFontName, F_RepFontSize);
    // The embellishment is bound as an 8-bit index (bkIndex8), while the bold header is a flag.
    const TFieldSpec look[] = {
        ChoiceSpec("F_RepEmbellish", "", bkIndex8, C::ReportEmbellishmentOffset, {"None", "Lines", "Lines & Shades"}),
        FlagSpec("F_RepBoldHeader", "Bold Header", C::ReportBoldHeaderOffset)};
    const std::vector<QWidget*> lookControls = AddFields(pgRepLab, report, look);
    // Only the bold header is kept as a member; the embellishment control is used here just to
    // place it.
    F_RepBoldHeader = static_cast<QCheckBox*>(lookControls[1]);
    rows.Add(report, "Embellishment", lookControls[0], F_RepBoldHeader);
    F_CurrentReport = Choice(report, "F_CurrentReport", {});
    rows.Add(report, "Default report", F_CurrentReport);
    const TFieldSpec heading[] = {TextSpec("F_ReportHeader", "Heading", C::ReportHeadingOffset, 60)};
    // The callback adds the heading's captioned row, then widens the control to span columns 1 to
    // 3 on the row just filled (Row() - 1).
    AddFields(pgRepLab, report, heading, [report, repGrid, &rows](const TFieldSpec& item, QWidget* control) {
        rows.Add(report, item.caption, control);
        repGrid->addWidget(control, rows.Row() - 1, 1, 1, 3);
    });
    // Column 3 takes the spare width, which lets the widened heading grow with the page.
    repGrid->setColumnStretch(3, 1);

    std::vector<TFieldSpec> greetings;
    // Each greeting has capacity 40 at a stride of 41; greeting 3, for example, is at
    // LabelGreetingOffset + 82.
    for (int n = 0; n < 3; ++n)
        greetings.push_back(TextSpec("F_LabGreeting" + std::to_string(n + 1), "",
                                     C::LabelGreetingOffset + 41 * static_cast<std::size_t>(n), 40));
    // AddBoxGroup stacks the three uncaptioned greeting fields in their own group box on the page.
    QGroupBox* labels = AddBoxGroup(pgRepLab, page, "LabelGroup", "Label greetings", greetings);
    lay->addWidget(report);
    lay->addWidget(labels);
    lay->addStretch();
}

} // namespace korval
