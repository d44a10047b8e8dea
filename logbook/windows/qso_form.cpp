#include "logbook/windows/qso_form.h"
#include "logbook/qso_watch.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "entry/windows/ovc_controller.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/qso_call_entry.h"
#include "base/day_number.h"
#include "logbook/qso_data.h"
#include "logbook/sort_orders.h"
#include "logbook/windows/entry_field_error_dialog.h"
#include "base/string_utils.h"
#include "logbook/note_editing.h"
#include "logbook/qso_location.h"
#include "logbook/windows/form_fonts.h"
#include "logbook/windows/get_date_range.h"
#include "logbook/windows/help_window.h"
#include "logbook/windows/log_dialogs.h"
#include "logbook/windows/picklist.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"
#include "logbook/configured_formats.h"

namespace korval {

namespace {

struct TSlotLayout {
    int field;
    const char* caption;
    int row, col, width;  // width in columns (1 or 2)
    int maxLength;
};

// Where each control sits: rows of four label-and-control columns. The last column of rows 0 and
// 2 holds the country and the heading displays.
const TSlotLayout kLayout[] = {
    {fCall, "Call", 0, 0, 1, 12},        {fDate, "Date", 0, 1, 1, 0},        {fTime, "Time", 0, 2, 1, 0},
    {fPrefix, "Prefix", 1, 0, 1, 5},     {fZone, "Zone", 1, 1, 1, 2},        {fMode, "Mode", 1, 2, 1, 0},
    {fBand, "Band", 1, 3, 1, 0},         {fRsts, "RST sent", 2, 0, 1, 3},   {fRstr, "RST rcvd", 2, 1, 1, 3},
    {fRecvd, "Exchange", 2, 2, 1, 4},    {fCallNotes, "Call notes", 3, 0, 2, 255},
    {fQslMgr, "QSL mgr", 3, 2, 1, 12},   {fGroup, "Group", 3, 3, 1, 3},   {fNote, "Note", 4, 0, 4, 255},      {fState, "State", 5, 0, 1, 2},
    {fCnty, "County", 5, 1, 1, 18},      {fGrid, "Grid", 5, 2, 1, 6},       {fIota, "IOTA", 5, 3, 1, 5},
    {fLabel, "Label", 6, 0, 1, 0},       {fQslDate, "QSL sent", 6, 1, 1, 0}, {fQslRoute, "QSL via", 6, 2, 1, 0},
    {fConf, "QSL rcvd", 6, 3, 1, 0},     {fQrp, "QRP", 7, 0, 1, 0},         {fYl, "YL", 7, 1, 1, 0},
    {fSat, "Satellite", 7, 2, 1, 0},     {fValid, "Awards", 7, 3, 1, 0},    {fAwdType, "Cust awd", 8, 0, 1, 0},
    {fAwdSel, "Value", 8, 1, 1, 0},      {fAwdVal, "Value", 8, 1, 1, 8},
    {fAwDxccMixed, "DXCC mix", 9, 0, 1, 0},  {fAwDxccBand, "DXCC band", 9, 1, 1, 0},
    {fAwDxccMode, "DXCC mode", 9, 2, 1, 0},  {fAwWazMixed, "WAZ mix", 9, 3, 1, 0},
    {fAwWazBand, "WAZ band", 10, 0, 1, 0},   {fAwWazMode, "WAZ mode", 10, 1, 1, 0},
    {fAwWasMixed, "WAS mix", 10, 2, 1, 0},   {fAwWasBand, "WAS band", 10, 3, 1, 0},
    {fAwWasMode, "WAS mode", 11, 0, 1, 0},   {fAwWpxMixed, "WPX mix", 11, 1, 1, 0},
    {fAwWpxBand, "WPX band", 11, 2, 1, 0},   {fAwWpxMode, "WPX mode", 11, 3, 1, 0},
    {fAwIota, "IOTA awd", 12, 0, 1, 0},      {fAwVucc, "VUCC", 12, 1, 1, 0},
    {fAwCnty, "County awd", 12, 2, 1, 0},    {fAwCustAwd, "Cust awd", 12, 3, 1, 0},
};

constexpr int kRowHeight = 28, kTop = 8, kColWidth = 230, kLabelWidth = 80, kControlWidth = 140;

// The bottom row shown by each window size (the rows below are out of the keyboard's reach).
constexpr int kSizeLastRow[TQSOForm::kWindowSizeCount] = {1, 2, 3, 4, 6, 12};

QString Q(const std::string& s) { return FromWin1252(s); }

// The CW keyboard's was-open flag: the low byte of the spare longint of its placement slot.
bool CwKeyboardWasOpen() { return (Config.Placement(psCw).Spare & 0xFF) != 0; }
void SetCwKeyboardWasOpen(bool open)
{
    TFormPlacement p = Config.Placement(psCw);
    p.Spare = (p.Spare & ~0xFF) | (open ? 1 : 0);
    Config.SetPlacement(psCw, p);
}

} // namespace

TQSOForm::TQSOForm(TQsoData* log, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(Q(log->CaptionName()));
    entry_.reset(new TQsoEntry(log, static_cast<TQsoEntryHost*>(this)));
    controller_ = new TOvcController(this);
    menuBar_ = new QMenuBar(this);
    BuildActions();
    BuildMenus();
    top_ = menuBar_->sizeHint().height() + kTop;
    BuildControls();
    FillChoiceItems();
    windowSize_ = Config.QsoWindowSize() <= kLargestWindowSize ? Config.QsoWindowSize() : kLargestWindowSize;
    ApplyWindowSize();
    entry_->Start();
    // What the engine started with, the slots it left as they were included.
    ShowEverything();
    started_ = true;
}

TQSOForm::~TQSOForm()
{
    Config.SetQsoWindowSize(static_cast<std::uint8_t>(windowSize_));
    // The child windows open now come back the next time the window is shown.
    if (TChildWindows* children = ChildWindowSlots())
        children->FreeAll();
    if (services_.CwKeyboardOpen)
        SetCwKeyboardWasOpen(services_.CwKeyboardOpen());
    entry_->ClearSearch();
    // The controls outlive the window's own part (QWidget deletes them after it, with the entry
    // gone): what they report from now on, a focus lost as the window closes, is nobody's edit.
    for (QWidget* w : controls_) {
        if (auto* box = dynamic_cast<TCustomPopupBox*>(w))
            box->OnChange = nullptr;
        if (auto* f = dynamic_cast<TOvcBaseEntryField*>(w)) {
            f->OnChange = nullptr;
            f->OnError = nullptr;
            f->OnUserValidation = nullptr;
            f->AfterEnter = nullptr;
            f->AfterExit = nullptr;
        }
    }
}

void TQSOForm::BuildControls()
{
    for (const auto& s : kLayout) {
        QWidget* w = nullptr;
        switch (QsoFieldKind(s.field)) {
        case TQsoFieldKind::Choice: {
            auto* box = new TWheelx(this);
            w = box;
            const int field = s.field;
            box->OnChange = [this, field](TCustomPopupBox*) { BoxChanged(field); };
            box->OnKeysRefused = [this, field](TCustomPopupBox*, const std::string& refused) {
                KeysRefused(field, refused);
            };
            if (s.field == fAwdSel)
                box->SetStyle(pbsDropDown);
            break;
        }
        case TQsoFieldKind::Date:
        case TQsoFieldKind::Time: {
            auto* f = new TOvcPictureField(this);
            if (QsoFieldKind(s.field) == TQsoFieldKind::Date) {
                f->SetDataType(pftDate);
                f->SetPictureMask(DateFormatString());
            } else {
                f->SetDataType(pftTime);
                f->SetPictureMask(TimeFormatString());
            }
            w = f;
            break;
        }
        default: {
            auto* f = new TOvcSimpleField(this);
            if (s.maxLength)
                f->SetMaxLength(s.maxLength);
            // The notes are free text, kept as an import keeps a name ("Łukasz, Łódź"); the other
            // fields hold calls, references and codes of the 8-bit set.
            f->SetKeepsUtf8(s.field == fNote || s.field == fCallNotes);
            w = f;
            break;
        }
        }
        w->setObjectName(QsoFieldName(s.field));
        auto* label = new QLabel(QString::fromLatin1(s.caption), this);
        // What a field says of a key it refused names the field as its label does.
        label->setBuddy(w);
        labels_[static_cast<std::size_t>(s.field)] = label;
        controls_[static_cast<std::size_t>(s.field)] = w;
        w->installEventFilter(this);
        if (auto* f = dynamic_cast<TOvcBaseEntryField*>(w)) {
            const int field = s.field;
            f->AfterExit = [this, field](QObject*) { FieldExit(field); };
            f->AfterEnter = [this, field](QObject*) { FieldEnter(field); };
            f->OnChange = [this, field](QObject*) { FieldEdited(field); };
            f->OnUserValidation = [this, field](QObject*, uint16_t& code) {
                // The slot holds the text being edited.
                if (code == 0 && QsoFieldKind(field) == TQsoFieldKind::Text)
                    code = static_cast<uint16_t>(entry_->ValidateField(field));
            };
            f->OnError = [this, field](QObject* sender, uint16_t code, const std::string& text) {
                // A date or time is the field's own check: its message, and the text stays.
                if (QsoFieldKind(field) != TQsoFieldKind::Text) {
                    ShowEntryFieldError(sender, code, text);
                    return;
                }
                // The report comes after the exit that found the fault: a value settled or
                // replaced meanwhile (a post answered it, the next entry came) is asked about no
                // more, so that a pick list's answer goes to the QSO it was asked for.
                OnControlEvent([&] {
                    if (entry_->ValidateField(field) != 0)
                        entry_->FieldError(field, code);
                });
            };
        }
    }
    // The two displays.
    country_ = new TOvcSimpleField(this);
    country_->setObjectName("F_Country");
    country_->setEnabled(false);
    dirDist_ = new TOvcSimpleField(this);
    dirDist_->setObjectName("F_DirDist");
    dirDist_->setEnabled(false);
    // Tab order follows the slots.
    for (int f = 0; f + 1 < kQsoFieldCount; ++f)
        QWidget::setTabOrder(controls_[static_cast<std::size_t>(f)], controls_[static_cast<std::size_t>(f + 1)]);
    LayOutControls();
}

void TQSOForm::LayOutControls()
{
    laidOutFont_ = Config.Font(1);
    SetFormFont(this);
    // The labels take the input font's face and size, so they grow with the fields.
    QFont labelFont = controls_[fCall]->font();
    labelFont.setBold(false);
    const QFontMetrics labelMetrics(labelFont);
    int fieldHeight = kRowHeight - 4;
    for (QWidget* w : controls_)
        fieldHeight = std::max(fieldHeight, w->height());
    int labelWidth = kLabelWidth - 4;
    for (QLabel* l : labels_) {
        l->setFont(labelFont);
        labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(l->text()) + 4);
    }
    grid_.field = fieldHeight;
    grid_.row = fieldHeight + 4;
    grid_.label = labelWidth + 4;
    grid_.control = std::max(kControlWidth, QFontMetrics(controls_[fCall]->font()).averageCharWidth() * 20);
    grid_.column = grid_.label + grid_.control + (kColWidth - kLabelWidth - kControlWidth);
    for (const auto& s : kLayout) {
        const int x = 8 + s.col * grid_.column;
        const int y = top_ + s.row * grid_.row;
        QWidget* w = controls_[static_cast<std::size_t>(s.field)];
        w->setFixedHeight(fieldHeight);
        w->setGeometry(x + grid_.label, y, grid_.control + (s.width - 1) * grid_.column, fieldHeight);
        QLabel* label = labels_[static_cast<std::size_t>(s.field)];
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(x, y, grid_.label - 4, fieldHeight);
    }
    for (TOvcBaseEntryField* d : {country_, dirDist_})
        d->setFixedHeight(fieldHeight);
    country_->setGeometry(8 + 3 * grid_.column, top_, grid_.control + grid_.label, fieldHeight);
    dirDist_->setGeometry(8 + 3 * grid_.column, top_ + 2 * grid_.row, grid_.control + grid_.label, fieldHeight);
    SizeDisplays();
    resize(std::max(8 + 4 * grid_.column, std::max(country_->geometry().right(), dirDist_->geometry().right()) + 9),
           top_ + 13 * grid_.row);
    if (started_)
        ApplyWindowSize();
}

