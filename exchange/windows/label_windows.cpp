/*
 * Provides the label layout editor, the font-and-colour chooser it uses, a preview of sample
 * labels, and the dialog that prints QSL labels. TLabelEditor loads the layout list and the label
 * settings from a config record, and only layouts 0 and 1 (Custom1 and Custom2) are editable.
 * Edits go from the widgets into list_ through StoreLayout before any switch of layout, unit
 * change, copy, preview or save. SaveAll writes back only the custom layouts and settings that
 * differ from what was loaded. TPrintLabelsDialog builds a TLabelQueue from its choices, runs
 * PrintQslLabels, marks the printed records, and reloads the layouts after its Edit button has
 * opened the editor.
 */
#include "exchange/windows/label_windows.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

#include "exchange/windows/label_print_run.h"
#include "exchange/windows/report_setup.h"
#include "base/day_number.h"
#include "logbook/qso_data.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/form_fonts.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "reporting/report_system.h"

namespace korval {

namespace {

void showProblems(const TLabelLayoutList& list)
{
    // With no problems there is no message. Otherwise all problems go into one warning, separated
    // by "\r".
    if (list.Problems.empty())
        return;
    std::string text;
    for (const std::string& p : list.Problems)
        text += (text.empty() ? "" : "\r") + p;
    MessageDlg(text, TMsgDlgType::mtWarning, mbOK);
}

QDoubleSpinBox* lengthField(QWidget* parent, const char* name)
{
    auto* f = new QDoubleSpinBox(parent);
    f->setObjectName(name);
    f->setRange(-999.99, 9999.99);
    // This is only a starting precision: ShowLayout resets the decimals for each layout's unit.
    f->setDecimals(3);
    return f;
}

constexpr double kMmPerInch = 25.4;

} // namespace

// ---- the label editor

TLabelEditor::TLabelEditor(TConfigRecord& config, QWidget* parent) : QDialog(parent), config_(config)
{
    // Field widgets are created first, the layout grid next, and values are filled in only after
    // the layout list and settings are loaded.
    setWindowTitle("Label Editor");
    CBW = new QComboBox(this);
    CBW->setObjectName("CBW");
    F_Units = new QComboBox(this);
    F_Units->setObjectName("F_Units");
    F_Units->addItems({"Inch", "mm"});
    F_LabelWidth = lengthField(this, "F_LabelWidth");
    F_LabelHeight = lengthField(this, "F_LabelHeight");
    F_SpacingWidth = lengthField(this, "F_SpacingWidth");
    F_SpacingHeight = lengthField(this, "F_SpacingHeight");
    F_SpacingLeft = lengthField(this, "F_SpacingLeft");
    F_SpacingTop = lengthField(this, "F_SpacingTop");
    F_PageWidth = lengthField(this, "F_PageWidth");
    F_PageHeight = lengthField(this, "F_PageHeight");
    F_RightShift = lengthField(this, "F_RightShift");
    F_DownShift = lengthField(this, "F_DownShift");
    F_NumAcross = new QSpinBox(this);
    F_NumAcross->setObjectName("F_NumAcross");
    F_NumDown = new QSpinBox(this);
    F_NumDown->setObjectName("F_NumDown");
    // Counts across and down are kept within 1..99, so StoreLayout's cast to uint8_t cannot
    // overflow.
    for (QSpinBox* s : {F_NumAcross, F_NumDown})
        s->setRange(1, 99);
    F_LabMaxQSOs = new QSpinBox(this);
    F_LabMaxQSOs->setObjectName("F_LabMaxQSOs");
    // Max QSOs is kept within 0..99 for the same one-byte setting.
    F_LabMaxQSOs->setRange(0, 99);
    F_PaperName = new QLineEdit(this);
    F_PaperName->setObjectName("F_PaperName");
    F_PaperName->setMaxLength(20);
    F_LabHeaderFontName = new QLineEdit(this);
    F_LabHeaderFontName->setObjectName("F_LabHeaderFontName");
    F_LabBodyFontName = new QLineEdit(this);
    F_LabBodyFontName->setObjectName("F_LabBodyFontName");
    // The font names cannot be typed in. A double-click, caught by eventFilter, opens the font
    // chooser instead.
    for (QLineEdit* e : {F_LabHeaderFontName, F_LabBodyFontName}) {
        e->setReadOnly(true);
        e->setToolTip("Double-click to choose the font");
        e->installEventFilter(this);
    }
    F_Portrait = new QCheckBox("Portrait", this);
    F_LabUseLines = new QCheckBox("Use lines", this);
    F_Commercial = new QCheckBox("Commercial", this);
    F_LabCallRightAlgn = new QCheckBox("Call right aligned", this);
    BtnCopy = new QPushButton("Copy", this);
    BtnPreview = new QPushButton("Preview", this);
    BtnOK = new QPushButton("OK", this);
    BtnCancel = new QPushButton("Cancel", this);
    PageWidthLabel = new QLabel("Page width", this);
    PageHeightLabel = new QLabel("Page height", this);

    auto* grid = new QGridLayout;
    int row = 0;
    // Each call fills one grid row with up to two label/widget pairs. A null second widget leaves
    // the right half empty, and row moves on either way.
    auto pair = [&](const char* a, QWidget* wa, const char* b, QWidget* wb) {
        grid->addWidget(new QLabel(a, this), row, 0);
        grid->addWidget(wa, row, 1);
        if (wb) {
            grid->addWidget(new QLabel(b, this), row, 2);
            grid->addWidget(wb, row, 3);
        }
        ++row;
    };
    pair("Layout", CBW, "Units", F_Units);
    pair("Label width", F_LabelWidth, "Label height", F_LabelHeight);
    pair("Horz pitch", F_SpacingWidth, "Vert pitch", F_SpacingHeight);
    pair("Spacing left", F_SpacingLeft, "Spacing top", F_SpacingTop);
    pair("Nr across", F_NumAcross, "Nr down", F_NumDown);
    pair("Paper size", F_PaperName, "", F_Portrait);
    // The page size row is built by hand so that updatePaperFields can hide its labels together
    // with the fields.
    grid->addWidget(PageWidthLabel, row, 0);
    grid->addWidget(F_PageWidth, row, 1);
    grid->addWidget(PageHeightLabel, row, 2);
    grid->addWidget(F_PageHeight, row, 3);
    ++row;
    pair("Horz shift", F_RightShift, "Vert shift", F_DownShift);
    pair("Callsign font", F_LabHeaderFontName, "Body font", F_LabBodyFontName);
    pair("Max QSOs", F_LabMaxQSOs, "", nullptr);
    auto* options = new QGroupBox("Options", this);
    auto* ol = new QHBoxLayout(options);
    for (QCheckBox* c : {F_LabUseLines, F_Commercial, F_LabCallRightAlgn})
        ol->addWidget(c);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnCopy);
    buttons->addWidget(BtnPreview);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(options);
    top->addLayout(buttons);

