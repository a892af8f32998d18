// A plain rules simulator and a finder of shortest winning move lists.
// Plain C++ with no toolkit headers, so tools and tests can use it directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace solver {

// A move names two squares by number, first clicked first.
using Move = std::pair<int, int>;

inline constexpr int kSquares = 100;
inline constexpr int kHundred = 100;

enum class Result {
    Invalid,  // a number outside 1..100, a square no longer on the board, or one square twice
    Refused,  // the two squares share neither row nor column; nothing happens
    Gone,     // swapped, but the result's square was already removed
    Removed,  // swapped, and the result's square was removed
    Won,      // the final pair: both vanished
};

struct Outcome {
    Result result = Result::Invalid;
    int removed = 0;  // the square removed, for Result::Removed
    // The move names "100" while it is locked: a player could not click it.
    bool usedLockedHundred = false;
};

// Where every square stands and the state of the "100" lock.
struct Board {
    std::array<int8_t, kSquares + 1> cellOf{};  // square -> cell 0..99, or -1 once removed
    std::array<uint8_t, kSquares> squareAt{};    // cell -> square, or 0 when empty
    int removedCount = 0;
    int swapsSinceHundred = 3;  // a new board starts with "100" free
    bool won = false;

    Board();  // the starting board: square n at cell n - 1 (row-major, 10 wide)

    bool Present(int n) const { return n >= 1 && n <= kSquares && cellOf[n] >= 0; }
    // True when both squares (on the board) stand in one row or one column.
    bool InLine(int a, int b) const;
    bool HundredFree() const { return swapsSinceHundred > 2; }
    int Remaining() const { return kSquares - removedCount; }
    // Plays one move exactly as the game resolves it. A locked "100" is
    // flagged, not refused, as when the demonstration replays a list.
    Outcome Apply(int a, int b);
};

// A + B reduced once by 100 when above it: 1..100 for two squares.
inline int SumResult(int a, int b) { return a + b > kSquares ? a + b - kSquares : a + b; }

struct SolveOptions {
    uint64_t seed = 1;
    std::optional<Move> first;  // played before anything else
    bool hundredOnce = false;   // name "100" in one move at most
    // Search steps before giving up: a list usually takes a few hundred; the
    // bound keeps a hopeless first move well under a second.
    uint64_t nodeBudget = 200000;
};

// A winning list of exactly 99 moves (each removes a square, the last is the
// final pair) that never names a locked "100"; empty when none was found.
std::vector<Move> Solve(const SolveOptions& options);

// "A,B" lines joined by CR LF, without a line break after the last.
std::string FormatMoveList(const std::vector<Move>& moves);
// The lines as the steps box records them: the squares' captions, of at
// least two digits ("01,91"), each line ending in CR LF.
std::string FormatSteps(const std::vector<Move>& moves);

// A game played at random from a new board: `removals` removing moves, each
// chosen evenly among those a player could click (never a locked "100"); when
// none stands in line, a swap that removes nothing, chosen likewise, up to 50
// in a row. Fewer removals when even those run out.
std::vector<Move> RandomGame(uint64_t seed, int removals);

// A careful player's game from a new board: only removing moves, never one
// naming "100" or adding up to 100, each chosen evenly among those in line;
// it stops after `removals` or when no such move stands in line.
std::vector<Move> CarefulGame(uint64_t seed, int removals);

}  // namespace solver
