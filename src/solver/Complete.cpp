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

// Squares left up to which every position that follows is tried at once.
constexpr int kSmall = 7;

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
    Rng rng{options.seed};
    if (board.Remaining() > 3) {  // with fewer, only the squares' places matter
        for (const bool apart : {false, true}) {
            const RemovalPlan plan = PlanRemovals(board, apart, budget, rng);
            if (plan.status == RemovalPlan::Lost) {
                c.status = Completion::Lost;
                c.loss = apart ? Loss::Apart : Loss::NoRemovalOrder;
                c.tried = plan.tried;
                return c;
            }
        }
    }
    if (board.Remaining() > kSmall) {
        if (FollowPlan(board, c.moves, rng, budget) && Finishes(board, c.moves)) {
            c.status = Completion::Won;
            return c;
        }
        c.moves.clear();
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
