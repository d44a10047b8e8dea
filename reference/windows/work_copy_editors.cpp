/*
 * Implements three modal editors for work copies of the country data: QSL managers, IOTA
 * references and manager addresses. A shared dialog base supplies the File menu. Export writes
 * ExportText to a text file; Import reads a whole file, asks whether to delete first, hands the
 * text to the editor's Import and calls Refresh. Save stores the work copy into CountryDb, marks
 * the country data modified and closes. The two table editors keep their entries in a vector that
 * the table reads cell by cell, with row 1 as the first entry, and re-sort it by key after each
 * finished edit. The address editor shows one entry at a time in a memo and writes pending memo
 * text back into its vector before any step that reads or reshapes it.
 */
#include "reference/windows/work_copy_editors.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_table.h"
#include "grids/windows/ovc_tc_entry_fields.h"
#include "grids/windows/popup_box.h"
#include "base/day_number.h"
#include "base/string_utils.h"
#include "logbook/paths.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"
#include "reference/work_copies.h"
#include "reference/windows/edit_table.h"

namespace korval {

// ---- shared ----

TWorkCopyDialog::TWorkCopyDialog(QWidget* parent, const char* name, const char* caption) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(caption));
    // Kept as Controller so the derived editors can pass it to their tables.
    Controller = new TOvcController(this);
    auto* bar = new QMenuBar(this);
    FileMenu = bar->addMenu(QStringLiteral("&File"));
    FileMenu->addAction(QStringLiteral("Export"), this, [this] { ExportClick(); })->setObjectName("Export1");
    FileMenu->addAction(QStringLiteral("Import"), this, [this] { ImportClick(); })->setObjectName("Import1");
    // Cancel only rejects, so nothing reaches CountryDb; only each editor's SaveClick stores
    // anything there.
    FileMenu->addAction(QStringLiteral("Cancel Changes and Exit"), this, [this] { reject(); });
    FileMenu->addAction(QStringLiteral("Save Changes and Exit"), this, [this] { SaveClick(); });
    // Here the vertical layout holds only the menu bar; the derived editors take it back through
    // layout() and append their own widgets.
    auto* lay = new QVBoxLayout(this);
    lay->setMenuBar(bar);
}