void TQSOForm::SizeDisplays()
{
    // The displays hold the longest country name of the database (a spotted call's too, after
    // its "SPOT: ") and the longest heading text (20 characters) whole, at the window's font.
    const QFontMetrics fm(country_->font());
    std::size_t longest = 20;
    int widest = fm.horizontalAdvance(Q("JO62QM: 359\xB0 20,037K"));
    for (std::int32_t n = 0; n <= CountryCount(); ++n) {
        const std::string name = CountryName(static_cast<std::uint16_t>(n));
        for (const std::string& shown : {name, SpotCountryText(name)}) {
            longest = std::max(longest, shown.size());
            widest = std::max(widest, fm.horizontalAdvance(Q(shown)));
        }
    }
    const int width = std::max(grid_.control + grid_.label, widest + 2 * country_->TextMargin() + 8);
    for (TOvcBaseEntryField* d : {country_, dirDist_}) {
        d->SetMaxLength(static_cast<int>(std::min<std::size_t>(longest, 255)));
        d->resize(width, d->height());
    }
}

void TQSOForm::FillChoiceItems()
{
    auto fill = [this](int field, const std::vector<std::string>& items) {
        TWheelx* w = Wheel(field);
        w->GetItems().Clear();
        for (const auto& s : items)
            w->GetItems().Add(s);
        w->Loaded();
    };
    std::vector<std::string> modes, bands;
    for (int m = 1; m <= ModeCount; ++m)
        modes.push_back(ModeName(m));
    for (int b = 1; b <= BandCount; ++b)
        bands.push_back(BandName(b));
    fill(fMode, modes);
    fill(fBand, bands);
    fill(fQslRoute, std::vector<std::string>(std::begin(QslRouteNames), std::end(QslRouteNames)));
    fill(fSat, std::vector<std::string>(std::begin(SatModeNames), std::end(SatModeNames)));
    for (int f : {fConf, fLabel, fQrp, fYl})
        fill(f, {"Y", "N"});
    fill(fValid, {"Valid", "Invalid"});
    for (int f = 0; f < kQsoFieldCount; ++f)
        if (AwardMaskOfField(f))
            fill(f, {"--", "Subm", "Chkd"});
    fill(fAwdType, entry_->AwardTypeItems());
}

