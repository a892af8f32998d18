// MainWindow's menu commands and the tray icon.
#pragma once

#include <QString>

// Pops up the menu "文件" at the pointer.
void ShowFileMenu();
void ConfirmNewGame();
void ShowAbout();
QString AboutText();
void OpenReleasePage();
void ToggleQuietMode();
void ToggleKeepOnTop();
void ExitProgram();
void OnTrayEvent(int kind);