void TWorkCopyDialog::ExportClick()
{
    std::string path;
    // AskFile, when set, replaces the file dialog; true asks for a file to write, and an empty
    // answer cancels.
    if (AskFile) {
        path = AskFile(true);
    } else {
        // The extension the file is written with is on the name asked about.
        QFileDialog dlg(this, QStringLiteral("Export"), QString(), QStringLiteral("Text File (*.txt)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("txt"));
        if (ExecSaveDialog(dlg))
            path = dlg.selectedFiles().front().toStdString();
    }
    if (path.empty())
        return;
    // A dot counts only after the last slash, so a dot in a folder name is ignored: /a.b/log gets
    // .txt added, while log.csv is kept as it is.
    const bool hasExt = path.find('.', path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/')) !=
                        std::string::npos;
    try {
        RewriteDataFile(hasExt ? path : path + ".txt", ExportText());
    } catch (const std::exception& e) {
        // A write failure shows its message and skips the success note.
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    MessageDlg(ExportedMessage(), TMsgDlgType::mtInformation, mbOK);
}

void TWorkCopyDialog::ImportClick()
{
    // false asks for a file to read; an empty path cancels.
    const std::string path = AskFile ? AskFile(false)
                                     : QFileDialog::getOpenFileName(this, QStringLiteral("Import"), QString(),
                                                                    QStringLiteral("Text file (*.txt)"))
                                           .toStdString();
    if (path.empty())
        return;
    // The file is opened in binary mode, so the text reaches Import byte for byte, line ends
    // included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MessageDlg("Cannot open " + path, TMsgDlgType::mtError, mbOK);
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The question defaults to No, so deleting the existing entries first takes an explicit Yes.
    const bool deleteFirst = MessageDlg(DeleteQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) == mrYes;
    const TImportSummary summary = Import(text, deleteFirst);
    // Refresh rebuilds the view from the changed vector before the summary is shown.
    Refresh();
    MessageDlg(summary.Text(SummaryWithSkipped()), TMsgDlgType::mtInformation, mbOK);
}

namespace {

// The search field on a line of its own with its caption, the table below it.
void AddSearchAndTable(QWidget* window, const char* caption, QWidget* field, QWidget* table)
{
    // Relies on the vertical layout made by the base constructor. The stretch keeps the field at
    // its own width, and the table takes all spare height.
    auto* lay = qobject_cast<QVBoxLayout*>(window->layout());
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QString::fromLatin1(caption), window));
    search->addWidget(field);
    search->addStretch(1);
    lay->addLayout(search);
    lay->addWidget(table, 1);
}

// Ends an edit in progress, keeping what was typed.
void EndEdit(TOvcTable* t)
{
    // true keeps the typed text; with no edit open nothing happens.
    if (t->InEditingState())
        t->StopEditingState(true);
}

// The table shows one row per entry. An empty work copy still leaves the table one row (a table
// always has a row under its heading): that row holds no entry and takes no typing, which would
// otherwise be lost with nothing to keep it; Insert makes an entry of it.
void SizeTable(TOvcTable* t, std::size_t rows)
{
    // Any edit is ended first, so no editor stays open on a row that may go away.
    EndEdit(t);
    // The limit counts the heading row: 0 entries give 2, and 3 entries give 4.
    t->SetRowLimit(static_cast<int>(std::max<std::size_t>(rows, 1)) + 1);
    t->InvalidateTable();
}

// A row past the entries (the empty table's one row) is not edited: the operator hears it.
void RefuseRowsWithoutEntry(TOvcTable* t, std::function<std::size_t()> count)
{
    // count is asked on each edit, so the limit follows inserts and deletes; row 0 and rows past
    // the count are refused with a beep.
    t->OnBeginEdit = [count = std::move(count)](int row, int, bool& allow) {
        allow = row >= 1 && static_cast<std::size_t>(row) <= count();
        if (!allow)
            QApplication::beep();
    };
}

// The first row whose key is at or after the text, else the last.
template <class Row, class Key>
int LocateRow(const std::vector<Row>& rows, const std::string& text, Key key)
{
    // A linear scan with a 1-based result. With keys A, C, E, the text B gives row 2, an empty
    // text gives row 1 and Z gives row 3. With no rows it returns 0, which is why callers return
    // early on empty.
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return key(r) >= text; });
    return static_cast<int>(at == rows.end() ? rows.size() : at - rows.begin() + 1);
}

// A search field: each typed letter upper-cased, the table moved after every key. It always
// inserts, so that the Ins key is Table > Insert, as the menu says, also while it has the focus
// (as it has when the editor opens).
TOvcSimpleField* SearchField(QWidget* parent, const char* name, int maxLen, std::function<void(const std::string&)> locate)
{
    auto* f = new TOvcSimpleField(parent);
    f->setObjectName(name);
    f->SetMaxLength(maxLen);
    f->SetPictureMask('!');
    TOvcEntryFieldOptions options = f->Options();
    options.Include(efoForceInsert);
    f->SetOptions(options);
    // Each change hands the whole current text to locate, so the table follows every key.
    f->OnChange = [f, locate = std::move(locate)](QObject*) { locate(f->GetAsString()); };
    return f;
}

// A cell still holding its placeholder text is typed over however its editor was opened: a
// click that opens the editor leaves the whole text selected instead of placing the caret.
class TPlaceholderGuard : public QObject {
public:
    // Parented to the field, so the filter goes away with it.
    TPlaceholderGuard(TOvcBaseEntryField* field, std::string placeholder)
        : QObject(field), field_(field), placeholder_(std::move(placeholder))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only mouse presses, double-clicks and moves are caught, and only while the trimmed text
        // still equals the placeholder. Swallowing them after SelectAll means neither a click nor
        // a drag can put the caret inside the placeholder; once other text is there, the mouse
        // works as usual.
        const auto t = e->type();
        if ((t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseMove) ||
            TrimSpaces(field_->GetAsString()) != placeholder_)
            return false;
        field_->SelectAll();
        return true;
    }

private:
    TOvcBaseEntryField* field_;
    std::string placeholder_;
};

