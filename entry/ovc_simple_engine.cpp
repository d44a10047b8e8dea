/*
 * Edits, converts and validates the value of a simple entry field, where one mask character
 * governs every typed position. Key commands reach efEdit, which sends one-character types to the
 * shared one-character editor and the rest to TextEdit. TextEdit runs EditText on buf_, as bytes
 * or, when keepsUtf8_ is set, as decoded characters, and then hands the result to EndEdit.
 * efTransfer moves the value between buf_ and a caller's typed buffer, and SetPictureMask and
 * efIncDecValue go through it so a value survives a mask change or a step. caret_, selStart_ and
 * selEnd_ are shared by every editing path and are pulled back inside the text after each change
 * of buf_.
 */
#include "entry/ovc_support.h"
#include "entry/ovc_simple_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "entry/ovc_command_processor.h"
#include "entry/ovc_exceptions.h"
#include "entry/ovc_strings.h"
#include "base/decimal_text.h"
#include "base/string_utils.h"
#include "base/utf8_text.h"
#include "platform/char_sets.h"

namespace korval {

namespace {


// Picks the number base that a mask implies for integer text: K hex, O octal, b binary, any other
// mask decimal. efTransfer and efValidateField both call it, so text written out and text read
// back use the same base.
TOvcNumberBase BaseOfMask(char m)
{
    switch (m) {
    case 'K': return TOvcNumberBase::Hex;
    case 'O': return TOvcNumberBase::Octal;
    case 'b': return TOvcNumberBase::Binary;
    default: return TOvcNumberBase::Decimal;
    }
}

// Only a space separates words, so punctuation counts as part of a word for word moves, word
// deletion and double-click selection.
bool IsWordChar(char32_t c) { return c != U' '; }

} // namespace

// Returns fixed text when it fits maxLength and otherwise falls back to exponent form. Example: v
// 3.10, decimals 2, maxLength 15 gives fixed "3.10", which is trimmed to "3.1" and returned.
std::string FormatRealForField(long double v, int decimals, int maxLength, bool exponentMask)
{
    std::string s;
    if (!exponentMask) {
        // Decimals are clamped to 0..30 before formatting, so a negative count gives text with no
        // fraction.
        s = FormatFixed(v, std::clamp(decimals, 0, 30));
        // Trailing zeros, and then a bare point, are trimmed only when a point exists, so "100"
        // keeps its zeros.
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0')
                s.pop_back();
            if (s.back() == '.')
                s.pop_back();
        }
        if (static_cast<int>(s.size()) <= maxLength)
            return s;
    }
    // The exponent width is decimals + 9 when that is under maxLength, and maxLength otherwise.
    // Example: decimals 2 and maxLength 14 give width 11 and 3 digits. Decimals 0 always uses
    // maxLength.
    const int width = (decimals != 0 && decimals + 9 < maxLength) ? decimals + 9 : maxLength;
    // sign, digit, point, digits, "E", sign and the exponent take about eight places.
    const int digits = std::clamp(width - 8, 1, 18);
    s = FormatScientific(v, digits);
    // The code expects the scientific text to hold an E followed by a sign and the exponent
    // digits, and it trims the mantissa and the exponent separately.
    const auto e = s.find('E');
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    if (mant.find('.') != std::string::npos) {
        while (mant.back() == '0')
            mant.pop_back();
        if (mant.back() == '.')
            mant.pop_back();
    }
    const char sign = exp[0];
    std::string expDigits = exp.substr(1);
    // Leading zeros of the exponent are dropped but one digit is kept, so "005" becomes "5" and
    // "000" becomes "0".
    while (expDigits.size() > 1 && expDigits[0] == '0')
        expDigits.erase(0, 1);
    // A zero exponent is left out entirely, leaving only the trimmed mantissa. Either result is
    // cut to maxLength characters.
    if (expDigits == "0")
        return mant.substr(0, maxLength);
    return (mant + "E" + (sign == '-' ? "-" : "+") + expDigits).substr(0, maxLength);
}

// Starts as a string field of 15 characters with mask X, which matches the first row of
// SetDataType's defaults.
TOvcSimpleFieldEngine::TOvcSimpleFieldEngine(TOvcFieldHost* host) : TOvcFieldEngine(host, fcSimple)
{
    SetDataTypeCode(fsubString);
    maxLength_ = 15;
}