    // Any problems found while loading the layout file are shown at once, before the list is used.
    list_ = LoadLabelLayouts(LabelLayoutFileName(), config_);
    showProblems(list_);
    for (const TLabelLayout& l : list_.Layouts)
        CBW->addItem(FromWin1252(l.Name));
    // Layouts 0 and 1 are the custom ones, and their loaded copies are what SaveAll compares
    // against to decide what to write back.
    loadedCustom_[0] = list_.Layouts[0];
    loadedCustom_[1] = list_.Layouts[1];
    // loaded_ is the snapshot that SaveAll compares each setting with, field by field.
    loaded_ = TLabelSettings::FromConfig(config_);
    callFont_ = loaded_.CallFont;
    bodyFont_ = loaded_.BodyFont;
    F_LabHeaderFontName->setText(FromWin1252(callFont_.Name));
    F_LabBodyFontName->setText(FromWin1252(bodyFont_.Name));
    F_LabMaxQSOs->setValue(loaded_.MaxQsos);
    F_LabUseLines->setChecked(loaded_.UseLines);
    F_Commercial->setChecked(loaded_.Commercial);
    F_LabCallRightAlgn->setChecked(loaded_.CallRightAligned);
    const int chosen = loaded_.CurrentLayout < list_.Count() ? loaded_.CurrentLayout : 0;
    // A chosen layout the list no longer has shows as the first; left there, the record keeps it.
    loaded_.CurrentLayout = chosen;
    CBW->setCurrentIndex(chosen);
    ShowLayout(chosen);