void GuardPlaceholder(TOvcTCBaseEntryField* cell, const std::string& placeholder)
{
    // The guard goes on the cell's edit field, which owns it.
    new TPlaceholderGuard(cell->EditField(), placeholder);
}

// A new row is for typing into: the table takes the keyboard with the row's first cell active.
void ActivateNewRow(TOvcTable* t, int row, int col)
{
    t->SetActiveCell(row, col);
    t->setFocus(Qt::OtherFocusReason);
}

// Puts edited rows back in key order once the table is done with the edit. The active cell
// stays on the entry the operator went to meanwhile (the edited one when the edit ended without
// a move), wherever the sort put it. While a cell is being edited again nothing moves under its
// editor: the end of that edit sorts once more.
template <class Row, class Key>
void ResortRows(TOvcTable* t, std::vector<Row>& rows, Key key)
{
    if (t->InEditingState())
        return;
    // Positions are sorted rather than rows, so the old place of each row is still known when the
    // active row is followed.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // stable_sort keeps entries with equal keys, such as two new placeholders, in their present
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(rows[a]) < key(rows[b]); });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    int active = t->ActiveRow();
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(rows[order[i]]));
        // Old 1-based row order[i] + 1 is now row i + 1. With keys C, D, A and row 3 active, order
        // is 2, 0, 1, so the active row becomes 1. An active row with no entry matches nothing and
        // stays where it is.
        if (static_cast<int>(order[i]) + 1 == t->ActiveRow())
            active = static_cast<int>(i) + 1;
    }
    rows = std::move(sorted);
    t->InvalidateTable();
    // The cell is moved only when its row changed, and it keeps its column.
    if (active != t->ActiveRow())
        t->SetActiveCell(active, t->ActiveCol());
}

// In the rows, -1 is how NoDate is held; any negative cell value is stored back as NoDate.
std::int32_t CellDate(TDayNumber d) { return d == NoDate ? -1 : DayNumberToStDate(d); }
TDayNumber StoredDate(std::int32_t cell) { return cell < 0 ? NoDate : StDateToDayNumber(cell); }

} // namespace

// ---- QSL managers ----

enum { colStation = 1, colDate, colMgr };
// Texts that a new row starts with; the guards below keep each one selected whole on a click, so
// typing replaces it.
const char* const NewStation = "??CALL??";
const char* const NewManager = "??MANAGER??";

TEditQSLMgrDialog::TEditQSLMgrDialog(QWidget* parent)
    : TWorkCopyDialog(parent, "EditQSLMgrDialog", "QSL Manager dabase")
{
    QMenu* table = qobject_cast<QMenuBar*>(layout()->menuBar())->addMenu(QStringLiteral("&Table"));
    table->addAction(QStringLiteral("Insert"), this, [this] { InsertRow(); })->setShortcut(Qt::Key_Insert);
    table->addAction(QStringLiteral("Delete"), this, [this] { DeleteRow(); })->setShortcut(Qt::CTRL | Qt::Key_Delete);
    // The search field takes as many characters as a station call.
    F_CallSearch = SearchField(this, "F_CallSearch", static_cast<int>(CallCap), [this](const std::string& t) { Locate(t); });
    auto* dateCell = DateCell(this, "Col_Date");
    dateCell->SetPictureMask("mm/dd/yyyy");
    auto* stationCell = TextCell(this, "Col_Station", static_cast<int>(CallCap), '!');
    auto* mgrCell = TextCell(this, "Col_Mgr", static_cast<int>(CallCap), '!');
    GuardPlaceholder(stationCell, NewStation);
    GuardPlaceholder(mgrCell, NewManager);
    Table = NewEditTable(this, "Table", Controller, {"", "Station", "Date", "Manager"},
                         {{stationCell, 120}, {dateCell, 100}, {mgrCell, 120}});
    // Rows are 1-based, and rows past the entries leave data untouched. The date cell gets the
    // row's stored value, which is -1 when there is none.
    Table->OnGetCellData = [this](int r, int c, TOvcCellData& data, TOvcCellDataPurpose) {
        if (r < 1 || r > static_cast<int>(rows_.size()))
            return;
        TQslMgrRow& row = rows_[static_cast<std::size_t>(r - 1)];
        if (c == colStation)
            data = TOvcCellData::String(row.Station);
        else if (c == colDate)
            data = TOvcCellData::Date(row.Date);
        else if (c == colMgr)
            data = TOvcCellData::String(row.Manager);
    };
    // The resort is posted to the event loop instead of run here, so the table finishes its own
    // end-of-edit work before the rows move.
    Table->OnDoneEdit = [this](int, int) { QTimer::singleShot(0, this, [this] { Resort(); }); };
    RefuseRowsWithoutEntry(Table, [this] { return rows_.size(); });
    AddSearchAndTable(this, "Callsign search", F_CallSearch, Table);
    // Without a loaded CountryDb the editor starts with no entries.
    if (CountryDb.Loaded())
        SetWork(QslManagerWorkCopy(CountryDb));
    resize(460, 420);
}

