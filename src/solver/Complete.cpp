#include "solver/SearchKit.h"

namespace solver {

namespace {

// Plays the moves on a copy of the board: a win that never names a locked "100".
bool Finishes(Board board, const std::vector<Move>& moves) {
    for (const auto& [a, b] : moves) {
        if (board.won) return false;
        const Outcome out = board.Apply(a, b);
        if (out.result == Result::Invalid || out.result == Result::Refused || out.usedLockedHundred) return false;
    }
    return board.won;
}

}  // namespace

Completion Complete(const Board& board, const CompleteOptions& options) {
    using namespace detail;
    Completion c;
    if (board.won) {
        c.status = Completion::Won;
        return c;
    }
    if ((c.loss = ProvenLoss(board)) != Loss::None) {
        c.status = Completion::Lost;
        return c;
    }
    Budget budget{options.nodeBudget};
    if (board.Remaining() > 3) {  // with fewer, only the squares' places matter
        Budget relaxedBudget{options.nodeBudget / 4};
        const RelaxedResult relaxed = RelaxedSearch(board, relaxedBudget);
        budget.left -= relaxed.tried;
        if (relaxed.status == RelaxedResult::Lost) {
            c.status = Completion::Lost;
            c.loss = Loss::NoRemovalOrder;
            c.tried = relaxed.tried;
            return c;
        }
    }
    Rng rng{options.seed};
    // The search built for the opening, which keeps its structure, then
    // the one for positions it does not know; each gets a share.
    const auto attempt = [&](uint64_t share, auto&& search) {
        Budget part{share};
        const bool won = search(part) && Finishes(board, c.moves);
        budget.left -= share - part.left;
        if (!won) c.moves.clear();
        return won;
    };
    LineFinisher finisher(false);
    if (attempt(budget.left / 4, [&](Budget& part) {
            return GeneralSearch(board, c.moves, false, false, rng, part, finisher);
        }) ||
        attempt(budget.left / 2, [&](Budget& part) { return MidgameSearch(board, c.moves, rng, part); })) {
        c.status = Completion::Won;
        return c;
    }
    const PositionResult found = PositionSearch(board, c.moves, rng, budget);
    if (found.status == PositionResult::Wins && Finishes(board, c.moves)) {
        c.status = Completion::Won;
    } else {
        c.moves.clear();
        if (found.status == PositionResult::Lost) {
            c.status = Completion::Lost;
            c.loss = Loss::Exhausted;
            c.tried = found.tried;
        }
    }
    return c;
}

}  // namespace solver
