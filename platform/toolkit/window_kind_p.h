// What the window manager is told of a window's kind, and what it says of its frame (private to the toolkit).
#pragma once

#include <QMargins>

class QWidget;

namespace tk::detail {

// Tells the window manager that a titled top-level window is a toolbar. Some window managers (openbox among
// them) draw the minimise and maximise boxes on every framed window whatever its hints ask, except on a
// toolbar; so a titled window that allows neither says it is one, and keeps its title bar and close box. Call
// it once the native window is made and before it is mapped, and again after every change of its flags, which
// rewrites its kind. Does nothing off X11 or before the native window is made.
void declare_toolbar(QWidget* window);

// The frame the window manager puts around a top-level window (title bar and borders). A hidden window is
// measured by asking the window manager, which answers from the window's kind and hints as they are now; the
// answer is awaited a short while. None off X11, before the native window is made, or when no window manager
// answers.
QMargins frame_margins(QWidget* window);

}  // namespace tk::detail
