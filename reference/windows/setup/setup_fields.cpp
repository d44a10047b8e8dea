/*
 * Provides declarative field specs and the factory that turns them into setup dialog controls.
 * Builders such as TextSpec, NumberSpec, ChoiceSpec and FlagSpec fill a TFieldSpec through
 * FieldEntry with a control kind, bind kind, config offset and size. Tip and ReadOnly return
 * modified copies, so they chain onto a builder inside a const table. MakeControl switches on the
 * control kind to create a named widget through TextField, NumberField, Choice, Check or
 * CheckList, most of which set a "Chars" width property. TRows places captioned controls down a
 * grid, one row per Add, starting from a given column and row. Shared choice lists, coordinate
 * helpers and band and mode name lists complete the set.
 */
#include "reference/windows/setup/setup_fields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <iterator>

#include "entry/windows/ovc_numeric_field.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_check_list.h"
#include "grids/windows/popup_box.h"
#include "logbook/bands_modes.h"
#include "logbook/coord_parts.h"
#include "base/decimal_text.h"
#include "base/string_utils.h"
#include "logbook/qso_fields.h"

namespace korval::setup {

namespace {

// This caps the "Chars" width of text fields; a capacity of 60, for example, shows as 48.
constexpr int MaxShownChars = 48;

// Sets the object name from the spec name and returns the same control, so creation and naming fit
// in one expression.
template <class TControl>
TControl* Named(TControl* control, const std::string& name)
{
    control->setObjectName(QString::fromStdString(name));
    return control;
}

// size defaults to 0 for kinds that have no capacity, such as numbers, choices and flags.
TFieldSpec FieldEntry(TControlKind control, std::string name, const char* caption, TBindKind kind, std::size_t offset,
                int size = 0)
{
    // Brace-initialising leaves unset members zero or empty, which MakeControl reads as unset:
    // chars 0, a null tip, readOnly false.
    TFieldSpec item{};
    item.control = control;
    item.name = std::move(name);
    item.caption = caption;
    item.kind = kind;
    item.offset = offset;
    item.size = size;
    return item;
}

} // namespace

// The QSL route choices are copied from the QslRouteNames array in order.
const std::vector<std::string> QslRouteChoices(std::begin(QslRouteNames), std::end(QslRouteNames));
const std::vector<std::string> ComPorts{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
const std::vector<std::string> TncBaudRates{"1200", "2400", "4800", "9600", "14400", "19200", "38400"};
const std::vector<std::string> FlowControls{"None", "XON/XOFF", "RTS/CTS"};
const std::vector<std::string> Parities{"8 bits/no parity", "7 bits/even parity"};

// This returns a changed copy rather than altering *this, so it can be applied to a builder's
// temporary result.
TFieldSpec TFieldSpec::Tip(const char* text) const
{
    TFieldSpec item = *this;
    item.tip = text;
    return item;
}

// shownChars later overrides the width that MakeControl's factory derives from the capacity.
TFieldSpec TFieldSpec::ReadOnly(int shownChars) const
{
    TFieldSpec item = *this;
    item.readOnly = true;
    item.chars = shownChars;
    return item;
}

// When longest is above 0, it replaces capacity as the field's maximum length in MakeControl.
TFieldSpec TextSpec(std::string name, const char* caption, std::size_t offset, int capacity, char mask, int longest)
{
    TFieldSpec item = FieldEntry(ckText, std::move(name), caption, bkText, offset, capacity);
    item.mask = mask;
    item.longest = longest;
    return item;
}

TFieldSpec HexSpec(std::string name, const char* caption, std::size_t offset, int digits)
{
    // A hex field binds one byte (bkU8), uses the 'K' mask, and stores its digit count as size.
    TFieldSpec item = FieldEntry(ckHex, std::move(name), caption, bkU8, offset, digits);
    item.mask = 'K';
    return item;
}

TFieldSpec PictureSpec(std::string name, const char* caption, std::size_t offset, int capacity, const char* picture)
{
    TFieldSpec item = FieldEntry(ckPicture, std::move(name), caption, bkText, offset, capacity);
    item.picture = picture;
    return item;
}

TFieldSpec NumberSpec(std::string name, const char* caption, TBindKind kind, std::size_t offset, const char* picture,
                      double lo, double hi)
{
    // Number specs carry no size; their width comes from the picture instead.
    TFieldSpec item = FieldEntry(ckNumber, std::move(name), caption, kind, offset);
    item.picture = picture;
    item.lo = lo;
    item.hi = hi;
    return item;
}

TFieldSpec ChoiceSpec(std::string name, const char* caption, TBindKind kind, std::size_t offset,
                      std::vector<std::string> items)
{
    TFieldSpec item = FieldEntry(ckChoice, std::move(name), caption, kind, offset);
    item.items = std::move(items);
    return item;
}

TFieldSpec FlagSpec(std::string name, const char* caption, std::size_t offset)
{
    return FieldEntry(ckCheck, std::move(name), caption, bkFlag, offset);
}

TFieldSpec ChecksSpec(std::string name, std::size_t offset, int count, std::vector<std::string> items)
{
    // The number of checks is stored as the spec's size.
    TFieldSpec item = FieldEntry(ckChecks, std::move(name), "", bkChecks, offset, count);
    item.items = std::move(items);
    return item;
}

QWidget* MakeControl(QWidget* parent, const TFieldSpec& item)
{
    QWidget* control = nullptr;
    switch (item.control) {
    case ckText: {
        // longest takes precedence over the capacity as the maximum length when it is set.
        const int longest = item.longest > 0 ? item.longest : item.size;
        control = item.readOnly ? ReadOnlyField(parent, item.name, longest)
                                : TextField(parent, item.name, longest, item.mask);
        break;
    }
    case ckHex: {
        // The byte type sets a length and picture of its own: the hex digits are set after it.
        TOvcSimpleField* f = TextField(parent, item.name, item.size, item.mask);
        f->SetDataType(sftByte);
        f->SetMaxLength(item.size);
        f->SetPictureMask(item.mask);
        // The width is one more than the digit count, so 2 digits gives 3 chars.
        f->setProperty("Chars", item.size + 1);
        control = f;
        break;
    }
    case ckPicture: {
        auto* f = Named(new TOvcPictureField(parent), item.name);
        f->SetPictureMask(item.picture);
        // The width is the picture length plus one.
        f->setProperty("Chars", static_cast<int>(std::string(item.picture).size()) + 1);
        control = f;
        break;
    }
    case ckNumber:
        control = NumberField(parent, item.name, item.picture, item.lo, item.hi);
        break;
    case ckChoice:
        control = Choice(parent, item.name, item.items);
        break;
    case ckCheck:
        control = Check(parent, item.name, item.caption);
        break;
    case ckChecks:
        control = CheckList(parent, item.name, item.items);
        break;
    }
    // A width set by ReadOnly overrides the one the factory chose.
    if (item.chars > 0)
        control->setProperty("Chars", item.chars);
    // The tip text is treated as Latin-1, like the captions.
    if (item.tip)
        control->setToolTip(QString::fromLatin1(item.tip));
    return control;
}

TOvcSimpleField* TextField(QWidget* parent, const std::string& name, int maxLength, char mask)
{
    auto* f = Named(new TOvcSimpleField(parent), name);
    f->SetMaxLength(maxLength);
    f->SetPictureMask(mask);
    // The width follows the length up to the cap: 40 stays 40, and 60 becomes 48.
    f->setProperty("Chars", std::min(maxLength, MaxShownChars));
    return f;
}

TOvcSimpleField* ReadOnlyField(QWidget* parent, const std::string& name, int maxLength)
{
    // The read-only field uses TextField's default mask.
    TOvcSimpleField* f = TextField(parent, name, maxLength);
    TOvcEntryFieldOptions options = f->Options();
    options.Include(efoReadOnly);
    f->SetOptions(options);
    return f;
}

TOvcNumericField* NumberField(QWidget* parent, const std::string& name, const char* mask, double lo, double hi,
                              bool real)
{
    auto* f = Named(new TOvcNumericField(parent), name);
    // A real field holds a double; otherwise it holds a long integer.
    f->SetDataType(real ? nftDouble : nftLongInt);
    f->SetPictureMask(mask);
    // The range bounds are given as text: reals use 6 decimals through FormatFixed, and integers
    // are truncated, so 253.0 becomes "253".
    auto text = [real](double v) { return real ? FormatFixed(v, 6) : std::to_string(static_cast<long long>(v)); };
    f->SetRangeLo(text(lo));
    f->SetRangeHi(text(hi));
    // The width is the mask length plus one; for example, "#,###,###.##" (12 chars) gives 13.
    f->setProperty("Chars", static_cast<int>(std::string(mask).size()) + 1);
    return f;
}

TWheelx* Choice(QWidget* parent, const std::string& name, const std::vector<std::string>& items)
{
    auto* w = Named(new TWheelx(parent), name);
    for (const std::string& item : items)
        w->GetItems().Add(item);
    // Loaded is called once, after all the items are added.
    w->Loaded();
    return w;
}

QCheckBox* Check(QWidget* parent, const std::string& name, const char* caption)
{
    return Named(new QCheckBox(QString::fromLatin1(caption), parent), name);
}

TOvcCheckList* CheckList(QWidget* parent, const std::string& name, const std::vector<std::string>& items)
{
    auto* list = Named(new TOvcCheckList(parent), name);
    for (const std::string& item : items)
        list->Items().Add(item);
    // Sized to its items once the fonts are known (FitWindow).
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return list;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption)
{
    auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

QLabel* Caption(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

void TRows::Add(QWidget* parent, const char* caption, QWidget* control, QWidget* extra)
{
    // The caption names the control (for the messages about it, and its mnemonic).
    QLabel* label = Caption(parent, caption);
    // The buddy link ties the caption to the control.
    label->setBuddy(control);
    grid_->addWidget(label, row_, column_);
    grid_->addWidget(control, row_, column_ + 1);
    // The optional extra control takes the column after the control.
    if (extra)
        grid_->addWidget(extra, row_, column_ + 2);
    ++row_;
}

void TRows::Span(QWidget* control, int columns)
{
    // Span places the control on the current row across the given columns, then moves to the next
    // row.
    grid_->addWidget(control, row_++, column_, 1, columns);
}

void SetCoordField(TOvcNumericField* field, TWheelx* sign, double value)
{
    // The value is split into a magnitude and a sign selection; GetCoordField rejoins them with
    // JoinCoord.
    const TCoordParts parts = SplitCoord(value);
    field->SetAsFloat(parts.magnitude);
    sign->SetSelection(parts.selection);
}

double GetCoordField(TOvcNumericField* field, TWheelx* sign)
{
    return JoinCoord(field->GetAsFloat(), sign->GetSelection());
}

void StretchAfter(QGridLayout* grid, int row, int column)
{
    // The stretch row and column absorb the page's spare space, so the laid-out cells keep their
    // natural size.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(column, 1);
}

std::vector<std::string> BandNames(int from, int to, bool padded)
{
    std::vector<std::string> names;
    for (int band = from; band <= to; ++band)
        names.push_back(padded ? PadLeft(BandName(band), 5) : BandName(band));
    return names;
}

std::vector<std::string> ModeNames(bool blank)
{
    std::vector<std::string> names;
    // This covers modes 1 to 15; with blank set, each name gets a leading space.
    for (int mode = 1; mode <= 15; ++mode)
        names.push_back((blank ? " " : "") + ModeName(mode));
    return names;
}

} // namespace korval::setup
