// What the game asks of X11 window managers beyond what Qt's window flags
// say: the exact frame (Motif hints) and the keep-above state. Everything
// here does nothing on other platforms (offscreen, Wayland) and returns false.
#pragma once

#include <QString>

class QWidget;

namespace x11 {

// Motif hints: which functions the window manager offers and which parts of
// the frame it draws.
enum MotifFunction : unsigned { kMove = 4, kMinimize = 8, kClose = 32 };
enum MotifDecoration : unsigned { kBorder = 2, kTitle = 8, kMenu = 16, kMinimizeBox = 32 };

bool Available();
// Writes the hints on the window's native window, replacing Qt's (which
// always offer resizing, and the window menu with the icon when there is a
// close box). Call before the window maps; window managers read them then.
bool SetMotifHints(QWidget* window, unsigned functions, unsigned decorations);
// Adds or removes _NET_WM_STATE_ABOVE of a mapped window by asking the
// window manager, as EWMH says. Unlike a change of Qt's window flag, this
// does not make Qt recreate the native window at its next show, which window
// managers would then place as a new window.
bool RequestKeepAbove(QWidget* window, bool on);

// Whether the window manager lists _NET_WM_STATE_ABOVE among the states it
// supports (i3 does not, and stacks windows by activation alone). Asked once;
// true where there is no X11.
bool WindowManagerKeepsAbove();

// The running window manager's name (_NET_WM_NAME of its check window), such
// as "Openbox"; empty where there is none or no X11. Asked once.
QString WindowManagerName();

}  // namespace x11
