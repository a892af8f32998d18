// The search from a game in progress: a removal order over numbers (see
// RemovalOrder.cpp) played on the real board. Each removal takes a pair that
// stands in line, or one that the fewest swaps removing nothing bring there.
// When the order's next removal cannot be reached, another removal that keeps
// a win possible is chosen and the order is planned again; so too when a
// removal splits a group. The search over whole positions plays the last few
// squares, where places matter most.
#include "solver/SearchKit.h"

#include <algorithm>

namespace solver::detail {

namespace {

constexpr int kEndgame = 7;               // squares left when the position search takes over
constexpr uint64_t kEndgameNodes = 3000;  // per endgame: most are decided in far fewer
constexpr int kReplans = 40;              // per attempt, before starting over

class Follower {
public:
    Follower(std::vector<Move>& moves, Rng& rng, Budget& budget) : moves_(moves), rng_(rng), budget_(budget) {}

    bool Run(const Board& start) {
        const std::size_t base = moves_.size();
        while (budget_.left > 0) {
            // Each attempt from a fresh order: the planner's choices are random.
            RemovalPlan plan = PlanRemovals(start, true, budget_, rng_);
            if (plan.status != RemovalPlan::Wins) return false;
            if (Attempt(start, std::move(plan.order))) return true;
            moves_.resize(base);
        }
        return false;
    }

private:
    bool Attempt(Board board, std::vector<int> order) {
        std::size_t next = 0;
        int replans = 0;
        while (board.Remaining() > kEndgame) {
            if (!budget_.Spend()) return false;
            std::vector<Move> path;
            if (!Next(board, order, next, path)) {
                if (++replans > kReplans || !AnyRemoval(board, path, order)) return false;
                next = 0;
            }
            for (const auto& [a, b] : path) board.Apply(a, b);
            moves_.insert(moves_.end(), path.begin(), path.end());
        }
        Budget endgame = budget_.Share(kEndgameNodes);
        const uint64_t before = endgame.left;
        const PositionResult r = PositionSearch(board, moves_, rng_, endgame);
        budget_.left -= before - endgame.left;
        return r.status == PositionResult::Wins;
    }

    // The moves of the order's next removal; `order` and `next` follow.
    // False when the order cannot go on.
    bool Next(const Board& board, std::vector<int>& order, std::size_t& next, std::vector<Move>& path) {
        if (next >= order.size() || !Reach(board, order[next], path)) return false;
        Board after = board;
        for (const auto& [a, b] : path) after.Apply(a, b);
        if (CountGroups(after) == CountGroups(board)) {
            ++next;
            return true;
        }
        // A removal that splits a group may leave the order behind.
        RemovalPlan plan = PlanRemovals(after, true, budget_, rng_);
        if (plan.status != RemovalPlan::Wins) return false;
        order = std::move(plan.order);
        next = 0;
        return true;
    }

    // Moves that remove `target`: a pair that takes it, after the fewest
    // swaps that remove nothing to bring one of the pair beside the other.
    bool Reach(const Board& board, int target, std::vector<Move>& path) {
        if (target < 0 && !board.HundredFree()) return false;
        std::vector<Move> pairs;
        PairsFor(board, target, pairs);
        Shuffle(pairs);
        path.clear();
        for (const Move& p : pairs)
            if (board.InLine(p.first, p.second)) return path = {p}, true;
        std::vector<Move> walk;
        for (const Move& p : pairs) {
            for (const auto& [mover, partner] : {p, Move{p.second, p.first}}) {
                if (!budget_.Spend()) return false;
                if (WalkIntoLine(board, mover, partner, walk) && (path.empty() || walk.size() < path.size())) {
                    path = walk;
                    path.push_back(p);
                }
            }
        }
        return !path.empty();
    }

    // Some removal, the pair brought into line if need be, after which a
    // win is still possible, and the order that wins after it.
    bool AnyRemoval(const Board& board, std::vector<Move>& path, std::vector<int>& order) {
        std::vector<int> targets;
        for (int s = 1; s < kHundred; ++s)
            if (board.Present(s)) targets.insert(targets.end(), {s, -s});
        Shuffle(targets);
        for (const int target : targets) {
            if (!Reach(board, target, path)) continue;
            Board next = board;
            for (const auto& [a, b] : path) next.Apply(a, b);
            if (ProvenLoss(next) != Loss::None) continue;
            RemovalPlan plan = PlanRemovals(next, true, budget_, rng_);
            if (plan.status == RemovalPlan::Wins) {
                order = std::move(plan.order);
                return true;
            }
            if (budget_.left == 0) return false;
        }
        return false;
    }

    template <typename T>
    void Shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng_.Below(static_cast<uint32_t>(i))]);
    }

    std::vector<Move>& moves_;
    Rng& rng_;
    Budget& budget_;
};

}  // namespace

bool FollowPlan(const Board& board, std::vector<Move>& moves, Rng& rng, Budget& budget) {
    return Follower(moves, rng, budget).Run(board);
}

}  // namespace solver::detail
