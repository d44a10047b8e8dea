/*
 * A Qt widget hosts a field engine for single-line data entry. It turns keys, mouse clicks and
 * focus changes into engine commands, lays out and paints the engine's display string with a
 * caret, and gives the engine its host services: controller options, clipboard, beep, focus moves
 * and error reports. A controller, taken from the field or else found from its parent form, holds
 * state that the fields share: insert mode, the error-pending flag, the last error text and the
 * entry options. Errors go out as a posted message, so a fault found twice in one click is
 * reported once. A refused character is shown in a notice while the field has focus. Free
 * functions find a field's caption and check a window for a field that holds less than was typed.
 */
#include "entry/windows/ovc_base_field.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "entry/ovc_command_processor.h"
#include "entry/windows/field_notice.h"
#include "entry/windows/ovc_controller.h"
#include "entry/ovc_intl.h"
#include "entry/ovc_support.h"
#include "entry/ovc_strings.h"
#include "base/string_utils.h"
#include "platform/char_sets.h"
#include "platform/message_dlg.h"
#include "platform/windows/win1252.h"

namespace korval {

namespace {

// Commands an entry field acts on; any other key goes on to the window (dialog keys, menus).
bool FieldCommand(uint16_t cmd)
{
    switch (cmd) {
    case ccBack: case ccCompleteDate: case ccCompleteTime: case ccCopy: case ccCtrlChar: case ccCut:
    case ccDec: case ccDel: case ccDelBol: case ccDelEol: case ccDelLine: case ccDelWord: case ccDown:
    case ccEnd: case ccExtendEnd: case ccExtendHome: case ccExtendLeft: case ccExtendRight:
    case ccExtWordLeft: case ccExtWordRight: case ccHome: case ccInc: case ccIns: case ccLeft:
    case ccPaste: case ccRestore: case ccRight: case ccUp: case ccWordLeft: case ccWordRight: case ccUndo:
        return true;
    default:
        // Every command at or above ccUserFirst counts as the field's, so user-defined commands
        // reach the engine.
        return cmd >= ccUserFirst;
    }
}

} // namespace

// Copies the desktop's international settings and the user data into the shared settings returned
// by FieldIntl(). Each field's constructor calls this, so a new field sees the current values.
void SyncFieldIntl()
{
    TOvcFieldIntl& f = FieldIntl();
    const TOvcIntlSup& in = OvcIntlSup();
    f.DecimalChar = in.DecimalChar();
    f.ThousandsChar = in.CommaChar();
    f.CurrencyLeft = in.CurrencyLeftString();
    f.CurrencyRight = in.CurrencyRightString();
    f.TrueChar = in.TrueChar();
    f.FalseChar = in.FalseChar();
    f.YesChar = in.YesChar();
    f.NoChar = in.NoChar();
    f.DateSeparator = in.DateSlashChar();
    f.TimeSeparator = in.TimeColonChar();
    const TOvcUserData& user = OvcUserData();
    // Eight user slots: the char sets and cases are keyed by '1' to '8', and the substitutes by
    // the character codes from 241. For example, i = 2 reads '3' and 243.
    for (int i = 0; i < 8; ++i) {
        f.UserCharSets[i] = user.UserCharSet(static_cast<char>('1' + i));
        f.UserCharCase[i] = user.UserCharCase(static_cast<char>('1' + i));
        f.Substitutes[i] = user.SubstituteChar(static_cast<char>(241 + i));
    }
    f.HighLetters = OvcHighLetters();
}

namespace {

// Strips mnemonic markers and trailing colons, keeping literal ampersands. For example, "&Price &&
// tax::" becomes "Price & tax::" after the swaps and then "Price & tax", converted to Win1252.
std::string PlainCaption(QString text)
{
    // "&&" is a literal ampersand, a single "&" marks the mnemonic.
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    text = text.trimmed();
    // A loop, so a run such as "::" is removed in full; the second trim drops any space left in
    // front of the colons.
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return ToWin1252(text.trimmed());
}

std::string Quoted(char c) { return std::string("\"") + c + "\""; }

} // namespace

// Tries the sources in a fixed order and returns the first non-empty caption. First the attached
// label of a TOvcCustomControl, then any QLabel in the whole window whose buddy is this field,
// then the label the parent's QFormLayout pairs with it, and last the accessible name. A null
// field gives an empty string.
std::string FieldCaption(const QWidget* field)
{
    if (!field)
        return {};
    if (auto* control = qobject_cast<const TOvcCustomControl*>(field); control && control->HasAttachedLabel())
        if (std::string c = PlainCaption(control->AttachedLabel()->text()); !c.empty())
            return c;
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field)
            if (std::string c = PlainCaption(label->text()); !c.empty())
                return c;
    if (field->parentWidget())
        if (auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout()))
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(field))))
                if (std::string c = PlainCaption(label->text()); !c.empty())
                    return c;
    return PlainCaption(field->accessibleName());
}