void TOvcSimpleFieldEngine::SetDataType(int value)
{
    // The range check keeps value a valid index into the fourteen-row defaults table. Anything
    // outside it throws before any state changes.
    if (value < 0 || value > sftComp)
        throw EOvcException(GetLibraryString(SCInvalidParamValue));
    static const struct { int len; char mask; } kDefaults[] = {
        {15, 'X'}, {1, 'X'}, {1, 'B'}, {1, 'Y'}, {11, 'i'}, {5, '9'}, {6, 'i'},
        {3, '9'}, {4, 'i'}, {14, '#'}, {14, '#'}, {14, '#'}, {14, '#'}, {14, 'i'}};
    // A new type resets length and mask to the type's defaults and discards the text, caret and
    // selection. Options are adjusted only outside loading.
    SetDataTypeCode(value);
    maxLength_ = kDefaults[value].len;
    mask_ = kDefaults[value].mask;
    buf_.clear();
    caret_ = selStart_ = selEnd_ = 0;
    if (!Loading)
        efAdjustOptions();
    Repaint();
}

void TOvcSimpleFieldEngine::SetPictureMask(char value)
{
    static const char kAllowed[] = "!#123456789ABEKLOXYabilx";
    // A zero, or any character not in the allowed list, throws and leaves the mask unchanged.
    if (value == 0 || std::strchr(kAllowed, value) == nullptr)
        throw EInvalidPictureMask(std::string(1, value));
    // While loading, only the mask is stored and the value is not touched.
    if (Loading) {
        mask_ = value;
        return;
    }
    // The value is kept across the change: read with the old mask, written with the new one.
    uint8_t data[260] = {};
    // A non-string value is carried over only if it currently validates; otherwise the text stays
    // as it is under the new mask. The buffer leaves room for a string of up to 255 bytes.
    const bool haveValue = DataType() == fsubString || efValidateField() == 0;
    if (haveValue)
        efTransfer(data, 1);
    mask_ = value;
    if (haveValue)
        PutValueQuietly(data);
    Repaint();
}

void TOvcSimpleFieldEngine::efAdjustOptions()
{
    TOvcFieldEngine::efAdjustOptions();
}

bool TOvcSimpleFieldEngine::AcceptChar(char m, char& ch, int pos) const
{
    // The previous character is the one before pos in buf_, or a space when pos is at the start or
    // past the end of the text.
    const char prev = pos > 0 && pos - 1 < static_cast<int>(buf_.size()) ? buf_[pos - 1] : ' ';
    return AcceptCharAfter(m, ch, prev);
}

bool TOvcSimpleFieldEngine::AcceptCharAfter(char m, char& ch, char prev) const
{
    // For number types the locale's decimal character is checked as '.', and a typed '.' is
    // refused when the locale uses another character. Example: with a ',' locale, ',' is accepted
    // and stored as ',', while '.' is refused.
    if (IsNumberType(DataType())) {
        if (ch == Intl().DecimalChar)
            ch = '.';
        else if (ch == '.' && Intl().DecimalChar != '.')
            return false;
    }
    // Control characters pass only right after a ccCtrlChar command has armed them, and they skip
    // the mask check. NUL never passes.
    if (static_cast<unsigned char>(ch) < 32) {
        if (!ctrlCharArmed_ || ch == 0)
            return false;
        return true;
    }
    if (!IsValidChar(m, ch, true, prev, Intl()))
        return false;
    if (ch == '.' && IsNumberType(DataType()))
        ch = Intl().DecimalChar;
    return true;
}

bool TOvcSimpleFieldEngine::Fits(const std::u32string& text) const
{
    // Capacity counts bytes of the stored text, not characters, so a UTF-8 field may hold fewer
    // characters than maxLength_.
    return static_cast<int>(StoredTextOfChars(text).size()) <= maxLength_;
}

namespace {

// A character of the text as the 8-bit set holds it, or (a letter the set lacks) a letter of it.
char AsByte(char32_t c)
{
    const int b = Win1252Byte(c);
    return b >= 0 ? static_cast<char>(b) : 'a';
}

} // namespace

template <class S>
void TOvcSimpleFieldEngine::DeleteSelection(S& text)
{
    // Removes SelStart..SelEnd and collapses the caret and selection to the old start, so the next
    // insertion lands where the selection began.
    const int a = SelStart(), b = SelEnd();
    text.erase(a, b - a);
    caret_ = selStart_ = selEnd_ = a;
}