// Replaces all rows, turning each date into its cell value.
void TEditQSLMgrDialog::SetWork(const std::vector<TQslMgrEntry>& work)
{
    rows_.clear();
    for (const TQslMgrEntry& e : work)
        rows_.push_back({e.Station, CellDate(e.Date), e.Manager});
    SizeTable(Table, rows_.size());
}

std::vector<TQslMgrEntry> TEditQSLMgrDialog::Work() const
{
    std::vector<TQslMgrEntry> out;
    for (const TQslMgrRow& r : rows_)
        out.push_back({UpperAscii(TrimSpaces(r.Station)), StoredDate(r.Date), UpperAscii(TrimSpaces(r.Manager))});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Station < b.Station; });
    return out;
}

void TEditQSLMgrDialog::Refresh() { SizeTable(Table, rows_.size()); }

TImportSummary TEditQSLMgrDialog::Import(std::string_view text, bool deleteFirst)
{
    // The import works on the normalized copy, and SetWork then replaces the rows with the result.
    // As a side effect, an import also trims, upper-cases and sorts the entries that were already
    // there.
    std::vector<TQslMgrEntry> work = Work();
    const TImportSummary s = ImportQslManagers(work, text, deleteFirst);
    SetWork(work);
    return s;
}

std::string TEditQSLMgrDialog::ExportText() const { return ExportQslManagers(Work()); }
// Counts the rows as they stand.
std::string TEditQSLMgrDialog::ExportedMessage() const { return std::to_string(rows_.size()) + " Manager written"; }

void TEditQSLMgrDialog::InsertRow()
{
    // An open edit is kept before the row list grows.
    EndEdit(Table);
    // A new row holds the placeholder station, no date and the placeholder manager, and is added
    // at the end. It moves into order only after its first edit ends.
    rows_.push_back({NewStation, -1, NewManager});
    SizeTable(Table, rows_.size());
    ActivateNewRow(Table, static_cast<int>(rows_.size()), colStation);
}

void TEditQSLMgrDialog::DeleteRow()
{
    EndEdit(Table);
    const int r = Table->ActiveRow();
    // Only a row holding an entry can be deleted; on the empty table's one row nothing happens.
    if (r < 1 || r > static_cast<int>(rows_.size()))
        return;
    rows_.erase(rows_.begin() + (r - 1));
    SizeTable(Table, rows_.size());
}

void TEditQSLMgrDialog::Locate(const std::string& text)
{
    if (rows_.empty())
        return;
    // The result is clamped to the last entry.
    Table->SetActiveRow(std::min(LocateRow(rows_, text, [](const TQslMgrRow& r) { return r.Station; }),
                                 static_cast<int>(rows_.size())));
}

void TEditQSLMgrDialog::Resort()
{
    // Sorts on the station as typed, not trimmed or upper-cased.
    ResortRows(Table, rows_, [](const TQslMgrRow& r) -> const std::string& { return r.Station; });
}

void TEditQSLMgrDialog::SaveClick()
{
    // Ending the edit first keeps a cell that is still being typed in.
    EndEdit(Table);
    StoreQslManagers(CountryDb, Work());
    SetCountryDataModified();
    accept();
}