// Returns the first enabled entry field, in findChildren order, for which HoldsLessThanTyped() is
// true. Disabled fields are skipped, and a null window gives nullptr.
TOvcBaseEntryField* FieldHoldingLessThanTyped(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (TOvcBaseEntryField* f : window->findChildren<TOvcBaseEntryField*>())
        if (f->isEnabled() && f->HoldsLessThanTyped())
            return f;
    return nullptr;
}

// True when no field qualifies. Otherwise the first such field is focused and reported through
// TellRefusal, and the result is false.
bool TypedValuesComplete(QWidget* window)
{
    TOvcBaseEntryField* f = FieldHoldingLessThanTyped(window);
    if (!f)
        return true;
    f->TellRefusal();
    return false;
}

// SyncFieldIntl runs before the engine is used. SetHost routes the engine's callbacks to this
// widget. Key compression is off, so each key comes as its own event. The size starts at 130x25,
// and UpdateHeight then refits the height when autoSize_ is set.
TOvcBaseEntryField::TOvcBaseEntryField(std::unique_ptr<TOvcFieldEngine> engine, QWidget* parent)
    : TOvcCustomControlEx(parent), engine_(std::move(engine)), caret_(std::make_unique<TOvcCaretPair>(this))
{
    SyncFieldIntl();
    engine_->SetHost(this);
    EFColors.SetOnChange([this] { update(); });
    Borders.SetOnChange([this] { update(); });
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_KeyCompression, false);
    resize(130, 25);
    UpdateHeight();
}

TOvcBaseEntryField::~TOvcBaseEntryField()
{
    // Detaching the host first means no engine callback can reach the widget while it is being
    // destroyed.
    engine_->SetHost(nullptr);
    delete notice_.data();
}

TOvcController* TOvcBaseEntryField::ActiveController() const
{
    // The field's own controller wins. The result may be null, and every caller here checks for
    // that.
    if (TOvcController* c = Controller())
        return c;
    return FindController(GetImmediateParentForm(this));
}

void TOvcBaseEntryField::CreateWnd()
{
    TOvcCustomControlEx::CreateWnd();
    engine_->DefaultRangeIfEqual();
}

void TOvcBaseEntryField::AssignBase(const TOvcBaseEntryField& o)
{
    // Copies the listed settings from o: the range is copied by its slots, and the copy ends in a
    // single repaint.
    SetAutoSize(o.autoSize_);
    setPalette(o.palette());
    engine_->SetOptions(o.Options());
    engine_->PadChar = o.engine_->PadChar;
    engine_->PasswordChar = o.engine_->PasswordChar;
    engine_->SetRangeSlots(o.engine_->RangeLoSlot(), o.engine_->RangeHiSlot());
    textMargin_ = o.textMargin_;
    engine_->SetUninitialized(o.Uninitialized());
    engine_->ZeroDisplay = o.engine_->ZeroDisplay;
    engine_->ZeroDisplayValue = o.engine_->ZeroDisplayValue;
    update();
}

// ---- properties

void TOvcBaseEntryField::SetMaxLength(int v)
{
    // Each property setter writes through to the engine or field and then repaints, so the new
    // value shows at once.
    engine_->SetMaxLength(v);
    update();
}

void TOvcBaseEntryField::SetPadChar(char c)
{
    engine_->PadChar = c;
    update();
}

void TOvcBaseEntryField::SetPasswordChar(char c)
{
    engine_->PasswordChar = c;
    update();
}

void TOvcBaseEntryField::SetZeroDisplay(TZeroDisplay z)
{
    engine_->ZeroDisplay = z;
    update();
}