TOvcBaseEntryField* TQSOForm::Field(int field) const
{
    return dynamic_cast<TOvcBaseEntryField*>(controls_[static_cast<std::size_t>(field)]);
}

// A value 0 that the box has no item for shows an empty box, which the QSO keeps when saved: a
// band the band table lacks (60 m, 4 m), a QSL route of "none" (imported QSOs). The blank line
// goes again once the QSO has a value of the box, unless the window is searching.
void TQSOForm::ShowOptionalChoice(TWheelx& box, int value, bool blankItems)
{
    box.SetAllowDefault(blankItems || value == 0);
    box.SetSelection(value);
}

TWheelx* TQSOForm::Wheel(int field) const { return dynamic_cast<TWheelx*>(controls_[static_cast<std::size_t>(field)]); }

bool TQSOForm::QuestionOpen() { return QApplication::activeModalWidget() != nullptr; }

bool TQSOForm::FinishFieldWork()
{
    // A field posts what follows a key to the event loop: its exit (the call's lookup, a
    // refused value's report), the entry of the next field (its text selected), a focus it
    // asks for. Keys typed ahead while the program was busy (a slow radio, a big log) come
    // one right after the other, before the event loop runs that work, so that a QSO would be
    // logged before its call was looked up, and a key would land in a field before its text
    // was selected. True when the focus was elsewhere before the work.
    QWidget* before = QApplication::focusWidget();
    QCoreApplication::sendPostedEvents(controller_, QEvent::MetaCall);
    for (QWidget* w : controls_)
        if (w)
            QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(controller_, QEvent::MetaCall);
    return QApplication::focusWidget() != before;
}

