#pragma once
// The setup window's building blocks: the controls its pages are made of, the rows they stand in,
// the choice lists several pages share, and the table entries that describe a control bound to a
// value of the configuration record (what control, its name and caption, where its value lies
// and how it is kept there). TSetupDialog::AddFields makes and binds the controls of a table.
#include <cstddef>
#include <string>
#include <vector>

#include "logbook/config_record.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QWidget;

namespace korval {

class TOvcCheckList;
class TOvcNumericField;
class TOvcSimpleField;
class TWheelx;

namespace setup {

// The record whose values the tables name.
using C = TConfigRecord;

// How a control's value is kept in the working copy.
enum TBindKind {
    bkText,     // short string of capacity `size`
    bkSel,      // choice, 1-based selection in a byte
    bkIndex8,   // choice, 0-based item index in a byte
    bkIndex32,  // choice, 0-based item index in 32 bits
    bkFlag,     // check box, byte 0/1
    bkU8,       // number field
    bkU16,
    bkI32,
    bkChecks,   // check list, one byte per item from the offset
};

// What control a table entry makes.
enum TControlKind {
    ckText,     // a simple text field of `size` characters in `mask`
    ckHex,      // a byte typed in hex, `size` digits
    ckPicture,  // a picture field in `picture`
    ckNumber,   // a whole number in `picture` from `lo` to `hi`
    ckChoice,   // a choice of `items`
    ckCheck,    // a check box with `caption`
    ckChecks,   // a check list of `items`
};

// A control bound to a record value at (a block's base +) offset.
struct TFieldSpec {
    TControlKind control;
    std::string name;
    // The caption of the control's row; a check box's own caption.
    const char* caption;
    TBindKind kind;
    std::size_t offset;
    // A text's capacity, the items a check list keeps.
    int size = 0;
    // The longest text the field takes where it is shorter than the capacity (0: the capacity).
    int longest = 0;
    char mask = 'X';
    const char* picture = "";
    double lo = 0, hi = 0;
    std::vector<std::string> items;
    const char* tip = nullptr;
    bool readOnly = false;
    // The width in characters, where it is not the entry's own (0).
    int chars = 0;

    TFieldSpec Tip(const char* text) const;
    TFieldSpec ReadOnly(int shownChars) const;
};

TFieldSpec TextSpec(std::string name, const char* caption, std::size_t offset, int capacity, char mask = 'X',
                    int longest = 0);
TFieldSpec HexSpec(std::string name, const char* caption, std::size_t offset, int digits);
TFieldSpec PictureSpec(std::string name, const char* caption, std::size_t offset, int capacity, const char* picture);
TFieldSpec NumberSpec(std::string name, const char* caption, TBindKind kind, std::size_t offset, const char* picture,
                      double lo, double hi);
TFieldSpec ChoiceSpec(std::string name, const char* caption, TBindKind kind, std::size_t offset,
                      std::vector<std::string> items);
TFieldSpec FlagSpec(std::string name, const char* caption, std::size_t offset);
TFieldSpec ChecksSpec(std::string name, std::size_t offset, int count, std::vector<std::string> items);

// The control a table entry describes, on parent.
QWidget* MakeControl(QWidget* parent, const TFieldSpec& item);

TOvcSimpleField* TextField(QWidget* parent, const std::string& name, int maxLength, char mask = 'X');
TOvcSimpleField* ReadOnlyField(QWidget* parent, const std::string& name, int maxLength);
TOvcNumericField* NumberField(QWidget* parent, const std::string& name, const char* mask, double lo, double hi,
                              bool real = false);
TWheelx* Choice(QWidget* parent, const std::string& name, const std::vector<std::string>& items);
QCheckBox* Check(QWidget* parent, const std::string& name, const char* caption);
TOvcCheckList* CheckList(QWidget* parent, const std::string& name, const std::vector<std::string>& items);
QGroupBox* Group(QWidget* parent, const char* name, const char* caption);
QLabel* Caption(QWidget* parent, const char* text);

// Rows of caption and control in a grid, from a column.
class TRows {
public:
    TRows(QGridLayout* grid, int column = 0, int row = 0) : grid_(grid), column_(column), row_(row) {}
    void Add(QWidget* parent, const char* caption, QWidget* control, QWidget* extra = nullptr);
    void Span(QWidget* control, int columns = 2);
    int Row() const { return row_; }

private:
    QGridLayout* grid_;
    int column_;
    int row_;
};

// A coordinate as its magnitude and hemisphere choice, and back.
void SetCoordField(TOvcNumericField* field, TWheelx* sign, double value);
double GetCoordField(TOvcNumericField* field, TWheelx* sign);

// The last row and column of a page's grid take what room is left.
void StretchAfter(QGridLayout* grid, int row, int column);

std::vector<std::string> BandNames(int from, int to, bool padded);
std::vector<std::string> ModeNames(bool blank);
extern const std::vector<std::string> QslRouteChoices;
extern const std::vector<std::string> ComPorts;
extern const std::vector<std::string> TncBaudRates;
extern const std::vector<std::string> FlowControls;
extern const std::vector<std::string> Parities;

} // namespace setup

// The setup window's own files name these without their namespace.
using namespace setup;

} // namespace korval