    // activated is emitted only on the operator's choice, not on setCurrentIndex, so the
    // setCurrentIndex calls in SelectLayout and BtnCopyClick do not re-enter here.
    connect(CBW, &QComboBox::activated, this, [this](int i) { SelectLayout(i); });
    // holdUnits_ keeps the code's own changes of the unit combo from triggering a conversion.
    connect(F_Units, &QComboBox::currentIndexChanged, this, [this] {
        if (!holdUnits_)
            UnitsChanged();
    });
    connect(F_PaperName, &QLineEdit::textChanged, this, [this] { updatePaperFields(); });
    connect(BtnCopy, &QPushButton::clicked, this, &TLabelEditor::BtnCopyClick);
    connect(BtnPreview, &QPushButton::clicked, this, &TLabelEditor::BtnPreviewClick);
    // SaveAll runs before accept, so callers that see Accepted know the record has already been
    // written.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        SaveAll();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &TLabelEditor::reject);
    SetFormFont(this);
    FitComboBoxes(this);
}

void TLabelEditor::ShowLayout(int index)
{
    // Shows layout index in the widgets and records it in shown_. Stored lengths are multiplied by
    // UnitFactor for display. Only layouts 0 and 1 are left editable.
    const TLabelLayout& l = list_.Layouts[static_cast<std::size_t>(index)];
    shown_ = index;
    // Setting the combo here only reflects the layout's stored unit, so UnitsChanged must not
    // convert anything.
    holdUnits_ = true;
    F_Units->setCurrentIndex(l.Units == 1 ? 1 : 0);
    holdUnits_ = false;
    const double factor = l.UnitFactor();
    // Unit 1 is "mm", the second combo entry, and is shown with 2 decimals; inches are shown with
    // 3.
    const int decimals = l.Units == 1 ? 2 : 3;
    const std::pair<QDoubleSpinBox*, double> fields[] = {
        {F_LabelWidth, l.LabelWidth}, {F_LabelHeight, l.LabelHeight}, {F_SpacingWidth, l.HorzPitch},
        {F_SpacingHeight, l.VertPitch}, {F_SpacingLeft, l.SpacingLeft}, {F_SpacingTop, l.SpacingTop},
        {F_PageWidth, l.PageWidth},   {F_PageHeight, l.PageHeight}, {F_RightShift, l.HorzShift},
        {F_DownShift, l.VertShift}};
    for (const auto& [f, v] : fields) {
        // The decimals are set before the value, so the spin box does not round the value to the
        // previous layout's precision.
        f->setDecimals(decimals);
        f->setValue(v * factor);
    }
    F_NumAcross->setValue(l.NumAcross);
    F_NumDown->setValue(l.NumDown);
    F_PaperName->setText(FromWin1252(l.PaperName));
    // The page width and height fields are visible only when the paper name is Custom.
    updatePaperFields();
    F_Portrait->setChecked(l.Portrait);
    // Index 0 and 1 are Custom1 and Custom2. File layouts at index 2 and up are shown read-only.
    const bool custom = index < 2;
    for (QWidget* w : std::initializer_list<QWidget*>{F_Units, F_LabelWidth, F_LabelHeight, F_SpacingWidth, F_SpacingHeight,
                                                      F_SpacingLeft, F_SpacingTop, F_PageWidth, F_PageHeight, F_RightShift,
                                                      F_DownShift, F_NumAcross, F_NumDown, F_PaperName, F_Portrait})
        w->setEnabled(custom);
}

void TLabelEditor::updatePaperFields()
{
    // The name is trimmed and compared case-insensitively, so " custom " also counts as custom
    // paper.
    const bool custom = F_PaperName->text().trimmed().compare("Custom", Qt::CaseInsensitive) == 0;
    for (QWidget* w : {static_cast<QWidget*>(F_PageWidth), static_cast<QWidget*>(F_PageHeight),
                       static_cast<QWidget*>(PageWidthLabel), static_cast<QWidget*>(PageHeightLabel)})
        w->setVisible(custom);
}