void TOvcBaseEntryField::SetZeroDisplayValue(double v)
{
    engine_->ZeroDisplayValue = v;
    update();
}

void TOvcBaseEntryField::SetTextMargin(int v)
{
    textMargin_ = v;
    update();
}

void TOvcBaseEntryField::SetAutoSize(bool v)
{
    autoSize_ = v;
    UpdateHeight();
}

void TOvcBaseEntryField::UpdateHeight()
{
    // The height is the font's line height plus 8 pixels; a 16-pixel font gives 24. The width is
    // kept.
    if (autoSize_)
        resize(width(), fontMetrics().height() + 8);
}

void TOvcBaseEntryField::changeEvent(QEvent* e)
{
    // A font change refits the height before the base class handles the event.
    if (e->type() == QEvent::FontChange)
        UpdateHeight();
    TOvcCustomControlEx::changeEvent(e);
}

void TOvcBaseEntryField::hideEvent(QHideEvent* e)
{
    // Hiding the field also hides its refusal notice, so the notice cannot stay on screen alone.
    ShowRefusalNotice(false);
    TOvcCustomControlEx::hideEvent(e);
}

QSize TOvcBaseEntryField::sizeHint() const
{
    // Uses the same height rule as UpdateHeight, whether or not autoSize_ is set, and the
    // constructor's width of 130.
    return QSize(130, fontMetrics().height() + 8);
}

// ---- host services

TOvcEditEnv TOvcBaseEntryField::EditEnv() const
{
    // With no controller every flag keeps the default of TOvcEditEnv; otherwise each flag mirrors
    // one of the controller's EntryOptions.
    TOvcEditEnv env;
    if (TOvcController* c = ActiveController()) {
        env.AutoAdvanceChar = c->EntryOptions.Contains(efoAutoAdvanceChar);
        env.AutoAdvanceLeftRight = c->EntryOptions.Contains(efoAutoAdvanceLeftRight);
        env.AutoAdvanceUpDown = c->EntryOptions.Contains(efoAutoAdvanceUpDown);
        env.AutoSelect = c->EntryOptions.Contains(efoAutoSelect);
        env.BeepOnError = c->EntryOptions.Contains(efoBeepOnError);
        env.InsertPushes = c->EntryOptions.Contains(efoInsertPushes);
    }
    return env;
}

bool TOvcBaseEntryField::ControllerInsertMode() const
{
    TOvcController* c = ActiveController();
    // Without a controller the field is always in insert mode.
    return c ? c->InsertMode : true;
}

void TOvcBaseEntryField::SetControllerInsertMode(bool mode)
{
    if (TOvcController* c = ActiveController())
        c->InsertMode = mode;
}

int TOvcBaseEntryField::ControllerEpoch() const
{
    TOvcController* c = ActiveController();
    // Without a controller the engine gets DefaultEpoch().
    return c ? c->Epoch() : DefaultEpoch();
}

bool TOvcBaseEntryField::ControllerErrorPending() const
{
    TOvcController* c = ActiveController();
    return c && c->ErrorPending;
}

void TOvcBaseEntryField::SetControllerErrorPending(bool pending)
{
    if (TOvcController* c = ActiveController())
        c->ErrorPending = pending;
}

