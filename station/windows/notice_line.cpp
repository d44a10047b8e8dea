/*
 * Creates a window's notice line and shows or hides it, so a window can say something without a
 * box that would take the operator's keys.
 */
#include "station/windows/notice_line.h"

#include <QLabel>

namespace korval {

QLabel* NewNoticeLine(QWidget* parent, const QString& name)
{
    auto* line = new QLabel(parent);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFocusPolicy(Qt::NoFocus);
    line->setStyleSheet(QStringLiteral("color: #a00000;"));
    line->hide();
    return line;
}

void SetNoticeLine(QLabel* line, const QString& text)
{
    // Setting the text only when it differs spares a relayout when a caller repeats the same
    // notice on each timer tick.
    if (line->text() != text)
        line->setText(text);
    line->setVisible(!text.isEmpty());
}

} // namespace korval
