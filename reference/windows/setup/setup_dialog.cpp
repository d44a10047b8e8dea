/*
 * A modal dialog that edits Copy, a copy of the live configuration record Config, over sixteen
 * notebook pages. Each page's controls are bound by TBinding to byte offsets in the record:
 * LoadPage fills a page from Copy, StorePage writes it back, and LoadSpecial and StoreSpecial deal
 * with values that are not plain bytes. A page is stored when the operator leaves it, but only
 * after TypedValuesComplete allows it, and is loaded when it is shown. asShown_ is the record as
 * first shown and the baseline HasUnsavedChanges compares with; opened_ is the record as opened,
 * which goes to ApplySetup along with Copy on save. Settings files are written and merged per
 * page, with the page captions as INI sections, together with the fixed settings.
 */
#include "reference/windows/setup/setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "entry/windows/ovc_base_field.h"
#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_check_list.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/popup_box.h"
#include "base/day_number.h"
#include "base/file_bytes.h"
#include "base/ini_file.h"
#include "base/record_bytes.h"
#include "base/string_utils.h"
#include "logbook/configured_formats.h"
#include "logbook/paths.h"
#include "logbook/windows/entry_field_error_dialog.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/help_window.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "platform/windows/save_file_dialog.h"
#include "reference/settings_ini.h"
#include "reference/setup_restart.h"
#include "reference/windows/page_controls_ini.h"
#include "reference/windows/setup/setup_fields.h"
#include "station/radio_list.h"

namespace korval {

namespace {

// The captions are also the INI section names in WriteIniFile and MergeIniFile, so changing one
// moves where a settings file keeps that page. BuildPages makes the pages in this order.
const char* const PageCaptions[TSetupDialog::PageCount] = {
    "Personal", "Station", "QSO", "Screen", "Import", "Radio", "Packet1", "Packet2",
    "RTTY", "Ext Data", "F2 Key", "DXCC", "WAS", "WAZ", "WPX", "Rep/Lab"};

// The controls a settings file never holds: the cut-offs go in sections of their own and the
// notes only show the chosen radio's.
const std::set<std::string> NotInSettingsFile{"Personal_band", "Personal_CWcutoff", "F_RadioNotes",
                                              "F_WorkedCutoff", "F_MailedCutoff"};

// In FitWindow, a field of at most this many characters gets a fixed width; a longer one gets a
// minimum width and may grow.
constexpr int ShortFieldChars = 12;
// FitWindow makes the notebook taller until its tabs fit in this many rows.
constexpr int MaxTabRows = 2;

// The page captions stand in the heading font of the live record (its name and size), bold.
QFont TabCaptionFont(QFont f)
{
    // Font 0 of the live record; an empty name or a size of zero keeps the widget's own.
    const TConfigFont heading = Config.Font(0);
    if (!heading.Name.empty())
        f.setFamily(FromWin1252(heading.Name));
    if (heading.Size > 0)
        f.setPointSize(heading.Size);
    f.setBold(true);
    return f;
}

} // namespace

// One control bound to bytes of the record: page limits it to that page's load and store, kind
// selects the conversion, offset is absolute in Copy.Bytes(), and size is the text capacity or the
// number of check items.
struct TSetupDialog::TBinding {
    int page;
    QWidget* control;
    setup::TBindKind kind;
    std::size_t offset;
    int size;
};

TSetupDialog::TSetupDialog(TSetupServices& services, std::vector<std::string> reportNames, QWidget* parent,
                           std::string radiosDir)
    : QDialog(parent), services_(services), reportNames_(std::move(reportNames)), radiosDir_(std::move(radiosDir))
{
    setObjectName(QStringLiteral("SetupDialog"));
    setWindowTitle(QStringLiteral("Setup Parameters"));
    OvcController1 = new TOvcController(this);
    OvcController1->setObjectName(QStringLiteral("OvcController1"));
    // Entry-field errors raised through the controller go to the shared error dialog.
    OvcController1->OnError = [](QObject* sender, uint16_t code, const std::string& text) {
        ShowEntryFieldError(sender, code, text);
    };
    BuildMenu();
    BuildPages();
    // Merged is set only by a successful merge, and it makes HasUnsavedChanges report a change
    // even when the bytes match.
    Merged = false;
    // F1 is the setup's help; the spotter prefixes take it for their country list.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(this); });
}

TSetupDialog::~TSetupDialog() = default;

QWidget* TSetupDialog::Control(const char* name) const
{
    // Searches every descendant by object name and returns null when none matches.
    return findChild<QWidget*>(QString::fromLatin1(name));
}

int TSetupDialog::PageOf(const QWidget* control) const
{
    // Walks up the parents until one is a page; a control on no page gives -1.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const auto it = std::find(pages_.begin(), pages_.end(), w);
        if (it != pages_.end())
            return static_cast<int>(it - pages_.begin());
    }
    return -1;
}

