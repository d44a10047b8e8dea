/*
 * Table cells that edit through one entry field and paint through a second, hidden field of the
 * same kind. StartEditing moves the edit field onto the table's viewport, gives it the table's
 * controller, colours and events, loads the cell value through PutValue and shows it. StopEditing
 * and SaveEditedData copy the value back through TakeValue. tcPaint loads each value into the
 * paint field and draws its trimmed display string. Editor keys and wheel events pass vertical
 * movement to the table only when no error is pending and the value validates, and each kind's
 * setters go through ForBoth so both fields stay configured alike.
 */
#include "grids/windows/ovc_tc_entry_fields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <vector>

#include "entry/windows/ovc_controller.h"
#include "grids/windows/ovc_table.h"
#include "platform/windows/win1252.h"

namespace korval {

TOvcTCBaseEntryField::TOvcTCBaseEntryField(QObject* owner, TOvcBaseEntryField* edit,
                                           std::unique_ptr<TOvcBaseEntryField> paint)
    : TOvcTCBaseString(owner), edit_(edit), paint_(std::move(paint))
{
    // Until a table lends its controller, the fields work with one of the cell's own, so that a
    // field without a form never lacks one.
    auto* own = new TOvcController(this);
    edit_->SetController(own);
    paint_->SetController(own);
    paint_->hide();
}

TOvcTCBaseEntryField::~TOvcTCBaseEntryField()
{
    // Leave the table first, so that it forgets the edit before the editor goes.
    TOvcTableCellAncestor::SetTable(nullptr);
    // edit_ is a QPointer, so if the widget was already destroyed with its viewport parent, data()
    // is null and the delete does nothing.
    delete edit_.data();
}

void TOvcTCBaseEntryField::ForBoth(const std::function<void(TOvcBaseEntryField&)>& change)
{
    // The edit widget can be gone while the paint field, owned here, always exists.
    if (edit_)
        change(*edit_);
    change(*paint_);
    // Changed runs once, after both fields have taken the setting.
    Changed();
}

void TOvcTCBaseEntryField::PutValue(TOvcBaseEntryField& f, const TOvcCellData& data)
{
    switch (data.Kind()) {
    case TOvcCellData::cdString: f.SetAsString(*data.AsString()); break;
    case TOvcCellData::cdInteger: f.SetAsInteger(*data.AsInteger()); break;
    case TOvcCellData::cdFloat: f.SetAsFloat(*data.AsFloat()); break;
    // Dates and times travel in the integer slot and go through the StDate and StTime setters.
    case TOvcCellData::cdDate: f.SetAsStDate(*data.AsInteger()); break;
    case TOvcCellData::cdTime: f.SetAsStTime(*data.AsInteger()); break;
    case TOvcCellData::cdNone: {
        // No value: the field starts from a zero-filled buffer.
        std::vector<char> zero(static_cast<size_t>(std::max(f.GetDataSize(), 1)) + 16, 0);
        f.SetValue(zero.data());
        break;
    }
    }
}

void TOvcTCBaseEntryField::TakeValue(TOvcBaseEntryField& f, const TOvcCellData& data)
{
    switch (data.Kind()) {
    // Writes go through the pointers the cell data holds, so the const reference still updates the
    // caller's storage.
    case TOvcCellData::cdString: *data.AsString() = f.GetAsString(); break;
    case TOvcCellData::cdInteger: *data.AsInteger() = f.GetAsInteger(); break;
    case TOvcCellData::cdFloat: *data.AsFloat() = f.GetAsFloat(); break;
    case TOvcCellData::cdDate: *data.AsInteger() = f.GetAsStDate(); break;
    case TOvcCellData::cdTime: *data.AsInteger() = f.GetAsStTime(); break;
    case TOvcCellData::cdNone: break;
    }
}

void TOvcTCBaseEntryField::EditHide()
{
    if (edit_)
        edit_->hide();
}

void TOvcTCBaseEntryField::EditMove(const QRect& cellRect)
{
    if (!edit_)
        return;
    edit_->setGeometry(cellRect);
    edit_->show();
    edit_->update();
}

bool TOvcTCBaseEntryField::CanSaveEditedData(bool saveValue)
{
    if (!edit_)
        return true;
    // Cancelling restores the engine's earlier value and always lets the edit end.
    if (!saveValue) {
        edit_->Engine().Restore();
        return true;
    }
    // An error being shown already: the operator is told once.
    if (TOvcController* c = edit_->Controller(); c && c->ErrorPending)
        return false;
    return edit_->IsValid();
}

void TOvcTCBaseEntryField::SaveEditedData(const TOvcCellData& data)
{
    if (edit_)
        TakeValue(*edit_, data);
}

void TOvcTCBaseEntryField::StartEditing(int rowNum, int colNum, const QRect& cellRect, const TOvcCellAttributes& a,
                                        TOvcTblEditorStyle cellStyle, const TOvcCellData& data)
{
    // The base class starts first; the controller check follows and throws even for a cell without
    // an editor.
    TOvcTCBaseString::StartEditing(rowNum, colNum, cellRect, a, cellStyle, data);
    TOvcTable* t = OwnerTable();
    TOvcController* c = t ? t->Controller() : nullptr;
    if (!c)
        throw ETableError(ETableError::teNoController, "NIL in StartEditing");
    if (!edit_)
        return;
    // Parented to the viewport, the editor's geometry is in the same coordinates as cellRect.
    if (edit_->parentWidget() != t->viewport())
        edit_->setParent(t->viewport());
    // The table's controller replaces the cell's own one for the length of the edit.
    edit_->SetController(c);
    edit_->setFont(a.Font);
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, ScreenQColor(a.Color));
    pal.setColor(QPalette::Text, ScreenQColor(a.TextColor));
    edit_->setPalette(pal);
    edit_->SetAutoSize(false);
    edit_->setToolTip(FromWin1252(Hint));
    edit_->OnChange = OnChange;
    edit_->OnError = OnError;
    edit_->OnUserCommand = OnUserCommand;
    edit_->OnUserValidation = OnUserValidation;
    // The window is created before the value is loaded and before the geometry is set.
    static_cast<TOvcCustomControlEx*>(edit_.data())->CreateWnd();
    PutValue(*edit_, data);
    edit_->setGeometry(cellRect);
    edit_->show();
}