void TQSOForm::FieldEdited(int field)
{
    // A value the window shows is no edit of the operator's.
    if (showing_)
        return;
    auto& F = entry_->Fields;
    TOvcBaseEntryField* e = Field(field);
    switch (QsoFieldKind(field)) {
    case TQsoFieldKind::Date:
    case TQsoFieldKind::Time: {
        std::int32_t value = -1;
        const uint16_t code = e->GetValue(&value);
        if (code == oeInvalidDate || code == oeInvalidTime)
            F.EditUnreadable(field);
        else
            F.EditDateTime(field, code == 0 ? value : -1);
        break;
    }
    default:
        F.Edit(field, e->GetEditString());
        break;
    }
    // What the window shows for the call follows the call as it is typed.
    if (field == fCall)
        OnControlEvent([&] { entry_->CallChange(); });
}

void TQSOForm::BoxChanged(int field)
{
    if (showing_)
        return;
    auto& F = entry_->Fields;
    // A choice made in the box is the operator's answer to the keys it did not take.
    F.SetRefusedKeys(field, {});
    TWheelx* w = Wheel(field);
    if (field == fAwdSel) {
        F.Edit(field, w->GetText());
        return;
    }
    const int sel = w->GetSelection();
    // The new mode is measured against the one before, so that default reports follow it.
    if (field == fMode)
        OnControlEvent([&] { entry_->SetMode(sel); });
    F.EditSel(field, sel);
    OnControlEvent([&] {
        if (field == fBand)
            entry_->SetBand(sel);
        else if (field == fAwdType)
            entry_->ShowAwardValue({});
    });
}

void TQSOForm::KeysRefused(int field, const std::string& refused)
{
    // In a search the boxes hold patterns, not a QSO's values.
    if (showing_ || entry_->EntryMode() == emSearch)
        return;
    entry_->Fields.SetRefusedKeys(field, refused);
    if (!refused.empty())
        Wheel(field)->ShowNotice(RefusedKeysNotice(field));
}

std::string TQSOForm::RefusedKeysNotice(int field) const
{
    const auto& F = entry_->Fields;
    const std::string& keys = F.RefusedKeys[static_cast<std::size_t>(field)];
    const std::string shown = Wheel(field)->GetText();
    const bool adding = EntryMode() == emRealTime || EntryMode() == emOffline;
    return std::string(FieldCaption(field)) + ": no choice begins with \"" + keys + "\": it stays " +
           (shown.empty() ? std::string("empty") : shown) + ". The QSO is not " + (adding ? "logged" : "saved") +
           " while \"" + keys + "\" stands here: Backspace takes it back.";
}

void TQSOForm::ShowChoice(int field)
{
    const auto& F = entry_->Fields;
    TWheelx* w = Wheel(field);
    if (field == fAwdSel) {
        if (w->GetText() != F.Text[fAwdSel])
            w->SetText(F.Text[fAwdSel]);
        return;
    }
    // Set even when the box's selection seems to hold the value: the line its open list points
    // at is not the value it shows. A box already showing the value keeps its text as it is.
    ShowOptionalChoice(*w, F.Sel[static_cast<std::size_t>(field)], F.BlankItems);
}

void TQSOForm::ShowItem(int item)
{
    ++showing_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{showing_};
    const auto& F = entry_->Fields;
    if (item >= 0 && item < kQsoFieldCount) {
        if (Wheel(item)) {
            ShowChoice(item);
            return;
        }
        TOvcBaseEntryField* e = Field(item);
        switch (QsoFieldKind(item)) {
        case TQsoFieldKind::Date:
        case TQsoFieldKind::Time: {
            // An unreadable slot is the field's own text, which stays as typed.
            if (F.Unreadable(item))
                return;
            const std::int32_t v = F.DateTimeOf(item);
            std::int32_t shown = -1;
            const uint16_t code = e->GetValue(&shown);
            if (code != 0 || shown != v) {
                if (QsoFieldKind(item) == TQsoFieldKind::Time)
                    e->SetAsStTime(v);
                else
                    e->SetAsStDate(v);
            }
            break;
        }
        default:
            if (e->GetEditString() != F.Text[static_cast<std::size_t>(item)])
                e->SetAsString(F.Text[static_cast<std::size_t>(item)]);
            break;
        }
        return;
    }
    switch (item) {
    case kShowCountry:
        country_->SetAsString(F.CountryText);
        break;
    case kShowDirDist:
        dirDist_->SetAsString(F.DirDist);
        break;
    case kShowDupe: {
        QPalette pal = controls_[fCall]->palette();
        pal.setColor(QPalette::Base, F.CallIsDupe ? QColor(255, 0, 0) : palette().color(QPalette::Base));
        controls_[fCall]->setPalette(pal);
        break;
    }
    case kShowAwardControls:
        controls_[fAwdSel]->setVisible(F.AwdSelVisible);
        controls_[fAwdVal]->setVisible(F.AwdValVisible);
        labels_[fAwdSel]->setVisible(F.AwdSelVisible || F.AwdValVisible);
        labels_[fAwdVal]->setVisible(false);
        break;
    case kShowAwardItems: {
        TWheelx* awd = Wheel(fAwdType);
        awd->SetAllowDefault(false);
        awd->GetItems().Clear();
        for (const auto& n : F.AwardItems)
            awd->GetItems().Add(n);
        awd->SetAllowDefault(F.BlankItems);
        ShowOptionalChoice(*awd, F.Sel[fAwdType], F.BlankItems);
        break;
    }
    case kShowBlankItems:
        SetWheelxAllowDefault(this, F.BlankItems);
        // Every selection stands one item further on or back.
        for (int f = 0; f < kQsoFieldCount; ++f)
            if (Wheel(f))
                ShowChoice(f);
        break;
    case kShowRefusedKeys:
        // Keys taken back, or the QSO they were typed for gone: the box says nothing of them.
        for (int f = 0; f < kQsoFieldCount; ++f)
            if (TWheelx* w = Wheel(f); w && F.RefusedKeys[static_cast<std::size_t>(f)].empty())
                w->ShowNotice({});
        break;
    case kShowBoxesEnabled:
        // What Tab reaches follows the boxes: both change only between QSOs.
        ApplyEnabled();
        ApplyTabStops();
        break;
    case kShowEntryState: {
        RefreshCaption();
        // The function keys are the macros' only in real-time entry; entering it offers them.
        // The next QSO passes through idle mode on its way back into real-time entry: while an
        // operation of the window runs, the mode it ends in decides (RunEntryOperation).
        const int mode = entry_->EntryMode();
        if (mode != emRealTime) {
            EnableCommand(cmSpecialKeys, false);
            if (operations_ == 0)
                SpecialKeysFollowMode();
        } else if (shownMode_ != emRealTime) {
            EnableCommand(cmSpecialKeys, true);
        }
        shownMode_ = mode;
        break;
    }
    case kShowAnotherQso:
        // Ctrl+Z takes back the typing of this QSO only, never bringing the QSO shown or logged
        // before into this one.
        for (int f = 0; f < kQsoFieldCount; ++f)
            if (TOvcBaseEntryField* e = Field(f))
                e->Engine().SetRestorePoint();
        // A logged QSO shown in the call field being typed in (after Escape, PgUp, a start) leaves
        // the caret at the end of its call, nothing selected for the next call to overtype.
        if ((EntryMode() == emIdle || EntryMode() == emBrowse) && focusWidget() == controls_[fCall])
            Field(fCall)->SetInsertionPoint(255);
        break;
    default:
        break;
    }
}