void TSetupDialog::BuildMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    auto* lay = new QVBoxLayout(this);
    lay->setMenuBar(MainMenu);
    lay->setContentsMargins(4, 4, 4, 4);
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    auto add = [this, file](const char* name, const char* text, void (TSetupDialog::*slot)()) {
        // Each action gets an object name, so it can be found by that name like the controls are.
        QAction* a = file->addAction(QString::fromLatin1(text), this, [this, slot] { (this->*slot)(); });
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Savechangesandexit1 = add("Savechangesandexit1", "&Save Changes and Exit", &TSetupDialog::Savechangesandexit1Click);
    Cancelchangesandexit2 =
        add("Cancelchangesandexit2", "&Cancel Changes and Exit", &TSetupDialog::Cancelchangesandexit2Click);
    file->addSeparator();
    WriteINIFile1 = add("WriteINIFile1", "&Write INI File", &TSetupDialog::WriteINIFile1Click);
    MergeINIfile1 = add("MergeINIfile1", "&Merge INI file", &TSetupDialog::MergeINIfile1Click);
}

std::vector<QWidget*> TSetupDialog::AddFields(int page, QWidget* parent, std::span<const TFieldSpec> fields,
                                             const std::function<void(const TFieldSpec&, QWidget*)>& place,
                                             std::size_t base)
{
    std::vector<QWidget*> controls;
    // All controls are made first, then placed and bound in the same order; base lets one spec
    // table bind at a different place in the record, as in AddBoxGroup.
    for (const TFieldSpec& item : fields)
        controls.push_back(MakeControl(parent, item));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (place)
            place(fields[i], controls[i]);
        bindings_.push_back({page, controls[i], fields[i].kind, base + fields[i].offset, fields[i].size});
    }
    return controls;
}

std::vector<QWidget*> TSetupDialog::AddRows(int page, QWidget* parent, TRows& rows, std::span<const TFieldSpec> fields)
{
    return AddFields(page, parent, fields, [parent, &rows](const TFieldSpec& item, QWidget* control) {
        // A check box spans the whole row, with no caption beside it.
        if (item.control == ckCheck)
            rows.Span(control);
        else
            rows.Add(parent, item.caption, control);
    });
}

QGroupBox* TSetupDialog::AddBoxGroup(int page, QWidget* parent, const char* name, const char* caption,
                                     std::span<const TFieldSpec> fields, std::size_t base)
{
    QGroupBox* group = Group(parent, name, caption);
    auto* layout = new QVBoxLayout(group);
    AddFields(page, group, fields, [layout](const TFieldSpec&, QWidget* control) { layout->addWidget(control); },
              base);
    return group;
}

