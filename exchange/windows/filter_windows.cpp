/*
 * Runs the import/export filter list window and the filter editor. TPickIEFilter loads the filter
 * file into a TFilterList and shows it in a grid whose row 0 is the heading. It enables menu
 * commands by user level, selection and open log, and writes the file back on close when a command
 * changed the list. Edit runs TIEDialog2 through RunEditor on a copy of the chosen record. The
 * editor moves the Fields page into and out of that copy one field at a time. Only Save copies the
 * General page in, checks the result against the list and accepts.
 */
#include "exchange/windows/filter_windows.h"

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_simple_field.h"
#include "exchange/export_driver.h"
#include "exchange/filter_editor.h"
#include "exchange/fprint.h"
#include "exchange/windows/import_dialogs.h"
#include "exchange/windows/report_setup.h"
#include "exchange/import_driver.h"
#include "grids/windows/my_grid.h"
#include "grids/windows/ovc_list_box.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/ovc_virtual_list_box.h"
#include "grids/windows/popup_box.h"
#include "logbook/config_record.h"
#include "base/day_number.h"
#include "logbook/windows/help_window.h"
#include "logbook/paths.h"
#include "logbook/qso_data.h"
#include "base/string_utils.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QScreen>

namespace korval {

namespace {

// Chooser installed by SetExchangeFileChooser. While it is empty, chooseFile shows a QFileDialog
// instead.
TFileChooser fileChooser;

// Returns the chosen path, or an empty string when the dialog was cancelled.
std::string chooseFile(QWidget* parent, bool save, const std::string& filter, const std::string& ext)
{
    if (fileChooser)
        return fileChooser(save, filter, ext);
    // "Name|*.EXT|Name2|*.*" as Qt filters.
    QStringList parts = FromWin1252(filter).split('|');
    QStringList filters;
    // The text is split into name/pattern pairs, and a trailing name with no pattern is dropped.
    // Example: "ADIF|*.ADI|ASCII file|*.*" gives "ADIF (*.ADI)" and "ASCII file (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + parts[i + 1] + ")";
    QFileDialog d(parent);
    d.setNameFilters(filters);
    d.setDefaultSuffix(FromWin1252(ext));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The conditional operator binds looser than ||, so saving depends only on ExecSaveDialog's
    // result. Opening returns empty when the dialog is rejected or nothing is selected.
    if (save ? !ExecSaveDialog(d) : d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().front().toStdString();
}

std::int32_t todayStDate()
{
    try {
        // Today's UTC date in the StDate form that filter records use. A failed conversion gives 0
        // instead of letting the exception out.
        return DayNumberToStDate(UtcToday());
    } catch (const std::exception&) {
        return 0;
    }
}

TOvcSimpleField* textField(QWidget* parent, int maxLen, bool upper)
{
    auto* f = new TOvcSimpleField(parent);
    f->SetMaxLength(maxLen);
    if (upper)
        f->SetPictureMask('!');
    return f;
}

int fieldNumber(TOvcSimpleField* f)
{
    std::string s = f->GetAsString();
    // An empty field reads as 0, so a cleared position, length or record length is stored as 0
    // rather than parsed.
    return s.empty() ? 0 : DigitsValue(s);
}

} // namespace

void SetExchangeFileChooser(TFileChooser chooser) { fileChooser = std::move(chooser); }

// ---- TIEDialog2 ----

TIEDialog2::TIEDialog2(const TFilterRecord& record, const TFilterList* list, int index, QWidget* parent)
    : QDialog(parent), record_(record), list_(list), index_(index)
{
    // Filter texts are Win1252 and are converted before Qt shows them, like every string this file
    // puts on screen.
    setWindowTitle(FromWin1252("Filter: " + record.Description));
    Controller = new TOvcController(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    ViewASCIIfile1 = file->addAction("View ASCII File", this, [this] { ViewASCIIFile(); });
    PrintFilter1 = file->addAction("Print Filter", this, [this] { PrintFilter(); });
    Cancelchangesandexit1 = file->addAction("Cancel Changes and Exit", this, [this] { CancelChangesAndExit(); });
    Savechangesandexit1 = file->addAction("Save Changes and Exit", this, [this] { SaveChangesAndExit(); });

    OvcNotebook1 = new TOvcNotebook(this);
    TOvcTabPage* general = OvcNotebook1->AddPage("General");
    TOvcTabPage* fields = OvcNotebook1->AddPage("Fields");

    auto* g = new QGridLayout(general);
    F_IE_ext = textField(general, 3, true);
    F_IE_reclen = textField(general, 3, false);
    F_IE_reclen->SetPictureMask('9');
    F_IE_id = textField(general, 8, true);
    F_IE_usage = new TWheelx(general);
    // The order gives selections 1..3 for usages 0..2. LoadGeneral sets Usage + 1 and
    // SaveChangesAndExit takes the selection minus 1.
    for (const char* u : {"Import", "Imp/Exp", "Binary Imp"})
        F_IE_usage->GetItems().Add(u);
    F_IE_description = textField(general, 30, false);
    F_IE_datechar = textField(general, 1, false);
    F_IE_modified = textField(general, 10, false);
    // Modified is display only. Save always overwrites it with today's date, whatever the field
    // holds.
    TOvcEntryFieldOptions ro = F_IE_modified->Options();
    ro.Include(efoReadOnly);
    F_IE_modified->SetOptions(ro);
    F_IE_Note_ext = textField(general, 3, true);
    F_IE_filter_freq = new QCheckBox("Frequency", general);
    F_IE_filter_import = new QCheckBox("Import from", general);
    F_IE_filter_dupes = new QCheckBox("Duplicates", general);
    int row = 0;
    auto add = [&](const char* label, QWidget* w) {
        g->addWidget(new QLabel(label, general), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("Extension", F_IE_ext);
    add("Record length", F_IE_reclen);
    add("ID", F_IE_id);
    add("Usage", F_IE_usage);
    add("Description", F_IE_description);
    add("Date character", F_IE_datechar);
    add("Modified", F_IE_modified);
    add("Note file extension", F_IE_Note_ext);
    g->addWidget(new QLabel("Note filters", general), row++, 0);
    g->addWidget(F_IE_filter_freq, row, 0);
    g->addWidget(F_IE_filter_import, row, 1);
    g->addWidget(F_IE_filter_dupes, row, 2);

    auto* fg = new QGridLayout(fields);
    F_FldName = new TWheelx(fields);
    for (int f = 0; f < FilterFieldCount; ++f)
        F_FldName->GetItems().Add(FilterFieldName(f));
    F_FldPos = textField(fields, 3, false);
    F_FldPos->SetPictureMask('9');
    F_FldTyp = new TWheelx(fields);
    F_FldLen = textField(fields, 3, false);
    F_FldLen->SetPictureMask('9');
    LB = new TOvcCustomListBox(fields);
    VLB = new TOvcVirtualListBox(fields);
    // Column ruler for the sample lines. "1...|...10" is followed by one 10-character block per
    // ten columns up to 250, so each number ends at its column; for example, the "20" of
    // "....|...20" fills columns 19 and 20.
    std::string ruler = "1...|...10";
    for (int c = 20; c <= 250; c += 10)
        ruler += "....|..." + std::to_string(c);
    VLB->SetHeader(ruler);
    VLB->SetShowHeader(true);
    // Rows come from sample_, which ViewASCIIFile fills. Until then the list reports no rows.
    VLB->OnGetItem = [this](int i, std::string& text) {
        text = i >= 0 && i < static_cast<int>(sample_.size()) ? sample_[static_cast<std::size_t>(i)] : std::string();
    };
    VLB->SetNumItems(0);
    FileLabel = new QLabel("File: ", fields);
    fg->addWidget(new QLabel("Field", fields), 0, 0);
    fg->addWidget(F_FldName, 0, 1);
    fg->addWidget(new QLabel("Position", fields), 1, 0);
    fg->addWidget(F_FldPos, 1, 1);
    fg->addWidget(new QLabel("Format", fields), 2, 0);
    fg->addWidget(F_FldTyp, 2, 1);
    fg->addWidget(new QLabel("Length", fields), 3, 0);
    fg->addWidget(F_FldLen, 3, 1);
    fg->addWidget(new QLabel("Field allocation", fields), 0, 2);
    fg->addWidget(LB, 1, 2, 3, 1);
    fg->addWidget(FileLabel, 4, 0, 1, 3);
    fg->addWidget(VLB, 5, 0, 1, 3);

    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menuBar);
    l->addWidget(OvcNotebook1);
    resize(640, 480);

    // The page is loaded before the OnChange handlers are attached, so this first ShowField cannot
    // store the half-built fields into record_.
    LoadGeneral();
    ShowField(0);
    BuildAllocation();
    F_FldName->OnChange = [this](TCustomPopupBox*) {
        // ShowField sets F_FldName's selection itself. showing_ stops that change from storing and
        // re-showing the field in a loop.
        if (showing_)
            return;
        // The field being left is stored from the page first. Then the newly selected one is
        // shown; the wheel's selection is 1-based, hence the minus 1.
        StoreCurrentField();
        ShowField(F_FldName->GetSelection() - 1);
    };
    F_FldTyp->OnChange = [this](TCustomPopupBox*) {
        if (!showing_)
            FormatChanged();
    };
}

void TIEDialog2::LoadGeneral()
{
    F_IE_ext->SetAsString(record_.Ext);
    F_IE_reclen->SetAsString(std::to_string(record_.RecLen));
    F_IE_id->SetAsString(record_.Id);
    F_IE_usage->SetSelection(record_.Usage + 1);
    F_IE_description->SetAsString(record_.Description);
    // A DateChar of 0 shows as an empty field. On save, an empty or blank field becomes '/'.
    F_IE_datechar->SetAsString(record_.DateChar ? std::string(1, record_.DateChar) : std::string());
    std::string modified;
    // Modified shows as YYYY/MM/DD, or blank when it is 0 or cannot be converted.
    if (record_.Modified > 0) {
        try {
            int y, m, d;
            DecodeDayNumber(StDateToDayNumber(record_.Modified), y, m, d);
            modified = ZeroPadNumber(static_cast<std::uint32_t>(y), 4) + "/" + ZeroPadNumber(static_cast<std::uint32_t>(m), 2) +
                       "/" + ZeroPadNumber(static_cast<std::uint32_t>(d), 2);
        } catch (const std::exception&) {
        }
    }
    F_IE_modified->SetAsString(modified);
    F_IE_Note_ext->SetAsString(record_.NoteExt);
    F_IE_filter_freq->setChecked(record_.FilterFreq);
    F_IE_filter_import->setChecked(record_.FilterImport);
    F_IE_filter_dupes->setChecked(record_.FilterDupes);
}

void TIEDialog2::ShowField(int field)
{
    // Out-of-range field numbers fall back to field 0. For example, a wheel selection of 0 arrives
    // here as -1.
    if (field < 0 || field >= FilterFieldCount)
        field = 0;
    showing_ = true;
    current_ = field;
    F_FldName->SetSelection(field + 1);
    const TFieldEntry& e = record_.Field(field);
    F_FldPos->SetAsString(std::to_string(e.Pos));
    // The format list is rebuilt for each field, because each field has its own formats. Plain
    // fields show theirs disabled.
    F_FldTyp->GetItems().Clear();
    for (const std::string& f : FieldFormats(field))
        F_FldTyp->GetItems().Add(f);
    F_FldTyp->SetSelection(ShownFormat(record_, field) + 1);
    F_FldTyp->setEnabled(FilterFieldInfo(field).Kind != fkPlain);
    // The length is editable only where the rule allows it. Otherwise the rule's fixed length is
    // shown in place of the stored one, and the disabled field keeps the user from changing it.
    TFieldLength rule = FieldLengthRule(field, ShownFormat(record_, field));
    F_FldLen->SetAsString(std::to_string(rule.Editable ? e.Len : rule.Length));
    F_FldLen->setEnabled(rule.Editable);
    showing_ = false;
}

void TIEDialog2::StoreCurrentField()
{
    int sel = F_FldTyp->GetSelection();
    // Selections are 1-based; a selection of 0, meaning nothing chosen, is stored as format 0.
    StoreField(record_, current_, fieldNumber(F_FldPos), sel > 0 ? sel - 1 : 0, fieldNumber(F_FldLen));
}

void TIEDialog2::FormatChanged()
{
    int sel = F_FldTyp->GetSelection();
    // Only non-plain fields take a new format. StoreCurrentField then stores position and length,
    // and the field and allocation are redrawn because the length rule can differ per format.
    if (FilterFieldInfo(current_).Kind != fkPlain)
        SetFieldFormat(record_, current_, sel > 0 ? sel - 1 : 0);
    StoreCurrentField();
    ShowField(current_);
    BuildAllocation();
}

void TIEDialog2::BuildAllocation()
{
    LB->Items().Clear();
    for (const std::string& line : AllocationLines(record_))
        LB->Items().Add(line);
}

void TIEDialog2::ViewASCIIFile()
{
    // Example: Ext "ADI" gives "Log file|*.ADI|ASCII file|*.*". With no extension, only the ASCII
    // entry is offered.
    std::string filter = record_.Ext.empty() ? std::string() : "Log file|*." + record_.Ext + "|";
    filter += "ASCII file|*.*";
    std::string path = chooseFile(this, false, filter, record_.Ext);
    if (path.empty())
        return;
    // The new sample replaces any earlier one. The list reads rows only through OnGetItem, so it
    // needs the new count and a repaint.
    sample_ = SampleLines(path, 100);
    VLB->SetNumItems(static_cast<int>(sample_.size()));
    VLB->viewport()->update();
    std::size_t slash = path.find_last_of('/');
    // Only the part after the last '/' is shown as the file name.
    FileLabel->setText(FromWin1252("File: " + (slash == std::string::npos ? path : path.substr(slash + 1))));
    // Switches to the Fields page, where the ruler and the sample sit beside the field positions.
    OvcNotebook1->SetPageIndex(1);
}

std::vector<std::string> TIEDialog2::PrintedLines() const { return FilterPrintLines(record_); }

void TIEDialog2::PrintFilter()
{
    const std::vector<std::string> lines = PrintedLines();
    TFprint listing;
    listing.SetHeading("I/E Filter for " + record_.Description, {"Fieldname", "Value", "Pos", "Length"},
                       {16, 40, -4, -6});
    // The listing points at lines, which lives until PrintReport returns.
    listing.Rows = &lines;
    PrintReport(listing, this, false);
}

void TIEDialog2::SaveChangesAndExit()
{
    // The open field is stored first, so edits still on the Fields page are not lost.
    StoreCurrentField();
    // The General page goes into a copy r. If the ID check refuses it, record_ keeps its previous
    // General values and the dialog stays open.
    TFilterRecord r = record_;
    r.Ext = F_IE_ext->GetAsString();
    int reclen = fieldNumber(F_IE_reclen);
    // Record length is capped at 255 to fit its byte; for example, 300 is saved as 255.
    r.RecLen = static_cast<std::uint8_t>(reclen > 255 ? 255 : reclen);
    r.Id = TrimRightShort(F_IE_id->GetAsString());
    int usage = F_IE_usage->GetSelection();
    // Selections 1..3 map to usages 0..2; anything else saves as 0.
    r.Usage = static_cast<std::uint8_t>(usage >= 1 && usage <= 3 ? usage - 1 : 0);
    r.Description = F_IE_description->GetAsString();
    std::string dc = F_IE_datechar->GetAsString();
    r.DateChar = dc.empty() || dc[0] == ' ' ? '/' : dc[0];
    r.Modified = todayStDate();
    r.NoteExt = TrimRightShort(F_IE_Note_ext->GetAsString());
    r.FilterFreq = F_IE_filter_freq->isChecked();
    r.FilterImport = F_IE_filter_import->isChecked();
    r.FilterDupes = F_IE_filter_dupes->isChecked();
    // FilterSaveError gets the list and index_. Any non-empty text is shown, and the save is
    // refused without accepting.
    if (list_) {
        std::string error = FilterSaveError(r, *list_, index_);
        if (!error.empty()) {
            MessageDlg(error, TMsgDlgType::mtError, mbOK);
            return;
        }
    }
    record_ = r;
    accept();
}

// ---- TPickIEFilter ----

TPickIEFilter::TPickIEFilter(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Import / Export Filters");
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    Import1 = file->addAction("&Import", this, [this] { Import(); });
    Import1->setStatusTip("Use current filter to import a file");
    Export1 = file->addAction("&Export", this, [this] { Export(); });
    Export1->setStatusTip("Use current filter to export log file");
    MergeKorvallog1 = file->addAction("Merge Korval Log", this, [this] { MergeKorvalLog(); });
    Exit1 = file->addAction("E&xit", this, [this] { accept(); });
    FilterMenu = menuBar->addMenu("F&ilter");
    Edit2 = FilterMenu->addAction("&Edit", this, [this] { EditFilter(); });
    Edit2->setStatusTip("Edit current filter");
    New2 = FilterMenu->addAction("&New", this, [this] { NewFilter(); });
    New2->setStatusTip("Edit a new filter");
    Copy1 = FilterMenu->addAction("&Copy", this, [this] { CopyFilter(); });
    Copy1->setStatusTip("Copy current filter and edit filter");
    Delete2 = FilterMenu->addAction("&Delete", this, [this] { DeleteFilter(); });
    Delete2->setStatusTip("Delete current filter");
    HelpforFilters1 = menuBar->addAction("Help for Filters", this, [this] {
        ShowHelp(this, "Importing and exporting");
    });

    DG = new TMyGrid(this);
    // The window takes the grid's size when it opens (FitToGrid); the grid's hint has no say.
    DG->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    DG->AddColumn("ID", 9, 0);
    DG->AddColumn("Usage", 5, 2);
    DG->AddColumn("Description", 30, 0);
    DG->OnGetCell = [this](TMyGrid*, int col, int row, std::string& value) {
        // Grid row 0 is the heading, so grid row n shows list record n-1, and the heading cells
        // are left to the grid.
        int i = row - 1;
        if (row == 0 || i < 0 || i >= list_.Count())
            return;
        const TFilterRecord& r = list_.At(i);
        value = col == 0 ? r.Id : col == 1 ? UsageText(r.Usage) : r.Description;
    };
    DG->OnClick = [this](TMyGrid*) { UpdateMenus(); };
    DG->OnSelectCell = [this](TMyGrid*, int, int) { UpdateMenus(); };
    DG->OnDblClick = [this](TMyGrid*) { EditFilter(); };
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menuBar);
    l->addWidget(DG);

    // Save is the only path in TIEDialog2 that accepts, so this default returns true only after
    // Save.
    RunEditor = [](TIEDialog2& d) { return d.exec() == QDialog::Accepted; };
    bool damaged = false;
    // LoadFilterFile sets damaged when the file ends mid-record. The records it did read are used
    // either way.
    list_.Assign(LoadFilterFile(FilterFileName(), &damaged));
    if (damaged)
        MessageDlg("The filter file " + FilterFileName() + " is damaged; its incomplete last record is left out",
                   TMsgDlgType::mtWarning, mbOK);
    DG->ApplyHeader();
    RefreshGrid();
    UpdateMenus();
}

int TPickIEFilter::CurrentIndex() const
{
    // DG->Row counts the heading row, so row 1 is record 0. The result is -1 when the heading or
    // nothing is selected.
    int i = DG->Row - 1;
    return i >= 0 && i < list_.Count() ? i : -1;
}

void TPickIEFilter::SetCurrentIndex(int index)
{
    // The row count is the records plus the heading row. An index of -1 selects row 0, the
    // heading.
    DG->SetRows(list_.Count() + 1, index + 1);
    UpdateMenus();
}

void TPickIEFilter::RefreshGrid()
{
    int cur = CurrentIndex();
    // Keeps the current selection when it is valid; otherwise the first record row, row 1, is
    // selected.
    DG->SetRows(list_.Count() + 1, cur < 0 ? 1 : cur + 1);
    DG->viewport()->update();
}

void TPickIEFilter::UpdateMenus()
{
    // Level 2 or more enables the filter menu, New and Copy; level 3 or more enables Edit and
    // Delete. Import and merge need an open log, and export also needs QSOs and an Imp/Exp or ADIF
    // filter.
    const int level = Config.UserLevel();
    const int cur = CurrentIndex();
    TQsoData* log = CurrentLog();
    FilterMenu->setEnabled(level >= 2);
    New2->setEnabled(level >= 2);
    Copy1->setEnabled(level >= 2 && cur >= 0);
    Edit2->setEnabled(list_.Count() > 0 && level >= 3);
    Delete2->setEnabled(list_.Count() > 0 && level >= 3);
    Import1->setEnabled(log != nullptr && cur >= 0);
    MergeKorvallog1->setEnabled(log != nullptr);
    Export1->setEnabled(log && log->Count() > 0 && cur >= 0 &&
                        (list_.At(cur).Usage == fuImpExp || list_.At(cur).Id == "ADIF"));
}

void TPickIEFilter::Import()
{
    int cur = CurrentIndex();
    if (cur < 0 || !CurrentLog())
        return;
    const TFilterRecord f = list_.At(cur);
    std::string path = chooseFile(this, false, f.Id + "|*." + f.Ext, f.Ext);
    if (path.empty())
        return;
    TDialogImportQuestions questions(this);
    // The dialog's question handler is installed only for this import. The previous one is
    // restored afterwards, so questions during the import are asked through this window.
    TImportQuestions* old = SetImportQuestions(&questions);
    // Binary filters are imported through ImportThroughScript. All others go through ImportFile,
    // with IsAdif telling ADIF filters apart.
    if (f.Usage == fuBinaryImp)
        ImportThroughScript(f, path);
    else
        ImportFile(path, f, f.IsAdif());
    SetImportQuestions(old);
    UpdateMenus();
}

void TPickIEFilter::Export()
{
    int cur = CurrentIndex();
    if (cur < 0 || !CurrentLog())
        return;
    const TFilterRecord f = list_.At(cur);
    std::string path = chooseFile(this, true, f.Id + "|*." + f.Ext, f.Ext);
    if (!path.empty())
        ExportFile(path, f, f.IsAdif());
}

void TPickIEFilter::MergeKorvalLog()
{
    if (!CurrentLog())
        return;
    std::string path = chooseFile(this, false, "Korval log|*.KVL", "KVL");
    if (path.empty())
        return;
    TDialogImportQuestions questions(this);
    TImportQuestions* old = SetImportQuestions(&questions);
    korval::MergeKorvalLog(path);
    SetImportQuestions(old);
    UpdateMenus();
}

void TPickIEFilter::EditFilter()
{
    int cur = CurrentIndex();
    if (cur < 0)
        return;
    TIEDialog2 editor(list_.At(cur), &list_, cur, this);
    if (!RunEditor(editor))
        return;
    int index = cur;
    // Replace can move the record, and index reports its new place so the selection follows it. A
    // false result leaves dirty_ and the grid as they were.
    if (list_.Replace(cur, editor.Record(), &index)) {
        dirty_ = true;
        RefreshGrid();
        SetCurrentIndex(index);
    }
}

void TPickIEFilter::NewFilter()
{
    // The new filter gets today's date, and the grid selects it at once so it can be edited next.
    int index = list_.New(todayStDate());
    dirty_ = true;
    RefreshGrid();
    SetCurrentIndex(index);
}

void TPickIEFilter::CopyFilter()
{
    int cur = CurrentIndex();
    if (cur < 0)
        return;
    int index = list_.Copy(cur, todayStDate());
    // A negative index means the copy was not made; nothing is marked dirty.
    if (index < 0)
        return;
    dirty_ = true;
    RefreshGrid();
    SetCurrentIndex(index);
}

void TPickIEFilter::DeleteFilter()
{
    int cur = CurrentIndex();
    if (cur < 0)
        return;
    list_.Delete(cur);
    dirty_ = true;
    // SetCurrentIndex runs before RefreshGrid, so RefreshGrid reads the new row. After deleting
    // the last record the selection moves to the new end, or to -1 when the list is empty.
    SetCurrentIndex(std::min(cur, list_.Count() - 1));
    RefreshGrid();
}

bool TPickIEFilter::SaveFilters()
{
    // An unchanged list is not written.
    if (!dirty_)
        return true;
    try {
        SaveFilterFile(FilterFileName(), list_.Items());
    } catch (const std::exception& e) {
        MessageDlg("The filter file could not be written:\r" + std::string(e.what()), TMsgDlgType::mtError, mbOK);
        // dirty_ stays set after a failure, so a later save tries again.
        return false;
    }
    dirty_ = false;
    return true;
}

void TPickIEFilter::done(int r)
{
    // Accept, reject and the window's close button all reach done, so every close writes changed
    // filters. A failed save still closes, after its message.
    SaveFilters();
    QDialog::done(r);
}

void TPickIEFilter::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Sizing happens on the first show only; later shows keep whatever size the window has by
    // then.
    if (shown_)
        return;
    shown_ = true;
    FitToGrid();
}

void TPickIEFilter::FitToGrid()
{
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * DG->frameWidth();
    const int bar = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
    // Width covers the columns, one grid line per column, the frame on both sides and the layout
    // margins. Height adds the menu bar's height.
    int width = DG->GridWith() + DG->ColCount * DG->GridLineWidth + frame + margins.left() + margins.right();
    int height = DG->GridHeight() + DG->RowCount * DG->GridLineWidth + frame + margins.top() + margins.bottom() + bar;
    QRect area(0, 0, width, height);
    // Without a screen, the area is the window's own computed size, so nothing is cut down.
    if (QScreen* s = screen())
        area = s->availableGeometry();
    // A list taller than the screen scrolls: room for its scroll bar beside the columns.
    const int tallest = area.height() * 3 / 4;
    if (height > tallest) {
        height = tallest;
        width += DG->verticalScrollBar()->sizeHint().width();
    }
    // The width also stops at the area's width, and the window is then centred on the area.
    resize(std::min(width, area.width()), height);
    move(area.center() - QPoint(this->width() / 2, this->height() / 2));
}

void ShowImportExportFilters(QWidget* parent)
{
    // The window runs modally; its done override saves the filters before exec returns.
    TPickIEFilter w(parent);
    w.exec();
}

} // namespace korval