// ---- IOTA ----

enum { colAbbr = 1, colName, colLong, colLat };
const char* const NewReference = "?????";
const char* const NewIslandName = "??Name??";

TEditIOTADialog::TEditIOTADialog(QWidget* parent) : TWorkCopyDialog(parent, "EditIOTADialog", "IOTA database")
{
    QMenu* table = qobject_cast<QMenuBar*>(layout()->menuBar())->addMenu(QStringLiteral("&Table"));
    table->addAction(QStringLiteral("Insert"), this, [this] { InsertRow(); })->setShortcut(Qt::Key_Insert);
    table->addAction(QStringLiteral("Delete"), this, [this] { DeleteRow(); })->setShortcut(Qt::CTRL | Qt::Key_Delete);
    F_IOTASearch = SearchField(this, "F_IOTASearch", 5, [this](const std::string& t) { Locate(t); });
    auto* abbr = new TOvcTCPictureField(this);
    abbr->setObjectName(QStringLiteral("Col_abbr"));
    abbr->SetPictureMask("!!999");
    GuardPlaceholder(abbr, NewReference);
    auto* name = new TOvcTCSimpleField(this);
    name->setObjectName(QStringLiteral("Col_Name"));
    name->ForBoth([](TOvcBaseEntryField& f) { f.SetMaxLength(51); });
    GuardPlaceholder(name, NewIslandName);
    // Makes a double cell with the given mask and a range of -limit to limit: -180 to 180 for
    // longitude, -90 to 90 for latitude.
    auto coord = [this](const char* n, const char* mask, const char* limit) {
        auto* c = new TOvcTCNumericField(this);
        c->setObjectName(QString::fromLatin1(n));
        c->SetDataType(nftDouble);
        c->SetPictureMask(mask);
        c->ForBoth([limit](TOvcBaseEntryField& f) {
            f.SetRangeLo(std::string("-") + limit);
            f.SetRangeHi(limit);
        });
        return c;
    };
    Table = NewEditTable(this, "Table", Controller, {"", "IOTA", "Name", "Long", "Lat"},
                         {{abbr, 60}, {name, 260}, {coord("Col_Long", "####.##", "180"), 80},
                          {coord("Col_Lat", "###.##", "90"), 80}});
    // Cells read the entries themselves, with no row copy in between: row r shows work_[r - 1].
    Table->OnGetCellData = [this](int r, int c, TOvcCellData& data, TOvcCellDataPurpose) {
        if (r < 1 || r > static_cast<int>(work_.size()))
            return;
        TIotaEntry& e = work_[static_cast<std::size_t>(r - 1)];
        if (c == colAbbr)
            data = TOvcCellData::String(e.Reference);
        else if (c == colName)
            data = TOvcCellData::String(e.Name);
        else if (c == colLong)
            data = TOvcCellData::Float(e.Longitude);
        else if (c == colLat)
            data = TOvcCellData::Float(e.Latitude);
    };
    Table->OnDoneEdit = [this](int, int) { QTimer::singleShot(0, this, [this] { Resort(); }); };
    RefuseRowsWithoutEntry(Table, [this] { return work_.size(); });
    AddSearchAndTable(this, "Enter a few characters to locate IOTA", F_IOTASearch, Table);
    if (CountryDb.Loaded())
        work_ = IotaWorkCopy(CountryDb);
    // Refresh sizes the table even when nothing was loaded, leaving the one empty row.
    Refresh();
    resize(600, 420);
}

void TEditIOTADialog::Refresh() { SizeTable(Table, work_.size()); }

TImportSummary TEditIOTADialog::Import(std::string_view text, bool deleteFirst)
{
    // The open edit is kept first. The import then changes work_ in place without normalizing it,
    // and ImportClick's Refresh resizes the table afterwards.
    EndEdit(Table);
    return ImportIota(work_, text, deleteFirst);
}

std::string TEditIOTADialog::ExportedMessage() const { return std::to_string(work_.size()) + " written"; }

