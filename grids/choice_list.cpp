/*
 * Keeps a choice box's lines together with its selected line and edit text. TPopupItems holds
 * texts with integer objects and reports each insert, delete or whole-list change through
 * OnChange. TChoiceModel hooks that callback in its constructor so the selected index follows the
 * lines. Keys and typed characters move the selection through SetListIndex, which fires
 * OnSelChange, and then copy the line's text through TakeTextFromSelection, where OnSetFieldValue
 * may rewrite or refuse it before TextChanged and OnChange run. TWheelxModel maps a Selection
 * number onto that index. Every text comparison here ignores case.
 */
#include "grids/choice_list.h"

#include <algorithm>
#include <cctype>

namespace korval {

namespace {

// The cast to unsigned char keeps bytes from 128 up, which are negative as plain char, inside the
// range std::toupper accepts.
char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Returns -1, 0 or 1, comparing upper-cased bytes as unsigned values. When one text is a prefix of
// the other, the shorter comes first: "ft" against "FT8" gives -1, and "ft8" against "FT8" gives
// 0.
int CompareText(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = Upper(a[i]), y = Upper(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// ---- TPopupItems ----

void TPopupItems::SetString(int index, std::string text)
{
    lines_.at(static_cast<size_t>(index)).text = std::move(text);
    Notify(TChange::Reset, -1);
}

int TPopupItems::Add(std::string text, intptr_t object)
{
    int index = Count();
    if (sorted_) {
        // upper_bound places the new line after every line equal to it ignoring case, so equal
        // texts keep the order they were added in. Adding "ft8" to "FT4", "FT8", "JT9" gives index
        // 2.
        auto it = std::upper_bound(lines_.begin(), lines_.end(), text,
                                   [](const std::string& t, const Line& l) { return CompareText(t, l.text) < 0; });
        index = static_cast<int>(it - lines_.begin());
    }
    lines_.insert(lines_.begin() + index, Line{std::move(text), object});
    Notify(TChange::Inserted, index);
    return index;
}

void TPopupItems::Insert(int index, std::string text, intptr_t object)
{
    // Bad indexes are clamped, not rejected: -5 inserts first and anything past Count() appends.
    // The sorted flag is not consulted here.
    index = std::clamp(index, 0, Count());
    lines_.insert(lines_.begin() + index, Line{std::move(text), object});
    Notify(TChange::Inserted, index);
}

void TPopupItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    lines_.erase(lines_.begin() + index);
    Notify(TChange::Deleted, index);
}

void TPopupItems::Clear()
{
    lines_.clear();
    Notify(TChange::Reset, -1);
}

void TPopupItems::Assign(const std::vector<std::string>& texts)
{
    lines_.clear();
    for (const auto& t : texts)
        lines_.push_back(Line{t, 0});
    if (sorted_)
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const Line& a, const Line& b) { return CompareText(a.text, b.text) < 0; });
    Notify(TChange::Reset, -1);
}

int TPopupItems::IndexOf(std::string_view text) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareText(lines_[static_cast<size_t>(i)].text, text) == 0)
            return i;
    return -1;
}

void TPopupItems::SetSorted(bool sorted)
{
    // Turning sorting off keeps the current order and reports nothing; only turning it on sorts
    // and reports Reset.
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    if (sorted_) {
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const Line& a, const Line& b) { return CompareText(a.text, b.text) < 0; });
        Notify(TChange::Reset, -1);
    }
}

// ---- TChoiceModel ----

TChoiceModel::TChoiceModel()
{
    // The selection follows the lines it was on; a deleted selected line leaves none selected.
    Items.OnChange = [this](TPopupItems::TChange change, int index) {
        int old = itemIndex_;
        switch (change) {
        case TPopupItems::TChange::Inserted:
            // Inserting at or before the selected line moves the selection down one: selected 2,
            // insert at 2, selection becomes 3. No selection (-1) stays none.
            if (itemIndex_ >= index && itemIndex_ >= 0)
                ++itemIndex_;
            break;
        case TPopupItems::TChange::Deleted:
            if (itemIndex_ == index)
                itemIndex_ = -1;
            else if (itemIndex_ > index)
                --itemIndex_;
            break;
        case TPopupItems::TChange::Reset:
            // After a Reset the index is kept while it is in range, even if another text now sits
            // there.
            if (itemIndex_ >= Items.Count())
                itemIndex_ = -1;
            break;
        }
        if (old != itemIndex_ && OnSelChange)
            OnSelChange();
    };
}

