// Clipboard, tray icon and the desktop's web browser.
#pragma once

#include "ui/Control.h"

#include <QByteArray>

QString ClipboardText();                 // empty when the clipboard holds no text
// One tray icon per window: a second call replaces icon and tip; it goes
// with the window. The tip is cut to 62 bytes. For a window that has not
// been shown yet, the icon appears when events are next processed (after the
// show that follows at start-up). Its clicks raise the window's tray event:
// 1 for every left click (the second of a double-click too), 2 for a
// double-click between its two 1s, 3 for a right click.
void SetTrayIcon(ControlRef window, const QByteArray& iconFile, const QString& tip);
bool HasTrayIcon(ControlRef window);
void RemoveTrayIcon(ControlRef window);
QByteArray WindowIconFile(ControlRef window);
// Opens a web address with the desktop's default handler; no command line is
// built from the text. True when handed over.
bool OpenWebPage(const QString& address);