void TOvcTCBaseEntryField::StopEditing(bool saveValue, const TOvcCellData& data)
{
    if (!edit_)
        return;
    // Without saving, data is left untouched; the next StartEditing reloads the editor anyway.
    if (saveValue)
        TakeValue(*edit_, data);
    edit_->hide();
}

void TOvcTCBaseEntryField::tcPaint(QPainter& p, const QRect& cellRect, int rowNum, int colNum,
                                   const TOvcCellAttributes& a, const TOvcCellData& data)
{
    // A nil value is painted by the plain string cell.
    if (data.IsNil()) {
        TOvcTCBaseString::tcPaint(p, cellRect, rowNum, colNum, a, data);
        return;
    }
    p.fillRect(cellRect, ScreenQColor(a.Color));
    // An invisible cell shows only its background colour.
    if (a.Access == otxInvisible)
        return;
    // Without a table or controller, the paint field keeps the cell's own controller.
    if (TOvcTable* t = OwnerTable())
        if (TOvcController* c = t->Controller())
            paint_->SetController(c);
    std::string s;
    try {
        PutValue(*paint_, data);
        // The field pads its display; the cell shows the value without the padding.
        s = paint_->GetDisplayString();
    } catch (const std::exception&) {
        return;  // a value of another kind than the field's: the cell stays empty, the paint goes on
    }
    // Bytes below 33, that is spaces and control characters, are trimmed from both ends: "  12.50
    // " is drawn as "12.50".
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < 33)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < 33)
        --e;
    PaintString(p, cellRect, a, s.substr(b, e - b));
}