template <class S>
bool TOvcSimpleFieldEngine::InsertTyped(S& text, char32_t typed, bool quiet)
{
    using C = typename S::value_type;
    C ch = static_cast<C>(typed);
    // A character that has an 8-bit byte is checked against the mask as that byte, with the
    // character before the caret as context. A character without one is accepted only by the
    // listed text masks and never in a number field.
    if (Win1252Byte(typed) >= 0) {
        char byte = static_cast<char>(Win1252Byte(typed));
        const char prev = caret_ > 0 && caret_ - 1 < static_cast<int>(text.size()) ? AsByte(text[caret_ - 1]) : ' ';
        if (!AcceptCharAfter(mask_, byte, prev)) {
            if (!quiet)
                Beep();
            return false;
        }
        // The possibly converted byte is stored as it is in a byte buffer, or turned back into its
        // character in a character buffer.
        if constexpr (sizeof(C) == 1)
            ch = byte;
        else
            ch = Win1252Char(static_cast<unsigned char>(byte));
    } else if (IsNumberType(DataType()) || std::strchr("XxLlaA!", mask_) == nullptr) {
        // A letter the 8-bit set lacks is text: no number and no digit takes it.
        if (!quiet)
            Beep();
        return false;
    }
    // Typing replaces a selection, and len is taken after that deletion.
    if (HasSelection())
        DeleteSelection(text);
    const int len = static_cast<int>(text.size());
    // The edit works on a copy, so a refused character leaves the text untouched.
    S next = text;
    // Overwrite mode replaces the character at the caret, or appends when the caret is at the end.
    if (!insertMode_) {
        if (caret_ < len)
            next[caret_] = ch;
        else
            next += ch;
    } else {
        next.insert(next.begin() + caret_, ch);
        // A full field pushes its last characters out, where the environment says so.
        while (!Fits(next) && caret_ < len && Env().InsertPushes && static_cast<int>(next.size()) > caret_ + 1)
            next.pop_back();
    }
    // If the text still does not fit, a keystroke moves to the next field when AutoAdvanceChar is
    // set and beeps otherwise. Quiet calls do neither.
    if (!Fits(next)) {
        if (!quiet && Env().AutoAdvanceChar)
            Advance(true);
        else if (!quiet)
            Beep();
        return false;
    }
    text = next;
    ++caret_;
    // Filling the last place moves to the next field when AutoAdvanceChar is set: the caret is at
    // the end and not even a space would still fit.
    if (!quiet && caret_ >= static_cast<int>(text.size()) && !Fits(text + C(' ')) && Env().AutoAdvanceChar)
        Advance(true);
    return true;
}

void TOvcSimpleFieldEngine::efEdit(uint16_t cmd, const TOvcEditMsg& msg)
{
    if (IsOneCharType())
        OneCharEdit(cmd, msg, 0);
    else
        TextEdit(cmd, msg);
}

// These hooks serve the one-character editor: a character is checked with the field's mask at its
// position, storing replaces the whole text with that one character, and erasing empties it.
bool TOvcSimpleFieldEngine::OneCharAccept(char& ch, int pos) const
{
    return AcceptChar(mask_, ch, pos);
}

void TOvcSimpleFieldEngine::OneCharStore(char ch, int)
{
    buf_ = std::string(1, ch);
}

void TOvcSimpleFieldEngine::OneCharErase()
{
    buf_.clear();
}

