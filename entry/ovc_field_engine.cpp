/*
 * Edits one entry field: it holds the text in buf_ as 8-bit bytes, or as UTF-8 when keepsUtf8_ is
 * set, together with caret, selection, state bits, options and a low/high range. ExecuteCommand
 * filters each command (read-only, refused characters, clipboard) before handing it to efEdit, and
 * it keeps the refused-decimal mark that validation later turns into an error. Typed values move
 * in and out through efTransfer: SetValue puts a value in quietly under sefUpdating, and GetValue
 * validates first and writes out only on success. Every call to host_ is guarded, so the engine
 * also works with no host. sefNoUpdates, set while the host validates, makes SetValue and
 * efSetFromString do nothing.
 */
#include "entry/ovc_support.h"
#include "entry/ovc_field_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "entry/ovc_command_processor.h"
#include "entry/ovc_exceptions.h"
#include "entry/ovc_intl.h"
#include "entry/ovc_strings.h"
#include "base/decimal_text.h"
#include "base/string_utils.h"
#include "base/utf8_text.h"
#include "platform/char_sets.h"

namespace korval {

namespace {


// ExecuteCommand uses this list to beep instead of editing a read-only field; cursor, copy and
// mouse commands pass through.
bool ChangesText(uint16_t cmd)
{
    switch (cmd) {
    case ccBack: case ccCtrlChar: case ccCut: case ccDec: case ccDel: case ccDelBol: case ccDelEol:
    case ccDelLine: case ccDelWord: case ccInc: case ccPaste: case ccRestore: case ccChar:
        return true;
    default:
        return false;
    }
}

} // namespace

// type_ starts as the class bits alone; SetDataTypeCode later puts the data type into its low six
// bits.
TOvcFieldEngine::TOvcFieldEngine(TOvcFieldHost* host, uint8_t fieldClass) : host_(host), type_(fieldClass)
{
}

void TOvcFieldEngine::SetHost(TOvcFieldHost* host)
{
    host_ = host;
}

// Keeps the class bits and replaces only the low six bits, so a code of 0x45 stores type 5. The
// range is then reset to the type's defaults, which drops any range set before, so set the range
// after the type.
void TOvcFieldEngine::SetDataTypeCode(int dataType)
{
    type_ = uint8_t(FieldClass() | (dataType & 0x3F));
    DefaultRange(dataType, rangeLo_, rangeHi_);
}

// Bounds are inclusive and rely on the order of the data type codes; the getters and setters below
// use this to reject other types.
void TOvcFieldEngine::CheckDataType(int lo, int hi) const
{
    if (DataType() < lo || DataType() > hi)
        throw EInvalidDataType();
}

void TOvcFieldEngine::Beep() const
{
    if (host_ && Env().BeepOnError)
        host_->Beep();
}

// Returns false only for Up/Down on an editable field with efoArrowIncDec, so that the caller
// steps the value instead. Every other arrow counts as handled, with or without an advance. With
// left/right auto-advance, Down moves forward and Up moves back.
bool TOvcFieldEngine::ArrowMovesFocus(uint16_t cmd)
{
    const bool upDown = cmd == ccUp || cmd == ccDown;
    if (upDown && Env().AutoAdvanceUpDown) {
        Advance(cmd == ccDown);
        return true;
    }
    if (upDown && options_.Contains(efoArrowIncDec) && !efIsReadOnly())
        return false;
    if (Env().AutoAdvanceLeftRight)
        Advance(cmd == ccRight || cmd == ccWordRight || cmd == ccDown);
    return true;
}

// Both marks are set, so sefModified never stands without sefEverModified. While sefUpdating is
// set by PutValueQuietly, the host is not told, so values stored by the program raise no change
// event.
void TOvcFieldEngine::Changed()
{
    state_ |= sefModified | sefEverModified;
    if (!(state_ & sefUpdating) && host_)
        host_->FieldChanged();
}

void TOvcFieldEngine::SetStateBits(uint32_t bits, bool on)
{
    if (on)
        state_ |= bits;
    else
        state_ &= ~bits;
}

// ---- properties

void TOvcFieldEngine::SetMaxLength(int value)
{
    // While Loading, the value is stored as given, unchecked, and the buffer is not cut.
    if (Loading) {
        maxLength_ = value;
        return;
    }
    // Values outside 1..255 or below the minimum length are ignored silently.
    if (value < 1 || value > 255 || value < efMinLength())
        return;
    maxLength_ = value;
    if (static_cast<int>(buf_.size()) > value) {
        if (keepsUtf8_)
            buf_ = StoredTextCut(buf_, static_cast<std::size_t>(value));
        else
            buf_.resize(value);
    }
    // In 8-bit mode, positions are limited to the new maximum length rather than the text, so with
    // a maximum of 10 and 3 bytes held, a caret at 5 stays at 5.
    const int len = keepsUtf8_ ? TextLength() : value;
    caret_ = std::min(caret_, len);
    selStart_ = std::min(selStart_, len);
    selEnd_ = std::min(selEnd_, len);
    MaxLengthChanged();
    Repaint();
}

// efoForceInsert wins over efoForceOvertype, and right-justified strings always trim blanks.
void TOvcFieldEngine::SetOptions(TOvcEntryFieldOptions value)
{
    if (value.Contains(efoForceInsert))
        value.Exclude(efoForceOvertype);
    if (value.Contains(efoRightJustify) && DataType() == fsubString)
        value.Include(efoTrimBlanks);
    options_ = value;
    // While Loading, the options are kept as given, without efAdjustOptions dropping the ones the
    // data type does not allow.
    if (!Loading)
        efAdjustOptions();
    Repaint();
}

void TOvcFieldEngine::SetDecimalPlaces(int value)
{
    // Out-of-range values are pinned, so 300 becomes 255 and -1 becomes 0.
    decimalPlaces_ = std::clamp(value, 0, 255);
    Repaint();
}

void TOvcFieldEngine::SetUninitialized(bool value)
{
    uninitialized_ = value;
    Repaint();
}

// Removes the options that have no effect for the field class and data type. Numeric fields lose
// every justify and trim option, picture number fields keep right-justify, and simple string
// fields keep blank trimming. Types not listed keep every option.
void TOvcFieldEngine::efAdjustOptions()
{
    const int t = DataType();
    auto drop = [&](std::initializer_list<TOvcEntryFieldOption> list) {
        for (auto o : list)
            options_.Exclude(o);
    };
    const bool oneChar = IsOneCharType();
    switch (FieldClass()) {
    case fcNumeric:
        drop({efoCaretToEnd, efoForceInsert, efoTrimBlanks, efoRightJustify, efoStripLiterals, efoRightAlign});
        break;
    case fcPicture:
        if (IsNumberType(t))
            drop({efoTrimBlanks, efoStripLiterals});
        else if (t == fsubDate || t == fsubTime)
            drop({efoTrimBlanks, efoRightJustify, efoStripLiterals});
        else if (oneChar)
            drop({efoCaretToEnd, efoForceInsert, efoTrimBlanks, efoRightJustify, efoStripLiterals});
        break;
    default:
        if (t == fsubString)
            drop({efoRightJustify, efoStripLiterals});
        else if (IsNumberType(t))
            drop({efoTrimBlanks, efoRightJustify, efoStripLiterals});
        else if (oneChar)
            drop({efoCaretToEnd, efoForceInsert, efoTrimBlanks, efoRightJustify, efoStripLiterals});
        break;
    }
}

// ---- modified marks

void TOvcFieldEngine::SetModified(bool value)
{
    // Setting also sets sefEverModified, while clearing leaves it alone; SetEverModified(false)
    // clears both, so a modified field is always ever-modified.
    if (value)
        state_ |= sefModified | sefEverModified;
    else
        state_ &= ~sefModified;
}

void TOvcFieldEngine::SetEverModified(bool value)
{
    if (value)
        state_ |= sefEverModified;
    else
        state_ &= ~(sefEverModified | sefModified);
}

// ---- buffer, caret, selection

std::string TOvcFieldEngine::GetDisplayString() const
{
    // The text is capped at 255 bytes, the most a length-prefixed string can hold.
    return efGetDisplayString().substr(0, 255);
}

// Only simple string fields may keep UTF-8; a request for any other field leaves the flag false.
void TOvcFieldEngine::SetKeepsUtf8(bool value)
{
    keepsUtf8_ = value && FieldClass() == fcSimple && DataType() == fsubString;
    Repaint();
}

// Counts characters in UTF-8 mode and bytes otherwise. Caret, selection and firstVisible_ are all
// measured in this unit.
int TOvcFieldEngine::TextLength() const
{
    return static_cast<int>(keepsUtf8_ ? StoredTextChars(buf_).size() : buf_.size());
}

// 8-bit bytes are mapped one by one through Win1252Char, so both modes give the same kind of
// character string.
std::u32string TOvcFieldEngine::TextChars() const
{
    if (keepsUtf8_)
        return StoredTextChars(buf_);
    std::u32string chars;
    chars.reserve(buf_.size());
    for (unsigned char c : buf_)
        chars += Win1252Char(c);
    return chars;
}

void TOvcFieldEngine::SelectAll()
{
    selStart_ = 0;
    selEnd_ = TextLength();
    caret_ = selEnd_;
    Repaint();
}

// -1 clears the selection to 0..0, and (0, -1) selects all. A start after the end is ignored with
// no repaint; other values are clamped, so with 5 characters (2, 9) gives 2..5. The caret follows
// the end.
void TOvcFieldEngine::SetSelection(int start, int end)
{
    const int len = TextLength();
    if (start == -1) {
        selStart_ = selEnd_ = 0;
    } else if (start == 0 && end == -1) {
        selStart_ = 0;
        selEnd_ = len;
    } else if (start <= end) {
        selStart_ = std::clamp(start, 0, len);
        selEnd_ = std::clamp(end, 0, len);
    } else {
        return;
    }
    caret_ = selEnd_;
    Repaint();
}

void TOvcFieldEngine::SetInsertionPoint(int pos)
{
    const int p = std::clamp(pos, 0, TextLength());
    caret_ = selStart_ = selEnd_ = p;
    Repaint();
}

// Works only with focus. It sends one ccLeft or ccRight to efEdit per step, so each step gets the
// editor's own caret rules; -3 sends three ccLeft, and 0 sends nothing.
void TOvcFieldEngine::MoveCaret(int delta)
{
    if (!Focused())
        return;
    for (int i = 0; i < std::abs(delta); ++i)
        efEdit(delta > 0 ? ccRight : ccLeft, {});
}

void TOvcFieldEngine::efCaretToEnd()
{
    caret_ = TextLength();
}

// Unlike efCaretToEnd, this also resets the horizontal scroll.
void TOvcFieldEngine::efCaretToStart()
{
    caret_ = 0;
    firstVisible_ = 0;
}

// A buffer of nothing but spaces, or an empty one, counts as empty.
bool TOvcFieldEngine::efFieldIsEmpty() const
{
    return buf_.find_first_not_of(' ') == std::string::npos;
}

// Keeps digits, minus signs and the decimal character (turned into '.'), dropping literals and
// separators. With ',' as the decimal character, "1.234,50" parses as 1234.50. Blank text matches
// only a ZeroDisplayValue of 0, and unparsable text never matches.
bool TOvcFieldEngine::ValueIsZeroDisplay() const
{
    if (!IsNumberType(DataType()))
        return false;
    std::string num;
    for (char c : buf_) {
        if ((c >= '0' && c <= '9') || c == '-')
            num += c;
        else if (c == Intl().DecimalChar)
            num += '.';
    }
    if (num.empty())
        return ZeroDisplayValue == 0;
    double v = 0;
    return ParseDecimal(num, v) && v == ZeroDisplayValue;
}

// Control bytes 1..31 show as their letter plus 64, so 0x01 shows as 'A'; bytes of 128 and above
// are negative as char and stay as they are.
std::string TOvcFieldEngine::efGetDisplayString() const
{
    std::string s = buf_;
    for (char& c : s)
        if (c > 0 && c < 32)
            c = static_cast<char>(c + 64);
    // With no focus and a value equal to ZeroDisplayValue, zdHide always blanks the text, and
    // other modes blank it only while the field was never modified. The blanks keep the text's
    // length.
    if (!Focused() && ZeroDisplay != zdShow && ValueIsZeroDisplay()) {
        if (ZeroDisplay == zdHide || !GetEverModified())
            s.assign(s.size(), ' ');
    }
    return s;
}

// The selection is collapsed onto the new caret.
void TOvcFieldEngine::efSetInitialCaret()
{
    if (options_.Contains(efoCaretToEnd))
        efCaretToEnd();
    else
        efCaretToStart();
    selStart_ = selEnd_ = caret_;
}

// Direction 0 is used by GetDataSize as a size query, 1 by GetValue to read the value out, and 2
// by PutValueQuietly to put a value in. Here only direction 2 with focus does anything: it resets
// the caret and selects all the text.
int TOvcFieldEngine::efTransfer(void*, int direction)
{
    if (direction == 2 && Focused()) {
        efSetInitialCaret();
        selStart_ = 0;
        selEnd_ = TextLength();
    }
    return DataTypeSize(DataType(), maxLength_);
}

// Ignored without focus; otherwise clamped to the text.
void TOvcFieldEngine::efSetCaretPos(int pos)
{
    if (!Focused())
        return;
    caret_ = std::clamp(pos, 0, TextLength());
}

// Reads a string whose first byte is its length, so at most 255 bytes follow.
std::string TOvcFieldEngine::ReadShort(const void* data)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The capacity is clamped to 0..255, so a 300-byte string with capacity 255 writes a prefix of 255
// and 255 bytes. The destination needs room for n + 1 bytes.
void TOvcFieldEngine::WriteShort(void* data, const std::string& s, int capacity)
{
    auto* p = static_cast<uint8_t*>(data);
    const size_t n = std::min<size_t>(s.size(), static_cast<size_t>(std::clamp(capacity, 0, 255)));
    p[0] = static_cast<uint8_t>(n);
    std::memcpy(p + 1, s.data(), n);
}

void TOvcFieldEngine::efSetFromString(const std::string& s)
{
    // Does nothing while the host runs user validation.
    if (state_ & sefNoUpdates)
        return;
    const int t = DataType();
    // 260 zeroed bytes hold the longest length-prefixed string, 256 bytes, and any number slot.
    uint8_t data[260] = {};
    if (t == fsubString) {
        WriteShort(data, keepsUtf8_ ? StoredTextCut(s, 255) : s, 255);
    } else if (t == fsubBoolean || t == fsubYesNo) {
        const char want = t == fsubBoolean ? Intl().TrueChar : Intl().YesChar;
        // True only when the first character, uppercased, is the true or yes character; empty text
        // gives false.
        data[0] = !s.empty() && FieldCharUpper(s[0]) == want;
    } else {
        TOvcRangeSlot slot{};
        // Empty text gives a zeroed slot, and date or time text that does not fill the mask gives
        // -1; only unparsable text throws.
        if (!RangeTextToValue(s, slot))
            throw EEntryFieldError(GetLibraryString(SCInvalidNumber));
        std::memcpy(data, slot.data(), slot.size());
    }
    SetValue(data);
}

// ---- typed values

uint16_t TOvcFieldEngine::GetValue(void* data)
{
    // Types after fsubTime have no typed value. Validation runs under sefValidating and
    // readingValue_; data is written only when the code is 0 and is untouched otherwise.
    // lastError_ keeps the code.
    if (DataType() > fsubTime)
        throw EOvcException(GetLibraryString(SCInvalidParamValue));
    state_ |= sefValidating;
    readingValue_ = true;
    uint16_t code = efValidateField();
    readingValue_ = false;
    state_ &= ~sefValidating;
    if (code == 0)
        efTransfer(data, 1);
    lastError_ = code;
    return code;
}

void TOvcFieldEngine::SetValue(const void* data)
{
    if (state_ & sefNoUpdates)
        return;
    if (DataType() > fsubTime)
        throw EOvcException(GetLibraryString(SCInvalidParamValue));
    // const_cast only to pass the pointer on; direction 2 puts this value into the field.
    PutValueQuietly(const_cast<void*>(data));
    // A value the program stores replaces whatever was typed.
    SetRefusal(0);
    EndShownRefusal();
    lastKeyRefused_ = false;
    Repaint();
}

// The earlier sefUpdating bit is restored instead of cleared, so a nested call does not end an
// outer caller's quiet update. While the bit is set, Changed does not notify the host.
void TOvcFieldEngine::PutValueQuietly(void* data)
{
    const uint32_t was = state_ & sefUpdating;
    state_ |= sefUpdating;
    efTransfer(data, 2);
    state_ = (state_ & ~sefUpdating) | was;
}

// Unparsable text becomes 0 rather than an error. The desktop decimal character is turned into '.'
// before a real is parsed. Types that are neither integer nor real leave data untouched.
void TOvcFieldEngine::NumberTextToData(const std::string& text, TOvcNumberBase base, void* data) const
{
    const int t = DataType();
    TOvcRangeSlot s{};
    if (IsIntegerType(t)) {
        int64_t v = 0;
        if (!TextToIntegerBase(text, t, base, v))
            v = 0;
        IntToSlot(t, v, s);
    } else if (IsRealType(t)) {
        std::string txt = text;
        std::replace(txt.begin(), txt.end(), Intl().DecimalChar, '.');
        long double v = 0;
        if (!TextToReal(txt, t, v))
            v = 0;
        FloatToSlot(t, v, s);
    } else {
        return;
    }
    std::memcpy(data, s.data(), DataTypeSize(t, 0));
}

bool TOvcFieldEngine::IsOneCharType() const
{
    const int t = DataType();
    return t == fsubChar || t == fsubBoolean || t == fsubYesNo;
}

// Edit path for char, boolean and yes/no fields; the snapshot in before lets EndEdit tell whether
// anything changed.
void TOvcFieldEngine::OneCharEdit(uint16_t cmd, const TOvcEditMsg& msg, int pos)
{
    const std::string before = buf_;
    bool keepSel = false;
    switch (cmd) {
    case ccLeft: case ccWordLeft: case ccRight: case ccWordRight: case ccUp: case ccDown:
        if (!ArrowMovesFocus(cmd))
            efIncDecValue(true, cmd == ccUp ? 1 : -1);
        break;
    case ccInc: efIncDecValue(true, 1); break;
    case ccDec: efIncDecValue(true, -1); break;
    case ccIns: insertMode_ = !insertMode_; break;
    // Restore repaints and notifies by itself, so EndEdit is skipped.
    case ccRestore: Restore(); return;
    // Returns before the reset below, so the flag stays armed for the next key.
    case ccCtrlChar: ctrlCharArmed_ = true; return;
    case ccPaste: {
        // Only the first byte of the clipboard text, after 8-bit conversion, is offered to the
        // field.
        const std::string text = ClipboardIn8Bit();
        if (!text.empty()) {
            char ch = text[0];
            if (OneCharAccept(ch, pos))
                OneCharStore(ch, pos);
        }
        keepSel = true;
        break;
    }
    case ccCut: case ccDel: case ccBack:
        OneCharErase();
        break;
    case ccChar: {
        char ch = msg.Ch;
        if (OneCharAccept(ch, pos)) {
            OneCharStore(ch, pos);
            if (Env().AutoAdvanceChar)
                Advance(true);
        } else {
            Beep();
        }
        break;
    }
    case ccDblClk: SelectAll(); keepSel = true; break;
    case ccMouse: case ccMouseMove: keepSel = true; break;
    default: break;
    }
    ctrlCharArmed_ = false;
    EndEdit(before, pos, keepSel);
}

// The caret moves to the given position and the selection collapses there unless keepSel is set.
// Changed fires only when the buffer really differs.
void TOvcFieldEngine::EndEdit(const std::string& before, int caret, bool keepSel)
{
    caret_ = caret;
    if (!keepSel)
        selStart_ = selEnd_ = caret_;
    if (buf_ != before)
        Changed();
    Repaint();
}

int TOvcFieldEngine::GetDataSize()
{
    return efTransfer(nullptr, 0);
}

// String fields are validated and give an empty string on error. Other types return the raw
// buffer, trimmed with efoTrimBlanks, unvalidated, and clear lastError_.
std::string TOvcFieldEngine::GetAsString()
{
    CheckDataType(fsubString, fsubTime);
    if (DataType() == fsubString) {
        uint8_t data[260] = {};
        if (GetValue(data) != 0)
            return {};
        return ReadShort(data);
    }
    lastError_ = 0;
    return options_.Contains(efoTrimBlanks) ? TrimSpaces(buf_) : buf_;
}

// Returns 0 when validation fails, so check lastError_ to tell that apart from a stored 0.
int32_t TOvcFieldEngine::GetAsInteger()
{
    CheckDataType(fsubLongInt, fsubShortInt);
    TOvcRangeSlot v{};
    return GetValue(v.data()) == 0 ? static_cast<int32_t>(SlotToInt(DataType(), v)) : 0;
}

void TOvcFieldEngine::SetAsInteger(int32_t value)
{
    CheckDataType(fsubLongInt, fsubShortInt);
    TOvcRangeSlot v{};
    IntToSlot(DataType(), value, v);
    SetValue(v.data());
}

// Integer types are accepted here too and converted to double, while SetAsFloat takes only
// fsubReal through fsubComp.
double TOvcFieldEngine::GetAsFloat()
{
    CheckDataType(fsubLongInt, fsubComp);
    TOvcRangeSlot v{};
    return GetValue(v.data()) == 0 ? static_cast<double>(SlotToFloat(DataType(), v)) : 0;
}

void TOvcFieldEngine::SetAsFloat(double value)
{
    CheckDataType(fsubReal, fsubComp);
    TOvcRangeSlot v{};
    FloatToSlot(DataType(), value, v);
    SetValue(v.data());
}

// BadDate is returned on a validation error.
TStDate TOvcFieldEngine::GetAsStDate()
{
    CheckDataType(fsubDate, fsubDate);
    int32_t d = BadDate;
    return GetValue(&d) == 0 ? d : BadDate;
}

void TOvcFieldEngine::SetAsStDate(TStDate value)
{
    CheckDataType(fsubDate, fsubDate);
    SetValue(&value);
}

TStTime TOvcFieldEngine::GetAsStTime()
{
    CheckDataType(fsubTime, fsubTime);
    int32_t t = BadTime;
    return GetValue(&t) == 0 ? t : BadTime;
}

void TOvcFieldEngine::SetAsStTime(TStTime value)
{
    CheckDataType(fsubTime, fsubTime);
    SetValue(&value);
}

// ---- ranges

bool TOvcFieldEngine::RangeTextToValue(const std::string& text, TOvcRangeSlot& slot) const
{
    // The text is trimmed first. Date and time always succeed: only text of exactly the mask's
    // length is parsed, and anything else stores -1. Empty text succeeds with a zeroed slot, as do
    // the string and boolean types.
    const std::string s = TrimSpaces(text);
    const int t = DataType();
    slot.fill(0);
    if (t == fsubDate || t == fsubTime) {
        // A text that does not fill the mask stands for no date or time.
        int32_t v = -1;
        if (t == fsubDate) {
            const std::string mask = OvcIntlSup().DateMask(true);
            if (s.size() == mask.size())
                v = OvcIntlSup().ParseDate(mask, s, Epoch());
        } else {
            const std::string mask = OvcIntlSup().TimeMask(false);
            if (s.size() == mask.size())
                v = OvcIntlSup().ParseTime(mask, s);
        }
        IntToSlot(t, v, slot);
        return true;
    }
    if (s.empty())
        return true;
    // A single character gives its byte, and "#65" gives code 65; anything else fails.
    if (t == fsubChar) {
        if (s.size() == 1) {
            IntToSlot(t, static_cast<uint8_t>(s[0]), slot);
            return true;
        }
        int64_t code = 0;
        if (s[0] == '#' && TextToInteger(s.substr(1), fsubByte, code)) {
            IntToSlot(t, code, slot);
            return true;
        }
        return false;
    }
    if (IsIntegerType(t)) {
        int64_t v = 0;
        if (!TextToInteger(s, t, v))
            return false;
        IntToSlot(t, v, slot);
        return true;
    }
    if (IsRealType(t)) {
        long double v = 0;
        if (!TextToReal(s, t, v))
            return false;
        FloatToSlot(t, v, slot);
        return true;
    }
    return true;
}

// Characters below 33, space included, are written as "#n", so a space becomes "#32" and survives
// the trim in RangeTextToValue. BadDate and BadTime give an empty string.
std::string TOvcFieldEngine::RangeToText(const TOvcRangeSlot& slot) const
{
    const int t = DataType();
    if (t == fsubChar) {
        const auto c = static_cast<uint8_t>(SlotToInt(t, slot));
        if (c >= 33)
            return std::string(1, static_cast<char>(c));
        std::string text = "#";
        return text.append(std::to_string(c));
    }
    if (IsIntegerType(t))
        return std::to_string(SlotToInt(t, slot));
    if (t == fsubComp)
        return std::to_string(SlotToInt(t, slot));
    if (IsRealType(t))
        return RealToText(SlotToFloat(t, slot));
    if (t == fsubDate) {
        const auto d = static_cast<TStDate>(SlotToInt(t, slot));
        return d == BadDate ? std::string() : OvcIntlSup().FormatDate(OvcIntlSup().DateMask(true), d, false);
    }
    if (t == fsubTime) {
        const auto v = static_cast<TStTime>(SlotToInt(t, slot));
        return v == BadTime ? std::string() : OvcIntlSup().FormatTime(OvcIntlSup().TimeMask(false), v, false);
    }
    return {};
}

// Bad text throws unless Loading; while Loading, the zeroed slot is stored instead.
void TOvcFieldEngine::SetRangeHi(const std::string& s)
{
    TOvcRangeSlot slot{};
    if (!RangeTextToValue(s, slot) && !Loading)
        throw EInvalidRangeValue(DataType());
    rangeHi_ = slot;
}

void TOvcFieldEngine::SetRangeLo(const std::string& s)
{
    TOvcRangeSlot slot{};
    if (!RangeTextToValue(s, slot) && !Loading)
        throw EInvalidRangeValue(DataType());
    rangeLo_ = slot;
}

void TOvcFieldEngine::SetRangeSlots(const TOvcRangeSlot& lo, const TOvcRangeSlot& hi)
{
    rangeLo_ = lo;
    rangeHi_ = hi;
}

// Equal bounds, such as two zeroed slots, are taken as unset and replaced by the type's defaults.
void TOvcFieldEngine::DefaultRangeIfEqual()
{
    if (rangeLo_ == rangeHi_)
        DefaultRange(DataType(), rangeLo_, rangeHi_);
}

// Both bounds are inclusive and read as floating values; InRangeInt compares the same slots as
// integers.
bool TOvcFieldEngine::InRange(long double v) const
{
    const int t = DataType();
    return v >= SlotToFloat(t, rangeLo_) && v <= SlotToFloat(t, rangeHi_);
}

bool TOvcFieldEngine::InRangeInt(int64_t v) const
{
    const int t = DataType();
    return v >= SlotToInt(t, rangeLo_) && v <= SlotToInt(t, rangeHi_);
}

// Text that is a well-formed decimal number is reported as out of range; anything else as an
// invalid number.
uint16_t TOvcFieldEngine::NumberTextError(const std::string& text, bool decimal, bool fraction)
{
    return decimal && IsDecimalNumberText(text, fraction) ? oeRangeError : oeInvalidNumber;
}

// sefNoUpdates blocks SetValue and efSetFromString while the host validates. If the flag is
// already set, the host is not called again. The code is returned as passed.
uint16_t TOvcFieldEngine::RunUserValidation(uint16_t code)
{
    if (state_ & sefNoUpdates)
        return code;
    state_ |= sefNoUpdates;
    if (host_)
        host_->UserValidation(code);
    state_ &= ~sefNoUpdates;
    return code;
}

// ---- commands

void TOvcFieldEngine::ExecuteCommand(uint16_t cmd, const TOvcEditMsg& msg)
{
    // Undo is handled as Restore. Insert toggling is ignored when insert or overtype is forced.
    if (cmd == ccUndo)
        cmd = ccRestore;
    if (cmd == ccNone)
        return;
    if (cmd == ccIns && (options_.Contains(efoForceInsert) || options_.Contains(efoForceOvertype)))
        return;
    // User commands go to the host, then ccNoPartial goes to the editor.
    if (cmd >= ccUserFirst) {
        if (host_)
            host_->UserCommand(cmd);
        efEdit(ccNoPartial, msg);
        return;
    }
    if (efIsReadOnly() && ChangesText(cmd)) {
        Beep();
        return;
    }
    // A Backspace right after a refused key takes that key back, as the operator means it: the
    // character before it was typed right and stays.
    const bool afterRefusal = lastKeyRefused_;
    lastKeyRefused_ = false;
    if (cmd == ccBack && afterRefusal && ShownRefusal() != TRefusal::None) {
        SetRefusal(0);
        EndShownRefusal();
        return;
    }
    // A letter the 8-bit set lacks is kept only by a field that keeps UTF-8 (and within the
    // characters the window draws one by one); anywhere else it is refused where it is seen,
    // never written as another character.
    if (cmd == ccChar && msg.Wide != 0 && (!keepsUtf8_ || msg.Wide > 0xFFFF)) {
        ShowRefused(TRefusal::NotIn8Bit, msg.Wide);
        return;
    }
    // Copy and cut act on the selection here and never reach the edit path directly.
    if (cmd == ccCopy) {
        CopyToClipboard();
        return;
    }
    if (cmd == ccCut) {
        CutToClipboard();
        return;
    }
    // A number typed with the other separator than the desktop's decimal character would lose
    // it and become a number many times larger. The character is refused like any other the
    // field does not take (the keys that follow still come to the field), and the field keeps
    // the mark that it holds less than was typed until the operator mends it: its window does
    // not use the number meanwhile and says why.
    if (cmd == ccChar && msg.Wide == 0 && IsRealType(DataType()) && msg.Ch != Intl().DecimalChar &&
        (msg.Ch == '.' || msg.Ch == ',')) {
        Beep();
        SetRefusal(msg.Ch);
        lastKeyRefused_ = true;
        return;
    }
    // The snapshot and the selection state let the check after efEdit tell mending from plain
    // typing.
    const std::string before = buf_;
    const bool overSelection = HasSelection();
    efEdit(cmd, msg);
    if (!(state_ & sefRefusedChar))
        return;
    // The decimal character typed at once answers the refusal; any other change that is more
    // than one more typed character (a deletion, typing over a selection, a paste, a step, an
    // undo) is the operator mending the number.
    const bool answered = cmd == ccChar && refusalFresh_ && msg.Ch == Intl().DecimalChar;
    const bool mended = buf_ != before && (cmd != ccChar || overSelection);
    refusalFresh_ = false;
    if (answered || mended)
        SetRefusal(0);
}

// lastKeyRefused_ lets a following Backspace take the refused key back.
void TOvcFieldEngine::ShowRefused(TRefusal why, char32_t ch)
{
    Beep();
    shownRefusal_ = why;
    shownChar_ = ch;
    lastKeyRefused_ = true;
    Repaint();
    if (host_)
        host_->RefusalChanged();
}

// Does nothing, with no repaint and no host call, when no refusal is shown.
void TOvcFieldEngine::EndShownRefusal()
{
    if (shownRefusal_ == TRefusal::None)
        return;
    shownRefusal_ = TRefusal::None;
    shownChar_ = 0;
    Repaint();
    if (host_)
        host_->RefusalChanged();
}

// Characters with no 8-bit byte are dropped and the rest are kept. The first dropped character is
// shown as the refusal.
std::string TOvcFieldEngine::ClipboardIn8Bit()
{
    const std::string text = host_ ? host_->ClipboardText() : std::string();
    std::string out;
    char32_t refused = 0;
    for (char32_t c : StoredTextChars(text)) {
        if (const int b = Win1252Byte(c); b >= 0)
            out += static_cast<char>(b);
        else if (refused == 0)
            refused = c;
    }
    if (refused != 0) {
        ShowRefused(TRefusal::NotIn8Bit, refused);
        lastKeyRefused_ = false;  // a paste is no key to take back
    }
    return out;
}

// A nonzero character sets both sefRefusedChar and sefInvalid, and 0 clears both if they were set.
// Clearing a refusal that was never set returns without a repaint or a host call.
void TOvcFieldEngine::SetRefusal(char ch)
{
    const uint32_t was = state_ & sefRefusedChar;
    refusedChar_ = ch;
    refusalFresh_ = ch != 0;
    if (ch != 0)
        state_ |= sefRefusedChar | sefInvalid;
    else if (was)
        state_ &= ~(sefRefusedChar | sefInvalid);
    if (!was && ch == 0)
        return;
    Repaint();
    if (host_)
        host_->RefusalChanged();
}

// Password mode copies efGetDisplayString rather than buf_. In UTF-8 mode, selection positions
// count characters, so the slice is cut from the character string.
void TOvcFieldEngine::CopyToClipboard()
{
    if (!HasSelection() || !host_)
        return;
    const std::string src = options_.Contains(efoPasswordMode) ? efGetDisplayString() : buf_;
    if (keepsUtf8_ && !options_.Contains(efoPasswordMode)) {
        const std::u32string chars = StoredTextChars(src);
        const std::size_t start = std::min<std::size_t>(SelStart(), chars.size());
        const std::size_t end = std::min<std::size_t>(SelEnd(), chars.size());
        host_->SetClipboardText(StoredTextOfChars(std::u32string_view(chars).substr(start, end - start)));
        return;
    }
    // A selection may reach past the text where the mask is longer than the text held.
    const std::size_t start = std::min<std::size_t>(SelStart(), src.size());
    const std::size_t end = std::min<std::size_t>(SelEnd(), src.size());
    host_->SetClipboardText(src.substr(start, end - start));
}

// The copy is made first; efEdit then removes the selection.
void TOvcFieldEngine::CutToClipboard()
{
    if (!HasSelection())
        return;
    CopyToClipboard();
    efEdit(ccCut, {});
}

void TOvcFieldEngine::ClearSelection()
{
    if (HasSelection() && !efIsReadOnly())
        efEdit(ccDel, {});
}

// The selection collapses to 0..0, while the caret stays where it was.
void TOvcFieldEngine::IncreaseValue(bool wrap, double delta)
{
    efIncDecValue(wrap, delta);
    selStart_ = selEnd_ = 0;
    Repaint();
}

void TOvcFieldEngine::DecreaseValue(bool wrap, double delta)
{
    efIncDecValue(wrap, -delta);
    selStart_ = selEnd_ = 0;
    Repaint();
}

// saved_ is the buffer snapshot FocusGained takes; after a restore, all the text is selected and
// the field is no longer modified.
void TOvcFieldEngine::Restore()
{
    // A picture buffer always holds its whole mask; a copy of another length was never taken
    // from it, and putting it back would leave the editor writing past the text.
    if (FieldClass() != fcSimple && saved_.size() != buf_.size())
        return;
    // Taking back nothing is no change of the field's value.
    const bool changes = buf_ != saved_;
    buf_ = saved_;
    efCaretToStart();
    selStart_ = 0;
    selEnd_ = TextLength();
    state_ &= ~sefModified;
    Repaint();
    if (changes && host_ && !(state_ & sefUpdating))
        host_->FieldChanged();
}

// ---- validation and focus

uint16_t TOvcFieldEngine::ValidateContents(bool reportError)
{
    // A disabled field always passes. A required field fails when blank, or when uninitialized and
    // not modified since focus. A held refusal turns success into oeInvalidNumber. sefInvalid is
    // cleared on success but set only with soft validation, and a repaint happens only when that
    // bit changes.
    if (host_ && !host_->FieldEnabled())
        return 0;
    const uint32_t wasInvalid = state_ & sefInvalid;
    lastError_ = 0;
    if (options_.Contains(efoInputRequired) && !efIsReadOnly() &&
        (efFieldIsEmpty() || (uninitialized_ && !(state_ & sefModified)))) {
        lastError_ = oeRequiredField;
    } else {
        state_ |= sefValidating;
        lastError_ = efValidateField();
        state_ &= ~sefValidating;
    }
    if (lastError_ == 0 && (state_ & sefRefusedChar))
        lastError_ = oeInvalidNumber;
    if (reportError && lastError_ != 0 && host_)
        host_->PostErrorReport(lastError_);
    if (lastError_ == 0)
        state_ &= ~sefInvalid;
    else if (options_.Contains(efoSoftValidation))
        state_ |= sefInvalid;
    if ((state_ & sefInvalid) != wasInvalid)
        Repaint();
    return lastError_;
}

// Hidden or disabled fields may always close. Otherwise the checks match ValidateContents, and the
// caret is clamped to the text.
bool TOvcFieldEngine::efCanClose(bool doValidation)
{
    if (host_ && (!host_->FieldVisible() || !host_->FieldEnabled()))
        return true;
    lastError_ = 0;
    if (options_.Contains(efoInputRequired) && !efIsReadOnly() &&
        (efFieldIsEmpty() || (uninitialized_ && !(state_ & sefModified)))) {
        lastError_ = oeRequiredField;
    } else {
        state_ |= sefValidating;
        lastError_ = efValidateField();
        state_ &= ~sefValidating;
    }
    if (caret_ > TextLength())
        caret_ = TextLength();
    // A field that holds less than was typed may be left (its window holds the number back and
    // says why when it would use it); it keeps the colours of a field in error meanwhile.
    if (lastError_ == 0 && (state_ & sefRefusedChar)) {
        lastError_ = oeInvalidNumber;
        state_ |= sefInvalid;
        Repaint();
        return true;
    }
    if (lastError_ == 0) {
        if (state_ & sefInvalid) {
            state_ &= ~sefInvalid;
            Repaint();
        }
        return true;
    }
    // Soft validation lets the field close but keeps it marked invalid.
    if (options_.Contains(efoSoftValidation) && doValidation) {
        state_ |= sefInvalid;
        Repaint();
        return true;
    }
    // A hard error keeps focus. The error is reported only if the controller has none pending, so
    // one failed close does not post two reports.
    state_ |= sefErrorPending;
    if (host_) {
        host_->RequestRefocus();
        if (!host_->ControllerErrorPending())
            host_->PostErrorReport(lastError_);
        host_->SetControllerErrorPending(true);
    }
    return false;
}

// keptError means focus came back after a failed close, so the caret, selection and saved_ are
// kept. Otherwise saved_ takes a fresh snapshot for Restore. Insert mode comes from the options,
// or else from the controller.
void TOvcFieldEngine::FocusGained(bool keptError)
{
    state_ |= sefHaveFocus;
    lastKeyRefused_ = false;
    if (!keptError) {
        efSetInitialCaret();
        if (Env().AutoSelect) {
            selStart_ = 0;
            selEnd_ = TextLength();
        }
        saved_ = buf_;
    }
    state_ &= ~sefErrorPending;
    if (options_.Contains(efoForceInsert))
        insertMode_ = true;
    else if (options_.Contains(efoForceOvertype))
        insertMode_ = false;
    else
        insertMode_ = host_ ? host_->ControllerInsertMode() : true;
    Repaint();
}

// When insert mode is not forced, the current mode goes back to the controller, which FocusGained
// reads for the next field.
void TOvcFieldEngine::FocusLost(bool)
{
    state_ &= ~sefHaveFocus;
    lastKeyRefused_ = false;
    EndShownRefusal();
    if (!options_.Contains(efoForceInsert) && !options_.Contains(efoForceOvertype) && host_)
        host_->SetControllerInsertMode(insertMode_);
    Repaint();
}

// Codes from oeRangeError to oePartialEntry map to consecutive strings, so oeRangeError + 2 gives
// SCRangeError + 2. Other codes below oeCustomError get the default text, and custom codes get
// formText.
std::string TOvcFieldEngine::ErrorText(uint16_t code, const std::string& formText)
{
    if (code >= oeRangeError && code <= oePartialEntry)
        return GetLibraryString(SCRangeError + (code - oeRangeError));
    if (code < oeCustomError)
        return GetLibraryString(SCDefaultEntryErrorText);
    return formText;
}

} // namespace korval