void TEditIOTADialog::InsertRow()
{
    EndEdit(Table);
    // New entries start as the placeholders at 0, 0 and stay at the end until their first edit
    // ends.
    work_.push_back({NewReference, NewIslandName, 0, 0});
    Refresh();
    ActivateNewRow(Table, static_cast<int>(work_.size()), colAbbr);
}

void TEditIOTADialog::DeleteRow()
{
    EndEdit(Table);
    const int r = Table->ActiveRow();
    // Only a row holding an entry can be deleted.
    if (r < 1 || r > static_cast<int>(work_.size()))
        return;
    work_.erase(work_.begin() + (r - 1));
    Refresh();
}

void TEditIOTADialog::Locate(const std::string& text)
{
    if (work_.empty())
        return;
    Table->SetActiveRow(std::min(LocateRow(work_, text, [](const TIotaEntry& e) { return e.Reference; }),
                                 static_cast<int>(work_.size())));
}

void TEditIOTADialog::Resort()
{
    // Sorts by reference as typed.
    ResortRows(Table, work_, [](const TIotaEntry& e) -> const std::string& { return e.Reference; });
}

void TEditIOTADialog::SaveClick()
{
    EndEdit(Table);
    // The table's open edit was kept just above, so the stored copy holds it.
    StoreIota(CountryDb, work_);
    SetCountryDataModified();
    accept();
}

// ---- manager addresses ----

namespace {

// The memo shows the address lines one a line; the entry keeps them apart with the byte 255.
QString MemoText(const std::string& text)
{
    std::string s = text;
    std::replace(s.begin(), s.end(), AddressLineSeparator, '\n');
    return FromWin1252(s);
}

std::string EntryText(const QString& memo)
{
    // This is the reverse of MemoText: carriage returns are dropped, trailing line ends removed,
    // the remaining line ends become separators, and the result is cut to AddressTextMax bytes.
    // For example, A CR LF B LF LF gives A, separator, B.
    std::string s = ToWin1252(memo);
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    std::replace(s.begin(), s.end(), '\n', AddressLineSeparator);
    return s.substr(0, AddressTextMax);
}

} // namespace

TEditAddressDialog::TEditAddressDialog(QWidget* parent)
    : TWorkCopyDialog(parent, "EditAddressDialog", "QSL Manager Addresses")
{
    QMenu* edit = qobject_cast<QMenuBar*>(layout()->menuBar())->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("Search Manager"), this, [this] { SearchManager(); })->setShortcut(Qt::Key_F3);
    edit->addAction(QStringLiteral("Add Address"), this, [this] { AddAddress(); })
        ->setShortcut(Qt::CTRL | Qt::Key_Insert);
    edit->addAction(QStringLiteral("Delete Address"), this, [this] { DeleteAddress(); })
        ->setShortcut(Qt::CTRL | Qt::Key_Delete);
    LB = new TPopupBox(this);
    LB->setObjectName(QStringLiteral("LB"));
    // The choice box takes as many characters as a call.
    LB->MaxLength = static_cast<int>(CallCap);
    // Picking from the list shows that entry; ShowEntry first saves the memo into the entry shown
    // before.
    LB->OnListClick = [this](TCustomPopupBox*) { ShowEntry(LB->GetItemIndex()); };
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* lay = qobject_cast<QVBoxLayout*>(layout());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Manager"), this));
    top->addWidget(LB, 1);
    lay->addLayout(top);
    lay->addWidget(Memo1, 1);
    if (CountryDb.Loaded())
        work_ = AddressWorkCopy(CountryDb);
    Refresh();
    resize(380, 300);
}

void TEditAddressDialog::FillChoice()
{
    // Rebuilt from work_ in order, so list index i always names work_[i].
    LB->GetItems().Clear();
    for (const TAddressEntry& e : work_)
        LB->GetItems().Add(e.Call);
}

void TEditAddressDialog::Refresh()
{
    // An empty copy gets one placeholder entry, so there is always an entry to show and edit.
    if (work_.empty())
        work_.push_back({PlaceholderCall, ""});
    // Reset before ShowEntry, so its StoreShown does not write the memo into whatever entry now
    // holds the old index after work_ was replaced.
    shown_ = -1;
    FillChoice();
    ShowEntry(0);
}

