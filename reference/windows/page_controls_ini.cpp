/*
 * Saves and restores a settings page's named controls in one INI section, one key per control,
 * with the control's object name as the key. ForEachControl walks the page's children in order and
 * descends into group boxes; it skips top-level windows, unnamed controls and the names in skip.
 * The form written depends on the control type: real-typed numeric fields as locale-free number
 * text, entry fields and popup boxes as their text, check boxes as booleans and check lists as a
 * string of 'Y' and 'N'. ReadPageControls does the reverse with the same tests in the same order,
 * and a missing or unusable value leaves most controls as they were.
 */
#include "reference/windows/page_controls_ini.h"

#include <QCheckBox>
#include <QGroupBox>

#include <charconv>
#include <string_view>

#include "entry/ovc_char_rules.h"
#include "entry/ovc_exceptions.h"
#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_check_list.h"
#include "grids/windows/popup_box.h"
#include "base/ini_file.h"
#include "base/string_utils.h"

namespace korval {

namespace {

constexpr const char* UnknownSection = "UNKNOWN";

// field is set by the cast on every path, so it is null when w is not a numeric field at all.
bool IsRealField(QWidget* w, TOvcNumericField*& field)
{
    field = qobject_cast<TOvcNumericField*>(w);
    if (!field)
        return false;
    switch (field->DataType()) {
    case nftReal: case nftExtended: case nftDouble: case nftSingle: case nftComp:
        return true;
    default:
        return false;
    }
}

std::string RealText(double v)
{
    char buf[32];
    // to_chars writes the shortest text that reads back as the same double, with '.' whatever the
    // locale; 32 bytes holds any such text.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseReal(std::string_view text, double& v)
{
    // Blanks and tabs are trimmed, and one leading '+' is dropped because from_chars does not
    // accept it.
    text = Trim(text, kBlanksAndTabs);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed: "1.5x" fails, and a value out of range sets ec and fails
    // too.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

TOvcNumberBase BaseOfPicture(char mask)
{
    switch (mask) {
    // The picture mask letter picks the base; any other letter reads as decimal.
    case 'K': return TOvcNumberBase::Hex;
    case 'O': return TOvcNumberBase::Octal;
    case 'b': return TOvcNumberBase::Binary;
    default: return TOvcNumberBase::Decimal;
    }
}

// An entry field takes back the text it wrote: a whole number in the base its picture shows
// (the radio's address "94" is hex), any other text as the field reads it. A text the field
// cannot take, or a missing key, leaves the field as it is.
void ReadEntryField(TOvcBaseEntryField& field, const std::string& text)
{
    const int type = field.Engine().DataType();
    if (auto* simple = qobject_cast<TOvcSimpleField*>(&field); simple && IsIntegerType(type)) {
        std::int64_t value = 0;
        // Blank text is not read as zero: the field keeps its value.
        if (!Trim(text, kBlanksAndTabs).empty() && TextToIntegerBase(text, type, BaseOfPicture(simple->PictureMask()), value))
            field.SetAsInteger(static_cast<std::int32_t>(value));
        return;
    }
    try {
        field.SetAsString(text);
    } catch (const EEntryFieldError&) {
    }
}

// The page's controls in their order, through group boxes.
template <typename F>
void ForEachControl(QWidget* parent, const std::set<std::string>& skip, F&& f)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Top-level windows are skipped even when they are children of the page.
        if (!w || w->isWindow())
            continue;
        if (qobject_cast<QGroupBox*>(w)) {
            ForEachControl(w, skip, f);
            continue;
        }
        const std::string name = w->objectName().toStdString();
        // A control with no object name has no key and is neither written nor read.
        if (!name.empty() && !skip.count(name))
            f(w, name);
    }
}

} // namespace

void WritePageControls(TIniFile& ini, const std::string& section, QWidget* page, const std::set<std::string>& skip)
{
    ForEachControl(page, skip, [&](QWidget* w, const std::string& key) {
        TOvcNumericField* number = nullptr;
        // Real-typed numeric fields are tested first, so they are written as numbers rather than
        // through the entry-field path below.
        if (IsRealField(w, number)) {
            ini.WriteString(section, key, RealText(number->GetAsFloat()));
        } else if (auto* field = qobject_cast<TOvcBaseEntryField*>(w)) {
            ini.WriteString(section, key, field->GetAsString());
        } else if (auto* choice = qobject_cast<TCustomPopupBox*>(w)) {
            ini.WriteString(section, key, choice->GetText());
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            ini.WriteBool(section, key, box->isChecked());
        } else if (auto* list = qobject_cast<TOvcCheckList*>(w)) {
            std::string flags;
            for (int i = 0; i < list->Items().Count(); ++i)
                flags += list->GetStates(i) == cbChecked ? 'Y' : 'N';
            ini.WriteString(section, key, flags);
        } else {
            // Controls of any other type are noted under the UNKNOWN section, not the page's own,
            // with "?" as their value.
            ini.WriteString(UnknownSection, key, "?");
        }
    });
}

void ReadPageControls(const TIniFile& ini, const std::string& section, QWidget* page,
                      const std::set<std::string>& skip)
{
    ForEachControl(page, skip, [&](QWidget* w, const std::string& key) {
        TOvcNumericField* number = nullptr;
        if (IsRealField(w, number)) {
            double v = 0;
            // A missing key reads as "", which ParseReal refuses, so the field keeps its value.
            if (ParseReal(ini.ReadString(section, key, ""), v))
                number->SetAsFloat(v);
        } else if (auto* field = qobject_cast<TOvcBaseEntryField*>(w)) {
            if (ini.ValueExists(section, key))
                ReadEntryField(*field, ini.ReadString(section, key, ""));
        } else if (auto* choice = qobject_cast<TCustomPopupBox*>(w)) {
            const std::string text = ini.ReadString(section, key, "");
            // Empty text, or text the popup box has no item for, leaves its selection as it was.
            const int index = text.empty() ? -1 : choice->GetItems().IndexOf(text);
            if (index >= 0)
                choice->SetItemIndex(index);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // The current state is the default, so a missing key changes nothing.
            box->setChecked(ini.ReadBool(section, key, box->isChecked()));
        } else if (auto* list = qobject_cast<TOvcCheckList*>(w)) {
            const std::string flags = ini.ReadString(section, key, "");
            // A short flag string leaves the remaining items as they are and extra flags are
            // ignored; any flag other than 'Y' unchecks its item.
            for (int i = 0; i < list->Items().Count() && i < static_cast<int>(flags.size()); ++i)
                list->SetStates(i, flags[static_cast<std::size_t>(i)] == 'Y' ? cbChecked : cbUnchecked);
        }
    });
}

} // namespace korval
