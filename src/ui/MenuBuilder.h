// Inside the runtime: MainWindow's menu belongs to the window, which
// attaches it when it is built. The menu itself is built at its first use,
// so that the window's first frame does not wait for it.
#pragma once

#include <QWidget>

void AttachMainMenu(QWidget* window);

class QMenu;
// The window's menu again, for a tray that draws menus itself (a
// StatusNotifierItem host over D-Bus): the popup's items with their captions,
// check marks and enabled states, kept in step; a chosen item runs the same
// command, from the event loop. Built at the first call; owned by the window.
QMenu* TrayMenu(QWidget* window);