void TOvcBaseEntryField::RequestRefocus()
{
    // sefRetainPos makes the next focusInEvent count as keeping the error, so pre-edit is skipped
    // and the error state is kept. The focus itself is set later, through the controller's post or
    // a queued call, and not inside the current event.
    engine_->SetStateBits(sefRetainPos, true);
    if (TOvcController* c = ActiveController())
        c->PostSetFocus(this);
    else
        QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void TOvcBaseEntryField::PostErrorReport(uint16_t code)
{
    // The exit validation and the dialog's own check on OK find the same fault in one click:
    // the operator is told once.
    if (reportPosted_)
        return;
    // OvcMessage clears the flag when the message is handled, so a fault found after that report
    // can be posted again.
    reportPosted_ = true;
    PostOvcMessage(this, {om_ReportError, code, this, nullptr});
}

void TOvcBaseEntryField::Beep()
{
    QApplication::beep();
}

void TOvcBaseEntryField::AdvanceFocus(bool forward)
{
    FocusNextControl(this, !forward);
}

std::string TOvcBaseEntryField::ClipboardText() const
{
    // As text of the program: the engine takes each letter, or shows refused one it cannot hold.
    return ToWin1252KeepingUtf8(QGuiApplication::clipboard()->text());
}

void TOvcBaseEntryField::SetClipboardText(const std::string& s)
{
    // Converts back from the program's Win1252 text to Qt text.
    QGuiApplication::clipboard()->setText(FromWin1252(s));
}

void TOvcBaseEntryField::FieldChanged()
{
    // Does nothing when no handler is set; the same holds for the two events below.
    if (TNotifyEvent ev = OnChange)
        ev(this);
}

void TOvcBaseEntryField::UserValidation(uint16_t& code)
{
    // The handler may change code in place, and the engine sees the changed code.
    if (TUserValidationEvent ev = OnUserValidation)
        ev(this, code);
}

void TOvcBaseEntryField::UserCommand(uint16_t cmd)
{
    if (TUserCommandEvent ev = OnUserCommand)
        ev(this, cmd);
}

void TOvcBaseEntryField::FieldRepaint()
{
    // The caret is placed only while the field has focus; otherwise only a repaint is needed.
    if (hasFocus())
        PlaceCaret();
    update();
}

// ---- a refused character

std::string TOvcBaseEntryField::RefusalText() const
{
    // For example, caption "Price", display " 12 ", refused ',' and decimal '.' give: Price holds
    // 12: the "," typed was not taken, as the decimal character of this desktop is ".". With no
    // caption the sentence starts "The field"; a blank display says "nothing".
    std::string caption = FieldCaption(this);
    if (caption.empty())
        caption = "The field";
    const std::string held = TrimSpaces(engine_->GetDisplayString());
    return caption + " holds " + (held.empty() ? std::string("nothing") : held) + ": the " +
           Quoted(engine_->RefusedChar()) + " typed was not taken, as the decimal character of this desktop is " +
           Quoted(FieldIntl().DecimalChar) + ".";
}

void TOvcBaseEntryField::TellRefusal()
{
    // Focus is taken only when the field is visible. oeInvalidNumber makes ReportError use
    // RefusalText while the field still holds less than typed.
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
    ReportError(oeInvalidNumber);
}

void TOvcBaseEntryField::RefusalChanged()
{
    // The notice is shown only while the field has focus and the engine reports a refusal.
    ShowRefusalNotice(hasFocus() && engine_->ShownRefusal() != TRefusal::None);
    update();
}

std::string TOvcBaseEntryField::RefusalNotice() const
{
    const std::string caption = FieldCaption(this);
    const char32_t refused = engine_->ShownRefusedChar();
    std::string typed;
    // A negative Win1252Byte means the character has no Win1252 byte, so it is quoted through the
    // UTF-8-keeping conversion instead. For example, caption "Qty", refused ',' and Separator with
    // decimal '.' give: Qty: "," is not taken: the decimal character of this desktop is ".".
    if (Win1252Byte(refused) >= 0)
        typed = Quoted(static_cast<char>(Win1252Byte(refused)));
    else
        typed = ToWin1252KeepingUtf8(QStringLiteral("\"%1\"").arg(QString::fromUcs4(&refused, 1)));
    std::string why;
    switch (engine_->ShownRefusal()) {
    case TRefusal::Separator:
        why = " is not taken: the decimal character of this desktop is " + Quoted(FieldIntl().DecimalChar);
        break;
    case TRefusal::NotIn8Bit:
        why = " is not taken: this field keeps only the letters of the Western European set";
        break;
    case TRefusal::NotTaken:
        why = " is not taken here (Backspace takes nothing away)";
        break;
    case TRefusal::None:
        // Nothing is refused, so there is no notice text.
        return {};
    }
    return (caption.empty() ? std::string() : caption + ": ") + typed + why;
}

void TOvcBaseEntryField::ShowRefusalNotice(bool show)
{
    if (!show) {
        HideFieldNotice(notice_);
        return;
    }
    // Each show rebuilds the text, so the notice follows the current refusal.
    ShowFieldNotice(this, notice_, FromWin1252(RefusalNotice()));
}

// ---- messages and errors

void TOvcBaseEntryField::OvcMessage(const TOvcMessage& msg)
{
    // om_ReportError is the message posted by PostErrorReport. reportPosted_ is cleared before
    // reporting, so a fault found during the report can post again.
    if (msg.Msg == om_ReportError) {
        reportPosted_ = false;
        ReportError(static_cast<uint16_t>(msg.WParam));
        return;
    }
    TOvcCustomControlEx::OvcMessage(msg);
}

void TOvcBaseEntryField::ReportError(uint16_t code)
{
    TOvcController* c = ActiveController();
    // The controller's previous ErrorText is passed in before it is overwritten below.
    const std::string text = code == oeInvalidNumber && HoldsLessThanTyped()
                                 ? RefusalText()
                                 : TOvcFieldEngine::ErrorText(code, c ? c->ErrorText : std::string());
    ShowRefusalNotice(false);
    if (c)
        c->ErrorText = text;
    // sefErrorPending stays set while the handler or the message box runs, so focusOutEvent skips
    // exit validation when the box takes the focus. Afterwards the earlier bit is restored, which
    // keeps a nested report from clearing an outer one. The handler is chosen in order: OnError,
    // then the controller, then a message box.
    const bool reporting = engine_->State() & sefErrorPending;
    engine_->SetStateBits(sefErrorPending, true);
    if (TValidationErrorEvent ev = OnError)
        ev(this, code, text);
    else if (c)
        c->DoOnError(this, code, text);
    else
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
    engine_->SetStateBits(sefErrorPending, reporting);
    // The operator has been told; a later failure may be reported again.
    if (c)
        c->ErrorPending = false;
}

// ---- keys

void TOvcBaseEntryField::RunCommand(uint16_t cmd, const TOvcEditMsg& msg)
{
    // Every key, character, mouse and menu command goes through here, so the caret and the picture
    // always follow the engine.
    engine_->ExecuteCommand(cmd, msg);
    PlaceCaret();
    update();
}

bool TOvcBaseEntryField::IsSelectAllKey(uint16_t cmd, uint8_t key, uint8_t shift) const
{
    // Only when the key has no translated command, is 'A' with exactly Ctrl held, and no control
    // character is armed.
    return cmd == ccNotCommand && key == 'A' && shift == ss_Ctrl && !engine_->CtrlCharArmed();
}

void TOvcBaseEntryField::OvcKeyDown(TOvcKeyMessage& msg)
{
    // A zero key and Shift alone are ignored and left unhandled.
    if (msg.Key == 0 || msg.Key == VK_SHIFT)
        return;
    // Tab and Shift+Tab move between the form's controls.
    if (msg.Key == VK_TAB && !WantTabs())
        return;
    const uint16_t cmd = TranslateKey(msg);
    // These two results are consumed without running any command and without reaching the window.
    if (cmd == ccPartial || cmd == ccNoPartial) {
        msg.Handled = true;
        return;
    }
    // Ctrl+A selects the whole text, as in every text box of the desktop, unless the
    // controller's table gives the key a command of its own or a control character is due.
    if (IsSelectAllKey(cmd, msg.Key, msg.Shift)) {
        engine_->SelectAll();
        PlaceCaret();
        update();
        msg.Handled = true;
        return;
    }
    // Returning without setting Handled leaves the key to the window.
    if (cmd == ccNotCommand || cmd == ccNone || !OwnCommand(cmd))
        return;
    RunCommand(cmd);
    msg.Handled = true;
}

bool TOvcBaseEntryField::OwnCommand(uint16_t cmd) const
{
    // A field whose insert mode is forced has no use for the Ins key: it stays the window's
    // (a menu's Insert).
    if (cmd == ccIns && (Options().Contains(efoForceInsert) || Options().Contains(efoForceOvertype)))
        return false;
    return FieldCommand(cmd);
}

uint16_t TOvcBaseEntryField::PeekCommand(uint8_t key, uint8_t shift) const
{
    // Says what OvcKeyDown would do without doing it: Ctrl+A reports as ccDblClk, and a command
    // the field does not own reports as ccNotCommand.
    const uint16_t cmd = TOvcCustomControlEx::PeekCommand(key, shift);
    if (IsSelectAllKey(cmd, key, shift))
        return ccDblClk; // selects the whole text, as a double click does
    if (cmd == ccPartial || cmd == ccNoPartial || cmd == ccNotCommand)
        return cmd;
    return OwnCommand(cmd) ? cmd : uint16_t(ccNotCommand);
}

bool TOvcBaseEntryField::OvcKeyWide(char32_t ch)
{
    // The character travels in the fourth member as char32_t, for letters a char cannot hold; it
    // is always handled.
    RunCommand(ccChar, TOvcEditMsg{0, 0, false, ch});
    return true;
}

bool TOvcBaseEntryField::OvcKeyChar(char ch)
{
    // Control characters are typed only after ccCtrlChar; otherwise Enter, Escape and the like
    // belong to the dialog.
    if (static_cast<unsigned char>(ch) < 32 && !engine_->CtrlCharArmed())
        return false;
    // Code 127 is never typed into the field, even when a control character is armed.
    if (ch == 127)
        return false;
    RunCommand(ccChar, TOvcEditMsg{ch, 0, false});
    return true;
}

// ---- focus

void TOvcBaseEntryField::focusInEvent(QFocusEvent* e)
{
    TOvcCustomControlEx::focusInEvent(e);
    // Coming back from another window (a message box, a menu, the menu bar) is no new entry into
    // the field, but only for the field that had the focus when that window came up: the first
    // field of a window that opens gets the same reason and is entered afresh.
    const bool reactivated = IsFocusAwayFromWindow(e->reason()) && lostToOtherWindow_;
    lostToOtherWindow_ = false;
    // keptError comes from a RequestRefocus or a return from another window. It makes the engine
    // keep its state, and it skips the pre-edit event and the clearing of the controller's error
    // flag.
    const bool keptError = (engine_->State() & sefRetainPos) || reactivated;
    engine_->SetStateBits(sefRetainPos, false);
    engine_->FocusGained(keptError);
    caret_->SetInsertMode(engine_->InsertMode());
    caret_->SetLinked(true);
    caret_->SetVisible(true);
    PlaceCaret();
    TOvcController* c = ActiveController();
    if (!keptError && c) {
        c->ErrorPending = false;
        c->DoOnPreEdit(nullptr, this);
    }
    // A refusal still shown by the engine brings its notice back with the focus.
    ShowRefusalNotice(engine_->ShownRefusal() != TRefusal::None);
    update();
}

void TOvcBaseEntryField::focusOutEvent(QFocusEvent* e)
{
    TOvcCustomControlEx::focusOutEvent(e);
    // The menu bar taking the keyboard (Alt, or Escape out of one of its menus) is no move to
    // another field: nothing is checked or finished, as for a menu or another window.
    lostToOtherWindow_ = IsFocusAwayFromWindow(e->reason());
    QWidget* target = QApplication::focusWidget();
    // sameForm means another widget of the same window took the focus, not another window or the
    // menu bar.
    const bool sameForm = target && target != this && target->window() == window() && !lostToOtherWindow_;
    // The focus going back to a field that is being shown its error is no exit from this one.
    auto* targetField = qobject_cast<TOvcBaseEntryField*>(target);
    const bool returningToError = targetField && (targetField->Engine().State() & sefRetainPos);
    // Validation runs only on a real move within the form, when the target is not a field being
    // shown its error and no error report is in progress.
    if (sameForm && !returningToError && !(engine_->State() & sefErrorPending)) {
        if (engine_->Uninitialized())
            engine_->SetUninitialized(false);
        TOvcController* c = ActiveController();
        // For a control that the controller treats as special, the contents are checked without
        // the exit, and the modified flag is put back afterwards. Every other target goes through
        // efCanClose.
        if (c && c->IsSpecialControl(target)) {
            const bool modified = engine_->GetModified();
            engine_->ValidateContents(false);
            engine_->SetModified(modified);
        } else {
            engine_->efCanClose(true);
        }
    }
    // FocusLost receives true when the focus left the form.
    engine_->FocusLost(!sameForm);
    ShowRefusalNotice(false);
    caret_->SetVisible(false);
    caret_->SetLinked(false);
    if (sameForm)
        if (TOvcController* c = ActiveController())
            c->DoOnPostEdit(target, this);
    update();
}

// ---- mouse

int TOvcBaseEntryField::TextLeft(int textWidth) const
{
    // Numeric fields are always right-aligned; efoRightAlign applies only while the text fits.
    // With width 130 and margin 2, a text up to 124 px fits, and a 50 px text starts at 130-2-1-50
    // = 77. Left-aligned text starts at 3.
    const bool right = engine_->FieldClass() == fcNumeric ||
                       (engine_->Options().Contains(efoRightAlign) && textWidth <= width() - 2 * textMargin_ - 2);
    if (right)
        return width() - textMargin_ - 1 - textWidth;
    return textMargin_ + 1;
}

TOvcBaseEntryField::TextLayout TOvcBaseEntryField::Layout() const
{
    TextLayout l;
    l.disp = FromWin1252(engine_->GetDisplayString());
    const QFontMetrics fm = fontMetrics();
    const int caret = std::min<int>(engine_->CaretPos(), l.disp.size());
    // Keep the caret in view.
    int first = std::min<int>(engine_->FirstVisible(), l.disp.size());
    const int avail = width() - 2 * textMargin_ - 4;
    if (caret < first)
        first = caret;
    while (first < caret && fm.horizontalAdvance(l.disp.mid(first, caret - first)) > avail)
        ++first;
    l.first = first;
    l.left = TextLeft(fm.horizontalAdvance(l.disp.mid(first)));
    l.lineHeight = fm.height();
    // Centres the line vertically in the widget.
    l.top = (height() - fm.height()) / 2;
    return l;
}

// Returns the boundary nearest x. A click on the left half of shown character i gives l.first + i,
// its right half gives the next index, and any click past the end gives the index after the last
// character.
int TOvcBaseEntryField::PositionAt(int x) const
{
    const TextLayout l = Layout();
    const QFontMetrics fm = fontMetrics();
    const QString shown = l.disp.mid(l.first);
    for (int i = 0; i < shown.size(); ++i) {
        const int a = fm.horizontalAdvance(shown.left(i)), b = fm.horizontalAdvance(shown.left(i + 1));
        if (x < l.left + (a + b) / 2)
            return l.first + i;
    }
    return l.first + static_cast<int>(shown.size());
}

void TOvcBaseEntryField::PlaceCaret()
{
    const TextLayout l = Layout();
    // Writes the scroll back to the engine, so the next layout starts from it.
    engine_->SetFirstVisible(l.first);
    const QFontMetrics fm = fontMetrics();
    const int caret = std::min<int>(engine_->CaretPos(), l.disp.size());
    // The caret cell is as wide as the character under it, or as the font's average width at the
    // end of the text, and never less than 1.
    const int cw = caret < l.disp.size() ? fm.horizontalAdvance(l.disp.at(caret)) : fm.averageCharWidth();
    caret_->SetInsertMode(engine_->InsertMode());
    caret_->SetCellHeight(l.lineHeight);
    caret_->SetCellWidth(std::max(cw, 1));
    const int cx = l.left + fm.horizontalAdvance(l.disp.mid(l.first, caret - l.first));
    const QRect r = caret_->CaretRect();
    // The caret is moved only when it has no rectangle yet or its offset-corrected position
    // differs.
    if (r.isEmpty() || r.x() - caret_->Layout().OffsetX != cx || r.y() - caret_->Layout().OffsetY != l.top)
        caret_->SetPosition(cx, l.top);
}

void TOvcBaseEntryField::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        TOvcCustomControlEx::mousePressEvent(e);
        return;
    }
    // The click that gives the focus only focuses: no ccMouse runs, so the caret does not move to
    // the click point.
    if (!hasFocus()) {
        engine_->SetSelection(-1, 0);
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // Shift held extends the selection to the click position.
    RunCommand(ccMouse, TOvcEditMsg{0, PositionAt(int(e->position().x())), bool(e->modifiers() & Qt::ShiftModifier)});
}

