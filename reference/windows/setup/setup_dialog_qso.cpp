// The QSO and screen pages: a new QSO's defaults, the backup interval, the search methods, the CW
// cut-off of each band and the QSO window's options; the form scale and the screen fonts.
#include "reference/windows/setup/setup_dialog.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/popup_box.h"
#include "platform/windows/win1252.h"
#include "reference/windows/setup/setup_fields.h"

namespace korval {

// Builds the QSO and screen pages of the setup dialog, and handles the per-band CW cut-off and the
// font picker. BuildQso lays out tables of field specs bound to offsets in C through AddRows and
// AddBoxGroup. The cut-off is wired by hand because one number field stands for whichever band is
// selected. Personal_bandChange must call StoreCutoff before moving CutoffBand and calling
// ShowCutoff; in the other order, the edited value would be stored under the new band. BuildScreen
// makes three font rows of name, size and bold fields at strided offsets, tagging each name field
// with a FontKind; PickFont edits one such trio together.
void TSetupDialog::BuildQso(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    TRows rows(grid);
    // Each spec gives a control name, its caption, how it binds (bkSel, bkU8, bkU16) and its
    // offset in C; AddRows adds one captioned row per spec, in table order.
    const TFieldSpec defaults[] = {
        ChoiceSpec("DefQSO_band", "Default band", bkSel, C::DefaultBandOffset, BandNames(1, 15, false)),
        ChoiceSpec("DefQSO_Mode", "Default mode", bkSel, C::DefaultModeOffset, ModeNames(false)),
        ChoiceSpec("DefQSO_Method", "Default QSL method", bkSel, C::DefaultQslRouteOffset, QslRouteChoices),
        ChoiceSpec("DefQSO_Label", "Default label", bkSel, C::DefaultLabelOffset, {"Y", "N"}),
        NumberSpec("DefQSO_Group", "Default group", bkU8, C::MergeGroupOffset, "999", 0, 253)
            .Tip("A number from 0 to 253"),
        NumberSpec("DefQSO_BackupInterval", "Backup interval (min)", bkU16, C::AutoSaveIntervalOffset, "99999", 0,
                   65535)
            .Tip("Set to 0 for no backup"),
        ChoiceSpec("DefQSO_CallSearch", "Callsign search", bkSel, C::CallSearchMethodOffset,
                   {"Exact", "Pattern", "Fuzzy", "Substring"}),
        ChoiceSpec("DefQSO_DateSearch", "Date search", bkSel, C::DateSearchMethodOffset,
                   {"Exact", "Greater Equal", "Range"})};
    // AddRows advances rows, so the cut-off group below lands on the row after the backup and
    // search settings.
    AddRows(pgQso, page, rows, defaults);

    // The cut-off number has no spec binding, since it shows the value of whichever band
    // Personal_band selects; ShowCutoff and StoreCutoff move it to and from Copy.
    auto* cutoff = Group(page, "CutoffGroup", "CW cutoff (kHz)");
    auto* cutLay = new QGridLayout(cutoff);
    Personal_band = Choice(cutoff, "Personal_band", BandNames(1, 15, false));
    // Passing true makes this a double field, ranging from 0 to 9999999.99, unlike the integer
    // fields elsewhere.
    Personal_CWcutoff = NumberField(cutoff, "Personal_CWcutoff", "#,###,###.##", 0, 9999999.99, true);
    cutLay->addWidget(Personal_band, 0, 0);
    cutLay->addWidget(Personal_CWcutoff, 0, 1);
    // The loading_ check keeps the band handler from storing and reloading cut-offs while the
    // dialog is still filling its controls.
    Personal_band->OnChange = [this](TCustomPopupBox*) {
        if (!loading_)
            Personal_bandChange();
    };
    // Span gives the group a row of its own across three columns and moves rows on by one.
    rows.Span(cutoff, 3);

    const TFieldSpec boxes[] = {
        FlagSpec("DefQSO_Cycle", "Cycle Files", C::KeepBackupOffset),
        FlagSpec("DefQSO_ShowSecs", "Show seconds in time", C::TimeFormatOffset),
        FlagSpec("DefQSO_ShowHints", "Show Hints", C::ShowHintsOffset),
        FlagSpec("DefQSO_CallUpdate", "Callsign Update", C::LookupWhileTypingOffset),
        FlagSpec("DefQSO_WarnOnMove", "Warn if QSO not saved", C::WarnUnsavedQsoOffset),
        FlagSpec("DefQSO_CheckCalendar", "Check Calendar at startup", C::CalendarCheckOffset),
        FlagSpec("DefQSO_ShowBandMHz", "Show band in MHz", C::BandNamesAsFrequencyOffset)};
    // The cast assumes the group's layout is a box layout; the stretch then keeps the checkboxes
    // packed at the top.
    QGroupBox* flags = AddBoxGroup(pgQso, page, "QsoFlagsGroup", "Options", boxes);
    static_cast<QBoxLayout*>(flags->layout())->addStretch();
    // The options group sits in column 3 from row 0 and spans every row added so far, so it stands
    // beside the defaults and the cut-off group.
    grid->addWidget(flags, 0, 3, rows.Row(), 1);
    // The spare space goes below the last row and to column 4, so the used columns keep their
    // natural size.
    StretchAfter(grid, rows.Row(), 4);
}

void TSetupDialog::BuildScreen(QWidget* page)
{
    auto* lay = new QVBoxLayout(page);
    ScreenGroup = Group(page, "ScreenGroup", "Screen Fonts / Scale");
    auto* grid = new QGridLayout(ScreenGroup);
    // The form scale is limited to 50 to 150 percent and has no spec binding here.
    F_FormScale = NumberField(ScreenGroup, "F_FormScale", "999", 50, 150);
    grid->addWidget(Caption(ScreenGroup, "Form scale (%)"), 0, 0);
    grid->addWidget(F_FormScale, 0, 1);
    grid->addWidget(Caption(ScreenGroup, "Font"), 1, 1);
    grid->addWidget(Caption(ScreenGroup, "Size"), 1, 2);
    grid->addWidget(Caption(ScreenGroup, "Bold"), 1, 3);
    // Each row holds pointers to the dialog's own member pointers, so one loop can create the
    // controls and also store them in F_FontL*, F_FontI* and F_FontB*.
    struct TFontRow {
        const char* caption;
        const char* prefix;
        TOvcSimpleField** name;
        TOvcNumericField** size;
        QCheckBox** bold;
        TFontKind kind;
    };
    const TFontRow fontRows[] = {{"Heading", "F_FontL", &F_FontLName, &F_FontLSize, &F_FontLBold, fkScalable},
                                 {"Input", "F_FontI", &F_FontIName, &F_FontISize, &F_FontIBold, fkAny},
                                 {"Listbox", "F_FontB", &F_FontBName, &F_FontBSize, &F_FontBBold, fkFixedPitch}};
    // Rows 0 and 1 hold the scale and the column headings, so font rows start at 2, and row - 2 is
    // the font index from 0 to 2.
    int row = 2;
    for (const TFontRow& r : fontRows) {
        const std::string p = r.prefix;
        // Each font is its name, size and boldness.
        const std::size_t at = TConfigRecord::FontOffset + TConfigRecord::FontStride * static_cast<std::size_t>(row - 2);
        // The name is text of capacity 40 at the font's base and is read-only, showing 24 chars;
        // the size byte is at +41 (range 0 to 99) and the bold flag is at +42.
        const TFieldSpec fields[] = {TextSpec(p + "Name", "", at, 40).ReadOnly(24),
                                     NumberSpec(p + "Size", "", bkU8, at + 41, "99", 0, 99),
                                     FlagSpec(p + "Bold", "", at + 42)};
        // AddFields returns controls in spec order, so indexes 0, 1 and 2 are the name, size and
        // bold controls that the casts below rely on.
        const std::vector<QWidget*> controls = AddFields(pgScreen, ScreenGroup, fields);
        *r.name = static_cast<TOvcSimpleField*>(controls[0]);
        *r.size = static_cast<TOvcNumericField*>(controls[1]);
        *r.bold = static_cast<QCheckBox*>(controls[2]);
        grid->addWidget(Caption(ScreenGroup, r.caption), row, 0);
        grid->addWidget(*r.name, row, 1);
        grid->addWidget(*r.size, row, 2);
        grid->addWidget(*r.bold, row, 3);
        (*r.name)->installEventFilter(this);
        (*r.name)->setProperty("FontKind", static_cast<int>(r.kind));
        ++row;
    }
    grid->setColumnStretch(4, 1);
    lay->addWidget(ScreenGroup);
    lay->addStretch();
}

// ---- the CW cut-off and the fonts ----

void TSetupDialog::ShowCutoff()
{
    // The remembered value is read back from the field rather than taken from Copy, so StoreCutoff
    // compares two values both as the field holds them.
    Personal_CWcutoff->SetAsFloat(Copy.BandCutoff(CutoffBand));
    shownCutoff_ = Personal_CWcutoff->GetAsFloat();
}

void TSetupDialog::StoreCutoff()
{
    const double v = Personal_CWcutoff->GetAsFloat();
    // An untouched field is not written back, so merely looking at a band leaves Copy unchanged.
    if (v != shownCutoff_)
        Copy.SetBandCutoff(CutoffBand, v);
}

void TSetupDialog::Personal_bandChange()
{
    StoreCutoff();
    // The selection is clamped to 1 to 15, the band numbers of the choice list; a selection of 0,
    // for example, becomes band 1.
    CutoffBand = std::clamp(Personal_band->GetSelection(), 1, 15);
    ShowCutoff();
}

void TSetupDialog::PickFont(TOvcSimpleField* name, TOvcNumericField* size, QCheckBox* bold, TFontKind kind)
{
    // The stored name is Windows-1252 text, so it is converted before Qt looks up the family.
    QFont font(FromWin1252(name->GetAsString()));
    // A size of 0 or less keeps QFont's default point size.
    if (size->GetAsInteger() > 0)
        font.setPointSize(size->GetAsInteger());
    // bold may be null; in that case the font starts as not bold.
    font.setBold(bold && bold->isChecked());
    bool ok = false;
    // When AskFont is set, it replaces the Qt dialog; it edits font in place and returns whether
    // the user accepted.
    if (AskFont) {
        ok = AskFont(font, kind);
    } else {
        QFontDialog::FontDialogOptions options;
        // The kind narrows the Qt dialog to scalable or monospaced fonts; any other kind shows all
        // fonts.
        if (kind == fkScalable)
            options |= QFontDialog::ScalableFonts;
        else if (kind == fkFixedPitch)
            options |= QFontDialog::MonospacedFonts;
        font = QFontDialog::getFont(&ok, font, this, QStringLiteral("Font"), options);
    }
    // On cancel, all three controls are left as they were.
    if (!ok)
        return;
    // The family is converted back to Windows-1252 and cut to 40 chars, the capacity of the name
    // field.
    name->SetAsString(ToWin1252(font.family()).substr(0, 40));
    // Qt reports pointSize as -1 for a pixel-sized font; abs turns this into 1 rather than a
    // negative size.
    size->SetAsInteger(std::abs(font.pointSize()));
    if (bold)
        bold->setChecked(font.bold());
}

} // namespace korval