bool TOvcTCBaseEntryField::EditorKey(TOvcBaseEntryField& editor, QKeyEvent* e)
{
    const int need = FilterTableKey(e);
    const int key = e->key();
    // A key the table always takes; Escape restores the field first, so the value typed is
    // dropped.
    if (need == 2) {
        if (key == Qt::Key_Escape)
            editor.Engine().Restore();
        PostKeyToTable(key, e->modifiers());
        return true;
    }
    // Returning true for a rejected key stops the field from handling it as well.
    if (need == 1 && (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down)) {
        // A value that does not validate keeps the cell; the field tells the operator once.
        TOvcController* c = editor.Controller();
        if ((!c || !c->ErrorPending) && editor.IsValid())
            PostKeyToTable(key, e->modifiers());
        return true;
    }
    // Any other key is left to the field itself.
    return false;
}

void TOvcTCBaseEntryField::EditorWheel(TOvcBaseEntryField& editor, QWheelEvent* e)
{
    TOvcTable* t = OwnerTable();
    TOvcController* c = editor.Controller();
    // With no table, an error pending or an invalid value, the wheel does nothing; the editor
    // accepts it anyway.
    if (!t || (c && c->ErrorPending) || !editor.IsValid())
        return;
    // The position is mapped into viewport coordinates, so the table scrolls as if the wheel were
    // over this cell.
    const QPointF at = editor.mapTo(t->viewport(), e->position().toPoint());
    QWheelEvent copy(at, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(), e->modifiers(),
                     e->phase(), e->inverted(), e->source());
    QApplication::sendEvent(t->viewport(), &copy);
}

void TOvcTCBaseEntryField::EditorAdvance(bool forward) const
{
    // Forward advance becomes a Right key, backward a Left key.
    PostKeyToTable(forward ? Qt::Key_Right : Qt::Key_Left);
}

// ---- the three kinds

TOvcTCSimpleField::TOvcTCSimpleField(QObject* owner)
    : TOvcTCBaseEntryField(owner, new TOvcTCSimpleFieldEdit(this), std::make_unique<TOvcSimpleField>())
{
}

void TOvcTCSimpleField::SetDataType(int value)
{
    // The cast holds because the constructor makes both the edit and the paint field simple
    // fields.
    ForBoth([value](TOvcBaseEntryField& f) { static_cast<TOvcSimpleField&>(f).SetDataType(value); });
}

void TOvcTCSimpleField::SetPictureMask(char mask)
{
    ForBoth([mask](TOvcBaseEntryField& f) { static_cast<TOvcSimpleField&>(f).SetPictureMask(mask); });
}

TOvcTCPictureField::TOvcTCPictureField(QObject* owner)
    : TOvcTCBaseEntryField(owner, new TOvcTCPictureFieldEdit(this), std::make_unique<TOvcPictureField>())
{
}

void TOvcTCPictureField::SetDataType(int value)
{
    ForBoth([value](TOvcBaseEntryField& f) { static_cast<TOvcPictureField&>(f).SetDataType(value); });
}

void TOvcTCPictureField::SetPictureMask(const std::string& mask)
{
    // The mask is captured by reference; ForBoth calls the lambda before returning.
    ForBoth([&mask](TOvcBaseEntryField& f) { static_cast<TOvcPictureField&>(f).SetPictureMask(mask); });
}

void TOvcTCPictureField::SetEpoch(int epoch)
{
    ForBoth([epoch](TOvcBaseEntryField& f) { static_cast<TOvcPictureField&>(f).SetEpoch(epoch); });
}

TOvcTCNumericField::TOvcTCNumericField(QObject* owner)
    : TOvcTCBaseEntryField(owner, new TOvcTCNumericFieldEdit(this), std::make_unique<TOvcNumericField>())
{
}

void TOvcTCNumericField::SetDataType(int value)
{
    ForBoth([value](TOvcBaseEntryField& f) { static_cast<TOvcNumericField&>(f).SetDataType(value); });
}

void TOvcTCNumericField::SetPictureMask(const std::string& mask)
{
    ForBoth([&mask](TOvcBaseEntryField& f) { static_cast<TOvcNumericField&>(f).SetPictureMask(mask); });
}

} // namespace korval