void TOvcBaseEntryField::mouseMoveEvent(QMouseEvent* e)
{
    if ((e->buttons() & Qt::LeftButton) && hasFocus())
        RunCommand(ccMouseMove, TOvcEditMsg{0, PositionAt(int(e->position().x())), false});
}

void TOvcBaseEntryField::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && hasFocus())
        RunCommand(ccDblClk, TOvcEditMsg{0, PositionAt(int(e->position().x())), false});
}

void TOvcBaseEntryField::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    // An id of 0 marks Select all, which calls the engine directly instead of RunCommand.
    const struct { int id; uint16_t cmd; } items[] = {
        {SCRestore, ccRestore}, {SCCut, ccCut}, {SCCopy, ccCopy}, {SCPaste, ccPaste}, {SCDelete, ccDel}, {SCSelectAll, 0}};
    for (const auto& item : items) {
        QAction* a = menu.addAction(FromWin1252(GetLibraryString(item.id)));
        const uint16_t cmd = item.cmd;
        connect(a, &QAction::triggered, this, [this, cmd] {
            if (cmd == 0)
                engine_->SelectAll();
            else
                RunCommand(cmd);
            update();
        });
    }
    // exec is modal; the actions belong to the menu and go when it leaves scope.
    menu.exec(e->globalPos());
}