void TQSOForm::ShowEverything()
{
    for (int item = kShowCountry; item < kShownItemEnd; ++item)
        ShowItem(item);
    for (int f = 0; f < kQsoFieldCount; ++f)
        ShowItem(f);
}

void TQSOForm::ReportUnreadable(int field)
{
    if (TOvcBaseEntryField* f = Field(field)) {
        FocusField(field);
        f->ValidateContents(true);
    }
}

void TQSOForm::ReportRefusedKeys(int field)
{
    Beep();
    FocusField(field);
    if (TWheelx* w = Wheel(field))
        w->ShowNotice(RefusedKeysNotice(field));
}

void TQSOForm::BringToFront()
{
    // A window that is not shown is not put on the screen by a question about it.
    if (!isVisible())
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TQSOForm::EnsureChildWindow(int slot)
{
    TChildWindows* children = ChildWindowSlots();
    if (children && children->Plugged(slot) && !children->Window(slot))
        OpenChildWindow(slot);
}

void TQSOForm::PreviewSpot(const std::string& call, TDayNumber date)
{
    OnControlEvent([&] { entry_->PreviewCall(call, date); });
}

void TQSOForm::StartQsoFromSpot(const std::string& call, int mode, int band, const std::function<void()>& beforeStart)
{
    RunEntryOperation([&] {
        if (beforeStart) {
            if (!entry_->FinishEntry())
                return;
            beforeStart();
        }
        entry_->StartQsoFromSpot(call, mode, band);
    });
}

void TQSOForm::SpecialKeysFollowMode()
{
    if (specialKeys_ && entry_->EntryMode() != emRealTime)
        SetSpecialKeys(false);
}

void TQSOForm::FieldExit(int field)
{
    if (entry_->Fields.Unreadable(field))
        return;
    OnControlEvent([&] {
        // A value the field refuses is answered by its error report (its list or message), for
        // this entry; taken here it would be cleared first (an unknown prefix is no country).
        if (entry_->ValidateField(field) != 0)
            return;
        switch (field) {
        case fCall: entry_->CallExit(); break;
        case fDate: entry_->DateExit(); break;
        case fPrefix: entry_->PrefixExit(); break;
        case fState: entry_->StateExit(); break;
        case fGrid: entry_->GridExit(); break;
        case fZone: entry_->ZoneExit(); break;
        case fIota: entry_->IotaExit(); break;
        default: break;
        }
    });
}

void TQSOForm::FieldEnter(int field)
{
    if (field == fDate || field == fTime)
        entry_->EnterDateOrTimeField();
    TOvcBaseEntryField* f = Field(field);
    if (!f || field == fNote || field == fCallNotes)
        return;
    // The call of a logged QSO is not selected for overtyping: the next station's call typed on
    // in a hurry would become an edit of the QSO shown.
    if (field == fCall && (EntryMode() == emIdle || EntryMode() == emBrowse))
        f->SetInsertionPoint(255);
    else
        f->SelectAll();
}

bool TQSOForm::FieldMenu(QObject* watched, const QPoint& globalPos)
{
    struct TItem {
        int field;
        const char* caption;
        void (*run)(TQsoEntry&);
    };
    static const TItem items[] = {
        {fPrefix, "Show Countries", [](TQsoEntry& e) { e.ShowCountries(); }},
        {fState, "Show States", [](TQsoEntry& e) { e.ShowStates(); }},
        {fCnty, "Show Counties", [](TQsoEntry& e) { e.ShowCounties(); }},
        {fCnty, "Check other QSOs", [](TQsoEntry& e) { e.CheckOtherQsos(okStateCounty); }},
        {fIota, "Show IOTA Listing", [](TQsoEntry& e) { e.ShowIotaListing(); }},
        {fGroup, "Show group names", [](TQsoEntry& e) { e.ShowGroupNames(); }},
        {fAwdType, "Check other QSOs", [](TQsoEntry& e) { e.CheckOtherQsos(okCustomAward); }},
        {fAwdSel, "Select Award value", [](TQsoEntry& e) { e.SelectAwardValue(); }},
        {fAwdSel, "Check other QSOs", [](TQsoEntry& e) { e.CheckOtherQsos(okAwardListedValue); }},
        {fAwdVal, "Check other QSOs", [](TQsoEntry& e) { e.CheckOtherQsos(okAwardTypedValue); }},
    };
    QMenu menu(this);
    void (*chosen)(TQsoEntry&) = nullptr;
    for (const TItem& item : items)
        if (watched == controls_[static_cast<std::size_t>(item.field)])
            connect(menu.addAction(QString::fromLatin1(item.caption)), &QAction::triggered, this,
                    [&chosen, run = item.run] { chosen = run; });
    if (menu.isEmpty())
        return false;
    menu.setObjectName(QStringLiteral("FieldMenu"));
    menu.exec(globalPos);
    // The item runs once the menu has gone: its pick list or message takes over from it.
    if (chosen)
        chosen(*entry_);
    return true;
}

bool TQSOForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu &&
        FieldMenu(watched, static_cast<QContextMenuEvent*>(event)->globalPos()))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The work the keys before this one left to the event loop is done first; when it moved
        // the focus, the key goes where the focus now is, as it would have had it come later.
        if (FinishFieldWork() && QApplication::focusWidget() && QApplication::focusWidget() != watched) {
            QKeyEvent again(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
            QCoreApplication::sendEvent(QApplication::focusWidget(), &again);
            return true;
        }
        const int key = k->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // A drop-down list open in a choice box takes its own Enter.
            if (auto* box = dynamic_cast<TCustomPopupBox*>(watched); box && box->Dropped())
                return false;
            // The engine refuses to log, save or search with a date or time the field cannot read.
            entry_->EnterKey();
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (auto* box = dynamic_cast<TCustomPopupBox*>(watched); box && box->Dropped())
                return false;
            // Escape first stops CW that is being sent.
            if (specialKeys_ && services_.ClearBusyCw && services_.ClearBusyCw())
                return true;
            const int mode = EntryMode();
            entry_->EscapeKey();
            if (mode == emRealTime || mode == emOffline) {
                SetSpecialKeys(false);
                EnableCommand(cmSpecialKeys, false);
            }
            return true;
        }
        if (FormKeyDown(k))
            return true;
        if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && k->modifiers() == Qt::NoModifier)
            if (auto* box = dynamic_cast<TWheelx*>(watched)) {
                const auto at = std::find(controls_.begin(), controls_.end(), watched);
                const auto field = static_cast<std::size_t>(at - controls_.begin());
                if (at != controls_.end() && !entry_->Fields.RefusedKeys[field].empty()) {
                    // The keys it did not take are taken back; the next key begins afresh.
                    box->Model().EndTyping();
                    entry_->Fields.SetRefusedKeys(static_cast<int>(field), {});
                    return true;
                }
            }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) &&
            (watched == controls_[fDate] || watched == controls_[fTime] || watched == controls_[fQslDate])) {
            const int field = watched == controls_[fQslDate] ? fQslDate : watched == controls_[fDate] ? fDate : fTime;
            // A text the field cannot read is the operator's to mend.
            if (!entry_->Fields.Unreadable(field))
                entry_->StepDateTime(field, key == Qt::Key_Up);
            return true;
        }
        if ((key == Qt::Key_D || key == Qt::Key_R) && k->modifiers() == Qt::ControlModifier &&
            (watched == controls_[fNote] || watched == controls_[fCallNotes])) {
            const int field = watched == controls_[fNote] ? fNote : fCallNotes;
            entry_->AppendToNote(field, key == Qt::Key_D ? 'D' : 'R');
            Field(field)->SetInsertionPoint(255);
            return true;
        }
        if (key == Qt::Key_E && k->modifiers() == Qt::ControlModifier) {
            if (watched == controls_[fNote] || watched == controls_[fCallNotes]) {
                EditNote(watched == controls_[fNote] ? fNote : fCallNotes);
                return true;
            }
            if (watched == controls_[fQslMgr]) {
                EditManagerAddress(false);
                return true;
            }
        }
        // The space key moves on, except in the free-text fields.
        if (key == Qt::Key_Space && k->modifiers() == Qt::NoModifier && watched != controls_[fCallNotes] &&
            watched != controls_[fCnty] && watched != controls_[fNote] && dynamic_cast<TOvcBaseEntryField*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TQSOForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ApplyTabStops();
    // A window coming back from the task bar is not shown anew.
    if (e->spontaneous())
        return;
    ReopenChildWindows();
}