void TEditAddressDialog::StoreShown()
{
    // Text is written back only when the memo was changed since it was filled; the modified flag
    // is cleared either way.
    if (shown_ >= 0 && shown_ < static_cast<int>(work_.size()) && Memo1->document()->isModified())
        work_[static_cast<std::size_t>(shown_)].Text = EntryText(Memo1->toPlainText());
    Memo1->document()->setModified(false);
}

void TEditAddressDialog::ShowEntry(int index)
{
    StoreShown();
    // An index out of range stops after saving, leaving the memo and shown_ as they were.
    if (index < 0 || index >= static_cast<int>(work_.size()))
        return;
    shown_ = index;
    LB->SetItemIndex(index);
    Memo1->setPlainText(MemoText(work_[static_cast<std::size_t>(index)].Text));
    // Filling the memo is not an edit, so the flag is cleared and StoreShown does not write the
    // same text back.
    Memo1->document()->setModified(false);
}

const std::vector<TAddressEntry>& TEditAddressDialog::Work()
{
    // Pending memo text is saved first, so callers see what was typed.
    StoreShown();
    return work_;
}

void TEditAddressDialog::SearchManager()
{
    const std::string call = UpperAscii(TrimSpaces(LB->GetText()));
    const int at = LocateRow(work_, call, [](const TAddressEntry& e) { return e.Call; });
    // LocateRow's row is 1-based; clamped to the count and less one, it becomes the index. With
    // calls A and C, the text B gives index 1, and so does Z.
    ShowEntry(std::min(at, static_cast<int>(work_.size())) - 1);
}

void TEditAddressDialog::AddAddress()
{
    // The list text is trimmed, upper-cased and cut to CallCap characters.
    const std::string call = UpperAscii(TrimSpaces(LB->GetText())).substr(0, CallCap);
    if (call.empty())
        return;
    StoreShown();
    // lower_bound needs work_ in call order, and inserting at that point keeps it in order.
    const auto at = std::lower_bound(work_.begin(), work_.end(), call,
                                     [](const TAddressEntry& e, const std::string& c) { return e.Call < c; });
    // A call that is already present is refused, and nothing changes.
    if (at != work_.end() && at->Call == call) {
        MessageDlg("Please change the manager\rbefore adding an entry", TMsgDlgType::mtWarning, mbOK);
        return;
    }
    const auto added = work_.insert(at, TAddressEntry{call, ""});
    const int index = static_cast<int>(added - work_.begin());
    // Indexes past the insert have moved. The memo was stored above, so shown_ is reset before the
    // list is rebuilt.
    shown_ = -1;
    FillChoice();
    ShowEntry(index);
    // Focus goes to the memo for typing the new address.
    Memo1->setFocus();
}

void TEditAddressDialog::DeleteAddress()
{
    if (shown_ < 0 || shown_ >= static_cast<int>(work_.size()))
        return;
    const int index = shown_;
    work_.erase(work_.begin() + index);
    // Reset so ShowEntry does not save the deleted entry's memo into the entry that moved into its
    // index.
    shown_ = -1;
    if (work_.empty()) {
        // With nothing left, Refresh puts the placeholder back.
        Refresh();
        return;
    }
    FillChoice();
    // Shows the entry that followed, or the new last one when the last entry was deleted.
    ShowEntry(std::min(index, static_cast<int>(work_.size()) - 1));
}

TImportSummary TEditAddressDialog::Import(std::string_view text, bool deleteFirst)
{
    // Typed memo text is stored before the import reshapes work_.
    StoreShown();
    // The placeholder of an emptied list is no address of its own.
    if (work_.size() == 1 && work_[0].Call == PlaceholderCall && work_[0].Text.empty())
        work_.clear();
    return ImportAddresses(work_, text, deleteFirst);
}

std::string TEditAddressDialog::ExportedMessage() const { return std::to_string(work_.size()) + " written"; }

void TEditAddressDialog::SaveClick()
{
    StoreShown();
    // The memo is stored first, so typing in the shown entry is saved.
    StoreAddresses(CountryDb, work_);
    SetCountryDataModified();
    accept();
}

} // namespace korval
