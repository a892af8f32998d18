#include "solver/SearchKit.h"

namespace solver {

std::vector<Move> Solve(const SolveOptions& options) {
    using namespace detail;
    Board board;
    std::vector<Move> moves;
    bool hundredUsed = false;
    if (options.first) {
        const auto [a, b] = *options.first;
        // Every move of a 99-move win removes a square, the first one too.
        if (board.Apply(a, b).result != Result::Removed) return {};
        moves.push_back({a, b});
        hundredUsed = a == kHundred || b == kHundred;
        if (!board.Present(kHundred) || (options.hundredOnce && hundredUsed)) return {};
    }
    Rng rng{options.seed};
    LineFinisher finisher(options.hundredOnce);
    if (options.hundredOnce) {
        // The general search rarely manages without "100"; the column
        // strategy is built for it and gets most of the effort.
        Budget column{options.nodeBudget - options.nodeBudget / 4};
        if (ColumnSearch(board, moves, rng, column, finisher)) return moves;
        Budget general{options.nodeBudget / 4};
        if (GeneralSearch(board, moves, hundredUsed, true, rng, general, finisher)) return moves;
        return {};
    }
    Budget general{options.nodeBudget - options.nodeBudget / 4};
    if (GeneralSearch(board, moves, hundredUsed, false, rng, general, finisher)) return moves;
    Budget column{options.nodeBudget / 4};
    if (ColumnSearch(board, moves, rng, column, finisher)) return moves;
    return {};
}

}  // namespace solver
