/*
 * Edits the list of radio definitions in a dialog that stops any running radio while it is open.
 * One definition at a time is copied into work_ and spread over four notebook pages. The controls
 * are written back into work_ before any action that needs them, and only Update and Save put
 * work_ into the list. The command, field and mode editors each show one entry of work_'s tables;
 * switching entries stores the shown one first, and showing_ keeps the change handlers quiet while
 * controls are filled from code. The Test page runs a radio built from work_ and receives its
 * monitor lines and read values as the radio monitor.
 */
#include "station/windows/radio_db.h"

#include "entry/windows/ovc_base_field.h"

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "base/day_number.h"
#include "base/string_utils.h"
#include "logbook/config_record.h"
#include "logbook/configured_formats.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/list_box_clipboard.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "station/radio_list.h"
#include "station/windows/radio_fields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

namespace {

// Model name of the blank definition New adds; it stays the entry's list name until Update stores
// the model typed in.
constexpr const char* NewRadioName = "New radio";

// A nonzero mask sets the field's picture mask; the three-character number fields below pass '9'.
TOvcSimpleField* TextField(QWidget* parent, const char* name, int maxLen, char mask = 0)
{
    auto* f = new TOvcSimpleField(parent);
    f->setObjectName(name);
    f->SetMaxLength(maxLen);
    if (mask)
        f->SetPictureMask(mask);
    return f;
}

// The caller fills the items; the selection is 1-based and is read back through Index.
TWheelx* Choice(QWidget* parent, const char* name)
{
    auto* w = new TWheelx(parent);
    w->setObjectName(name);
    return w;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// A choice's 0-based index (its selection is 1-based).
int Index(const TWheelx* w) { return std::max(0, w->GetSelection() - 1); }
// Clamps instead of wrapping: 300 becomes 255 and -4 becomes 0, so a value typed into a
// three-digit field never wraps around.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
int Digits(TOvcSimpleField* f) { return DigitsValue(f->GetAsString()); }

// Mode codes: an empty field is "none" (255).
std::string CodeText(std::uint8_t code) { return code == NoModeCode ? std::string() : std::to_string(code); }
// A blank field stores NoModeCode. Digits are clamped by Byte, so "12" stores 12 and anything
// above 255 stores 255, the same as none.
std::uint8_t CodeOf(TOvcSimpleField* f)
{
    const std::string text = TrimSpaces(f->GetAsString());
    return text.empty() ? NoModeCode : Byte(DigitsValue(text));
}

// Returns a string no longer than n is whole, so the limits used below never throw.
std::string Cut(const std::string& s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }

// Lays labelled controls out in two label/control pairs on one grid. Pair c uses grid columns 2c
// and 2c+1 and has its own row counter, so the first Add on pair 1 lands on row 0 beside pair 0.
class TGridPage {
public:
    explicit TGridPage(QWidget* page) : page_(page), grid_(new QGridLayout(page)) {}
    void Add(const char* label, QWidget* w, int column = 0)
    {
        int& row = rows_[column];
        grid_->addWidget(new QLabel(label, page_), row, column * 2);
        grid_->addWidget(w, row++, column * 2 + 1);
    }
    // Spans both columns of the pair, for check boxes that carry their own text.
    void AddWide(QWidget* w, int column = 0) { grid_->addWidget(w, rows_[column]++, column * 2, 1, 2); }
    QGridLayout* Grid() const { return grid_; }

private:
    QWidget* page_;
    QGridLayout* grid_;
    // Next free row of pair 0 and pair 1; only these two exist, so column must be 0 or 1.
    int rows_[2] = {0, 0};
};

} // namespace

TRadioDB::TRadioDB(QWidget* parent) : QDialog(parent)
{
    setObjectName("RadioDB");
    setWindowTitle("Radio database");
    controller_ = new TOvcController(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    Cancelchangesandexit1 = file->addAction("Cancel changes and Exit", this, [this] { CancelAndExitClick(); });
    Savechangesandexit1 = file->addAction("Save Changes and Exit", this, [this] { SaveAndExitClick(); });
    QMenu* radio = menuBar->addMenu("&Radio");
    New1 = radio->addAction("New", this, [this] { New1Click(); });
    Copy1 = radio->addAction("Copy", this, [this] { Copy1Click(); });
    Update1 = radio->addAction("Update", this, [this] { Update1Click(); });
    Delete1 = radio->addAction("Delete", this, [this] { Delete1Click(); });
    QMenu* test = menuBar->addMenu("&Test");
    Read1 = test->addAction("Read", this, [this] { Read1Click(); });
    Write1 = test->addAction("Write", this, [this] { Write1Click(); });
    SMeter1 = test->addAction("S meter", this, [this] { SMeter1Click(); });
    CopyToClipboard1 = test->addAction("Copy to Clipboard", this, [this] { CopyToClipboardClick(); });

    NB = new TOvcNotebook(this);
    NB->setObjectName("NB");
    BuildGeneral();
    BuildValues();
    BuildCmdsFields();
    BuildTest();
    auto* lay = new QVBoxLayout(this);
    lay->setMenuBar(menuBar);
    lay->addWidget(NB);
    setMinimumSize(640, 420);

    // The radio cannot run while its definitions change under it.
    if (Radio()) {
        // Remembered so that the destructor starts the configured radio again when the dialog is
        // left without saving.
        hadRadio_ = true;
        FreeRadio();
    }
    // Definitions that fail to load are listed in one message and left out; the dialog still opens
    // with the rest.
    list_ = std::make_unique<TRadioList>(true);
    if (!list_->LoadProblems().empty()) {
        std::string text = "These radio definitions cannot be used and are left out:";
        for (const std::string& p : list_->LoadProblems())
            text += "\r" + p;
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
    }
    FillModelList();
    // The choices are filled in table order, so a choice's 0-based Index is the command, field,
    // format or location number stored in work_.
    for (int c = 0; c < RadioCommandCount; ++c) {
        F_CmdName->GetItems().Add(RadioCommandName(c));
        F_fld_cmd->GetItems().Add(RadioCommandName(c));
    }
    for (int f = 0; f < RadioFieldCount; ++f)
        F_FldName->GetItems().Add(RadioFieldName(f));
    for (int f = 0; f < RadioFormatCount; ++f)
        F_Fld_fmt->GetItems().Add(RadioFormatName(f));
    for (int l = 0; l < RadioLocationCount; ++l)
        F_Cmd_loc->GetItems().Add(RadioLocationName(l));
    // Mode numbers start at 1, so choice selection m is mode m, and work_.Modes is indexed by that
    // number directly.
    for (int m = 1; m <= RadioModeCount; ++m) {
        F_Mode->GetItems().Add(ModeName(m));
        F_MvalName->GetItems().Add(ModeName(m));
    }
    // From here the engine's monitor lines and read values come to this dialog until the
    // destructor clears it.
    SetRadioMonitor(this);

    // Picking another model replaces work_ with the listed definition; edits to the shown one that
    // were not updated are dropped, because ShowRadio stores nothing.
    F_RModel->OnListClick = [this](TCustomPopupBox*) {
        const int i = F_RModel->GetItemIndex();
        if (!showing_ && i >= 0 && i != index_)
            ShowRadio(i);
    };
    // Each switch stores the shown entry before filling the new one; showing_ blocks these
    // handlers while Fill calls set the selections.
    F_CmdName->OnChange = [this](TCustomPopupBox*) {
        if (!showing_)
            ShowCommand(Index(F_CmdName));
    };
    F_FldName->OnChange = [this](TCustomPopupBox*) {
        if (!showing_)
            ShowField(Index(F_FldName));
    };
    F_MvalName->OnChange = [this](TCustomPopupBox*) {
        // +1 turns the 0-based index into a mode number.
        if (!showing_)
            ShowMode(Index(F_MvalName) + 1);
    };
}

TRadioDB::~TRadioDB()
{
    // The monitor is cleared before the test radio is freed, so nothing more reaches this dialog.
    // Only a dialog left without Save restarts the radio that ran when it opened; Save clears the
    // configured model instead.
    SetRadioMonitor(nullptr);
    if (testRadio_)
        FreeRadio();
    if (hadRadio_ && result() != QDialog::Accepted)
        CreateRadio();
}

void TRadioDB::BuildGeneral()
{
    TOvcTabPage* page = NB->AddPage("General");
    TGridPage g(page);
    F_RModel = new TPopupBox(page);
    F_RModel->setObjectName("F_RModel");
    F_RModel->SetStyle(pbsDropDown);
    F_RModel->MaxLength = static_cast<int>(MaxModelLength);
    // 0 to 65535 matches the 16-bit Baud that StoreControls clamps into.
    F_RBaudrate = NumberField(page, "F_RBaudrate", nftLongInt, "#####", "0", "65535");
    F_RDatabits = Choice(page, "F_RDatabits");
    // Selection 1 stores 0 ("7 bits") and selection 2 stores 1; the same holds for every choice
    // stored through Index.
    F_RDatabits->GetItems().Assign({"7 bits", "8 bits"});
    F_RStopBits = Choice(page, "F_RStopBits");
    F_RStopBits->GetItems().Assign({"1 bit", "2 bits"});
    F_RfreqLow = FrequencyField(page, "F_RfreqLow");
    F_RfreqHigh = FrequencyField(page, "F_RfreqHigh");
    F_RNotes = TextField(page, "F_RNotes", static_cast<int>(MaxNotesLength));
    F_RDate = new TOvcPictureField(page);
    F_RDate->setObjectName("F_RDate");
    F_RDate->SetDataType(pftDate);
    F_RDate->SetPictureMask(DateFormatString());
    F_FileInterface = TextField(page, "F_FileInterface", static_cast<int>(MaxFileInterfaceLength));
    g.Add("Model", F_RModel);
    g.Add("Standard Baudrate", F_RBaudrate);
    g.Add("Data bits", F_RDatabits);
    g.Add("Stop bits", F_RStopBits);
    g.Add("Low freq (Khz)", F_RfreqLow);
    g.Add("High freq (Khz)", F_RfreqHigh);
    g.Add("Notes", F_RNotes);
    g.Add("Last modified", F_RDate);
    g.Add("File interface", F_FileInterface);
    // Row 9 is the first row after the nine controls, so it takes the spare height and keeps them
    // at the top.
    g.Grid()->setRowStretch(9, 1);
}

void TRadioDB::BuildValues()
{
    TOvcTabPage* page = NB->AddPage("Values");
    TGridPage g(page);
    F_RCommandFormat = Choice(page, "F_RCommandFormat");
    F_RCommandFormat->GetItems().Assign({"Hex", "String"});
    F_RCommandOrder = Choice(page, "F_RCommandOrder");
    F_RCommandOrder->GetItems().Assign({"Normal", "Reverse"});
    F_ROffset = Choice(page, "F_ROffset");
    F_ROffset->GetItems().Assign({"Zero based", "One based"});
    F_RPreamble = TextField(page, "F_RPreamble", static_cast<int>(MaxPreambleLength));
    F_RConfirmLen = NumberField(page, "F_RConfirmLen", nftLongInt, "###", "0", "255");
    F_RReverseAB = Check(page, "F_RReverseAB", "Reverse A/B");
    // One picture for the four scale fields: four integer and eight decimal places, range 0 to
    // 9999.
    const char* mul = "####.########";
    F_RFreqReadMul = NumberField(page, "F_RFreqReadMul", nftDouble, mul, "0", "9999");
    F_RFreqWriteMul = NumberField(page, "F_RFreqWriteMul", nftDouble, mul, "0", "9999");
    F_RRITScale = NumberField(page, "F_RRITScale", nftDouble, mul, "0", "9999");
    F_RSmeterScale = NumberField(page, "F_RSmeterScale", nftDouble, mul, "0", "9999");
    g.Add("Command format", F_RCommandFormat);
    g.Add("Command order", F_RCommandOrder);
    g.Add("Field positions", F_ROffset);
    g.Add("Command preamble", F_RPreamble);
    g.Add("Confirm length", F_RConfirmLen);
    g.AddWide(F_RReverseAB);
    g.Add("Freq read multiplier", F_RFreqReadMul);
    g.Add("Freq write multiplier", F_RFreqWriteMul);
    g.Add("RIT scale", F_RRITScale);
    g.Add("S meter scale", F_RSmeterScale);

    auto* group = new QGroupBox("Mode values", page);
    TGridPage m(group);
    F_MvalName = Choice(group, "F_MvalName");
    F_mval_read1 = TextField(group, "F_mval_read1", 3, '9');
    F_mval_read2 = TextField(group, "F_mval_read2", 3, '9');
    F_mval_write1 = TextField(group, "F_mval_write1", 3, '9');
    F_mval_write2 = TextField(group, "F_mval_write2", 3, '9');
    F_mval_wprefer2 = Check(group, "F_mval_wprefer2", "Prefer");
    m.Add("Mode", F_MvalName);
    m.Add("Read 1", F_mval_read1);
    m.Add("Read 2", F_mval_read2);
    m.Add("Write 1", F_mval_write1);
    m.Add("Write 2", F_mval_write2);
    m.AddWide(F_mval_wprefer2);
    // The mode group sits in grid columns 2 and 3, spanning rows 0 to 9 of the ten controls placed
    // in pair 0.
    g.Grid()->addWidget(group, 0, 2, 10, 2, Qt::AlignTop);
}

void TRadioDB::BuildCmdsFields()
{
    TOvcTabPage* page = NB->AddPage("Cmds/Fields");
    TGridPage g(page);
    F_CmdName = Choice(page, "F_CmdName");
    F_Cmd_str = TextField(page, "F_Cmd_str", static_cast<int>(MaxCommandLength));
    F_Cmd_len = TextField(page, "F_Cmd_len", 3, '9');
    F_Cmd_loc = Choice(page, "F_Cmd_loc");
    F_FldName = Choice(page, "F_FldName");
    F_fld_cmd = Choice(page, "F_fld_cmd");
    F_Fld_fmt = Choice(page, "F_Fld_fmt");
    F_Fld_pos = TextField(page, "F_Fld_pos", 3, '9');
    F_Fld_lm = TextField(page, "F_Fld_lm", 3, '9');
    g.Add("Command", F_CmdName);
    g.Add("Command string", F_Cmd_str);
    g.Add("Reply length", F_Cmd_len);
    g.Add("Location", F_Cmd_loc);
    g.Add("Field", F_FldName, 1);
    g.Add("Command", F_fld_cmd, 1);
    g.Add("Format", F_Fld_fmt, 1);
    g.Add("Position", F_Fld_pos, 1);
    g.Add("Length/mask", F_Fld_lm, 1);
    // Row 5 is the first free row of both pairs: five controls in pair 1 and four in pair 0.
    g.Grid()->setRowStretch(5, 1);
    g.Grid()->setColumnStretch(1, 1);
}

void TRadioDB::BuildTest()
{
    TOvcTabPage* page = NB->AddPage("Test");
    TGridPage g(page);
    F_AVFO = FrequencyField(page, "F_AVFO");
    F_BVFO = FrequencyField(page, "F_BVFO");
    F_Clari = NumberField(page, "F_Clari", nftDouble, "####.###", "-9999", "9999");
    F_RIT = Check(page, "F_RIT", "RIT");
    F_XIT = Check(page, "F_XIT", "XIT");
    F_Split = Check(page, "F_Split", "Split");
    F_Mode = Choice(page, "F_Mode");
    LB = new QListWidget(page);
    LB->setObjectName("LB");
    LB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont mono = LB->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily("Monospace");
    LB->setFont(mono);
    LB->setMinimumSize(360, 260);
    g.Add("Main freq", F_AVFO);
    g.Add("QSX freq", F_BVFO);
    g.Add("Clarifier", F_Clari);
    g.Add("Mode", F_Mode);
    g.AddWide(F_RIT);
    g.AddWide(F_XIT);
    g.AddWide(F_Split);
    g.Grid()->setRowStretch(7, 1);
    // The log spans the seven control rows and the stretch row beside them.
    g.Grid()->addWidget(LB, 0, 2, 8, 1);
    g.Grid()->setColumnStretch(2, 1);
}

void TRadioDB::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // index_ stays negative only until the first definition is shown, so this setup runs on the
    // first show alone; later shows keep the current entry.
    if (index_ >= 0)
        return;
    SetFormFont(this);
    KeepFormOnScreen(this);
    // With no configured model, or one that gives a negative index, std::max below shows the first
    // definition; an empty list gets a new blank one instead.
    const int configured = Config.RadioModel().empty() ? -1 : list_->IndexOf(Config.RadioModel());
    if (list_->Count() == 0)
        New1Click();
    else
        ShowRadio(std::max(configured, 0));
}

void TRadioDB::FillModelList()
{
    F_RModel->GetItems().Clear();
    // Items follow list order, so the popup's item index is the list index that ShowRadio takes.
    for (int i = 0; i < list_->Count(); ++i)
        F_RModel->GetItems().Add(list_->Name(i));
}

void TRadioDB::ShowRadio(int i)
{
    // An index outside the list changes nothing, including the shown entry and index_.
    if (i < 0 || i >= list_->Count())
        return;
    // Held while work_ is replaced and the controls are set, so no handler stores a half-filled
    // editor into the new definition.
    showing_ = true;
    index_ = i;
    F_RModel->SetItemIndex(i);
    work_ = list_->GetRadio(i);
    setWindowTitle(FromWin1252("Edit radio: " + work_.Model));
    F_RModel->SetText(work_.Model);
    F_RBaudrate->SetAsInteger(work_.Baud);
    F_RDatabits->SetSelection(work_.DataBits + 1);
    F_RStopBits->SetSelection(work_.StopBits + 1);
    F_RfreqLow->SetAsFloat(work_.FreqLow);
    F_RfreqHigh->SetAsFloat(work_.FreqHigh);
    F_RNotes->SetAsString(work_.Notes);
    // A date of 0 shows an empty field; StoreControls then keeps work_.Date as it is.
    if (work_.Date != 0)
        F_RDate->SetAsStDate(DayNumberToStDate(work_.Date));
    else
        F_RDate->SetAsString("");
    F_FileInterface->SetAsString(work_.FileInterface);
    F_RCommandFormat->SetSelection(work_.CommandFormat + 1);
    F_RCommandOrder->SetSelection(work_.CommandOrder + 1);
    F_ROffset->SetSelection(work_.PositionBase + 1);
    F_RPreamble->SetAsString(work_.Preamble);
    F_RConfirmLen->SetAsInteger(work_.ConfirmLength);
    F_RReverseAB->setChecked(work_.ReverseAB);
    F_RFreqReadMul->SetAsFloat(work_.ReadFreqMul);
    F_RFreqWriteMul->SetAsFloat(work_.WriteFreqMul);
    F_RRITScale->SetAsFloat(work_.RitScale);
    F_RSmeterScale->SetAsFloat(work_.SMeterScale);
    showing_ = false;
    // Shown without storing: the controls still hold the previous definition's values.
    FillCommand(0);
    FillField(0);
    FillMode(1);
}

void TRadioDB::ShowCommand(int c)
{
    // The move happens only when the shown command text passes. Otherwise the choice goes back to
    // command_ so that the editor and command_ still agree.
    if (StoreCommand()) {
        FillCommand(c);
    } else {
        // The operator mends the text first.
        showing_ = true;
        F_CmdName->SetSelection(command_ + 1);
        showing_ = false;
    }
}

void TRadioDB::ShowField(int f)
{
    // Field and mode entries have no text check; they are stored and switched unconditionally.
    StoreField();
    FillField(f);
}

void TRadioDB::ShowMode(int m)
{
    StoreMode();
    FillMode(m);
}

void TRadioDB::FillCommand(int c)
{
    // Clamping guards the table index. A choice with no selection gives Index 0 (max(0, 0 - 1)),
    // so it shows command 0.
    command_ = std::clamp(c, 0, RadioCommandCount - 1);
    const TRadioCommandEntry& e = work_.Commands[static_cast<std::size_t>(command_)];
    showing_ = true;
    F_CmdName->SetSelection(command_ + 1);
    F_Cmd_str->SetAsString(e.command);
    F_Cmd_len->SetAsString(std::to_string(e.length));
    F_Cmd_loc->SetSelection(e.location + 1);
    showing_ = false;
}

void TRadioDB::FillField(int f)
{
    field_ = std::clamp(f, 0, RadioFieldCount - 1);
    const TRadioFieldEntry& e = work_.Fields[static_cast<std::size_t>(field_)];
    showing_ = true;
    F_FldName->SetSelection(field_ + 1);
    F_fld_cmd->SetSelection(e.command + 1);
    F_Fld_fmt->SetSelection(e.format + 1);
    F_Fld_pos->SetAsString(std::to_string(e.position));
    F_Fld_lm->SetAsString(std::to_string(e.lengthMask));
    showing_ = false;
}

void TRadioDB::FillMode(int m)
{
    // Clamped to 1..RadioModeCount because Modes is indexed by mode number; mode 1 selects the
    // first choice item.
    mode_ = std::clamp(m, 1, RadioModeCount);
    const TRadioModeEntry& e = work_.Modes[static_cast<std::size_t>(mode_)];
    showing_ = true;  // the mode choice's change event is held off
    F_MvalName->SetSelection(mode_);
    F_mval_read1->SetAsString(CodeText(e.read1));
    F_mval_read2->SetAsString(CodeText(e.read2));
    F_mval_write1->SetAsString(CodeText(e.write1));
    F_mval_write2->SetAsString(CodeText(e.write2));
    F_mval_wprefer2->setChecked(e.prefer);
    showing_ = false;
}

bool TRadioDB::StoreCommand()
{
    TRadioCommandEntry& e = work_.Commands[static_cast<std::size_t>(command_)];
    const std::string text = F_Cmd_str->GetAsString();
    // The format comes from the control, not from work_, so a Hex/String change that is not yet
    // stored already applies to this check.
    const std::uint8_t format = static_cast<std::uint8_t>(Index(F_RCommandFormat));
    // On a problem the entry keeps its old values, and the Cmds/Fields page is brought up with the
    // text focused.
    if (const std::string problem = CommandTextProblem(format, text); !problem.empty()) {
        MessageDlg(std::string("Command \"") + RadioCommandName(command_) + "\": " + text + ": " + problem,
                   TMsgDlgType::mtError, mbOK);
        NB->SetPageIndex(pgCmdsFields);
        F_Cmd_str->setFocus();
        return false;
    }
    e.command = Cut(text, MaxCommandLength);
    // The reply length is read as digits and clamped to a byte; the location is the 0-based choice
    // index.
    e.length = Byte(Digits(F_Cmd_len));
    e.location = static_cast<std::uint8_t>(Index(F_Cmd_loc));
    return true;
}

void TRadioDB::StoreField()
{
    TRadioFieldEntry& e = work_.Fields[static_cast<std::size_t>(field_)];
    e.command = static_cast<std::uint8_t>(Index(F_fld_cmd));
    e.format = static_cast<std::uint8_t>(Index(F_Fld_fmt));
    e.position = Byte(Digits(F_Fld_pos));
    e.lengthMask = Byte(Digits(F_Fld_lm));
}

void TRadioDB::StoreMode()
{
    TRadioModeEntry& e = work_.Modes[static_cast<std::size_t>(mode_)];
    e.read1 = CodeOf(F_mval_read1);
    e.read2 = CodeOf(F_mval_read2);
    e.write1 = CodeOf(F_mval_write1);
    e.write2 = CodeOf(F_mval_write2);
    e.prefer = F_mval_wprefer2->isChecked();
}

// Order matters: general values, then the field and mode entries, then the shown command (which
// can fail), then a recheck of every command text. A false return leaves work_ partly updated, but
// nothing reaches the list.
bool TRadioDB::StoreControls()
{
    // A number that lost a refused character is neither kept in the definition nor sent.
    if (!TypedValuesComplete(this))
        return false;
    work_.Model = Cut(TrimSpaces(F_RModel->GetText()), MaxModelLength);
    // Clamped before the 16-bit cast, so 70000 stores 65535 rather than a wrapped value.
    work_.Baud = static_cast<std::uint16_t>(std::clamp<std::int32_t>(F_RBaudrate->GetAsInteger(), 0, 65535));
    work_.DataBits = static_cast<std::uint8_t>(Index(F_RDatabits));
    work_.StopBits = static_cast<std::uint8_t>(Index(F_RStopBits));
    work_.FreqLow = F_RfreqLow->GetAsFloat();
    work_.FreqHigh = F_RfreqHigh->GetAsFloat();
    work_.Notes = Cut(F_RNotes->GetAsString(), MaxNotesLength);
    const TStDate date = F_RDate->GetAsStDate();
    // An empty or unreadable date keeps the stored one rather than clearing it.
    work_.Date = date > 0 ? StDateToDayNumber(date) : work_.Date;
    work_.FileInterface = Cut(F_FileInterface->GetAsString(), MaxFileInterfaceLength);
    work_.CommandFormat = static_cast<std::uint8_t>(Index(F_RCommandFormat));
    work_.CommandOrder = static_cast<std::uint8_t>(Index(F_RCommandOrder));
    work_.PositionBase = static_cast<std::uint8_t>(Index(F_ROffset));
    work_.Preamble = Cut(F_RPreamble->GetAsString(), MaxPreambleLength);
    work_.ConfirmLength = Byte(F_RConfirmLen->GetAsInteger());
    work_.ReverseAB = F_RReverseAB->isChecked();
    work_.ReadFreqMul = F_RFreqReadMul->GetAsFloat();
    work_.WriteFreqMul = F_RFreqWriteMul->GetAsFloat();
    work_.RitScale = F_RRITScale->GetAsFloat();
    work_.SMeterScale = F_RSmeterScale->GetAsFloat();
    StoreField();
    StoreMode();
    return StoreCommand() && CheckCommandTexts();
}

// Switching the format between Hex and String can make stored commands invalid, so the preamble
// and every command are checked against the stored format.
bool TRadioDB::CheckCommandTexts()
{
    const std::uint8_t format = work_.CommandFormat;
    if (const std::string problem = CommandTextProblem(format, work_.Preamble); !problem.empty()) {
        MessageDlg("Command preamble: " + work_.Preamble + ": " + problem, TMsgDlgType::mtError, mbOK);
        NB->SetPageIndex(pgValues);
        F_RPreamble->setFocus();
        return false;
    }
    for (int c = 0; c < RadioCommandCount; ++c) {
        const std::string& text = work_.Commands[static_cast<std::size_t>(c)].command;
        if (CommandTextProblem(format, text).empty())
            continue;
        // The bad command is shown first; StoreCommand then reads back the same text, fails, shows
        // the message and focuses it, leaving the entry unchanged.
        FillCommand(c);
        StoreCommand();  // shows the message and the command
        return false;
    }
    return true;
}

void TRadioDB::New1Click()
{
    // The blank definition goes into the list at once; Add returns its position, which decides
    // what is shown.
    TRadioDefinition d;
    list_->NewItem(d);
    const int i = list_->Add(NewRadioName, d);
    FillModelList();
    ShowRadio(i);
}

void TRadioDB::Copy1Click()
{
    // Stores the controls first, so the copy carries the unsaved edits while the listed original
    // keeps its earlier values.
    if (!StoreControls())
        return;
    TRadioDefinition d = work_;
    // The "&" prefix and "Cpy " note mark the copy; both are cut to their limits, so a name
    // already at the maximum loses its last character.
    d.Model = Cut("&" + work_.Model, MaxModelLength);
    d.Notes = Cut("Cpy " + work_.Notes, MaxNotesLength);
    d.Date = UtcToday();
    const int i = list_->Add(d.Model, d);
    FillModelList();
    ShowRadio(i);
}

void TRadioDB::Update1Click() { UpdateEntry(); }

bool TRadioDB::UpdateEntry()
{
    if (!StoreControls())
        return false;
    if (work_.Model.empty()) {
        // The model names the file.
        MessageDlg("A radio needs a model name", TMsgDlgType::mtError, mbOK);
        return false;
    }
    // Updating removes the shown entry and adds work_ under its (possibly renamed) model.
    // ShowRadio then uses the index Add returns, since the list position can change.
    if (index_ >= 0 && index_ < list_->Count())
        list_->Delete(index_);
    // Every update stamps today's date, so the date typed into the field is overwritten here.
    work_.Date = UtcToday();
    const int i = list_->Add(work_.Model, work_);
    FillModelList();
    ShowRadio(i);
    return true;
}

void TRadioDB::Delete1Click()
{
    if (index_ < 0 || index_ >= list_->Count())
        return;
    list_->Delete(index_);
    FillModelList();
    // The editor always holds a definition: an emptied list gets a new blank one. Otherwise the
    // same position is shown, or the last one, e.g. deleting index 3 of 4 shows index 2.
    if (list_->Count() == 0)
        New1Click();
    else
        ShowRadio(std::min(index_, list_->Count() - 1));
}

void TRadioDB::SaveAndExitClick()
{
    // Nothing is saved unless the shown entry passes Update; a save that throws keeps the dialog
    // open after the message.
    if (!UpdateEntry())
        return;
    try {
        list_->Save();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        return;
    }
    // With the configured model cleared and the dialog accepted, the destructor starts no radio.
    Config.SetRadioModel("");
    accept();
}

void TRadioDB::CancelAndExitClick() { reject(); }

// Each test action stores the controls and starts a new radio from work_, replacing any earlier
// test radio, without the "Init" command. The log is cleared only when a test radio already ran.
bool TRadioDB::ChkActiveRadio()
{
    NB->SetPageIndex(pgTest);
    if (!StoreControls())
        return false;
    if (testRadio_)
        LB->clear();
    testRadio_ = CreateRadioFrom(work_);
    if (!testRadio_)
        return false;
    AddLine(work_.Model + " Date = " + FormatDayNumber(work_.Date));
    return true;
}

void TRadioDB::Read1Click()
{
    if (!ChkActiveRadio())
        return;
    double rx = 0, tx = 0;
    std::uint8_t mode = 0;
    bool split = false;
    // Values read by the engine reach the Test page through RadioRead; the local variables here
    // are discarded.
    Radio()->ReadFrequencyAndMode(rx, tx, mode, split);
    // Radio() is asked again after the call, so no line is written when no radio runs by then.
    if (Radio())
        AddLine("Last error = " + std::to_string(Radio()->Error()));
}

void TRadioDB::Write1Click()
{
    if (!ChkActiveRadio())
        return;
    // The choice index is turned into a mode number; the Main and QSX frequency fields give
    // receive and transmit.
    Radio()->SetFrequencyAndMode(static_cast<std::uint8_t>(Index(F_Mode) + 1), F_Split->isChecked(),
                                 F_AVFO->GetAsFloat(), F_BVFO->GetAsFloat());
    if (Radio())
        AddLine("Last error = " + std::to_string(Radio()->Error()));
}

void TRadioDB::SMeter1Click()
{
    if (!ChkActiveRadio())
        return;
    std::uint8_t s = 0;
    Radio()->ReadSMeter(s);
    // The S meter value is shown in the QSX freq field.
    F_BVFO->SetAsFloat(s);
}

void TRadioDB::CopyToClipboardClick() { CopyListBoxToClipboard(LB); }

// Each '\r'-separated piece becomes one row, converted from Windows-1252. Empty pieces between
// separators stay as blank rows and a trailing empty piece is dropped: "a\r\rb" gives "a", "", "b"
// and "a\rb\r" gives "a", "b".
void TRadioDB::AddLine(const std::string& text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t cr = text.find('\r', start);
        const std::string piece = text.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
        if (cr == std::string::npos) {
            if (!piece.empty())
                LB->addItem(FromWin1252(piece));
            break;
        }
        LB->addItem(FromWin1252(piece));
        start = cr + 1;
    }
    LB->scrollToBottom();
}

void TRadioDB::MonitorLine(const std::string& line) { AddLine(line); }

// Fills the Test page from the engine's last read values; Mode is set straight as the selection
// because both start at 1.
void TRadioDB::RadioRead(const TRadio& radio)
{
    F_Clari->SetAsFloat(radio.ClarifierKHz());
    F_RIT->setChecked(radio.RitOn());
    F_XIT->setChecked(radio.XitOn());
    F_Split->setChecked(radio.Split());
    F_Mode->SetSelection(radio.Mode());
    F_AVFO->SetAsFloat(radio.RxFreq());
    F_BVFO->SetAsFloat(radio.TxFreq());
}

} // namespace korval
