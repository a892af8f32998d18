// Seams for tests: answer message boxes and popup menus by acting on the real
// widgets, observe sounds and fatal errors. Never set in the game itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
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
// The sound module to load instead of looking beside the program; set before
// the first cue.
void SetSoundModulePath(const QString& path);
// How long the audio device stays open after the last clip ends; returns the
// delay it replaces.
std::chrono::milliseconds SetSoundIdleClose(std::chrono::milliseconds delay);
// The open device's rate and channel count (samples are signed 16-bit);
// false while it is closed.
bool SoundDeviceFormat(int* rate, int* channels);
// Clips playing now (0 while the device is closed).
int SoundsPlaying();
// Called at the start of every ProcessPendingEvents: lets a test act inside
// the game's waits at a chosen moment.
void SetPumpHook(std::function<void()> hook);
// Called instead of ending the process on a fatal runtime error.
void SetFatalErrorHook(std::function<void(const QString& text)> hook);