template <class S>
void TOvcSimpleFieldEngine::EditText(S& buf, uint16_t cmd, const TOvcEditMsg& msg, bool& keepSel)
{
    const int len = static_cast<int>(buf.size());
    // Any command other than typing disarms a pending ccCtrlChar, so the control character must be
    // the very next key.
    if (cmd != ccCtrlChar && cmd != ccChar)
        ctrlCharArmed_ = false;
    // Word moves step over blanks and then over the word. Example: in "ab cd", wordLeft from 5
    // gives 3 and wordRight from 0 gives 3.
    auto wordLeft = [&](int p) {
        while (p > 0 && !IsWordChar(buf[p - 1]))
            --p;
        while (p > 0 && IsWordChar(buf[p - 1]))
            --p;
        return p;
    };
    auto wordRight = [&](int p) {
        while (p < len && IsWordChar(buf[p]))
            ++p;
        while (p < len && !IsWordChar(buf[p]))
            ++p;
        return p;
    };
    // When there is no selection yet, the selection is anchored at the current caret. The caret
    // then moves to the clamped target and the selection is marked to be kept.
    auto extendTo = [&](int p) {
        if (!HasSelection())
            selStart_ = caret_;
        caret_ = std::clamp(p, 0, len);
        selEnd_ = caret_;
        keepSel = true;
    };
    switch (cmd) {
    case ccBack:
        if (HasSelection())
            DeleteSelection(buf);
        else if (caret_ > 0)
            buf.erase(--caret_, 1);
        break;
    case ccDel:
        if (HasSelection())
            DeleteSelection(buf);
        else if (caret_ < len)
            buf.erase(caret_, 1);
        break;
    // Deleting to the start or end of the line removes text to the left or right of the caret,
    // whether or not there is a selection.
    case ccDelBol: buf.erase(0, caret_); caret_ = 0; break;
    case ccDelEol: buf.resize(std::min(caret_, len)); break;
    case ccDelLine: buf.clear(); caret_ = 0; break;
    case ccDelWord:
        if (HasSelection())
            DeleteSelection(buf);
        else
            buf.erase(caret_, wordRight(caret_) - caret_);
        break;
    // At either end of the text, left and right moves leave the field when the environment enables
    // it.
    case ccLeft:
        if (caret_ > 0)
            --caret_;
        else if (Env().AutoAdvanceLeftRight)
            Advance(false);
        break;
    case ccRight:
        if (caret_ < len)
            ++caret_;
        else if (Env().AutoAdvanceLeftRight)
            Advance(true);
        break;
    case ccWordLeft:
        if (caret_ > 0)
            caret_ = wordLeft(caret_);
        else if (Env().AutoAdvanceLeftRight)
            Advance(false);
        break;
    case ccWordRight:
        if (caret_ < len)
            caret_ = wordRight(caret_);
        else if (Env().AutoAdvanceLeftRight)
            Advance(true);
        break;
    // Up and down either leave the field, step the value unless it is read-only, or act as left
    // and right. The first two set noEnd_, so no end-of-edit processing follows.
    case ccUp: case ccDown:
        if (Env().AutoAdvanceUpDown) {
            Advance(cmd == ccDown);
            noEnd_ = true;
        } else if (options_.Contains(efoArrowIncDec) && !efIsReadOnly()) {
            efIncDecValue(true, cmd == ccUp ? 1 : -1);
            noEnd_ = true;
        } else {
            EditText(buf, cmd == ccUp ? ccLeft : ccRight, msg, keepSel);
        }
        return;
    case ccInc: efIncDecValue(true, 1); break;
    case ccDec: efIncDecValue(true, -1); break;
    case ccHome: caret_ = 0; break;
    case ccEnd: caret_ = len; break;
    case ccExtendLeft: if (caret_ > 0) extendTo(caret_ - 1); else keepSel = true; break;
    case ccExtendRight: if (caret_ < len) extendTo(caret_ + 1); else keepSel = true; break;
    case ccExtendHome: if (caret_ > 0) extendTo(0); else keepSel = true; break;
    case ccExtendEnd: if (caret_ < len) extendTo(len); else keepSel = true; break;
    case ccExtWordLeft: if (caret_ > 0) extendTo(wordLeft(caret_)); else keepSel = true; break;
    case ccExtWordRight: if (caret_ < len) extendTo(wordRight(caret_)); else keepSel = true; break;
    case ccIns: insertMode_ = !insertMode_; break;
    case ccCut:
        if (HasSelection())
            DeleteSelection(buf);
        keepSel = true;
        break;
    case ccCopy: keepSel = true; break;
    case ccPaste: {
        // The clipboard as the desktop holds it: in a field that keeps UTF-8 every letter, else
        // the 8-bit set's (a letter it lacks is shown refused).
        std::u32string text;
        // A byte field takes the clipboard through the 8-bit set and maps each byte to its
        // character; a UTF-8 field takes every character.
        if constexpr (sizeof(typename S::value_type) == 1) {
            for (char c : ClipboardIn8Bit())
                text += Win1252Char(static_cast<unsigned char>(c));
        } else {
            text = StoredTextChars(host_ ? host_->ClipboardText() : std::string());
        }
        if (HasSelection())
            DeleteSelection(buf);
        // Paste always inserts, whatever the overwrite mode, and does so quietly: refused
        // characters are skipped without a beep. Characters are skipped once not even a space
        // fits.
        const bool oldMode = insertMode_;
        insertMode_ = true;
        for (char32_t ch : text)
            if (Fits(buf + typename S::value_type(' ')))
                InsertTyped(buf, ch, true);
        insertMode_ = oldMode;
        keepSel = true;
        break;
    }
    // TextEdit performs the restore after the edit returns, and the UTF-8 copy is not written
    // back.
    case ccRestore: restore_ = true; return;
    case ccCtrlChar: ctrlCharArmed_ = true; noEnd_ = true; return;
    case ccChar:
        // A wide character in the message wins; otherwise the byte is decoded from the 8-bit set.
        InsertTyped(buf, msg.Wide != 0 ? msg.Wide : Win1252Char(static_cast<unsigned char>(msg.Ch)), false);
        ctrlCharArmed_ = false;
        break;
    case ccMouse: {
        // Click positions are clamped to the text. Shift extends the selection, while a plain
        // click collapses it at the point.
        const int p = std::clamp(msg.Pos, 0, len);
        if (msg.Shift)
            extendTo(p);
        else
            caret_ = selStart_ = selEnd_ = p;
        keepSel = true;
        break;
    }
    case ccMouseMove: extendTo(std::clamp(msg.Pos, 0, len)); break;
    // Double-click selects the run of non-space characters around the point and puts the caret at
    // its end. Between two spaces it selects nothing.
    case ccDblClk: {
        int p = std::clamp(msg.Pos, 0, len);
        int a = p, b = p;
        while (a > 0 && IsWordChar(buf[a - 1]))
            --a;
        while (b < len && IsWordChar(buf[b]))
            ++b;
        selStart_ = a;
        selEnd_ = caret_ = b;
        keepSel = true;
        break;
    }
    // Unhandled commands finish without EndEdit.
    default: noEnd_ = true; return;
    }
}