void TLabelEditor::StoreLayout(int index)
{
    // Reads the widgets back into layout index. The unit is taken first, so factor matches the
    // unit the values are shown in.
    TLabelLayout& l = list_.Layouts[static_cast<std::size_t>(index)];
    l.Units = F_Units->currentIndex() == 1 ? 1 : 0;
    const double factor = l.UnitFactor();
    // A shown value that was not changed keeps the stored length exactly.
    auto take = [factor](QDoubleSpinBox* f, double& v) {
        // Example: if v*factor is 66.6754 with 2 decimals, shown is round(6667.54)/100 = 66.68. A
        // box still reading 66.68 leaves v as stored instead of replacing it with 66.68/factor.
        const double shown = std::round(v * factor * std::pow(10, f->decimals())) / std::pow(10, f->decimals());
        if (std::fabs(f->value() - shown) > 1e-9)
            v = f->value() / factor;
    };
    take(F_LabelWidth, l.LabelWidth);
    take(F_LabelHeight, l.LabelHeight);
    take(F_SpacingWidth, l.HorzPitch);
    take(F_SpacingHeight, l.VertPitch);
    take(F_SpacingLeft, l.SpacingLeft);
    take(F_SpacingTop, l.SpacingTop);
    take(F_RightShift, l.HorzShift);
    take(F_DownShift, l.VertShift);
    l.NumAcross = static_cast<std::uint8_t>(F_NumAcross->value());
    l.NumDown = static_cast<std::uint8_t>(F_NumDown->value());
    // The name is converted to Windows-1252 first, then cut to kPaperCap bytes.
    l.PaperName = ToWin1252(F_PaperName->text()).substr(0, TLabelLayout::kPaperCap);
    l.Portrait = F_Portrait->isChecked();
    // This runs after PaperName is set, so CustomPaper sees the new name. For other papers the
    // stored page size is left unchanged.
    if (l.CustomPaper()) {
        take(F_PageWidth, l.PageWidth);
        take(F_PageHeight, l.PageHeight);
    }
}

void TLabelEditor::SelectLayout(int index)
{
    // The shown custom layout is stored first so its edits survive the switch. File layouts are
    // not stored, because their fields are disabled.
    if (shown_ < 2)
        StoreLayout(shown_);
    CBW->setCurrentIndex(index);
    ShowLayout(index);
}

void TLabelEditor::UnitsChanged()
{
    // File layouts cannot change unit.
    if (shown_ >= 2)
        return;
    TLabelLayout& l = list_.Layouts[static_cast<std::size_t>(shown_)];
    // Stored with the old unit, then shown in the new one: the lengths are converted.
    holdUnits_ = true;
    // By now the combo already shows the new unit. It is briefly set back so that StoreLayout
    // reads the values in the unit they were shown in. ShowLayout then shows them converted to the
    // new unit.
    const int now = F_Units->currentIndex();
    F_Units->setCurrentIndex(l.Units == 1 ? 1 : 0);
    StoreLayout(shown_);
    F_Units->setCurrentIndex(now);
    holdUnits_ = false;
    // StoreLayout has stored the old unit, so the new unit is set on the layout explicitly.
    l.Units = now == 1 ? 1 : 0;
    ShowLayout(shown_);
}

void TLabelEditor::BtnCopyClick()
{
    // Custom1 is copied to Custom2. Anything else, Custom2 or a file layout, is copied over
    // Custom1, which asks first. Example: shown_ 0 gives target 1 with no question; shown_ 5 gives
    // target 0 and asks.
    const int target = shown_ == 0 ? 1 : 0;
    if (target == 0 &&
        MessageDlg("Copy the shown layout over the layout Custom1?", TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) !=
            mrYes)
        return;
    // Pending edits to the shown custom layout are stored before it is copied.
    if (shown_ < 2)
        StoreLayout(shown_);
    TLabelLayout copy = list_.Layouts[static_cast<std::size_t>(shown_)];
    // StoreLayout carries the shown values into the target. Values left as shown keep the file
    // layout's exact lengths.
    if (shown_ >= 2) {
        // The shown values of a file layout become the custom one's.
        const int was = shown_;
        shown_ = target;
        list_.Layouts[static_cast<std::size_t>(target)] = copy;
        StoreLayout(target);
        copy = list_.Layouts[static_cast<std::size_t>(target)];
        shown_ = was;
    }
    // The copy is renamed, so it does not carry the name of its source.
    copy.Name = target == 0 ? "Custom1" : "Custom2";
    list_.Layouts[static_cast<std::size_t>(target)] = copy;
    CBW->setItemText(target, FromWin1252(copy.Name));
    CBW->setCurrentIndex(target);
    ShowLayout(target);
}

