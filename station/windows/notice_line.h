#pragma once
// A window's notice line: what the window has to say while the operator types in it, in red,
// wrapped at the window's width and taking no keys; hidden while it says nothing.
class QLabel;
class QString;
class QWidget;

namespace korval {

QLabel* NewNoticeLine(QWidget* parent, const QString& name);
// Shows the text (empty: hides the line).
void SetNoticeLine(QLabel* line, const QString& text);

} // namespace korval