void TQSOForm::ClockUpdate(TDayNumber date, std::int32_t seconds)
{
    if (entry_->EntryMode() != emRealTime || !entry_->ClockFollows())
        return;
    // While a question is open (the QSO about to be saved, say) the entry keeps the time it had.
    OnControlEvent([&] { entry_->ClockUpdate(date, seconds); });
}

void TQSOForm::RadioUpdate(int mode, double kHz)
{
    OnControlEvent([&] { entry_->RadioUpdate(mode, kHz); });
}

void TQSOForm::RadioStateChanged() { entry_->RadioStateChanged(); }

void TQSOForm::SetSortOrder(int order)
{
    entry_->SetSortOrder(order);
    // The last log names a log on disk only (a new log is there once saved).
    std::error_code ec;
    if (std::filesystem::is_regular_file(entry_->Log()->FileName, ec))
        Config.SetLastLogFile(entry_->Log()->FileName);
}

void TQSOForm::ScrollTo(int code, int& position) { entry_->ScrollTo(code, position); }

void TQSOForm::ApplyDateFormats()
{
    for (int f : {fDate, fQslDate})
        static_cast<TOvcPictureField*>(Field(f))->SetPictureMask(DateFormatString());
    static_cast<TOvcPictureField*>(Field(fTime))->SetPictureMask(TimeFormatString());
    // The values again, in the new pictures.
    for (int f : {fDate, fTime, fQslDate})
        ShowItem(f);
    emit logChanged(true);
}