TLabelSettings TLabelEditor::ShownSettings() const
{
    // Starting from the record means settings this editor does not show keep their stored values.
    // Then the editor's values are laid over them.
    TLabelSettings s = TLabelSettings::FromConfig(config_);
    s.CurrentLayout = CBW->currentIndex();
    s.MaxQsos = static_cast<std::uint8_t>(F_LabMaxQSOs->value());
    s.UseLines = F_LabUseLines->isChecked();
    s.CallRightAligned = F_LabCallRightAlgn->isChecked();
    s.Commercial = F_Commercial->isChecked();
    s.CallFont = callFont_;
    s.BodyFont = bodyFont_;
    return s;
}

void TLabelEditor::SaveAll()
{
    if (shown_ < 2)
        StoreLayout(shown_);
    // Only what the operator changed goes into the record: whatever else changed there since
    // the editor opened (a window's height, the next serial) is not put back to how it was.
    for (int i = 0; i < 2; ++i)
        if (!(list_.Layouts[static_cast<std::size_t>(i)] == loadedCustom_[i]))
            SetCustomLabelLayout(config_, i, list_.Layouts[static_cast<std::size_t>(i)]);
    // Each setting changed goes in whole, at its place in the record; the others stay as they
    // are there (a font the record never held is not written as the default it shows as).
    const TLabelSettings shown = ShownSettings();
    // ToConfig writes every setting into a full copy of the record. take then copies only the
    // changed byte ranges into config_. Example: if only MaxQsos changed, only its 1 byte goes
    // back.
    TConfigRecord edited = config_;
    shown.ToConfig(edited);
    auto take = [&](bool changed, std::size_t offset, std::size_t size) {
        if (changed)
            std::memcpy(config_.Bytes() + offset, edited.Bytes() + offset, size);
    };
    take(shown.CurrentLayout != loaded_.CurrentLayout, label_cfg::CurrentLayout, 2);
    take(shown.MaxQsos != loaded_.MaxQsos, label_cfg::MaxQsos, 1);
    take(shown.UseLines != loaded_.UseLines, label_cfg::UseLines, 1);
    take(shown.Commercial != loaded_.Commercial, label_cfg::Commercial, 1);
    take(shown.CallRightAligned != loaded_.CallRightAligned, label_cfg::CallRight, 1);
    take(!(shown.CallFont == loaded_.CallFont), label_cfg::CallFont, label_cfg::FontSize);
    take(!(shown.BodyFont == loaded_.BodyFont), label_cfg::BodyFont, label_cfg::FontSize);
}

void TLabelEditor::BtnPreviewClick()
{
    // Pending edits are stored first, so the preview shows the layout as it is on screen.
    if (shown_ < 2)
        StoreLayout(shown_);
    PreviewSampleLabels(list_.Layouts[static_cast<std::size_t>(CBW->currentIndex())], ShownSettings(), this);
}