void TSetupDialog::BuildPages()
{
    SetupNoteBook = new TOvcNotebook(this);
    SetupNoteBook->setObjectName(QStringLiteral("SetupNoteBook"));
    for (int i = 0; i < PageCount; ++i) {
        TOvcTabPage* page = SetupNoteBook->AddPage(PageCaptions[i]);
        // Pages are named Page0 to Page15 in caption order.
        page->setObjectName(QStringLiteral("Page%1").arg(i));
        pages_.push_back(page);
    }
    BuildPersonal(pages_[pgPersonal]);
    BuildStation(pages_[pgStation]);
    BuildQso(pages_[pgQso]);
    BuildScreen(pages_[pgScreen]);
    BuildImport(pages_[pgImport]);
    BuildRadio(pages_[pgRadio]);
    BuildPacket1(pages_[pgPacket1]);
    BuildPacket2(pages_[pgPacket2]);
    BuildRtty(pages_[pgRtty]);
    BuildExtData(pages_[pgExtData]);
    BuildF2Key(pages_[pgF2Key]);
    BuildAward(pages_[pgDxcc], "CL_DXCC_", "CL_DXCC_valid", akDxcc);
    BuildAward(pages_[pgWas], "CL_WAS_", "CL_WAS_valid", akWas);
    BuildAward(pages_[pgWaz], "CL_WAZ_", "CL_WAZ_valid", akWaz);
    BuildAward(pages_[pgWpx], "CL_WPX_", "CL_WPX_Valid", akWpx);
    BuildRepLab(pages_[pgRepLab]);

    SetupNoteBook->SetTabOrientation(toRight);
    // Only when it is allowed does the notebook leave the page, and the page's controls are stored
    // into Copy first.
    SetupNoteBook->OnPageChange = [this](TOvcNotebook*, int, bool& allow) {
        // A number that lost a refused character is neither stored into the copy nor left behind
        // on its page: the operator is told and stays there to mend it.
        allow = TypedValuesComplete(this);
        if (allow)
            StorePage(SetupNoteBook->PageIndex());
    };
    // The page just entered is loaded, and a page shown for the first time also updates the
    // baseline.
    SetupNoteBook->OnPageChanged = [this](TOvcNotebook*, int index) { LoadShownPage(index); };
    SetupNoteBook->OnDrawTab = [this](TOvcNotebook*, int index, const std::string& title, const QRect& r, bool,
                                      bool active, QPainter& p) { SetupNoteBookDrawTab(index, title, r, active, p); };
    SetupNoteBook->Loaded();
    layout()->addWidget(SetupNoteBook);
}

// ---- showing ----

void TSetupDialog::showEvent(QShowEvent* e)
{
    // FormShow runs once, before the base class shows the dialog.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(e);
}

void TSetupDialog::FormShow()
{
    QFont base = font();
    ApplyConfiguredFont(base, 0);
    setFont(base);
    SetFormFont(this);
    CutoffBand = 1;
    // Copy and opened_ both start from the live record; Config itself changes only through
    // ApplySetup on save.
    Copy = Config;
    opened_ = Config;
    // Whether a spoken announcement plays is asked again after a change: only the copy forgets
    // the answer, so Cancel leaves the live record as it was.
    if (Copy.AnnounceContent() < 2)
        Copy.SetSoundConfirmed(false);

    Hardware_RadioType->GetItems().Clear();
    Hardware_RadioType->GetItems().Add("None");
    // Entry 0 stands for "None", so RadioNotes[i] always belongs to item i of the radio list.
    RadioNotes.assign(1, {" ", 0});
    {
        TRadioList radios(true, radiosDir_);
        for (int i = 0; i < radios.Count(); ++i) {
            Hardware_RadioType->GetItems().Add(radios.Name(i));
            RadioNotes.emplace_back(radios.GetRadio(i).Notes, radios.GetRadio(i).Baud);
        }
    }
    // The screen group can be used only when the user level allows level 2.
    ScreenGroup->setEnabled(UserLevelAllows(2));
    F_CurrentReport->GetItems().Clear();
    for (const std::string& name : reportNames_)
        F_CurrentReport->GetItems().Add(name);

    const QFont f = TabCaptionFont(SetupNoteBook->font());
    SetupNoteBook->setFont(f);
    SetupNoteBook->SetActiveTabFont(f);
    FitWindow();
    // The baseline is set only after the copy's adjustments above, so those alone do not count as
    // unsaved changes.
    asShown_ = Copy;
    pageShown_.fill(false);
    LoadShownPage(SetupNoteBook->PageIndex());
}

void TSetupDialog::LoadShownPage(int page)
{
    LoadPage(page);
    if (page < 0 || page >= PageCount || pageShown_[static_cast<std::size_t>(page)])
        return;
    pageShown_[static_cast<std::size_t>(page)] = true;
    // The first time a page is shown its controls hold the record as it was: what they store
    // without an edit (a coordinate to the places the field shows) is no change of the
    // operator's, and becomes part of the record the window compares with.
    const TConfigRecord before = Copy;
    StorePage(page);
    // Example: if storing the untouched page turns byte 40 from 0 into 1, asShown_ takes the 1
    // too, and HasUnsavedChanges does not report it.
    for (std::size_t i = 0; i < TConfigRecord::Size; ++i)
        if (Copy.Bytes()[i] != before.Bytes()[i])
            asShown_.Bytes()[i] = Copy.Bytes()[i];
}

