// Playing from the keyboard: a cursor over the board's cells, the keys that
// click with it, and the window's keys for the menu and the rules.
#pragma once

#include "ui/Control.h"

#include <vector>

// Where the cursor goes from `cell` one step of (dRow, dColumn) at a time
// over a grid of `columns` whose occupied cells hold squares: the first
// occupied cell on the way, skipping empty ones; at the edge it stays where
// it is (no wrap).
int CursorStep(const std::vector<bool>& occupied, int columns, int cell, int dRow, int dColumn);
// The occupied cell nearest to `cell` (itself when occupied): least
// distance, then the same row first, then right before left and down
// before up. `cell` itself when nothing is occupied.
int NearestOccupied(const std::vector<bool>& occupied, int columns, int cell);

// The board's keys: the arrows move the cursor, Space and Enter click the
// square under it as the left button does, Backspace and Delete cancel the
// pending selection as a right click on it does. Ignored while a move is
// being resolved, as clicks are then.
void OnBoardKeyDown(int key, int modifiers);
// The board took the focus: the cursor shows where it stands.
void OnBoardFocus();
// MainWindow's keys that its controls leave: F1 shows the rules; the menu
// key and Shift+F10 open the menu at the cursor's square (on the board) or
// at the window's centre.
void OnMainWindowKeyDown(int key, int modifiers);
// After squares were removed: a cursor whose cell is now empty moves to the
// nearest square.
void FollowBoardCursor();
// The square under the cursor (null on an empty cell).
SquareRef CursorSquare();
