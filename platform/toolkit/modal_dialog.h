// How every modal dialog of the program is run: message and input boxes, the common dialogs, the capture
// device's dialogs.
#pragma once

class QDialog;

namespace tk {

// Shows `dialog` modally and returns its result. It has a title bar with a close box and neither a minimise nor
// a maximise box: minimised, it would take the windows it blocks with it and leave nothing to return to. Once it
// is closed, the window that was active as it opened is active again, with the keyboard in the control that had
// it: the window manager would otherwise hand the keyboard to a window of its own choice.
int run_modal(QDialog& dialog);

}  // namespace tk
