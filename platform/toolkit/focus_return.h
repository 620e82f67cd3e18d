// A panel shown over the controls of its window gives the keyboard back when it is hidden.
#pragma once

namespace tk {

class Control;

// From now on, whenever `panel` is shown it notes which control of its window has the keyboard, and whenever it
// is hidden while the keyboard is in it, it gives the keyboard back to that control when that one can still
// take it (shown and enabled). Closing a panel opened over another one returns the user to where they were.
void return_focus_when_hidden(Control& panel);

}  // namespace tk
