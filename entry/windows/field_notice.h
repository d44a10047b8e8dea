#pragma once
// A field's notice of a key it did not take: a small window of its own just under the field, like
// a tool tip, so that a narrow window does not cut it off; it takes neither the focus nor the
// mouse, and so never a key the operator types on.
#include <QPointer>

class QLabel;
class QString;
class QWidget;

namespace korval {

// Shows the text in notice (made for the field's window when it has none) under the field, or
// above it at the foot of the screen.
void ShowFieldNotice(QWidget* field, QPointer<QLabel>& notice, const QString& text);
void HideFieldNotice(QPointer<QLabel>& notice);

} // namespace korval