// ---- painting

void TOvcBaseEntryField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    QColor back = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
    // A disabled field is drawn in the disabled colours, even when its contents are invalid; the
    // error colours come next, then the palette.
    if (!isEnabled()) {
        back = EFColors.Disabled.BackColor();
        text = EFColors.Disabled.TextColor();
    } else if ((engine_->State() & sefInvalid) || engine_->ShownRefusal() != TRefusal::None) {
        back = EFColors.Error.BackColor();
        text = EFColors.Error.TextColor();
    }
    p.fillRect(rect(), back);
    // A plain frame is drawn only when no border side is enabled.
    if (!Borders.AnyEnabled()) {
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    const TextLayout l = Layout();
    const QFontMetrics fm = fontMetrics();
    const bool focused = hasFocus();
    const QString shown = l.disp.mid(l.first);
    const int baseline = l.top + fm.ascent();
    const int selA = engine_->SelStart(), selB = engine_->SelEnd();
    const std::u32string chars = engine_->TextChars();
    int x = l.left;
    // Characters are drawn one by one, so each can take its own colour. The selection shows only
    // while focused, and otherwise codes 1 to 31 in TextChars at the same index use
    // ControlCharColor.
    for (int i = 0; i < shown.size(); ++i) {
        const int idx = l.first + i;
        const int w = fm.horizontalAdvance(shown.at(i));
        QColor fg = text;
        if (focused && idx >= selA && idx < selB) {
            p.fillRect(QRect(x, l.top, w, l.lineHeight), EFColors.Highlight.BackColor());
            fg = EFColors.Highlight.TextColor();
        } else if (idx < static_cast<int>(chars.size()) && chars[static_cast<std::size_t>(idx)] > 0 &&
                   chars[static_cast<std::size_t>(idx)] < 32) {
            fg = ControlCharColor;
        }
        p.setPen(fg);
        p.drawText(x, baseline, QString(shown.at(i)));
        x += w;
    }
    // Each enabled side is a line centred half a pen width inside the edge.
    auto side = [&](const TOvcBorder& b, QLine line) {
        if (!b.Enabled())
            return;
        p.setPen(QPen(b.PenColor(), b.PenWidth(), b.PenStyle()));
        p.drawLine(line);
    };
    // A pen width of 3 puts the left line at x = 1 and the right one at width - 2.
    side(Borders.LeftBorder, QLine(Borders.LeftBorder.PenWidth() / 2, 0, Borders.LeftBorder.PenWidth() / 2, height()));
    side(Borders.RightBorder, QLine(width() - 1 - Borders.RightBorder.PenWidth() / 2, 0,
                                    width() - 1 - Borders.RightBorder.PenWidth() / 2, height()));
    side(Borders.TopBorder, QLine(0, Borders.TopBorder.PenWidth() / 2, width(), Borders.TopBorder.PenWidth() / 2));
    side(Borders.BottomBorder, QLine(0, height() - 1 - Borders.BottomBorder.PenWidth() / 2, width(),
                                     height() - 1 - Borders.BottomBorder.PenWidth() / 2));
    // The caret is painted only while the field has focus and is not read-only.
    if (focused && !engine_->efIsReadOnly())
        caret_->PaintCaret(p);
}

} // namespace korval