bool TQSOForm::FinishEntry() { return entry_->FinishEntry(); }
bool TQSOForm::MayClose() { return entry_->MayClose(); }

void TQSOForm::Addrealtime1Click() { actions_[cmAddRealTime]->trigger(); }

const char* TQSOForm::FieldCaption(int field)
{
    for (const auto& s : kLayout)
        if (s.field == field)
            return s.caption;
    return "";
}

void TQSOForm::DisableFields1Click()
{
    TDisabledFields dlg(this);
    if (dlg.exec() == QDialog::Accepted)
        ApplyTabStops();
}

void TQSOForm::EditNote(int field)
{
    TEditNote dlg(this, field == fNote ? "QSO Notes" : "Callsign Notes");
    dlg.SetLines(SplitNoteLines(entry_->Fields.Text[static_cast<std::size_t>(field)]));
    dlg.DateText = [this] { return entry_->NoteInsertText('D'); };
    dlg.FrequencyText = [this] { return entry_->NoteInsertText('R'); };
    if (dlg.exec() != QDialog::Accepted || !dlg.Modified())
        return;
    entry_->Fields.Edit(field, JoinNoteLines(dlg.Lines()));
    Field(field)->SetInsertionPoint(255);
}

void TQSOForm::EditManagerAddress(bool startModified)
{
    const std::string call = UpperAscii(TrimSpaces(entry_->Fields.Text[fQslMgr])).substr(0, 12);
    if (call.empty()) {
        MessageDlg("Editing the address of a QSL manager\rrequires a callsign for the manager",
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    TEditAddress dlg(this, "Address for " + call);
    dlg.SetLines(ManagerAddressLines(call));
    if (startModified)
        dlg.SetModifiedAtEnd();
    if (dlg.exec() == QDialog::Accepted && dlg.Modified())
        StoreManagerAddress(call, dlg.Lines());
}

bool TQSOForm::ShowQso(const TQsoRecord* rec)
{
    // Finishing the entry may save an edit of this very QSO, which gives it a new record.
    TQsoWatch watch(entry_->Log(), rec);
    const bool shown = entry_->FinishEntry() && watch.Get() && entry_->ShowQso(watch.Get());
    if (shown) {
        activateWindow();
        raise();
        controls_[fCall]->setFocus(Qt::OtherFocusReason);
    }
    return shown;
}
void TQSOForm::Addoffline1Click() { actions_[cmAddOffline]->trigger(); }

void TQSOForm::Nextwindowsize1Click()
{
    windowSize_ = (windowSize_ + 1) % kWindowSizeCount;
    ApplyWindowSize();
}

int TQSOForm::SizeHeight(int size) const
{
    // The bottom of the last row's controls plus 2 pixels.
    return top_ + kSizeLastRow[size] * grid_.row + grid_.field + 2;
}

int TQSOForm::NearestSize(int height) const
{
    int best = 0;
    for (int n = 1; n < kWindowSizeCount; ++n)
        if (std::abs(SizeHeight(n) - height) < std::abs(SizeHeight(best) - height))
            best = n;
    return best;
}

void TQSOForm::ApplyWindowSize()
{
    // The settings hold the height as the operator chose it, at once: a restart after a crash
    // comes back with the same rows in reach of the Tab key.
    Config.SetQsoWindowSize(static_cast<std::uint8_t>(windowSize_));
    sizing_ = true;
    resize(width(), SizeHeight(windowSize_));
    sizing_ = false;
    ApplyEnabled();
    if (QWidget* f = focusWidget(); f && !f->isEnabled())
        controls_[fCall]->setFocus(Qt::OtherFocusReason);
}

void TQSOForm::ApplyEnabled()
{
    // Only the rows the window shows can be reached: a field below them takes no focus.
    const int height = SizeHeight(windowSize_);
    for (int f = 0; f < kQsoFieldCount; ++f) {
        QWidget* w = controls_[static_cast<std::size_t>(f)];
        bool on = w->geometry().top() < height;
        if (f == fBand)
            on = on && entry_->BandBoxEnabled();
        else if (f == fMode)
            on = on && entry_->ModeBoxEnabled();
        w->setEnabled(on);
    }
    country_->setEnabled(false);
    dirDist_->setEnabled(false);
}

void TQSOForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
    if (sizing_ || !started_ || height() == SizeHeight(windowSize_))
        return;
    // A resize by the mouse (or the window manager) snaps to the nearest window size.
    windowSize_ = NearestSize(height());
    QTimer::singleShot(0, this, [this] { ApplyWindowSize(); });
}

void TQSOForm::closeEvent(QCloseEvent* e)
{
    // The log goes with the window; what to do with an entry still being typed is asked there.
    e->ignore();
    emit closeRequested();
}

void TQSOForm::ApplyTabStops()
{
    for (int f = 0; f < kQsoFieldCount; ++f)
        controls_[static_cast<std::size_t>(f)]->setFocusPolicy(entry_->TabStop(f) ? Qt::StrongFocus : Qt::ClickFocus);
}

// ---- child windows ----

void TQSOForm::OpenChildWindow(int index)
{
    std::string call;
    bool asManager = false;
    if (index == cwExternalData) {
        // The manager's call when the operator is in a filled manager field, else the QSO's.
        const auto& T = entry_->Fields.Text;
        const std::string manager = UpperAscii(TrimSpaces(T[fQslMgr])).substr(0, 12);
        asManager = focusWidget() == controls_[fQslMgr] && !manager.empty();
        call = asManager ? manager : UpperAscii(TrimSpaces(T[fCall])).substr(0, 12);
        if (call.empty()) {
            Beep();
            return;
        }
    }
    TChildWindows* children = ChildWindowSlots();
    if (!children || !children->Plugged(index))
        throw std::logic_error(std::string("\"") + QsoCommand(ChildWindowCommand(index)).caption +
                               "\" is not connected");
    const bool existed = children->Window(index) != nullptr;
    QWidget* w = children->Create(index, this);
    if (!w)
        return;
    if (existed || index == cwPsk31) {
        w->showNormal();
        w->raise();
        w->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    }
    if (index == cwExternalData && children->Kind(index).LookupCall)
        children->Kind(index).LookupCall(w, call, asManager);
}

void TQSOForm::ReopenChildWindows()
{
    if (TChildWindows* children = ChildWindowSlots())
        for (int i = 0; i < kChildWindowCount; ++i)
            // The lookup window asks outside programs: it opens only when the operator asks.
            if (i != cwExternalData && children->Plugged(i) && !children->Window(i) && TChildWindows::WasOpen(i))
                children->Create(i, this);
    if (CwKeyboardWasOpen() && services_.OpenCwKeyboard)
        services_.OpenCwKeyboard();
}

void TQSOForm::LogChanged(bool keepStatus) { entry_->LogChanged(keepStatus); }

void TQSOForm::RefreshCaption()
{
    // The path as it is: file names differ by case here.
    std::string title = entry_->Log()->CaptionName();
    title += " sorted by ";
    title += SortOrderNames[entry_->SortOrder()];
    if (QAction* a = sortActions_[static_cast<std::size_t>(entry_->SortOrder())])
        a->setChecked(true);
    const TQsoSelection& sel = entry_->Log()->Selection;
    if (sel.DateRange || sel.GroupFlag || sel.Bit(TQsoSelection::kQrpOnlyBit) || sel.Bit(TQsoSelection::kYlOnlyBit))
        title += "  Selection: " + sel.Name.str();
    setWindowTitle(Q(title));
}

bool TQSOForm::FormKeyDown(QKeyEvent* k)
{
    const int key = k->key();
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (specialKeys_ && key >= Qt::Key_F1 && key <= Qt::Key_F8 && mods == Qt::NoModifier) {
        // Neither the CW keyboard nor the RTTY terminal is there to send it: the keys are the
        // window's again.
        if (!services_.SendFunctionKey || !services_.SendFunctionKey(key - Qt::Key_F1 + 1))
            SetSpecialKeys(false);
        return true;
    }
    if (key == Qt::Key_F1 && (mods == Qt::ShiftModifier || (mods == Qt::NoModifier && !specialKeys_))) {
        ShowHelp(this, THelpWindow::QsoWindowHeading);
        return true;
    }
    if (key == Qt::Key_F12 && mods == Qt::ShiftModifier) {
        if (services_.SetFrequency)
            services_.SetFrequency();
        return true;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        CycleFocus(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    return false;
}

void TQSOForm::CycleFocus(bool forward)
{
    // The controls in the window's tab order; Ctrl+Tab also reaches fields without a tab stop.
    std::vector<QWidget*> order;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (std::find(controls_.begin(), controls_.end(), w) != controls_.end())
            order.push_back(w);
    if (order.empty())
        return;
    const auto n = static_cast<int>(order.size());
    auto at = std::find(order.begin(), order.end(), focusWidget());
    int i = at == order.end() ? (forward ? n - 1 : 0) : static_cast<int>(at - order.begin());
    for (int step = 0; step < n; ++step) {
        i = (i + (forward ? 1 : n - 1)) % n;
        QWidget* w = order[static_cast<std::size_t>(i)];
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void TQSOForm::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

// ---- host services ----

void TQSOForm::Beep()
{
    ++beeps_;
    QApplication::beep();
}

void TQSOForm::FocusField(int field)
{
    ApplyTabStops();
    if (field < 0 || field >= kQsoFieldCount)
        return;
    QWidget* w = controls_[static_cast<std::size_t>(field)];
    if (!w || !isVisible())
        return;
    // A field below the window's rows (an error in it, say) makes the window tall enough to show it.
    while (!w->isEnabled() && w->geometry().top() >= SizeHeight(windowSize_) && windowSize_ < kLargestWindowSize) {
        ++windowSize_;
        ApplyWindowSize();
    }
    if (w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

void TQSOForm::EnableEditCommands(bool on)
{
    for (TQsoCommand c : {cmUpdate, cmDelete, cmConfirmLabel, cmConfirmSwl})
        EnableCommand(c, on);
}

void TQSOForm::AskDateRange(TDayNumber& start, TDayNumber& end)
{
    TGetDateRange dlg(this, start, end);
    dlg.exec();
    // The dates the dialog shows stand, however it was left.
    if (TDayNumber d = dlg.Start())
        start = d;
    if (TDayNumber d = dlg.End())
        end = d;
}

int TQSOForm::ShowPicklist(const std::string& caption, const TTwoIndex& list, int first)
{
    return korval::ShowPicklist(this, caption, list, first);
}

} // namespace korval