void TSetupDialog::FitWindow()
{
    for (auto* list : findChildren<TOvcCheckList*>()) {
        const QFontMetrics fm(list->font());
        int widest = 0;
        for (int i = 0; i < list->Items().Count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(FromWin1252(list->Items()[i])));
        const int rows = list->Items().Count();
        const int frame = 2 * list->frameWidth();
        // Example: five items 18 px high with a 1 px frame need a height of 5 × 18 + 2 + 2 = 94
        // px.
        list->setMinimumSize(widest + list->ItemHeight() + 12 + frame, rows * list->ItemHeight() + frame + 2);
        // A grid lays its rows and columns out by the hints of their controls when there is room,
        // and a list sized only by its minimum hints nothing: its own row and column must ask for it.
        auto* grid = list->parentWidget() ? qobject_cast<QGridLayout*>(list->parentWidget()->layout()) : nullptr;
        const int at = grid ? grid->indexOf(list) : -1;
        if (at >= 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            // Only a list in a single cell sets its row or column minimum; a spanning list would
            // stretch several.
            if (rowSpan == 1)
                grid->setRowMinimumHeight(row, std::max(grid->rowMinimumHeight(row), list->minimumHeight()));
            if (columnSpan == 1)
                grid->setColumnMinimumWidth(column,
                                            std::max(grid->columnMinimumWidth(column), list->minimumWidth()));
        }
    }
    // Short fields take the room of their characters, long ones at least that and what is left.
    for (auto* field : findChildren<TOvcBaseEntryField*>()) {
        // Fields without a "Chars" property, which reads as 0, keep their own width.
        const int chars = field->property("Chars").toInt();
        if (chars <= 0)
            continue;
        // Example: an average character width of 7 px and 12 chars give a fixed 96 px; 30 chars
        // give a minimum of 222 px.
        const int width = field->fontMetrics().averageCharWidth() * chars + 12;
        // Long fields grow from their width, which the grid then keeps for their column.
        field->setSizePolicy(chars <= ShortFieldChars ? QSizePolicy::Fixed : QSizePolicy::MinimumExpanding,
                             field->sizePolicy().verticalPolicy());
        if (chars <= ShortFieldChars)
            field->setFixedWidth(width);
        else
            field->setMinimumWidth(width);
    }
    for (auto* box : findChildren<TCustomPopupBox*>())
        box->setSizePolicy(QSizePolicy::Fixed, box->sizePolicy().verticalPolicy());
    // The notebook is as large as its largest page and its tabs need.
    QSize need;
    for (QWidget* page : pages_)
        need = need.expandedTo(page->layout() ? page->layout()->minimumSize() : page->minimumSizeHint());
    SetupNoteBook->setMinimumSize(0, 0);
    QSize size = need + QSize(120, 40);
    // The tab and border room around the page rect depends on the notebook's size, so the size is
    // measured and set three times; the first guess is need plus 120 by 40.
    for (int pass = 0; pass < 3; ++pass) {
        SetupNoteBook->resize(size);
        SetupNoteBook->Relayout();
        const TTabRect r = SetupNoteBook->Layout().pageRect;
        const QSize extra(size.width() - r.Width(), size.height() - r.Height());
        size = need + extra;
    }
    // Taller rather than a third row of tabs, which would move under the mouse at each click.
    for (int guard = 0; guard < 100; ++guard) {
        SetupNoteBook->resize(size);
        SetupNoteBook->Relayout();
        if (SetupNoteBook->Layout().rows <= MaxTabRows)
            break;
        size.rheight() += 10;
    }
    // The found size becomes the minimum, so the dialog cannot be made small enough to bring back
    // a third row.
    SetupNoteBook->setMinimumSize(size);
    layout()->activate();
    resize(sizeHint().expandedTo(minimumSizeHint()));
}

void TSetupDialog::SetupNoteBookDrawTab(int index, const std::string& title, const QRect& r, bool active, QPainter& p)
{
    (void)index;
    p.save();
    p.setFont(TabCaptionFont(SetupNoteBook->font()));
    p.setPen(active ? QColor(Qt::blue) : QColor(Qt::black));
    // The tabs stand on the right-hand side: the caption reads upwards along the tab.
    const QRect shifted = r.translated(3, 0);
    p.translate(shifted.center());
    p.rotate(-90);
    // After the -90° turn about the centre, the tab's height is the text's width, so the rect
    // swaps them.
    const QRect text(-shifted.height() / 2, -shifted.width() / 2, shifted.height(), shifted.width());
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, FromWin1252(title));
    p.restore();
}