bool AskLabelFont(QFont& font, TColor& colour, QWidget* parent)
{
    // Builds an embedded font chooser plus a colour button, a swatch and OK/Cancel. On Cancel it
    // returns false and leaves font and colour untouched. On OK it writes both.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* lay = new QVBoxLayout(&dialog);
    // The font dialog of the platform has no colour: the label's colour is chosen beside it.
    auto* fonts = new QFontDialog(font, &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Qt::Widget makes the font dialog a child widget inside this dialog instead of a separate
    // window.
    fonts->setWindowFlags(Qt::Widget);
    // Enter and Escape in the font lists answer the whole dialog, not only the part of it.
    QObject::connect(fonts, &QDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    lay->addWidget(fonts);
    auto* row = new QHBoxLayout;
    auto* colourButton = new QPushButton(QStringLiteral("&Colour..."), &dialog);
    colourButton->setObjectName(QStringLiteral("ColourButton"));
    auto* swatch = new QLabel(&dialog);
    swatch->setObjectName(QStringLiteral("ColourSwatch"));
    swatch->setFixedSize(48, colourButton->sizeHint().height());
    swatch->setAutoFillBackground(true);
    // The colour is kept locally until OK, so Cancel discards a colour picked in the meantime.
    TColor chosen = colour;
    auto paintSwatch = [swatch, &chosen] {
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, QColor(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen)));
        swatch->setPalette(pal);
    };
    paintSwatch();
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(QColor(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen)), &dialog,
                                                QStringLiteral("Colour"));
        // getColor returns an invalid colour when its own dialog was cancelled, and the previous
        // colour stays.
        if (!c.isValid())
            return;
        chosen = RGB(c.red(), c.green(), c.blue());
        paintSwatch();
    });
    row->addWidget(colourButton);
    row->addWidget(swatch);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    row->addWidget(buttons);
    lay->addLayout(row);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = fonts->currentFont();
    colour = chosen;
    return true;
}

void TLabelEditor::chooseFont(bool callFont)
{
    // The chooser is the AskFont hook when one is set, and AskLabelFont otherwise. Nothing changes
    // if it is cancelled.
    TLabelFont& f = callFont ? callFont_ : bodyFont_;
    QFont font(FromWin1252(f.Name), f.Size);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    TColor colour = f.Color;
    if (!(AskFont ? AskFont(font, colour) : AskLabelFont(font, colour, this)))
        return;
    // The family name is converted to Windows-1252 and cut to 40 bytes.
    f.Name = ToWin1252(font.family()).substr(0, 40);
    // pointSize is -1 for a font sized in pixels. abs and clamp keep the size within 1..255, so -1
    // becomes 1.
    f.Size = static_cast<std::uint8_t>(std::clamp(std::abs(font.pointSize()), 1, 255));
    f.Color = colour;
    f.Bold = font.bold();
    f.Italic = font.italic();
    (callFont ? F_LabHeaderFontName : F_LabBodyFontName)->setText(FromWin1252(f.Name));
}

bool TLabelEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on either font name opens the chooser and is consumed. All other events go on
    // to the dialog.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == F_LabHeaderFontName || watched == F_LabBodyFontName)) {
        chooseFont(watched == F_LabHeaderFontName);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewSampleLabels(const TLabelLayout& layout, const TLabelSettings& settings, QWidget* owner)
{
    // Shows made-up labels for a layout: it is validated like a real run, then sent straight to
    // the preview with the layout's paper set on the device.
    double w = 0, h = 0;
    LabelPageSize(layout, w, h);
    const std::string problem = ValidateLabelLayout(layout, w, h);
    if (!problem.empty()) {
        MessageDlg(problem, TMsgDlgType::mtError, mbOK);
        return;
    }
    TReportSystem report;
    report.SystemPrinter.Title = "QSL labels";
    const double grid = layout.Units == 1 ? 0.3937 : 0.5;
    report.SystemPreview.GridHoriz = grid;
    report.SystemPreview.GridVert = grid;
    TMyLabPr printer(layout, settings, lkLabelFlag);
    // Adds callsigns CALLSIGN1 and up, repeating the QSO until each label holds LinesFit lines. It
    // stops after 100 callsigns, on abort, or once at least 6 callsigns have been placed and page
    // 2 has been reached.
    printer.Attach(report, [](TMyLabPr& p) {
        TMyLabPr::TLabelQso q;
        q.Manager = "MANAGER";
        q.Date = EncodeDayNumber(1999, 1, 1);
        q.Time = 12345;
        q.Band = 5;
        q.Mode = 4;
        q.RstSent = 599;
        // The manager's address label follows the manager's last label.
        q.Address = {"John Q. Manager", "1234 Main Street", "Springfield, IL 62701", "USA"};
        for (int i = 1; i <= 100 && !p.Aborted(); ++i) {
            q.Call = "CALLSIGN" + std::to_string(i);
            p.AddQso(q);
            while (!p.Aborted() && p.LinesOnLabel() < p.LinesFit())
                p.AddQso(q);
            if (i >= 6 && p.Position().Page >= 2)
                break;
        }
        p.Finish();
    });
    TSetupChoice preview;
    preview.Destination = rdPreview;
    // A fixed preview choice is applied, so the operator is not asked for a destination.
    ApplyReportSetup(report, preview);
    // The paper set here is restored when the function returns, after Execute.
    TLabelPaper paper(report.Device(), layout);
    report.Execute();
    (void)owner;
}

