/*
 * Turns a picture mask into one flag per buffer position and moves values between plain text and
 * the masked edit buffer. SetMask and SetMaxLength rebuild the flags, which every other method
 * reads by position: editable mask characters take input, '$' and ',' are semi-literals, and every
 * other character is a fixed literal. MergeValueIntoMask lays a plain value into the mask and
 * StripMaskLiterals recovers it. HideSemiLiterals and ShowSemiLiterals switch the shared
 * SemiLiteralsHidden state, and showing re-merges from the stripped value. Hiding, showing and
 * aligning keep the buffer's length.
 */
#include "entry/ovc_picture_mask.h"
#include "base/string_utils.h"

#include <algorithm>
#include <cstring>

namespace korval {

// The m != 0 test matters because strchr would match the terminating null of the set for a zero
// character.
bool IsEditableMaskChar(char m)
{
    return m != 0 && std::strchr("!#123456789ABDEHKLMNOSXYabdhilmnstxy", m) != nullptr;
}

TOvcPictureMask::TOvcPictureMask(const std::string& mask, int maxLength)
{
    SetMask(mask, maxLength);
}

void TOvcPictureMask::SetMask(const std::string& mask, int maxLength)
{
    // An empty mask becomes a single X, and longer masks are cut at 255 characters.
    mask_ = mask.empty() ? std::string("X") : mask.substr(0, 255);
    // A maxLength of zero or less takes the mask's own length.
    maxLength_ = maxLength > 0 ? std::min(maxLength, 255) : static_cast<int>(mask_.size());
    BuildPositionFlags();
}

void TOvcPictureMask::SetMaxLength(int maxLength)
{
    // Out-of-range lengths are ignored, leaving the current length and flags as they were.
    if (maxLength < 1 || maxLength > 255)
        return;
    maxLength_ = maxLength;
    BuildPositionFlags();
}

// Clamps instead of failing, so positions past the mask reuse its last character: "##-#" with
// maxLength 6 treats positions 4 and 5 as '#'.
char TOvcPictureMask::MaskCharAt(int pos) const
{
    if (pos < 0)
        return mask_.front();
    if (pos >= static_cast<int>(mask_.size()))
        return mask_.back();
    return mask_[pos];
}

void TOvcPictureMask::BuildPositionFlags()
{
    semiCount_ = 0;
    noLiterals_ = true;
    // Every position starts editable, and only positions with non-editable mask characters are
    // reclassified.
    flags_.assign(maxLength_, pflagEditable);
    for (int i = 0; i < maxLength_; ++i) {
        const char m = MaskCharAt(i);
        if (IsEditableMaskChar(m))
            continue;
        noLiterals_ = false;
        // Semi-literals are counted in semiCount_; the position searches below treat them like
        // editable places because they test only for pflagLiteral.
        if (m == '$' || m == ',') {
            flags_[i] = pflagSemiLiteral;
            ++semiCount_;
        } else {
            flags_[i] = pflagLiteral;
        }
    }
    if (noLiterals_)
        std::fill(flags_.begin(), flags_.end(), pflagEditable);
}

// Positions outside the flags read as literal, so scans that step past either end stop as on a
// fixed character.
uint8_t TOvcPictureMask::Flag(int pos) const
{
    if (pos < 0 || pos >= static_cast<int>(flags_.size()))
        return pflagLiteral;
    return flags_[pos];
}

TOvcNumberBase TOvcPictureMask::Base() const
{
    if (IsHex())
        return TOvcNumberBase::Hex;
    if (IsOctal())
        return TOvcNumberBase::Octal;
    if (IsBinary())
        return TOvcNumberBase::Binary;
    return TOvcNumberBase::Decimal;
}

// Returns 0 both when position 0 is the only non-literal place and when there is none.
int TOvcPictureMask::LastEditablePosition() const
{
    for (int i = maxLength_ - 1; i >= 0; --i)
        if (flags_[i] != pflagLiteral)
            return i;
    return 0;
}

// The first non-literal index is shifted by semiCount_: for "$$#,###" it is 0, and three
// semi-literals give 3.
int TOvcPictureMask::FirstEditablePos() const
{
    for (int i = 0; i < maxLength_; ++i)
        if (flags_[i] != pflagLiteral)
            return i + semiCount_;
    return 0;
}

// One past the last filled non-literal place; a buffer shorter than the mask is searched only as
// far as it goes, and an all-blank buffer gives 0.
int TOvcPictureMask::EndOfInput(const std::string& buf) const
{
    const int last = std::min(LastEditablePosition(), static_cast<int>(buf.size()) - 1);
    for (int i = last; i >= 0; --i)
        if (flags_[i] != pflagLiteral && buf[i] != ' ')
            return i + 1;
    return 0;
}

// Only the first literal '.' counts; -1 when the mask has none.
int TOvcPictureMask::DecimalPos() const
{
    if (noLiterals_)
        return -1;
    for (int i = 0; i < maxLength_; ++i)
        if (flags_[i] == pflagLiteral && MaskCharAt(i) == '.')
            return i;
    return -1;
}

// Chooses the numeric merge in MergeValueIntoMask: any semi-literal, a hex, octal or binary mask,
// NumericClass, a '.' or a 'c' or 'C' currency run.
bool TOvcPictureMask::MergesNumerically() const
{
    return semiCount_ > 0 || IsHex() || IsOctal() || IsBinary() || NumericClass || HasMaskChar('.') ||
           HasMaskChar('c') || HasMaskChar('C');
}

// Only the first run of '$' counts, and its length caps the currency: a run of two over a
// three-character CurrencyLeft shows the first two.
std::string TOvcPictureMask::CurrencyForRun() const
{
    const auto first = mask_.find('$');
    if (first == std::string::npos)
        return {};
    size_t run = 0;
    while (first + run < mask_.size() && mask_[first + run] == '$')
        ++run;
    return intl().CurrencyLeft.substr(0, run);
}

namespace {

// Drops trailing fraction zeros and a point left at the end.
std::string TrimFraction(std::string s)
{
    // Only a value with a point is trimmed, so "1200" keeps its zeros while "12.500" becomes
    // "12.5" and "12.000" becomes "12".
    if (s.find('.') == std::string::npos)
        return s;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

} // namespace

std::string TOvcPictureMask::MergeValueIntoMask(const std::string& value) const
{
    const TOvcFieldIntl& in = intl();
    const int n = maxLength_;
    std::string dest(n, ' ');
    for (int i = 0; i < n; ++i)
        dest[i] = MaskCharAt(i);

    // Currency strings of "c" (right-aligned) and "C" (left-aligned) runs.
    if (!noLiterals_) {
        // Finds the first run of a literal currency letter; b stays -1 when there is none, and e
        // ends at the last consecutive match.
        auto run = [&](char m, int& b, int& e) {
            b = -1;
            for (int i = 0; i < n; ++i)
                if (dest[i] == m && flags_[i] == pflagLiteral) {
                    b = i;
                    break;
                }
            e = b;
            while (b >= 0 && e + 1 < n && dest[e + 1] == m && flags_[e + 1] == pflagLiteral)
                ++e;
        };
        int b = 0, e = 0;
        run('c', b, e);
        if (b >= 0) {
            // CurrencyLeft is written backwards from its last character, so it ends at the run's
            // right edge and a string longer than the run loses its leading characters.
            int k = static_cast<int>(in.CurrencyLeft.size());
            for (int i = e; i >= b; --i)
                dest[i] = k > 0 ? in.CurrencyLeft[--k] : ' ';
        }
        run('C', b, e);
        if (b >= 0) {
            // CurrencyRight fills from the run's left edge, is cut at its end and is followed by
            // blanks.
            size_t k = 0;
            for (int i = b; i <= e; ++i)
                dest[i] = k < in.CurrencyRight.size() ? in.CurrencyRight[k++] : ' ';
        }
    }

    // A zero from SubstituteChar keeps the mask character as it is.
    auto literalAt = [&](int i) {
        const char sub = in.SubstituteChar(dest[i]);
        if (sub != 0)
            dest[i] = sub;
    };

    if (!MergesNumerically()) {
        std::string work = value;
        // A real value too long for the field loses trailing fraction zeros first: "3.14000" in
        // five places becomes "3.14".
        if (RealType && static_cast<int>(work.size()) > n && work.find('.') != std::string::npos)
            work = TrimSpaces(TrimFraction(TrimSpaces(work)));
        // Places past the end of the value become blanks; ConvertCaseFor gets the character just
        // written before each place.
        if (!RightJustify) {
            size_t k = 0;
            for (int i = 0; i < n; ++i) {
                if (!noLiterals_ && flags_[i] == pflagLiteral) {
                    literalAt(i);
                    continue;
                }
                const char prev = i > 0 ? dest[i - 1] : ' ';
                dest[i] = k < work.size() ? ConvertCaseFor(MaskCharAt(i), work[k++], prev, in, false) : ' ';
            }
        } else {
            // Laid from the value's last character backwards, so surplus leading characters are
            // dropped.
            int k = static_cast<int>(work.size());
            for (int i = n - 1; i >= 0; --i) {
                if (!noLiterals_ && flags_[i] == pflagLiteral) {
                    literalAt(i);
                    continue;
                }
                dest[i] = k > 0 ? ConvertCaseFor(MaskCharAt(i), work[--k], ' ', in, false) : ' ';
            }
        }
        // Every '.' in the result, literal or from the value, becomes the local decimal character.
        if (RealType)
            std::replace(dest.begin(), dest.end(), '.', in.DecimalChar);
        return dest;
    }

    // Numeric merge: digits right-aligned against the point, fraction from the left.
    const std::string currency = CurrencyForRun();
    // Only a leading minus is recognised, and the parts split at the first '.'.
    std::string work = TrimSpaces(value);
    const bool valueEmpty = work.empty();
    bool minus = false;
    if (!work.empty() && work[0] == '-') {
        minus = true;
        work.erase(0, 1);
    }
    std::string intPart = work, frac;
    if (const auto dot = work.find('.'); dot != std::string::npos) {
        intPart = work.substr(0, dot);
        frac = work.substr(dot + 1);
    }
    const int dp = DecimalPos();
    const int intEnd = dp >= 0 ? dp : n;  // positions [0, intEnd) hold the integer part
    // Hex, octal and binary masks pad the integer part with zeros, others with blanks.
    const char fill = (IsHex() || IsOctal() || IsBinary()) ? '0' : ' ';

    // Fraction places take digits from the left and pad with '0', so "1.5" in two fraction places
    // shows "50"; surplus digits are dropped.
    if (dp >= 0) {
        dest[dp] = in.DecimalChar;
        size_t k = 0;
        for (int i = dp + 1; i < n; ++i) {
            if (flags_[i] == pflagEditable)
                dest[i] = k < frac.size() ? frac[k++] : '0';
            else if (flags_[i] == pflagLiteral)
                literalAt(i);
        }
    }
    int di = static_cast<int>(intPart.size());
    // An empty value shows no currency.
    int ci = valueEmpty ? 0 : static_cast<int>(currency.size());
    std::vector<int> removed;
    // Places left of the digits take the currency from its last character backwards, then the
    // minus sign once, then fill, so the sign lands outside the currency.
    auto fillAt = [&](int i) {
        if (ci > 0)
            dest[i] = currency[--ci];
        else if (minus) {
            dest[i] = '-';
            minus = false;
        } else
            dest[i] = fill;
    };
    // Worked through: mask "$$#,###.##", value "-1234.5", CurrencyLeft "$" and ',' as thousands
    // character give digits 4, 3, 2, the separator while digits remain, 1, then currency and sign:
    // "-$1,234.50".
    for (int i = intEnd - 1; i >= 0; --i) {
        const char m = MaskCharAt(i);
        if (flags_[i] == pflagLiteral) {
            if (m == '.')
                dest[i] = in.DecimalChar;
            else
                literalAt(i);
        } else if (flags_[i] == pflagSemiLiteral && m == ',') {
            // A separator shows only while digits remain to its left; a ThousandsChar of zero
            // marks its place for removal instead.
            if (di > 0) {
                if (in.ThousandsChar == 0)
                    removed.push_back(i);
                else
                    dest[i] = in.ThousandsChar;
            } else
                fillAt(i);
        } else if (flags_[i] == pflagSemiLiteral) {
            fillAt(i);  // the "$" run
        } else if (di > 0) {
            dest[i] = intPart[--di];
        } else {
            fillAt(i);
        }
    }
    // A blank just before the point becomes '0', so ".5" reads as "0.5".
    if (dp > 0 && dest[dp - 1] == ' ')
        dest[dp - 1] = '0';
    // A separator that is no character gives up its place; the buffer keeps its length by
    // taking a leading blank instead, so the digits stay where they are.
    for (int i : removed) {
        dest.erase(i, 1);
        dest.insert(dest.begin(), fill);
    }
    return dest;
}

// Undoes the merge: "-$1,234.50" keeps all ten places, loses the currency to give "-1,234.50",
// then the separators to give "-1234.50", and the local decimal character becomes '.'.
std::string TOvcPictureMask::StripMaskLiterals(const std::string& buf) const
{
    // A buffer whose length differs from maxLength_ is returned unstripped.
    if (static_cast<int>(buf.size()) != maxLength_)
        return buf;
    const TOvcFieldIntl& in = intl();
    const int dp = DecimalPos();
    std::string dest;
    for (int i = 0; i < maxLength_; ++i)
        if (flags_[i] != pflagLiteral || i == dp)
            dest += buf[i];
    if (HasMaskChar('$')) {
        const std::string cur = CurrencyForRun();
        if (!cur.empty())
            if (const auto p = dest.find(cur); p != std::string::npos)
                dest.erase(p, cur.size());
    }
    if (HasMaskChar(',') && in.ThousandsChar != 0)
        dest.erase(std::remove(dest.begin(), dest.end(), in.ThousandsChar), dest.end());
    if (HasMaskChar('.'))
        if (const auto p = dest.find(in.DecimalChar); p != std::string::npos)
            dest[p] = '.';
    return dest;
}

std::string TOvcPictureMask::DisplayString(const std::string& buf, bool numericPad, char padChar,
                                           bool password, char passwordChar) const
{
    std::string s = buf;
    // Blank padding without a password needs no change.
    if (!password && padChar == ' ')
        return s;
    int p = std::min(static_cast<int>(s.size()), maxLength_) - 1;
    // Works group by group from the right, each group a run of non-literal places between
    // literals.
    while (p >= 0) {
        if (flags_[p] == pflagLiteral) {
            --p;
            continue;
        }
        const int e = p;
        int b = p;
        while (b > 0 && flags_[b - 1] != pflagLiteral)
            --b;
        // Text padding replaces a group's trailing blanks; numeric padding later replaces its
        // leading blanks.
        if (!numericPad)
            for (int i = e; i >= b && s[i] == ' '; --i)
                s[i] = padChar;
        // Blanks and pad characters are skipped, so only filled places become the password
        // character.
        if (password)
            for (int i = b; i <= e; ++i)
                if (s[i] != ' ' && s[i] != padChar)
                    s[i] = passwordChar;
        if (numericPad)
            for (int i = b; i <= e && s[i] == ' '; ++i)
                s[i] = padChar;
        p = b - 1;
    }
    return s;
}

bool TOvcPictureMask::HideSemiLiterals(std::string& buf)
{
    // With no semi-literals there is nothing to move; hex, octal and binary masks are still marked
    // hidden.
    if (semiCount_ == 0) {
        if (IsHex() || IsOctal() || IsBinary())
            SemiLiteralsHidden = true;
        return false;
    }
    if (SemiLiteralsHidden)
        return false;
    SemiLiteralsHidden = true;
    const std::string before = buf;
    int first = 0;
    while (first < maxLength_ && flags_[first] == pflagLiteral)
        ++first;
    // The currency is cut out and as many blanks go in at the first non-literal place, so the
    // length holds.
    if (HasMaskChar('$')) {
        const std::string cur = CurrencyForRun();
        if (!cur.empty())
            if (const auto p = buf.find(cur); p != std::string::npos) {
                buf.erase(p, cur.size());
                buf.insert(std::min<size_t>(first, buf.size()), cur.size(), ' ');
            }
    }
    const char sep = intl().ThousandsChar;
    // Each separator on a semi-literal place moves to the front as a blank likewise: "-$1,234.50"
    // becomes "  -1234.50".
    if (HasMaskChar(',') && sep != 0) {
        const int last = std::min(LastEditablePosition(), static_cast<int>(buf.size()) - 1);
        for (int i = first; i <= last; ++i)
            if (buf[i] == sep && flags_[i] == pflagSemiLiteral) {
                buf.erase(i, 1);
                buf.insert(buf.begin() + first, ' ');
            }
    }
    return buf != before;
}

bool TOvcPictureMask::ShowSemiLiterals(std::string& buf)
{
    if (!SemiLiteralsHidden)
        return false;
    SemiLiteralsHidden = false;
    // The hidden state is cleared even when there are no semi-literals to restore.
    if (semiCount_ == 0)
        return false;
    // Stripping and merging again puts the currency and separators back where the mask has them.
    std::string s = StripMaskLiterals(buf);
    if (const auto p = s.find(intl().DecimalChar); p != std::string::npos && HasMaskChar('.'))
        s[p] = '.';
    const std::string before = buf;
    buf = MergeValueIntoMask(s);
    return buf != before;
}

void TOvcPictureMask::AlignAroundDecimalPoint(std::string& buf, int decimalPos, int firstPos,
                                              bool alignLeft, bool alignRight, int lastPos) const
{
    const int n = std::min(static_cast<int>(buf.size()), maxLength_);
    lastPos = std::min(lastPos, n - 1);
    firstPos = std::max(firstPos, 0);
    // Only non-literal places within firstPos and lastPos count, so groups stop at literals and at
    // these bounds.
    auto editable = [&](int i) { return i >= firstPos && i <= lastPos && flags_[i] != pflagLiteral; };
    if (alignLeft) {
        // The integer group ends just before the point, or at lastPos when decimalPos is negative.
        const int re = decimalPos >= 0 ? decimalPos - 1 : lastPos;
        if (editable(re)) {
            int rs = re;
            while (editable(rs - 1))
                --rs;
            // After leading blanks, each blank among the digits moves to the group start, packing
            // the digits right: "12  ." becomes "  12.".
            int i = rs;
            while (i <= re && buf[i] == ' ')
                ++i;
            for (; i <= re; ++i)
                if (buf[i] == ' ') {
                    buf.erase(i, 1);
                    buf.insert(buf.begin() + rs, ' ');
                }
            if (decimalPos > 0 && buf[decimalPos - 1] == ' ')
                buf[decimalPos - 1] = '0';
        }
    }
    if (alignRight && decimalPos >= 0) {
        const int rs = decimalPos + 1;
        if (editable(rs)) {
            int re = rs;
            while (editable(re + 1))
                ++re;
            // Trailing fraction blanks become zeros, then inner blanks move to the end as zeros:
            // ". 5" becomes ".50".
            for (int i = re; i >= rs && buf[i] == ' '; --i)
                buf[i] = '0';
            // guard caps the loop at twice the group's width.
            for (int i = rs, guard = 0; i <= re && guard <= 2 * (re - rs + 1); ++guard) {
                if (buf[i] == ' ') {
                    buf.erase(i, 1);
                    buf.insert(buf.begin() + re, '0');
                } else {
                    ++i;
                }
            }
        }
    }
}

} // namespace korval
