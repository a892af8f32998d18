// The one record of the game in progress and of a running demonstration.
#pragma once

#include "ui/Control.h"

#include <array>

struct GameState {
    qint32 demoState = 0;          // 0 none, 1 replaying, 2 paused
    qint32 demoActive = 0;         // 1 while a demonstration drives the board
    qint32 removedCount = 0;       // squares removed in this game, 0..100
    SquareRef currentSquare;       // the square of the click being handled
    qint64 gameStartTime = 0;      // uptime at the game's first click; 0 before it
    qint32 eliminatingMoves = 0;   // swaps that removed at least one square
    qint32 totalMoves = 0;         // swaps performed
    qint32 swapsSinceHundred = 0;  // removing swaps without "100" since its last one
    qint32 busy = 0;               // 1 while ResolveMove resolves a pair
    qint32 firstSelected = 0;      // 1 while a first square awaits its partner
    SquareRef firstSquare;         // first square of the pending (or last) pair
    SquareRef lockedHundred;       // "100" as it was last locked
    // The swap animation's four pairs: left and top of each square at the
    // start, the distance between them, and the step per frame.
    std::array<qint32, 2> firstOrigin{};
    std::array<qint32, 2> currentOrigin{};
    std::array<qint32, 2> swapDistance{};
    std::array<qint32, 2> swapStep{};
    SquareRef hoveredSquare;       // the square the pointer last entered
    qint32 cursorCell = 0;         // the keyboard's cursor: row * 10 + column on the board
};

extern GameState game;

// MainWindow's title, shown whenever no message occupies the caption.
inline const QString kTitle = QStringLiteral("TavmirQuenda 2.0 - 数字角力游戏");