// ---- the print dialog

TPrintLabelsDialog::TPrintLabelsDialog(TQsoData& log, int kind, TLabelLookups lookups, QWidget* parent)
    : QDialog(parent), log_(log), queue_(log, kind, std::move(lookups))
{
    setWindowTitle("Print QSL labels");
    F_CurrentLabel = new QComboBox(this);
    F_CurrentLabel->setObjectName("F_CurrentLabel");
    F_QSL_method = new QComboBox(this);
    F_QSL_method->setObjectName("F_QSL_method");
    F_QSL_method->addItem("ALL");
    Fqso_methodx = new QComboBox(this);
    Fqso_methodx->setObjectName("Fqso_methodx");
    // F_QSL_method has ALL at index 0 and routes after it, while Fqso_methodx has no ALL. choice()
    // adds 1 to the latter so both use the same route numbering.
    for (const char* name : QslRouteNames) {
        F_QSL_method->addItem(name);
        Fqso_methodx->addItem(name);
    }
    F_PrintQSLMgr = new QCheckBox("Print QSL Managers", this);
    F_PrintMethod = new QCheckBox("Print Method Labels", this);
    F_PrintGroup = new QCheckBox("Print Group Names", this);
    F_skip = new QSpinBox(this);
    F_skip->setObjectName("F_skip");
    F_skip->setRange(0, 9999);
    F_Count = new QLineEdit(this);
    F_Count->setObjectName("F_Count");
    F_Count->setReadOnly(true);
    Panel1 = new QLabel(this);
    Panel1->setObjectName("Panel1");
    BtnPrint = new QPushButton("Print", this);
    BtnEdit = new QPushButton("Edit", this);
    BtnMarkAll = new QPushButton("Mark All", this);
    BtnClose = new QPushButton("Close", this);

    auto* form = new QFormLayout;
    form->addRow("Label", F_CurrentLabel);
    form->addRow("QSL method", F_QSL_method);
    form->addRow(F_PrintQSLMgr);
    form->addRow(F_PrintMethod);
    form->addRow(F_PrintGroup);
    form->addRow("Labels missing on the first sheet", F_skip);
    auto* nobureau = new QGroupBox("QSOs to countries without buro", this);
    auto* nl = new QFormLayout(nobureau);
    nl->addRow("Count", F_Count);
    nl->addRow("Alternate QSL method", Fqso_methodx);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnPrint, BtnEdit, BtnMarkAll, BtnClose})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(nobureau);
    top->addWidget(Panel1);
    top->addLayout(buttons);

    // The check boxes start from the stored label settings.
    const TLabelSettings s = TLabelSettings::FromConfig(Config);
    F_PrintQSLMgr->setChecked(s.PrintQslManagers);
    F_PrintMethod->setChecked(s.PrintMethodLabels);
    F_PrintGroup->setChecked(s.PrintGroupNames);
    loadLayouts();
    // Changing either method or the manager box rebuilds the queue. The method-label and
    // group-name boxes are only read when printing.
    connect(F_QSL_method, &QComboBox::currentIndexChanged, this, [this] { BuildList(); });
    connect(Fqso_methodx, &QComboBox::currentIndexChanged, this, [this] { BuildList(); });
    connect(F_PrintQSLMgr, &QCheckBox::toggled, this, [this] { BuildList(); });
    connect(BtnPrint, &QPushButton::clicked, this, &TPrintLabelsDialog::BtnPrintClick);
    connect(BtnMarkAll, &QPushButton::clicked, this, &TPrintLabelsDialog::BtnMarkAllClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TPrintLabelsDialog::BtnEditClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    SetFormFont(this);
    FitComboBoxes(this);
    // The queue is built once after all signals are connected, so the counts are filled in when
    // the dialog opens.
    BuildList();
}

