// Seams for tests: answer message boxes and popup menus by acting on the real
// widgets, observe sounds and fatal errors. Never set in the game itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMessageBox;

// Called with each message box once it is shown, before the caller waits.
void SetMessageBoxHook(std::function<void(QMessageBox*)> hook);
// Replaces the popup's own loop: returns the action chosen (or nullptr).
void SetPopupMenuHook(std::function<QAction*(QMenu*)> hook);
// Called for each clip handed to the player (valid or not).
void SetSoundObserver(std::function<void(const QByteArray&)> observer);
// Called at the start of every ProcessPendingEvents: lets a test act inside
// the game's waits at a chosen moment.
void SetPumpHook(std::function<void()> hook);
// Called instead of ending the process on a fatal runtime error.
void SetFatalErrorHook(std::function<void(const QString& text)> hook);