void TOvcSimpleFieldEngine::TextEdit(uint16_t cmd, const TOvcEditMsg& msg)
{
    // The text from before the edit is kept so EndEdit can compare it with the result.
    const std::string before = buf_;
    bool keepSel = false;
    restore_ = noEnd_ = false;
    // In a UTF-8 field the editor works on decoded characters, so positions count characters. The
    // result is encoded back only when the edit ends normally.
    if (keepsUtf8_) {
        std::u32string chars = StoredTextChars(buf_);
        EditText(chars, cmd, msg, keepSel);
        if (!restore_ && !noEnd_)
            buf_ = StoredTextOfChars(chars);
    } else {
        EditText(buf_, cmd, msg, keepSel);
    }
    if (restore_) {
        Restore();
        return;
    }
    if (noEnd_)
        return;
    // The caret is clamped to the text length, because a deletion may have shortened the text.
    EndEdit(before, std::clamp(caret_, 0, TextLength()), keepSel);
}

std::string TOvcSimpleFieldEngine::efGetDisplayString() const
{
    std::string s = TOvcFieldEngine::efGetDisplayString();
    // An uninitialized field shows blanks of the same length until it has focus.
    if (uninitialized_ && !Focused())
        return std::string(s.size(), ' ');
    if (options_.Contains(efoPasswordMode)) {
        // A UTF-8 field is first reduced to one mask character per character, so the mask shows
        // the character count rather than the byte count.
        if (keepsUtf8_)
            s.assign(static_cast<std::size_t>(TextLength()), PasswordChar);
        for (char& c : s)
            c = PasswordChar;
    }
    // A pad character other than space fills the display out to maxLength_.
    if (PadChar != ' ' && static_cast<int>(s.size()) < maxLength_)
        s.append(maxLength_ - s.size(), PadChar);
    return s;
}