void TPrintLabelsDialog::loadLayouts()
{
    // The list is reloaded from the file. A stored layout index beyond the list falls back to the
    // first layout.
    list_ = LoadLabelLayouts(LabelLayoutFileName(), Config);
    F_CurrentLabel->clear();
    for (const TLabelLayout& l : list_.Layouts)
        F_CurrentLabel->addItem(FromWin1252(l.Name));
    const int chosen = TLabelSettings::FromConfig(Config).CurrentLayout;
    F_CurrentLabel->setCurrentIndex(chosen < list_.Count() ? chosen : 0);
}

TLabelChoice TPrintLabelsDialog::choice() const
{
    TLabelChoice c;
    c.Method = F_QSL_method->currentIndex();
    // The +1 puts the alternate method on the same numbering as Method, where 0 means ALL.
    c.AltMethod = Fqso_methodx->currentIndex() + 1;
    c.PrintQslManagers = F_PrintQSLMgr->isChecked();
    c.PrintMethodLabels = F_PrintMethod->isChecked();
    c.PrintGroupNames = F_PrintGroup->isChecked();
    return c;
}

void TPrintLabelsDialog::BuildList()
{
    // Rebuilds the queue from the current choices. Panel1 gets the queue's count text, and F_Count
    // gets the number reported by Missing.
    queue_.Build(choice());
    Panel1->setText(FromWin1252(queue_.CountText()));
    F_Count->setText(QString::number(queue_.Missing()));
}

void TPrintLabelsDialog::BtnPrintClick()
{
    // The buttons are disabled during the run so that no second print, edit or mark can start
    // inside it.
    for (QPushButton* b : {BtnPrint, BtnEdit, BtnMarkAll})
        b->setEnabled(false);
    TLabelSettings s = TLabelSettings::FromConfig(Config);
    s.PrintQslManagers = F_PrintQSLMgr->isChecked();
    s.PrintMethodLabels = F_PrintMethod->isChecked();
    s.PrintGroupNames = F_PrintGroup->isChecked();
    s.CurrentLayout = F_CurrentLabel->currentIndex();
    // The choices are saved in Config before printing, so the next opening starts from them.
    s.ToConfig(Config);
    BuildList();
    // currentIndex is -1 when the combo is empty, and max(0, ...) keeps the index at 0 or above.
    const TLabelLayout layout = list_.Layouts[static_cast<std::size_t>(std::max(0, F_CurrentLabel->currentIndex()))];
    const TLabelRunResult r = PrintQslLabels(queue_, layout, s, F_skip->value(), this);
    for (QPushButton* b : {BtnPrint, BtnEdit, BtnMarkAll})
        b->setEnabled(true);
    // Only a run that went to paper marks the printed QSO and SWL records and closes with 2. A
    // preview only rebuilds the list.
    if (r.Printed && r.ToPaper) {
        for (TQsoRecord* q : r.PrintedQsos)
            MarkLabelPrinted(*q);
        for (TSwlRecord* s : r.PrintedSwl)
            MarkSwlPrinted(*s);
        done(2);
    } else if (r.Printed) {
        BuildList();  // a preview that went through re-routed the QSOs
    }
}

void TPrintLabelsDialog::BtnMarkAllClick()
{
    // Marks every queued QSO and SWL record as printed without printing, then closes with 1, apart
    // from Print's 2 and Close's reject.
    for (TQsoRecord* q : queue_.List())
        MarkLabelPrinted(*q);
    for (TSwlRecord* s : queue_.SwlList())
        MarkSwlPrinted(*s);
    done(1);
}

void TPrintLabelsDialog::BtnEditClick()
{
    TLabelEditor editor(Config, this);
    // The layouts are reloaded only on OK, because that is when the editor has run SaveAll.
    if (editor.exec() == QDialog::Accepted)
        loadLayouts();
}

} // namespace korval