void TChoiceModel::SetListIndex(int index)
{
    if (index < 0 || index >= Items.Count())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    if (OnSelChange)
        OnSelChange();
}

void TChoiceModel::SetItemIndex(int index)
{
    SetListIndex(index);
    TakeTextFromSelection();
}

void TChoiceModel::SetText(const std::string& text)
{
    ChangeText(text, true);
}

void TChoiceModel::EditText(const std::string& text)
{
    ChangeText(text, false);
}

void TChoiceModel::ChangeText(const std::string& text, bool fromSetText)
{
    if (text == text_)
        return;
    text_ = text;
    TextChanged();
    // Typing in a free-text box with the list open leaves no line claiming to be the value.
    if (Style == pbsDropDown && Dropped && !fromSetText)
        SetListIndex(-1);
    if (OnChange)
        OnChange();
}

bool TChoiceModel::TakeTextFromSelection()
{
    if (itemIndex_ < 0)
        return false;
    // value is a copy that OnSetFieldValue may rewrite, and it may flip allowed, which starts as
    // !ReadOnly. The method returns allowed even when SetText finds the text unchanged.
    std::string value = Items[itemIndex_];
    bool allowed = !ReadOnly;
    if (OnSetFieldValue)
        OnSetFieldValue(itemIndex_, value, allowed);
    if (allowed)
        SetText(value);
    return allowed;
}

void TChoiceModel::MatchText()
{
    if (text_.empty()) {
        if (itemIndex_ < 0 && Items.Count() > 0)
            SetListIndex(0);
        return;
    }
    int best = -1;
    size_t bestLength = 0;
    for (int i = 0; i < Items.Count(); ++i) {
        const std::string& item = Items[i];
        size_t n = 0;
        while (n < item.size() && n < text_.size() && Upper(item[n]) == Upper(text_[n]))
            ++n;
        if (n == item.size() && n == text_.size()) {
            best = i;
            break;
        }
        if (Style == pbsDropDownList && n > bestLength) {
            bestLength = n;
            best = i;
        }
    }
    SetListIndex(best);
}

bool TChoiceModel::Step(int target)
{
    if (target < 0 || target >= Items.Count())
        return true; // beyond either end: nothing moves, the key is still the box's
    SetListIndex(target);
    return true;
}

bool TChoiceModel::KeyDown(TChoiceKey key)
{
    const int count = Items.Count();
    const int cur = itemIndex_;
    if (Dropped) {
        // In the free-text style these keys are left to the edit field.
        if (Style == pbsDropDown &&
            (key == TChoiceKey::End || key == TChoiceKey::Home || key == TChoiceKey::Left || key == TChoiceKey::Right))
            return false;
        int target = cur;
        switch (key) {
        case TChoiceKey::Up:
        case TChoiceKey::Left:
            target = cur > 0 ? cur - 1 : cur;
            break;
        case TChoiceKey::Down:
        case TChoiceKey::Right:
            target = cur < count - 1 ? cur + 1 : cur;
            break;
        case TChoiceKey::PgUp:
            target = std::max(0, cur - std::max(1, PageLines - 1));
            break;
        case TChoiceKey::PgDn:
            target = std::min(count - 1, cur + std::max(1, PageLines - 1));
            break;
        case TChoiceKey::Home:
            target = 0;
            break;
        case TChoiceKey::End:
            target = count - 1;
            break;
        }
        if (count > 0)
            SetListIndex(target);
        if (Style == pbsDropDown)
            TakeTextFromSelection();
        return true;
    }
    if (IgnoreArrowKeys)
        return false;
    int target;
    switch (key) {
    case TChoiceKey::PgUp:
    case TChoiceKey::Up:
        target = cur - 1;
        break;
    case TChoiceKey::PgDn:
    case TChoiceKey::Down:
        target = cur + 1;
        break;
    case TChoiceKey::Left:
        if (Style == pbsDropDown)
            return false;
        target = cur - 1;
        break;
    case TChoiceKey::Right:
        if (Style == pbsDropDown)
            return false;
        target = cur + 1;
        break;
    case TChoiceKey::Home:
        if (Style == pbsDropDown)
            return false;
        target = 0;
        break;
    case TChoiceKey::End:
        if (Style == pbsDropDown)
            return false;
        target = count - 1;
        break;
    default:
        return false;
    }
    if (target < 0 || target >= count)
        return true;
    Step(target);
    TakeTextFromSelection();
    return true;
}

