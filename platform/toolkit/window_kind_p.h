// What the window manager is told of a window's kind (private to the toolkit).
#pragma once

class QWidget;

namespace tk::detail {

// Tells the window manager that a titled top-level window is a toolbar. Some window managers (openbox among
// them) draw the minimise and maximise boxes on every framed window whatever its hints ask, except on a
// toolbar; so a titled window that allows neither says it is one, and keeps its title bar and close box. Call
// it once the native window is made and before it is mapped, and again after every change of its flags, which
// rewrites its kind. Does nothing off X11 or before the native window is made.
void declare_toolbar(QWidget* window);

}  // namespace tk::detail
