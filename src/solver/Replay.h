// How the game's demonstration replays a move list on a new board: the
// clicks of each line, a selection a line can leave pending, the lines it
// skips and the lines after a win, which it never plays.
#pragma once

#include "solver/Solver.h"

#include <optional>
#include <vector>

namespace solver {

struct LineReplay {
    enum Kind {
        Played,      // both squares were clicked
        OutOfRange,  // a number outside 1..100: the game asks, and skips the line on "Yes"
        Missing,     // a square no longer on the board: likewise
        AfterWin,    // the game was already won: not played
    } kind = Played;
    int missing = 0;  // the number not found, for Missing
    // The pair the line's clicks resolved, if any. A line normally pairs its
    // own two squares; after a line naming one square twice, whose second
    // click leaves it selected, every click runs one out of step.
    std::optional<Move> pair;
    Outcome outcome;  // of that pair
    bool InStep(const Move& line) const { return kind == Played && pair == line; }
};

struct Replayed {
    Board board;  // as the list leaves it
    std::vector<LineReplay> lines;
    int wonAtLine = 0;  // 0 when not won
    int pending = 0;    // a square left selected, 0 for none
    // The exchanges made, in order: the lines the steps box records.
    std::vector<Move> swaps;
};

// `lines` are the two numbers of each line as the game's reader gives them
// (any integers). Skipped lines are answered "Yes", as a player continuing.
Replayed ReplayList(const std::vector<Move>& lines);

// True when every line is played in step as one exchange and the last line
// wins, so the list replays without a question or a refusal; and no line from
// `clickableFrom` (0-based) on names "100" while locked, so a player could
// click those lines too.
bool WinsCleanly(const std::vector<Move>& moves, std::size_t clickableFrom = 0);

}  // namespace solver