int TOvcSimpleFieldEngine::efTransfer(void* data, int direction)
{
    const int t = DataType();
    // Direction 0 or a null buffer goes straight to the base class. Direction 1 writes the field's
    // value into data, and any other direction reads data into the field.
    if (direction == 0 || data == nullptr)
        return TOvcFieldEngine::efTransfer(data, 0);
    auto* p = static_cast<uint8_t*>(data);
    if (direction == 1) {
        switch (t) {
        // Strings are written with a 255-byte limit, and Char writes a blank for empty text.
        // Boolean and YesNo write 1 only when the upper-cased first character is the locale's true
        // or yes character.
        case fsubString: WriteShort(data, buf_, 255); break;
        case fsubChar: p[0] = buf_.empty() ? ' ' : static_cast<uint8_t>(buf_[0]); break;
        case fsubBoolean: p[0] = !buf_.empty() && FieldCharUpper(buf_[0]) == Intl().TrueChar; break;
        case fsubYesNo: p[0] = !buf_.empty() && FieldCharUpper(buf_[0]) == Intl().YesChar; break;
        default:
            // Number text is parsed in the mask's base and written into data in the type's binary
            // form.
            NumberTextToData(buf_, BaseOfMask(mask_), data);
            break;
        }
    } else {
        switch (t) {
        case fsubString: {
            if (keepsUtf8_) {
                // A letter the 8-bit set lacks keeps its case: the mask's rules are the set's.
                std::u32string chars = StoredTextChars(StoredTextCut(ReadShort(data), static_cast<std::size_t>(maxLength_)));
                for (char32_t& c : chars)
                    if (const int b = Win1252Byte(c); b >= 0)
                        c = Win1252Char(static_cast<unsigned char>(ConvertCaseFor(mask_, static_cast<char>(b), ' ', Intl(), false)));
                buf_ = StoredTextOfChars(chars);
                break;
            }
            // Incoming strings are cut to maxLength_, and each byte is given the case the mask
            // demands.
            std::string s = ReadShort(data).substr(0, maxLength_);
            for (char& c : s)
                c = ConvertCaseFor(mask_, c, ' ', Intl(), false);
            buf_ = s;
            break;
        }
        case fsubChar: buf_ = std::string(1, static_cast<char>(p[0])); break;
        case fsubBoolean: buf_ = std::string(1, p[0] ? Intl().TrueChar : Intl().FalseChar); break;
        case fsubYesNo: buf_ = std::string(1, p[0] ? Intl().YesChar : Intl().NoChar); break;
        default:
            // The typed value is copied into a zeroed slot of the type's size before it is
            // converted. Integer text uses the mask's base and is cut to maxLength_.
            if (IsIntegerType(t)) {
                TOvcRangeSlot s{};
                std::memcpy(s.data(), data, DataTypeSize(t, 0));
                buf_ = IntegerToText(SlotToInt(t, s), t, BaseOfMask(mask_)).substr(0, maxLength_);
            } else if (IsRealType(t)) {
                TOvcRangeSlot s{};
                std::memcpy(s.data(), data, DataTypeSize(t, 0));
                // Mask E forces exponent form, and the point is then replaced by the locale's
                // decimal character.
                std::string txt = FormatRealForField(SlotToFloat(t, s), decimalPlaces_, maxLength_, mask_ == 'E');
                std::replace(txt.begin(), txt.end(), '.', Intl().DecimalChar);
                buf_ = txt.substr(0, maxLength_);
            }
            break;
        }
        // After a value is read in, the caret is kept inside the new text and the selection is
        // collapsed.
        caret_ = std::min(caret_, TextLength());
        selStart_ = selEnd_ = caret_;
    }
    return TOvcFieldEngine::efTransfer(data, direction);
}

