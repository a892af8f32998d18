// Board construction and new game.
#pragma once

#include <QString>

// Lays out 100 squares, fits and centres MainWindow, shows the rules on the
// first start, sets the caption and installs the tray icon.
void BuildBoard();
// Centres MainWindow 15 px above the screen's centre (again once its frame
// is known).
void CentreMainWindow();
void ShowRules();
// Destroys the squares left, builds a new board and resets the game's counters.
void NewGame();

// The first-start flag in the settings store.
inline constexpr int kSettingsRoot = 1;
inline const QString kFirstStartPath = QStringLiteral("Tavmir软件\\TavmirQuenda\\第一次启动");
inline const QString kFirstStartDone = QStringLiteral("假");
