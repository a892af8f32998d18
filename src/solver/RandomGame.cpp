/*
 * Plays random games from a new board and returns their moves, with all chance drawn from the
 * seed. Each turn lists the pairs in line, draws one and applies it, until enough squares are gone
 * or nothing is left to choose.
 */
#include "solver/SearchKit.h"

namespace solver {

namespace {
constexpr int kQuietInARow = 50;  // swaps that remove nothing before giving up
}

std::vector<Move> RandomGame(uint64_t seed, int removals) {
    using namespace detail;
    Rng rng{seed};
    Board board;
    std::vector<Move> moves, removing, quiet;
    int removed = 0, quietInARow = 0;
    while (removed < removals && !board.won) {
        removing.clear();
        quiet.clear();
        const bool hundredFree = board.HundredFree();
        ForEachPairInLine(board, [&](int a, int b) {
            if ((a == kHundred || b == kHundred) && !hundredFree) return;
            const int r = SumResult(a, b);
            // The last two squares, say 30 and 70, sum to 100, which is gone by then: Present
            // alone would file the winning swap under quiet.
            const bool removes = board.Present(r) || (board.Remaining() == 2 && r == kHundred);
            (removes ? removing : quiet).push_back({a, b});
        });
        std::vector<Move>& choices = removing.empty() ? quiet : removing;
        // The count rises only on turns without a removal: 50 such swaps are made, the 51st turn
        // ends the game.
        if (choices.empty() || (removing.empty() && ++quietInARow > kQuietInARow)) break;
        Move m = choices[rng.Below(static_cast<uint32_t>(choices.size()))];
        if (rng.Below(2)) std::swap(m.first, m.second);
        if (board.Apply(m.first, m.second).result != Result::Gone) ++removed, quietInARow = 0;
        moves.push_back(m);
    }
    return moves;
}

std::vector<Move> CarefulGame(uint64_t seed, int removals) {
    using namespace detail;
    Rng rng{seed};
    Board board;
    std::vector<Move> moves, choices;
    for (int removed = 0; removed < removals; ++removed) {
        choices.clear();
        ForEachPairInLine(board, [&](int a, int b) {
            const int r = SumResult(a, b);
            // "100" is neither moved nor taken; without quiet swaps to fall back on, the game may
            // stop short of `removals`.
            if (a != kHundred && b != kHundred && r != kHundred && board.Present(r)) choices.push_back({a, b});
        });
        if (choices.empty()) break;
        Move m = choices[rng.Below(static_cast<uint32_t>(choices.size()))];
        if (rng.Below(2)) std::swap(m.first, m.second);
        board.Apply(m.first, m.second);
        moves.push_back(m);
    }
    return moves;
}

}  // namespace solver