// ---- pages ----

void TSetupDialog::NoteLoadedChoice(TWheelx* box) { loadedChoices_[box] = box->GetItemIndex(); }

bool TSetupDialog::ChoiceAsLoaded(TWheelx* box) const
{
    // A value the list has no line for (0 for a length, a number past the list) shows as the
    // nearest line: left there, the record keeps its own value.
    const auto it = loadedChoices_.find(box);
    // Example: byte 9 on a five-item list shows item 4; left at 4, StorePage keeps the 9 instead
    // of writing 4. A box that was never loaded always counts as changed.
    return it != loadedChoices_.end() && it->second == box->GetItemIndex();
}

void TSetupDialog::LoadPage(int page)
{
    if (page < 0 || page >= PageCount)
        return;
    // loading_ stays true while the controls are filled, LoadSpecial included.
    loading_ = true;
    const std::uint8_t* b = Copy.Bytes();
    for (const TBinding& bind : bindings_) {
        if (bind.page != page)
            continue;
        QWidget* w = bind.control;
        switch (bind.kind) {
        case bkText:
            static_cast<TOvcBaseEntryField*>(w)->SetAsString(GetShortStr(b, bind.offset, bind.size));
            break;
        case bkSel:
            // bkSel hands the raw byte to SetSelection, whereas the index kinds below are clamped
            // to the list.
            static_cast<TWheelx*>(w)->SetSelection(b[bind.offset]);
            NoteLoadedChoice(static_cast<TWheelx*>(w));
            break;
        case bkIndex8:
        case bkIndex32: {
            auto* box = static_cast<TWheelx*>(w);
            const int v = bind.kind == bkIndex8 ? b[bind.offset] : GetI32(b, bind.offset);
            // Example: with five items, 9 shows as 4 and -1 as 0; an empty list shows 0.
            box->SetItemIndex(std::clamp(v, 0, std::max(0, box->GetItems().Count() - 1)));
            NoteLoadedChoice(box);
            break;
        }
        case bkFlag:
            static_cast<QCheckBox*>(w)->setChecked(b[bind.offset] != 0);
            break;
        case bkU8:
            static_cast<TOvcBaseEntryField*>(w)->SetAsInteger(b[bind.offset]);
            break;
        case bkU16:
            static_cast<TOvcBaseEntryField*>(w)->SetAsInteger(GetU16(b, bind.offset));
            break;
        case bkI32:
            static_cast<TOvcBaseEntryField*>(w)->SetAsInteger(GetI32(b, bind.offset));
            break;
        case bkChecks: {
            auto* list = static_cast<TOvcCheckList*>(w);
            for (int i = 0; i < bind.size; ++i)
                list->SetStates(i, b[bind.offset + static_cast<std::size_t>(i)] ? cbChecked : cbUnchecked);
            break;
        }
        }
    }
    LoadSpecial(page);
    loading_ = false;
}

void TSetupDialog::StorePage(int page)
{
    if (page < 0 || page >= PageCount)
        return;
    std::uint8_t* b = Copy.Bytes();
    for (const TBinding& bind : bindings_) {
        if (bind.page != page)
            continue;
        QWidget* w = bind.control;
        switch (bind.kind) {
        case bkText: {
            auto* field = static_cast<TOvcBaseEntryField*>(w);
            std::string text = field->GetAsString();
            if (qobject_cast<TOvcPictureField*>(w))
                text = TrimRight(text, " ");
            PutShortStr(b, bind.offset, static_cast<std::size_t>(bind.size), text);
            break;
        }
        case bkSel:
            if (!ChoiceAsLoaded(static_cast<TWheelx*>(w)))
                b[bind.offset] = static_cast<std::uint8_t>(std::max(0, static_cast<TWheelx*>(w)->GetSelection()));
            break;
        case bkIndex8:
            if (!ChoiceAsLoaded(static_cast<TWheelx*>(w)))
                b[bind.offset] = static_cast<std::uint8_t>(std::max(0, static_cast<TWheelx*>(w)->GetItemIndex()));
            break;
        case bkIndex32:
            if (!ChoiceAsLoaded(static_cast<TWheelx*>(w)))
                PutI32(b, bind.offset, std::max(0, static_cast<TWheelx*>(w)->GetItemIndex()));
            break;
        case bkFlag:
            b[bind.offset] = static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0;
            break;
        case bkU8:
            b[bind.offset] = static_cast<std::uint8_t>(static_cast<TOvcBaseEntryField*>(w)->GetAsInteger());
            break;
        case bkU16:
            PutU16(b, bind.offset, static_cast<std::uint16_t>(static_cast<TOvcBaseEntryField*>(w)->GetAsInteger()));
            break;
        case bkI32:
            PutI32(b, bind.offset, static_cast<TOvcBaseEntryField*>(w)->GetAsInteger());
            break;
        case bkChecks: {
            auto* list = static_cast<TOvcCheckList*>(w);
            for (int i = 0; i < bind.size; ++i)
                b[bind.offset + static_cast<std::size_t>(i)] = list->GetStates(i) == cbChecked ? 1 : 0;
            break;
        }
        }
    }
    StoreSpecial(page);
}

