#pragma once
// Windows the program opens on its own account (a talk line from the cluster) while the operator
// types elsewhere: shown without becoming the active window, so that the keys go on to the window
// and field they were typed into.
class QWidget;

namespace korval {

// Shows window (restored when minimised), and brings it to the front when toFront, without
// activating it. Where the platform activates a window it shows all the same (a window manager
// that ignores the hint, the offscreen platform), the activation that comes with this showing is
// handed straight back to the window that had it; a later click into the window activates it as
// ever.
void ShowWithoutActivating(QWidget* window, bool toFront = false);

} // namespace korval
