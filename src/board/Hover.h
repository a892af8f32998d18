// Hover highlight and right-clicks on the board.
#pragma once

// Mouse moved over a square: raises the square entered, with the hover cue.
void OnSquareMouseMove();
// Right button released on a square: cancels the pending selection when it
// is that square, else opens the menu.
void OnSquareRightButtonUp();
// Right button released on MainWindow outside every square (or over the
// locked "100", which takes no mouse input).
void OnMainWindowRightButtonUp();

// Opens MainWindow's popup menu at the pointer; set by the application.
void SetFileMenuOpener(void (*open)());