void TSetupDialog::LoadSpecial(int page)
{
    switch (page) {
    case pgPersonal:
        // The coordinates as shown are kept, so StoreSpecial can tell whether the operator changed
        // them.
        SetCoordField(Personal_Longitude, Personal_longsign, Copy.OwnLongitude());
        SetCoordField(Personal_Latitude, Personal_latsign, Copy.OwnLatitude());
        shownLongitude_ = GetCoordField(Personal_Longitude, Personal_longsign);
        shownLatitude_ = GetCoordField(Personal_Latitude, Personal_latsign);
        F_WorkedCutoff->SetAsStDate(DayNumberToStDate(Copy.WorkedCutoff()));
        F_MailedCutoff->SetAsStDate(DayNumberToStDate(Copy.QslSentCutoff()));
        break;
    case pgStation:
        // Load shows length / 2, and a changed choice stores (item index + 1) × 2; item index 1
        // stores length 4.
        F_GridSelection->SetSelection(Copy.GridSquareLength() / 2);
        NoteLoadedChoice(F_GridSelection);
        break;
    case pgQso:
        Personal_band->SetSelection(CutoffBand);
        ShowCutoff();
        break;
    case pgScreen:
        F_FormScale->SetAsInteger(Copy.FormScale());
        break;
    case pgRadio: {
        const std::string model = Copy.RadioModel();
        const int index = model.empty() ? 0 : Hardware_RadioType->GetItems().IndexOf(model);
        // An empty model, or one missing from the list, shows "None" at index 0.
        Hardware_RadioType->SetItemIndex(index < 1 ? 0 : index);
        const int chosen = std::max(0, Hardware_RadioType->GetItemIndex());
        F_RadioNotes->SetAsString(RadioNotes[static_cast<std::size_t>(chosen)].first);
        SetRadioRate();
        break;
    }
    case pgPacket2:
        for (int c = 0; c < 6; ++c)
            PaintColourLabel(c, Copy.SpotReasonColour(c + 1));
        break;
    case pgRepLab: {
        const int index = F_CurrentReport->GetItems().IndexOf(Copy.DefaultReport());
        if (F_CurrentReport->GetItems().Count() > 0)
            F_CurrentReport->SetItemIndex(index < 0 ? 0 : index);
        break;
    }
    default:
        break;
    }
}

