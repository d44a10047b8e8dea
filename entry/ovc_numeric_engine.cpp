/*
 * Edits a number the way a calculator does. Typed characters are added to a working string
 * (work_), and the sign is kept apart in negative_. After each change, ShowWork merges that string
 * into the picture mask, and the caret stays just after the last editable position. ComputeDigits
 * works out from the mask the total, integer and decimal digit counts that AcceptIntoWork
 * enforces. LoadWorkBuffer rebuilds the working string from the field's stripped text on focus
 * gain and after a put or a step. FocusLost drops the working string when focus stays inside the
 * form.
 */
#include "entry/ovc_support.h"
#include "entry/ovc_numeric_engine.h"

#include <algorithm>

#include "entry/ovc_command_processor.h"
#include "entry/ovc_exceptions.h"
#include "entry/ovc_strings.h"
#include "base/string_utils.h"

namespace korval {

namespace {


// Holds one default mask per numeric type value, indexed by that value; the stored data type code
// is the value plus fsubLongInt. The entries are the same as the numeric tail of the masks in
// TOvcPictureFieldEngine::SetDataType.
const char* const kNumericMasks[] = {"iiiiiiiiiii", "99999", "iiiiii", "999", "iiii",
                                     "##########", "##########", "##########", "##########", "iiiiiiiiii"};

} // namespace

TOvcNumericFieldEngine::TOvcNumericFieldEngine(TOvcFieldHost* host) : TOvcPictureFieldEngine(host)
{
    type_ = fcNumeric;
    SetDataTypeCode(fsubLongInt);
    options_ = TOvcEntryFieldOptions{};
    // maxLength_ has to be set before SyncMask, which sizes pm_ and buf_ from it. ComputeDigits
    // reads the synced pm_, and ShowWork needs the digit counts.
    maskText_ = kNumericMasks[nftLongInt];
    maxLength_ = MaskMaxLength(maskText_);
    SyncMask();
    ComputeDigits();
    ShowWork();
}

// Each of 'p' and 'g' takes one off the length, once however often it appears, because
// efGetDisplayString renders those marks outside the field's positions. For example, a
// nine-character mask holding one 'p' gives 8. The result is clamped to 1..255.
int TOvcNumericFieldEngine::MaskMaxLength(const std::string& mask) const
{
    int n = static_cast<int>(mask.size());
    if (mask.find('p') != std::string::npos)
        --n;
    if (mask.find('g') != std::string::npos)
        --n;
    return std::clamp(n, 1, 255);
}

void TOvcNumericFieldEngine::SetNumericDataType(int value)
{
    // Only values 0..nftComp are valid, since they index kNumericMasks.
    if (value < 0 || value > nftComp)
        throw EOvcException(GetLibraryString(SCInvalidParamValue));
    decimalPlaces_ = 0;
    SetDataTypeCode(value + fsubLongInt);
    maskText_ = kNumericMasks[value];
    // TakeMask also clears the working number, so changing the type always leaves the field
    // showing zero.
    TakeMask();
    efAdjustOptions();
    Repaint();
}

void TOvcNumericFieldEngine::SetNumericPictureMask(const std::string& value)
{
    if (value.empty())
        return;
    uint8_t data[16] = {};
    // The current value is kept only when the field is not loading and its text validates. It is
    // put back under the new mask, so the number survives a mask change.
    const bool haveValue = !Loading && ReadValueQuietly(data);
    maskText_ = value.substr(0, 255);
    TakeMask();
    if (haveValue)
        PutValueQuietly(data);
    Repaint();
}

// Rebuilds everything derived from maskText_ in dependency order: length, then pm_ and buf_, then
// digit counts, then an empty work buffer drawn as zero.
void TOvcNumericFieldEngine::TakeMask()
{
    maxLength_ = MaskMaxLength(maskText_);
    SyncMask();
    ComputeDigits();
    work_.clear();
    negative_ = false;
    ShowWork();
}

// The integer run starts at the first editable position and counts editable positions, passing
// over ',' positions. It stops at the first other non-editable position.
void TOvcNumericFieldEngine::ComputeDigits()
{
    int i = 0;
    while (i < maxLength_ && pm_.Flag(i) != pflagEditable)
        ++i;
    int run = 0;
    for (; i < maxLength_; ++i) {
        if (pm_.Flag(i) == pflagEditable)
            ++run;
        else if (pm_.MaskCharAt(i) != ',')
            break;
    }
    decimals_ = 0;
    const int dp = pm_.DecimalPos();
    if (dp >= 0)
        for (int j = dp + 1; j < maxLength_ && pm_.Flag(j) == pflagEditable; ++j)
            ++decimals_;
    // When there are decimals, the point counts as one digit position. With a run of 5 and 2
    // decimals, totalDigits_ is 8 and intDigits_ is 5. With no decimals, both equal the run.
    totalDigits_ = run + (decimals_ > 0 ? decimals_ + 1 : 0);
    intDigits_ = totalDigits_ - decimals_ - (decimals_ > 0 ? 1 : 0);
}

void TOvcNumericFieldEngine::LoadWorkBuffer()
{
    std::string s = TrimSpaces(GetStrippedText());
    // The working string always uses '.' for the point, whatever the locale's decimal character
    // is.
    std::replace(s.begin(), s.end(), Intl().DecimalChar, '.');
    negative_ = false;
    // A leading minus becomes the negative_ flag, so work_ holds only digits and at most one
    // point.
    if (!s.empty() && s[0] == '-') {
        negative_ = true;
        s.erase(0, 1);
    }
    // A zero value ("0", or "0.00" under a mask with decimals) is no digit typed yet: keeping
    // its text would leave no room for the operator's digits.
    if (!s.empty() && s.find_first_not_of("0.") == std::string::npos)
        s.clear();
    work_ = s;
}

void TOvcNumericFieldEngine::ShowWork()
{
    // An empty working string is shown as zero, and a bare fraction such as ".5" is shown as
    // "0.5".
    std::string t = work_.empty() ? "0" : work_;
    if (t[0] == '.')
        t = "0" + t;
    if (negative_)
        t = "-" + t;
    buf_ = pm_.MergeValueIntoMask(t);
    // Spaces are added on the left and the same number of characters cut from the right. This
    // pushes the typed digits left of the decimal places not yet filled. With decimals_ 2, "12"
    // shifts 3 (the point and both places are empty), "12.5" shifts 1, and "12.50" shifts 0.
    if (decimals_ > 0) {
        const auto dot = work_.find('.');
        int shift = dot == std::string::npos ? decimals_ + 1
                                             : decimals_ - static_cast<int>(work_.size() - dot - 1);
        shift = std::clamp(shift, 0, maxLength_);
        buf_ = std::string(shift, ' ') + buf_.substr(0, maxLength_ - shift);
    }
    // The caret is always put after the last editable position, because digits only ever enter at
    // the right end.
    caret_ = pm_.LastEditablePosition() + 1;
}

void TOvcNumericFieldEngine::ClearNumber()
{
    work_.clear();
    negative_ = false;
    selStart_ = selEnd_ = caret_;
}

// Returns whether the character changed or was absorbed into the number. The caller beeps on
// false.
bool TOvcNumericFieldEngine::AcceptIntoWork(char c)
{
    // The sign takes a position, so it counts against the digit limits.
    const int used = static_cast<int>(work_.size()) + (negative_ ? 1 : 0);
    const auto dot = work_.find('.');
    if (c == ' ')
        return false;
    if (c == '.') {
        // A point is allowed only once, and only when the mask has decimal places.
        if (decimals_ == 0 || dot != std::string::npos)
            return false;
        work_ += '.';
        return true;
    }
    // A second minus removes the sign again. Setting the sign needs room for one more integer
    // position and one more total position.
    if (c == '-') {
        if (negative_) {
            negative_ = false;
            return true;
        }
        const int intCount = static_cast<int>(dot == std::string::npos ? work_.size() : dot);
        if (intCount + 1 > intDigits_ || static_cast<int>(work_.size()) + 1 > totalDigits_)
            return false;
        negative_ = true;
        return true;
    }
    // A one-digit field replaces its digit on each key, and '0' empties it.
    if (totalDigits_ == 1) {
        work_ = c == '0' ? std::string() : std::string(1, c);
        return true;
    }
    if (used >= totalDigits_)
        return false;
    // A zero typed into an empty number reports success but stores nothing.
    if (c == '0' && work_.empty())
        return true;  // no leading zeros
    // Before a point is typed, the integer part is capped. With intDigits_ 5 and work "12345", the
    // digit '6' is refused, but '.' is still accepted.
    if (decimals_ > 0 && dot == std::string::npos && used >= intDigits_)
        return false;
    // The fraction takes no more digits than the mask has places for.
    if (dot != std::string::npos && static_cast<int>(work_.size() - dot - 1) >= decimals_)
        return false;
    work_ += c;
    return true;
}

// Start and end both park the caret after the last editable position, because this engine has no
// caret positions inside the number.
void TOvcNumericFieldEngine::efCaretToEnd()
{
    caret_ = pm_.LastEditablePosition() + 1;
}

void TOvcNumericFieldEngine::efCaretToStart()
{
    caret_ = pm_.LastEditablePosition() + 1;
    firstVisible_ = 0;
}

// Only sets the flag, for hex, octal and binary masks. Unlike the base class, it leaves buf_
// untouched and does not repaint.
void TOvcNumericFieldEngine::HideSemiLiterals()
{
    pm_.SemiLiteralsHidden = pm_.IsHex() || pm_.IsOctal() || pm_.IsBinary();
}

std::string TOvcNumericFieldEngine::efGetDisplayString() const
{
    std::string s = TOvcPictureBaseEngine::efGetDisplayString();
    // A 'p' mask shows a negative in parentheses, and a 'g' mask shows a trailing minus. If the
    // mask has both, 'p' wins.
    const bool paren = maskText_.find('p') != std::string::npos;
    const bool trailing = maskText_.find('g') != std::string::npos;
    if (!paren && !trailing)
        return s;
    const auto minus = s.find('-');
    if (paren) {
        // For example, "-12" becomes "(12)" with 'p' and " 12-" with 'g'. A positive value gets a
        // trailing space in place of the mark before the result goes through TrimSpaces.
        if (minus != std::string::npos) {
            s[minus] = '(';
            s += ')';
        } else {
            s += ' ';
        }
    } else {
        if (minus != std::string::npos) {
            s[minus] = ' ';
            s += '-';
        } else {
            s += ' ';
        }
    }
    return TrimSpaces(s);
}

int TOvcNumericFieldEngine::efTransfer(void* data, int direction)
{
    const int n = TOvcPictureFieldEngine::efTransfer(data, direction);
    // After a put (direction 2) with data, a focused field reloads its working string so further
    // typing continues from the new value.
    if (direction == 2 && data != nullptr) {
        if (Focused())
            LoadWorkBuffer();
        caret_ = pm_.LastEditablePosition() + 1;
    }
    return n;
}

void TOvcNumericFieldEngine::FocusGained(bool keptError)
{
    TOvcPictureBaseEngine::FocusGained(keptError);
    // The base class runs first so that the text the number is rebuilt from is the one that focus
    // restored.
    LoadWorkBuffer();
    caret_ = pm_.LastEditablePosition() + 1;
}

void TOvcNumericFieldEngine::FocusLost(bool outsideForm)
{
    TOvcPictureBaseEngine::FocusLost(outsideForm);
    // When focus moves inside the form, the working number is dropped, so the next focus gain
    // rebuilds it from the text.
    if (!outsideForm) {
        work_.clear();
        negative_ = false;
    }
}

void TOvcNumericFieldEngine::efEdit(uint16_t cmd, const TOvcEditMsg& msg)
{
    // These snapshots decide whether ShowWork must run and what EndEdit compares against.
    const std::string before = buf_;
    const std::string workBefore = work_;
    const bool negBefore = negative_;
    bool keepSel = false;
    bool reshow = false;
    switch (cmd) {
    // Backspace and Delete both remove the last character typed, because there is no caret inside
    // the number. On an empty number they clear the sign.
    case ccBack: case ccDel:
        if (HasSelection()) {
            ClearNumber();
        } else if (!work_.empty()) {
            work_.pop_back();
            if (work_ == "0")
                work_.clear();
        } else {
            negative_ = false;
        }
        break;
    case ccCut: case ccDelWord:
        if (HasSelection())
            ClearNumber();
        break;
    case ccDelLine: ClearNumber(); break;
    // Unless ArrowMovesFocus says otherwise, every arrow steps the value. Up adds 1, and all the
    // others, Right included, subtract 1. The working string is then reloaded from the stepped
    // text.
    case ccLeft: case ccWordLeft: case ccRight: case ccWordRight: case ccUp: case ccDown:
        if (!ArrowMovesFocus(cmd)) {
            TOvcPictureFieldEngine::efIncDecValue(true, cmd == ccUp ? 1 : -1);
            LoadWorkBuffer();
        }
        break;
    case ccInc: case ccDec:
        TOvcPictureFieldEngine::efIncDecValue(true, cmd == ccInc ? 1 : -1);
        LoadWorkBuffer();
        break;
    case ccHome: case ccEnd: case ccCtrlChar: break;
    // Any attempt to extend the selection selects the whole field, since the number is only ever
    // replaced as a whole.
    case ccExtendHome: case ccExtendLeft: case ccExtendRight: case ccExtendEnd: case ccExtWordLeft:
    case ccExtWordRight: case ccDblClk:
        SelectAll();
        keepSel = true;
        break;
    case ccIns: insertMode_ = !insertMode_; break;
    case ccCopy: keepSel = true; break;
    case ccPaste: {
        std::string text = ClipboardIn8Bit();
        if (HasSelection())
            ClearNumber();
        // Under a 'p' mask, pasted "(12)" is read as negative: '(' becomes '-', and ')' is then
        // dropped by the validity check.
        if (maskText_.find('p') != std::string::npos && text.find(')') != std::string::npos)
            std::replace(text.begin(), text.end(), '(', '-');
        bool minusSeen = false;
        // Each pasted character is checked against the mask character at the first editable
        // position, less the semi-literal count. Refused characters are skipped without a beep.
        const char m = pm_.MaskCharAt(std::max(0, pm_.FirstEditablePos() - pm_.SemiLiteralCount()));
        for (char ch : text) {
            if (ch == '-') {
                if (minusSeen)
                    continue;
                minusSeen = true;
            }
            if (ch == Intl().DecimalChar)
                ch = '.';
            else if (ch == '.')
                continue;
            char c = ch;
            if (IsValidChar(m, c, true, ' ', Intl()))
                AcceptIntoWork(c);
        }
        reshow = true;
        break;
    }
    case ccRestore:
        Restore();
        LoadWorkBuffer();
        // Returns early because Restore has already redrawn the text, so EndEdit does not run.
        return;
    case ccChar: {
        char ch = msg.Ch;
        // A printable key with a selection replaces the whole number, while control characters
        // keep it.
        if (HasSelection() && static_cast<unsigned char>(ch) >= 32)
            ClearNumber();
        const int used = static_cast<int>(work_.size()) + (negative_ ? 1 : 0);
        // A field already past its digit count takes no more characters.
        if (used > totalDigits_) {
            if (Env().AutoAdvanceChar)
                Advance(true);
            else
                Beep();
            break;
        }
        if (ch == Intl().DecimalChar)
            ch = '.';
        else if (ch == '.') {
            Beep();
            break;
        }
        int firstPos = 0;
        while (firstPos < maxLength_ && pm_.Flag(firstPos) != pflagEditable)
            ++firstPos;
        char c = ch;
        if (!IsValidChar(pm_.MaskCharAt(firstPos), c, true, ' ', Intl()) || !AcceptIntoWork(c)) {
            Beep();
            break;
        }
        reshow = true;
        const int nowUsed = static_cast<int>(work_.size()) + (negative_ ? 1 : 0);
        // When a digit fills the field, Advance(true) follows if AutoAdvanceChar is set. A minus
        // never does this, because it does not add a digit.
        if (c != '-' && nowUsed >= totalDigits_ && Env().AutoAdvanceChar)
            Advance(true);
        break;
    }
    case ccMouse: selStart_ = selEnd_ = caret_; break;
    default: return;
    }
    if (reshow || work_ != workBefore || negative_ != negBefore)
        ShowWork();
    // EndEdit always gets the caret after the last editable position, matching ShowWork.
    EndEdit(before, pm_.LastEditablePosition() + 1, keepSel);
}

} // namespace korval
