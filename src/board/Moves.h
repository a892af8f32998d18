// Move resolution: the rules of play.
#pragma once

#include <QtGlobal>

// Handles a left click on a square (or a demonstration's injected click on
// game.currentSquare): selects, refuses, or exchanges and removes.
void ResolveMove();

// How many games the final pair has won in this process; the demonstration
// uses it to end after its winning line.
quint64 GamesWon();

inline constexpr int kHundredLockSwaps = 3;   // removing swaps without "100" that free it