void TSetupDialog::StoreSpecial(int page)
{
    switch (page) {
    case pgPersonal: {
        // A coordinate left as it was shown keeps the stored value, not its rounded picture.
        const double lon = GetCoordField(Personal_Longitude, Personal_longsign);
        const double lat = GetCoordField(Personal_Latitude, Personal_latsign);
        // The comparison is exact, so any edit, even back to the same rounded text, stores the
        // value as read from the field.
        if (lon != shownLongitude_)
            Copy.SetOwnLongitude(lon);
        if (lat != shownLatitude_)
            Copy.SetOwnLatitude(lat);
        Copy.SetWorkedCutoff(StDateToDayNumber(F_WorkedCutoff->GetAsStDate()));
        Copy.SetQslSentCutoff(StDateToDayNumber(F_MailedCutoff->GetAsStDate()));
        break;
    }
    case pgStation:
        if (!ChoiceAsLoaded(F_GridSelection))
            Copy.SetGridSquareLength(static_cast<std::uint8_t>((std::max(0, F_GridSelection->GetItemIndex()) + 1) * 2));
        break;
    case pgQso:
        StoreCutoff();
        break;
    case pgScreen: {
        const int scale = F_FormScale->GetAsInteger();
        // Example: a scale of 200 or 40 is stored as 100.
        Copy.SetFormScale(static_cast<std::uint8_t>(scale < 50 || scale > 150 ? 100 : scale));
        break;
    }
    case pgRadio: {
        const int index = Hardware_RadioType->GetItemIndex();
        // "None" stores an empty model; any other name is cut to 30 characters.
        Copy.SetRadioModel(index <= 0 ? std::string() : Hardware_RadioType->GetText().substr(0, 30));
        break;
    }
    case pgPacket2:
        for (int c = 0; c < 6; ++c)
            Copy.SetSpotReasonColour(c + 1, CLab[c]->property("Colour").toUInt());
        break;
    case pgRepLab:
        if (F_CurrentReport->GetItems().Count() > 0)
            Copy.SetDefaultReport(F_CurrentReport->GetText().substr(0, TConfigRecord::DefaultReportCapacity));
        break;
    default:
        break;
    }
}

