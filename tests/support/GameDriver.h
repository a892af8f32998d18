// Drives the real game in tests: starts it, clicks squares through the real
// widgets, runs the virtual clock, records cues, and acts inside waits.
#pragma once

#include "board/Cues.h"
#include "ui/Control.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

// Loads MainWindow as the program does. With firstStartDone the settings
// store already holds the first-start flag, so no rules box appears.
void StartGame(bool firstStartDone = true);
// Destroys MainWindow, lets it close and resets the game state, so the next
// StartGame begins afresh in the same process. Fails the test when the game
// touched a control that no longer existed since StartGame.
void EndGame();

QWidget* WidgetOf(ControlRef ref);
SquareRef Square(int number);               // null when not on the board
int SquaresOnBoard();
ControlRef StepsBox();
QString MainCaption();

// Left or right click on a square's own widget, or at a point of MainWindow's
// client area as a player would (the square under the point gets it).
void ClickSquare(int number, Qt::MouseButton button = Qt::LeftButton);
void ClickWindowAt(QPoint clientPos, Qt::MouseButton button = Qt::LeftButton);
void MoveMouseOver(int number);

// Lets the virtual clock run for ms while events are processed.
void RunFor(qint64 ms);
// Runs fn once, from inside the first event pump at or after the virtual
// time now + afterMs (so inside whatever wait is running then).
void At(qint64 afterMs, std::function<void()> fn);
void ClearScheduled();

// The cues played since the last ClearCues, in order.
QList<Cue>& PlayedCues();
void ClearCues();

// Chooses a menu item the next time the popup opens (nothing: dismissed).
void QueueMenuChoice(const QString& caption);
// Captions of the items the last popups showed, for each popup opened.
QList<QStringList>& OpenedMenus();
