// Whether a game in progress can still be won, and how: a completion found
// by search, or a proof that none exists.
//
// A won game always ends the same way. With three squares left the only
// removal that leaves a final pair takes "100" with two squares adding up to
// 100; with four left, the only one that leaves such three is "100" + x. So
// "100" must stay, two squares adding up to 100 must stay, and "100" must be
// free (three removals without it) for the removal that leaves three squares.
#pragma once

#include "solver/Solver.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace solver {

// Why no completion exists.
enum class Loss {
    None,
    LastSquares,     // one square left, or two that are not a final pair standing in line
    HundredGone,     // "100" was removed
    NoPairTo100,     // no two squares left add up to 100
    HundredLocked,   // "100" cannot be free again before the removal that leaves three squares
    Strays,          // more squares that are no sum of two others than "100" can still take
    NoRemovalOrder,  // even if any two squares could swap, no order of removals wins (all tried)
    Apart,           // even if any two squares of one group could swap, no order of removals wins
    Exhausted,       // every position still reachable was tried: none wins
};

// The first of the stated invariants that the board breaks, or Loss::None.
Loss ProvenLoss(const Board& board);
// Squares other than "100" that are the sum (less 100 above it) of no two
// others, "100" left out: only "100" + x can take them, or they stay as the
// final pair. Squares only go, so a stray stays a stray.
std::vector<int> Strays(const Board& board);
// How many more removals can name "100" at most, with `left` squares and
// `lock` removals without it since it was last named (3 or more: free).
int HundredUsesLeft(int left, int lock);

struct CompleteOptions {
    uint64_t seed = 1;
    // Search steps before giving up undecided: at most about a second.
    uint64_t nodeBudget = 1000000;
    // Wall-clock budget in seconds, beside the steps; 0 or less: no time limit.
    double seconds = 1.0;
    // When set and true, the search stops within a few thousand steps and the
    // answer is Undecided (also when it is true from the start). Read only.
    const std::atomic<bool>* cancel = nullptr;
};

struct Completion {
    enum Status { Won, Lost, Undecided } status = Undecided;
    std::vector<Move> moves;  // Won: the moves from the board to the win, never a locked "100"
    Loss loss = Loss::None;   // Lost: why
    uint64_t tried = 0;       // Lost by search: the positions (or sets of squares) tried
};

// Finishes the game from `board` (already won: no moves). Moves may swap
// squares whose result square is gone, to bring others into line.
Completion Complete(const Board& board, const CompleteOptions& options = {});

// Why the game on `board` is lost, for a player (UTF-8): the reason in
// Chinese on the first line, in English on the second, with the squares and
// counts that prove it. `c` is Complete's Lost answer for that board.
std::string LossReason(const Board& board, const Completion& c);
// The Chinese line of LossReason alone.
std::string LossReasonChinese(const Board& board, const Completion& c);
// A short Chinese reason without figures (UTF-8, static); "" for Loss::None.
const char* LossReason(Loss loss);

}  // namespace solver