bool TSetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == F_FontLName)
            PickFont(F_FontLName, F_FontLSize, F_FontLBold, fkScalable);
        else if (watched == F_FontIName)
            PickFont(F_FontIName, F_FontISize, F_FontIBold, fkAny);
        else if (watched == F_FontBName)
            PickFont(F_FontBName, F_FontBSize, F_FontBBold, fkFixedPitch);
        else if (watched == F_RepFontName)
            PickFont(F_RepFontName, F_RepFontSize, nullptr, fkPrinter);
        else if (watched == F_ExtQSLProg)
            PickProgram();
        else
            return QDialog::eventFilter(watched, event);
        // A double-click that was handled is consumed; on other controls it goes to the base
        // class.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int c = 0; c < 6; ++c)
            if (watched == CLab[c]) {
                ColourLabelClick(c);
                return true;
            }
    }
    if (event->type() == QEvent::KeyPress && (watched == Personal_Longitude || watched == Personal_Latitude)) {
        // A position typed with its hemisphere letter ("72.727W") takes that hemisphere.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool longitude = watched == Personal_Longitude;
        const QString letters = QLatin1String(longitude ? "EW" : "NS");
        // Example: 'w' on the longitude field gives side 1 and selects 2, for W; Ctrl and Alt
        // combinations are typed as usual.
        const int side = key->text().size() == 1 ? letters.indexOf(key->text().toUpper()) : -1;
        if (side >= 0 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            (longitude ? Personal_longsign : Personal_latsign)->SetSelection(side + 1);
            return true;
        }
    }
    if (watched == Packet_OkPrefixes && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the ShortcutOverride keeps the dialog's F1 shortcut from firing; the listing
        // opens only on the KeyPress, so it opens once.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                CountryListingClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- leaving ----

void TSetupDialog::Savechangesandexit1Click()
{
    // A number that lost a refused character is not saved (it cannot be on another page than
    // this one: that page could not be left); the operator is told.
    if (!TypedValuesComplete(this))
        return;
    // The shown page is stored first so its edits are part of what ApplySetup saves.
    StorePage(SetupNoteBook->PageIndex());
    ApplySetup(Copy, opened_, Config, Merged, services_, [this] { hide(); });
    done(QDialog::Accepted);
}

void TSetupDialog::Cancelchangesandexit2Click()
{
    done(QDialog::Rejected);
}

bool TSetupDialog::HasUnsavedChanges()
{
    if (Merged || FieldHoldingLessThanTyped(this))
        return true;
    // Stores the shown page into Copy so its edits are counted, then compares every byte with the
    // baseline.
    StorePage(SetupNoteBook->PageIndex());
    return std::memcmp(Copy.Bytes(), asShown_.Bytes(), TConfigRecord::Size) != 0;
}

void TSetupDialog::reject()
{
    // The window's X (and Escape) asks about changes, as Exit asks about the log; "Cancel
    // Changes and Exit" is the way to drop them without a question.
    if (!HasUnsavedChanges()) {
        Cancelchangesandexit2Click();
        return;
    }
    // Any answer other than Yes or No leaves the dialog open.
    const int answer = MessageDlg("Save the changes?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
    if (answer == mrYes)
        Savechangesandexit1Click();
    else if (answer == mrNo)
        Cancelchangesandexit2Click();
}

// ---- the settings file ----

std::string TSetupDialog::AskSettingsFile(bool save)
{
    // When AskIniFile is set it replaces the file dialog.
    if (AskIniFile)
        return AskIniFile(save);
    QFileDialog dlg(this, save ? QStringLiteral("Write INI File") : QStringLiteral("Merge INI file"),
                    QString::fromStdString(GetSaveDir()),
                    save ? QStringLiteral("KORVAL ini file (*.ini)") : QStringLiteral("KORVAL INI file (*.ini)"));
    if (save)
        dlg.setAcceptMode(QFileDialog::AcceptSave);
    else
        dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("ini"));
    // Returns the path in the local 8-bit file name encoding, or an empty string on cancel.
    if (save ? ExecSaveDialog(dlg) : dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        return QFile::encodeName(dlg.selectedFiles().first()).toStdString();
    return {};
}

void TSetupDialog::WriteINIFile1Click()
{
    const std::string file = AskSettingsFile(true);
    if (!file.empty())
        WriteIniFile(file);
}

void TSetupDialog::MergeINIfile1Click()
{
    const std::string file = AskSettingsFile(false);
    // Merged is set only when the merge succeeded.
    if (!file.empty() && MergeIniFile(file))
        Merged = true;
}

void TSetupDialog::WriteIniFile(const std::string& fileName)
{
    // Open windows note where they stand first, so the file has their places of now.
    std::vector<int> refreshed;
    // Each export slot takes the first visible top-level window whose "Tag" is slot + 1, and the
    // slot is recorded as refreshed.
    for (int slot : ExportPlacementSlots) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != this && w->isVisible() && w->property("Tag").toInt() == slot + 1) {
                SaveFormPlacement(w, slot);
                refreshed.push_back(slot);
                break;
            }
        }
    }
    TIniFile ini(fileName, false);
    const int current = SetupNoteBook->PageIndex();
    for (int page = 0; page < PageCount; ++page) {
        // Each page is made current in turn while its controls are written, and the shown page is
        // restored after.
        SetupNoteBook->SetPageIndex(page);
        WritePageControls(ini, PageCaptions[page], pages_[static_cast<std::size_t>(page)], NotInSettingsFile);
    }
    SetupNoteBook->SetPageIndex(current);
    StorePage(current);
    TConfigRecord out = Copy;
    for (int slot : refreshed)
        out.SetPlacement(slot, Config.Placement(slot));
    const std::array<int, 2> splits{
        services_.TerminalSplitPosition(0, Copy.PacketPort().SplitterPercent()),
        services_.TerminalSplitPosition(1, Copy.RttyPort().SplitterPercent())};
    WriteFixedSettings(ini, out, splits);
    try {
        ini.UpdateFile();
    } catch (const std::exception& e) {
        // A failed write is reported and the dialog stays open.
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

bool TSetupDialog::MergeIniFile(const std::string& fileName)
{
    std::unique_ptr<const TIniFile> file;
    try {
        file = std::make_unique<const TIniFile>(fileName);
    } catch (const EFileReadError& e) {
        // An unreadable file is reported and nothing is merged, so Merged stays as it was.
        MessageDlg(std::string("Settings not merged: ") + e.what(), TMsgDlgType::mtError, mbOK);
        return false;
    }
    const TIniFile& ini = *file;
    const int current = SetupNoteBook->PageIndex();
    for (int page = 0; page < PageCount; ++page) {
        SetupNoteBook->SetPageIndex(page);
        ReadPageControls(ini, PageCaptions[page], pages_[static_cast<std::size_t>(page)], NotInSettingsFile);
        // The radio page's rate is set again after the merged radio choice is read.
        if (page == pgRadio)
            SetRadioRate();
    }
    SetupNoteBook->SetPageIndex(current);
    StorePage(current);
    if (MergeFixedSettings(ini, Copy)) {
        std::uint16_t widths[7];
        for (int col = 0; col < 7; ++col)
            widths[col] = Copy.SpotColumnWidth(col);
        // When the fixed settings merged, the seven spot column widths from Copy are applied at
        // once.
        services_.ApplySpotColumnWidths(widths);
    }
    // The shown page is loaded again so its controls show the merged Copy, fixed settings
    // included.
    LoadPage(current);
    return true;
}

} // namespace korval
