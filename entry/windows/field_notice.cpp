/*
 * Shows a field's notice in a frameless tool-tip label owned by the field's window and kept by the
 * caller between calls. The label is sized to its text and placed under the field, or above it
 * near the foot of the screen; hiding keeps the label for the next show.
 */
#include "entry/windows/field_notice.h"

#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace korval {

void ShowFieldNotice(QWidget* field, QPointer<QLabel>& notice, const QString& text)
{
    QWidget* win = field->window();
    if (!notice || notice->parentWidget() != win) {
        // A label made for another window is deleted and made afresh for this one; deleting a null
        // pointer does nothing.
        delete notice.data();
        notice = new QLabel(win, Qt::ToolTip | Qt::FramelessWindowHint);
        notice->setObjectName(field->objectName() + QStringLiteral("Notice"));
        notice->setAttribute(Qt::WA_ShowWithoutActivating);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->setForegroundRole(QPalette::ToolTipText);
        notice->setBackgroundRole(QPalette::ToolTipBase);
        notice->setAutoFillBackground(true);
        notice->setFrameShape(QFrame::Box);
        notice->setMargin(2);
    }
    notice->setText(text);
    notice->adjustSize();
    // Under the field, or above it at the foot of the screen; inside the screen's width.
    QPoint at = field->mapToGlobal(QPoint(0, field->height() + 1));
    if (QScreen* s = field->screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + notice->height() > area.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - notice->height() - 1);
        // Keeps the notice inside the screen: with an area spanning x 0 to 1919 and a 300-wide
        // notice, x 1800 becomes min(1800, 1619) = 1619.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - notice->width())));
    }
    notice->move(at);
    notice->show();
}

void HideFieldNotice(QPointer<QLabel>& notice)
{
    if (notice)
        notice->hide();
}

} // namespace korval
