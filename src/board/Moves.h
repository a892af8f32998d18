// Move resolution: the rules of play.
#pragma once

#include <QtGlobal>
#include <functional>

// Handles a left click on a square (or a demonstration's injected click on
// game.currentSquare): selects, refuses, or exchanges and removes.
void ResolveMove();

// How many games the final pair has won in this process; the demonstration
// uses it to end after its winning line.
quint64 GamesWon();

// What became of one resolved pair, for tools that replay move lists.
struct PairOutcome {
    enum Kind { Refused, Removed, Gone, Won } kind;
    int first;     // the squares' numbers
    int second;
    int removed;   // the number removed (Removed only)
};
// Called at the end of each resolution that got as far as the pair's verdict
// (for a won game just before the score report).
void SetPairObserver(std::function<void(const PairOutcome&)> observer);

inline constexpr int kHundredLockSwaps = 3;   // removing swaps without "100" that free it
