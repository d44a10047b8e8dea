/*
 * The picture field's window: it builds the base field over a picture engine, hands its data type,
 * mask, decimals and date settings to that engine and sizes itself from the mask. Each setter
 * changes the engine first and then calls update(), so the next paint shows the new picture.
 */
#include "entry/windows/ovc_picture_field.h"

#include <QFontMetrics>
#include <algorithm>

namespace korval {

TOvcPictureField::TOvcPictureField(QWidget* parent)
    : TOvcBaseEntryField(std::make_unique<TOvcPictureFieldEngine>(), parent)
{
}

void TOvcPictureField::SetDataType(int value)
{
    PictureEngine().SetDataType(value);
    update();
}

void TOvcPictureField::SetPictureMask(const std::string& mask)
{
    PictureEngine().SetPictureMask(mask);
    update();
}

void TOvcPictureField::SetDecimalPlaces(int v)
{
    engine_->SetDecimalPlaces(v);
    update();
}

int TOvcPictureField::Epoch() const
{
    // A field epoch of 0 defers to the controller's, so SetEpoch(0) brings back the controller's
    // century window.
    return PictureEngine().FieldEpoch != 0 ? PictureEngine().FieldEpoch : ControllerEpoch();
}

void TOvcPictureField::SetEpoch(int epoch)
{
    PictureEngine().FieldEpoch = epoch;
}

void TOvcPictureField::SetInitDateTime(bool v)
{
    PictureEngine().SetInitDateTime(v);
    update();
}

void TOvcPictureField::Assign(const TOvcPictureField& o)
{
    AssignBase(o);
    SetDecimalPlaces(o.DecimalPlaces());
    SetMaxLength(o.MaxLength());
    // The raw FieldEpoch, not Epoch(): a source that defers to its controller keeps deferring
    // here.
    SetEpoch(o.PictureEngine().FieldEpoch);
    PictureEngine().SetInitDateTime(o.InitDateTime());
    update();
}

QSize TOvcPictureField::sizeHint() const
{
    QSize hint = TOvcBaseEntryField::sizeHint();
    hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
    return hint;
}

QSize TOvcPictureField::minimumSizeHint() const
{
    // The picture's characters as digits, and room for the caret after the last of them.
    const int chars = static_cast<int>(PictureMask().size()) + 1;
    // An 8-character mask measures nine zeros; with a TextMargin of 2 the width is that advance
    // plus 8 pixels.
    const int text = fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
    return {text + 2 * TextMargin() + 4, TOvcBaseEntryField::sizeHint().height()};
}

} // namespace korval