int TChoiceModel::FindPrefix(const std::string& prefix, int from) const
{
    const int count = Items.Count();
    auto starts = [&](int i) {
        const std::string& item = Items[i];
        if (item.size() < prefix.size())
            return false;
        for (size_t k = 0; k < prefix.size(); ++k)
            if (Upper(item[k]) != Upper(prefix[k]))
                return false;
        return true;
    };
    for (int n = 0; n < count; ++n) {
        // The search wraps: with 5 lines starting from 3, it tries 3, 4, 0, 1, 2, and itemIndex_ +
        // 1 on the last line wraps to 0. With no lines the loop never runs, so there is no modulo
        // by zero.
        const int i = (std::max(from, 0) + n) % count;
        if (starts(i))
            return i;
    }
    return -1;
}

bool TChoiceModel::KeyChar(char ch, std::int64_t nowMs)
{
    if (Style != pbsDropDownList || static_cast<unsigned char>(ch) < 32)
        return false;
    if (Items.Count() == 0)
        return false;
    // A character continues the text only if it carries a real time, something was already typed,
    // and at most TypeAheadPauseMs has passed. This key's time is stored either way.
    const bool goesOn = nowMs != kKeyAfterPause && !typed_.empty() && nowMs - lastKeyMs_ <= TypeAheadPauseMs;
    lastKeyMs_ = nowMs;
    if (!goesOn) {
        typed_.clear();
        refused_ = false;
        beforeIndex_ = itemIndex_;
        beforeText_ = text_;
    }
    typed_ += ch;
    // A text no line begins with stays refused as it grows: a later letter that some line
    // begins with on its own is no choice of the operator's ("FT8" is not "T").
    if (refused_)
        return false;
    bool oneLetter = true;
    for (char c : typed_)
        oneLetter = oneLetter && Upper(c) == Upper(typed_[0]);
    // One letter, or the same letter again, steps to the next line it begins; a longer text
    // finds the first line it begins from the current one (which may fit it already).
    const int found = oneLetter ? FindPrefix(std::string(1, ch), itemIndex_ + 1) : FindPrefix(typed_, itemIndex_);
    if (found < 0) {
        // Nothing begins with what was typed: the choice is what it was before the typing, not
        // a line its first letters passed on the way.
        refused_ = true;
        SetListIndex(beforeIndex_);
        SetText(beforeText_);
        return false;
    }
    SetListIndex(found);
    TakeTextFromSelection();
    return true;
}

// ---- TWheelxModel ----

TWheelxModel::TWheelxModel() = default;

void TWheelxModel::SetSelection(int value)
{
    // With no blank line (offset 1), Selection 1 is index 0, and 0 or too large a value selects
    // the first or last line. With no lines the clamp yields -1, so nothing is selected.
    int index = value - offset_;
    index = std::min(std::max(index, 0), Items.Count() - 1);
    SetItemIndex(index);
    // Cleared after SetItemIndex, because taking the line's text runs TextChanged, which sets
    // Changed.
    Changed = 0;
}

void TWheelxModel::SetAllowDefault(bool value)
{
    // The blank first item is looked at, not assumed: items may have been given after the
    // switch was set, and taking away a real first item would shift every selection by one.
    allowDefault_ = value;
    const bool hasBlank = Items.Count() > 0 && Items[0] == " ";
    // Insert and Delete go through the OnChange hook, which shifts the selected index, so with the
    // new offset Selection keeps its number. Index 2 with offset 1 is 3; after the blank is
    // inserted, index 3 with offset 0 is still 3. Deleting a selected blank leaves none.
    if (value && !hasBlank)
        Items.Insert(0, " ");
    else if (!value && hasBlank)
        Items.Delete(0);
    offset_ = value ? 0 : 1;
}

} // namespace korval
