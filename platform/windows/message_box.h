#pragma once
// The operator's messages and questions as Qt message boxes: the message handler of the windows.
#include "platform/message_dlg.h"

class QMessageBox;
class QWidget;

namespace korval {

// Shows the request modally and returns the answer (a TModalResult).
int ShowMessageBox(const TMessageRequest& req);

// Shows the request (a notice with an OK button) in the same box, but one that neither waits nor
// takes the focus: the keys the operator is typing go on to the window they were typed into,
// and the box stays over the owner until its button is clicked. For what the program has to say
// on its own account while the operator may be typing. The box deletes itself when closed.
QMessageBox* ShowNotice(const TMessageRequest& req, QWidget* owner);

} // namespace korval