uint16_t TOvcSimpleFieldEngine::efValidateField()
{
    const int t = DataType();
    uint16_t code = 0;
    if (t == fsubString) {
        // Blanks are trimmed only while the field has focus and no value is being read, and the
        // caret is pulled back inside the shorter text.
        if (options_.Contains(efoTrimBlanks) && Focused() && !readingValue_) {
            const std::string trimmed = TrimSpaces(buf_);
            if (trimmed.size() != buf_.size()) {
                buf_ = trimmed;
                caret_ = std::min(caret_, TextLength());
                selStart_ = selEnd_ = caret_;
                Repaint();
            }
        }
    } else if (t == fsubChar) {
        const int64_t lo = SlotToInt(t, rangeLo_), hi = SlotToInt(t, rangeHi_);
        const int c = buf_.empty() ? ' ' : static_cast<uint8_t>(buf_[0]);
        // Equal low and high bounds mean there is no range. Otherwise the first character's code,
        // or a blank when the text is empty, must lie between them.
        if (lo != hi && (c < lo || c > hi))
            code = oeRangeError;
    } else if (t == fsubBoolean || t == fsubYesNo) {
        // The upper-cased first character must be one of the locale's two characters for the type,
        // so an empty field fails.
        const char c = buf_.empty() ? ' ' : FieldCharUpper(buf_[0]);
        const bool ok = t == fsubBoolean ? (c == Intl().TrueChar || c == Intl().FalseChar)
                                         : (c == Intl().YesChar || c == Intl().NoChar);
        if (!ok)
            code = oeRangeError;
    } else if (IsIntegerType(t)) {
        int64_t v = 0;
        // A parse failure gets its error code from the text, flagged as decimal only for decimal
        // masks. A value that parses is then checked against the range.
        if (!TextToIntegerBase(buf_, t, BaseOfMask(mask_), v))
            code = NumberTextError(buf_, BaseOfMask(mask_) == TOvcNumberBase::Decimal, false);
        else if (!InRangeInt(v))
            code = oeRangeError;
    } else if (IsRealType(t)) {
        std::string txt = buf_;
        // The locale's decimal character is turned back into '.' before parsing.
        std::replace(txt.begin(), txt.end(), Intl().DecimalChar, '.');
        long double v = 0;
        if (!TextToReal(txt, t, v))
            code = NumberTextError(txt, true, true);
        else if (!InRange(v))
            code = oeRangeError;
    }
    // Every result, success included, goes through the user's validation hook.
    return RunUserValidation(code);
}

void TOvcSimpleFieldEngine::efIncDecValue(bool wrap, double delta)
{
    const int t = DataType();
    uint8_t data[260] = {};
    // Strings have no step and return before anything changes.
    if (t == fsubString)
        return;
    const std::string before = buf_;
    if (t == fsubChar) {
        int lo = static_cast<int>(SlotToInt(t, rangeLo_)), hi = static_cast<int>(SlotToInt(t, rangeHi_));
        // With no range set, Char steps across codes 1 to 255.
        if (lo == hi) {
            lo = 1;
            hi = 255;
        }
        int c = buf_.empty() ? lo : static_cast<uint8_t>(buf_[0]);
        const int step = delta >= 0 ? 1 : -1;
        // Steps until the mask accepts the character unchanged, trying at most 256 codes. Example:
        // range 'A'..'Z', text 'Z', step +1 gives 91, which is past hi, so with wrap it becomes
        // 'A'; without wrap nothing changes.
        for (int tries = 0; tries < 256; ++tries) {
            c += step;
            if (c > hi || c < lo) {
                if (!wrap)
                    return;
                c = step > 0 ? lo : hi;
            }
            char ch = static_cast<char>(c);
            if (IsValidChar(mask_, ch, false, ' ', Intl()) && static_cast<uint8_t>(ch) == c)
                break;
        }
        buf_ = std::string(1, static_cast<char>(c));
    } else if (t == fsubBoolean || t == fsubYesNo) {
        // Boolean and YesNo flip the value by writing it out, inverting it and reading it back, so
        // the locale's characters are used.
        efTransfer(data, 1);
        data[0] = !data[0];
        efTransfer(data, 2);
    } else if (IsIntegerType(t)) {
        efTransfer(data, 1);
        TOvcRangeSlot s{};
        std::memcpy(s.data(), data, DataTypeSize(t, 0));
        int64_t v = SlotToInt(t, s);
        // When StepInRange returns false, the value and text stay unchanged. For integer types,
        // delta is truncated to an integer.
        if (!StepInRange<int64_t>(v, static_cast<int64_t>(delta), SlotToInt(t, rangeLo_), SlotToInt(t, rangeHi_), wrap))
            return;
        IntToSlot(t, v, s);
        efTransfer(s.data(), 2);
    } else if (IsRealType(t)) {
        efTransfer(data, 1);
        TOvcRangeSlot s{};
        std::memcpy(s.data(), data, DataTypeSize(t, 0));
        long double v = SlotToFloat(t, s);
        if (!StepInRange<long double>(v, delta, SlotToFloat(t, rangeLo_), SlotToFloat(t, rangeHi_), wrap))
            return;
        FloatToSlot(t, v, s);
        efTransfer(s.data(), 2);
    }
    // Changed is reported only when the text actually differs, while the field is always
    // repainted.
    if (buf_ != before)
        Changed();
    Repaint();
}

} // namespace korval
