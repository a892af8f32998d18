#include "solver/SearchKit.h"

namespace solver {

namespace {

constexpr std::size_t kDetourSpan = 6;  // swaps that remove nothing tried together with each

// Plays the moves on a copy of the board: a win that never names a locked "100".
bool Finishes(Board board, const std::vector<Move>& moves) {
    for (const auto& [a, b] : moves) {
        if (board.won) return false;
        const Outcome out = board.Apply(a, b);
        if (out.result == Result::Invalid || out.result == Result::Refused || out.usedLockedHundred) return false;
    }
    return board.won;
}

// Drops swaps that remove nothing, alone or two at a time, wherever the list
// still wins without them: the searches wander, and a player replays every
// move.
void DropDetours(const Board& board, std::vector<Move>& moves) {
    const auto quietMoves = [&] {
        std::vector<std::size_t> quiet;
        Board played = board;
        for (std::size_t i = 0; i < moves.size(); ++i)
            if (played.Apply(moves[i].first, moves[i].second).result == Result::Gone) quiet.push_back(i);
        return quiet;
    };
    const auto tryWithout = [&](std::size_t i, std::size_t j) {  // j == i: one move
        std::vector<Move> shorter = moves;
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(j));
        if (j != i) shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
        if (!Finishes(board, shorter)) return false;
        moves = std::move(shorter);
        return true;
    };
    for (bool dropped = true; dropped;) {
        dropped = false;
        const std::vector<std::size_t> quiet = quietMoves();
        for (std::size_t x = 0; x < quiet.size() && !dropped; ++x)
            for (std::size_t y = x; y < quiet.size() && y < x + kDetourSpan && !dropped; ++y)
                dropped = tryWithout(quiet[x], quiet[y]);
    }
}

// Squares left up to which every position that follows is tried at once.
constexpr int kSmall = 7;

}  // namespace

namespace {

Completion Search(const Board& board, const CompleteOptions& options) {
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
    budget.cancel = options.cancel;
    if (options.seconds > 0)
        budget.deadline = Budget::Clock::now() + std::chrono::duration_cast<Budget::Clock::duration>(
                                                     std::chrono::duration<double>(std::min(options.seconds, 1e6)));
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
            DropDetours(board, c.moves);
            c.status = Completion::Won;
            return c;
        }
        c.moves.clear();
        return c;
    }
    const PositionResult found = PositionSearch(board, c.moves, rng, budget);
    if (found.status == PositionResult::Wins && Finishes(board, c.moves)) {
        DropDetours(board, c.moves);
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

}  // namespace

Completion Complete(const Board& board, const CompleteOptions& options) {
    const auto cancelled = [&] { return options.cancel && options.cancel->load(); };
    if (cancelled()) return {};
    Completion c = Search(board, options);
    return cancelled() ? Completion{} : c;
}

}  // namespace solver
